// Micro-benchmarks of the hot services and of one problem block, so that a
// regression in one of them shows by itself.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "generator/catalogue.h"
#include "generator/layout.h"
#include "generator/state.h"
#include "services/arithmetic/arithmetic.h"
#include "services/channels/channels.h"
#include "services/host/host_files.h"
#include "services/text/number_text.h"
#include "services/text/picture.h"
#include "discarding_host.h"

namespace quadsheets {
namespace {

// The key values of a run: hundredths from -9.82 to 9.82, as singles.
std::vector<Extended> KeyValues() {
  std::vector<Extended> values;
  for (int hundredths = -982; hundredths <= 982; hundredths += 7) {
    values.push_back(Widen(Narrow(Extended(hundredths) / Extended(100))));
  }
  return values;
}

void BM_PictureTextKeyValue(benchmark::State& bench) {
  std::vector<Extended> values = KeyValues();
  std::size_t i = 0;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(PictureText(kKeyPicture, values[i]));
    if (++i == values.size()) i = 0;
  }
}
BENCHMARK(BM_PictureTextKeyValue);

void BM_ValueTextCoefficient(benchmark::State& bench) {
  int n = 0;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(ValueText(Extended(n)));
    n = (n + 1) % 100;
  }
}
BENCHMARK(BM_ValueTextCoefficient);

void BM_ValueTextFraction(benchmark::State& bench) {
  std::vector<Extended> values = KeyValues();
  std::size_t i = 0;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(ValueText(values[i]));
    if (++i == values.size()) i = 0;
  }
}
BENCHMARK(BM_ValueTextFraction);

// Problem 7 (three draws, two roots) on the ten sheets of a set.
void BM_ProblemBlock(benchmark::State& bench) {
  DiscardingHost host;
  UseHostFiles(&host);
  state.KeyFormat = kKeyPicture;
  OpenOutput("KEY", kKeyChannel, 128);
  for (std::int16_t channel = 1; channel <= 10; ++channel) OpenOutput("SHEET", channel, 128);
  for (auto _ : bench) RunProblemBlock(kProblemCatalogue[6], false);
  CloseAll();
  UseHostFiles(nullptr);
}
BENCHMARK(BM_ProblemBlock);

}  // namespace
}  // namespace quadsheets

int main(int argc, char** argv) {
  quadsheets::EstablishArithmetic();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
