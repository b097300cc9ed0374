/* A host written in C99 against corvant.h alone, built three ways from this
 * one source: on Linux with GCC, for Windows with MinGW, and for Windows in
 * the MSVC ABI (clang --target=x86_64-pc-windows-msvc, the UCRT, lld-link
 * against corvant.lib). It calls every function of the C interface at least
 * once and checks what each gives.
 *
 *   c_host WORK_FOLDER LINES_FILE
 *
 * opens a project in WORK_FOLDER/船舶数据/ship.db (the folder's name given to
 * the library as UTF-8), saves, finds and reads every column back, converts
 * GBK and UTF-8, and writes one line per result to LINES_FILE. The lines
 * hold nothing that depends on the build, the folder or the clock, so the
 * three builds write the same lines. Failed checks go to standard error;
 * the exit status is the number of them (0: all held). */
#if !defined(_WIN32)
#define _POSIX_C_SOURCE 200809L /* mkdir */
#endif
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "corvant/corvant.h"

#if defined(_WIN32)
#include <direct.h>
#include <wchar.h>
#else
#include <sys/stat.h>
#endif

static FILE* lines;
static int failures;

#define CHECK(condition) check((condition) != 0, #condition, __LINE__)

static void check(int held, const char* what, int line) {
  if (held) return;
  ++failures;
  fprintf(stderr, "c_host.c:%d: check failed: %s (last error %d: %s)\n", line, what, (int)corvant_last_error_code(),
          corvant_last_error());
}

/* ---- Files by UTF-8 name, as the host's own system calls take them -------- */

#if defined(_WIN32)
/* The UTF-16 form of a UTF-8 name (well-formed UTF-8 only; these names are
 * the host's own). */
static wchar_t* wide_name(const char* utf8) {
  size_t n = strlen(utf8), i = 0, k = 0;
  wchar_t* wide = (wchar_t*)malloc((n + 1) * 2 * sizeof(wchar_t));
  if (!wide) exit(99);
  while (i < n) {
    unsigned char c = (unsigned char)utf8[i];
    uint32_t code;
    int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    code = extra == 0 ? c : extra == 1 ? (c & 0x1Fu) : extra == 2 ? (c & 0x0Fu) : (c & 0x07u);
    ++i;
    while (extra-- > 0 && i < n) code = (code << 6) | ((unsigned char)utf8[i++] & 0x3Fu);
    if (code >= 0x10000) {
      code -= 0x10000;
      wide[k++] = (wchar_t)(0xD800 + (code >> 10));
      wide[k++] = (wchar_t)(0xDC00 + (code & 0x3FF));
    } else {
      wide[k++] = (wchar_t)code;
    }
  }
  wide[k] = 0;
  return wide;
}
static void make_folder(const char* utf8) {
  wchar_t* wide = wide_name(utf8);
  _wmkdir(wide);
  free(wide);
}
static FILE* open_file(const char* utf8, const char* mode) {
  wchar_t* wide = wide_name(utf8);
  wchar_t* wide_mode = wide_name(mode);
  FILE* file = _wfopen(wide, wide_mode);
  free(wide);
  free(wide_mode);
  return file;
}
#else
static void make_folder(const char* utf8) { mkdir(utf8, 0777); }
static FILE* open_file(const char* utf8, const char* mode) { return fopen(utf8, mode); }
#endif

/* `folder` joined with `name`, in a buffer of the caller's. */
static void join(char* out, size_t room, const char* folder, const char* name) {
  if (strlen(folder) + strlen(name) + 2 > room) exit(98);
  strcpy(out, folder);
  strcat(out, "/");
  strcat(out, name);
}

/* ---- Texts ------------------------------------------------------------------ */

/* Writes `label`, then the text's bytes: printable ASCII as it is, every
 * other byte as \xHH. */
static void write_text(const char* label, const char* text, size_t length) {
  size_t i;
  fprintf(lines, "%s \"", label);
  for (i = 0; i < length; ++i) {
    unsigned char c = (unsigned char)text[i];
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
      fputc(c, lines);
    } else {
      fprintf(lines, "\\x%02X", c);
    }
  }
  fprintf(lines, "\"\n");
}

/* Writes a text result, checks its NUL and frees it. The length is read
 * through its pointer, after the call that set it. */
static void write_result(const char* label, char* text, const size_t* length) {
  CHECK(text != NULL);
  if (!text) return;
  CHECK(text[*length] == '\0');
  write_text(label, text, *length);
  corvant_free(text);
}

/* The 15-digit text of `value`, as the library writes it. */
static void real_text(double value, char* out, size_t room) {
  size_t length = 0;
  char* text = corvant_double_to_string(value, &length);
  CHECK(text != NULL && length < room);
  if (!text || length >= room) exit(97);
  memcpy(out, text, length + 1);
  corvant_free(text);
}

/* ---- The record ------------------------------------------------------------- */

/* A value for column `index` that tells the columns apart, with more digits
 * than the 15 that are stored for a real. Plain IEEE arithmetic, no libm
 * (whose pow differs in the last bit between the C runtimes), so that every
 * build starts from the same doubles. */
static double value_for(int32_t index, int integer) {
  static const double scales[9] = {1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3, 1e4};
  if (integer) return (double)(index * 7 - 20);
  return (index + 1) / 7.0 * scales[index % 9];
}

static void record_part(const char* folder) {
  char path[1024], junk[1024], text[64];
  corvant_basic_data* record;
  corvant_basic_data* found = NULL;
  corvant_basic_data* by_id = NULL;
  corvant_basic_data* none = NULL;
  int32_t i, id, count;
  double value = 0.0;
  FILE* file;

  /* Nothing is open yet: the framework's code 21 and its message. */
  CHECK(corvant_close() == CORVANT_OK);
  CHECK(corvant_basic_data_find_all(&found) == CORVANT_MISUSE);
  fprintf(lines, "find_all without a database: %d, %s message\n", (int)corvant_last_error_code(),
          corvant_last_error()[0] ? "with a" : "without a"); /* both read after the call */
  CHECK(found == NULL);

  /* A file that is not a database: code 26, the file named. */
  join(junk, sizeof junk, folder, "junk.db");
  file = open_file(junk, "wb");
  CHECK(file != NULL);
  if (file) {
    for (i = 0; i < 64; ++i) fputs("not a database ", file);
    fclose(file);
  }
  fprintf(lines, "open a file that is not a database: %d\n", (int)corvant_open(junk));
  CHECK(strstr(corvant_last_error(), "not a database") != NULL);
  CHECK(strstr(corvant_last_error(), "junk.db") != NULL);

  join(path, sizeof path, folder, "ship.db");
  fprintf(lines, "open: %d\n", (int)corvant_open(path));

  count = corvant_basic_data_column_count();
  fprintf(lines, "columns: %d\n", (int)count);
  record = corvant_basic_data_new();
  CHECK(record != NULL);
  if (!record) return;
  fprintf(lines, "new record id: %d\n", (int)corvant_basic_data_id(record));
  for (i = 0; i < count; ++i) {
    const int integer = corvant_basic_data_column_type(i) == CORVANT_COLUMN_INTEGER;
    CHECK(corvant_basic_data_set(record, corvant_basic_data_column_name(i), value_for(i, integer)) == CORVANT_OK);
  }
  fprintf(lines, "save: %d\n", (int)corvant_basic_data_save(record));
  id = corvant_basic_data_id(record);
  CHECK(id > 0);
  /* A second save of a new record keeps the one row. */
  {
    corvant_basic_data* second = corvant_basic_data_new();
    CHECK(corvant_basic_data_set(second, "CLPP_1", 185.0) == CORVANT_OK);
    CHECK(corvant_basic_data_save(second) == CORVANT_OK);
    CHECK(corvant_basic_data_id(second) == id);
    corvant_basic_data_free(second);
    CHECK(corvant_basic_data_save(record) == CORVANT_OK);
  }

  CHECK(corvant_basic_data_find_all(&found) == CORVANT_OK);
  CHECK(corvant_basic_data_find_by_id(id, &by_id) == CORVANT_OK);
  CHECK(found != NULL && by_id != NULL);
  if (!found || !by_id) return;
  CHECK(corvant_basic_data_id(found) == id && corvant_basic_data_id(by_id) == id);
  none = record;
  CHECK(corvant_basic_data_find_by_id(id + 1, &none) == CORVANT_OK);
  CHECK(none == NULL);
  fprintf(lines, "find_by_id of another id: %s\n", none ? "a record" : "NULL");

  /* Every column back exactly as its value text gives it. */
  for (i = 0; i < count; ++i) {
    const char* name = corvant_basic_data_column_name(i);
    const int integer = corvant_basic_data_column_type(i) == CORVANT_COLUMN_INTEGER;
    double by_id_value = 0.0;
    char expected[64];
    CHECK(corvant_basic_data_get(found, name, &value) == CORVANT_OK);
    CHECK(corvant_basic_data_get(by_id, name, &by_id_value) == CORVANT_OK);
    real_text(value_for(i, integer), expected, sizeof expected);
    CHECK(value == strtod(expected, NULL));
    CHECK(by_id_value == value);
    real_text(value, text, sizeof text);
    CHECK(strcmp(text, expected) == 0);
    fprintf(lines, "%s %s %s\n", name, integer ? "integer" : "real", text);
  }

  /* Refusals: their codes and messages. */
  fprintf(lines, "get an unknown column: %d\n", (int)corvant_basic_data_get(found, "CLpp_1", &value));
  CHECK(strstr(corvant_last_error(), "CLpp_1") != NULL);
  fprintf(lines, "set an integer column to 0.5: %d\n", (int)corvant_basic_data_set(found, "CBilgeKeel_1", 0.5));
  CHECK(strstr(corvant_last_error(), "CBilgeKeel_1") != NULL);
  fprintf(lines, "column name 44: %s, ", corvant_basic_data_column_name(44) ? "a name" : "NULL");
  fprintf(lines, "%d\n", (int)corvant_last_error_code());
  CHECK(corvant_close() == CORVANT_OK); /* a success leaves the last failure */
  fprintf(lines, "column type -1: %d, ", (int)corvant_basic_data_column_type(-1));
  fprintf(lines, "%d\n", (int)corvant_last_error_code());
  fprintf(lines, "save NULL: %d\n", (int)corvant_basic_data_save(NULL));
  fprintf(lines, "open NULL: %d\n", (int)corvant_open(NULL));

  corvant_basic_data_free(record);
  corvant_basic_data_free(found);
  corvant_basic_data_free(by_id);
  corvant_basic_data_free(NULL);
  fprintf(lines, "close: %d\n", (int)corvant_close());
}

/* ---- The thirty string members ---------------------------------------------- */

static void string_part(const char* folder) {
  static const char gbk[] = "\xD6\xD0\xCE\xC4";          /* 中文 in GBK */
  static const char utf8[] = "\xE4\xB8\xAD\xE6\x96\x87"; /* 中文 in UTF-8 */
  char buffer[64], path[1024];
  size_t n = 0, needed = 0;
  char* text;
  corvant_string_list* words;

  write_result("int_to_string(INT32_MIN)", corvant_int_to_string(INT32_MIN, &n), &n);
  write_result("long_to_string(123)", corvant_long_to_string(123, &n), &n);
  write_result("double_to_string(1/3)", corvant_double_to_string(1.0 / 3, &n), &n);
  write_result("double_to_string(-0.00001)", corvant_double_to_string(-0.00001, &n), &n);
  fprintf(lines, "string_to_int(\" -42x\"): %d\n", (int)corvant_string_to_int(" -42x", 5));
  fprintf(lines, "string_to_long(\"2147483648\"): %d\n", (int)corvant_string_to_long("2147483648", 10));
  write_result("string_to_double(\"0x1.8p3\")", corvant_double_to_string(corvant_string_to_double("0x1.8p3", 7), &n),
               &n);

  text = corvant_gbk_to_utf8(gbk, 4, &n);
  CHECK(text != NULL && n == 6 && memcmp(text, utf8, 6) == 0);
  write_result("gbk_to_utf8", text, &n);
  text = corvant_utf8_to_gbk(utf8, 6, &n);
  CHECK(text != NULL && n == 4 && memcmp(text, gbk, 4) == 0);
  write_result("utf8_to_gbk", text, &n);
  strcpy(buffer, gbk);
  fprintf(lines, "gbk_to_utf8_in_place, 6 bytes: %d", (int)corvant_gbk_to_utf8_in_place(buffer, 6, &needed));
  fprintf(lines, ", needs %d\n", (int)needed);
  CHECK(memcmp(buffer, gbk, 5) == 0);
  CHECK(corvant_gbk_to_utf8_in_place(buffer, sizeof buffer, &n) == CORVANT_OK);
  CHECK(strcmp(buffer, utf8) == 0);
  write_text("gbk_to_utf8_in_place", buffer, n);
  CHECK(corvant_utf8_to_gbk_in_place(buffer, sizeof buffer, &n) == CORVANT_OK);
  CHECK(strcmp(buffer, gbk) == 0);
  write_text("utf8_to_gbk_in_place", buffer, n);

  write_result("string_to_hex", corvant_string_to_hex("\x00\xFFJ", 3, &n), &n);
  write_result("hex_to_str(\"4a4B\")", corvant_hex_to_str("4a4B", 4, &n), &n);

  strcpy(buffer, "  two sides  ");
  CHECK(corvant_trim_left_space(buffer, strlen(buffer), &n) == CORVANT_OK);
  write_text("trim_left_space", buffer, n);
  strcpy(buffer, "  two sides  ");
  CHECK(corvant_trim_right_space(buffer, strlen(buffer), &n) == CORVANT_OK);
  write_text("trim_right_space", buffer, n);
  strcpy(buffer, "  two sides  ");
  CHECK(corvant_trim_space(buffer, strlen(buffer), &n) == CORVANT_OK);
  CHECK(buffer[n] == '\0');
  write_text("trim_space", buffer, n);
  write_result("str_to_lower", corvant_str_to_lower("MiXeD \xC4", 7, &n), &n);
  write_result("str_to_upper", corvant_str_to_upper("MiXeD \xE4", 7, &n), &n);
  write_result("str_first_lower", corvant_str_first_lower("ABC", 3, &n), &n);
  write_result("str_first_upper", corvant_str_first_upper("abc", 3, &n), &n);
  fprintf(lines, "first_char_index: %d\n", (int)corvant_first_char_index("a,b,c", 5, ','));
  fprintf(lines, "last_char_index: %d\n", (int)corvant_last_char_index("a,b,c", 5, ','));
  fprintf(lines, "last_char_index of 0xCE: %d\n", (int)corvant_last_char_index(gbk, 4, 0xCE));
  fprintf(lines, "is_sub_str: %d %d\n", (int)corvant_is_sub_str("a\0bc", 4, "\0b", 2),
          (int)corvant_is_sub_str("abc", 3, "cb", 2));
  fprintf(lines, "string_start_with: %d\n", (int)corvant_string_start_with("ship.db", 7, "ship", 4));
  fprintf(lines, "string_end_with: %d\n", (int)corvant_string_end_with("ship.db", 7, ".DB", 3));

  words = corvant_split_string("a, b,,c ", 8, ", ");
  CHECK(words != NULL);
  if (words) {
    size_t i, count = corvant_string_list_count(words);
    fprintf(lines, "split_string: %d words\n", (int)count);
    for (i = 0; i < count; ++i) {
      const char* word = corvant_string_list_get(words, i, &n);
      write_text("  word", word, n);
    }
    CHECK(corvant_string_list_get(words, count, &n) == NULL);
    fprintf(lines, "word past the end: %d\n", (int)corvant_last_error_code());
    corvant_string_list_free(words);
  }
  strcpy(buffer, "aaa");
  fprintf(lines, "string_replace, 6 bytes: %d", (int)corvant_string_replace(buffer, 3, 6, "a", 1, "aa", 2, &needed));
  fprintf(lines, ", needs %d\n", (int)needed);
  CHECK(strcmp(buffer, "aaa") == 0);
  CHECK(corvant_string_replace(buffer, 3, sizeof buffer, "a", 1, "aa", 2, &n) == CORVANT_OK);
  write_text("string_replace", buffer, n);

  text = corvant_create_guid(&n);
  CHECK(text != NULL && n == 36 && text[14] == '4' && text[8] == '-');
  fprintf(lines, "create_guid: %d characters\n", (int)n);
  corvant_free(text);
  text = corvant_curr_time_str(1, &n);
  CHECK(text != NULL && n == 14 && strspn(text, "0123456789") == 14);
  fprintf(lines, "curr_time_str(1): %d digits\n", (int)n);
  corvant_free(text);
  text = corvant_date_to(1, &n);
  CHECK(text != NULL && n == 8 && strspn(text, "0123456789") == 8);
  fprintf(lines, "date_to(1): %d digits\n", (int)n);
  corvant_free(text);

  fprintf(lines, "path_type of the folder: %d\n", (int)corvant_path_type(folder));
  join(path, sizeof path, folder, "ship.db");
  fprintf(lines, "path_type of ship.db: %d\n", (int)corvant_path_type(path));
  join(path, sizeof path, folder, "missing");
  fprintf(lines, "path_type of a missing file: %d\n", (int)corvant_path_type(path));

  /* Failures inside the library come back as codes: a text too long for
   * any string is refused, nothing thrown past the boundary. (Each call is
   * made before its code is read.) */
  text = corvant_str_to_lower("x", SIZE_MAX / 2, &n);
  fprintf(lines, "str_to_lower of SIZE_MAX / 2 bytes: %s, ", text ? "a text" : "NULL");
  fprintf(lines, "%d\n", (int)corvant_last_error_code());
  CHECK(strstr(corvant_last_error(), "corvant_str_to_lower") != NULL);
  text = corvant_gbk_to_utf8(NULL, 1, &n);
  fprintf(lines, "gbk_to_utf8 of NULL and 1 byte: %s, ", text ? "a text" : "NULL");
  fprintf(lines, "%d\n", (int)corvant_last_error_code());
  fprintf(lines, "trim_space of NULL and 2 bytes: %d\n", (int)corvant_trim_space(NULL, 2, &n));
  fprintf(lines, "in place without a NUL: %d\n", (int)corvant_utf8_to_gbk_in_place(buffer, 0, &n));
}

int main(int argc, char** argv) {
  char folder[1024];
  if (argc != 3) {
    fprintf(stderr, "usage: c_host WORK_FOLDER LINES_FILE\n");
    return 2;
  }
  lines = open_file(argv[2], "wb");
  if (!lines) {
    fprintf(stderr, "cannot write %s\n", argv[2]);
    return 2;
  }
  fprintf(lines, "abi %d, header %d, version %s\n", (int)corvant_abi_version(), CORVANT_ABI_VERSION, corvant_version());
  corvant_free(NULL);
  CHECK(corvant_abi_version() == CORVANT_ABI_VERSION);
  CHECK(strlen(corvant_version()) >= 5);
  fprintf(lines, "last error before any failure: %d \"%s\"\n", (int)corvant_last_error_code(), corvant_last_error());
  join(folder, sizeof folder, argv[1], "\xE8\x88\xB9\xE8\x88\xB6\xE6\x95\xB0\xE6\x8D\xAE"); /* 船舶数据 */
  make_folder(folder);
  record_part(folder);
  string_part(folder);
  fclose(lines);
  if (failures) fprintf(stderr, "%d checks failed\n", failures);
  return failures;
}
