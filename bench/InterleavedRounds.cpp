/*
 * Times two callables in alternation and keeps their seconds in two vectors that grow together, so
 * one index in both means one round. Run drives Round, first once per Google Benchmark iteration
 * and then by itself until enough rounds exist, and the medians are worked out from the vectors on
 * request. StartBenchmarks has to precede RunBenchmarks, and the medians are complete once
 * RunBenchmarks returns.
 */
#include "InterleavedRounds.h"

#include <QDir>

#include <sched.h>

#include <algorithm>
#include <cstdio>

double Median(std::vector<double> values)
{
  if (values.empty())
    return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  if (values.size() % 2 == 1)
    return *middle;
  // With an even count, middle holds the upper of the two central values and nth_element has left
  // nothing larger before it, so the largest of that front part is the lower one: {4, 1, 3, 2}
  // gives (3 + 2) / 2 = 2.5.
  return (*middle + *std::max_element(values.begin(), middle)) / 2;
}

void PinProcessToOneCpu()
{
  const int cpu = sched_getcpu();
  bool pinned = cpu >= 0;
  cpu_set_t one;
  CPU_ZERO(&one);
  if (pinned)
    CPU_SET(cpu, &one);
  // Each thread has its own mask; threads started later take their starter's.
  const QStringList threads = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& thread : threads)
    pinned = pinned && sched_setaffinity(thread.toInt(), sizeof(one), &one) == 0;
  if (!pinned)
    std::fprintf(stderr, "the threads could not be pinned to one CPU: the sides may run on CPUs of different speeds\n");
}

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

double TInterleavedRounds::Round(const TSide& measured, const TSide& yardstick)
{
  // The parity counts completed rounds only, since a failed round stores nothing.
  const bool measuredFirst = FMeasured.size() % 2 == 0;
  double first = (measuredFirst ? measured : yardstick)();
  double second = first < 0 ? -1 : (measuredFirst ? yardstick : measured)();
  if (first < 0 || second < 0)
    return -1;
  // Undoes the alternation, so that first is the measured side from here on.
  if (!measuredFirst)
    std::swap(first, second);
  FMeasured.push_back(first);
  FYardstick.push_back(second);
  return first + second;
}

void TInterleavedRounds::Run(benchmark::State& state, const TSide& measured, const TSide& yardstick)
{
  bool failed = false;
  for (auto _ : state) {
    const double seconds = Round(measured, yardstick);
    failed = seconds < 0;
    if (failed)
      break;
    state.SetIterationTime(seconds);
  }
  // The rounds beyond the benchmark's own iterations count only in the medians.
  while (!failed && Rounds() < MinimumRounds)
    failed = Round(measured, yardstick) < 0;
}

double TInterleavedRounds::MedianRatio() const
{
  std::vector<double> ratios;
  // A yardstick time of zero gives no ratio, so that round is left out here but still counts in
  // the other medians.
  for (size_t i = 0; i < FMeasured.size(); ++i)
    if (FYardstick[i] > 0)
      ratios.push_back(FMeasured[i] / FYardstick[i]);
  return Median(ratios);
}

double TInterleavedRounds::MedianMeasured() const { return Median(FMeasured); }

double TInterleavedRounds::MedianYardstick() const { return Median(FYardstick); }
