// Start-up to the first window shown, offscreen, in the dark theme beside the light theme: the
// same program in two homes whose settings choose the one or the other theme, started
// interleaved round by round. The themes share one style path, so the dark one should cost
// nothing extra: prints the median of the rounds' ratios; the goal is at most 1.1.
//
//   build/bin/deverir-bench-theme-startup [--benchmark_...]
#include "BenchHome.h"
#include "InterleavedRounds.h"

#include "core/DeverirOptions.h"
#include "platform/DeverirRegistry.h"

#include <QCoreApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int RoundCount = 20;

TInterleavedRounds Rounds;

// Stores the theme in the home's settings, as the options dialog does.
bool ChooseTheme(const TBenchHome& home, const QString& theme)
{
  const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", home.ConfigFolder().toLocal8Bit());
  TDeverirRegistry reg;
  const bool stored = reg.OpenKey(ProductKey, true) && reg.WriteString(u"DeverirTheme"_s, theme);
  qputenv("XDG_CONFIG_HOME", saved);
  return stored;
}

void DarkThemeBesideLightTheme(benchmark::State& state)
{
  const TBenchHome dark;
  const TBenchHome light;
  if (!ChooseTheme(dark, u"themeDark"_s) || !ChooseTheme(light, u"themeWindows"_s)) {
    state.SkipWithError("the theme could not be stored");
    return;
  }
  const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(u"deverir-dravent"_s);
  Rounds.Run(
    state, [&] { return dark.TimeToFirstWindow(program, state); },
    [&] { return light.TimeToFirstWindow(program, state); });
}

BENCHMARK(DarkThemeBesideLightTheme)
  ->Name("StartupToFirstWindow/dark-beside-light-theme")
  ->Apply(InterleavedTiming)
  ->Iterations(RoundCount);

} // namespace

int main(int argc, char** argv)
{
  QCoreApplication application(argc, argv);
  if (!StartBenchmarks(argc, argv))
    return 1;
  RunBenchmarks();
  if (Rounds.Rounds() > 0)
    std::printf("start-up to first window, medians of %d interleaved rounds: dark theme %.1f ms, light theme %.1f ms, "
                "ratio %.2f (goal <= 1.1)\n",
                Rounds.Rounds(), Rounds.MedianMeasured() * 1000, Rounds.MedianYardstick() * 1000, Rounds.MedianRatio());
  return 0;
}
