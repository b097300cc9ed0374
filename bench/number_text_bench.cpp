// Number and text conversion beside the peers a host would otherwise use:
// snprintf, std::ostringstream, std::to_chars / std::from_chars, strtod,
// atoi, {fmt} and fast_float, on the same inputs in the same run.
//
// Value sets: engineering values of few significant digits (180.5, 0.82,
// 32.25) and random finite doubles; their "%.15g" texts; integers of every
// length and their texts. Every result that a peer gives as characters is
// turned into a std::string, as the library's members return one.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fast_float/fast_float.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "string_helper/StringHelper.h"

using CorvantSpace::StringHelper;

namespace {

// One benchmark iteration goes through a whole set, so its time covers 4096 conversions; the
// items-per-second figure is per conversion.
constexpr std::size_t kInputs = 4096;

std::vector<double> engineeringValues() {
  // A fixed seed, and the standard fixes what mt19937_64 yields, so every run gets the same
  // inputs. Each generator below has its own seed.
  std::mt19937_64 rng(42);
  static const double kScale[] = {1, 10, 100, 1000, 10000};
  std::vector<double> values;
  for (std::size_t i = 0; i < kInputs; ++i) {
    const int digits = 2 + static_cast<int>(rng() % 4);  // 2 to 5 significant digits
    // Digits are dropped from the right until the number is below 10^digits, and the scale then
    // places the decimal point. With digits 3, 54321 becomes 5432, then 543, and a scale of 100
    // gives 5.43. A draw already below the limit stays as it is.
    std::uint64_t m = rng() % 100000;
    while (m >= static_cast<std::uint64_t>(std::pow(10, digits))) m /= 10;
    double v = static_cast<double>(m) / kScale[rng() % 5];
    // About one value in eight is negative.
    if (rng() % 8 == 0) v = -v;
    values.push_back(v);
  }
  return values;
}

std::vector<double> randomValues() {
  std::mt19937_64 rng(43);
  std::vector<double> values;
  // Counts accepted values rather than rounds, because some bit patterns are rejected.
  while (values.size() < kInputs) {
    const std::uint64_t bits = rng();
    double v;
    // Copying the bits is the defined way to read them as a double. Uniform bits spread the
    // exponents over the whole range, so most values are very large or very small and need an
    // exponent in their text.
    std::memcpy(&v, &bits, sizeof v);
    // Infinities and NaNs, about one pattern in 2048, are skipped.
    if (std::isfinite(v)) values.push_back(v);
  }
  return values;
}

// The library writes the texts that all parsers read later, so a change in doubleTostring also
// changes the parsing inputs.
std::vector<std::string> textsOf(const std::vector<double>& values) {
  std::vector<std::string> texts;
  for (double v : values) texts.push_back(StringHelper::doubleTostring(v));
  return texts;
}

std::vector<int> intValues() {
  std::mt19937_64 rng(44);
  std::vector<int> values;
  for (std::size_t i = 0; i < kInputs; ++i) {
    // Every length from 1 to 10 digits, some negative.
    const auto magnitude = static_cast<std::uint32_t>(rng()) >> (rng() % 32);
    // Dropping one more bit leaves at most 31, so the value fits a non-negative int, up to
    // 2147483647, and negating it cannot overflow. The random shift before it makes short numbers
    // as likely as long ones by bit length.
    const auto v = static_cast<int>(magnitude >> 1);
    values.push_back(rng() % 4 == 0 ? -v : v);
  }
  return values;
}

std::vector<long> longValues() {
  std::mt19937_64 rng(45);
  std::vector<long> values;
  for (std::size_t i = 0; i < kInputs; ++i) {
    // The shift is 1 to 63, never 0, so with a 64-bit long the top bit is clear and -v cannot
    // overflow. A shift of 63 leaves just 0 or 1.
    const auto v = static_cast<long>(rng() >> (1 + rng() % 63));
    values.push_back(rng() % 4 == 0 ? -v : v);
  }
  return values;
}

std::vector<std::string> intTexts() {
  std::vector<std::string> texts;
  // The fixed seed makes these the texts of the very values that ints() returns. All of them fit
  // an int, so none of the int or long parsers meets an overflow.
  for (int v : intValues()) texts.push_back(std::to_string(v));
  return texts;
}

// This and the accessors below build their set on first use and then return the same vector. The
// benchmarks call them before their timing loop, so the building is not measured.
const std::vector<double>& engineering() {
  static const std::vector<double> values = engineeringValues();
  return values;
}
const std::vector<double>& randomDoubles() {
  static const std::vector<double> values = randomValues();
  return values;
}
const std::vector<std::string>& engineeringTexts() {
  // Going through engineering() makes sure the values exist first, whichever benchmark runs first.
  static const std::vector<std::string> texts = textsOf(engineering());
  return texts;
}
const std::vector<std::string>& randomTexts() {
  static const std::vector<std::string> texts = textsOf(randomDoubles());
  return texts;
}
const std::vector<int>& ints() {
  static const std::vector<int> values = intValues();
  return values;
}
const std::vector<long>& longs() {
  static const std::vector<long> values = longValues();
  return values;
}
const std::vector<std::string>& integerTexts() {
  static const std::vector<std::string> texts = intTexts();
  return texts;
}

// 0 selects the engineering values and any other number the random ones; the numbers in the
// BENCHMARK_CAPTURE lines must agree with this.
const std::vector<double>& doublesFor(int set) { return set == 0 ? engineering() : randomDoubles(); }
const std::vector<std::string>& textsFor(int set) {
  return set == 0 ? engineeringTexts() : randomTexts();
}

// Runs `convert` over every input, counting items and bytes of text.
template <typename Input, typename Convert>
void runOver(benchmark::State& state, const std::vector<Input>& inputs, Convert convert,
             std::size_t textBytes) {
  for (auto _ : state) {
    // Passing each result to DoNotOptimize keeps the compiler from removing a conversion whose
    // result is unused.
    for (const Input& input : inputs) benchmark::DoNotOptimize(convert(input));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * inputs.size()));
  // textBytes is the text of one pass over the inputs: what is written when formatting, what is
  // read when parsing. It is worked out by the caller before the loop and not timed.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * textBytes));
}

template <typename Text>
std::size_t bytesOf(const std::vector<Text>& texts) {
  std::size_t n = 0;
  for (const auto& t : texts) n += t.size();
  return n;
}

std::size_t bytesWritten(const std::vector<double>& values) {
  // The library's output sets the byte count for every formatter, so the peers' byte rates share
  // one basis.
  std::size_t n = 0;
  for (double v : values) n += StringHelper::doubleTostring(v).size();
  return n;
}

// ---- doubleTostring ----------------------------------------------------------

void BM_doubleTostring_StringHelper(benchmark::State& state, int set) {
  const auto& values = doublesFor(set);
  runOver(state, values, [](double v) { return StringHelper::doubleTostring(v); }, bytesWritten(values));
}
void BM_doubleTostring_ToChars(benchmark::State& state, int set) {
  const auto& values = doublesFor(set);
  runOver(state, values, [](double v) {
    // 32 bytes are enough: the longest text at 15 digits is like -1.23456789012345e-308, 22
    // characters.
    char buffer[32];
    // The general format with precision 15 is defined to give what "%.15g" gives in the C locale,
    // so this peer does the same work as the snprintf one.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 15);
    // to_chars writes no terminating zero; the returned end pointer marks the length.
    return std::string(buffer, r.ptr);
  }, bytesWritten(values));
}
void BM_doubleTostring_Snprintf(benchmark::State& state, int set) {
  const auto& values = doublesFor(set);
  runOver(state, values, [](double v) {
    char buffer[32];
    // The return value is the length without the terminating zero, so no strlen is needed.
    const int n = std::snprintf(buffer, sizeof buffer, "%.15g", v);
    return std::string(buffer, static_cast<std::size_t>(n));
  }, bytesWritten(values));
}
void BM_doubleTostring_Ostringstream(benchmark::State& state, int set) {
  const auto& values = doublesFor(set);
  runOver(state, values, [](double v) {
    // A new stream for each value, so its construction is part of the measured cost. Precision 15
    // in the default notation matches "%.15g".
    std::ostringstream out;
    out.precision(15);
    out << v;
    return out.str();
  }, bytesWritten(values));
}
void BM_doubleTostring_Fmt(benchmark::State& state, int set) {
  const auto& values = doublesFor(set);
  runOver(state, values, [](double v) { return fmt::format("{:.15g}", v); }, bytesWritten(values));
}
// The second argument is added to the benchmark's name and the third is passed as `set`, giving
// names that end in /engineering and /random.
BENCHMARK_CAPTURE(BM_doubleTostring_StringHelper, engineering, 0);
BENCHMARK_CAPTURE(BM_doubleTostring_StringHelper, random, 1);
BENCHMARK_CAPTURE(BM_doubleTostring_ToChars, engineering, 0);
BENCHMARK_CAPTURE(BM_doubleTostring_ToChars, random, 1);
BENCHMARK_CAPTURE(BM_doubleTostring_Snprintf, engineering, 0);
BENCHMARK_CAPTURE(BM_doubleTostring_Snprintf, random, 1);
BENCHMARK_CAPTURE(BM_doubleTostring_Ostringstream, engineering, 0);
BENCHMARK_CAPTURE(BM_doubleTostring_Ostringstream, random, 1);
BENCHMARK_CAPTURE(BM_doubleTostring_Fmt, engineering, 0);
BENCHMARK_CAPTURE(BM_doubleTostring_Fmt, random, 1);

// ---- stringTodouble, string2int, string2long -------------------------------

// The library's parsers take their text by value, as their interface
// prescribes, and a host calls them with a std::string it keeps: every call
// copies the text (for texts beyond 15 bytes with an allocation). Each peer
// is called the same way, behind an out-of-line function that takes a
// std::string by value, so that both sides pay the same copy and the ratio
// compares the parsers.
#if defined(__GNUC__) || defined(__clang__)
#define CORVANT_BENCH_NOINLINE __attribute__((noinline))
#else
#define CORVANT_BENCH_NOINLINE
#endif

// If nothing can be parsed, v keeps its 0. The range is given by two pointers, so the terminating
// zero is not needed.
CORVANT_BENCH_NOINLINE double fromChars(std::string t) {
  double v = 0;
  std::from_chars(t.data(), t.data() + t.size(), v);
  return v;
}
CORVANT_BENCH_NOINLINE double fastFloat(std::string t) {
  double v = 0;
  fast_float::from_chars(t.data(), t.data() + t.size(), v);
  return v;
}
// strtod has no length argument and stops at the terminating zero, hence c_str(). It follows the C
// locale's decimal point, unlike from_chars.
CORVANT_BENCH_NOINLINE double strtodOf(std::string t) { return std::strtod(t.c_str(), nullptr); }
CORVANT_BENCH_NOINLINE double istringstreamOf(std::string t) {
  // The stream takes its own copy of the text, so this peer pays for a second copy and for
  // building the stream on top of the parameter's copy.
  std::istringstream in(t);
  double v = 0;
  in >> v;
  return v;
}
CORVANT_BENCH_NOINLINE int intFromChars(std::string t) {
  // The type of v picks the integer overload, in base 10.
  int v = 0;
  std::from_chars(t.data(), t.data() + t.size(), v);
  return v;
}
CORVANT_BENCH_NOINLINE long longFromChars(std::string t) {
  long v = 0;
  std::from_chars(t.data(), t.data() + t.size(), v);
  return v;
}
CORVANT_BENCH_NOINLINE int atoiOf(std::string t) { return std::atoi(t.c_str()); }
// Serves both the int and the long comparison; in the int one the result stays a long and is not
// narrowed.
CORVANT_BENCH_NOINLINE long strtolOf(std::string t) { return std::strtol(t.c_str(), nullptr, 10); }

// Every parser gets the same lvalue, as a host hands it over.
template <typename Parse>
void parseOver(benchmark::State& state, const std::vector<std::string>& texts, Parse parse) {
  // t is a const lvalue, so the by-value parameter is copied inside the timed loop on each call.
  runOver(state, texts, [&](const std::string& t) { return parse(t); }, bytesOf(texts));
}

void BM_stringTodouble_StringHelper(benchmark::State& state, int set) {
  // Parse is deduced from the member's address and called without an object, so the member has to
  // be static and not overloaded.
  parseOver(state, textsFor(set), &StringHelper::stringTodouble);
}
void BM_stringTodouble_FromChars(benchmark::State& state, int set) { parseOver(state, textsFor(set), &fromChars); }
void BM_stringTodouble_FastFloat(benchmark::State& state, int set) { parseOver(state, textsFor(set), &fastFloat); }
void BM_stringTodouble_Strtod(benchmark::State& state, int set) { parseOver(state, textsFor(set), &strtodOf); }
void BM_stringTodouble_Istringstream(benchmark::State& state, int set) {
  parseOver(state, textsFor(set), &istringstreamOf);
}
BENCHMARK_CAPTURE(BM_stringTodouble_StringHelper, engineering, 0);
BENCHMARK_CAPTURE(BM_stringTodouble_StringHelper, random, 1);
BENCHMARK_CAPTURE(BM_stringTodouble_FromChars, engineering, 0);
BENCHMARK_CAPTURE(BM_stringTodouble_FromChars, random, 1);
BENCHMARK_CAPTURE(BM_stringTodouble_FastFloat, engineering, 0);
BENCHMARK_CAPTURE(BM_stringTodouble_FastFloat, random, 1);
BENCHMARK_CAPTURE(BM_stringTodouble_Strtod, engineering, 0);
BENCHMARK_CAPTURE(BM_stringTodouble_Strtod, random, 1);
BENCHMARK_CAPTURE(BM_stringTodouble_Istringstream, engineering, 0);
BENCHMARK_CAPTURE(BM_stringTodouble_Istringstream, random, 1);

// The int and long parsers all read the same texts, so their figures can be compared with each
// other.
void BM_string2int_StringHelper(benchmark::State& state) { parseOver(state, integerTexts(), &StringHelper::string2int); }
void BM_string2int_FromChars(benchmark::State& state) { parseOver(state, integerTexts(), &intFromChars); }
void BM_string2int_Atoi(benchmark::State& state) { parseOver(state, integerTexts(), &atoiOf); }
void BM_string2int_Strtol(benchmark::State& state) { parseOver(state, integerTexts(), &strtolOf); }
void BM_string2long_StringHelper(benchmark::State& state) {
  parseOver(state, integerTexts(), &StringHelper::string2long);
}
void BM_string2long_FromChars(benchmark::State& state) { parseOver(state, integerTexts(), &longFromChars); }
void BM_string2long_Strtol(benchmark::State& state) { parseOver(state, integerTexts(), &strtolOf); }
BENCHMARK(BM_string2int_StringHelper);
BENCHMARK(BM_string2int_FromChars);
BENCHMARK(BM_string2int_Atoi);
BENCHMARK(BM_string2int_Strtol);
BENCHMARK(BM_string2long_StringHelper);
BENCHMARK(BM_string2long_FromChars);
BENCHMARK(BM_string2long_Strtol);

// ---- int2String, long2String -------------------------------------------------

template <typename T>
std::size_t digitsWritten(const std::vector<T>& values) {
  // Counts the minus sign as well: -42 adds 3. std::to_string provides the lengths for all
  // formatters, outside the timed loop.
  std::size_t n = 0;
  for (T v : values) n += std::to_string(v).size();
  return n;
}

void BM_int2String_StringHelper(benchmark::State& state) {
  runOver(state, ints(), [](int v) { return StringHelper::int2String(v); }, digitsWritten(ints()));
}
void BM_int2String_ToChars(benchmark::State& state) {
  runOver(state, ints(), [](int v) {
    // The longest int text, -2147483648, has 11 characters, or 12 with the zero that snprintf adds
    // below.
    char buffer[16];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
  }, digitsWritten(ints()));
}
void BM_int2String_ToString(benchmark::State& state) {
  // Already returns a std::string, so unlike the buffer versions it needs no extra step.
  runOver(state, ints(), [](int v) { return std::to_string(v); }, digitsWritten(ints()));
}
void BM_int2String_Snprintf(benchmark::State& state) {
  runOver(state, ints(), [](int v) {
    char buffer[16];
    const int n = std::snprintf(buffer, sizeof buffer, "%d", v);
    return std::string(buffer, static_cast<std::size_t>(n));
  }, digitsWritten(ints()));
}
void BM_int2String_Ostringstream(benchmark::State& state) {
  runOver(state, ints(), [](int v) {
    std::ostringstream out;
    out << v;
    return out.str();
  }, digitsWritten(ints()));
}
void BM_int2String_Fmt(benchmark::State& state) {
  runOver(state, ints(), [](int v) {
    // format_int keeps the digits in a buffer of its own, so f must live until the string has been
    // made from it.
    const fmt::format_int f(v);
    return std::string(f.data(), f.size());
  }, digitsWritten(ints()));
}
void BM_long2String_StringHelper(benchmark::State& state) {
  runOver(state, longs(), [](long v) { return StringHelper::long2String(v); }, digitsWritten(longs()));
}
void BM_long2String_ToChars(benchmark::State& state) {
  runOver(state, longs(), [](long v) {
    // The longest 64-bit value, -9223372036854775808, takes 20 characters, or 21 with snprintf's
    // terminating zero.
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
  }, digitsWritten(longs()));
}
void BM_long2String_Snprintf(benchmark::State& state) {
  runOver(state, longs(), [](long v) {
    char buffer[24];
    const int n = std::snprintf(buffer, sizeof buffer, "%ld", v);
    return std::string(buffer, static_cast<std::size_t>(n));
  }, digitsWritten(longs()));
}
void BM_long2String_Fmt(benchmark::State& state) {
  runOver(state, longs(), [](long v) {
    const fmt::format_int f(v);
    return std::string(f.data(), f.size());
  }, digitsWritten(longs()));
}
BENCHMARK(BM_int2String_StringHelper);
BENCHMARK(BM_int2String_ToChars);
BENCHMARK(BM_int2String_ToString);
BENCHMARK(BM_int2String_Snprintf);
BENCHMARK(BM_int2String_Ostringstream);
BENCHMARK(BM_int2String_Fmt);
BENCHMARK(BM_long2String_StringHelper);
BENCHMARK(BM_long2String_ToChars);
BENCHMARK(BM_long2String_Snprintf);
BENCHMARK(BM_long2String_Fmt);

}  // namespace
