/*
 * Backs the benchmarks with two services that share no state: muting standard output for a scope,
 * and building repeatable input texts. The muting works on the file descriptor rather than on
 * std::cout's buffer, so it also covers C stdio. Texts flow from a kind to its list of pieces,
 * converted to GBK where asked, and then round that list until the wanted size is reached. A
 * conversion that fails throws std::runtime_error, while a failed redirect leaves output where it
 * was.
 */
#include "bench_support.h"

#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace CorvantSpace::testing {

QuietStdout::QuietStdout() {
  std::cout.flush();
  std::fflush(stdout);
  // The copy must be taken before dup2 replaces descriptor 1. If dup fails, m_saved is -1 and the
  // destructor restores nothing.
  m_saved = dup(STDOUT_FILENO);
  int null = open("/dev/null", O_WRONLY);
  if (null >= 0) {
    dup2(null, STDOUT_FILENO);
    close(null);
  }
}

QuietStdout::~QuietStdout() {
  // Flushing comes before the restore: text still buffered from the quiet time goes to the current
  // target and does not turn up on the old one.
  std::cout.flush();
  std::fflush(stdout);
  if (m_saved >= 0) {
    dup2(m_saved, STDOUT_FILENO);
    close(m_saved);
  }
}

const char* textKindName(TextKind kind) {
  switch (kind) {
    case TextKind::kAscii:
      return "ascii";
    case TextKind::kMixedGbk:
      return "mixed_gbk";
    case TextKind::kMixedUtf8:
      return "mixed_utf8";
    case TextKind::kCsv:
      return "csv";
  }
  // Reached only by a value outside the four enumerators.
  return "?";
}

namespace {

// Pieces of text; a text of some size is made by appending whole pieces in
// turn while they fit, so multi-byte characters are never cut.
const char* const kAsciiPieces[] = {
    "Main deck plating 12.5 mm, frame spacing 800 mm; check at station 45.\n",
    "Design draught 12.0 m, scantling draught 12.8 m, block coefficient 0.82.\n",
    "Rule length 176.4 m (LPP 180.5 m); moulded breadth 32.25 m, depth 18.5 m.\n",
    "Bilge keel fitted; rudder stock flag 1; freeboard type B-60, area 3.\n",
};

// The Chinese pieces hold ASCII words and numbers among the characters, as
// the platform's labels and remarks do.
const char* const kMixedPieces[] = {
    "船舶基本数据：型宽 32.25 m，型深 18.5 m，设计吃水 12.0 m。\n",
    "方形系数 Cb=0.82，设计航速 14.5 kn，肋距 800 mm。\n",
    "主甲板板厚 12.5 mm，舭龙骨 fitted，舵杆标志 1。\n",
    "空船重量 LSW 9850.4 t；夏季载重量 DWT 57000 t；规范船长 176.4 m。\n",
};

// Rows 3 and 6 have an empty fourth field, so two adjacent commas occur too.
const char* const kCsvPieces[] = {
    "1,CLPP_1,180.5,m,hull\n",
    "2,CMouldedBreadth_1,32.25,m,hull\n",
    "3,CBlockCoefficient_1,0.82,,form\n",
    "4,CDesignSpeed_1,14.5,kn,machinery\n",
    "5,CLightShipWeight_1,9850.4,t,weights\n",
    "6,CFreeboardType_1,2,,rules\n",
};

std::string toGbk(const std::string& utf8) {
  iconv_t cd = iconv_open("GBK", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv has no GBK");
  // Ample room, since a GBK character takes at most two bytes; the unused tail is cut off by
  // outLeft below.
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  char* to = out.data();
  std::size_t outLeft = out.size();
  std::size_t rc = iconv(cd, &in, &inLeft, &to, &outLeft);
  iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1)) throw std::runtime_error("a piece has no GBK form");
  out.resize(out.size() - outLeft);
  return out;
}

std::vector<std::string> piecesOf(TextKind kind) {
  std::vector<std::string> pieces;
  switch (kind) {
    case TextKind::kAscii:
      for (const char* piece : kAsciiPieces) pieces.emplace_back(piece);
      break;
    case TextKind::kMixedUtf8:
      for (const char* piece : kMixedPieces) pieces.emplace_back(piece);
      break;
    case TextKind::kMixedGbk:
      for (const char* piece : kMixedPieces) pieces.push_back(toGbk(piece));
      break;
    case TextKind::kCsv:
      for (const char* piece : kCsvPieces) pieces.emplace_back(piece);
      break;
  }
  return pieces;
}

}  // namespace

std::string makeText(TextKind kind, std::size_t size) {
  const std::vector<std::string> pieces = piecesOf(kind);
  std::string text;
  text.reserve(size);
  // The first piece that does not fit ends the loop, even if a later one is shorter. For kAscii
  // and size 100, the 70-byte first piece goes in, the 73-byte second would make 143, and 30 dots
  // fill the rest.
  for (std::size_t i = 0;; ++i) {
    const std::string& piece = pieces[i % pieces.size()];
    if (text.size() + piece.size() > size) break;
    text += piece;
  }
  text.append(size - text.size(), '.');
  return text;
}

}  // namespace CorvantSpace::testing
