// The text utilities beside the plain ways of doing the same work, in one
// run: replacing, splitting, hexadecimal text and the searches.
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DCORVANT_BUILD_BENCH=ON
//   cmake --build build-bench --target corvant_bench
//   build-bench/bench/corvant_bench --benchmark_filter='Replace|Split|Hex|Search'
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "string_helper/StringHelper.h"

using CorvantSpace::StringHelper;

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// ---- Replacing --------------------------------------------------------------

// `size` bytes with a "-" at two of every seven: about 300,000 hits in 1 MiB.
std::string replaceText(std::size_t size) {
  std::string text;
  text.reserve(size);
  while (text.size() < size) text += "a-bc-de";
  text.resize(size);
  return text;
}

const std::string kSearch = "-";
const std::string kReplacement = "::";

// Each iteration replaces in a fresh copy, as the plain passes below do.
void BM_Replace_Library(benchmark::State& state) {
  const std::string original = replaceText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::string text = original;
    StringHelper::string_replace(text, kSearch, kReplacement);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Replace_Library)->RangeMultiplier(2)->Range(128 * 1024, kMiB)->Complexity(benchmark::oN);

// One linear out-of-place pass with std::string::find and append.
void BM_Replace_OnePassFindAppend(benchmark::State& state) {
  const std::string original = replaceText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::string text = original;
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    std::size_t done = 0;
    std::size_t at;
    while ((at = text.find(kSearch, done)) != std::string::npos) {
      out.append(text, done, at - done);
      out += kReplacement;
      done = at + kSearch.size();
    }
    out.append(text, done, std::string::npos);
    text.swap(out);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Replace_OnePassFindAppend)->RangeMultiplier(2)->Range(128 * 1024, kMiB)->Complexity(benchmark::oN);

// Repeated in-place std::string::replace, for contrast (quadratic; small
// sizes only).
void BM_Replace_InPlaceLoop(benchmark::State& state) {
  const std::string original = replaceText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::string text = original;
    std::size_t at = 0;
    while ((at = text.find(kSearch, at)) != std::string::npos) {
      text.replace(at, kSearch.size(), kReplacement);
      at += kReplacement.size();
    }
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Replace_InPlaceLoop)->Arg(128 * 1024)->Unit(benchmark::kMillisecond);

// ---- Splitting --------------------------------------------------------------

// About 1 MiB of comma-separated lines of numbers and short names.
const std::string& csvText() {
  static const std::string text = [] {
    std::mt19937 random(5);
    std::string s;
    s.reserve(kMiB + 64);
    while (s.size() < kMiB) {
      s += std::to_string(random() % 100000);
      s += ',';
      s += std::to_string(random() % 1000) + "." + std::to_string(random() % 1000);
      s += ",name";
      s += std::to_string(random() % 100);
      s += ",,";
      s += std::to_string(random() % 10);
      s += '\n';
    }
    return s;
  }();
  return text;
}

const char kCsvDelimiters[] = ",\n";

void BM_Split_Library(benchmark::State& state) {
  const std::string& text = csvText();
  std::size_t words = 0;
  for (auto _ : state) {
    const std::vector<std::string> got = StringHelper::splitString(text, kCsvDelimiters);
    words = got.size();
    benchmark::DoNotOptimize(got.data());
  }
  state.counters["words"] = static_cast<double>(words);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Split_Library);

// The words of `text` between kCsvDelimiters appended to `got`, found with
// find_first_not_of / find_first_of: the plain way a host would split.
inline void splitByFindFirstOf(const std::string& text, std::vector<std::string>& got) {
  std::size_t at = 0;
  while ((at = text.find_first_not_of(kCsvDelimiters, at)) != std::string::npos) {
    const std::size_t end = text.find_first_of(kCsvDelimiters, at);
    const std::size_t length = (end == std::string::npos ? text.size() : end) - at;
    got.emplace_back(text, at, length);
    at += length;
  }
}

// find_first_not_of / find_first_of on the text, building the same words.
void BM_Split_FindFirstOfLoop(benchmark::State& state) {
  const std::string& text = csvText();
  std::size_t words = 0;
  for (auto _ : state) {
    std::vector<std::string> got;
    splitByFindFirstOf(text, got);
    words = got.size();
    benchmark::DoNotOptimize(got.data());
  }
  state.counters["words"] = static_cast<double>(words);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Split_FindFirstOfLoop);

// The same loop with the list reserved at its final size beforehand (a count
// it could not know; it isolates the scan from the list's growth).
void BM_Split_FindFirstOfLoopReserved(benchmark::State& state) {
  const std::string& text = csvText();
  const std::size_t expected = StringHelper::splitString(text, kCsvDelimiters).size();
  std::size_t words = 0;
  for (auto _ : state) {
    std::vector<std::string> got;
    got.reserve(expected);
    splitByFindFirstOf(text, got);
    words = got.size();
    benchmark::DoNotOptimize(got.data());
  }
  state.counters["words"] = static_cast<double>(words);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Split_FindFirstOfLoopReserved);

// ---- Hexadecimal text -------------------------------------------------------

const std::string& randomBytes() {
  static const std::string bytes = [] {
    std::mt19937 random(9);
    std::string s(kMiB / 2, '\0');
    for (char& c : s) c = static_cast<char>(random() & 0xFF);
    return s;
  }();
  return bytes;
}

// 1 MiB of hexadecimal text, digits of both cases.
const std::string& hexText() {
  static const std::string hex = [] {
    static const char digits[] = "0123456789ABCDEFabcdef";
    std::string s;
    s.reserve(kMiB);
    for (unsigned char c : randomBytes()) {
      s += digits[c >> 4];
      s += digits[(c & 15) < 10 || (c & 1) ? (c & 15) : (c & 15) + 6];
    }
    return s;
  }();
  return hex;
}

void BM_HexToStr_Library(benchmark::State& state) {
  const std::string& hex = hexText();
  for (auto _ : state) {
    std::string bytes = StringHelper::HexToStr(hex);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * hex.size()));
}
BENCHMARK(BM_HexToStr_Library);

// strtol base 16 on every two-character piece.
void BM_HexToStr_StrtolPerPair(benchmark::State& state) {
  const std::string& hex = hexText();
  for (auto _ : state) {
    std::string bytes;
    bytes.reserve(hex.size() / 2 + 1);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
      char piece[3] = {hex[i], i + 1 < hex.size() ? hex[i + 1] : '\0', '\0'};
      bytes.push_back(static_cast<char>(std::strtol(piece, nullptr, 16) & 0xFF));
    }
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * hex.size()));
}
BENCHMARK(BM_HexToStr_StrtolPerPair);

// StringToHex with std::cout on the null device for the run.
void BM_StringToHex_Library(benchmark::State& state) {
  std::filebuf sink;
  if (sink.open("/dev/null", std::ios_base::out) == nullptr &&
      sink.open("NUL", std::ios_base::out) == nullptr) {
    state.SkipWithError("no null device");
    return;
  }
  std::streambuf* saved = std::cout.rdbuf(&sink);
  const std::string& bytes = randomBytes();
  for (auto _ : state) {
    std::string hex = StringHelper::StringToHex(bytes);
    benchmark::DoNotOptimize(hex.data());
  }
  std::cout.rdbuf(saved);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_StringToHex_Library);

// ---- Searching --------------------------------------------------------------

// A byte near the start of 1 MiB, found from the back.
void BM_Search_LastCharIndex(benchmark::State& state) {
  std::string text(kMiB, 'a');
  text[100] = 'z';
  for (auto _ : state) benchmark::DoNotOptimize(StringHelper::lastCharIndex(text, 'z'));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Search_LastCharIndex);

void BM_Search_StdRfind(benchmark::State& state) {
  std::string text(kMiB, 'a');
  text[100] = 'z';
  for (auto _ : state) {
    std::string copy = text;  // the library member takes its own copy too
    benchmark::DoNotOptimize(copy.rfind('z'));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Search_StdRfind);

// A 64 KiB run of one byte sought for a 1,000-byte piece that differs at its
// end: linear for the library, length times piece length for a first-byte
// scan.
void BM_Search_IsSubStrRepetitive(benchmark::State& state) {
  const std::string text(64 * 1024, 'a');
  const std::string part = std::string(999, 'a') + "b";
  for (auto _ : state) benchmark::DoNotOptimize(StringHelper::isSubStr(text, part));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Search_IsSubStrRepetitive);

void BM_Search_StdFindRepetitive(benchmark::State& state) {
  const std::string text(64 * 1024, 'a');
  const std::string part = std::string(999, 'a') + "b";
  for (auto _ : state) {
    std::string copy = text;
    benchmark::DoNotOptimize(copy.find(part) != std::string::npos);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Search_StdFindRepetitive);

}  // namespace
