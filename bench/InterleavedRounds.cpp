#include "InterleavedRounds.h"

#include <algorithm>

namespace {

double Median(std::vector<double> values)
{
  if (values.empty())
    return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  if (values.size() % 2 == 1)
    return *middle;
  return (*middle + *std::max_element(values.begin(), middle)) / 2;
}

} // namespace

bool StartBenchmarks(int& argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  return !benchmark::ReportUnrecognizedArguments(argc, argv);
}

void RunBenchmarks()
{
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}

bool TInterleavedRounds::Round(benchmark::State& state, const TSide& measured, const TSide& yardstick)
{
  const bool measuredFirst = FMeasured.size() % 2 == 0;
  double first = (measuredFirst ? measured : yardstick)();
  double second = first < 0 ? -1 : (measuredFirst ? yardstick : measured)();
  if (first < 0 || second < 0)
    return false;
  if (!measuredFirst)
    std::swap(first, second);
  FMeasured.push_back(first);
  FYardstick.push_back(second);
  state.SetIterationTime(first + second);
  return true;
}

void TInterleavedRounds::Run(benchmark::State& state, const TSide& measured, const TSide& yardstick)
{
  for (auto _ : state)
    if (!Round(state, measured, yardstick))
      break;
}

double TInterleavedRounds::MedianRatio() const
{
  std::vector<double> ratios;
  for (size_t i = 0; i < FMeasured.size(); ++i)
    if (FYardstick[i] > 0)
      ratios.push_back(FMeasured[i] / FYardstick[i]);
  return Median(ratios);
}

double TInterleavedRounds::MedianMeasured() const { return Median(FMeasured); }

double TInterleavedRounds::MedianYardstick() const { return Median(FYardstick); }
