// corvant.hpp: a header-only C++ layer on the C interface (corvant.h).
//
// Compiled by the host with its own compiler (MSVC, MinGW, GCC, Clang; C++17),
// so that no C++ type crosses the library's boundary: owners of the
// handles, std::string in and out, and corvant::Error, thrown with the
// code and message of a failed call.
#ifndef CORVANT_CORVANT_HPP
#define CORVANT_CORVANT_HPP

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "corvant/corvant.h"

namespace corvant {

// A failed call: code() is one of the CORVANT_* codes, what() the message.
class Error : public std::runtime_error {
 public:
  Error(std::int32_t code, const std::string& message) : std::runtime_error(message), m_code(code) {}
  std::int32_t code() const noexcept { return m_code; }

 private:
  std::int32_t m_code;
};

namespace detail {

// Throws the thread's last failure as an Error (std::bad_alloc for
// CORVANT_NO_MEMORY) when `code` is not CORVANT_OK.
inline void check(std::int32_t code) {
  if (code == CORVANT_OK) return;
  if (code == CORVANT_NO_MEMORY) throw std::bad_alloc();
  throw Error(code, corvant_last_error());
}

struct FreeText {
  void operator()(char* text) const noexcept { corvant_free(text); }
};

// Throws the last failure of a call that answered NULL.
inline void fail_on_null() {
  const std::int32_t code = corvant_last_error_code();
  check(code != CORVANT_OK ? code : CORVANT_NO_MEMORY);
}

// Calls a C function that answers a text, `function(arguments..., &length)`,
// and takes the text over; a NULL is thrown as its failure.
template <typename Function, typename... Arguments>
std::string text_of(Function function, Arguments... arguments) {
  std::size_t length = 0;
  std::unique_ptr<char, FreeText> text(function(arguments..., &length));
  if (!text) fail_on_null();
  return std::string(text.get(), length);
}

}  // namespace detail

// The library's version text and ABI number.
inline std::string version() { return corvant_version(); }
inline std::int32_t abi_version() noexcept { return corvant_abi_version(); }

// ---- The database -----------------------------------------------------------

// Opens the process's database (a UTF-8 path or a postgresql:// URI) for the
// owner's life; closes it when the owner goes.
class Database {
 public:
  explicit Database(const std::string& target) { detail::check(corvant_open(target.c_str())); }
  ~Database() { corvant_close(); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Closes now, reporting a failure (the destructor cannot).
  void close() { detail::check(corvant_close()); }
};

// ---- The record ---------------------------------------------------------------

// One column of the catalogue.
struct Column {
  std::string name;
  bool is_integer;
};

// A ship's basic data, owned.
class BasicData {
 public:
  // A new record, every value zero.
  BasicData() : m_handle(corvant_basic_data_new()) {
    if (!m_handle) throw std::bad_alloc();
  }

  // The first stored record, or nothing when none is stored.
  static std::optional<BasicData> find_all() {
    corvant_basic_data* found = nullptr;
    detail::check(corvant_basic_data_find_all(&found));
    return adopt(found);
  }
  // The record with `id`, or nothing.
  static std::optional<BasicData> find_by_id(std::int32_t id) {
    corvant_basic_data* found = nullptr;
    detail::check(corvant_basic_data_find_by_id(id, &found));
    return adopt(found);
  }

  std::int32_t id() const noexcept { return corvant_basic_data_id(m_handle.get()); }
  // The value of `column` (an integer column's as a double); Error 1 for
  // an unknown name.
  double get(const std::string& column) const {
    double value = 0.0;
    detail::check(corvant_basic_data_get(m_handle.get(), column.c_str(), &value));
    return value;
  }
  // Sets `column`; Error 25 for a value an integer column cannot hold.
  void set(const std::string& column, double value) {
    detail::check(corvant_basic_data_set(m_handle.get(), column.c_str(), value));
  }
  // Saves under the single-row rule; id() is then the stored row's.
  void save() { detail::check(corvant_basic_data_save(m_handle.get())); }

  // The 44 columns, in the record's order.
  static std::vector<Column> columns() {
    std::vector<Column> all;
    const std::int32_t count = corvant_basic_data_column_count();
    all.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
      all.push_back(
          Column{corvant_basic_data_column_name(i), corvant_basic_data_column_type(i) == CORVANT_COLUMN_INTEGER});
    }
    return all;
  }

  // The C handle, still owned by this object.
  corvant_basic_data* handle() const noexcept { return m_handle.get(); }

 private:
  struct Free {
    void operator()(corvant_basic_data* record) const noexcept { corvant_basic_data_free(record); }
  };
  explicit BasicData(corvant_basic_data* handle) : m_handle(handle) {}
  static std::optional<BasicData> adopt(corvant_basic_data* found) {
    if (!found) return std::nullopt;
    return BasicData(found);
  }
  std::unique_ptr<corvant_basic_data, Free> m_handle;
};

// ---- The thirty StringHelper members ----------------------------------------
// As corvant.h (and StringHelper.h) describe them; texts are bytes.

inline std::string int_to_string(std::int32_t value) { return detail::text_of(corvant_int_to_string, value); }
inline std::string long_to_string(std::int32_t value) { return detail::text_of(corvant_long_to_string, value); }
inline std::string double_to_string(double value) { return detail::text_of(corvant_double_to_string, value); }
inline std::int32_t string_to_int(std::string_view text) { return corvant_string_to_int(text.data(), text.size()); }
inline std::int32_t string_to_long(std::string_view text) { return corvant_string_to_long(text.data(), text.size()); }
inline double string_to_double(std::string_view text) { return corvant_string_to_double(text.data(), text.size()); }

inline std::string gbk_to_utf8(std::string_view text) {
  return detail::text_of(corvant_gbk_to_utf8, text.data(), text.size());
}
inline std::string utf8_to_gbk(std::string_view text) {
  return detail::text_of(corvant_utf8_to_gbk, text.data(), text.size());
}
// The in-place forms on a caller's NUL-terminated buffer of `capacity`
// bytes; the result's length is returned.
inline std::size_t gbk_to_utf8_in_place(char* buffer, std::size_t capacity) {
  std::size_t n = 0;
  detail::check(corvant_gbk_to_utf8_in_place(buffer, capacity, &n));
  return n;
}
inline std::size_t utf8_to_gbk_in_place(char* buffer, std::size_t capacity) {
  std::size_t n = 0;
  detail::check(corvant_utf8_to_gbk_in_place(buffer, capacity, &n));
  return n;
}

inline std::string string_to_hex(std::string_view bytes) {
  return detail::text_of(corvant_string_to_hex, bytes.data(), bytes.size());
}
inline std::string hex_to_str(std::string_view hex) {
  return detail::text_of(corvant_hex_to_str, hex.data(), hex.size());
}

namespace detail {
// A trim of `text` in place by the C function `trim`.
inline void trim_with(std::int32_t (*trim)(char*, std::size_t, std::size_t*), std::string& text) {
  std::size_t n = 0;
  check(trim(&text[0], text.size(), &n));
  text.resize(n);
}
}  // namespace detail

// The trims change `text` in place.
inline void trim_left_space(std::string& text) { detail::trim_with(corvant_trim_left_space, text); }
inline void trim_right_space(std::string& text) { detail::trim_with(corvant_trim_right_space, text); }
inline void trim_space(std::string& text) { detail::trim_with(corvant_trim_space, text); }
inline std::string str_to_lower(std::string_view text) {
  return detail::text_of(corvant_str_to_lower, text.data(), text.size());
}
inline std::string str_to_upper(std::string_view text) {
  return detail::text_of(corvant_str_to_upper, text.data(), text.size());
}
inline std::string str_first_lower(std::string_view text) {
  return detail::text_of(corvant_str_first_lower, text.data(), text.size());
}
inline std::string str_first_upper(std::string_view text) {
  return detail::text_of(corvant_str_first_upper, text.data(), text.size());
}
inline std::int32_t first_char_index(std::string_view text, char c) {
  return corvant_first_char_index(text.data(), text.size(), static_cast<unsigned char>(c));
}
inline std::int32_t last_char_index(std::string_view text, char c) {
  return corvant_last_char_index(text.data(), text.size(), static_cast<unsigned char>(c));
}

namespace detail {
// A predicate's 1 / 0; -1 (memory ran out) is thrown.
inline bool truth(std::int32_t answer) {
  if (answer < 0) fail_on_null();
  return answer == 1;
}
}  // namespace detail

inline bool is_sub_str(std::string_view text, std::string_view part) {
  return detail::truth(corvant_is_sub_str(text.data(), text.size(), part.data(), part.size()));
}
inline bool string_start_with(std::string_view text, std::string_view prefix) {
  return detail::truth(corvant_string_start_with(text.data(), text.size(), prefix.data(), prefix.size()));
}
inline bool string_end_with(std::string_view text, std::string_view suffix) {
  return detail::truth(corvant_string_end_with(text.data(), text.size(), suffix.data(), suffix.size()));
}

// The words of `text` between the bytes of `delimiters` (null: none).
inline std::vector<std::string> split_string(std::string_view text, const char* delimiters) {
  struct Free {
    void operator()(corvant_string_list* list) const noexcept { corvant_string_list_free(list); }
  };
  std::unique_ptr<corvant_string_list, Free> list(corvant_split_string(text.data(), text.size(), delimiters));
  if (!list) detail::fail_on_null();
  std::vector<std::string> words;
  const std::size_t count = corvant_string_list_count(list.get());
  words.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t n = 0;
    const char* word = corvant_string_list_get(list.get(), i, &n);
    words.emplace_back(word, n);
  }
  return words;
}
// Replaces every `search` in `text` by `replacement`, in place; the
// string grows as the result needs.
inline void string_replace(std::string& text, std::string_view search, std::string_view replacement) {
  std::size_t needed = 0;
  const std::size_t length = text.size();
  text.resize(length + 1);  // room for the NUL
  std::int32_t code = corvant_string_replace(&text[0], length, text.size(), search.data(), search.size(),
                                             replacement.data(), replacement.size(), &needed);
  if (code == CORVANT_RANGE && needed + 1 > text.size()) {
    text.resize(needed + 1);
    code = corvant_string_replace(&text[0], length, text.size(), search.data(), search.size(), replacement.data(),
                                  replacement.size(), &needed);
  }
  if (code != CORVANT_OK) {
    text.resize(length);
    detail::check(code);
  }
  text.resize(needed);
}

inline std::string create_guid() { return detail::text_of(corvant_create_guid); }
inline std::string curr_time_str(std::int32_t selector) { return detail::text_of(corvant_curr_time_str, selector); }
inline std::string date_to(std::int32_t days) { return detail::text_of(corvant_date_to, days); }
// 0 directory, 1 file, -1 another object, -2 nothing there (UTF-8 path).
inline std::int32_t path_type(const std::string& path) { return corvant_path_type(path.c_str()); }

}  // namespace corvant

#endif  // CORVANT_CORVANT_HPP
