// Typing into the combo box's search list over 50,000 items, key by key ("o", "or", "ord", …
// then back with Backspace), beside a QSortFilterProxyModel with a case-insensitive fixed-string
// filter over a QStringListModel of the same texts. The two run interleaved, round by round;
// prints the median of the rounds' ratios per key; the goal is at most 1.5 times the proxy.
//
//   build/bin/deverir-bench-combo-filter [--benchmark_...]
#include "InterleavedRounds.h"

#include "widgets/DeverirComboBoxItems.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSortFilterProxyModel>
#include <QStringListModel>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int ItemCount = 50000;
TInterleavedRounds Rounds;
int KeysPerRound = 0;

const char* const Words[] = {"Orders", "Customers", "Products", "Regions", "Invoices", "Shipments", "Returns"};

QStringList ItemTexts()
{
  QStringList texts;
  texts.reserve(ItemCount);
  for (int i = 0; i < ItemCount; ++i)
    texts.append(
      u"%1 %2 %3"_s.arg(QString::fromLatin1(Words[i % 7])).arg(i).arg(QString::fromLatin1(Words[(i / 7) % 7])));
  return texts;
}

// What the search list is filtered by after each key: typing "order 12", then erasing it.
QStringList Keystrokes()
{
  const QString typed = u"order 12"_s;
  QStringList filters;
  for (int i = 1; i <= typed.size(); ++i)
    filters.append(typed.left(i));
  for (int i = typed.size() - 1; i >= 0; --i)
    filters.append(typed.left(i));
  return filters;
}

void ComboBesideProxy(benchmark::State& state)
{
  const QStringList texts = ItemTexts();
  const QStringList keys = Keystrokes();
  KeysPerRound = int(keys.size());

  TDeverirComboBoxItems items;
  for (const QString& text : texts)
    items.Add(text);
  TDeverirComboSearchModel search(&items);

  QStringListModel source(texts);
  QSortFilterProxyModel proxy;
  proxy.setSourceModel(&source);
  proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);

  const auto combo = [&] {
    QElapsedTimer clock;
    clock.start();
    for (const QString& key : keys) {
      search.SetFilter(key);
      benchmark::DoNotOptimize(search.rowCount());
    }
    return SecondsSince(clock);
  };
  const auto yardstick = [&] {
    QElapsedTimer clock;
    clock.start();
    for (const QString& key : keys) {
      proxy.setFilterFixedString(key);
      benchmark::DoNotOptimize(proxy.rowCount());
    }
    return SecondsSince(clock);
  };
  Rounds.Run(state, combo, yardstick);
}

BENCHMARK(ComboBesideProxy)->Name("ComboFilter/search-list-beside-proxy")->Apply(InterleavedTiming)->MinTime(3);

} // namespace

int main(int argc, char** argv)
{
  QCoreApplication application(argc, argv);
  if (!StartBenchmarks(argc, argv))
    return 1;
  RunBenchmarks();
  if (Rounds.Rounds() > 0) {
    const double ratio = Rounds.MedianRatio();
    std::printf("type-to-filter over %d items, medians of %d interleaved rounds of %d keys: search list %.2f ms per "
                "key, proxy %.2f ms per key, ratio %.2f (goal at most 1.50)%s\n",
                ItemCount, Rounds.Rounds(), KeysPerRound, Rounds.MedianMeasured() * 1000 / KeysPerRound,
                Rounds.MedianYardstick() * 1000 / KeysPerRound, ratio, ratio <= 1.5 ? "" : " - over the goal");
  }
  return 0;
}
