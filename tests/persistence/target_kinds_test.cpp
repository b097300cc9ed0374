// The kinds of target that InstanceDataManager::open tells apart, as a host
// sees them: which texts name a server, which are refused before anything
// is opened or made, and how each shows in messages, passwords masked.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/InstanceDataManager.h"
#include "framework/ResultCodes.h"
#include "tests/test_support/TempDir.h"
#include "tests/test_support/test_helpers.h"

using CorvantSpace::InstanceDataManager;
using CorvantSpace::ResultMsg;
using CorvantSpace::testing::idm;

namespace {

// The open test compares the whole message, so this text and the next must match the library's
// wording character for character.
constexpr const char* kUriWithSpaces = "it is a connection URI with spaces around it; give it without them";
constexpr const char* kNoKeyword =
    "it looks like a connection string, but it does not begin with a keyword of one (host=, dbname=, user=, ...); "
    "a file whose name has '=' and spaces is given with its folder (./NAME)";

// One row drives both tests. A refused row has onServer false even when its text resembles a
// server address, and its password still has to be masked.
struct TargetCase {
  const char* target;
  bool onServer;
  const char* refusal;  // "" when open() tries it
  const char* shown;    // displayName and, for a refused target, the open's message
};

// Small differences decide the kind: the leading "./" makes the second row a file name, shown
// unmasked although it contains "password=", while the spaces around the sixth turn a valid URI
// into a refused target.
const TargetCase kCases[] = {
    {"ship.db", false, "", "ship.db"},
    {"./dbname=ship password=s3cret.db", false, "", "./dbname=ship password=s3cret.db"},
    {"postgresql://designer:s3cret@db/ship", true, "", "postgresql://designer:***@db/ship"},
    {"POSTGRES://designer:s3cret@db/ship", true, "", "POSTGRES://designer:***@db/ship"},
    {"host=db password=s3cret dbname=ship", true, "", "host=db password=*** dbname=ship"},
    {" postgresql://designer:s3cret@db/ship ", false, kUriWithSpaces, " postgresql://designer:***@db/ship "},
    {"dbnme=ship password=s3cret", false, kNoKeyword, "dbnme=ship password=***"},
};

TEST(TargetKinds, EachTargetIsTakenShownAndScrubbedByItsKind) {
  for (const TargetCase& c : kCases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(InstanceDataManager::isServerTarget(c.target), c.onServer);
    EXPECT_EQ(InstanceDataManager::targetRefusal(c.target), c.refusal);
    EXPECT_EQ(InstanceDataManager::displayName(c.target), c.shown);
    // A secret is scrubbed only if the target's kind gives it one. The file row has "s3cret" in
    // its name, yet the message must come back unchanged.
    const bool hasSecret = std::string(c.shown).find("***") != std::string::npos;
    EXPECT_EQ(InstanceDataManager::withoutSecrets(c.target, "refused: s3cret (s3cret)"),
              hasSecret ? "refused: *** (***)" : "refused: s3cret (s3cret)");
  }
}

TEST(TargetKinds, ATargetGoneWrongIsRefusedBeforeAnythingIsMade) {
  CorvantSpace::testing::TempDir dir;
  const std::filesystem::path before = std::filesystem::current_path();
  // Relative names resolve against the working directory, so a file made by mistake would land in
  // this empty folder and fail the last check.
  std::filesystem::current_path(dir.path());
  for (const TargetCase& c : kCases) {
    // Rows without a refusal are skipped, because opening them would make a file or contact a
    // server.
    if (*c.refusal == '\0') continue;
    SCOPED_TRACE(c.target);
    const ResultMsg opened = idm().open(c.target);
    EXPECT_EQ(opened.code, CorvantSpace::ResultCode::kCannotOpen);
    EXPECT_EQ(opened.msg, std::string("cannot open ") + c.shown + ": not taken as a file name: " + c.refusal);
    EXPECT_FALSE(idm().isOpen());
  }
  // The working directory belongs to the whole process, so it is put back for the tests that
  // follow.
  std::filesystem::current_path(before);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
