// The files around a project, as the basicdata program treats them: an
// output file never lands on the database or its -wal, -shm or -journal; an
// output file is replaced only when the new one is whole (a real full
// tmpfs); read commands change no file; input is bounded; names with
// control characters or invalid UTF-8 are escaped in every message and page;
// what is not a file is refused with its reason. Each case states the
// files' bytes (SHA-256) before and after, the exit status and the message.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/test_support/TempDir.h"
#include "tests/test_support/file_digest.h"
#include "tools/basicdata/tests/run_tool.h"

using namespace CorvantSpace::testing;

namespace {

namespace fs = std::filesystem;

// Every file in `folder` with the SHA-256 of its bytes, one per line; a
// -shm index only by its name, since it is the readers' shared memory,
// which every reader writes its place in.
std::string folderDigest(const std::string& folder) {
  std::vector<std::string> lines;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.is_directory()) continue;
    const std::string name = entry.path().filename().string();
    const bool index = name.size() > 4 && name.compare(name.size() - 4, 4, "-shm") == 0;
    lines.push_back(name + " " + (index ? std::string("(index)") : fileSha256(entry.path().string())));
  }
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// A project whose last save is still in its -wal, as a program killed after
// saving leaves it: the save made by `basicdata set`, then a write through
// the plain SQLite interface by a child that ends without closing.
void makeProjectWithALog(const std::string& folder) {
  ASSERT_EQ(runTool({"--db", "ship.db", "set", "CLPP_1=180.5", "CMouldedBreadth_1=32.25"}, folder).status, 0);
  const std::string path = folder + "/ship.db";
  std::fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) _exit(1);
    const int rc = sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0; UPDATE T_BasicData_1 SET CLPP_1 = 181.5", nullptr,
                                nullptr, nullptr);
    _exit(rc == SQLITE_OK ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_GT(fs::file_size(path + "-wal"), 0u);
}

TEST(BasicdataFiles, AnOutputFileNeverLandsOnTheDatabaseOrItsLogJournalOrIndex) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(makeProjectWithALog(dir.path()));
  fs::create_symlink("ship.db-wal", dir.file("link-to-log"));
  fs::create_directory(dir.file("sub"));
  struct Case {
    const char* output;
    const char* what;
  };
  const Case cases[] = {
      {"ship.db", "is the database itself"},
      {"ship.db-wal", "is the database's -wal file"},
      {"./sub/../ship.db-wal", "is the database's -wal file"},
      {"link-to-log", "is the database's -wal file"},
      {"ship.db-shm", "is the database's -shm file"},
      {"ship.db-journal", "is the database's -journal file"},
  };
  const std::string before = folderDigest(dir.path());
  for (const Case& c : cases) {
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"export", "--format", "json"}, {"sketch"}, {"report"}}) {
      std::vector<std::string> args = {"--db", "ship.db"};
      args.insert(args.end(), command.begin(), command.end());
      args.insert(args.end(), {"-o", c.output});
      const ToolRun run = runTool(args, dir.path());
      SCOPED_TRACE(command.front() + " -o " + c.output);
      EXPECT_EQ(run.status, 2) << describe(run);
      EXPECT_NE(run.err.find(std::string("the output file ") + c.output + " " + c.what), std::string::npos)
          << run.err;
      EXPECT_EQ(folderDigest(dir.path()), before);
    }
  }
  // The save still in the log is the one the project shows.
  const ToolRun get = runTool({"--db", "ship.db", "get", "CLPP_1"}, dir.path());
  EXPECT_EQ(get.out, "181.5\n") << describe(get);
}

// Read commands change no file: a log with a save in it stays as it is
// (not copied into the file and deleted), and nothing is made or removed.
// A set refused for values another program wrote leaves a file in the
// rollback-journal mode in that mode, byte for byte.
TEST(BasicdataFiles, ReadCommandsAndRefusedWritesChangeNoFile) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(makeProjectWithALog(dir.path()));
  const std::vector<std::vector<std::string>> reads = {
      {"show"}, {"get", "CLPP_1"}, {"check"}, {"export", "--format", "csv"}, {"sketch"}, {"report"}};
  for (const std::vector<std::string>& command : reads) {
    SCOPED_TRACE(command.front());
    const std::string before = folderDigest(dir.path());
    std::vector<std::string> args = {"--db", "ship.db"};
    args.insert(args.end(), command.begin(), command.end());
    const ToolRun run = runTool(args, dir.path());
    EXPECT_TRUE(run.status == 0 || (command.front() == "check" && run.status == 3)) << describe(run);
    EXPECT_EQ(folderDigest(dir.path()), before);
  }

  TempDir rollback;
  ASSERT_EQ(runTool({"--db", "ship.db", "set", "CLPP_1=180.5"}, rollback.path()).status, 0);
  const std::string path = rollback.file("ship.db");
  ASSERT_EQ(runProgram("sqlite3", {path, "PRAGMA journal_mode=DELETE; UPDATE T_BasicData_1 SET CMouldedDepth_1 = '18 m'"},
                       rollback.path())
                .status,
            0);
  const std::string before = folderDigest(rollback.path());
  const ToolRun refused = runTool({"--db", "ship.db", "set", "CLPP_1=20"}, rollback.path());
  EXPECT_EQ(refused.status, 2) << describe(refused);
  EXPECT_NE(refused.err.find("Nothing was changed"), std::string::npos) << refused.err;
  EXPECT_EQ(folderDigest(rollback.path()), before);
  EXPECT_EQ(runProgram("sqlite3", {path, "PRAGMA journal_mode"}, rollback.path()).out, "delete\n");
}

// A table whose page another program damaged (its cell count raised, so
// that it reads as rows nobody stored) is reported by every command, check
// included, as a damaged file (exit 1), never shown as rows that another
// program added, and never written into.
TEST(BasicdataFiles, ADamagedTableIsReportedByEveryCommand) {
  TempDir dir;
  ASSERT_EQ(runTool({"--db", "ship.db", "set", "CLPP_1=180.5"}, dir.path()).status, 0);
  const std::string path = dir.file("ship.db");
  const ToolRun root = runProgram(
      "sqlite3", {path, "PRAGMA journal_mode=DELETE; SELECT rootpage FROM sqlite_master WHERE name = 'T_BasicData_1'; "
                        "PRAGMA page_size"},
      dir.path());
  ASSERT_EQ(root.status, 0) << describe(root);
  const std::vector<std::string> lines = [&] {
    std::vector<std::string> words;
    std::size_t from = 0;
    for (std::size_t end; (end = root.out.find('\n', from)) != std::string::npos; from = end + 1) {
      words.push_back(root.out.substr(from, end - from));
    }
    return words;
  }();
  ASSERT_EQ(lines.size(), 3u) << root.out;
  ASSERT_EQ(lines[2], "4096");
  std::string bytes = readFileBytes(path);
  const std::size_t page = (static_cast<std::size_t>(std::stoi(lines[1])) - 1) * 4096;
  ASSERT_EQ(static_cast<unsigned char>(bytes[page]), 13) << "the table's root is not a leaf page";
  bytes[page + 3] = 0;
  bytes[page + 4] = 9;  // nine cells where there is one
  writeFileBytes(path, bytes);
  const std::string before = folderDigest(dir.path());
  for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
           {"show"}, {"get", "CLPP_1"}, {"check"}, {"set", "CLPP_1=185"}}) {
    SCOPED_TRACE(command.front());
    std::vector<std::string> args = {"--db", "ship.db"};
    args.insert(args.end(), command.begin(), command.end());
    const ToolRun run = runTool(args, dir.path());
    EXPECT_EQ(run.status, 1) << describe(run);
    EXPECT_NE(run.err.find("T_BasicData_1: the file is damaged: SQLite's check of the table found"), std::string::npos)
        << describe(run);
    EXPECT_EQ(run.err.find("another program added"), std::string::npos) << describe(run);
    EXPECT_EQ(folderDigest(dir.path()), before);
  }
}

// On a full disk (a small tmpfs, mounted in a mount namespace of the test's
// own child) a report over an old one fails and leaves the old one whole,
// with no piece of the new one beside it.
TEST(BasicdataFiles, AnOutputFileIsReplacedOnlyWhenTheNewOneIsWhole) {
  TempDir dir;
  ASSERT_EQ(runTool({"--db", "ship.db", "set", "CLPP_1=180.5"}, dir.path()).status, 0);
  const std::string mountPoint = dir.file("small");
  ASSERT_EQ(mkdir(mountPoint.c_str(), 0700), 0);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    auto say = [&](const std::string& line) {
      if (::write(fds[1], line.data(), line.size()) < 0) _exit(3);
    };
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0) {
      say(std::string("SKIP cannot mount a tmpfs here (") + std::strerror(errno) + ")");
      _exit(0);
    }
    const std::string old = "<html>the report of yesterday</html>\n";
    writeFileBytes(mountPoint + "/r.html", old);
    // Fill the disk to its last block.
    std::FILE* filler = std::fopen((mountPoint + "/filler").c_str(), "wb");
    const std::string block(4096, 'x');
    while (filler && std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
    }
    if (filler) std::fclose(filler);
    const ToolRun run = runTool({"--db", dir.file("ship.db"), "report", "-o", mountPoint + "/r.html"}, dir.path());
    std::string report = "STATUS " + std::to_string(run.status) + "\nERR " + run.err;
    report += "SAME " + std::string(readFileBytes(mountPoint + "/r.html") == old ? "yes" : "no") + "\n";
    for (const fs::directory_entry& entry : fs::directory_iterator(mountPoint)) {
      report += "FILE " + entry.path().filename().string() + "\n";
    }
    say(report);
    umount2(mountPoint.c_str(), MNT_DETACH);
    _exit(0);
  }
  close(fds[1]);
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (text.rfind("SKIP ", 0) == 0) GTEST_SKIP() << text.substr(5);
  EXPECT_NE(text.find("STATUS 1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("the disk is full"), std::string::npos) << text;
  EXPECT_NE(text.find("SAME yes\n"), std::string::npos) << text;
  EXPECT_EQ(text.find(".part"), std::string::npos) << "a piece of the new report was left: " << text;

  // With room, the new file replaces the old one and keeps its permissions.
  const std::string out = dir.file("r.json");
  writeFileBytes(out, "old");
  fs::permissions(out, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const ToolRun run = runTool({"--db", "ship.db", "export", "-o", "r.json"}, dir.path());
  ASSERT_EQ(run.status, 0) << describe(run);
  EXPECT_NE(readFileBytes(out).find("180.5"), std::string::npos);
  EXPECT_EQ(fs::status(out).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Input is bounded: an import larger than its limit is refused before it is
// read whole (a file by its size, an endless device once the limit has
// come), and the "did you mean" of an unknown name of 20 MB compares it with
// nothing.
TEST(BasicdataFiles, InputIsBoundedBeforeItIsReadWhole) {
  TempDir dir;
  ASSERT_EQ(runTool({"--db", "ship.db", "set", "CLPP_1=180.5"}, dir.path()).status, 0);
  const std::string before = fileSha256(dir.file("ship.db"));
  std::string longKey = "{\"" + std::string(20u << 20, 'C') + "\": 1}";
  writeFileBytes(dir.file("long-key.json"), longKey);
  writeFileBytes(dir.file("2k.json"), "{" + std::string(2048, ' ') + "}");
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"import", "--format", "json", "/dev/zero"}, "cannot read /dev/zero: it is larger than the limit of 16 MiB"},
      {{"import", "long-key.json"}, "cannot read long-key.json: it is larger than the limit of 16 MiB"},
      {{"import", "--max-size", "1K", "2k.json"}, "it is larger than the limit of 1 KiB"},
      {{"import", "--max-size", "32M", "long-key.json"}, "unknown column \"CCCCCCCC"},
      {{"import", "--max-size", "lots", "2k.json"}, "--max-size \"lots\" is not a size"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--db", "ship.db"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolRun run = runTool(args, dir.path());
    SCOPED_TRACE(c.message);
    EXPECT_EQ(run.status, 2) << describe(run);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err.substr(0, 300);
    EXPECT_EQ(fileSha256(dir.file("ship.db")), before);
  }
}

// A name with a line feed cannot forge a line, a name that is not UTF-8
// cannot make a page invalid, a bad path says what is wrong with it, and a
// write to standard output that fails is a failure.
TEST(BasicdataFiles, NamesAreEscapedAndBadPathsNameTheirReason) {
  TempDir dir;
  const std::string forged = "a\nbasicdata: saved OK.db";
  ToolRun run = runTool({"--db", forged, "set", "CLPP_1=1"}, dir.path());
  EXPECT_EQ(run.status, 0) << describe(run);
  run = runTool({"--db", forged, "set", "CLPP_1=abc"}, dir.path());
  EXPECT_EQ(run.status, 2);
  run = runTool({"--db", forged, "export", "-o", forged}, dir.path());
  EXPECT_EQ(run.status, 2) << describe(run);
  EXPECT_NE(run.err.find("a\\x0Abasicdata: saved OK.db"), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;

  const std::string latin1 = "Schiff-\xE9t\xE9.db";
  ASSERT_EQ(runTool({"--db", latin1, "set", "CLPP_1=180.5"}, dir.path()).status, 0);
  run = runTool({"--db", latin1, "report", "-o", "r.html"}, dir.path());
  ASSERT_EQ(run.status, 0) << describe(run);
  EXPECT_NE(readFileBytes(dir.file("r.html")).find("Schiff-\\xE9t\\xE9.db"), std::string::npos);
  if (onPath("iconv")) {
    EXPECT_EQ(runProgram("iconv", {"-f", "UTF-8", "-t", "UTF-8", "r.html"}, dir.path()).status, 0)
        << "the report is not valid UTF-8";
  }
  run = runTool({"--db", latin1, "get", "CLPP_1", "CNoSuchMember"}, dir.path());
  EXPECT_EQ(run.err.find('\xE9'), std::string::npos) << run.err;

  ASSERT_EQ(mkfifo(dir.file("fifo.db").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(dir.file("folder.db").c_str(), 0755), 0);
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--db", "fifo.db", "get", "CLPP_1"}, "fifo.db is a FIFO, not a database file"},
      {{"--db", "fifo.db", "set", "CLPP_1=1"}, "fifo.db is a FIFO, not a database file"},
      {{"--db", "folder.db", "show"}, "folder.db is a directory, not a database file"},
      {{"--db", "no/such/folder/ship.db", "set", "CLPP_1=1"}, "no such folder: no/such/folder/ship.db"},
  };
  for (const Case& c : cases) {
    run = runTool(c.args, dir.path());
    SCOPED_TRACE(c.message);
    EXPECT_EQ(run.status, 1) << describe(run);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  EXPECT_FALSE(fs::exists(dir.file("fifo.db-journal")));

  for (const char* command : {"--version", "fields", "help"}) {
    const ToolRun full = runProgram("sh", {"-c", "exec \"$0\" " + std::string(command) + " >/dev/full", toolPath()},
                                    dir.path());
    EXPECT_EQ(full.status, 1) << command << ": " << describe(full);
    EXPECT_NE(full.err.find("cannot write to standard output"), std::string::npos) << command << ": " << full.err;
  }
}

}  // namespace
