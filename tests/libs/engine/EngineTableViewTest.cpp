// Table views over SQLite: rows read in chunks with a bounded cache, the count in the background,
// keys, sort and filter with bound values, pages, cached edits saved in one transaction.
#include "query/EngineTableView.h"
#include "OrdersDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>

namespace {

// A bound for the background count, which ends long before it.
constexpr int GenerousMsForCount = 30000;

// Runs table views over the orders table of the base fixture. Its 61 rows have the ids 1 to 61, so
// in key order row r shows id r + 1. The columns are 0 id, 1 region, 2 product, 3 order_date, 4
// quantity and 5 amount. The views share one executor, while Exec goes to the file by the test's
// own connection and so checks what was really stored.
class EngineTableViewTest : public OrdersDatabase {
protected:
  void SetUp() override
  {
    // The base goes first, as the connection opened below needs its database file. Open returns an
    // error text, and empty means success.
    OrdersDatabase::SetUp();
    FShared = std::make_shared<Engine::TConnectionExecutor>();
    ASSERT_TRUE(FShared->Open(Engine::SqliteConnection(FPath)).isEmpty());
  }

  void TearDown() override
  {
    // The connection is let go before the base fixture cleans up its file. Views hold the executor
    // too, but as locals of the test body they are already gone by now.
    FShared.reset();
    OrdersDatabase::TearDown();
  }

  // With the defaults a view reads 10 rows at a time and keeps 3 chunks, that is at most 30 of the
  // 61 rows.
  std::unique_ptr<Engine::TTableView> View(const QString& table, int32_t chunkRows = 10, int32_t cached = 3)
  {
    Engine::TTableViewSource source;
    source.Table = table;
    return std::make_unique<Engine::TTableView>(FShared, source, Engine::TTableView::TOptions{chunkRows, cached});
  }

  // Tells three states apart that could otherwise look alike: a row that is not loaded, a cell
  // holding NULL, and a value. Checks through this helper therefore also fail when the row was
  // never read.
  QString Text(const Engine::TTableView& view, int32_t column, int64_t row)
  {
    const std::optional<QVariant> value = view.Value(column, row);
    return value ? (value->isNull() ? QStringLiteral("<null>") : value->toString()) : QStringLiteral("<not loaded>");
  }

  std::shared_ptr<Engine::TConnectionExecutor> FShared;
};

TEST_F(EngineTableViewTest, RowsArriveInChunksThroughABoundedCacheAndMatchTheTable)
{
  auto view = View(QStringLiteral("orders"));
  ASSERT_EQ(view->Open(), QString());
  // The first chunk is there at once; the count follows in the background.
  EXPECT_TRUE(view->IsRowLoaded(9));
  EXPECT_FALSE(view->IsRowLoaded(10));
  // Whether the count is still running or already done at this point depends on timing, so only
  // "not started" can be ruled out.
  EXPECT_NE(view->CountState(), Engine::TRowCountState::Unknown);
  ASSERT_TRUE(view->WaitForCount(GenerousMsForCount));
  EXPECT_EQ(view->RowCount(), 61);

  const QList<QVariantList> direct = Exec("SELECT * FROM orders ORDER BY id");
  // Steps of 7 against chunks of 10 make many reads cross a chunk border, such as rows 7 to 13.
  // The last read starts at row 56 and asks for more rows than are left, so the comparison stops
  // at 61.
  for (int64_t row = 0; row < 61; row += 7) {
    ASSERT_EQ(view->LoadRows(row, 7), QString());
    for (int64_t r = row; r < std::min<int64_t>(row + 7, 61); ++r)
      for (int32_t column = 0; column < 6; ++column)
        EXPECT_EQ(view->Value(column, r).value_or(QStringLiteral("?")), direct.at(r).at(column))
          << "row " << r << " column " << column;
  }
  // Three chunks at most: the first ones were dropped while the last were read.
  EXPECT_FALSE(view->IsRowLoaded(0));
  // The rows 60 to 69 would form the seventh chunk, which here holds just the last row.
  EXPECT_TRUE(view->IsRowLoaded(60));
  // A row past the end gives no value at all, which is different from a NULL in an existing row.
  EXPECT_EQ(view->Value(0, 61), std::nullopt);
  // A jump back reads the chunk again, by offset.
  ASSERT_EQ(view->LoadRows(25, 1), QString());
  EXPECT_EQ(Text(*view, 0, 25), QStringLiteral("26"));
}

TEST_F(EngineTableViewTest, TheKeyDecidesWhetherTheRowsCanBeEdited)
{
  // The primary key names b before a, although a is declared first. The expected key follows the
  // order of the key.
  Exec("CREATE TABLE pair_key (a INTEGER, b TEXT, v TEXT, PRIMARY KEY (b, a))");
  // A unique column can take the place of a primary key only when it is NOT NULL. SQLite allows
  // several NULLs in a unique column, so the nullable one in the next table could not single out a
  // row.
  Exec("CREATE TABLE unique_key (u TEXT NOT NULL UNIQUE, v TEXT)");
  Exec("CREATE TABLE nullable_unique (u TEXT UNIQUE, v TEXT)");
  Exec("CREATE TABLE no_key (v TEXT)");
  Exec("CREATE VIEW order_view AS SELECT id, region FROM orders");
  // An empty Key stands for a table or view whose rows cannot be told apart, and so for one that
  // must be read-only.
  struct TCase {
    const char* Table;
    QStringList Key;
  } cases[] = {
    {"orders", {QStringLiteral("id")}},
    {"pair_key", {QStringLiteral("b"), QStringLiteral("a")}},
    {"unique_key", {QStringLiteral("u")}},
    {"nullable_unique", {}},
    {"no_key", {}},
    {"order_view", {}},
  };
  for (const TCase& c : cases) {
    auto view = View(QString::fromUtf8(c.Table));
    ASSERT_EQ(view->Open(), QString()) << c.Table;
    QStringList key;
    const QList<Engine::TDatasetColumn> columns = view->Columns();
    // KeyColumns gives positions in the column list, which are turned into names here to compare
    // both the columns and their order.
    for (const int32_t column : view->KeyColumns())
      key.append(columns.at(column).Name);
    EXPECT_EQ(key, c.Key) << c.Table;
    // Three answers must agree: the rows are editable exactly when there is a key, and a reason
    // for being read-only is given exactly when there is none.
    EXPECT_EQ(view->IsEditable(), !c.Key.isEmpty()) << c.Table;
    EXPECT_EQ(view->ReadOnlyReason().isEmpty(), !c.Key.isEmpty()) << c.Table;
  }
}

TEST_F(EngineTableViewTest, ATableWithoutAKeyIsNotEditedAndSaysWhy)
{
  Exec("CREATE TABLE twins (v TEXT)");
  // The two rows are equal in every column, so no condition on their values could change just one
  // of them.
  Exec("INSERT INTO twins VALUES ('same'), ('same')");
  auto view = View(QStringLiteral("twins"));
  ASSERT_EQ(view->Open(), QString());
  const QString refused = view->SetCell(0, 0, QStringLiteral("changed"));
  EXPECT_TRUE(refused.contains(QStringLiteral("no primary key"))) << refused.toStdString();
  EXPECT_FALSE(view->DeleteRow(0).isEmpty());
  // Adding a row is refused as well, although an insert would not need to find an existing row.
  EXPECT_FALSE(view->AddRow().isEmpty());
  EXPECT_FALSE(view->IsChanged());
  EXPECT_EQ(Exec("SELECT COUNT(*) FROM twins WHERE v = 'same'").value(0).value(0).toInt(), 2);
}

TEST_F(EngineTableViewTest, SortAndFilterBindTheirValuesAndRefuseUnknownColumns)
{
  auto view = View(QStringLiteral("orders"));
  ASSERT_EQ(view->Open(), QString());
  // The value contains quotes of its own and must match as it stands, without any escaping by the
  // caller.
  ASSERT_EQ(view->SetFilters({{QStringLiteral("region"), Engine::TFilterOperator::Equal, QStringLiteral("O'Brien's")}}),
            QString());
  // Setting a filter starts a new count, so each change of the filters is followed by another wait
  // before RowCount is read.
  ASSERT_TRUE(view->WaitForCount(GenerousMsForCount));
  EXPECT_EQ(view->RowCount(), 12);
  EXPECT_EQ(Text(*view, 1, 0), QStringLiteral("O'Brien's"));

  // A wildcard in the text of "contains" stands for itself.
  Exec("INSERT INTO orders (region) VALUES ('50% off'), ('500 off')");
  ASSERT_EQ(view->SetFilters({{QStringLiteral("region"), Engine::TFilterOperator::Contains, QStringLiteral("0%")}}),
            QString());
  ASSERT_TRUE(view->WaitForCount(GenerousMsForCount));
  // Only "50% off" contains the characters 0%. If the percent sign acted as a wildcard, "500 off"
  // would match too.
  EXPECT_EQ(view->RowCount(), 1);
  EXPECT_EQ(Text(*view, 1, 0), QStringLiteral("50% off"));

  ASSERT_EQ(view->SetFilters({{QStringLiteral("amount"), Engine::TFilterOperator::IsNull, {}}}), QString());
  ASSERT_TRUE(view->WaitForCount(GenerousMsForCount));
  EXPECT_EQ(view->RowCount(), 3);

  // An empty list removes all filters, so the sort that follows works on the whole table.
  ASSERT_EQ(view->SetFilters({}), QString());
  ASSERT_EQ(view->SortBy(QStringLiteral("quantity"), Engine::TColumnSortType::Descending), QString());
  EXPECT_EQ(Text(*view, 4, 0), QStringLiteral("7"));
  EXPECT_EQ(view->SortOrderOf(QStringLiteral("quantity")), Engine::TColumnSortType::Descending);

  // A name that is not a column never reaches the statement.
  const QString injected = QStringLiteral("id; DROP TABLE orders");
  EXPECT_FALSE(view->SortBy(injected, Engine::TColumnSortType::Ascending).isEmpty());
  EXPECT_FALSE(view->SetFilters({{injected, Engine::TFilterOperator::Equal, 1}}).isEmpty());
  // The 61 rows and the 2 inserted above are all still there, so the attempted names had no effect
  // on the table.
  EXPECT_EQ(Exec("SELECT COUNT(*) FROM orders").value(0).value(0).toInt(), 63);
}

TEST_F(EngineTableViewTest, PagesHoldAtMostTheirRows)
{
  auto view = View(QStringLiteral("orders"));
  ASSERT_EQ(view->Open(), QString());
  // Pages count from 0. With 25 rows each, page 2 holds the ids 51 to 61, which makes 11 rows, and
  // page 1 holds 26 to 50. Row numbers and RowCount are those of the page, not of the table.
  view->SetPaging(true, 25);
  ASSERT_EQ(view->SetPage(2), QString());
  ASSERT_TRUE(view->WaitForCount(GenerousMsForCount));
  EXPECT_EQ(view->RowCount(), 11);
  // Eleven rows are more than the first chunk of 10 that a page starts with, so the last one must
  // be asked for.
  ASSERT_EQ(view->LoadRows(0, 11), QString());
  EXPECT_EQ(Text(*view, 0, 0), QStringLiteral("51"));
  EXPECT_EQ(Text(*view, 0, 10), QStringLiteral("61"));
  ASSERT_EQ(view->SetPage(1), QString());
  ASSERT_TRUE(view->WaitForCount(GenerousMsForCount));
  EXPECT_EQ(view->RowCount(), 25);
  ASSERT_EQ(view->LoadRows(0, 25), QString());
  EXPECT_EQ(Text(*view, 0, 24), QStringLiteral("50"));
}

TEST_F(EngineTableViewTest, EditsAnInsertAndADeleteAreSavedInOneTransaction)
{
  auto view = View(QStringLiteral("orders"));
  ASSERT_EQ(view->Open(), QString());
  ASSERT_EQ(view->SetCell(1, 0, QStringLiteral("Nord")), QString());
  // An empty QVariant sets the cell to NULL.
  ASSERT_EQ(view->SetCell(5, 0, QVariant()), QString());
  ASSERT_EQ(view->DeleteRow(1), QString());
  // An added row is placed after the last one, so the count has to be known first. With 61 rows
  // read, the new row gets number 61.
  ASSERT_TRUE(view->WaitForCount(GenerousMsForCount));
  ASSERT_EQ(view->AddRow(), QString());
  ASSERT_EQ(view->SetCell(2, 61, QStringLiteral("Chai")), QString());
  ASSERT_EQ(view->SetCell(4, 61, QStringLiteral("3")), QString());

  EXPECT_EQ(view->RowStatus(0), Engine::TRowStatus::Updated);
  EXPECT_EQ(view->RowStatus(1), Engine::TRowStatus::Deleted);
  EXPECT_EQ(view->RowStatus(61), Engine::TRowStatus::Inserted);
  EXPECT_EQ(view->RowStatus(2), Engine::TRowStatus::Unchanged);
  EXPECT_TRUE(view->CellIsChanged(1, 0));
  EXPECT_FALSE(view->CellIsChanged(2, 0));
  EXPECT_TRUE(view->ColumnIsChanged(5));
  // The counts are of rows, not cells: row 0 has two changed cells and still counts once.
  EXPECT_EQ(view->PendingCount(Engine::TRowStatus::Updated), 1);
  EXPECT_EQ(view->PendingCount(Engine::TRowStatus::Inserted), 1);
  EXPECT_EQ(view->PendingCount(Engine::TRowStatus::Deleted), 1);
  EXPECT_EQ(Text(*view, 1, 0), QStringLiteral("Nord"));
  EXPECT_EQ(Text(*view, 5, 0), QStringLiteral("<null>"));

  // Save returns a failure, or nothing when all went through.
  EXPECT_EQ(view->Save(), std::nullopt);
  EXPECT_FALSE(view->IsChanged());
  EXPECT_EQ(Exec("SELECT region, amount IS NULL FROM orders WHERE id = 1").value(0),
            (QVariantList{QStringLiteral("Nord"), 1}));
  EXPECT_TRUE(Exec("SELECT * FROM orders WHERE id = 2").isEmpty());
  EXPECT_EQ(Exec("SELECT quantity FROM orders WHERE product = 'Chai'").value(0).value(0).toInt(), 3);
  // The rows were read anew: the deleted one is gone from the view as well.
  ASSERT_TRUE(view->WaitForCount(GenerousMsForCount));
  // One row was deleted and one added, which leaves 61. The row after the deleted one has moved
  // up, so row 1 now shows id 3.
  EXPECT_EQ(view->RowCount(), 61);
  EXPECT_EQ(Text(*view, 0, 1), QStringLiteral("3"));
}

TEST_F(EngineTableViewTest, EachStatementIsToldWithWhatItDid)
{
  // The log outlives the view: the view's destructor waits for reads still running on its
  // connection, and those still report.
  std::mutex lock;
  QStringList told;
  auto view = View(QStringLiteral("orders"));
  view->SetStatementObserver([&](const QList<Engine::TStatementRun>& runs) {
    const std::lock_guard guard(lock);
    // The first two words identify a statement without depending on its columns, giving entries
    // such as UPDATE "orders" | 1 row written.
    for (const Engine::TStatementRun& run : runs)
      told.append(run.Sql.section(QLatin1Char(' '), 0, 1) + QStringLiteral(" | ") + run.Message +
                  (run.IsError ? QStringLiteral(" | error") : QString()));
  });
  ASSERT_EQ(view->Open(), QString());
  ASSERT_TRUE(view->WaitForCount(GenerousMsForCount));
  ASSERT_EQ(view->SetCell(1, 0, QStringLiteral("Nord")), QString());
  ASSERT_EQ(view->SetCell(1, 1, QStringLiteral("Sud")), QString());
  EXPECT_EQ(view->Save(), std::nullopt);
  // The guard is declared after the view and is therefore released first. The view's destructor
  // waits for reads that may still report through the observer, and these need the same lock.
  const std::lock_guard guard(lock);
  // The first chunk, the count, the two updates, and the first chunk read again after the save.
  ASSERT_GE(told.size(), 5);
  // The part before the separator is cut off, leaving what the first read reported.
  EXPECT_EQ(told.at(0).section(QStringLiteral(" | "), 1), QStringLiteral("10 rows read"));
  EXPECT_TRUE(told.contains(QStringLiteral("SELECT COUNT(*) | 61 rows counted"))) << told.join(u'\n').toStdString();
  EXPECT_EQ(told.count(QStringLiteral("UPDATE \"orders\" | 1 row written")), 2) << told.join(u'\n').toStdString();
  // Only what was told after the last update is searched, so the 10 rows read at opening are not
  // counted as the read that follows the save.
  const qsizetype lastUpdate = told.lastIndexOf(QStringLiteral("UPDATE \"orders\" | 1 row written"));
  EXPECT_EQ(told.mid(lastUpdate + 1).filter(QStringLiteral(" | 10 rows read")).size(), 1)
    << told.join(u'\n').toStdString();
}

TEST_F(EngineTableViewTest, ASaveOfValuesNoRowIsPlacedByRereadsOnlyTheSavedChunksAndKeepsTheCount)
{
  std::mutex lock;
  QStringList told;
  // Seven chunks of 10 can hold the whole table. A chunk that is missing after the save was
  // therefore dropped by the save and not by the limit of the cache.
  auto view = View(QStringLiteral("orders"), 10, 7);
  view->SetStatementObserver([&](const QList<Engine::TStatementRun>& runs) {
    const std::lock_guard guard(lock);
    for (const Engine::TStatementRun& run : runs)
      told.append(run.Sql.section(QLatin1Char(' '), 0, 1));
  });
  ASSERT_EQ(view->Open(), QString());
  ASSERT_TRUE(view->WaitForCount(GenerousMsForCount));
  // Brings in the first four chunks, rows 0 to 39. The edits below fall into the first and the
  // third, and the second and fourth are the ones expected to stay.
  ASSERT_EQ(view->LoadRows(0, 40), QString());
  // A number typed with a leading zero, which the table stores as the number, and a text in the
  // third chunk.
  ASSERT_EQ(view->SetCell(4, 3, QStringLiteral("07")), QString());
  ASSERT_EQ(view->SetCell(1, 25, QStringLiteral("Nord")), QString());
  // Until the save the view shows the text as it was typed.
  EXPECT_EQ(Text(*view, 4, 3), QStringLiteral("07"));
  const uint64_t generation = view->Generation();
  {
    // The guard has its own block so that the lock is free again before Save, whose statements are
    // reported through the observer and take it too.
    const std::lock_guard guard(lock);
    told.clear();
  }

  EXPECT_EQ(view->Save(), std::nullopt);
  // Rows 3 and 25 are the ids 4 and 26. The second column of each pair was not edited and shows
  // that an update leaves other columns alone.
  EXPECT_EQ(Exec("SELECT quantity, region FROM orders WHERE id IN (4, 26) ORDER BY id"),
            (QList<QVariantList>{{7, QStringLiteral("West")}, {5, QStringLiteral("Nord")}}));
  EXPECT_FALSE(view->IsChanged());
  EXPECT_FALSE(view->ColumnIsChanged(4));
  // Replies asked for before the save are dropped.
  EXPECT_GT(view->Generation(), generation);
  // The rows stay at their numbers and their count stands.
  EXPECT_EQ(view->CountState(), Engine::TRowCountState::Complete);
  EXPECT_EQ(view->RowCount(), 61);
  // The first chunk is read again at once and shows what the table holds, not the text typed;
  // the other saved chunk is read when asked for; the chunks without a saved row stay.
  EXPECT_EQ(Text(*view, 4, 3), QStringLiteral("7"));
  // Rows 15 and 35 lie in the chunks without an edit and are still loaded, while row 25 must be
  // read again.
  EXPECT_TRUE(view->IsRowLoaded(15));
  EXPECT_TRUE(view->IsRowLoaded(35));
  EXPECT_FALSE(view->IsRowLoaded(25));
  ASSERT_EQ(view->LoadRows(25, 1), QString());
  EXPECT_EQ(Text(*view, 1, 25), QStringLiteral("Nord"));
  const std::lock_guard guard(lock);
  EXPECT_EQ(told.count(QStringLiteral("UPDATE \"orders\"")), 2) << told.join(u'\n').toStdString();
  // The list was emptied just before the save, so a count found here could only have been started
  // by it.
  EXPECT_EQ(told.count(QStringLiteral("SELECT COUNT(*)")), 0) << told.join(u'\n').toStdString();
}

TEST_F(EngineTableViewTest, ASaveOfAColumnTheRowsAreKeyedSortedOrFilteredByReadsTheRowsAnew)
{
  // Place prepares the view, then the cell in Column of row 0 is set to Value and saved. FirstId
  // and Rows are what the view must show afterwards. In each case the edited row has to leave its
  // place at the top.
  struct TCase {
    const char* Name;
    std::function<QString(Engine::TTableView&)> Place;
    int32_t Column;
    QString Value;
    QString FirstId;
    int64_t Rows;
  } cases[] = {
    // Quantity 1 is held by the rows 1, 8, ..., 57 and the last one.
    {"filtered",
     [](Engine::TTableView& view) {
       return view.SetFilters({{QStringLiteral("quantity"), Engine::TFilterOperator::Equal, 1}});
     },
     4, QStringLiteral("2"), QStringLiteral("8"), 9},
    {"sorted",
     [](Engine::TTableView& view) { return view.SortBy(QStringLiteral("quantity"), Engine::TColumnSortType::Ascending); },
     4, QStringLiteral("9"), QStringLiteral("8"), 61},
    {"keyed", [](Engine::TTableView&) { return QString(); }, 0, QStringLiteral("100"), QStringLiteral("2"), 61},
  };
  // Filtered by quantity 1 there are 10 rows, and changing id 1 to quantity 2 leaves 9, beginning
  // with id 8. Sorted by quantity, id 1 moves behind the other rows with quantity 1, so 8 leads
  // again. When its key becomes 100 the row goes to the end and id 2 leads, and both times all 61
  // rows remain.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Puts the row that the previous case edited back to id 1 and quantity 1, so every case starts
    // from the same table.
    Exec("UPDATE orders SET id = 1, quantity = 1 WHERE id = 100 OR id = 1");
    auto view = View(QStringLiteral("orders"));
    ASSERT_EQ(view->Open(), QString());
    ASSERT_EQ(c.Place(*view), QString());
    ASSERT_TRUE(view->WaitForCount(GenerousMsForCount));
    // Confirms that row 0 really is id 1 before it is edited, since the expected results depend on
    // it.
    ASSERT_EQ(Text(*view, 0, 0), QStringLiteral("1"));
    ASSERT_EQ(view->SetCell(c.Column, 0, c.Value), QString());
    EXPECT_EQ(view->Save(), std::nullopt);
    ASSERT_TRUE(view->WaitForCount(GenerousMsForCount));
    EXPECT_EQ(view->RowCount(), c.Rows);
    EXPECT_EQ(Text(*view, 0, 0), c.FirstId);
  }
}

TEST_F(EngineTableViewTest, AColumnIsChangedWhileAnyOfItsCellsHoldsAnEdit)
{
  auto view = View(QStringLiteral("orders"));
  ASSERT_EQ(view->Open(), QString());
  ASSERT_TRUE(view->WaitForCount(GenerousMsForCount));
  // The steps build on one another and must run in this order. Giving the first cell its old value
  // back shows no difference by itself, as the second cell is still changed. Only when the second
  // is cancelled does the column turn unchanged, which proves that the first edit was gone.
  struct TStep {
    const char* Name;
    std::function<void()> Edit;
    bool Changed;
  } steps[] = {
    {"a cell", [&] { EXPECT_EQ(view->SetCell(1, 0, QStringLiteral("Nord")), QString()); }, true},
    {"a cell of another row", [&] { EXPECT_EQ(view->SetCell(1, 1, QStringLiteral("Sud")), QString()); }, true},
    {"the first given back its value", [&] { EXPECT_EQ(view->SetCell(1, 0, QStringLiteral("North")), QString()); },
     true},
    {"the second cancelled", [&] { view->CancelCell(1, 1); }, false},
    {"a cell of an added row",
     [&] {
       // The count is already known, so the added row is number 61. Deleting it in the next step
       // discards it altogether, together with its cell.
       EXPECT_EQ(view->AddRow(), QString());
       EXPECT_EQ(view->SetCell(1, 61, QStringLiteral("West")), QString());
     },
     true},
    {"the added row deleted", [&] { EXPECT_EQ(view->DeleteRow(61), QString()); }, false},
    {"a row changed, then deleted", [&] {
       // Unlike an added row, a row of the table keeps its edited cell when it is then marked as
       // deleted, so the column still counts as changed.
       EXPECT_EQ(view->SetCell(1, 2, QStringLiteral("Ost")), QString());
       EXPECT_EQ(view->DeleteRow(2), QString());
     },
     true},
    {"all cancelled", [&] { view->CancelAll(); }, false},
  };
  for (const TStep& step : steps) {
    step.Edit();
    EXPECT_EQ(view->ColumnIsChanged(1), step.Changed) << step.Name;
    // No step touches column 2, so it must stay unchanged throughout.
    EXPECT_FALSE(view->ColumnIsChanged(2)) << step.Name;
  }
}

TEST_F(EngineTableViewTest, AFailingRowIsNamedTheTableStaysUnchangedAndTheEditsStay)
{
  Exec("CREATE TABLE stock (id INTEGER PRIMARY KEY, name TEXT NOT NULL, qty INTEGER CHECK (qty >= 0))");
  Exec("INSERT INTO stock VALUES (1, 'tea', 5), (2, 'coffee', 7), (3, 'cocoa', 9)");
  auto view = View(QStringLiteral("stock"));
  ASSERT_EQ(view->Open(), QString());
  // This edit is valid by itself. It is there to show that it is undone with the rest when row 2
  // breaks the CHECK.
  ASSERT_EQ(view->SetCell(2, 0, QStringLiteral("4")), QString());
  ASSERT_EQ(view->SetCell(2, 2, QStringLiteral("-1")), QString());
  ASSERT_EQ(view->DeleteRow(1), QString());

  const std::optional<Engine::TSaveFailure> failure = view->Save();
  ASSERT_TRUE(failure.has_value());
  // The row is named by its number in the view, counted from 0, not by its id 3.
  EXPECT_EQ(failure->Row, 2);
  EXPECT_TRUE(failure->Message.contains(QStringLiteral("CHECK"), Qt::CaseInsensitive))
    << failure->Message.toStdString();
  // Quantity 5 instead of 4 for id 1 and the presence of id 2 show that neither the valid update
  // nor the delete reached the table.
  EXPECT_EQ(Exec("SELECT id, qty FROM stock ORDER BY id"), (QList<QVariantList>{{1, 5}, {2, 7}, {3, 9}}));
  EXPECT_EQ(view->PendingCount(Engine::TRowStatus::Updated), 2);
  EXPECT_EQ(view->RowStatus(1), Engine::TRowStatus::Deleted);
  EXPECT_EQ(Text(*view, 2, 2), QStringLiteral("-1"));

  // Mended, the same edits go through.
  ASSERT_EQ(view->SetCell(2, 2, QStringLiteral("0")), QString());
  // Only the bad cell was entered again. The update of id 1 and the delete of id 2 come from the
  // edits kept after the failure, and 0 is the lowest quantity that the CHECK allows.
  EXPECT_EQ(view->Save(), std::nullopt);
  EXPECT_EQ(Exec("SELECT id, qty FROM stock ORDER BY id"), (QList<QVariantList>{{1, 4}, {3, 0}}));
}

TEST_F(EngineTableViewTest, AFailingRowInALargeSaveUndoesTheWholeBatchKeepsEveryEditAndIsToldOnce)
{
  Exec("CREATE TABLE stock (id INTEGER PRIMARY KEY, qty INTEGER CHECK (qty >= 0))");
  // The recursive query counts from 1 to 200, and each number becomes a row with qty 1.
  Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
       "INSERT INTO stock SELECT i, 1 FROM n");
  std::mutex lock;
  // Each inner list is one call of the observer, so the outer size says how often it was called.
  QList<QList<Engine::TStatementRun>> told;
  // A single chunk of 200 rows holds the whole table, so every row can be edited without another
  // read.
  auto view = View(QStringLiteral("stock"), 200, 1);
  view->SetStatementObserver([&](const QList<Engine::TStatementRun>& runs) {
    const std::lock_guard guard(lock);
    told.append(runs);
  });
  ASSERT_EQ(view->Open(), QString());
  ASSERT_TRUE(view->WaitForCount(GenerousMsForCount));
  // Every row changed alike, the 121st refused by the database.
  for (int64_t row = 0; row < 200; ++row)
    ASSERT_EQ(view->SetCell(1, row, row == 120 ? QStringLiteral("-1") : QStringLiteral("2")), QString());
  {
    // Drops what opening and counting reported. The lock must be free again before Save, which
    // reports through the same observer.
    const std::lock_guard guard(lock);
    told.clear();
  }

  const std::optional<Engine::TSaveFailure> failure = view->Save();
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->Row, 120);
  // No row differs from its original 1, so the 120 updates that came before the refused one were
  // undone.
  EXPECT_EQ(Exec("SELECT COUNT(*) FROM stock WHERE qty <> 1").value(0).value(0).toInt(), 0);
  EXPECT_EQ(view->PendingCount(Engine::TRowStatus::Updated), 200);
  EXPECT_EQ(Text(*view, 1, 120), QStringLiteral("-1"));
  EXPECT_EQ(Text(*view, 1, 199), QStringLiteral("2"));
  const std::lock_guard guard(lock);
  // The statements up to the refused one and the rollback, told together.
  ASSERT_EQ(told.size(), 1);
  // 120 updates that went through, the refused one at index 120 and the rollback make 122
  // statements. The rows after the refused one were not tried.
  ASSERT_EQ(told.front().size(), 122);
  EXPECT_TRUE(told.front().at(120).IsError);
  EXPECT_EQ(told.front().last().Sql, QStringLiteral("ROLLBACK"));
}

TEST_F(EngineTableViewTest, ASaveOverALostConnectionFailsAndKeepsEveryEdit)
{
  auto view = View(QStringLiteral("orders"));
  ASSERT_EQ(view->Open(), QString());
  // The count must be known so that the row added below gets number 61.
  ASSERT_TRUE(view->WaitForCount(GenerousMsForCount));
  ASSERT_EQ(view->SetCell(1, 0, QStringLiteral("Nord")), QString());
  ASSERT_EQ(view->DeleteRow(1), QString());
  ASSERT_EQ(view->AddRow(), QString());
  ASSERT_EQ(view->SetCell(2, 61, QStringLiteral("Lost line tea")), QString());

  // The view uses this same executor, so closing it takes the connection away while edits of all
  // three kinds are pending.
  FShared->Close();
  const std::optional<Engine::TSaveFailure> failure = view->Save();
  ASSERT_TRUE(failure.has_value());
  EXPECT_FALSE(failure->Message.isEmpty());
  EXPECT_EQ(view->PendingCount(Engine::TRowStatus::Updated), 1);
  EXPECT_EQ(view->PendingCount(Engine::TRowStatus::Deleted), 1);
  EXPECT_EQ(view->PendingCount(Engine::TRowStatus::Inserted), 1);
  EXPECT_EQ(Text(*view, 1, 0), QStringLiteral("Nord"));
  EXPECT_EQ(Text(*view, 2, 61), QStringLiteral("Lost line tea"));

  // Connected again, the kept edits are saved.
  ASSERT_TRUE(FShared->Open(Engine::SqliteConnection(FPath)).isEmpty());
  // Nothing was entered again after the failure: the same view saves the update, the delete and
  // the insert that it had kept.
  EXPECT_EQ(view->Save(), std::nullopt);
  EXPECT_EQ(Exec("SELECT region FROM orders WHERE id = 1").value(0).value(0).toString(), QStringLiteral("Nord"));
  EXPECT_TRUE(Exec("SELECT * FROM orders WHERE id = 2").isEmpty());
  EXPECT_EQ(Exec("SELECT COUNT(*) FROM orders WHERE product = 'Lost line tea'").value(0).value(0).toInt(), 1);
}

TEST_F(EngineTableViewTest, AValueAColumnCannotHoldIsRefusedAndNamesTheColumn)
{
  auto view = View(QStringLiteral("orders"));
  ASSERT_EQ(view->Open(), QString());
  // Spaces around a number are accepted, and so is an exponent in the amount. A word, a second
  // decimal point or a decimal comma is refused, while the text column takes anything.
  struct TCase {
    int32_t Column;
    const char* Text;
    bool Accepted;
  } cases[] = {
    {4, "12", true},  {4, " -3 ", true}, {4, "twelve", false}, {4, "1.5.", false},
    {5, "1e3", true}, {5, "2.50", true}, {5, "2,50", false},   {1, "anything at all", true},
  };
  for (const TCase& c : cases) {
    // SetCell returns an error text, which is empty when the value is accepted. All cases use row
    // 3, so later values replace earlier ones in the same column.
    const QString error = view->SetCell(c.Column, 3, QString::fromUtf8(c.Text));
    EXPECT_EQ(error.isEmpty(), c.Accepted) << c.Text << ": " << error.toStdString();
    if (!c.Accepted)
      EXPECT_TRUE(error.contains(view->Columns().at(c.Column).Name)) << error.toStdString();
  }
  // The accepted values are still pending and are dropped here without ever being saved.
  view->CancelAll();
  EXPECT_FALSE(view->IsChanged());
}

TEST_F(EngineTableViewTest, SortAndPagesWaitForPendingEdits)
{
  auto view = View(QStringLiteral("orders"));
  ASSERT_EQ(view->Open(), QString());
  ASSERT_EQ(view->SetCell(1, 0, QStringLiteral("Nord")), QString());
  // Sorting and filtering are refused with a message while an edit is pending, and the edit stays
  // visible. Cancelling that one cell is enough to make the same sort succeed.
  EXPECT_FALSE(view->SortBy(QStringLiteral("amount"), Engine::TColumnSortType::Ascending).isEmpty());
  EXPECT_FALSE(view->SetFilters({{QStringLiteral("id"), Engine::TFilterOperator::Equal, 1}}).isEmpty());
  EXPECT_EQ(Text(*view, 1, 0), QStringLiteral("Nord"));
  view->CancelCell(1, 0);
  EXPECT_FALSE(view->IsChanged());
  EXPECT_EQ(view->SortBy(QStringLiteral("amount"), Engine::TColumnSortType::Ascending), QString());
}

TEST_F(EngineTableViewTest, AQueryIsReadInChunksAndIsReadOnly)
{
  Engine::TTableViewSource source;
  // The trailing semicolon is deliberate input: the query has to be counted and read in chunks all
  // the same.
  source.Sql = QStringLiteral("SELECT id, region FROM orders WHERE quantity > 3;");
  // Chunks of 5 rows with 2 kept make even this small result arrive in several reads.
  Engine::TTableView view(FShared, source, {5, 2});
  ASSERT_EQ(view.Open(), QString());
  ASSERT_TRUE(view.WaitForCount(GenerousMsForCount));
  const int expected = Exec("SELECT COUNT(*) FROM orders WHERE quantity > 3").value(0).value(0).toInt();
  EXPECT_EQ(view.RowCount(), expected);
  EXPECT_EQ(view.ColumnCount(), 2);
  // A query is read-only even though it includes the id, and no update statement is offered for
  // its rows.
  EXPECT_FALSE(view.IsEditable());
  EXPECT_TRUE(view.UpdateStatement(0).isEmpty());
}

} // namespace

namespace {

// A table changed by another connection while a view shows it; what a refresh then shows.
struct TTableChangeCase {
  // Becomes the last part of the test's name, so it must be unique among the cases and made of
  // letters, digits and underscores.
  const char* Name;
  const char* Table;
  const char* Change;
  const char* Columns; // the columns shown after the refresh, by commas; none when it fails
  const char* Error;   // a part of the refresh's error; empty when it shows the table
};

// Adds a parameter to the fixture, so the cases below use the same View and Exec as the other
// tests.
class EngineTableViewChangeTest : public EngineTableViewTest,
                                  public ::testing::WithParamInterface<TTableChangeCase> {};

// The expected columns are compared in order. Dropping product from the middle moves the later
// columns one place to the left, and an added column comes last.
const TTableChangeCase TableChangeCases[] = {
  {"ColumnDropped", "orders", "ALTER TABLE orders DROP COLUMN product",
   "id,region,order_date,quantity,amount", ""},
  {"ColumnAdded", "orders", "ALTER TABLE orders ADD COLUMN note TEXT DEFAULT 'n/a'",
   "id,region,product,order_date,quantity,amount,note", ""},
  {"BinaryColumnAdded", "orders", "ALTER TABLE orders ADD COLUMN photo BLOB DEFAULT x'0102'",
   "id,region,product,order_date,quantity,amount,photo", ""},
  {"BinaryColumnDropped", "files", "ALTER TABLE files DROP COLUMN data", "id,name", ""},
  {"TableDropped", "orders", "DROP TABLE orders", "", "could not be read again: no such table: orders"},
};

TEST_P(EngineTableViewChangeTest, ARefreshShowsTheTableAsItIsNowOrNamesWhatIsWrong)
{
  const TTableChangeCase& change = GetParam();
  Exec("CREATE TABLE files (id INTEGER PRIMARY KEY, name TEXT, data BLOB)");
  // The data column holds a value with a zero byte, a NULL and a blob of 3000 bytes. The view
  // reads them before the change that drops the column, and must then show the table without them.
  Exec("INSERT INTO files (name, data) VALUES ('a', x'00FF'), ('b', NULL), ('c', zeroblob(3000))");
  auto view = View(QString::fromUtf8(change.Table));
  ASSERT_EQ(view->Open(), QString());
  ASSERT_TRUE(view->WaitForCount(GenerousMsForCount));
  // Reads through the old rows first, so the refresh has cached rows and old columns to replace.
  ASSERT_EQ(view->LoadRows(0, view->RowCount()), QString());
  // Keeps the column names from before the change, for the case in which the refresh fails and
  // they must still be shown.
  const QStringList before = [&] {
    QStringList names;
    for (const Engine::TDatasetColumn& column : view->Columns())
      names.append(column.Name);
    return names;
  }();

  // The change comes from the test's own connection to the file, as from another program.
  Exec(change.Change);
  const QString error = view->Refresh();

  QStringList shown;
  for (const Engine::TDatasetColumn& column : view->Columns())
    shown.append(column.Name);
  // Tests the first character, so an empty Error means that the refresh is expected to succeed.
  if (*change.Error) {
    EXPECT_TRUE(error.contains(QString::fromUtf8(change.Error))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("\"%1\"").arg(QString::fromUtf8(change.Table)))) << error.toStdString();
    // A failed refresh leaves the columns as they were. The test ends there, since the table can
    // no longer be read for a comparison.
    EXPECT_EQ(shown, before);
    return;
  }
  ASSERT_EQ(error, QString());
  EXPECT_EQ(shown.join(u','), QString::fromUtf8(change.Columns));
  // The key column id survives each of these changes, so the rows must still be editable.
  EXPECT_TRUE(view->IsEditable()) << view->ReadOnlyReason().toStdString();
  ASSERT_TRUE(view->WaitForCount(GenerousMsForCount));
  const QList<QVariantList> direct =
    Exec(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(QString::fromUtf8(change.Table)).toUtf8().constData());
  ASSERT_EQ(view->RowCount(), direct.size());
  // The inner loop's condition loads the row before its cells are compared, because the cache
  // keeps only 3 chunks of 10 rows. FullValue is used so that complete values are compared.
  for (int64_t row = 0; row < direct.size(); ++row)
    for (int32_t column = 0; column < shown.size() && view->LoadRows(row, 1).isEmpty(); ++column)
      EXPECT_EQ(view->FullValue(column, row).value_or(QStringLiteral("<not loaded>")), direct.at(row).at(column))
        << "row " << row << " column " << shown.at(column).toStdString();
}

// Runs the test once for each entry of the table and uses the entry's Name as the suffix, so a
// failure shows which change it belongs to.
INSTANTIATE_TEST_SUITE_P(Changes, EngineTableViewChangeTest, ::testing::ValuesIn(TableChangeCases),
                         [](const ::testing::TestParamInfo<TTableChangeCase>& info) { return info.param.Name; });

TEST_F(EngineTableViewTest, ARefreshOfAChangedTableKeepsPendingEditsAndSaysWhatChanged)
{
  auto view = View(QStringLiteral("orders"));
  ASSERT_EQ(view->Open(), QString());
  ASSERT_EQ(view->SetCell(1, 0, QStringLiteral("Central")), QString());
  // The dropped column is not the edited one, yet the refresh is still refused while the edit is
  // pending. Without pending edits the same change is simply taken over.
  Exec("ALTER TABLE orders DROP COLUMN product");
  const QString error = view->Refresh();
  EXPECT_TRUE(error.contains(QStringLiteral("\"orders\" has changed (columns dropped: product)"))) << error.toStdString();
  EXPECT_TRUE(view->CellIsChanged(1, 0));
  EXPECT_EQ(Text(*view, 1, 0), QStringLiteral("Central"));
  // Once the edit is cancelled the refresh takes the table as it is.
  view->CancelAll();
  // With nothing pending any more, the same refresh succeeds and shows 5 columns instead of 6.
  ASSERT_EQ(view->Refresh(), QString());
  EXPECT_EQ(view->ColumnCount(), 5);
}

} // namespace
