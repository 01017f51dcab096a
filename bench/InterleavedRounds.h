// The two sides of a benchmark that prints a ratio, measured interleaved: each round runs both
// sides once, the measured side first in even rounds and the yardstick first in odd ones, and
// the ratio printed is the median of the rounds' own ratios. A change of the machine's load
// then meets both sides of a round alike, and a few disturbed rounds do not move the median,
// where the ratio of two means taken one after the other would follow the drift.
//
// Use: one Google Benchmark function, registered with InterleavedTiming, sets up both sides and
// calls Run; main prints the medians once the benchmarks have run.
#pragma once

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

// The seconds a started clock has run.
inline double SecondsSince(const QElapsedTimer& clock) { return static_cast<double>(clock.nsecsElapsed()) / 1e9; }
// The middle value, or the mean of the two middle ones; 0 for none.
double Median(std::vector<double> values);

// Pins every thread of the process, and the threads it starts later, to the CPU the caller runs
// on: for benchmarks whose sides run on different threads (an engine's executor beside the
// calling thread), so that both sides run on the same CPU whatever speed each CPU of the machine
// has. Says so on stderr when the system refused.
void PinProcessToOneCpu();

// Gives Google Benchmark its arguments; false after a message when one is unknown.
bool StartBenchmarks(int& argc, char** argv);
// Runs the benchmarks the arguments select, and ends.
void RunBenchmarks();

// The timing of a benchmark of rounds: the rounds' own times, in milliseconds.
inline void InterleavedTiming(benchmark::internal::Benchmark* benchmark)
{
  benchmark->UseManualTime()->Unit(benchmark::kMillisecond);
}

class TInterleavedRounds {
public:
  // Runs a side once: its seconds, or a negative number when it failed (after saying why
  // through the state).
  using TSide = std::function<double()>;

  // The fewest rounds whose medians are printed: a round longer than the benchmark's minimum
  // time would otherwise be the only one.
  static constexpr int MinimumRounds = 5;

  // The benchmark's loop: a round per iteration, until a side fails; then more rounds until there
  // are MinimumRounds. A round's time is both sides' together.
  void Run(benchmark::State& state, const TSide& measured, const TSide& yardstick);

  int Rounds() const { return static_cast<int>(FMeasured.size()); }
  // Medians over the rounds; 0 before any round.
  double MedianRatio() const;
  double MedianMeasured() const;
  double MedianYardstick() const;

private:
  // Both sides once: the round's seconds, or a negative number when a side failed.
  double Round(const TSide& measured, const TSide& yardstick);

  std::vector<double> FMeasured;
  std::vector<double> FYardstick;
};
