// currTimeStr and dateTo: one clock reading, one breakdown, the shaping.
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DCORVANT_BUILD_BENCH=ON
//   cmake --build build-bench --target corvant_bench
//   build-bench/bench/corvant_bench --benchmark_filter="currTimeStr|dateTo"
#include <benchmark/benchmark.h>

#include <string>

#include "string_helper/StringHelper.h"

namespace {

using CorvantSpace::StringHelper;

void BM_currTimeStr(benchmark::State& state) {
  const int selector = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::string text = StringHelper::currTimeStr(selector);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_currTimeStr)->DenseRange(0, 7);

void BM_dateTo(benchmark::State& state) {
  const int days = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::string text = StringHelper::dateTo(days);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_dateTo)->Arg(0)->Arg(30)->Arg(-24855)->Arg(1000000);

}  // namespace
