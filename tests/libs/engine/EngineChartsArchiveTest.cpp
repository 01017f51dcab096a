// Archive snapshots written straight from a live SQLite source: every row and value of a large
// table, the sampling left out, and a failed snapshot that leaves the archive as it was.
#include "EngineChartsArchive.h"
#include "OrdersDatabase.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

using EngineChartsArchiveTest = OrdersDatabase;

// Far more rows than a preview page or a statement's batch holds.
constexpr int ManyRows = 30000;

Engine::TChartSource ArchivedTable(const QString& table, const QString& dataSource)
{
  Engine::TChartSource source;
  source.Table = table;
  source.DataSource = dataSource;
  return source;
}

QByteArray FileBytes(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(EngineChartsArchiveTest, ASnapshotOfManyPagesHoldsEveryRowAndValueExactly)
{
  // Integers, reals, texts with quotes and line breaks, blobs and NULLs in every column.
  Exec("CREATE TABLE many AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
       "SELECT i AS id, CASE WHEN i % 97 = 0 THEN NULL ELSE i * 1.25 END AS amount, "
       "CASE WHEN i % 89 = 0 THEN NULL ELSE 'user ''' || i || char(10) || 'example.com' END AS note, "
       "CASE WHEN i % 83 = 0 THEN NULL ELSE randomblob(i % 40 + 1) END AS data FROM n");
  const QString archive = FFolder.filePath(u"Archives/snapshot.sqlite"_s);
  Engine::TChartSource source = ArchivedTable(u"many"_s, u"Many \"orders\""_s);
  // A sampled source is archived whole: the archived one samples as the live one does.
  source.Sampling.Mode = Engine::TChartSampling::TMode::First;
  source.Sampling.Size = 10;
  ASSERT_EQ(Engine::WriteArchiveSnapshot(Executor, source, archive, 1234), QString());
  ASSERT_EQ(Engine::WriteArchiveSnapshot(Executor, ArchivedTable(u"orders"_s, u"Orders"_s), archive, 5678), QString());

  EXPECT_FALSE(QFile::exists(archive + u".tmp"_s));
  EXPECT_EQ(Engine::ArchiveRefreshTime(archive, u"Many \"orders\""_s), 1234);
  EXPECT_EQ(Engine::ArchiveRefreshTime(archive, u"Orders"_s), 5678);
  Exec("ATTACH DATABASE ? AS archived", {archive});
  const char* sameRows[] = {
    "SELECT COUNT(*) FROM archived.\"Many \"\"orders\"\"\"",
    "SELECT COUNT(*) FROM (SELECT * FROM many EXCEPT SELECT * FROM archived.\"Many \"\"orders\"\"\")",
    "SELECT COUNT(*) FROM (SELECT * FROM archived.\"Many \"\"orders\"\"\" EXCEPT SELECT * FROM many)",
    "SELECT COUNT(*) FROM (SELECT typeof(id), typeof(amount), typeof(note), typeof(data) FROM many EXCEPT "
    "SELECT typeof(id), typeof(amount), typeof(note), typeof(data) FROM archived.\"Many \"\"orders\"\"\")",
    "SELECT COUNT(*) FROM archived.orders",
    "SELECT COUNT(*) FROM (SELECT * FROM orders EXCEPT SELECT * FROM archived.orders)"};
  const QList<qlonglong> expected{ManyRows, 0, 0, 0, 61, 0};
  for (size_t i = 0; i < std::size(sameRows); ++i) {
    SCOPED_TRACE(sameRows[i]);
    const QList<QVariantList> rows = Exec(sameRows[i]);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().first().toLongLong(), expected.at(i));
  }
  EXPECT_EQ(Exec("SELECT name FROM pragma_table_info('Many \"orders\"', 'archived') ORDER BY cid"),
            (QList<QVariantList>{{u"id"_s}, {u"amount"_s}, {u"note"_s}, {u"data"_s}}));
  Exec("DETACH DATABASE archived");
}

// Sets the process's resident peak back to its resident size of now; false where the system
// cannot.
bool ResetResidentPeak()
{
  QFile clear(u"/proc/self/clear_refs"_s);
  return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// The process's resident peak in megabytes; negative where the system does not tell it.
double ResidentPeakMegabytes()
{
  QFile status(u"/proc/self/status"_s);
  if (!status.open(QIODevice::ReadOnly))
    return -1;
  const QRegularExpressionMatch peak =
    QRegularExpression(u"VmHWM:\\s*(\\d+) kB"_s).match(QString::fromLatin1(status.readAll()));
  return peak.hasMatch() ? peak.captured(1).toDouble() / 1024 : -1;
}

TEST_F(EngineChartsArchiveTest, ASnapshotHoldsFewRowsInMemoryWhateverTheSizeOfTheTable)
{
  // 80 MB of blobs: a snapshot that held the table before writing it would grow by as much.
  Exec("CREATE TABLE big AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 800) "
       "SELECT i AS id, zeroblob(100000) AS data FROM n");
  const QString archive = FFolder.filePath(u"Archives/snapshot.sqlite"_s);
  if (!ResetResidentPeak())
    GTEST_SKIP() << "the resident peak cannot be set back here";
  const double before = ResidentPeakMegabytes();
  ASSERT_EQ(Engine::WriteArchiveSnapshot(Executor, ArchivedTable(u"big"_s, u"Big"_s), archive, 1), QString());
  EXPECT_LT(ResidentPeakMegabytes() - before, 40);
  Exec("ATTACH DATABASE ? AS archived", {archive});
  EXPECT_EQ(Exec("SELECT COUNT(*), SUM(length(data)) FROM archived.Big"),
            (QList<QVariantList>{{800, 80000000}}));
  Exec("DETACH DATABASE archived");
}

TEST_F(EngineChartsArchiveTest, AFailedSnapshotSaysWhyAndLeavesTheArchiveAsItWas)
{
  const QString archive = FFolder.filePath(u"Archives/snapshot.sqlite"_s);
  ASSERT_EQ(Engine::WriteArchiveSnapshot(Executor, ArchivedTable(u"orders"_s, u"Orders"_s), archive, 1), QString());
  const QByteArray before = FileBytes(archive);
  ASSERT_FALSE(before.isEmpty());

  const QString missing = Engine::WriteArchiveSnapshot(Executor, ArchivedTable(u"gone"_s, u"Orders"_s), archive, 2);
  EXPECT_TRUE(missing.contains(u"gone"_s)) << missing.toStdString();
  EXPECT_EQ(FileBytes(archive), before);
  EXPECT_FALSE(QFile::exists(archive + u".tmp"_s));
  EXPECT_EQ(Engine::ArchiveRefreshTime(archive, u"Orders"_s), 1);
}

} // namespace
