/* corvant.h: the library's C interface.
 *
 * A flat C99 interface for hosts built with any compiler (MSVC, MinGW, GCC,
 * Clang) and for other languages (ctypes, P/Invoke). No C++ type crosses it:
 * the record is an opaque handle, texts are bytes, results are codes. It is
 * exported by corvant_basicdata (the DLL on Windows, the .so elsewhere)
 * beside the C++ classes. corvant.hpp is a header-only C++ layer on it.
 *
 * Conventions (docs/c-api.md says more):
 * - Codes: an int32_t result is one of the CORVANT_* codes below, the
 *   numbers of framework/ResultCodes.h (0 success, SQLite's numbers
 *   otherwise).
 * - Messages: corvant_last_error() is the UTF-8 message of the last call on
 *   this thread that failed, corvant_last_error_code() its code; a call
 *   that succeeds leaves both as they were.
 * - No exception crosses: every function catches everything; running out of
 *   memory is CORVANT_NO_MEMORY (7).
 * - Memory: every char* and handle that the library returns is freed with
 *   corvant_free() (texts) or the handle's own _free function, never with
 *   the host's free(). const char* results belong to the library.
 * - Texts: a text argument is (const char* text, size_t length), NULs
 *   allowed, NULL allowed when length is 0. A text result is a new
 *   NUL-terminated buffer whose length (without the NUL) is stored in
 *   *result_length when result_length is not NULL.
 * - Names and paths: column names, targets and paths are NUL-terminated
 *   UTF-8 on every platform (on Windows converted to UTF-16 for the file
 *   system; the C++ open() takes the ANSI code page instead).
 * - Threads: every function may be called on any thread; one database is
 *   open per process (as InstanceDataManager); a record handle or a list is
 *   used by one thread at a time.
 * - Versions: this interface only grows. A change that breaks a host built
 *   against an older header changes CORVANT_ABI_VERSION.
 */
#ifndef CORVANT_CORVANT_H
#define CORVANT_CORVANT_H

#include <stddef.h>
#include <stdint.h>

/* Building the library defines CORVANT_BASICDATA_BUILDING; code that links
 * a static copy defines CORVANT_BASICDATA_STATIC. Everything else imports. */
#if defined(CORVANT_BASICDATA_STATIC)
#define CORVANT_API
#elif defined(_WIN32) || defined(__CYGWIN__)
#if defined(CORVANT_BASICDATA_BUILDING)
#define CORVANT_API __declspec(dllexport)
#else
#define CORVANT_API __declspec(dllimport)
#endif
#elif defined(__GNUC__) || defined(__clang__)
#define CORVANT_API __attribute__((visibility("default")))
#else
#define CORVANT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Result codes (int32_t), as framework/ResultCodes.h numbers them ---- */

#define CORVANT_OK 0               /* success */
#define CORVANT_ERROR 1            /* any failure without a code of its own; an unknown column */
#define CORVANT_BUSY 5             /* another writer holds the lock past the busy timeout */
#define CORVANT_LOCKED 6           /* open or close inside a transaction in progress */
#define CORVANT_NO_MEMORY 7        /* memory ran out */
#define CORVANT_READ_ONLY 8        /* the database cannot be written */
#define CORVANT_FULL 13            /* the disk (or the server's memory) is full */
#define CORVANT_CANNOT_OPEN 14     /* the file cannot be opened, the server cannot be reached */
#define CORVANT_MISUSE 21          /* no database open, a NULL where a value is needed */
#define CORVANT_NOT_AUTHORISED 23  /* wrong password, no privilege */
#define CORVANT_RANGE 25           /* a value out of range: an id, a column value, an index, a capacity */
#define CORVANT_NOT_A_DATABASE 26  /* the file is not a database */

/* The column types of corvant_basic_data_column_type. */
#define CORVANT_COLUMN_INTEGER 1
#define CORVANT_COLUMN_REAL 3

/* The number corvant_abi_version() answers for a library that serves hosts
 * built against this header. */
#define CORVANT_ABI_VERSION 1

/* ---- Errors, memory and versions ------------------------------------------ */

/* The message of the last call on this thread that failed, UTF-8, never
 * NULL ("" before any failure). Owned by the library: valid until the next
 * failing call on this thread. */
CORVANT_API const char* corvant_last_error(void);
/* The code of that call (CORVANT_OK before any failure). */
CORVANT_API int32_t corvant_last_error_code(void);

/* Frees a text that the library returned (NULL does nothing). */
CORVANT_API void corvant_free(void* memory);

/* CORVANT_ABI_VERSION of the header the library was built with. A host
 * built against a header with another number must not use this library. */
CORVANT_API int32_t corvant_abi_version(void);
/* The library's version, "MAJOR.MINOR.PATCH". Owned by the library. */
CORVANT_API const char* corvant_version(void);

/* ---- The database ----------------------------------------------------------- */

/* Opens the process's database, closing the one open before: a
 * "postgresql://" (or "postgres://") connection URI, or else the UTF-8
 * path of a SQLite file, created empty when missing. Everything else is as
 * InstanceDataManager::open: a file that is not a database gives
 * CORVANT_NOT_A_DATABASE, one that cannot be written opens for reading,
 * messages never show a password. NULL is CORVANT_MISUSE. */
CORVANT_API int32_t corvant_open(const char* target);
/* Closes the database; CORVANT_OK also when none is open. */
CORVANT_API int32_t corvant_close(void);

/* ---- The record: a ship's basic data --------------------------------------- */

/* A BasicDataDAO, owned by whoever received it. */
typedef struct corvant_basic_data corvant_basic_data;

/* A new record, every value zero, not stored (id 0). NULL only when memory
 * ran out. */
CORVANT_API corvant_basic_data* corvant_basic_data_new(void);
/* Frees a record (NULL does nothing). */
CORVANT_API void corvant_basic_data_free(corvant_basic_data* record);

/* The record's id: 0 until it is saved or when it was made new. 0 for
 * NULL. */
CORVANT_API int32_t corvant_basic_data_id(const corvant_basic_data* record);

/* Reads the value of the column named `column` into *value (an integer
 * column's value as a double, exactly). An unknown name is CORVANT_ERROR
 * with a message naming it; *value is then left alone. NULL arguments are
 * CORVANT_MISUSE. */
CORVANT_API int32_t corvant_basic_data_get(const corvant_basic_data* record, const char* column, double* value);
/* Sets the column named `column` to `value`. A real column takes any
 * double; an integer column only an integral value from -2147483648 to
 * 2147483647 (else CORVANT_RANGE, the record unchanged). An unknown name
 * is CORVANT_ERROR with a message naming it. */
CORVANT_API int32_t corvant_basic_data_set(corvant_basic_data* record, const char* column, double value);

/* Stores in *out the first stored record (the lowest id), which the caller
 * then owns, or NULL when none is stored. On failure *out is NULL and the
 * code is the framework's (CORVANT_MISUSE when no database is open). */
CORVANT_API int32_t corvant_basic_data_find_all(corvant_basic_data** out);
/* Stores in *out the record with `id`, or NULL when there is none; as
 * corvant_basic_data_find_all otherwise. */
CORVANT_API int32_t corvant_basic_data_find_by_id(int32_t id, corvant_basic_data** out);
/* Saves the record under the single-row rule of BasicDataDAO::save: it
 * takes over the id of the stored row and rewrites that row, so the table
 * keeps one row; the record's id is then the stored one. */
CORVANT_API int32_t corvant_basic_data_save(corvant_basic_data* record);

/* The column catalogue: 44 columns in the record's order. */
CORVANT_API int32_t corvant_basic_data_column_count(void);
/* The name of column `index` (0 to count - 1), owned by the library; NULL
 * for another index (CORVANT_RANGE). */
CORVANT_API const char* corvant_basic_data_column_name(int32_t index);
/* CORVANT_COLUMN_INTEGER or CORVANT_COLUMN_REAL for column `index`; 0 for
 * another index (CORVANT_RANGE). */
CORVANT_API int32_t corvant_basic_data_column_type(int32_t index);

/* ---- Lists of texts ------------------------------------------------------- */

/* A list of texts (the result of corvant_split_string), owned by whoever
 * received it. */
typedef struct corvant_string_list corvant_string_list;

/* The number of texts in `list`; 0 for NULL. */
CORVANT_API size_t corvant_string_list_count(const corvant_string_list* list);
/* Text `index` of `list`, NUL-terminated, owned by the list (valid until it
 * is freed); its length in *length when length is not NULL. NULL for an
 * index out of range (CORVANT_RANGE) or a NULL list (CORVANT_MISUSE). */
CORVANT_API const char* corvant_string_list_get(const corvant_string_list* list, size_t index, size_t* length);
/* Frees a list (NULL does nothing). */
CORVANT_API void corvant_string_list_free(corvant_string_list* list);

/* ---- The thirty StringHelper members ----------------------------------------
 *
 * Each gives what its StringHelper member gives (string_helper/StringHelper.h
 * holds the full contracts); the names are the members' in snake case, a
 * "2" read as "to" (int2String is corvant_int_to_string).
 *
 * A char* result is a new text, freed with corvant_free, and NULL only when
 * memory ran out (CORVANT_NO_MEMORY) or a NULL text came with a length
 * (CORVANT_MISUSE). A member that answers a number answers it as the
 * member does; when memory runs out it answers the value its contract
 * names for that case and records CORVANT_NO_MEMORY.
 *
 * The in-place members work on the caller's buffer and answer a code. Those
 * that can grow the text take the buffer's capacity (in bytes, room for the
 * NUL included): a result that does not fit with its NUL leaves the buffer
 * as it was and answers CORVANT_RANGE, with the length it needs in
 * *result_length. */

/* -- Numbers and text -- */

/* int2String: "%d". */
CORVANT_API char* corvant_int_to_string(int32_t value, size_t* result_length);
/* long2String: "%ld" of a 32-bit value (long is 32 bits in the interface). */
CORVANT_API char* corvant_long_to_string(int32_t value, size_t* result_length);
/* doubleTostring: 15 significant digits, as "%.15g" in the "C" locale. */
CORVANT_API char* corvant_double_to_string(double value, size_t* result_length);
/* string2int: as atoi, clamped to 32 bits; 0 without a number or memory. */
CORVANT_API int32_t corvant_string_to_int(const char* text, size_t length);
/* string2long: as string2int. */
CORVANT_API int32_t corvant_string_to_long(const char* text, size_t length);
/* stringTodouble: as strtod in the "C" locale; 0.0 without a number or
 * memory. */
CORVANT_API double corvant_string_to_double(const char* text, size_t length);

/* -- Character sets: the ANSI code page (936 everywhere but Windows) and
 *    UTF-8; the text up to its first NUL is converted -- */

/* GBKToUTF8(const std::string&). */
CORVANT_API char* corvant_gbk_to_utf8(const char* text, size_t length, size_t* result_length);
/* GBKToUTF8(char*&): rewrites the NUL-terminated GBK text in `buffer`
 * (`capacity` bytes) as UTF-8, with its NUL; the rest of the buffer is left
 * alone. No NUL within `capacity` bytes, or a NULL buffer, is
 * CORVANT_MISUSE. */
CORVANT_API int32_t corvant_gbk_to_utf8_in_place(char* buffer, size_t capacity, size_t* result_length);
/* UTF8ToGBK(const std::string&): never longer than the input. */
CORVANT_API char* corvant_utf8_to_gbk(const char* text, size_t length, size_t* result_length);
/* UTF8ToGBK(char*&): as corvant_gbk_to_utf8_in_place; the result always
 * fits, being never longer than the input. */
CORVANT_API int32_t corvant_utf8_to_gbk_in_place(char* buffer, size_t capacity, size_t* result_length);

/* -- Hexadecimal text -- */

/* StringToHex: two upper-case digits per byte; also written to the
 * library's standard output, with a newline. */
CORVANT_API char* corvant_string_to_hex(const char* bytes, size_t length, size_t* result_length);
/* HexToStr: one byte per two characters, as strtol base 16 reads each. */
CORVANT_API char* corvant_hex_to_str(const char* hex, size_t length, size_t* result_length);

/* -- Trimming, case and searching (byte by byte) -- */

/* TrimLeftSpace / TrimRightSpace / TrimSpace, in place: the `length` bytes
 * at `text` lose their leading / trailing / both runs of 0x20; the result
 * starts at `text`, its length in *result_length, and when it is shorter
 * than `length` a NUL follows it. A NULL text with a length is
 * CORVANT_MISUSE. */
CORVANT_API int32_t corvant_trim_left_space(char* text, size_t length, size_t* result_length);
CORVANT_API int32_t corvant_trim_right_space(char* text, size_t length, size_t* result_length);
CORVANT_API int32_t corvant_trim_space(char* text, size_t length, size_t* result_length);
/* strToLower / strToUpper: copies with the ASCII letters re-cased. */
CORVANT_API char* corvant_str_to_lower(const char* text, size_t length, size_t* result_length);
CORVANT_API char* corvant_str_to_upper(const char* text, size_t length, size_t* result_length);
/* strFirstLower / strFirstUpper: copies with the first byte re-cased. */
CORVANT_API char* corvant_str_first_lower(const char* text, size_t length, size_t* result_length);
CORVANT_API char* corvant_str_first_upper(const char* text, size_t length, size_t* result_length);
/* firstCharIndex / lastCharIndex: the position of the first / last byte
 * equal to the low eight bits of `c` (as memchr takes its int), or -1 (also
 * when memory ran out). */
CORVANT_API int32_t corvant_first_char_index(const char* text, size_t length, int32_t c);
CORVANT_API int32_t corvant_last_char_index(const char* text, size_t length, int32_t c);
/* isSubStr / stringStartWith / stringEndWith: 1 or 0; -1 when memory ran
 * out or a NULL text came with a length. */
CORVANT_API int32_t corvant_is_sub_str(const char* text, size_t length, const char* part, size_t part_length);
CORVANT_API int32_t corvant_string_start_with(const char* text, size_t length, const char* prefix,
                                              size_t prefix_length);
CORVANT_API int32_t corvant_string_end_with(const char* text, size_t length, const char* suffix,
                                            size_t suffix_length);

/* -- Splitting and replacing -- */

/* splitString: the words of the text (up to its first NUL) between the
 * bytes of the NUL-terminated set `delimiters` (NULL: the empty set). A new
 * list, freed with corvant_string_list_free; NULL only when memory ran out
 * or a NULL text came with a length. */
CORVANT_API corvant_string_list* corvant_split_string(const char* text, size_t length, const char* delimiters);
/* string_replace, in place: every occurrence of `search` in the `length`
 * bytes at `text` replaced by `replacement`, left to right, and a NUL after
 * the result, in a buffer of `capacity` bytes; a result that does not fit
 * with its NUL is CORVANT_RANGE, the buffer as it was. A NULL buffer, or a
 * length past the capacity, is CORVANT_MISUSE. */
CORVANT_API int32_t corvant_string_replace(char* text, size_t length, size_t capacity, const char* search,
                                           size_t search_length, const char* replacement,
                                           size_t replacement_length, size_t* result_length);

/* -- Time stamps and identifiers -- */

/* createGUID: a new random GUID text (or "error"); also written as
 * "guid: TEXT" to the library's standard output. */
CORVANT_API char* corvant_create_guid(size_t* result_length);
/* currTimeStr: the local time now, shaped by `selector` (1 to 7). */
CORVANT_API char* corvant_curr_time_str(int32_t selector, size_t* result_length);
/* dateTo: the local date `days` days from now, "%Y%m%d" (or ""). */
CORVANT_API char* corvant_date_to(int32_t days, size_t* result_length);

/* -- Paths -- */

/* pathType of the NUL-terminated UTF-8 `path`: 0 directory, 1 regular file,
 * -1 another existing object, -2 nothing that can be examined (also for
 * NULL, CORVANT_MISUSE); the line naming it goes to the library's standard
 * output. */
CORVANT_API int32_t corvant_path_type(const char* path);

#ifdef __cplusplus
}
#endif

#endif /* CORVANT_CORVANT_H */
