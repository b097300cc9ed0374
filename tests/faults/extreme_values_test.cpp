// Values at the ends of the range through a real file: NaN, the infinities,
// the largest doubles and the smallest. A save never reports success and
// then holds another kind of value: a NaN reads back as a NaN (SQLite would
// store it as NULL, read as 0), an infinity as that infinity, and a finite
// value stays finite (the four largest magnitudes, whose 15-digit text is
// above the largest double, read back as the largest 15-digit value,
// 1.79769313486231e308).
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/faults/fault_support.h"
#include "tests/test_support/TempDir.h"

using namespace CorvantSpace::testing;

namespace {

TEST(SpecialValues, SavedAndReadBackThroughTheFile) {
  CorvantSpace::testing::TempDir dir;
  const std::string path = dir.file("ship.db");
  ASSERT_TRUE(idm().open(path).ok());
  const double max = std::numeric_limits<double>::max();
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double largest15 = 1.79769313486231e308;
  double fourth = max;
  for (int i = 0; i < 3; ++i) fourth = std::nextafter(fourth, 0.0);
  const struct {
    double saved;
    double expected;  // NaN: a NaN of the same sign
    const char* stored;  // typeof() of the stored value
  } cases[] = {
      {nan, nan, "text"},
      {-nan, -nan, "text"},
      {inf, inf, "real"},
      {-inf, -inf, "real"},
      {max, largest15, "real"},
      {-max, -largest15, "real"},
      {fourth, largest15, "real"},
      {std::nextafter(fourth, 0.0), largest15, "real"},
      {std::numeric_limits<double>::denorm_min(), 4.94065645841247e-324, "real"},
      {-0.0, 0.0, "real"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saved);
    BasicDataDAO d;
    d.CLPP_1 = c.saved;
    d.CZf_49 = 7.5;
    ResultMsg saved = d.save(0);
    ASSERT_TRUE(saved.ok()) << saved.msg;
    BasicDataDAO* found = nullptr;
    ASSERT_TRUE(BasicDataDAO::FindAll(found).ok());
    std::unique_ptr<BasicDataDAO> owned(found);
    ASSERT_NE(found, nullptr);
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(found->CLPP_1)) << found->CLPP_1;
      EXPECT_EQ(std::signbit(found->CLPP_1), std::signbit(c.expected));
    } else {
      EXPECT_EQ(found->CLPP_1, c.expected);
    }
    EXPECT_EQ(found->CZf_49, 7.5);
    EXPECT_EQ(RawDb(path).scalar("SELECT typeof(CLPP_1) FROM T_BasicData_1"), c.stored);
    EXPECT_EQ(RawDb(path).scalar("SELECT count(*) FROM T_BasicData_1"), "1");
  }
  closeDatabase();
}

}  // namespace
