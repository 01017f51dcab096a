// Data profiling in the database on SQLite and, with scripts/with-test-servers.sh, on PostgreSQL
// and MariaDB: each column's figures and distribution equal what hand-written SQL and a count by
// hand give on the same table (NULLs, a quote in a text, dates by month), a query as the source,
// a source whose text binds values (quotes and SQL in them staying values), and the profiler's
// states: every column completed, a column the source lacks in error, and a
// stop before the columns ran leaving them stopped. Each value lies in the one bar that counted
// it: numbers on the bins' edges, dates at months' ends.
#include "query/EngineDataProfiling.h"

#include "support/TestServers.h"

#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <iterator>
#include <map>

using namespace Qt::StringLiterals;

namespace {

struct TKind {
  Engine::TConnectionKind Kind;
  const char* Name;
};

constexpr int GenerousMs = 30000;

class EngineDataProfilingTest : public ::testing::TestWithParam<TKind> {
protected:
  void SetUp() override
  {
    if (GetParam().Kind == Engine::TConnectionKind::Sqlite) {
      ASSERT_TRUE(FFolder.isValid());
      FSettings = Engine::SqliteConnection(FFolder.filePath(u"profile.sqlite"_s));
      FSettings.Database = FSettings.DatabasePath;
    } else if (!TestServerSettings(GetParam().Kind, FSettings)) {
      GTEST_SKIP() << "no test server: set " << TestServerVariable(GetParam().Kind)
                   << " (scripts/with-test-servers.sh) to check this kind";
    }
    FConnection = u"data-profiling-%1"_s.arg(QString::fromUtf8(GetParam().Name));
    Direct(u"DROP TABLE IF EXISTS profile_items"_s);
    Direct(u"CREATE TABLE profile_items (id INTEGER PRIMARY KEY, amount DOUBLE PRECISION, name VARCHAR(40), "
           "made DATE)"_s);
    const char* names[] = {"tea", "O'Brien", "coffee", "tea"};
    for (int i = 1; i <= 30; ++i)
      Direct(u"INSERT INTO profile_items VALUES (?, ?, ?, ?)"_s,
             {i, i % 7 == 0 ? QVariant() : QVariant(i * 1.5 - 10),
              i % 5 == 0 ? QVariant() : QVariant(QString::fromUtf8(names[i % 4])),
              i % 6 == 0 ? QVariant() : QVariant(u"2026-0%1-1%2"_s.arg(1 + i % 3).arg(i % 9))});
    ASSERT_TRUE(FExecutor->Open(FSettings).isEmpty());
  }

  void TearDown() override
  {
    FExecutor->Close();
    if (QSqlDatabase::contains(FConnection)) {
      Direct(u"DROP TABLE IF EXISTS profile_items"_s);
      QSqlDatabase::database(FConnection).close();
      QSqlDatabase::removeDatabase(FConnection);
    }
  }

  QStringList Direct(const QString& sql, const QVariantList& values = {})
  {
    return DirectRows(FConnection, FSettings, sql, values);
  }

  Engine::TColumnProfile Profile(const Engine::TProfileSource& from, const Engine::TDatasetColumn& column,
                                 int32_t topValues = 10)
  {
    Engine::TColumnProfile profile;
    const QString error = FExecutor->Run([&](QSqlDatabase& database) {
      return Engine::ProfileColumn(database, GetParam().Kind, from, column, {4, topValues}, profile);
    });
    EXPECT_EQ(error, QString()) << column.Name.toStdString();
    return profile;
  }

  QTemporaryDir FFolder;
  Engine::TConnectionSettings FSettings;
  QString FConnection;
  std::shared_ptr<Engine::TConnectionExecutor> FExecutor = std::make_shared<Engine::TConnectionExecutor>();
};

TEST_P(EngineDataProfilingTest, FiguresAndDistributionsEqualHandWrittenAggregates)
{
  const QString from = Engine::ProfileSource({{}, u"profile_items"_s, {}}, GetParam().Kind);
  const Engine::TDatasetColumn columns[] = {
    {u"amount"_s, DatasetFieldTypeDouble},
    {u"name"_s, DatasetFieldTypeString},
    {u"made"_s, DatasetFieldTypeDate},
  };
  for (const Engine::TDatasetColumn& column : columns) {
    const Engine::TColumnProfile profile = Profile(from, column, 2);
    const QStringList figures = Direct(u"SELECT COUNT(*), COUNT(%1), COUNT(DISTINCT %1) FROM profile_items"_s.arg(column.Name))
                                  .value(0)
                                  .split(u'|');
    EXPECT_EQ(profile.Rows, figures.value(0).toLongLong()) << column.Name.toStdString();
    EXPECT_EQ(profile.Rows - profile.Nulls, figures.value(1).toLongLong()) << column.Name.toStdString();
    EXPECT_EQ(profile.Distinct, figures.value(2).toLongLong()) << column.Name.toStdString();
    const QStringList bounds =
      Direct(u"SELECT MIN(%1), MAX(%1) FROM profile_items"_s.arg(column.Name)).value(0).split(u'|');
    EXPECT_EQ(profile.Min.toString().left(10), bounds.value(0).left(10)) << column.Name.toStdString();
    EXPECT_EQ(profile.Max.toString().left(10), bounds.value(1).left(10)) << column.Name.toStdString();
  }

  // Numbers: the mean, and four equal bins from the smallest to the largest value counted by hand.
  const Engine::TColumnProfile amount = Profile(from, columns[0]);
  ASSERT_TRUE(amount.Mean.has_value());
  EXPECT_NEAR(*amount.Mean, Direct(u"SELECT AVG(amount) FROM profile_items"_s).value(0).toDouble(), 1e-9);
  QList<int64_t> byHand(4, 0);
  const double low = amount.Min.toDouble();
  const double width = (amount.Max.toDouble() - low) / 4;
  for (const QString& value : Direct(u"SELECT amount FROM profile_items WHERE amount IS NOT NULL"_s))
    ++byHand[std::min(3, int((value.toDouble() - low) / width))];
  QList<int64_t> counted;
  for (const Engine::TProfileBin& bin : amount.Bins)
    counted.append(bin.Count);
  EXPECT_EQ(counted, byHand);
  EXPECT_DOUBLE_EQ(amount.Bins.last().Upper.toDouble(), amount.Max.toDouble());

  // Texts: the most frequent first, ties by the text, bound to the number asked for.
  const Engine::TColumnProfile name = Profile(from, columns[1], 2);
  QStringList top;
  for (const Engine::TProfileBin& bin : name.Bins)
    top.append(u"%1|%2"_s.arg(bin.Label).arg(bin.Count));
  EXPECT_EQ(top, Direct(u"SELECT name, COUNT(*) FROM profile_items WHERE name IS NOT NULL GROUP BY name "
                        "ORDER BY COUNT(*) DESC, name LIMIT 2"_s));

  // Dates by year and month, counted by hand from the stored dates.
  const Engine::TColumnProfile made = Profile(from, columns[2]);
  std::map<QString, int64_t> months;
  for (const QString& value : Direct(u"SELECT made FROM profile_items WHERE made IS NOT NULL"_s))
    ++months[value.left(7)];
  std::map<QString, int64_t> profiled;
  for (const Engine::TProfileBin& bin : made.Bins)
    profiled[bin.Label] = bin.Count;
  EXPECT_EQ(profiled, months);
}

TEST_P(EngineDataProfilingTest, AQueryIsProfiledAsASubquery)
{
  const QString from =
    Engine::ProfileSource({{}, {}, u"SELECT id, name FROM profile_items WHERE id <= 10"_s}, GetParam().Kind);
  const Engine::TColumnProfile id = Profile(from, {u"id"_s, DatasetFieldTypeInt});
  EXPECT_EQ(id.Rows, 10);
  EXPECT_EQ(id.Min.toLongLong(), 1);
  EXPECT_EQ(id.Max.toLongLong(), 10);
  EXPECT_DOUBLE_EQ(id.Mean.value_or(0), 5.5);
  int64_t binned = 0;
  for (const Engine::TProfileBin& bin : id.Bins)
    binned += bin.Count;
  EXPECT_EQ(binned, 10);
}

TEST_P(EngineDataProfilingTest, ASourceThatBindsValuesKeepsThemBoundInEveryStatement)
{
  // The source's values come before the bins' bounds of numbers and after the texts' limit: the
  // figures and the distributions equal the same statements written by hand with the same values.
  const QString rows = u"SELECT * FROM profile_items WHERE name = ? OR amount > ?"_s;
  struct TCase {
    const char* Name;
    QString Value;
  };
  const TCase cases[] = {
    {"a quote", u"O'Brien"_s},
    {"a condition", u"tea' OR '1'='1"_s},
    {"a statement", u"x'); DROP TABLE profile_items; --"_s},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QVariantList values{c.Value, 20.0};
    const Engine::TProfileSource from(u"("_s + rows + u") AS bound"_s, values);
    const Engine::TColumnProfile amount = Profile(from, {u"amount"_s, DatasetFieldTypeDouble});
    const Engine::TColumnProfile name = Profile(from, {u"name"_s, DatasetFieldTypeString}, 2);
    const QStringList figures =
      Direct(u"SELECT COUNT(*), COUNT(amount), COUNT(DISTINCT name) FROM ("_s + rows + u") AS bound"_s, values)
        .value(0)
        .split(u'|');
    EXPECT_EQ(amount.Rows, figures.value(0).toLongLong());
    EXPECT_EQ(amount.Rows - amount.Nulls, figures.value(1).toLongLong());
    EXPECT_EQ(name.Distinct, figures.value(2).toLongLong());
    int64_t binned = 0;
    for (const Engine::TProfileBin& bin : amount.Bins)
      binned += bin.Count;
    EXPECT_EQ(binned, amount.Rows - amount.Nulls);
    QStringList top;
    for (const Engine::TProfileBin& bin : name.Bins)
      top.append(u"%1|%2"_s.arg(bin.Label).arg(bin.Count));
    EXPECT_EQ(top, Direct(u"SELECT name, COUNT(*) FROM ("_s + rows +
                            u") AS bound WHERE name IS NOT NULL GROUP BY name ORDER BY COUNT(*) DESC, name LIMIT 2"_s,
                          values));
  }
  // Only the quoted name matched a name; the table is whole.
  EXPECT_EQ(Direct(u"SELECT COUNT(*) FROM profile_items"_s), QStringList{u"30"_s});
}

TEST_P(EngineDataProfilingTest, TheProfilerEndsEveryColumnCompletedInErrorOrStopped)
{
  const QString from = Engine::ProfileSource({{}, u"profile_items"_s, {}}, GetParam().Kind);
  const QList<Engine::TDatasetColumn> columns = {
    {u"id"_s, DatasetFieldTypeInt}, {u"missing"_s, DatasetFieldTypeString}, {u"name"_s, DatasetFieldTypeString}};
  {
    std::atomic<int> told{0};
    Engine::TDataProfiler profiler(FExecutor, from, columns);
    profiler.OnColumnState = [&told](int32_t, Engine::TProfileState) { ++told; };
    profiler.Start();
    ASSERT_TRUE(profiler.Wait(GenerousMs));
    EXPECT_EQ(profiler.State(0), Engine::TProfileState::Completed);
    EXPECT_EQ(profiler.State(1), Engine::TProfileState::Error);
    EXPECT_FALSE(profiler.Error(1).isEmpty());
    EXPECT_EQ(profiler.Profile(1), std::nullopt);
    EXPECT_EQ(profiler.State(2), Engine::TProfileState::Completed);
    EXPECT_EQ(profiler.Profile(2)->Rows, 30);
    EXPECT_EQ(told.load(), 3);
  }
  // Held behind other work, the columns are taken off the queue by a stop and never run.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  FExecutor->Post([released](QSqlDatabase&) {
    released.wait();
    return QString();
  });
  Engine::TDataProfiler profiler(FExecutor, from, columns);
  profiler.Start();
  profiler.Stop();
  release.set_value();
  ASSERT_TRUE(profiler.Wait(GenerousMs));
  for (int32_t column = 0; column < profiler.ColumnCount(); ++column)
    EXPECT_EQ(profiler.State(column), Engine::TProfileState::Stopped) << column;
}

// A bar of a distribution holds the values it counted and no other: a number on an edge between
// two bins in the one it opens, the largest value in the last bin, a date in its year and month,
// whatever the text the rows show; so the rows a spotlighted bar marks are as many as it counts.
TEST_P(EngineDataProfilingTest, EachValueFallsInTheOneBarThatCountedIt)
{
  Direct(u"DROP TABLE IF EXISTS profile_edges"_s);
  const auto dropped = qScopeGuard([this] { Direct(u"DROP TABLE IF EXISTS profile_edges"_s); });
  Direct(u"CREATE TABLE profile_edges (id INTEGER PRIMARY KEY, amount DOUBLE PRECISION, made DATE)"_s);
  // Four bins of 25 from 0 to 100; months on both sides of a year's and of months' ends.
  const QVariant amounts[] = {0.0, 24.999, 25.0, 49.5, 50.0, 75.0, 99.99, 100.0, QVariant()};
  const QVariant dates[] = {u"2025-12-31"_s, u"2026-01-01"_s, u"2026-01-31"_s, u"2026-02-01"_s, u"2026-02-28"_s,
                            u"2026-03-01"_s, QVariant(), u"2026-03-31"_s, u"2026-01-15"_s};
  for (int i = 0; i < int(std::size(amounts)); ++i)
    Direct(u"INSERT INTO profile_edges VALUES (?, ?, ?)"_s, {i + 1, amounts[i], dates[i]});
  const QString from = Engine::ProfileSource({{}, u"profile_edges"_s, {}}, GetParam().Kind);
  const Engine::TColumnProfile amount = Profile(from, {u"amount"_s, DatasetFieldTypeDouble});
  const Engine::TColumnProfile made = Profile(from, {u"made"_s, DatasetFieldTypeDate});
  ASSERT_EQ(amount.Bins.size(), 4);

  struct TCase {
    const char* Name;
    QString Text;
    int Bin; // -1: none
  };
  const TCase numbers[] = {
    {"the smallest value", u"0"_s, 0},         {"just below an edge", u"24.999"_s, 0},
    {"on the first edge", u"25"_s, 1},          {"on the middle edge", u"50"_s, 2},
    {"on the last inner edge", u"75"_s, 3},     {"the largest value", u"100"_s, 3},
    {"above the range", u"100.5"_s, -1},        {"below the range", u"-0.5"_s, -1},
    {"no number", u"twelve"_s, -1},             {"an empty text", QString(), -1},
  };
  for (const TCase& c : numbers)
    for (int bin = 0; bin < amount.Bins.size(); ++bin)
      EXPECT_EQ(Engine::ProfileBinHolds(amount, bin, c.Text), bin == c.Bin) << c.Name << ", bin " << bin;
  struct TDateCase {
    const char* Name;
    QString Text;
    QString Month; // empty: none
  };
  const TDateCase days[] = {
    {"a year's last day", u"2025-12-31"_s, u"2025-12"_s},
    {"the next year's first", u"2026-01-01"_s, u"2026-01"_s},
    {"a month's last day", u"2026-01-31"_s, u"2026-01"_s},
    {"the next month's first", u"2026-02-01"_s, u"2026-02"_s},
    {"a month's last second", u"2026-02-28T23:59:59"_s, u"2026-02"_s},
    {"a month the rows lack", u"2026-04-01"_s, QString()},
    {"no date", u"31.01.2026"_s, QString()},
  };
  for (const TDateCase& c : days)
    for (int bin = 0; bin < made.Bins.size(); ++bin)
      EXPECT_EQ(Engine::ProfileBinHolds(made, bin, c.Text), made.Bins.at(bin).Label == c.Month)
        << c.Name << ", " << made.Bins.at(bin).Label.toStdString();

  // The stored values as the rows show them: each in one bar, as many in each as it counted.
  for (const Engine::TColumnProfile* profile : {&amount, &made}) {
    const QStringList values =
      Direct(u"SELECT %1 FROM profile_edges WHERE %1 IS NOT NULL"_s.arg(profile->Column));
    QList<int64_t> held(profile->Bins.size(), 0);
    for (const QString& value : values) {
      int bars = 0;
      for (int bin = 0; bin < profile->Bins.size(); ++bin)
        if (Engine::ProfileBinHolds(*profile, bin, value)) {
          ++held[bin];
          ++bars;
        }
      EXPECT_EQ(bars, 1) << value.toStdString();
    }
    QList<int64_t> counted;
    for (const Engine::TProfileBin& bin : profile->Bins)
      counted.append(bin.Count);
    EXPECT_EQ(held, counted) << profile->Column.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, EngineDataProfilingTest,
                         ::testing::Values(TKind{Engine::TConnectionKind::Sqlite, "sqlite"},
                                           TKind{Engine::TConnectionKind::PostgreSql, "postgresql"},
                                           TKind{Engine::TConnectionKind::MySql, "mariadb"}),
                         [](const ::testing::TestParamInfo<TKind>& info) { return std::string(info.param.Name); });

} // namespace
