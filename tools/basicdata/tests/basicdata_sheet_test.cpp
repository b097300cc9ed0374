// basicdata check, sketch and report, run as a user runs them, and the data
// sheet and the drawing rendered in a real browser: headless Chromium
// prints the sheet to PDF (its text read back with pdftotext) and takes
// screenshots to PNG, whose pixels must show each waterline at its height
// between baseline and deck. Chromium runs with every address resolving to
// nothing and a fresh profile, in a process group of its own that the test
// kills when it ends, whether it passes or not.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "basic_data/BasicDataColumns.h"
#include "tests/test_support/TempDir.h"
#include "tests/test_support/basic_data_members.h"
#include "tools/basicdata/tests/run_tool.h"

namespace {

namespace fs = std::filesystem;
using CorvantSpace::testing::onPath;
using CorvantSpace::testing::runProgram;
using CorvantSpace::testing::runTool;
using CorvantSpace::testing::ToolRun;
using CorvantSpace::testing::describe;
using CorvantSpace::testing::readFileBytes;
using CorvantSpace::testing::TempDir;

// The 185 m bulk carrier of the check's acceptance case.
const std::vector<std::string> kBulkCarrier = {
    "CLengthOverall_1=189.9",      "CLWL_1=187",           "CLPP_1=185",
    "CMouldedBreadth_1=32.26",     "CMouldedDepth_1=18",   "CDesignDraught_1=11.5",
    "CScantlingDraught_1=12.95",   "CBlockCoefficient_1=0.83", "CDesignSpeed_1=14.5",
    "CLightShipWeight_1=9000",     "CDesignDraughtDisplace_1=58390", "CDesignDraughtDeadweight_1=49390"};

class Workspace {
 public:
  Workspace() {
    std::vector<std::string> args = {"set"};
    args.insert(args.end(), kBulkCarrier.begin(), kBulkCarrier.end());
    ok(args);
  }
  std::string db() const { return m_dir.file("ship.db"); }
  std::string file(const std::string& name) const { return m_dir.file(name); }
  const std::string& folder() const { return m_dir.path(); }

  ToolRun run(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--db", db()});
    return runTool(args, m_dir.path());
  }
  std::string ok(const std::vector<std::string>& args) const {
    const ToolRun result = run(args);
    EXPECT_EQ(result.status, 0) << describe(result);
    return result.out;
  }
  // The database and the files SQLite keeps beside it, byte for byte.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> files;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
      if (fs::exists(db() + suffix)) files[suffix] = readFileBytes(db() + suffix);
    }
    return files;
  }

 private:
  TempDir m_dir;
};

// ---- check ------------------------------------------------------------------

TEST(BasicdataSheet, CheckPassesTheBulkCarrierAndFailsItWithADeepDraughtAndAFullForm) {
  Workspace ws;
  ToolRun result = ws.run({"check"});
  EXPECT_EQ(result.status, 0) << describe(result);
  EXPECT_NE(result.out.find("\n0 errors, 0 warnings, 15 passed, 8 skipped\n"), std::string::npos) << result.out;

  ws.ok({"set", "CDesignDraught_1=25", "CBlockCoefficient_1=1.7"});
  const auto before = ws.snapshot();
  result = ws.run({"check"});
  EXPECT_EQ(result.status, 3) << describe(result);
  EXPECT_NE(result.out.find("FAILED   error    draughts-within-depth"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("CDesignDraught_1 25 m > CMouldedDepth_1 18 m"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("CBlockCoefficient_1 1.7 outside 0.250 to 1.00"), std::string::npos) << result.out;

  result = ws.run({"check", "--format", "json"});
  EXPECT_EQ(result.status, 3) << describe(result);
  const nlohmann::json json = nlohmann::json::parse(result.out);
  std::vector<std::string> failedFields;
  for (const auto& entry : json.at("results")) {
    if (entry.at("status") != "failed" || entry.at("severity") != "error") continue;
    for (const auto& field : entry.at("fields")) failedFields.push_back(field.get<std::string>());
  }
  for (const char* field : {"CDesignDraught_1", "CBlockCoefficient_1"}) {
    EXPECT_NE(std::find(failedFields.begin(), failedFields.end(), field), failedFields.end()) << field;
  }
  EXPECT_EQ(json.at("errors"), 4);
  EXPECT_EQ(ws.snapshot(), before) << "check never writes";
}

// check's exit status: 3 when at least one rule of severity error failed,
// whatever the warnings; 0 otherwise, a skipped rule included.
TEST(BasicdataSheet, CheckExitsThreeOnAnyFailedErrorAndOnNothingElse) {
  struct Case {
    const char* label;
    std::vector<std::string> changes;  // on the bulk carrier, or alone
    bool onBulkCarrier;
    int status;
    const char* summary;  // the summary line's start
    const char* line;     // a line of the result, or ""
  };
  const std::vector<Case> cases = {
      {"none failed", {}, true, 0, "0 errors, 0 warnings, ", ""},
      {"one error alone (a negative code)", {"CFreeboardType_1=-1"}, true, 3, "1 error, 0 warnings, ",
       "FAILED   error    codes-in-set"},
      {"one warning alone (a keel in metres)", {"CKeelthick_1=0.018"}, true, 0, "0 errors, 1 warning, ",
       "FAILED   warning  thickness-in-millimetres"},
      {"one error and one warning", {"CFreeboardType_1=-1", "CKeelthick_1=0.018"}, true, 3, "1 error, 1 warning, ", ""},
      {"a draught above a depth not entered: skipped", {"CDesignDraught_1=25"}, false, 0, "0 errors, 0 warnings, ",
       "skipped  error    draughts-within-depth"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    const std::string db = dir.file("ship.db");
    std::vector<std::string> set = {"--db", db, "set"};
    if (c.onBulkCarrier) set.insert(set.end(), kBulkCarrier.begin(), kBulkCarrier.end());
    set.insert(set.end(), c.changes.begin(), c.changes.end());
    ToolRun result = runTool(set, dir.path());
    ASSERT_EQ(result.status, 0) << describe(result);
    result = runTool({"--db", db, "check"}, dir.path());
    EXPECT_EQ(result.status, c.status) << describe(result);
    EXPECT_NE(result.out.find(std::string("\n") + c.summary), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(c.line), std::string::npos) << result.out;
  }
}

// Scripts read show and export as JSON and CSV: their layout stays as it
// was while the text form gained groups and units.
TEST(BasicdataSheet, JsonAndCsvKeepTheirLayoutBesideTheGroupedText) {
  Workspace ws;
  std::map<std::string, std::string> given;
  for (const std::string& assignment : kBulkCarrier) {
    given[assignment.substr(0, assignment.find('='))] = assignment.substr(assignment.find('=') + 1);
  }
  const std::string id = ws.ok({"get", "id"});
  std::string json = "{\n  \"id\": " + id.substr(0, id.size() - 1);
  std::string header = "id";
  std::string row = id.substr(0, id.size() - 1);
  // The names as the record declares them, not as the tool's table gives them.
  for (const auto& member : CorvantSpace::testing::expectedMembers()) {
    const std::string value = given.count(member.name) ? given[member.name] : "0";
    json += ",\n  \"" + std::string(member.name) + "\": " + value;
    header += std::string(",") + member.name;
    row += "," + value;
  }
  json += "\n}\n";
  EXPECT_EQ(ws.ok({"show", "--format", "json"}), json);
  EXPECT_EQ(ws.ok({"export"}), json);
  // CSV by group, as the text, with a line of units.
  header = "id";
  std::string units;
  row = id.substr(0, id.size() - 1);
  for (std::size_t g = 0; g < CorvantSpace::kBasicDataGroupCount; ++g) {
    for (std::size_t i = 0; i < CorvantSpace::kBasicDataColumnCount; ++i) {
      const auto& column = CorvantSpace::basicDataColumns()[i];
      if (static_cast<std::size_t>(column.group) != g) continue;
      header += std::string(",") + column.name;
      units += std::string(",") + column.unit;
      row += "," + (given.count(column.name) ? given[column.name] : std::string("0"));
    }
  }
  EXPECT_EQ(ws.ok({"show", "--format", "csv"}), header + "\n" + units + "\n" + row + "\n");
  EXPECT_EQ(ws.ok({"export", "--format", "csv"}), header + "\n" + units + "\n" + row + "\n");

  const std::string text = ws.ok({"show"});
  EXPECT_NE(text.find("\nmain dimensions\n  CLPP_1                           L_pp      185 m\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n  CBlockCoefficient_1              C_B       0.83\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n  CDesignSpeed_1                   V         14.5 kn\n"), std::string::npos) << text;
}

TEST(BasicdataSheet, CheckWithNothingStoredOrABadFormatChangesNothing) {
  TempDir dir;
  const std::string missing = dir.file("missing.db");
  ToolRun result = runTool({"--db", missing, "check"}, dir.path());
  EXPECT_EQ(result.status, 1) << describe(result);
  EXPECT_NE(result.err.find("missing.db"), std::string::npos) << describe(result);
  result = runTool({"--db", missing, "check", "--format", "csv"}, dir.path());
  EXPECT_EQ(result.status, 2) << describe(result);
  for (const char* command : {"sketch", "report"}) {
    result = runTool({"--db", missing, command, "-o", dir.file("out")}, dir.path());
    EXPECT_EQ(result.status, 1) << command << describe(result);
  }
  EXPECT_TRUE(fs::is_empty(dir.path())) << "nothing created";

  Workspace ws;
  const auto before = ws.snapshot();
  for (const char* command : {"sketch", "report"}) {
    result = ws.run({command, "-o", ws.db()});
    EXPECT_EQ(result.status, 2) << "the database is not an output file " << describe(result);
  }
  EXPECT_EQ(ws.snapshot(), before);
}

// ---- A tiny PNG reader ----------------------------------------------------------

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, rows top down
  const std::uint8_t* at(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

std::uint32_t bigEndian(const std::string& bytes, std::size_t at) {
  return (static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at])) << 24) |
         (static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 2])) << 8) |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 3]));
}

// Decodes an 8-bit RGB or RGBA PNG without interlacing (what Chromium
// writes); false with `error` for anything else.
bool decodePng(const std::string& file, Image& image, std::string& error) {
  if (file.size() < 8 || file.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
    error = "not a PNG file";
    return false;
  }
  std::string compressed;
  int channels = 0;
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const std::uint32_t length = bigEndian(file, at);
    const std::string type = file.substr(at + 4, 4);
    if (at + 12 + length > file.size()) break;
    const std::string data = file.substr(at + 8, length);
    if (type == "IHDR") {
      image.width = static_cast<int>(bigEndian(data, 0));
      image.height = static_cast<int>(bigEndian(data, 4));
      const int depth = static_cast<std::uint8_t>(data[8]);
      const int colour = static_cast<std::uint8_t>(data[9]);
      const int interlace = static_cast<std::uint8_t>(data[12]);
      channels = colour == 2 ? 3 : colour == 6 ? 4 : 0;
      if (depth != 8 || channels == 0 || interlace != 0) {
        error = "unsupported PNG form (depth " + std::to_string(depth) + ", colour type " + std::to_string(colour) + ")";
        return false;
      }
    } else if (type == "IDAT") {
      compressed += data;
    } else if (type == "IEND") {
      break;
    }
    at += 12 + length;
  }
  if (channels == 0 || image.width <= 0 || image.height <= 0) {
    error = "no image header";
    return false;
  }
  const std::size_t stride = static_cast<std::size_t>(image.width) * channels;
  std::vector<std::uint8_t> raw((stride + 1) * image.height);
  uLongf rawSize = static_cast<uLongf>(raw.size());
  if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(compressed.data()),
                 static_cast<uLong>(compressed.size())) != Z_OK ||
      rawSize != raw.size()) {
    error = "the image data does not inflate to its size";
    return false;
  }
  std::vector<std::uint8_t> pixels(stride * image.height);
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t filter = raw[y * (stride + 1)];
    const std::uint8_t* in = &raw[y * (stride + 1) + 1];
    std::uint8_t* out = &pixels[y * stride];
    const std::uint8_t* up = y > 0 ? &pixels[(y - 1) * stride] : nullptr;
    for (std::size_t i = 0; i < stride; ++i) {
      const int a = i >= static_cast<std::size_t>(channels) ? out[i - channels] : 0;
      const int b = up ? up[i] : 0;
      const int c = up && i >= static_cast<std::size_t>(channels) ? up[i - channels] : 0;
      int predictor = 0;
      switch (filter) {
        case 0: predictor = 0; break;
        case 1: predictor = a; break;
        case 2: predictor = b; break;
        case 3: predictor = (a + b) / 2; break;
        case 4: {
          const int p = a + b - c;
          const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
        default:
          error = "bad filter type " + std::to_string(filter);
          return false;
      }
      out[i] = static_cast<std::uint8_t>(in[i] + predictor);
    }
  }
  image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  for (std::size_t p = 0; p < static_cast<std::size_t>(image.width) * image.height; ++p) {
    for (int k = 0; k < 3; ++k) image.rgb[p * 3 + k] = pixels[p * channels + k];
  }
  return true;
}

// ---- Lines in a picture -----------------------------------------------------------

// The drawing's colours (ship_sketch.h): hull and baseline black, waterlines
// #1565c0.
bool isHull(const std::uint8_t* p) { return p[0] < 80 && p[1] < 80 && p[2] < 80; }
bool isWaterline(const std::uint8_t* p) {
  return std::abs(p[0] - 0x15) < 50 && std::abs(p[1] - 0x65) < 50 && std::abs(p[2] - 0xc0) < 50;
}

struct Segment {
  int y, x0, x1;  // x1 exclusive
};

// Horizontal runs of at least `minimum` pixels of a colour.
std::vector<Segment> runs(const Image& image, bool (*colour)(const std::uint8_t*), int minimum) {
  std::vector<Segment> found;
  for (int y = 0; y < image.height; ++y) {
    int start = -1;
    for (int x = 0; x <= image.width; ++x) {
      const bool on = x < image.width && colour(image.at(x, y));
      if (on && start < 0) start = x;
      if (!on && start >= 0) {
        if (x - start >= minimum) found.push_back({y, start, x});
        start = -1;
      }
    }
  }
  return found;
}

// A waterline as the picture shows it: its height over the depth, measured
// from the nearest black line below (the baseline) to the nearest above
// (the deck) that both span most of it.
struct Waterline {
  int y;
  int width;
  double heightOverDepth;
};

std::vector<Waterline> waterlinesIn(const Image& image) {
  const std::vector<Segment> hull = runs(image, isHull, 40);
  std::vector<Waterline> lines;
  int lastY = -10;
  for (const Segment& water : runs(image, isWaterline, 60)) {
    if (water.y <= lastY + 1) {  // the same line, a pixel lower
      lastY = water.y;
      continue;
    }
    lastY = water.y;
    auto spans = [&water](const Segment& s) {
      const int overlap = std::min(s.x1, water.x1) - std::max(s.x0, water.x0);
      return overlap >= (water.x1 - water.x0) * 3 / 4;
    };
    int deck = -1;
    int base = -1;
    for (const Segment& s : hull) {
      if (!spans(s)) continue;
      if (s.y < water.y && s.y > deck) deck = s.y;
      if (s.y > water.y && (base < 0 || s.y < base)) base = s.y;
    }
    if (deck < 0 || base < 0) continue;
    lines.push_back({water.y, water.x1 - water.x0, double(base - water.y) / double(base - deck)});
  }
  return lines;
}

// ---- Chromium ---------------------------------------------------------------

// Chromium in a process group of its own; the group is killed when this
// goes out of scope, so no browser outlives the test.
class Browser {
 public:
  Browser() = default;
  Browser(const Browser&) = delete;
  Browser& operator=(const Browser&) = delete;
  ~Browser() { stop(); }

  // Runs Chromium headless on `url` with `extra` flags, a fresh profile and
  // no name resolving; waits up to `seconds`. Answers the exit status, or -1
  // when it had to be killed.
  int run(const std::string& url, const std::vector<std::string>& extra, const std::string& logFile,
          int seconds = 120) {
    std::vector<std::string> args = {"chromium",
                                     "--headless",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--disable-extensions",
                                     "--hide-scrollbars",
                                     "--host-resolver-rules=MAP * ~NOTFOUND",
                                     "--user-data-dir=" + m_profile.path()};
    if (::geteuid() == 0) args.push_back("--no-sandbox");  // the sandbox refuses to run as root
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(url);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    m_pid = ::fork();
    if (m_pid < 0) return -1;
    if (m_pid == 0) {
      ::setpgid(0, 0);
      if (!std::freopen("/dev/null", "r", stdin) || !std::freopen(logFile.c_str(), "w", stdout) ||
          ::dup2(::fileno(stdout), 2) < 0) {
        ::_exit(126);
      }
      ::execvp("chromium", argv.data());
      ::_exit(127);
    }
    ::setpgid(m_pid, m_pid);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
      if (done == m_pid) {
        const pid_t group = m_pid;
        m_pid = -1;
        ::kill(-group, SIGKILL);  // whatever of it is still about
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    stop();
    return -1;
  }

 private:
  void stop() {
    if (m_pid <= 0) return;
    ::kill(-m_pid, SIGKILL);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
  }

  TempDir m_profile;
  pid_t m_pid = -1;
};

std::string fileUrl(const std::string& path) { return "file://" + fs::absolute(path).string(); }

// Takes a screenshot of `url` at `width` x `height` and decodes it.
void screenshot(const std::string& url, const std::string& png, int width, int height, Image& image) {
  Browser browser;
  const std::string log = png + ".log";
  const int status = browser.run(url, {"--screenshot=" + png, "--window-size=" + std::to_string(width) + "," +
                                                                  std::to_string(height)},
                                 log);
  ASSERT_EQ(status, 0) << "chromium: " << readFileBytes(log);
  ASSERT_TRUE(fs::exists(png)) << readFileBytes(log);
  std::string error;
  ASSERT_TRUE(decodePng(readFileBytes(png), image, error)) << error;
}

// Prints `page` to a PDF beside it and checks that it is at most three A4
// pages (the drawing, the values with their descriptions, the derived
// quantities and the check, all lettered at least 2.5 mm high); answers the
// PDF's path.
std::string printToPdf(const std::string& page) {
  Browser browser;
  const std::string pdf = fs::path(page).replace_extension(".pdf").string();
  const std::string log = pdf + ".log";
  const int status = browser.run(fileUrl(page), {"--no-pdf-header-footer", "--print-to-pdf=" + pdf}, log);
  EXPECT_EQ(status, 0) << readFileBytes(log);
  const ToolRun info = runProgram("pdfinfo", {pdf}, fs::path(page).parent_path().string());
  EXPECT_EQ(info.status, 0) << describe(info);
  EXPECT_TRUE(info.out.find("Pages:           1\n") != std::string::npos ||
              info.out.find("Pages:           2\n") != std::string::npos ||
              info.out.find("Pages:           3\n") != std::string::npos)
      << page << ":\n" << info.out;
  EXPECT_NE(info.out.find("(A4)"), std::string::npos) << info.out;
  // Lettering of at least 2.5 mm: a font of 2.5 mm is 7.09 pt, and a word
  // of DejaVu Sans (the one font installed) is 1.164 of its size high as
  // pdftotext -bbox gives it (ascent 0.928 and descent 0.236 of the size).
  const ToolRun words = runProgram("pdftotext", {"-bbox", pdf, "-"}, fs::path(page).parent_path().string());
  EXPECT_EQ(words.status, 0) << describe(words);
  const std::regex word(R"re(<word xMin="[0-9.]+" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)">([^<]*)</word>)re");
  std::size_t counted = 0;
  for (auto it = std::sregex_iterator(words.out.begin(), words.out.end(), word); it != std::sregex_iterator(); ++it) {
    const double height = std::stod((*it)[2]) - std::stod((*it)[1]);
    EXPECT_GE(height, 2.5 / 25.4 * 72 * 1.164) << "\"" << (*it)[3] << "\" is printed smaller than 2.5 mm";
    ++counted;
  }
  EXPECT_GT(counted, 100u) << words.out.substr(0, 400);
  return pdf;
}

// Each expected waterline (height over depth) is found in a view of the
// width class given: the profile spans most of the picture's width, the
// section less.
void expectWaterlines(const std::vector<Waterline>& lines, bool profile, const std::vector<double>& expected,
                      double tolerance, int imageWidth) {
  std::vector<double> seen;
  for (const Waterline& line : lines) {
    if ((line.width > imageWidth / 3) == profile) seen.push_back(line.heightOverDepth);
  }
  std::string found;
  for (double s : seen) found += std::to_string(s) + " ";
  ASSERT_EQ(seen.size(), expected.size()) << (profile ? "profile" : "section") << " waterlines at " << found;
  std::sort(seen.begin(), seen.end());
  std::vector<double> wanted = expected;
  std::sort(wanted.begin(), wanted.end());
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    EXPECT_NEAR(seen[i], wanted[i], tolerance) << (profile ? "profile" : "section") << " waterlines at " << found;
  }
}

bool anyHttpAddress(const std::string& text) {
  return text.find("http://") != std::string::npos || text.find("https://") != std::string::npos;
}

// ---- sketch -------------------------------------------------------------------

TEST(BasicdataSheet, SketchIsWellFormedSvgWithAWaterlineForEachDraughtAtItsHeight) {
  ASSERT_TRUE(onPath("xmllint")) << "xmllint (libxml2-utils) is needed: scripts/test installs it";
  ASSERT_TRUE(onPath("chromium")) << "chromium is needed: scripts/test installs it";
  Workspace ws;
  ws.ok({"set", "CBallastDraught_1=6.2", "CFPSlamDraughtEmpty_1=4.2"});
  ws.ok({"sketch", "-o", "ship.svg"});
  const std::string svg = readFileBytes(ws.file("ship.svg"));
  EXPECT_EQ(ws.ok({"sketch"}), svg) << "standard output without -o";
  EXPECT_EQ(ws.ok({"sketch", "-o", "-"}), svg);

  const ToolRun lint = runProgram("xmllint", {"--noout", ws.file("ship.svg")}, ws.folder());
  EXPECT_EQ(lint.status, 0) << describe(lint);
  // The waterlines and dimensions by their symbols, the subscripts lowered.
  const std::string sub = "<tspan baseline-shift=\"sub\" font-size=\"85%\">";
  for (const std::string& text : {std::string(">T 11.5 m<"), ">T" + sub + "sc</tspan> 12.95 m<", ">T" + sub + "bal</tspan> 6.2 m<",
                                  ">T" + sub + "sl,e</tspan> 4.2 m<", ">L" + sub + "OA</tspan> 189.9 m<",
                                  ">L" + sub + "pp</tspan> 185 m<", std::string(">D 18 m<"), std::string(">B 32.26 m<"),
                                  std::string(">AP<"), std::string(">FP<"), std::string(">BL<")}) {
    EXPECT_NE(svg.find(text), std::string::npos) << text;
  }
  // What is not drawn: one line, by symbol.
  EXPECT_NE(svg.find(">Not drawn: T_deq, T_eb, T_FP,min, T_sl,f, T_fl, T_hb, T_min,AP, T_min,FP, T_s (not entered)<"),
            std::string::npos)
      << svg;
  EXPECT_EQ(svg.find(">CFullLoadDraught_1 0"), std::string::npos) << "a draught not entered is not drawn";

  Image image;
  screenshot(fileUrl(ws.file("ship.svg")), ws.file("ship.png"), 1000, 700, image);
  const std::vector<Waterline> lines = waterlinesIn(image);
  // The profile: design, scantling and ballast waterlines (the slamming
  // draught is a mark at the FP, too short to count); the section: design.
  expectWaterlines(lines, true, {11.5 / 18, 12.95 / 18, 6.2 / 18}, 0.025, image.width);
  expectWaterlines(lines, false, {11.5 / 18}, 0.02, image.width);
}

TEST(BasicdataSheet, SketchOfAlmostNothingListsWhatIsNotDrawn) {
  TempDir dir;
  const std::string db = dir.file("ship.db");
  ASSERT_EQ(runTool({"--db", db, "set", "CMouldedBreadth_1=32.26"}, dir.path()).status, 0);
  const ToolRun result = runTool({"--db", db, "sketch"}, dir.path());
  EXPECT_EQ(result.status, 0) << describe(result);
  EXPECT_NE(result.out.find("profile (needs CMouldedDepth_1 and one of CLengthOverall_1, CLWL_1, CLPP_1)"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("midship section (needs CMouldedBreadth_1 and CMouldedDepth_1)"), std::string::npos);
  EXPECT_NE(result.out.find(">Not drawn: T_bal, T_deq, T, T_eb, T_FP,min, "), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("<line"), std::string::npos) << "nothing drawn";

  // Values out of all scale still give a well-formed drawing, and what
  // cannot be drawn is named.
  ASSERT_EQ(runTool({"--db", db, "set", "CMouldedDepth_1=1e300", "CLPP_1=1e-300", "CDesignDraught_1=-3",
                     "CScantlingDraught_1=1.5e308"},
                    dir.path())
                .status,
            0);
  ASSERT_EQ(runTool({"--db", db, "sketch", "-o", dir.file("wild.svg")}, dir.path()).status, 0);
  const std::string wild = readFileBytes(dir.file("wild.svg"));
  EXPECT_NE(wild.find("CDesignDraught_1 (-3 m cannot be drawn)"), std::string::npos) << wild;
  ASSERT_TRUE(onPath("xmllint")) << "xmllint (libxml2-utils) is needed: scripts/test installs it";
  const ToolRun lint = runProgram("xmllint", {"--noout", dir.file("wild.svg")}, dir.path());
  EXPECT_EQ(lint.status, 0) << describe(lint);
}

// ---- report -------------------------------------------------------------------

TEST(BasicdataSheet, ReportRendersInChromiumOnA4PagesWithItsValuesAndWaterlines) {
  for (const char* program : {"chromium", "pdftotext", "pdfinfo"}) {
    ASSERT_TRUE(onPath(program)) << program << " is needed: scripts/test installs it";
  }
  Workspace ws;
  ws.ok({"report", "-o", "sheet.html", "--title", "Bulk <185> & Co"});
  const std::string html = readFileBytes(ws.file("sheet.html"));

  // Self-contained: no address to load anything from, and a policy that
  // forbids loading.
  EXPECT_FALSE(anyHttpAddress(html));
  for (const char* loader : {"src=", "href=", "url(", "@import", "<script", "<link", "<img", "<iframe"}) {
    EXPECT_EQ(html.find(loader), std::string::npos) << loader;
  }
  EXPECT_NE(html.find("default-src 'none'"), std::string::npos);
  EXPECT_NE(html.find("@page { size: A4;"), std::string::npos);
  EXPECT_NE(html.find("<svg "), std::string::npos) << "the drawing inline";
  EXPECT_NE(html.find("Bulk &lt;185&gt; &amp; Co"), std::string::npos) << "the project, escaped";
  EXPECT_NE(html.find("ship.db"), std::string::npos);
  const std::size_t date = html.find("Date ");
  ASSERT_NE(date, std::string::npos);
  EXPECT_TRUE(std::regex_match(html.substr(date, 15), std::regex("Date [0-9]{4}-[0-9]{2}-[0-9]{2}")))
      << html.substr(date, 15);

  // The PDF: one A4 page that reads as the sheet.
  {
    const std::string pdf = printToPdf(ws.file("sheet.html"));
    const ToolRun text = runProgram("pdftotext", {"-layout", pdf, "-"}, ws.folder());
    ASSERT_EQ(text.status, 0) << describe(text);
    for (const char* shown : {"Bulk <185> & Co", "CLPP_1", "185", "CMouldedBreadth_1", "32.26", "main dimensions",
                              "draughts-within-depth", "B 32.26 m", "T 11.5 m",
                              "Check: 0 errors, 0 warnings, 15 passed, 8 skipped"}) {
      EXPECT_NE(text.out.find(shown), std::string::npos) << shown << "\n" << text.out;
    }
    // Each label once: text is printed as text, not once more as its outline.
    const std::size_t first = text.out.find("B 32.26 m");
    EXPECT_EQ(text.out.find("B 32.26 m", first + 1), std::string::npos) << text.out;
  }

  // The screen: the page at A4's size in pixels; the waterlines where they
  // must be.
  Image image;
  screenshot(fileUrl(ws.file("sheet.html")), ws.file("sheet.png"), 794, 1123, image);
  const std::vector<Waterline> lines = waterlinesIn(image);
  expectWaterlines(lines, true, {11.5 / 18, 12.95 / 18}, 0.04, image.width);
  expectWaterlines(lines, false, {11.5 / 18}, 0.025, image.width);

  // Every value entered, most of them wrong: still one page.
  ws.ok({"set", "CDesignDraught_1=25", "CBlockCoefficient_1=1.7", "CDesignSpeed_1=44.5", "CDesignDraughtDeadweight_1=59390",
         "CAWL_49=5000", "CAdk_49=3", "CB1_49=31", "CBallastDraught_1=6.2", "CBilgeKeel_1=3",
         "CBlockCoefficient_Tbal_49=1.2", "CCalflag_8=-1", "CD1Distance_1=2", "CDeepestEquilibriumWaterline_49=14",
         "CEmeBallDraught_1=7", "CFPLLtoFPDistance_1=1", "CFPMinDraught_1=5", "CFPSlamDraughtEmpty_1=6",
         "CFPSlamDraughtFull_1=5", "CFreeboardType_1=2", "CFreeboardlength_1=150", "CFullLoadDraught_1=13.5",
         "CHeavyBallastDraught_1=5", "CKeelthick_1=0.018", "CMainOperateArea_49=1", "CMaxAngleMorethan40_49=2",
         "CMinimumDraughtAP_49=6.5", "CMinimumDraughtFP_49=4", "CMldDsipAtSD_1=60000", "COuterPlaThick_1=0.02",
         "CRudderStockFlag_1=1", "CRuleLength_1=170", "CSummerDeadweight_1=50000", "CSummerLoadLDraught_7=13.2",
         "CWaterlineCoefficient_Tbal_49=0.7", "CWaterlineCoefficient_Tsc_49=0.8", "CZf_49=3"});
  EXPECT_EQ(ws.run({"check"}).status, 3);
  ws.ok({"report", "-o", "full.html"});
  printToPdf(ws.file("full.html"));
}

// What a Chromium network log shows: the requests made for a page (those
// with an initiator; Chromium's own background requests have none), and
// whether anything connected or sent a byte.
struct NetworkLog {
  std::vector<std::string> pageRequests;
  std::size_t sockets = 0;  // connections made and sends
};

NetworkLog readNetworkLog(const std::string& file) {
  NetworkLog out;
  const nlohmann::json log = nlohmann::json::parse(readFileBytes(file));
  std::map<int, std::string> types;
  for (const auto& [name, id] : log.at("constants").at("logEventTypes").items()) types[id.get<int>()] = name;
  for (const auto& event : log.at("events")) {
    const std::string& type = types[event.at("type").get<int>()];
    // Connections and bytes sent. (A UDP socket "connected" without
    // sending is Chromium's probe of whether IPv6 is routed at all.)
    if (type == "TCP_CONNECT" || type == "SSL_CONNECT" || type == "SOCKET_BYTES_SENT" || type == "UDP_BYTES_SENT") {
      ++out.sockets;
    }
    if (type != "URL_REQUEST_START_JOB" || !event.contains("params")) continue;
    const auto& params = event.at("params");
    if (!params.contains("url")) continue;
    const std::string url = params.at("url").get<std::string>();
    const std::string initiator = params.value("initiator", std::string("not an origin"));
    if (url.rfind("file:", 0) != 0 && initiator != "not an origin") out.pageRequests.push_back(url);
  }
  return out;
}

NetworkLog renderLogged(const std::string& page, const std::string& folder) {
  Browser browser;
  const std::string netLog = folder + "/net-" + fs::path(page).stem().string() + ".json";
  const std::string dom = folder + "/dom-" + fs::path(page).stem().string() + ".html";
  const int status = browser.run(fileUrl(page), {"--dump-dom", "--log-net-log=" + netLog, "--net-log-capture-mode=Everything"},
                                 dom);
  EXPECT_EQ(status, 0) << readFileBytes(dom);
  EXPECT_TRUE(fs::exists(netLog)) << "no network log";
  if (!fs::exists(netLog)) return {};
  return readNetworkLog(netLog);
}

// No request leaves the browser for the sheet: its network log holds no
// request made for the page, and nothing connected or sent anything. A page that does
// load a picture shows that the log would tell.
TEST(BasicdataSheet, RenderingTheReportMakesNoNetworkRequest) {
  ASSERT_TRUE(onPath("chromium")) << "chromium is needed: scripts/test installs it";
  Workspace ws;
  ws.ok({"report", "-o", "sheet.html"});
  const NetworkLog sheet = renderLogged(ws.file("sheet.html"), ws.folder());
  EXPECT_TRUE(sheet.pageRequests.empty()) << sheet.pageRequests.front();
  EXPECT_EQ(sheet.sockets, 0u);
  EXPECT_NE(readFileBytes(ws.folder() + "/dom-sheet.html").find("CMouldedBreadth_1"), std::string::npos)
      << "the page was rendered";

  CorvantSpace::testing::writeFileBytes(ws.file("loads.html"),
                               "<!DOCTYPE html><html><body><img src=\"http://sheet-test.invalid/a.png\"></body></html>");
  const NetworkLog loads = renderLogged(ws.file("loads.html"), ws.folder());
  ASSERT_EQ(loads.pageRequests.size(), 1u);
  EXPECT_EQ(loads.pageRequests.front(), "http://sheet-test.invalid/a.png");
  EXPECT_EQ(loads.sockets, 0u) << "no name resolves, so nothing connects";
}

}  // namespace
