// GBKToUTF8 and UTF8ToGBK beside the C library's iconv ("CP936") and ICU's
// ucnv_convert ("windows-936-2000"), on the same 1 MiB texts in one run:
// - Mixed: runs of 2-13 ideographs between words of ASCII;
// - Alternating: an ideograph and an ASCII character by turns, as in
//   labels such as "1号舱A";
// - ShortRuns: runs of 1-3 ideographs and of 1-3 ASCII characters;
// - Punctuation: the short runs with full-width punctuation mixed in
//   ("，。、；：？！（）“”");
// - Ascii: pure ASCII.
// Each peer call returns a new std::string, as the string forms do.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <unicode/ucnv.h>

#include <cstdint>
#include <map>
#include <string>

#include "corvant/corvant.h"
#include "string_helper/StringHelper.h"

using CorvantSpace::StringHelper;

namespace {

// 1 << 20 is 1,048,576 bytes. The five GBK and ASCII base texts are built to exactly this length;
// their UTF-8 forms come out longer wherever they hold ideographs.
constexpr std::size_t kTextSize = 1 << 20;

// 1 MiB of GBK: words of ASCII between runs of GB2312 ideographs (rows
// 0xB0-0xF7), with punctuation of row 0xA1, about 40 % ASCII by bytes.
const std::string& mixedGbk() {
  // Built on the first call and kept for the rest of the run, so a benchmark that passes it to its
  // loop function pays for the building before timing starts. The fixed seed below gives the same
  // bytes in every run.
  static const std::string text = [] {
    std::string t;
    // One pass of the loop adds at most 59 bytes: 13 ideographs (26), the full stop (2), three
    // words of a space and nine letters (30) and the last space. The 64 spare bytes therefore
    // cover the overshoot without a reallocation.
    t.reserve(kTextSize + 64);
    std::uint32_t r = 936;
    // A linear congruential generator that wraps modulo 2^32. The comma operator first steps r,
    // then returns 15 of its upper bits, 0 to 32767. From the seed 936 the first draw is 32014,
    // and 32014 % 12 = 10 makes the first run 12 ideographs long.
    auto next = [&r] { return r = r * 1103515245u + 12345u, (r >> 16) & 0x7FFF; };
    while (t.size() < kTextSize) {
      const unsigned ideographs = 2 + next() % 12;
      for (unsigned i = 0; i < ideographs; ++i) {
        // 0x48 rows from 0xB0 end at 0xF7, and 0x5E trail bytes from 0xA1 end at 0xFE. The order
        // of the draws is part of the text: adding, dropping or swapping a next() call changes
        // everything after it.
        const unsigned lead = 0xB0 + next() % 0x48;
        unsigned trail = 0xA1 + next() % 0x5E;
        if (lead == 0xD7 && trail >= 0xFA) trail -= 0x10;  // D7FA-D7FE: no GB2312 character
        t += static_cast<char>(lead);
        t += static_cast<char>(trail);
      }
      if (next() % 4 == 0) t += "\xA1\xA3";  // 。
      const unsigned words = next() % 4;
      for (unsigned w = 0; w < words; ++w) {
        t += ' ';
        const unsigned len = 2 + next() % 8;
        for (unsigned i = 0; i < len; ++i) t += static_cast<char>('a' + next() % 26);
      }
      t += ' ';
    }
    t.resize(kTextSize);
    if (static_cast<unsigned char>(t.back()) >= 0x80) t.back() = '.';  // no lead byte cut off
    return t;
  }();
  return text;
}

// A GB2312 ideograph (rows 0xB0-0xF7) appended to t.
template <typename Next>
void appendIdeograph(std::string& t, Next& next) {
  // Takes two draws from the caller's generator, the lead first. The generator is a template
  // parameter because each caller's lambda has a type of its own.
  const unsigned lead = 0xB0 + next() % 0x48;
  unsigned trail = 0xA1 + next() % 0x5E;
  // A trail such as 0xFC becomes 0xEC, which keeps the character in the same row but moves it back
  // among the assigned places.
  if (lead == 0xD7 && trail >= 0xFA) trail -= 0x10;  // D7FA-D7FE: no GB2312 character
  t += static_cast<char>(lead);
  t += static_cast<char>(trail);
}

// 1 MiB of GBK in which the kind of character changes every one to three
// characters: `maxRun` is the longest run of ideographs and of ASCII (1 for
// strict alternation); `punctuation` mixes in full-width punctuation.
std::string shortRunsGbk(unsigned maxRun, bool punctuation, std::uint32_t start) {
  // Each entry is one two-byte GBK character as a C string, so appending it adds two bytes. The
  // index below is taken from the array's size, so entries can be added freely, though that
  // changes the generated text.
  static const char* const kPunctuation[] = {"\xA3\xAC", "\xA1\xA3", "\xA1\xA2", "\xA3\xBB", "\xA3\xBA",
                                             "\xA3\xBF", "\xA3\xA1", "\xA3\xA8", "\xA3\xA9", "\xA1\xB0",
                                             "\xA1\xB1"};
  // The draw from this array uses sizeof kAscii - 1 to leave out the terminating zero byte, which
  // would otherwise turn up in the text.
  static const char kAscii[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz -_./:";
  std::string t;
  t.reserve(kTextSize + 64);
  std::uint32_t r = start;
  auto next = [&r] { return r = r * 1103515245u + 12345u, (r >> 16) & 0x7FFF; };
  // The margin of 16 keeps the last pass from running over kTextSize. A pass starts at kTextSize -
  // 17 at most and adds up to 3 * maxRun + 2 bytes, 11 for maxRun 3, so up to maxRun 5 the resize
  // below can only pad. A longer run could have a character cut in two there.
  while (t.size() < kTextSize - 16) {
    // 1 + next() % maxRun gives 1 to maxRun, so no run is empty; maxRun must not be 0. With maxRun
    // 1 the remainder is 0 and each run is one character.
    for (unsigned i = 0, n = 1 + next() % maxRun; i < n; ++i) appendIdeograph(t, next);
    if (punctuation && next() % 2 == 0) t += kPunctuation[next() % (sizeof kPunctuation / sizeof kPunctuation[0])];
    for (unsigned i = 0, n = 1 + next() % maxRun; i < n; ++i) t += kAscii[next() % (sizeof kAscii - 1)];
  }
  t.resize(kTextSize, '.');  // whole characters, then ASCII to the size
  return t;
}

// With maxRun 1 each pass adds three bytes, an ideograph and an ASCII character. 349,520 passes
// reach the loop's limit of 1,048,560 bytes, and 16 dots fill the rest.
const std::string& alternatingGbk() {
  static const std::string text = shortRunsGbk(1, false, 1);
  return text;
}
// Overloads the builder of the same name; the three arguments select the builder. The start values
// 1, 2 and 3 give the three short-run texts different sequences.
const std::string& shortRunsGbk() {
  static const std::string text = shortRunsGbk(3, false, 2);
  return text;
}
const std::string& punctuationGbk() {
  static const std::string text = shortRunsGbk(3, true, 3);
  return text;
}

// The input for the opposite direction is made by this library's own conversion, once and outside
// the timed loops. An ideograph grows from two bytes to three, so the alternating text, for
// example, becomes 349,520 * 4 + 16 = 1,398,096 bytes.
const std::string& mixedUtf8() {
  static const std::string text = StringHelper::GBKToUTF8(mixedGbk());
  return text;
}
const std::string& alternatingUtf8() {
  static const std::string text = StringHelper::GBKToUTF8(alternatingGbk());
  return text;
}
const std::string& shortRunsUtf8() {
  static const std::string text = StringHelper::GBKToUTF8(shortRunsGbk());
  return text;
}
const std::string& punctuationUtf8() {
  static const std::string text = StringHelper::GBKToUTF8(punctuationGbk());
  return text;
}

// Serves both directions, since ASCII has the same bytes in GBK and in UTF-8.
const std::string& ascii() {
  static const std::string text = [] {
    std::string t;
    t.reserve(kTextSize);
    std::uint32_t r = 65001;
    while (t.size() < kTextSize) {
      r = r * 1103515245u + 12345u;
      // 0x20 plus 0 to 0x5E gives 0x20 to 0x7E, the printable characters, without line breaks or
      // other control codes.
      t += static_cast<char>(0x20 + (r >> 16) % 0x5F);
    }
    return t;
  }();
  return text;
}

// The mixed text at any size from 1 KiB to 64 MiB, whole characters only:
// the 1 MiB text cut or repeated. For the growth series of this library.
std::string mixedGbkOfSize(std::size_t size) {
  // Whole copies of the unit come first, then a part of it. 64 MiB is 64 copies and no remainder;
  // 1 KiB is no copy and a part of 1024 bytes.
  const std::string& unit = mixedGbk();
  std::string t;
  t.reserve(size + 2);
  while (t.size() + unit.size() <= size) t += unit;
  std::size_t i = 0;
  // Less than one unit is left here, because the loop above stops only when another copy would not
  // fit; so unit[i] stays in range below.
  const std::size_t want = size - t.size();
  while (i < want) {
    // The walk has to start at the beginning of the unit: a trail byte can also be 0x81 or more,
    // so a byte can be told as a lead only by stepping from character to character.
    const bool pair = static_cast<unsigned char>(unit[i]) >= 0x81;
    if (pair && i + 2 > want) break;
    i += pair ? 2 : 1;
  }
  t.append(unit, 0, i);
  // Adds one dot at most, when the last pair would have crossed the end.
  t.resize(size, '.');
  return t;
}

// Converts in one call into a string of bound bytes, then cuts it to what was written. The result
// code of iconv is not looked at: a conversion that stops early gives a shorter string, which
// report compares by length.
std::string viaIconv(iconv_t cd, const std::string& in, std::size_t bound) {
  std::string out(bound, '\0');
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  char* dst = &out[0];
  std::size_t dstLeft = out.size();
  // Null buffers put the descriptor back into its initial state, as the same one serves every
  // iteration.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  // iconv has counted dstLeft down by the bytes it wrote, so the difference is the length of the
  // result.
  out.resize(out.size() - dstLeft);
  return out;
}

// Takes converter names instead of an open converter, so the work of finding the converters falls
// in every timed call, whereas the iconv loops open their descriptor once beforehand. Sizes are
// passed as int32_t and must stay below 2 GiB.
std::string viaIcu(const char* to, const char* from, const std::string& in, std::size_t bound) {
  std::string out(bound, '\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t len = ucnv_convert(to, from, &out[0], static_cast<int32_t>(out.size()), in.data(),
                                   static_cast<int32_t>(in.size()), &status);
  // On a failure such as a full buffer, the returned length can exceed the string's, so it is used
  // only on success. A failure gives an empty string.
  out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(len) : 0);
  return out;
}

// Called after the timed loop. The rate counts input bytes, not output bytes. Only the length of
// the last result is compared, with this library's own result as the measure; equal lengths do not
// prove equal bytes.
void report(benchmark::State& state, const std::string& in, std::size_t outSize, std::size_t expect) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
  if (outSize != expect) state.SkipWithError("peer gave a result of another length");
}

// ---- GBK -> UTF-8 ---------------------------------------------------------------

void gbkToUtf8Corvant(benchmark::State& state, const std::string& in) {
  std::size_t size = 0;
  for (auto _ : state) {
    // The string is made and destroyed in each iteration, so allocation and release are part of
    // the time. The reference conversion for report runs after the loop, untimed.
    std::string out = StringHelper::GBKToUTF8(in);
    size = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  report(state, in, size, StringHelper::GBKToUTF8(in).size());
}

// The same member through the C interface (corvant_gbk_to_utf8): the text
// handed over as (pointer, length), the result a library-allocated buffer.
void gbkToUtf8CorvantC(benchmark::State& state, const std::string& in) {
  std::size_t size = 0;
  for (auto _ : state) {
    char* out = corvant_gbk_to_utf8(in.data(), in.size(), &size);
    benchmark::DoNotOptimize(out);
    // Freed inside the loop, to match the string destructor that the other loops time.
    corvant_free(out);
  }
  report(state, in, size, StringHelper::GBKToUTF8(in).size());
}

void gbkToUtf8Iconv(benchmark::State& state, const std::string& in) {
  iconv_t cd = iconv_open("UTF-8", "CP936");
  std::size_t size = 0;
  for (auto _ : state) {
    // Three output bytes for each input byte is always enough: ASCII stays one byte, and a
    // two-byte character becomes three at most.
    std::string out = viaIconv(cd, in, in.size() * 3);
    size = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  iconv_close(cd);
  report(state, in, size, StringHelper::GBKToUTF8(in).size());
}

void gbkToUtf8Icu(benchmark::State& state, const std::string& in) {
  std::size_t size = 0;
  for (auto _ : state) {
    std::string out = viaIcu("UTF-8", "windows-936-2000", in, in.size() * 3);
    size = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  report(state, in, size, StringHelper::GBKToUTF8(in).size());
}

// ---- UTF-8 -> GBK ---------------------------------------------------------------

void utf8ToGbkCorvant(benchmark::State& state, const std::string& in) {
  std::size_t size = 0;
  for (auto _ : state) {
    std::string out = StringHelper::UTF8ToGBK(in);
    size = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  report(state, in, size, StringHelper::UTF8ToGBK(in).size());
}

void utf8ToGbkIconv(benchmark::State& state, const std::string& in) {
  iconv_t cd = iconv_open("CP936", "UTF-8");
  std::size_t size = 0;
  for (auto _ : state) {
    // The input's size is enough here, since no character is longer in GBK than in UTF-8. Pure
    // ASCII fills the buffer exactly.
    std::string out = viaIconv(cd, in, in.size());
    size = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  iconv_close(cd);
  report(state, in, size, StringHelper::UTF8ToGBK(in).size());
}

void utf8ToGbkIcu(benchmark::State& state, const std::string& in) {
  std::size_t size = 0;
  for (auto _ : state) {
    // With ASCII the result leaves no room for a terminating zero. ICU reports that as a warning,
    // which U_SUCCESS accepts, so the result is kept.
    std::string out = viaIcu("windows-936-2000", "UTF-8", in, in.size());
    size = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  report(state, in, size, StringHelper::UTF8ToGBK(in).size());
}

// These wrappers tie one text to one loop function, because BENCHMARK takes a function of the
// state alone. The text is fetched as an argument, hence before timing begins.
void BM_GBKToUTF8_Mixed_Corvant(benchmark::State& s) { gbkToUtf8Corvant(s, mixedGbk()); }
void BM_GBKToUTF8_Mixed_CorvantC(benchmark::State& s) { gbkToUtf8CorvantC(s, mixedGbk()); }
void BM_GBKToUTF8_Mixed_Iconv(benchmark::State& s) { gbkToUtf8Iconv(s, mixedGbk()); }
void BM_GBKToUTF8_Mixed_ICU(benchmark::State& s) { gbkToUtf8Icu(s, mixedGbk()); }
void BM_UTF8ToGBK_Mixed_Corvant(benchmark::State& s) { utf8ToGbkCorvant(s, mixedUtf8()); }
void BM_UTF8ToGBK_Mixed_Iconv(benchmark::State& s) { utf8ToGbkIconv(s, mixedUtf8()); }
void BM_UTF8ToGBK_Mixed_ICU(benchmark::State& s) { utf8ToGbkIcu(s, mixedUtf8()); }
void BM_GBKToUTF8_Alternating_Corvant(benchmark::State& s) { gbkToUtf8Corvant(s, alternatingGbk()); }
void BM_GBKToUTF8_Alternating_Iconv(benchmark::State& s) { gbkToUtf8Iconv(s, alternatingGbk()); }
void BM_GBKToUTF8_Alternating_ICU(benchmark::State& s) { gbkToUtf8Icu(s, alternatingGbk()); }
void BM_UTF8ToGBK_Alternating_Corvant(benchmark::State& s) { utf8ToGbkCorvant(s, alternatingUtf8()); }
void BM_UTF8ToGBK_Alternating_Iconv(benchmark::State& s) { utf8ToGbkIconv(s, alternatingUtf8()); }
void BM_UTF8ToGBK_Alternating_ICU(benchmark::State& s) { utf8ToGbkIcu(s, alternatingUtf8()); }
void BM_GBKToUTF8_ShortRuns_Corvant(benchmark::State& s) { gbkToUtf8Corvant(s, shortRunsGbk()); }
void BM_GBKToUTF8_ShortRuns_Iconv(benchmark::State& s) { gbkToUtf8Iconv(s, shortRunsGbk()); }
void BM_GBKToUTF8_ShortRuns_ICU(benchmark::State& s) { gbkToUtf8Icu(s, shortRunsGbk()); }
void BM_UTF8ToGBK_ShortRuns_Corvant(benchmark::State& s) { utf8ToGbkCorvant(s, shortRunsUtf8()); }
void BM_UTF8ToGBK_ShortRuns_Iconv(benchmark::State& s) { utf8ToGbkIconv(s, shortRunsUtf8()); }
void BM_UTF8ToGBK_ShortRuns_ICU(benchmark::State& s) { utf8ToGbkIcu(s, shortRunsUtf8()); }
void BM_GBKToUTF8_Punctuation_Corvant(benchmark::State& s) { gbkToUtf8Corvant(s, punctuationGbk()); }
void BM_GBKToUTF8_Punctuation_Iconv(benchmark::State& s) { gbkToUtf8Iconv(s, punctuationGbk()); }
void BM_GBKToUTF8_Punctuation_ICU(benchmark::State& s) { gbkToUtf8Icu(s, punctuationGbk()); }
void BM_UTF8ToGBK_Punctuation_Corvant(benchmark::State& s) { utf8ToGbkCorvant(s, punctuationUtf8()); }
void BM_UTF8ToGBK_Punctuation_Iconv(benchmark::State& s) { utf8ToGbkIconv(s, punctuationUtf8()); }
void BM_UTF8ToGBK_Punctuation_ICU(benchmark::State& s) { utf8ToGbkIcu(s, punctuationUtf8()); }
void BM_GBKToUTF8_Ascii_Corvant(benchmark::State& s) { gbkToUtf8Corvant(s, ascii()); }
void BM_GBKToUTF8_Ascii_Iconv(benchmark::State& s) { gbkToUtf8Iconv(s, ascii()); }
void BM_GBKToUTF8_Ascii_ICU(benchmark::State& s) { gbkToUtf8Icu(s, ascii()); }
void BM_UTF8ToGBK_Ascii_Corvant(benchmark::State& s) { utf8ToGbkCorvant(s, ascii()); }
void BM_UTF8ToGBK_Ascii_Iconv(benchmark::State& s) { utf8ToGbkIconv(s, ascii()); }
void BM_UTF8ToGBK_Ascii_ICU(benchmark::State& s) { utf8ToGbkIcu(s, ascii()); }

// This library on the mixed text from 1 KiB to 64 MiB: the cost per byte
// should stay flat. (The smoke run leaves the 64 MiB inputs out.)
void registerGrowth() {
  for (std::size_t size : {std::size_t{1} << 10, std::size_t{32} << 10, std::size_t{1} << 20, std::size_t{8} << 20,
                           std::size_t{64} << 20}) {
    // Gives names such as "32KiB" and "8MiB".
    const std::string sizeName =
        size >= (std::size_t{1} << 20) ? std::to_string(size >> 20) + "MiB" : std::to_string(size >> 10) + "KiB";
    // The size is captured by value, since the lambda runs long after this loop has ended.
    benchmark::RegisterBenchmark(("BM_GBKToUTF8_Mixed_Corvant/" + sizeName).c_str(), [size](benchmark::State& s) {
      // All sizes share this one static, as they come from the same lambda expression; the map
      // keeps a text for each. A single static string would hold the first size for all of them.
      static std::map<std::size_t, std::string> texts;
      auto found = texts.find(size);
      if (found == texts.end()) found = texts.emplace(size, mixedGbkOfSize(size)).first;
      gbkToUtf8Corvant(s, found->second);
    });
    if (size == std::size_t{1} << 10) {
      benchmark::RegisterBenchmark(("BM_GBKToUTF8_Mixed_CorvantC/" + sizeName).c_str(), [size](benchmark::State& s) {
        // A plain static is enough here, because the condition above lets only the 1 KiB size
        // register this lambda.
        static const std::string text = mixedGbkOfSize(size);
        gbkToUtf8CorvantC(s, text);
      });
    }
    benchmark::RegisterBenchmark(("BM_UTF8ToGBK_Mixed_Corvant/" + sizeName).c_str(), [size](benchmark::State& s) {
      static std::map<std::size_t, std::string> texts;
      auto found = texts.find(size);
      // The size in the name is that of the GBK text; the UTF-8 input made from it is longer, and
      // the rate counts its real length.
      if (found == texts.end()) found = texts.emplace(size, StringHelper::GBKToUTF8(mixedGbkOfSize(size))).first;
      utf8ToGbkCorvant(s, found->second);
    });
  }
}

// The initializer runs registerGrowth before main, and ahead of the registrations below. It only
// registers; the texts are built when a benchmark runs.
const bool kGrowthRegistered = (registerGrowth(), true);

}  // namespace

// A wrapper above runs only if it is also listed here. The C interface is registered for the mixed
// text alone, and only from GBK to UTF-8.
BENCHMARK(BM_GBKToUTF8_Mixed_Corvant);
BENCHMARK(BM_GBKToUTF8_Mixed_CorvantC);
BENCHMARK(BM_GBKToUTF8_Mixed_Iconv);
BENCHMARK(BM_GBKToUTF8_Mixed_ICU);
BENCHMARK(BM_UTF8ToGBK_Mixed_Corvant);
BENCHMARK(BM_UTF8ToGBK_Mixed_Iconv);
BENCHMARK(BM_UTF8ToGBK_Mixed_ICU);
BENCHMARK(BM_GBKToUTF8_Alternating_Corvant);
BENCHMARK(BM_GBKToUTF8_Alternating_Iconv);
BENCHMARK(BM_GBKToUTF8_Alternating_ICU);
BENCHMARK(BM_UTF8ToGBK_Alternating_Corvant);
BENCHMARK(BM_UTF8ToGBK_Alternating_Iconv);
BENCHMARK(BM_UTF8ToGBK_Alternating_ICU);
BENCHMARK(BM_GBKToUTF8_ShortRuns_Corvant);
BENCHMARK(BM_GBKToUTF8_ShortRuns_Iconv);
BENCHMARK(BM_GBKToUTF8_ShortRuns_ICU);
BENCHMARK(BM_UTF8ToGBK_ShortRuns_Corvant);
BENCHMARK(BM_UTF8ToGBK_ShortRuns_Iconv);
BENCHMARK(BM_UTF8ToGBK_ShortRuns_ICU);
BENCHMARK(BM_GBKToUTF8_Punctuation_Corvant);
BENCHMARK(BM_GBKToUTF8_Punctuation_Iconv);
BENCHMARK(BM_GBKToUTF8_Punctuation_ICU);
BENCHMARK(BM_UTF8ToGBK_Punctuation_Corvant);
BENCHMARK(BM_UTF8ToGBK_Punctuation_Iconv);
BENCHMARK(BM_UTF8ToGBK_Punctuation_ICU);
BENCHMARK(BM_GBKToUTF8_Ascii_Corvant);
BENCHMARK(BM_GBKToUTF8_Ascii_Iconv);
BENCHMARK(BM_GBKToUTF8_Ascii_ICU);
BENCHMARK(BM_UTF8ToGBK_Ascii_Corvant);
BENCHMARK(BM_UTF8ToGBK_Ascii_Iconv);
BENCHMARK(BM_UTF8ToGBK_Ascii_ICU);
