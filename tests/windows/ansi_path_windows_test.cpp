// A host's narrow path on Windows is in the ANSI code page, as for every
// narrow Windows call: with code page 936 the GBK bytes B4 AC B2 B0 name the
// folder 船舶, and the database is made, found and named there.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "basic_data/BasicDataDAO.h"
#include "framework/InstanceDataManager.h"
#include "framework/ResultCodes.h"
#include "tests/test_support/ansi_code_page.h"
#include "tests/test_support/TempDir.h"
#include "tests/test_support/test_helpers.h"

namespace {

namespace fs = std::filesystem;
using CorvantSpace::BasicDataDAO;
using CorvantSpace::InstanceDataManager;
using CorvantSpace::ResultMsg;
using CorvantSpace::testing::closeDatabase;

constexpr const char* kShipGbk = "\xB4\xAC\xB2\xB0";  // 船舶 in code page 936
constexpr const char* kShipUtf8 = "\xE8\x88\xB9\xE8\x88\xB6";

// The narrow (ANSI) form of a folder made by its Unicode name.
std::string ansiPath(const fs::path& path) {
  const std::wstring wide = path.wstring();
  const int size = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, &out[0], size, nullptr, nullptr);
  out.resize(static_cast<std::size_t>(size) - 1);
  return out;
}

class AnsiPath : public ::testing::Test {
 protected:
  void SetUp() override { CORVANT_REQUIRE_ANSI_CODE_PAGE_936(); }
  void TearDown() override { closeDatabase(); }
  CorvantSpace::testing::TempDir m_dir;
};

TEST_F(AnsiPath, AGbkFolderNameIsTheFolderOfThatUnicodeName) {
  const fs::path folder = fs::u8path(m_dir.path()) / fs::u8path(kShipUtf8);
  ASSERT_TRUE(fs::create_directory(folder));
  const std::string path = ansiPath(fs::u8path(m_dir.path())) + "\\" + kShipGbk + "\\ship.db";

  ResultMsg result = InstanceDataManager::instance()->open(path);
  ASSERT_TRUE(result.ok()) << result.msg;
  EXPECT_EQ(InstanceDataManager::instance()->path(), path) << "path() is the host's own text";
  BasicDataDAO ship;
  ship.CLPP_1 = 180.5;
  result = ship.save(0);
  ASSERT_TRUE(result.ok()) << result.msg;
  ASSERT_TRUE(InstanceDataManager::instance()->close().ok());

  EXPECT_TRUE(fs::is_regular_file(folder / "ship.db"));
  // Nothing under another name beside the folder.
  std::size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(fs::u8path(m_dir.path()))) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1u);

  // Found again by the same narrow text.
  ASSERT_TRUE(InstanceDataManager::instance()->open(path).ok());
  BasicDataDAO* found = nullptr;
  result = BasicDataDAO::FindAll(found);
  ASSERT_TRUE(result.ok()) << result.msg;
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->CLPP_1, 180.5);
  delete found;
}

TEST_F(AnsiPath, AFailureNamesThePathAsTheHostGaveIt) {
  // No such folder: SQLite cannot make the file.
  const std::string path = ansiPath(fs::u8path(m_dir.path())) + "\\" + kShipGbk + "\\ship.db";
  const ResultMsg result = InstanceDataManager::instance()->open(path);
  EXPECT_EQ(result.code, CorvantSpace::ResultCode::kCannotOpen) << result.msg;
  EXPECT_NE(result.msg.find(path), std::string::npos) << result.msg;
  EXPECT_FALSE(fs::exists(fs::u8path(m_dir.path()) / fs::u8path(kShipUtf8)));
}

}  // namespace
