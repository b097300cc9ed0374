// Generator of the code page 936 tables.
//
// Reference mapping: ICU's converter "windows-936-2000" (Debian libicu-dev),
// with fallbacks on for the direction Unicode -> 936, which gives the best-fit
// mappings that WideCharToMultiByte(936, 0, ...) applies.
//
// Writes two files:
//   argv[1]  string_helper/cp936_tables.inc   the converter's tables
//   argv[2]  tests/data/cp936_reference.txt   the whole mapping as plain text,
//                                            read by the table-driven test
// Run it through scripts/gen-cp936-tables; never edit either output by hand.
//
// Where the reference parts from Windows, the tables follow Windows: an
// unmappable default-ignorable code point and a best fit onto a control byte
// get "?" (see below).
//
// The single bytes are checked against what Windows gives: 0x00-0x7F are
// ASCII, 0x80 is U+20AC, 0xFF is U+F8F5, 0x81-0xFE are lead bytes. Should the
// reference ever disagree, the generator stops rather than writing tables.
#include <unicode/ucnv.h>
#include <unicode/utypes.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

const char kReference[] = "windows-936-2000";

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "gen_cp936_tables: %s\n", what.c_str());
  std::exit(1);
}

UConverter* openConverter() {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* cnv = ucnv_open(kReference, &status);
  if (U_FAILURE(status)) fail(std::string("cannot open ") + kReference + ": " + u_errorName(status));
  // Stop at the first unmappable or illegal unit instead of substituting, so
  // that every gap is seen as a gap.
  ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  ucnv_setFromUCallBack(cnv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  ucnv_setFallback(cnv, true);
  if (U_FAILURE(status)) fail(std::string("cannot set callbacks: ") + u_errorName(status));
  return cnv;
}

// The UTF-16 units that `bytes` decode to; false when the reference rejects
// them.
bool toUnicode(UConverter* cnv, const char* bytes, int n, std::vector<UChar>& out) {
  UChar buf[8];
  UErrorCode status = U_ZERO_ERROR;
  ucnv_resetToUnicode(cnv);
  int32_t len = ucnv_toUChars(cnv, buf, 8, bytes, n, &status);
  if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING) return false;
  out.assign(buf, buf + len);
  return true;
}

// The bytes that the code point `cp` (BMP, not a surrogate) encodes to;
// false when the reference has no mapping, not even a fallback.
bool fromUnicode(UConverter* cnv, UChar cp, std::string& out) {
  char buf[8];
  UErrorCode status = U_ZERO_ERROR;
  ucnv_resetFromUnicode(cnv);
  int32_t len = ucnv_fromUChars(cnv, buf, 8, &cp, 1, &status);
  if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING) return false;
  out.assign(buf, static_cast<size_t>(len));
  return true;
}

bool isTrail(int b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) fail("usage: gen_cp936_tables TABLES.inc REFERENCE.txt");
  UConverter* cnv = openConverter();
  std::vector<UChar> units;

  // ---- Single bytes -------------------------------------------------------
  for (int b = 0; b < 0x100; ++b) {
    const char byte = static_cast<char>(b);
    const bool ok = toUnicode(cnv, &byte, 1, units);
    if (b >= 0x81 && b <= 0xFE) {
      if (ok) fail("lead byte " + std::to_string(b) + " decodes on its own");
      continue;
    }
    const UChar expect = b < 0x80 ? static_cast<UChar>(b) : (b == 0x80 ? 0x20AC : 0xF8F5);
    if (!ok || units.size() != 1 || units[0] != expect)
      fail("single byte " + std::to_string(b) + " is not as Windows maps it");
  }

  // ---- Two-byte codes ------------------------------------------------------
  // forward[(lead - 0x81) * 191 + (trail - 0x40)], trail 0x7F left at 0.
  std::vector<unsigned> forward(126 * 191, 0);
  int pairs = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (!isTrail(trail)) continue;
      const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      if (!toUnicode(cnv, bytes, 2, units) || units.size() != 1)
        fail("two-byte code " + std::to_string(lead) + "/" + std::to_string(trail) + " has no single BMP mapping");
      const UChar u = units[0];
      if (u < 0x80 || (u >= 0xD800 && u <= 0xDFFF) || u == 0xFFFD)
        fail("two-byte code maps to an unexpected unit");
      forward[(lead - 0x81) * 191 + (trail - 0x40)] = u;
      ++pairs;
    }
  }
  if (pairs != 23940) fail("expected 23940 two-byte codes");

  // ---- Unicode -> 936 ---------------------------------------------------------
  // reverse[cp]: 0 no mapping ("?"), below 0x100 one byte, else two bytes.
  std::vector<unsigned> reverse(0x10000, 0);
  std::string bytes;
  int ignorables = 0, controls = 0;
  for (unsigned cp = 0x80; cp <= 0xFFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    if (!fromUnicode(cnv, static_cast<UChar>(cp), bytes)) continue;
    // ICU's callbacks drop an unmappable default-ignorable code point
    // (U+034F, U+200B, ...) without a trace; Windows has no such rule and
    // substitutes "?" like for any other code point the code page lacks.
    if (bytes.empty()) {
      ++ignorables;
      continue;
    }
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data());
    // A few fallbacks of the reference turn printable characters into C0
    // control bytes (U+FFE9-U+FFEC, the half-width arrows, to 1B 18 1A 19;
    // U+FFEE to 09), after the glyphs of an old DOS code page. Code page 936
    // as Wine 8 has it (built from the published best-fit data) maps none of
    // them, and an ESC or TAB made out of text corrupts it: these get "?".
    if (bytes.size() == 1 && b[0] < 0x20) {
      ++controls;
      continue;
    }
    if (bytes.size() == 1) {
      reverse[cp] = b[0];
      if (b[0] == 0) fail("a code point maps to NUL");
    } else if (bytes.size() == 2 && b[0] >= 0x81 && b[0] <= 0xFE && isTrail(b[1])) {
      reverse[cp] = (b[0] << 8) | b[1];
    } else {
      fail("code point " + std::to_string(cp) + " maps to an unexpected byte sequence");
    }
  }
  for (unsigned cp = 1; cp < 0x80; ++cp) {
    if (!fromUnicode(cnv, static_cast<UChar>(cp), bytes) || bytes.size() != 1 ||
        static_cast<unsigned char>(bytes[0]) != cp)
      fail("ASCII does not map to itself");
  }
  if (reverse[0x20AC] != 0x80 || reverse[0xF8F5] != 0xFF) fail("U+20AC / U+F8F5 are not 0x80 / 0xFF");
  ucnv_close(cnv);

  // ---- Two-level reverse table ---------------------------------------------
  const unsigned kShift = 6, kBlock = 1u << kShift, kBlocks = 0x10000 >> kShift;
  std::vector<unsigned> index(kBlocks);
  std::vector<std::vector<unsigned>> blocks;
  std::map<std::vector<unsigned>, unsigned> seen;
  blocks.push_back(std::vector<unsigned>(kBlock, 0));  // block 0: nothing mapped
  seen[blocks[0]] = 0;
  for (unsigned i = 0; i < kBlocks; ++i) {
    std::vector<unsigned> block(reverse.begin() + i * kBlock, reverse.begin() + (i + 1) * kBlock);
    auto it = seen.find(block);
    if (it == seen.end()) {
      it = seen.emplace(block, static_cast<unsigned>(blocks.size())).first;
      blocks.push_back(block);
    }
    index[i] = it->second;
  }

  // ---- Tables file ----------------------------------------------------------
  FILE* f = std::fopen(argv[1], "w");
  if (!f) fail(std::string("cannot write ") + argv[1]);
  std::fprintf(f,
               "// Code page 936 tables. Generated by scripts/gen-cp936-tables from ICU's\n"
               "// \"%s\" (fallbacks on for Unicode -> 936); do not edit.\n\n",
               kReference);
  // The trail byte picks a row of 256 entries and the lead byte its entry:
  // the two bytes as a little-endian load gives them, so that a converter
  // reads the entry of a pair without taking its bytes apart.
  const unsigned kForwardSize = (0xFE - 0x40) * 256 + (0xFE - 0x81) + 1;
  std::fprintf(f,
               "// Two-byte codes as UTF-8: kCp936ToUtf8[(trail << 8 | lead) - 0x4081], lead\n"
               "// 0x81-0xFE, trail 0x40-0xFE: the bytes first | second << 8 | third << 16,\n"
               "// and their count << 24; 0 where `trail` is no trail byte (0x7F, 0xFF).\n"
               "static const std::uint32_t kCp936ToUtf8[%u] = {\n",
               kForwardSize);
  for (unsigned i = 0; i < kForwardSize; ++i) {
    const unsigned lead = (i + 0x81) & 0xFF, trail = (i + 0x4081) >> 8;
    const unsigned u =
        lead >= 0x81 && lead <= 0xFE && isTrail(static_cast<int>(trail)) ? forward[(lead - 0x81) * 191 + (trail - 0x40)] : 0;
    unsigned v = 0;
    if (u >= 0x800)
      v = (0xE0u | (u >> 12)) | (0x80u | ((u >> 6) & 0x3Fu)) << 8 | (0x80u | (u & 0x3Fu)) << 16 | 3u << 24;
    else if (u != 0)
      v = (0xC0u | (u >> 6)) | (0x80u | (u & 0x3Fu)) << 8 | 2u << 24;
    std::fprintf(f, "%s0x%08X,%s", i % 8 == 0 ? "  " : "", v, (i % 8 == 7 || i + 1 == kForwardSize) ? "\n" : " ");
  }
  std::fprintf(f, "};\n\n");
  // The code page's bytes in the order they are written: a converter stores
  // the entry's two low bytes as they are and keeps one or two of them.
  std::fprintf(f,
               "// Unicode -> 936: kUnicodeToCp936Blocks[kUnicodeToCp936Index[cp >> %u] +\n"
               "// (cp & %u)] (the index holds where each block of %u starts): the bytes in\n"
               "// the order they are written, the first in the low eight bits: below 0x100\n"
               "// one byte (0x3F, \"?\", where the code page lacks cp), else lead | trail << 8.\n"
               "static const unsigned kUnicodeToCp936Shift = %u;\n"
               "static const std::uint16_t kUnicodeToCp936Index[%u] = {\n",
               kShift, kBlock - 1, kBlock, kShift, kBlocks);
  if (blocks.size() * kBlock > 0x10000) fail("the blocks' starts do not fit 16 bits");
  for (unsigned i = 0; i < kBlocks; ++i)
    std::fprintf(f, "%s%u,%s", i % 16 == 0 ? "  " : "", index[i] * kBlock, i % 16 == 15 ? "\n" : " ");
  std::fprintf(f, "};\n\nstatic const std::uint16_t kUnicodeToCp936Blocks[%zu * %u] = {\n", blocks.size(), kBlock);
  for (size_t b = 0; b < blocks.size(); ++b) {
    for (unsigned i = 0; i < kBlock; ++i) {
      const unsigned v = blocks[b][i] == 0 ? 0x3Fu : blocks[b][i];
      std::fprintf(f, "%s0x%04X,%s", i % 12 == 0 ? "  " : "", v > 0xFFu ? (v >> 8 | (v & 0xFFu) << 8) : v,
                   (i % 12 == 11 || i == kBlock - 1) ? "\n" : " ");
    }
  }
  std::fprintf(f, "};\n\n");
  // The index once more, keyed by the first two bytes of a three-byte UTF-8
  // character as a little-endian load gives them: a converter reads the
  // block's start without taking the bytes apart.
  std::fprintf(f,
               "// kUnicodeToCp936Index for three-byte UTF-8: kUnicodeToCp936Index3[(second << 8 |\n"
               "// first) - 0x80E0] = kUnicodeToCp936Index[cp >> 6] for the bytes first\n"
               "// 0xE0-0xEF, second 0x80-0xBF of cp (0 for other bytes). The pairs that\n"
               "// start no character (E0 80-9F, overlong; ED A0-BF, surrogates) have\n"
               "// block 0, in which every code point has one byte (\"?\"): a converter\n"
               "// that checks the length catches them there.\n"
               "static const std::uint16_t kUnicodeToCp936Index3[63 * 256 + 16] = {\n");
  for (unsigned i = 0; i < 63 * 256 + 16; ++i) {
    const unsigned first = (i + 0xE0) & 0xFF, second = 0x80 + ((i + 0xE0) >> 8);
    const bool ill = (first == 0xE0 && second < 0xA0) || (first == 0xED && second >= 0xA0);
    const unsigned v =
        first >= 0xE0 && first <= 0xEF && !ill ? index[(first & 0x0F) << 6 | (second & 0x3F)] * kBlock : 0;
    std::fprintf(f, "%s%u,%s", i % 16 == 0 ? "  " : "", v, i % 16 == 15 ? "\n" : " ");
  }
  std::fprintf(f, "};\n");
  std::fclose(f);

  // ---- Reference file ---------------------------------------------------------
  // Runs "B CODE UNICODE COUNT": COUNT consecutive two-byte codes (in the
  // order lead, trail, skipping non-trail bytes) map to consecutive code
  // points. Then "F UNICODE BYTES" for each code point whose mapping back is
  // not the unique code decoding to it (best fit, code points that several
  // codes decode to, and the single bytes 0x80, 0xFF).
  // Every BMP code point not named either way has no mapping ("?").
  FILE* r = std::fopen(argv[2], "w");
  if (!r) fail(std::string("cannot write ") + argv[2]);
  std::fprintf(r,
               "# Code page 936 <-> Unicode, from ICU \"%s\" (fallbacks on for Unicode -> 936).\n"
               "# Generated by scripts/gen-cp936-tables; do not edit.\n"
               "# B CODE UNICODE COUNT: COUNT consecutive two-byte codes (trail bytes 40-7E, 80-FE)\n"
               "#   from CODE map to consecutive code points from UNICODE; a code point that one\n"
               "#   code alone decodes to maps back to it unless an F line says otherwise.\n"
               "# F UNICODE BYTES: every other code point that has a mapping, and its bytes.\n"
               "# Bytes 00-7F are ASCII both ways; a BMP code point named nowhere becomes \"?\"\n"
               "# (among them ICU's fallbacks onto control bytes and the default-ignorables it drops).\n",
               kReference);
  std::vector<unsigned> codes;  // every two-byte code in order
  for (int lead = 0x81; lead <= 0xFE; ++lead)
    for (int trail = 0x40; trail <= 0xFE; ++trail)
      if (isTrail(trail)) codes.push_back(static_cast<unsigned>(lead << 8 | trail));
  auto uni = [&](unsigned code) { return forward[((code >> 8) - 0x81) * 191 + ((code & 0xFF) - 0x40)]; };
  // inverse[cp]: the two-byte code that decodes to cp when it is the only
  // one; the way back that the B lines give.
  std::vector<unsigned> inverse(0x10000, 0), decoders(0x10000, 0);
  for (unsigned code : codes) {
    inverse[uni(code)] = code;
    ++decoders[uni(code)];
  }
  for (unsigned cp = 0; cp <= 0xFFFF; ++cp)
    if (decoders[cp] > 1) inverse[cp] = 0;
  for (size_t i = 0; i < codes.size();) {
    size_t j = i + 1;
    while (j < codes.size() && uni(codes[j]) == uni(codes[i]) + (j - i)) ++j;
    std::fprintf(r, "B %04X %04X %zu\n", codes[i], uni(codes[i]), j - i);
    i = j;
  }
  for (unsigned cp = 0x80; cp <= 0xFFFF; ++cp) {
    if (reverse[cp] == inverse[cp]) continue;
    if (reverse[cp] == 0) fail("a decoded code point has no way back");
    std::fprintf(r, reverse[cp] < 0x100 ? "F %04X %02X\n" : "F %04X %04X\n", cp, reverse[cp]);
  }
  std::fclose(r);

  std::fprintf(stderr, "gen_cp936_tables: 23940 two-byte codes, %zu reverse blocks of %u (%zu bytes of tables); %d default-ignorables and %d best fits to control bytes left without mapping\n",
               blocks.size(), kBlock, std::size_t{kForwardSize} * 4 + (index.size() + 63 * 256 + 16 + blocks.size() * kBlock) * 2, ignorables, controls);
  return 0;
}
