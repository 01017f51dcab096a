// One table of awkward values on each kind of database (PostgreSQL and MariaDB under
// scripts/with-test-servers.sh, skipped without): the texts a grid shows, and Copy As INSERT and
// UPDATE statements that, run into an empty copy of the table on the same database, give equal
// rows.
#include "query/EngineTableView.h"

#include "support/TestServers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A kind of database to run every test on. Name becomes part of the test's name and of the Qt
// connection's name, so it has to be unique and made of letters, digits or underscores.
struct TConformanceKind {
  Engine::TConnectionKind Kind;
  const char* Name;
};

// The awkward rows: quotes, a backslash, a tab and a line break, non-ASCII text, an empty text
// beside NULL, bytes with zeros, a number past 32 bits, dates and times, a fraction, Booleans.
const char* const AwkwardTexts[] = {
  "it's \"quoted\"", "back\\slash \\n not a line break", "tab\there\nline two\r\nthree", "Grüße, 東京 ✓", "", nullptr,
};

// Works with two connections to one database: Direct() sets up and reads the tables over a Qt
// connection of the test's own, while FExecutor and FView are the engine's side under test. What
// the engine writes is thus judged by what another connection reads back.
class EngineTableViewConformanceTest : public ::testing::TestWithParam<TConformanceKind> {
protected:
  void SetUp() override
  {
    const Engine::TConnectionKind kind = GetParam().Kind;
    if (kind == Engine::TConnectionKind::Sqlite) {
      ASSERT_TRUE(FFolder.isValid());
      FSettings = Engine::SqliteConnection(FFolder.filePath(QStringLiteral("awkward.sqlite")));
      // The test's own connection opens the file by the settings' database name.
      FSettings.Database = FSettings.DatabasePath;
    } else if (!TestServerSettings(kind, FSettings)) {
      // Leaves SetUp before FConnection has a name. GoogleTest still calls TearDown after a skip,
      // which is why that checks for the connection first.
      GTEST_SKIP() << "no test server: set " << TestServerVariable(kind)
                   << " (scripts/with-test-servers.sh) to check this kind";
    }
    FConnection = QStringLiteral("conformance-%1").arg(QString::fromUtf8(GetParam().Name));
    // A test server outlives the run, so tables left by a run that broke off have to go first.
    Direct(QStringLiteral("DROP TABLE IF EXISTS awkward_copy"));
    Direct(QStringLiteral("DROP TABLE IF EXISTS awkward"));
    // Both tables have the same columns, and only the binary type differs by kind. TIMESTAMP is
    // marked NULL because MariaDB may otherwise make such a column NOT NULL and fill it by itself,
    // and a test below stores NULL in it.
    for (const char* table : {"awkward", "awkward_copy"})
      Direct(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, t TEXT, b %2, n BIGINT, f DOUBLE PRECISION, "
                            "d DATE, ts TIMESTAMP NULL, ok BOOLEAN)")
               .arg(QString::fromUtf8(table), BinaryType()));
    // Ids run from 1 to 6, so row r of the view is id r + 1. Id 1 gets the seven bytes,
    // 9007199254740993, 0.1, 2024-03-01, 23:59:57 and false; id 2 gets an empty byte array, the
    // negative number, 0.2, 2024-03-02, 23:59:56 and true.
    int id = 1;
    for (const char* text : AwkwardTexts) {
      // Keeps the empty text apart from NULL: "" becomes an empty string, nullptr an invalid
      // QVariant, which is bound as NULL.
      const QVariant value = text ? QVariant(QString::fromUtf8(text)) : QVariant();
      Direct(QStringLiteral("INSERT INTO awkward VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {id, value, id % 2 ? QVariant(QByteArray("\x00zero\x00\xff", 7)) : QVariant(QByteArray()),
              qlonglong(9007199254740993LL) * (id % 2 ? 1 : -1), 0.1 * id, QDate(2024, 2, 29).addDays(id),
              QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58 - id)), id % 2 == 0});
      ++id;
    }
    FExecutor = std::make_shared<Engine::TConnectionExecutor>();
    ASSERT_EQ(FExecutor->Open(FSettings), QString());
  }

  void TearDown() override
  {
    // The view was given a share of the executor, so it goes first. Both go before the tables are
    // dropped, as a connection still reading a table could block the DROP.
    FView.reset();
    FExecutor.reset();
    if (QSqlDatabase::contains(FConnection)) {
      Direct(QStringLiteral("DROP TABLE IF EXISTS awkward_copy"));
      Direct(QStringLiteral("DROP TABLE IF EXISTS awkward"));
      // The temporary database object is gone at the end of this statement, so removeDatabase
      // finds no user of the connection.
      QSqlDatabase::database(FConnection).close();
      QSqlDatabase::removeDatabase(FConnection);
    }
  }

  QString BinaryType() const
  {
    switch (GetParam().Kind) {
    case Engine::TConnectionKind::PostgreSql:
      return QStringLiteral("BYTEA");
    case Engine::TConnectionKind::MySql:
      return QStringLiteral("LONGBLOB");
    default:
      break;
    }
    return QStringLiteral("BLOB");
  }

  // Runs one statement with its values bound in order. Each row comes back as one text with the
  // columns joined by "|", in which NULL and an empty text look alike.
  QStringList Direct(const QString& sql, const QVariantList& values = {})
  {
    return DirectRows(FConnection, FSettings, sql, values);
  }

  // Each row's values in a form that is equal across the tables exactly when the values are.
  QStringList Rows(const char* table)
  {
    // Bytes are compared as hex digits, so zeros and bytes that are no valid text survive.
    // encode() gives lower case and hex() upper case, so a fixed expected value needs lower()
    // around it.
    const QString bytes = GetParam().Kind == Engine::TConnectionKind::PostgreSql ? QStringLiteral("encode(b, 'hex')")
                                                                                 : QStringLiteral("hex(b)");
    // The IS NULL columns are needed because a row's text shows NULL and an empty value the same
    // way.
    return Direct(QStringLiteral("SELECT id, t, t IS NULL, %1, b IS NULL, n, f, d, ts, ok FROM %2 ORDER BY id")
                    .arg(bytes, QString::fromUtf8(table)));
  }

  // Runs the Copy As INSERT statement of every row of the view into the empty copy.
  void CopyEveryRow(const Engine::TTableView& view)
  {
    // A failed ASSERT in here leaves only this method; the calling test goes on to its comparison.
    for (int64_t row = 0; row < view.RowCount(); ++row) {
      QString statement = view.InsertStatement(row);
      ASSERT_FALSE(statement.isEmpty()) << row;
      // Only one of the two replacements finds anything, depending on how the kind quotes names.
      // Matching INTO and the quotes as well keeps the word safe inside the values.
      statement.replace(QStringLiteral("INTO \"awkward\""), QStringLiteral("INTO \"awkward_copy\""));
      statement.replace(QStringLiteral("INTO `awkward`"), QStringLiteral("INTO `awkward_copy`"));
      // Cuts the closing semicolon.
      Direct(statement.chopped(1));
    }
  }

  // Replaces FView, so a reference from an earlier call is no longer valid after this one.
  Engine::TTableView& OpenView(Engine::TTableView::TOptions options = {})
  {
    Engine::TTableViewSource source;
    source.Table = QStringLiteral("awkward");
    FView = std::make_unique<Engine::TTableView>(FExecutor, source, options);
    EXPECT_EQ(FView->Open(), QString());
    return *FView;
  }

  QTemporaryDir FFolder;
  Engine::TConnectionSettings FSettings;
  QString FConnection;
  std::shared_ptr<Engine::TConnectionExecutor> FExecutor;
  std::unique_ptr<Engine::TTableView> FView;
};

TEST_P(EngineTableViewConformanceTest, CellsHoldTheValuesAsStored)
{
  Engine::TTableView& view = OpenView();
  ASSERT_EQ(view.RowCount(), 6);
  for (int row = 0; row < 6; ++row) {
    const QVariant text = view.Value(1, row).value_or(QStringLiteral("<not loaded>"));
    if (AwkwardTexts[row]) {
      EXPECT_FALSE(text.isNull()) << row;
      EXPECT_EQ(text.toString(), QString::fromUtf8(AwkwardTexts[row])) << row;
    } else {
      EXPECT_TRUE(text.isNull()) << row;
    }
  }
  // The length is given because the literal begins with a zero byte and would otherwise count as
  // empty.
  EXPECT_EQ(view.Value(2, 0).value_or(QVariant()).toByteArray(), QByteArray("\x00zero\x00\xff", 7));
  // This is 2^53 + 1, the first whole number a double cannot hold; a detour through one would end
  // in 2 instead of 3.
  EXPECT_EQ(view.Value(3, 0).value_or(QVariant()).toString(), QStringLiteral("9007199254740993"));
}

TEST_P(EngineTableViewConformanceTest, CopyAsInsertOfEveryRowMakesEqualRows)
{
  Engine::TTableView& view = OpenView();
  CopyEveryRow(view);
  EXPECT_EQ(Rows("awkward_copy"), Rows("awkward"));
}

TEST_P(EngineTableViewConformanceTest, ABatchInsertAndUpdatesMakeEqualRows)
{
  Engine::TTableView& view = OpenView();
  // The batch in statements of four rows at most: two statements for six rows.
  QString batch = view.InsertBatchStatement({0, 1, 2, 3, 4, 5}, 4);
  // Rows 0 to 3 go into the first statement, rows 4 and 5 into the second.
  ASSERT_EQ(batch.count(QStringLiteral("INSERT INTO")), 2);
  batch.replace(QStringLiteral("INTO \"awkward\""), QStringLiteral("INTO \"awkward_copy\""));
  batch.replace(QStringLiteral("INTO `awkward`"), QStringLiteral("INTO `awkward_copy`"));
  // Splitting takes the semicolon off every statement but the last, which may still have one to
  // cut. The awkward text with a line break in it is not torn apart, because no semicolon stands
  // before its break.
  for (const QString& statement : batch.split(QStringLiteral(";\r\n")))
    Direct(statement.endsWith(u';') ? statement.chopped(1) : statement);
  EXPECT_EQ(Rows("awkward_copy"), Rows("awkward"));

  // Rows of the same keys with other values become equal through UPDATE.
  Direct(QStringLiteral("UPDATE awkward_copy SET t = 'other', b = NULL, n = 0, f = 0, d = NULL, ts = NULL"));
  // The view shows "awkward", which was not changed, so its statements still carry the original
  // values; the keys find the rows in the copy.
  for (int64_t row = 0; row < view.RowCount(); ++row) {
    QString statement = view.UpdateStatement(row);
    ASSERT_FALSE(statement.isEmpty()) << row;
    statement.replace(QStringLiteral("UPDATE \"awkward\""), QStringLiteral("UPDATE \"awkward_copy\""));
    statement.replace(QStringLiteral("UPDATE `awkward`"), QStringLiteral("UPDATE `awkward_copy`"));
    Direct(statement.chopped(1));
  }
  EXPECT_EQ(Rows("awkward_copy"), Rows("awkward"));
}

TEST_P(EngineTableViewConformanceTest, SavedEditsStoreTheAwkwardValues)
{
  Engine::TTableView& view = OpenView();
  const QString text = QStringLiteral("new 'one' \\ with\ttab");
  ASSERT_EQ(view.SetCell(1, 0, text), QString());
  ASSERT_EQ(view.SetCell(2, 0, QByteArray("\x00\x01", 2)), QString());
  // A null QString is still a text and is stored as an empty one; the invalid QVariant on the next
  // line is stored as NULL.
  ASSERT_EQ(view.SetCell(1, 1, QString()), QString());
  ASSERT_EQ(view.SetCell(1, 2, QVariant()), QString());
  // The edits reach the table only here; nullopt means that no edit failed.
  ASSERT_EQ(view.Save(), std::nullopt);
  const QString bytes = GetParam().Kind == Engine::TConnectionKind::PostgreSql ? QStringLiteral("encode(b, 'hex')")
                                                                               : QStringLiteral("hex(b)");
  EXPECT_EQ(Direct(QStringLiteral("SELECT t, lower(%1) FROM awkward WHERE id = 1").arg(bytes)),
            QStringList{text + QStringLiteral("|0001")});
  // Rows 1 and 2 of the view are ids 2 and 3. Both texts read as empty, so IS NULL tells them
  // apart; PostgreSQL writes it as false and true, the others as 0 and 1.
  EXPECT_EQ(Direct(QStringLiteral("SELECT t IS NULL, t FROM awkward WHERE id IN (2, 3) ORDER BY id")).join(u','),
            GetParam().Kind == Engine::TConnectionKind::PostgreSql ? QStringLiteral("false|,true|")
                                                                   : QStringLiteral("0|,1|"));
}

TEST_P(EngineTableViewConformanceTest, ALongBinaryValueIsReadAsAHeadAndStretchesOnDemand)
{
  QByteArray pattern(5000, '\0');
  // The pattern repeats every 251 bytes and not every 256, so a read from a wrong block does not
  // match by chance: byte 256 is 5, not 0.
  for (int i = 0; i < pattern.size(); ++i)
    pattern[i] = char(i % 251);
  Direct(QStringLiteral("INSERT INTO awkward (id, b) VALUES (7, ?)"), {pattern});
  // The last option limits what is loaded of a long binary value, here to 16 bytes, as the head
  // checked below shows.
  Engine::TTableView& view = OpenView({256, 64, 16});
  ASSERT_EQ(view.RowCount(), 7);
  EXPECT_EQ(view.Value(2, 6).value_or(QVariant()).toByteArray(), pattern.left(16));
  // The size is that of the stored value, not of the loaded head.
  EXPECT_EQ(view.RawSize(2, 6), 5000);
  EXPECT_EQ(view.RawSize(2, 0), 7);
  QByteArray bytes;
  ASSERT_EQ(view.ReadRaw(2, 6, 4000, 200, bytes), QString());
  EXPECT_EQ(bytes, pattern.mid(4000, 200));
  // Asks for 200 bytes where only 10 are left: the read gives those 10 and no error.
  ASSERT_EQ(view.ReadRaw(2, 6, 4990, 200, bytes), QString());
  EXPECT_EQ(bytes, pattern.right(10));
  // Short values, NULL among them, are whole in the chunk and copy as they are.
  CopyEveryRow(view);
  EXPECT_EQ(Rows("awkward_copy"), Rows("awkward"));
}

// Another connection changes the table while the view shows it: a refresh shows the table as it
// is now, or says which table it could not read.
TEST_P(EngineTableViewConformanceTest, ARefreshFollowsAChangeOfTheTableByAnotherConnection)
{
  // Columns is the count after the refresh, starting from eight: a dropped column gives 7, an
  // added one 9.
  const struct {
    const char* Name;
    const char* Change;
    int Columns; // -1: the refresh fails
  } cases[] = {
    {"a column dropped", "ALTER TABLE awkward DROP COLUMN ok", 7},
    {"a column added", "ALTER TABLE awkward ADD COLUMN note VARCHAR(20) DEFAULT 'n/a'", 9},
    {"the binary column dropped", "ALTER TABLE awkward DROP COLUMN b", 7},
    {"the table dropped", "DROP TABLE awkward", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The case before has altered the table, so each case builds it again with all eight columns.
    Direct(QStringLiteral("DROP TABLE IF EXISTS awkward"));
    Direct(QStringLiteral("CREATE TABLE awkward (id INTEGER PRIMARY KEY, t TEXT, b %1, n BIGINT, f DOUBLE PRECISION, "
                          "d DATE, ts TIMESTAMP NULL, ok BOOLEAN)")
             .arg(BinaryType()));
    Direct(QStringLiteral("INSERT INTO awkward (id, t, b) VALUES (1, 'one', ?), (2, 'two', NULL)"),
           {QByteArray("\x00\x01", 2)});
    // Has to be opened before the change, so that the view knows the old columns and the refresh
    // has something to correct.
    Engine::TTableView& view = OpenView();
    ASSERT_EQ(view.ColumnCount(), 8);
    Direct(QString::fromUtf8(c.Change));
    const QString error = view.Refresh();
    if (c.Columns < 0) {
      EXPECT_TRUE(error.contains(QStringLiteral("\"awkward\" could not be read again"))) << error.toStdString();
      // The table is gone, so there are no rows or columns left to check.
      continue;
    }
    ASSERT_EQ(error, QString());
    EXPECT_EQ(view.ColumnCount(), c.Columns);
    // The number of rows may not be known as soon as the refresh returns, so it is waited for
    // before RowCount is compared.
    ASSERT_TRUE(view.WaitForCount(30000));
    EXPECT_EQ(view.RowCount(), 2);
    // Column 1 is t in every case that gets here, as the dropped and added columns all stand
    // behind it.
    EXPECT_EQ(view.Value(1, 1).value_or(QVariant()).toString(), QStringLiteral("two"));
    // The primary key id survives each of these changes, so the rows can still be told apart and
    // edited.
    EXPECT_TRUE(view.IsEditable()) << view.ReadOnlyReason().toStdString();
  }
}

// The MySql kind runs against MariaDB and carries its name in the results.
INSTANTIATE_TEST_SUITE_P(Kinds, EngineTableViewConformanceTest,
                         ::testing::Values(TConformanceKind{Engine::TConnectionKind::Sqlite, "sqlite"},
                                           TConformanceKind{Engine::TConnectionKind::PostgreSql, "postgresql"},
                                           TConformanceKind{Engine::TConnectionKind::MySql, "mariadb"}),
                         [](const ::testing::TestParamInfo<TConformanceKind>& info) {
                           // Ends the test's name with the kind, such as "/sqlite", where
                           // GoogleTest would otherwise put an index.
                           return std::string(info.param.Name);
                         });

} // namespace
