// The header-only C++ layer (corvant.hpp) as a host compiles it: owners
// that close and free, std::string in and out, corvant::Error with the code
// and message of a failure. Built by every compiler of the builds (GCC,
// Clang, MinGW); it includes nothing of the library's C++ interface.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "corvant/corvant.hpp"
#include "tests/test_support/TempDir.h"

namespace {

using CorvantSpace::testing::TempDir;

// The code of the corvant::Error that `body` throws (0 when it throws none).
template <typename Body>
std::int32_t errorCode(Body body, std::string* message = nullptr) {
  // Only corvant::Error is caught here. An exception of another type leaves errorCode and fails
  // the calling test. When nothing is thrown, `message` keeps its old content, so a caller checks
  // the code first.
  try {
    body();
  } catch (const corvant::Error& error) {
    if (message) *message = error.what();
    return error.code();
  }
  return 0;
}

TEST(CppLayer, TheRecordSavedAndFoundInAProjectThatClosesWithItsOwner) {
  TempDir dir;
  std::int32_t id = 0;
  {
    // The inner block sets the lifetime of the project: its closing brace runs the destructor, and
    // the CORVANT_MISUSE check further down depends on that. `dir` is declared outside, so the
    // stored file outlives the block and can be opened again.
    corvant::Database project(dir.file("ship.db"));
    // An empty store is an empty optional, not an exception.
    EXPECT_FALSE(corvant::BasicData::find_all().has_value()) << "a new project stores nothing";
    corvant::BasicData ship;
    ship.set("CLPP_1", 185.0);
    ship.set("CMouldedBreadth_1", 1.0 / 3);
    ship.set("CBilgeKeel_1", 2);
    ship.save();
    id = ship.id();
    EXPECT_GT(id, 0);
    std::optional<corvant::BasicData> same = corvant::BasicData::find_by_id(id);
    ASSERT_TRUE(same.has_value());
    EXPECT_EQ(same->get("CLPP_1"), 185.0);
    EXPECT_EQ(same->get("CMouldedBreadth_1"), 0.333333333333333);  // 15 digits stored
    EXPECT_EQ(same->get("CBilgeKeel_1"), 2.0);
    // One past the only stored id: a lookup without a match also gives an empty optional.
    EXPECT_FALSE(corvant::BasicData::find_by_id(id + 1).has_value());

    std::string message;
    // Column names are case-sensitive: CLPP_1 was read above, yet CLpp_1 is an error, and the
    // message must quote the name as given.
    EXPECT_EQ(errorCode([&] { same->get("CLpp_1"); }, &message), CORVANT_ERROR);
    EXPECT_NE(message.find("CLpp_1"), std::string::npos) << message;
    // This column takes whole numbers: 2 was accepted above, 0.5 is refused with a code of its
    // own.
    EXPECT_EQ(errorCode([&] { same->set("CBilgeKeel_1", 0.5); }), CORVANT_RANGE);
  }
  // The owner closed the project.
  std::string message;
  // find_all takes no database argument, so it works on whichever project is currently open, and
  // with none open it throws.
  EXPECT_EQ(errorCode([] { corvant::BasicData::find_all(); }, &message), CORVANT_MISUSE);
  EXPECT_FALSE(message.empty());
  // And it opens again with what was saved.
  corvant::Database again(dir.file("ship.db"));
  std::optional<corvant::BasicData> found = corvant::BasicData::find_all();
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->id(), id);
  again.close();
}

TEST(CppLayer, AnOpenThatFailsThrowsItsCode) {
  TempDir dir;
  std::string message;
  // The parent folder doesn't exist, so the constructor throws and no owner comes into being.
  EXPECT_EQ(errorCode([&] { corvant::Database project(dir.file("no such folder") + "/ship.db"); }, &message),
            CORVANT_CANNOT_OPEN);
  EXPECT_NE(message.find("no such folder"), std::string::npos) << message;
}

TEST(CppLayer, TheColumnCatalogue) {
  const std::vector<corvant::Column> columns = corvant::BasicData::columns();
  ASSERT_EQ(columns.size(), 44u);
  EXPECT_EQ(columns.front().name, "CAWL_49");
  EXPECT_FALSE(columns.front().is_integer);
  EXPECT_EQ(columns.back().name, "CZf_49");
  int integers = 0;
  for (const corvant::Column& column : columns) integers += column.is_integer ? 1 : 0;
  EXPECT_EQ(integers, 6);
}

TEST(CppLayer, StringMembersTakeAndGiveStrings) {
  // Written as a subtraction because 2147483648 doesn't fit an int, so the smallest int has no
  // direct literal.
  EXPECT_EQ(corvant::int_to_string(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(corvant::long_to_string(7), "7");
  EXPECT_EQ(corvant::double_to_string(1.0 / 3), "0.333333333333333");
  EXPECT_EQ(corvant::string_to_int(" -42x"), -42);
  // Too large a number is capped at the 32-bit maximum, also where long has 64 bits.
  EXPECT_EQ(corvant::string_to_long("99999999999"), 2147483647);
  // Hexadecimal floating point: 0x1.8 is 1.5, times 2 to the power 3 gives 12.
  EXPECT_EQ(corvant::string_to_double("0x1.8p3"), 12.0);
  EXPECT_EQ(corvant::gbk_to_utf8("\xD6\xD0"), "\xE4\xB8\xAD");
  EXPECT_EQ(corvant::utf8_to_gbk("\xE4\xB8\xAD"), "\xD6\xD0");
  // The text grows from two bytes to three in place, so the array needs spare room for that and
  // the terminator. The returned lengths leave the terminator out.
  char buffer[8] = "\xD6\xD0";
  EXPECT_EQ(corvant::gbk_to_utf8_in_place(buffer, sizeof buffer), 3u);
  EXPECT_STREQ(buffer, "\xE4\xB8\xAD");
  EXPECT_EQ(corvant::utf8_to_gbk_in_place(buffer, sizeof buffer), 2u);
  EXPECT_STREQ(buffer, "\xD6\xD0");
  // The explicit length keeps the zero byte, at which a plain literal would end.
  EXPECT_EQ(corvant::string_to_hex(std::string("\0\xFF", 2)), "00FF");
  EXPECT_EQ(corvant::hex_to_str("4a4B"), "JK");
  std::string text = "  a b  ";
  corvant::trim_left_space(text);
  EXPECT_EQ(text, "a b  ");
  corvant::trim_right_space(text);
  EXPECT_EQ(text, "a b");
  text = "   ";
  corvant::trim_space(text);
  EXPECT_EQ(text, "");
  corvant::trim_space(text);  // an empty string stays empty
  EXPECT_EQ(text, "");
  EXPECT_EQ(corvant::str_to_lower("AbC\xC4"), "abc\xC4");
  EXPECT_EQ(corvant::str_to_upper("aBc"), "ABC");
  EXPECT_EQ(corvant::str_first_lower("ABC"), "aBC");
  EXPECT_EQ(corvant::str_first_upper("abc"), "Abc");
  EXPECT_EQ(corvant::first_char_index("a,b,c", ','), 1);
  EXPECT_EQ(corvant::last_char_index("a,b,c", ','), 3);
  // The index counts bytes, so the second byte of a two-byte character is found at 1.
  EXPECT_EQ(corvant::last_char_index("\xD6\xD0", '\xD0'), 1);
  EXPECT_TRUE(corvant::is_sub_str(std::string("a\0b", 3), std::string("\0b", 2)));
  EXPECT_TRUE(corvant::string_start_with("ship.db", "ship"));
  EXPECT_FALSE(corvant::string_end_with("ship.db", ".DB"));
  // Each character of ", " separates on its own and empty pieces are dropped; taken as one
  // separator, it would leave "b,,c" whole.
  EXPECT_EQ(corvant::split_string("a, b,,c", ", "), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(corvant::split_string("", ",").empty());
  // string_replace grows the string as the result needs.
  text = "aaa";
  // Inserted text isn't searched again: three matches give six letters, where a rescan would never
  // end.
  corvant::string_replace(text, "a", "aa");
  EXPECT_EQ(text, "aaaaaa");
  text = std::string(1000, 'x');
  corvant::string_replace(text, "x", "yz");
  EXPECT_EQ(text.size(), 2000u);
  EXPECT_EQ(text.substr(0, 4), "yzyz");
  text = "abc";
  corvant::string_replace(text, "b", "");
  EXPECT_EQ(text, "ac");
  EXPECT_EQ(corvant::create_guid().size(), 36u);
  EXPECT_EQ(corvant::curr_time_str(3).size(), 8u);
  EXPECT_EQ(corvant::date_to(0).size(), 8u);
  TempDir dir;
  EXPECT_EQ(corvant::path_type(dir.path()), 0);
  EXPECT_EQ(corvant::path_type(dir.file("missing")), -2);
}

TEST(CppLayer, Versions) {
  EXPECT_EQ(corvant::abi_version(), CORVANT_ABI_VERSION);
  EXPECT_FALSE(corvant::version().empty());
}

}  // namespace
