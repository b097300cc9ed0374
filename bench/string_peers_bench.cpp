// Trimming, case, searching, hexadecimal text, splitting and replacing of
// StringHelper beside abseil and Boost.StringAlgo, on the same inputs in the
// same run: 1 KiB and 1 MiB of ASCII text, of mixed Chinese and ASCII in GBK
// and in UTF-8, and of CSV-like lines.
//
// Names: BM_<member>_<implementation>/<text kind>/<size>; the implementation
// "StringHelper" is this library, the others are the peers.
//
// Where a member takes its text by value (the searches, the case copies,
// splitString), the benchmark passes an lvalue as a host does, so the copy
// that the signature implies is part of what is measured. The in-place
// members (trims, string_replace) and their peers work on a fresh copy of the
// input in every iteration; the copy is the same for every implementation.
#include <benchmark/benchmark.h>

#include <absl/strings/ascii.h>
#include <absl/strings/escaping.h>
#include <absl/strings/match.h>
#include <absl/strings/str_replace.h>
#include <absl/strings/str_split.h>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/replace.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "string_helper/StringHelper.h"

using CorvantSpace::StringHelper;
using CorvantSpace::testing::TextKind;

namespace {

constexpr std::size_t kKiB = 1024;
constexpr std::size_t kMiB = 1024 * 1024;

const TextKind kKinds[] = {TextKind::kAscii, TextKind::kMixedGbk, TextKind::kMixedUtf8, TextKind::kCsv};
const std::size_t kSizes[] = {kKiB, kMiB};
// This library's members also run on mixed UTF-8 text of every size from
// 1 KiB to 64 MiB, to show that the cost per byte stays flat. (The smoke run
// leaves the 64 MiB inputs out.)
const TextKind kGrowthKind = TextKind::kMixedUtf8;
const std::size_t kGrowthSizes[] = {kKiB, 32 * kKiB, kMiB, 8 * kMiB, 64 * kMiB};

std::string sizeName(std::size_t size) { return size >= kMiB ? std::to_string(size / kMiB) + "MiB" : std::to_string(size / kKiB) + "KiB"; }

// Inputs are made once per kind and size and shared by every benchmark.
const std::string& text(TextKind kind, std::size_t size) {
  static std::map<std::pair<int, std::size_t>, std::string> texts;
  auto key = std::make_pair(static_cast<int>(kind), size);
  auto found = texts.find(key);
  if (found == texts.end()) found = texts.emplace(key, CorvantSpace::testing::makeText(kind, size)).first;
  return found->second;
}

// The text of `size` bytes framed by runs of spaces: an eighth of the size
// at each end, the text of the kind between.
const std::string& paddedText(TextKind kind, std::size_t size) {
  static std::map<std::pair<int, std::size_t>, std::string> texts;
  auto key = std::make_pair(static_cast<int>(kind), size);
  auto found = texts.find(key);
  if (found == texts.end()) {
    const std::size_t pad = size / 8;
    std::string padded(pad, ' ');
    padded += CorvantSpace::testing::makeText(kind, size - 2 * pad);
    padded.append(pad, ' ');
    found = texts.emplace(key, std::move(padded)).first;
  }
  return found->second;
}

// The last 16 bytes of a text: a piece found only after a scan of it all.
std::string tailOf(const std::string& s) { return s.substr(s.size() - 16); }
std::string headOf(const std::string& s) { return s.substr(0, 16); }

using Body = std::function<void(benchmark::State&, const std::string&)>;

void add(const std::string& member, const std::string& impl, TextKind kind, std::size_t size,
         const std::string& (*input)(TextKind, std::size_t), Body body) {
  const std::string name = "BM_" + member + "_" + impl + "/" + CorvantSpace::testing::textKindName(kind) + "/" + sizeName(size);
  benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
    const std::string& in = input(kind, size);
    body(state, in);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in.size()));
  });
}

void forAll(const std::string& member, const std::string& impl,
            const std::string& (*input)(TextKind, std::size_t), const Body& body) {
  for (TextKind kind : kKinds) {
    if (impl == "StringHelper" && kind == kGrowthKind) {
      for (std::size_t size : kGrowthSizes) add(member, impl, kind, size, input, body);
    } else {
      for (std::size_t size : kSizes) add(member, impl, kind, size, input, body);
    }
  }
}

// ---- Trimming ------------------------------------------------------------

void registerTrims() {
  forAll("TrimSpace", "StringHelper", paddedText, [](benchmark::State& state, const std::string& in) {
    for (auto _ : state) {
      std::string s = in;
      StringHelper::TrimSpace(s);
      benchmark::DoNotOptimize(s.data());
    }
  });
  forAll("TrimSpace", "Abseil", paddedText, [](benchmark::State& state, const std::string& in) {
    for (auto _ : state) {
      std::string s = in;
      absl::StripAsciiWhitespace(&s);
      benchmark::DoNotOptimize(s.data());
    }
  });
  forAll("TrimSpace", "Boost", paddedText, [](benchmark::State& state, const std::string& in) {
    for (auto _ : state) {
      std::string s = in;
      boost::algorithm::trim(s);
      benchmark::DoNotOptimize(s.data());
    }
  });
  forAll("TrimLeftSpace", "StringHelper", paddedText, [](benchmark::State& state, const std::string& in) {
    for (auto _ : state) {
      std::string s = in;
      StringHelper::TrimLeftSpace(s);
      benchmark::DoNotOptimize(s.data());
    }
  });
  forAll("TrimLeftSpace", "Abseil", paddedText, [](benchmark::State& state, const std::string& in) {
    for (auto _ : state) {
      std::string s = in;
      s.erase(0, static_cast<std::size_t>(absl::StripLeadingAsciiWhitespace(s).data() - s.data()));
      benchmark::DoNotOptimize(s.data());
    }
  });
  forAll("TrimLeftSpace", "Boost", paddedText, [](benchmark::State& state, const std::string& in) {
    for (auto _ : state) {
      std::string s = in;
      boost::algorithm::trim_left(s);
      benchmark::DoNotOptimize(s.data());
    }
  });
  forAll("TrimRightSpace", "StringHelper", paddedText, [](benchmark::State& state, const std::string& in) {
    for (auto _ : state) {
      std::string s = in;
      StringHelper::TrimRightSpace(s);
      benchmark::DoNotOptimize(s.data());
    }
  });
  forAll("TrimRightSpace", "Abseil", paddedText, [](benchmark::State& state, const std::string& in) {
    for (auto _ : state) {
      std::string s = in;
      absl::StripTrailingAsciiWhitespace(&s);
      benchmark::DoNotOptimize(s.data());
    }
  });
  forAll("TrimRightSpace", "Boost", paddedText, [](benchmark::State& state, const std::string& in) {
    for (auto _ : state) {
      std::string s = in;
      boost::algorithm::trim_right(s);
      benchmark::DoNotOptimize(s.data());
    }
  });
}

// ---- Case ------------------------------------------------------------------

void registerCase() {
  forAll("strToUpper", "StringHelper", text, [](benchmark::State& state, const std::string& in) {
    for (auto _ : state) {
      std::string out = StringHelper::strToUpper(in);
      benchmark::DoNotOptimize(out.data());
    }
  });
  forAll("strToUpper", "Abseil", text, [](benchmark::State& state, const std::string& in) {
    for (auto _ : state) {
      std::string out = absl::AsciiStrToUpper(in);
      benchmark::DoNotOptimize(out.data());
    }
  });
  forAll("strToUpper", "Boost", text, [](benchmark::State& state, const std::string& in) {
    for (auto _ : state) {
      std::string out = boost::algorithm::to_upper_copy(in);
      benchmark::DoNotOptimize(out.data());
    }
  });
  forAll("strToLower", "StringHelper", text, [](benchmark::State& state, const std::string& in) {
    for (auto _ : state) {
      std::string out = StringHelper::strToLower(in);
      benchmark::DoNotOptimize(out.data());
    }
  });
  forAll("strToLower", "Abseil", text, [](benchmark::State& state, const std::string& in) {
    for (auto _ : state) {
      std::string out = absl::AsciiStrToLower(in);
      benchmark::DoNotOptimize(out.data());
    }
  });
  forAll("strToLower", "Boost", text, [](benchmark::State& state, const std::string& in) {
    for (auto _ : state) {
      std::string out = boost::algorithm::to_lower_copy(in);
      benchmark::DoNotOptimize(out.data());
    }
  });
}

// ---- Searching -------------------------------------------------------------

void registerSearches() {
  forAll("isSubStr", "StringHelper", text, [](benchmark::State& state, const std::string& in) {
    const std::string part = tailOf(in);
    for (auto _ : state) benchmark::DoNotOptimize(StringHelper::isSubStr(in, part));
  });
  forAll("isSubStr", "Abseil", text, [](benchmark::State& state, const std::string& in) {
    const std::string part = tailOf(in);
    for (auto _ : state) benchmark::DoNotOptimize(absl::StrContains(in, part));
  });
  forAll("isSubStr", "Boost", text, [](benchmark::State& state, const std::string& in) {
    const std::string part = tailOf(in);
    for (auto _ : state) benchmark::DoNotOptimize(boost::algorithm::contains(in, part));
  });
  forAll("stringStartWith", "StringHelper", text, [](benchmark::State& state, const std::string& in) {
    const std::string prefix = headOf(in);
    for (auto _ : state) benchmark::DoNotOptimize(StringHelper::stringStartWith(in, prefix));
  });
  forAll("stringStartWith", "Abseil", text, [](benchmark::State& state, const std::string& in) {
    const std::string prefix = headOf(in);
    for (auto _ : state) benchmark::DoNotOptimize(absl::StartsWith(in, prefix));
  });
  forAll("stringStartWith", "Boost", text, [](benchmark::State& state, const std::string& in) {
    const std::string prefix = headOf(in);
    for (auto _ : state) benchmark::DoNotOptimize(boost::algorithm::starts_with(in, prefix));
  });
  forAll("stringEndWith", "StringHelper", text, [](benchmark::State& state, const std::string& in) {
    const std::string suffix = tailOf(in);
    for (auto _ : state) benchmark::DoNotOptimize(StringHelper::stringEndWith(in, suffix));
  });
  forAll("stringEndWith", "Abseil", text, [](benchmark::State& state, const std::string& in) {
    const std::string suffix = tailOf(in);
    for (auto _ : state) benchmark::DoNotOptimize(absl::EndsWith(in, suffix));
  });
  forAll("stringEndWith", "Boost", text, [](benchmark::State& state, const std::string& in) {
    const std::string suffix = tailOf(in);
    for (auto _ : state) benchmark::DoNotOptimize(boost::algorithm::ends_with(in, suffix));
  });
  // A byte that the texts do not hold: the whole text is scanned.
  forAll("firstCharIndex", "StringHelper", text, [](benchmark::State& state, const std::string& in) {
    for (auto _ : state) benchmark::DoNotOptimize(StringHelper::firstCharIndex(in, '#'));
  });
  forAll("firstCharIndex", "Abseil", text, [](benchmark::State& state, const std::string& in) {
    for (auto _ : state) benchmark::DoNotOptimize(absl::string_view(in).find('#'));
  });
  forAll("lastCharIndex", "StringHelper", text, [](benchmark::State& state, const std::string& in) {
    for (auto _ : state) benchmark::DoNotOptimize(StringHelper::lastCharIndex(in, '#'));
  });
  forAll("lastCharIndex", "Abseil", text, [](benchmark::State& state, const std::string& in) {
    for (auto _ : state) benchmark::DoNotOptimize(absl::string_view(in).rfind('#'));
  });
}

// ---- Hexadecimal text ------------------------------------------------------

const std::string& hexText(TextKind kind, std::size_t size) {
  static std::map<std::pair<int, std::size_t>, std::string> texts;
  auto key = std::make_pair(static_cast<int>(kind), size);
  auto found = texts.find(key);
  if (found == texts.end()) {
    found = texts.emplace(key, absl::BytesToHexString(CorvantSpace::testing::makeText(kind, size / 2))).first;
  }
  return found->second;
}

void registerHex() {
  // StringToHex also writes its text and a newline to standard output; that
  // goes to the null device while the loop runs.
  forAll("StringToHex", "StringHelper", text, [](benchmark::State& state, const std::string& in) {
    CorvantSpace::testing::QuietStdout quiet;
    for (auto _ : state) {
      std::string out = StringHelper::StringToHex(in);
      benchmark::DoNotOptimize(out.data());
    }
  });
  forAll("StringToHex", "Abseil", text, [](benchmark::State& state, const std::string& in) {
    for (auto _ : state) {
      std::string out = absl::BytesToHexString(in);
      benchmark::DoNotOptimize(out.data());
    }
  });
  forAll("HexToStr", "StringHelper", hexText, [](benchmark::State& state, const std::string& in) {
    for (auto _ : state) {
      std::string out = StringHelper::HexToStr(in);
      benchmark::DoNotOptimize(out.data());
    }
  });
  forAll("HexToStr", "Abseil", hexText, [](benchmark::State& state, const std::string& in) {
    for (auto _ : state) {
      std::string out = absl::HexStringToBytes(in);
      benchmark::DoNotOptimize(out.data());
    }
  });
}

// ---- Splitting and replacing -----------------------------------------------

// Words between commas, spaces and line breaks.
constexpr const char* kDelimiters = ", \n";

void registerSplit() {
  forAll("splitString", "StringHelper", text, [](benchmark::State& state, const std::string& in) {
    std::size_t words = 0;
    for (auto _ : state) {
      std::vector<std::string> out = StringHelper::splitString(in, kDelimiters);
      words += out.size();
      benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(words));
  });
  forAll("splitString", "Abseil", text, [](benchmark::State& state, const std::string& in) {
    std::size_t words = 0;
    for (auto _ : state) {
      std::vector<std::string> out = absl::StrSplit(in, absl::ByAnyChar(kDelimiters), absl::SkipEmpty());
      words += out.size();
      benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(words));
  });
  // Boost keeps empty words between adjacent delimiters unless compressed,
  // and at the ends even then; the words are the same otherwise.
  forAll("splitString", "Boost", text, [](benchmark::State& state, const std::string& in) {
    std::size_t words = 0;
    for (auto _ : state) {
      std::vector<std::string> out;
      boost::algorithm::split(out, in, boost::algorithm::is_any_of(kDelimiters),
                              boost::algorithm::token_compress_on);
      words += out.size();
      benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(words));
  });
}

// CSV lines: every comma gets a space after it; other texts: every space
// doubles. Thousands of hits in a MiB, each growing the text.
std::pair<std::string, std::string> replacementFor(const std::string& in) {
  if (in.find(",CLPP_1,") != std::string::npos) return {",", ", "};
  return {" ", "  "};
}

void registerReplace() {
  forAll("string_replace", "StringHelper", text, [](benchmark::State& state, const std::string& in) {
    const auto [search, replacement] = replacementFor(in);
    for (auto _ : state) {
      std::string s = in;
      StringHelper::string_replace(s, search, replacement);
      benchmark::DoNotOptimize(s.data());
    }
  });
  forAll("string_replace", "Abseil", text, [](benchmark::State& state, const std::string& in) {
    const auto [search, replacement] = replacementFor(in);
    for (auto _ : state) {
      std::string s = in;
      absl::StrReplaceAll({{search, replacement}}, &s);
      benchmark::DoNotOptimize(s.data());
    }
  });
  forAll("string_replace", "Boost", text, [](benchmark::State& state, const std::string& in) {
    const auto [search, replacement] = replacementFor(in);
    for (auto _ : state) {
      std::string s = in;
      boost::algorithm::replace_all(s, search, replacement);
      benchmark::DoNotOptimize(s.data());
    }
  });
}

const bool kRegistered = [] {
  registerTrims();
  registerCase();
  registerSearches();
  registerHex();
  registerSplit();
  registerReplace();
  return true;
}();

}  // namespace
