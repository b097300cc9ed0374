// The record and its mapper: rows written and read, without a database.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <limits>
#include <memory>
#include <vector>
#include <typeinfo>

#include "basic_data/BasicDataColumns.h"
#include "basic_data/BasicDataDAO.h"
#include "basic_data/BasicDataMapper.h"
#include "tests/test_support/basic_data_members.h"

using namespace CorvantSpace;

namespace {

// Applies the member pointer in the column table to the record. It may be called only for a slot
// whose isInteger() is false, and intOf only for one where it is true, because the pointer of the
// other kind has no member to lead to.
double realOf(const BasicDataDAO& d, std::size_t slot) { return d.*basicDataColumns()[slot].realMember; }
int intOf(const BasicDataDAO& d, std::size_t slot) { return d.*basicDataColumns()[slot].intMember; }

// Goes by the column table, so the id is not covered and callers that care check it themselves.
// The comparison of reals is by value and would also accept -0.0.
void expectAllZero(const BasicDataDAO& d) {
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const BasicDataColumn& column = basicDataColumns()[i];
    if (column.isInteger()) {
      EXPECT_EQ(intOf(d, i), 0) << column.name;
    } else {
      EXPECT_EQ(realOf(d, i), 0.0) << column.name;
    }
  }
}

// A DAO of another class that still hands out a BasicDataMapper, so a refusal by the mapper has to
// come from the class of the object it is given.
class OtherRecord : public subDBDAO {
 public:
  Mapper* createMapper() override { return new BasicDataMapper(); }
};

}  // namespace

TEST(BasicDataRecord, NewRecordsAreZeroAndOfTheirClass) {
  BasicDataDAO local;
  expectAllZero(local);
  EXPECT_EQ(local.id, DAO::kNewRecordId);

  std::unique_ptr<DAO> made(BasicDataDAO::createObject());
  ASSERT_NE(made, nullptr);
  // typeid of a reference to a polymorphic class gives the dynamic type, so an object of a base or
  // derived class would fail here.
  DAO& made_ref = *made;
  EXPECT_EQ(typeid(made_ref), typeid(BasicDataDAO));
  expectAllZero(static_cast<BasicDataDAO&>(*made));
  EXPECT_EQ(made->GetDAOClassName(), "BasicDataDAO");
}

// The library's table of columns, member by member, against the names and
// type codes typed in tests/test_support/basic_data_members.h.
TEST(BasicDataRecord, ColumnTableMatchesTheMembers) {
  const auto& expected = CorvantSpace::testing::expectedMembers();
  // This stops the test on a mismatch, because the loop below indexes the column table up to the
  // size of the expected list.
  ASSERT_EQ(kBasicDataColumnCount, expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const CorvantSpace::testing::ExpectedMember& member = expected[i];
    const BasicDataColumn& column = basicDataColumns()[i];
    SCOPED_TRACE(member.name);
    EXPECT_STREQ(column.name, member.name) << "slot " << i;
    EXPECT_EQ(column.typeCode, member.typeCode);
    EXPECT_EQ(column.isInteger(), member.typeCode == 1);
    EXPECT_TRUE(column.realMember == member.real) << "the column's member is another one";
    EXPECT_TRUE(column.intMember == member.integer) << "the column's member is another one";
    // Both lookups must answer the address of the table's own entry; an equal copy elsewhere would
    // fail.
    EXPECT_EQ(findBasicDataColumn(member.name), &column);
    EXPECT_EQ(member.real ? basicDataColumnOf(member.real) : basicDataColumnOf(member.integer), &column);
  }
  // Names match by exact case, and both an unknown name and a null one give nullptr.
  EXPECT_EQ(findBasicDataColumn("cawl_49"), nullptr);
  EXPECT_EQ(findBasicDataColumn(nullptr), nullptr);
}

// The mapper writes each member under its own column name and reads each
// column into its own member: a value of its own per member (i + 0.25, or
// 1000 + i), found by name in the row, and read back from a row whose
// columns come in the reverse order.
TEST(BasicDataMapper, EachMemberTravelsUnderItsOwnName) {
  const auto& expected = CorvantSpace::testing::expectedMembers();
  BasicDataDAO d;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (expected[i].real) {
      // Multiples of a quarter are exact in binary and short in decimal, so text and value can be
      // compared for equality after the round trip. Since no two members share a value, two
      // swapped members would show up.
      d.*expected[i].real = static_cast<double>(i) + 0.25;
    } else {
      d.*expected[i].integer = 1000 + static_cast<int>(i);
    }
  }
  // Builds the expected text without the mapper's own formatting: a real in slot 43 gives "43.25",
  // the integer in slot 7 gives "1007".
  const auto textOf = [](std::size_t i, const CorvantSpace::testing::ExpectedMember& member) {
    return member.real ? std::to_string(i) + ".25" : std::to_string(1000 + i);
  };
  BasicDataMapper mapper;
  TableRecord row;
  ASSERT_EQ(mapper.daoToRecord(row, &d), 0);
  ASSERT_EQ(row.columnCount, 44);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    int slot = 0;
    while (slot < row.columnCount && row.columnNames[slot] != expected[i].name) ++slot;
    // The search ends with slot equal to columnCount when the name is absent, so this must stop
    // the test before that slot is read.
    ASSERT_LT(slot, row.columnCount) << "not written";
    EXPECT_EQ(row.columnValues[slot], textOf(i, expected[i]));
    EXPECT_EQ(row.columnTypes[slot], expected[i].typeCode);
  }

  TableRecord reversed;
  reversed.columnCount = 44;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Slot 0 goes to 43 and slot 43 to 0, which holds only for exactly 44 members; a mapper that
    // read by position would give wrong values here.
    reversed.columnNames[43 - i] = expected[i].name;
    reversed.columnTypes[43 - i] = expected[i].typeCode;
    reversed.columnValues[43 - i] = textOf(i, expected[i]);
  }
  std::unique_ptr<DAO> read(mapper.recordToDAO(reversed));
  ASSERT_NE(read, nullptr);
  // A cast to a reference throws std::bad_cast when the object is of another class, so a wrong
  // type fails the test instead of being read.
  const auto& back = dynamic_cast<BasicDataDAO&>(*read);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    if (expected[i].real) {
      EXPECT_EQ(back.*expected[i].real, static_cast<double>(i) + 0.25);
    } else {
      EXPECT_EQ(back.*expected[i].integer, 1000 + static_cast<int>(i));
    }
  }
}

TEST(BasicDataMapper, MappersAreDistinctAndNameTheTable) {
  BasicDataDAO d;
  // Each call gives a mapper that the caller owns. Both are kept alive together, so that differing
  // addresses really mean two objects.
  std::unique_ptr<Mapper> a(d.createMapper());
  std::unique_ptr<Mapper> b(d.createMapper());
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(a->getTableName(), "T_BasicData_1");
  EXPECT_EQ(b->getTableName(), "T_BasicData_1");
  EXPECT_NE(dynamic_cast<BasicDataMapper*>(a.get()), nullptr);
}

TEST(BasicDataMapper, WritesAFreshRecord) {
  BasicDataDAO d;
  BasicDataMapper mapper;
  TableRecord row;
  // Slot 44 is the first one after the 44 columns; a write that ran one too far would replace this
  // text.
  row.columnNames[44] = "untouched";
  ASSERT_EQ(mapper.daoToRecord(row, &d), 0);
  EXPECT_EQ(row.tableName, "T_BasicData_1");
  EXPECT_EQ(row.columnCount, 44);
  for (int i = 0; i < 44; ++i) {
    EXPECT_EQ(row.columnNames[i], basicDataColumns()[i].name);
    EXPECT_EQ(row.columnTypes[i], basicDataColumns()[i].typeCode);
    EXPECT_EQ(row.columnValues[i], "0") << i;
  }
  EXPECT_EQ(row.columnNames[44], "untouched");
  // The id is not among the written columns, and asking for a name that is not in the row gives an
  // empty text.
  EXPECT_EQ(row.getColumnValue("id"), "");
}

TEST(BasicDataMapper, RealsTravelWithFifteenDigits) {
  BasicDataDAO d;
  d.CAWL_49 = 0.1;
  d.CZf_49 = 1.0 / 3.0;
  // The smallest int is written as a subtraction because 2147483648 alone does not fit an int, so
  // negating it would not be an int expression.
  d.CCalflag_8 = -2147483647 - 1;
  BasicDataMapper mapper;
  TableRecord row;
  ASSERT_EQ(mapper.daoToRecord(row, &d), 0);
  // Slots 0, 43 and 7 are the places of CAWL_49, CZf_49 and CCalflag_8 in the column table.
  EXPECT_EQ(row.columnValues[0], "0.1");
  EXPECT_EQ(row.columnValues[43], "0.333333333333333");
  EXPECT_EQ(row.columnValues[7], "-2147483648");

  std::unique_ptr<DAO> back(mapper.recordToDAO(row));
  auto& read = dynamic_cast<BasicDataDAO&>(*back);
  EXPECT_EQ(read.CAWL_49, 0.1);
  EXPECT_EQ(read.CZf_49, 0.333333333333333);
  // Fifteen digits do not carry every double: 0.1 returns unchanged, but 1/3 comes back as the
  // slightly smaller 0.333333333333333.
  EXPECT_NE(read.CZf_49, 1.0 / 3.0);
  EXPECT_EQ(read.CCalflag_8, -2147483647 - 1);
}

// Texts of the values at the ends of the range. The four largest finite
// magnitudes, whose 15-digit text would read back as infinity, are written as
// the largest 15-digit text that reads back finite; the fifth already is it.
TEST(BasicDataMapper, FiniteRealsStayFiniteAndSpecialOnesKeepTheirText) {
  const double max = std::numeric_limits<double>::max();
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> largest = {max};
  // Steps down one representable value at a time. Rounding to 15 digits turns at
  // 1.797693134862315e+308: max less three steps is about 1.7976931348623151e+308 and would round
  // up to a text beyond the range, while max less four is about 1.7976931348623149e+308 and rounds
  // down.
  for (int i = 1; i < 5; ++i) largest.push_back(std::nextafter(largest.back(), 0.0));
  struct Case {
    double value;
    const char* text;
  };
  std::vector<Case> cases;
  for (double v : largest) {
    cases.push_back({v, "1.79769313486231e+308"});
    cases.push_back({-v, "-1.79769313486231e+308"});
  }
  cases.push_back({std::nextafter(largest.back(), 0.0), "1.79769313486231e+308"});
  cases.push_back({inf, "inf"});
  cases.push_back({-inf, "-inf"});
  cases.push_back({std::numeric_limits<double>::denorm_min(), "4.94065645841247e-324"});
  cases.push_back({std::numeric_limits<double>::quiet_NaN(), "nan"});
  BasicDataMapper mapper;
  for (const Case& c : cases) {
    BasicDataDAO d;
    d.CLPP_1 = c.value;
    TableRecord row;
    ASSERT_EQ(mapper.daoToRecord(row, &d), 0);
    EXPECT_EQ(row.getColumnValue("CLPP_1"), c.text) << c.value;
    std::unique_ptr<DAO> back(mapper.recordToDAO(row));
    const double read = dynamic_cast<BasicDataDAO&>(*back).CLPP_1;
    // NaN is unequal even to itself, so it gets a check of its own, and its sign is left open.
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(read));
    } else {
      // Only finiteness and sign are compared, since the value itself may change: max returns as
      // 1.79769313486231e+308.
      EXPECT_EQ(std::isfinite(read), std::isfinite(c.value)) << c.text;
      EXPECT_EQ(std::signbit(read), std::signbit(c.value)) << c.text;
    }
  }
}

TEST(BasicDataMapper, RefusesNullAndOtherClassesLeavingTheRowAlone) {
  BasicDataMapper mapper;
  OtherRecord other;
  // The casts give both list elements the type DAO*, without which the loop could not deduce one
  // element type.
  for (DAO* dao : {static_cast<DAO*>(nullptr), static_cast<DAO*>(&other)}) {
    TableRecord row;
    row.tableName = "before";
    row.columnCount = 3;
    row.columnNames[0] = "x";
    row.columnValues[0] = "1";
    EXPECT_EQ(mapper.daoToRecord(row, dao), 1);
    EXPECT_EQ(row.tableName, "before");
    EXPECT_EQ(row.columnCount, 3);
    EXPECT_EQ(row.columnNames[0], "x");
    EXPECT_EQ(row.columnValues[0], "1");
    // Slot 1 lies within the columnCount of 3 but was never filled, so a partial write before the
    // refusal would show here.
    EXPECT_EQ(row.columnNames[1], "");
  }
}

TEST(BasicDataMapper, ReadsRowsByExactColumnName) {
  BasicDataMapper mapper;
  {
    TableRecord row;  // only an id
    row.columnNames[0] = "id";
    row.columnValues[0] = "7";
    row.columnCount = 1;
    std::unique_ptr<DAO> read(mapper.recordToDAO(row));
    EXPECT_EQ(read->id, 7);
    expectAllZero(dynamic_cast<BasicDataDAO&>(*read));
  }
  {
    TableRecord row;
    row.columnCount = 44;
    row.columnNames[79] = "CLPP_1";  // beyond columnCount, still read
    row.columnValues[79] = "180.5";
    row.columnNames[10] = "CZf_49";  // the first of two slots wins
    row.columnValues[10] = "1.5";
    row.columnNames[20] = "CZf_49";
    row.columnValues[20] = "2.5";
    row.columnNames[30] = "cawl_49";  // case matters
    row.columnValues[30] = "9";
    row.columnNames[31] = "CCalflag_8";  // a real's text read by an integer member
    row.columnTypes[31] = 3;
    row.columnValues[31] = "12.5";
    row.columnNames[32] = "CMouldedBreadth_1";  // not a number
    row.columnValues[32] = "wide";
    std::unique_ptr<DAO> read(mapper.recordToDAO(row));
    auto& d = dynamic_cast<BasicDataDAO&>(*read);
    EXPECT_EQ(d.CLPP_1, 180.5);
    EXPECT_EQ(d.CZf_49, 1.5);
    EXPECT_EQ(d.CAWL_49, 0.0);
    // The integer member takes the digits before the point, so "12.5" gives 12 even though the
    // slot's type code says real.
    EXPECT_EQ(d.CCalflag_8, 12);
    EXPECT_EQ(d.CMouldedBreadth_1, 0.0);
    // Without an id column in the row, the record's id is 0.
    EXPECT_EQ(d.id, 0);
  }
}

// Every REAL slot's text is read as strtod reads it in the "C" locale (the
// test's locale): the short forms the mapper reads on its quick path, texts
// just outside that form, and random short decimals, checked bit for bit.
TEST(BasicDataMapper, ReadsRealTextsAsStrtod) {
  // Includes texts at the edge of exactness, such as 9007199254740993, which is 2^53 + 1 and has
  // no double of its own, and texts of which strtod takes only the front: "12abc" gives 12 and
  // "1,5" gives 1.
  std::vector<std::string> texts = {
      "180.5", "-0.0125", "57000", "0", "-0", "0.000", "007.50", "123456789012345", "1234567890123456",
      "0.123456789012345", "1.0000000000000001", "9007199254740993", "1.", ".5", "-.5", "+1.5", " 1.5",
      "1.5 ", "1e3", "1.5e-3", "12abc", "1.2.3", "-", "", "--1", "0x1p3", "inf", "-nan", "1,5",
      "999999999999999", "0.000000000000001", "4.9406564584124654e-324", "1e400"};
  // The fixed seed and the plain remainders give the same texts on each run, so a failure can be
  // repeated.
  std::mt19937_64 random(20261224);
  for (int i = 0; i < 20000; ++i) {
    std::string text = random() % 4 == 0 ? "-" : "";
    const int digits = 1 + static_cast<int>(random() % 17);
    // The point goes before digit number `point`: with 5 digits and point 2 the text has the form
    // 12.345. The value 0 gives no point either, because the loop never starts a text with one.
    const int point = static_cast<int>(random() % static_cast<unsigned>(digits + 1));  // digits: none
    for (int d = 0; d < digits; ++d) {
      if (d == point && d > 0) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    texts.push_back(text);
  }
  const std::size_t kRealSlot = [] {
    for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
      if (!basicDataColumns()[i].isInteger()) return i;
    }
    return std::size_t{0};
  }();
  BasicDataMapper mapper;
  TableRecord row;  // as a store reads it: "id", then the columns in order
  row.columnNames[0] = "id";
  row.columnValues[0] = "1";
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    // The id takes slot 0, so table slot i sits at row slot i + 1; the same shift applies to
    // kRealSlot below.
    row.columnNames[i + 1] = basicDataColumns()[i].name;
    row.columnValues[i + 1] = "0";
  }
  row.columnCount = static_cast<int>(kBasicDataColumnCount) + 1;
  for (const std::string& text : texts) {
    row.columnValues[kRealSlot + 1] = text;
    std::unique_ptr<DAO> read(mapper.recordToDAO(row));
    const double mine = realOf(dynamic_cast<BasicDataDAO&>(*read), kRealSlot);
    char* end = nullptr;
    double expected = std::strtod(text.c_str(), &end);
    // No number at all reads as 0. The Windows runtime's strtod gives -0 for
    // "--1" while taking none of it; the C standard and glibc give +0.
    if (end == text.c_str()) expected = 0.0;
    // NaN has many bit patterns, so the bitwise comparison below would be too strict for it.
    if (std::isnan(expected)) {
      EXPECT_TRUE(std::isnan(mine)) << '"' << text << '"';
      continue;
    }
    // Comparing bits also tells -0 from 0, which == would call equal: "-0" must read as negative
    // zero.
    std::uint64_t mineBits = 0, expectedBits = 0;
    std::memcpy(&mineBits, &mine, sizeof mine);
    std::memcpy(&expectedBits, &expected, sizeof expected);
    EXPECT_EQ(mineBits, expectedBits) << '"' << text << '"';
  }
}

TEST(BasicDataMapper, MapDataRoundTrip) {
  BasicDataDAO d;
  d.id = 12;
  d.CLPP_1 = 180.5;
  d.CFreeboardType_1 = 3;
  std::map<std::string, std::string> data{{"stale", "x"}};
  ASSERT_TRUE(d.toMapData(data).ok());
  // The 44 columns and the id make 45 entries, and the old entry must be gone. These counts come
  // before the lookups below, since operator[] would add a missing key.
  EXPECT_EQ(data.size(), 45u);
  EXPECT_EQ(data.count("stale"), 0u);
  EXPECT_EQ(data["id"], "12");
  EXPECT_EQ(data["CLPP_1"], "180.5");
  EXPECT_EQ(data["CFreeboardType_1"], "3");

  DAO* made = nullptr;
  // The record is built anew and returned through `made`; the caller owns it, so it goes into a
  // unique_ptr at once.
  ASSERT_TRUE(d.transfromMapData(data, made).ok());
  std::unique_ptr<DAO> owned(made);
  auto& back = dynamic_cast<BasicDataDAO&>(*owned);
  EXPECT_EQ(back.id, 12);
  EXPECT_EQ(back.CLPP_1, 180.5);
  EXPECT_EQ(back.CFreeboardType_1, 3);
}
