// The data tab over a table of a saved connection, opened directly: its title, edits typed into
// cells and applied with the navigator (checked by a direct query) and a statement failing in the
// middle of three, on SQLite and on the PostgreSQL and MariaDB servers of
// scripts/with-test-servers.sh (skipped without them); paging (first, next, last, a typed page,
// rows per page), column widths and the statement history of a failed save.
#include "core/ColorRoutines.h"
#include "core/DeverirOptions.h"
#include "dataeditor/DataEditFormView.h"
#include "dataeditor/DataEditFrame.h"
#include "dataeditor/DataEditRules.h"
#include "dataeditor/DataEditTab.h"
#include "dataeditor/HistoryPane.h"
#include "dataeditor/QDPControls.h"
#include "dataeditor/SideEditorPane.h"
#include "dataset/CCDataset.h"
#include "grid/DeverirGrid.h"
#include "widgets/ExEditor.h"
#include "libs/engine/SavedConnections.h"

#include "sql/EngineDbObjects.h"
#include "scene/EngineDiagramPainter.h"
#include "scene/EngineDiagrams.h"
#include "scene/EngineProfilingObjects.h"
#include "engine/CCDeverir.h"
#include "engine/LibQDrawing.h"
#include "engine/LibVF.h"
#include "engine/QDPContext.h"
#include "engine/VFView.h"
#include "grid/DeverirGridHeader.h"
#include "model/CMDbObjectTypeRows.h"
#include "model/CMTableViewForm.h"
#include "support/ModalDialogs.h"
#include "support/ContrastShots.h"
#include "support/FacadeContext.h"
#include "support/ImageChecks.h"
#include "support/ProgramCenters.h"
#include "support/TestServers.h"
#include "support/ThemePictures.h"
#include "support/Waiting.h"
#include "theme/UnderlineTabControl.h"

#include "cc_engine.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTimeEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

Engine::TConnectionKind TestKindOf(Engine::TServerKind kind)
{
  switch (kind) {
  case Engine::TServerKind::PostgreSql:
    return Engine::TConnectionKind::PostgreSql;
  case Engine::TServerKind::MariaDb:
    return Engine::TConnectionKind::MySql;
  default:
    return Engine::TConnectionKind::Sqlite;
  }
}

class DataEditTabTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFacade.IsOpen());
    // The tab's table gets its wrapper, as in the program.
    RegisterDbObjectTypeRows();
    FCenters.Start(FFacade.Handle());
    FSavedAutoApply = std::exchange(DeverirOptions.AutoApplyChanges, false);
    FSavedLimit = std::exchange(DeverirOptions.LimitRecord, true);
    ASSERT_TRUE(FFolder.isValid());
  }

  // The connection of the kind, with a schema (a database on MariaDB) of the test's own that the
  // direct connection works in; false, the test skipped, when the kind's server is not there.
  bool Connect(Engine::TServerKind kind, const QString& schema = u"data_tab"_s)
  {
    FKind = kind;
    FSchema = schema;
    FSettings = {};
    if (kind == Engine::TServerKind::Sqlite) {
      FSettings.Kind = Engine::TConnectionKind::Sqlite;
      FSettings.Database = FFolder.filePath(u"sales.sqlite"_s);
      FSchema = u"main"_s;
    } else if (!TestServerSettings(TestKindOf(kind), FSettings)) {
      return false;
    }
    if (kind == Engine::TServerKind::PostgreSql) {
      Run(u"DROP SCHEMA IF EXISTS %1 CASCADE"_s.arg(FSchema));
      Run(u"CREATE SCHEMA %1"_s.arg(FSchema));
      Run(u"SET search_path TO %1"_s.arg(FSchema));
    } else if (kind == Engine::TServerKind::MariaDb) {
      Run(u"DROP DATABASE IF EXISTS %1"_s.arg(FSchema));
      Run(u"CREATE DATABASE %1 CHARACTER SET utf8mb4"_s.arg(FSchema));
      Run(u"USE %1"_s.arg(FSchema));
    }
    return true;
  }

  // The orders table with 25 rows.
  void MakeOrders()
  {
    Run(u"CREATE TABLE orders (id INTEGER PRIMARY KEY, customer TEXT NOT NULL, qty INTEGER CHECK (qty >= 0), "
        "note TEXT DEFAULT 'none')"_s);
    for (int i = 1; i <= 25; ++i)
      Run(u"INSERT INTO orders (id, customer, qty) VALUES (%1, 'customer %1', %1)"_s.arg(i));
  }

  // The saved connection, and the table or view of the schema under that name.
  void FindObject(const QString& name)
  {
    SavedConnections::TSettings settings{FSettings.Host, uint32_t(FSettings.Port), FSettings.User, FSettings.Password,
                                         FSettings.Database};
    if (!FServer)
      FServer = FConnections.Add(FKind, u"Sales"_s, settings);
    const TDeverirHandle context = FConnections.Context();
    ASSERT_TRUE(Engine::FetchServerChildren(context, FServer));
    const Engine::TObjectList children = ListOf(FServer, Engine::ServerChildrenPropertyOf(FServer));
    int32_t tables = Engine::SqliteProp::SchemaTables;
    int32_t views = Engine::SqliteProp::SchemaViews;
    if (FKind == Engine::TServerKind::Sqlite) {
      ASSERT_EQ(children.size(), 1u);
      FDatabase = children.front();
    } else if (FKind == Engine::TServerKind::PostgreSql) {
      const TDeverirHandle catalog = ObjectNamed(children, FSettings.Database);
      ASSERT_NE(catalog, 0u);
      ASSERT_TRUE(Engine::FetchCatalogChildren(context, catalog));
      FDatabase = ObjectNamed(ListOf(catalog, Engine::PgProp::CatalogSchemas), FSchema);
      tables = Engine::PgProp::SchemaTables;
      views = Engine::PgProp::SchemaViews;
    } else {
      FDatabase = ObjectNamed(children, FSchema);
      tables = Engine::MariaDbNumbers.SchemaTables;
      views = Engine::MariaDbNumbers.SchemaViews;
    }
    ASSERT_NE(FDatabase, 0u);
    ASSERT_TRUE(Engine::FetchTables(context, FDatabase, 1));
    FTable = ObjectNamed(ListOf(FDatabase, tables), name);
    if (!FTable)
      FTable = ObjectNamed(ListOf(FDatabase, views), name);
    ASSERT_NE(FTable, 0u) << name.toStdString();
    FTableName = name;
  }

  void TearDown() override
  {
    FTab.reset();
    FCenters.Stop();
    DeverirOptions.AutoApplyChanges = FSavedAutoApply;
    DeverirOptions.LimitRecord = FSavedLimit;
    if (QSqlDatabase::contains(DirectConnection)) {
      if (FKind == Engine::TServerKind::PostgreSql)
        Run(u"DROP SCHEMA IF EXISTS %1 CASCADE"_s.arg(FSchema));
      else if (FKind == Engine::TServerKind::MariaDb)
        Run(u"DROP DATABASE IF EXISTS %1"_s.arg(FSchema));
      QSqlDatabase::removeDatabase(DirectConnection);
    }
  }

  // The rows of a statement on the test's own connection, each row's values joined by "|".
  QStringList Run(const QString& sql) { return DirectRows(DirectConnection, FSettings, sql); }

  void OpenTab()
  {
    FTab = std::make_unique<TDataEditTab>();
    FTab->resize(800, 500);
    FTab->show();
    FTab->OpenObjectData(FTable, DataTabTitle(FTableName, FSchema, u"Sales"_s, u"Table"_s));
    WaitFetched();
  }

  void WaitFetched()
  {
    ASSERT_TRUE(ProcessEventsUntil([&] { return FTab->Fetched(); }, GenerousMs));
    ASSERT_EQ(FTab->FetchError(), QString());
    ASSERT_TRUE(ProcessEventsUntil([&] { return Grid()->GridModel() && Grid()->GridModel()->IsIdle(); }, GenerousMs));
  }

  TDataEditFrame* Frame() const { return FTab->Frame(); }
  TDeverirGrid* Grid() const { return Frame()->NGrid(); }
  TCCDataset* Data() const { return Frame()->CCDatasetForDisplay(); }
  // The record numbers (from 1) the spotlight marks on the page.
  QList<int> SpotlightedRecords() const
  {
    QList<int> records;
    for (int index = 0; index < Frame()->SpotlightOnRowList().size(); ++index)
      if (Frame()->SpotlightOnRowList().at(index))
        records.append(index + 1);
    return records;
  }
  // Whether every column of the shown dataset has finished profiling.
  bool ProfilingCompleted(TDeverirHandle profiling) const
  {
    for (int32_t column = 0; column < Data()->FieldCount(); ++column)
      if (CCDeverir->obtainDataProfilingState(profiling, column) != DataProfilingStateCompleted)
        return false;
    return true;
  }

  // Types the text into the cell through its editor and leaves it.
  void TypeIntoCell(int row, int column, const QString& text)
  {
    const QModelIndex cell = Grid()->model()->index(row, column);
    Grid()->setCurrentIndex(cell);
    Grid()->edit(cell);
    auto* line = qobject_cast<QLineEdit*>(Grid()->CellEditor());
    ASSERT_NE(line, nullptr);
    line->selectAll();
    line->insert(text);
    ASSERT_TRUE(Grid()->PostEditor()) << Grid()->LastCellMessage().toStdString();
  }

  void Apply()
  {
    FTab->StatusLine()->clear();
    bool ended = false;
    Frame()->SetAfterDone([&ended](bool, bool) { ended = true; });
    Frame()->Navigator()->BtnClick(nbPost);
    ASSERT_TRUE(ProcessEventsUntil([&] { return ended; }, GenerousMs));
  }

  static inline const QString DirectConnection = u"data-tab-direct"_s;
  TFacadeContext FFacade;
  SavedConnections FConnections;
  TProgramCenters FCenters;
  QTemporaryDir FFolder;
  Engine::TServerKind FKind = Engine::TServerKind::Sqlite;
  Engine::TConnectionSettings FSettings;
  QString FSchema;
  QString FTableName;
  TDeverirHandle FServer = 0;
  TDeverirHandle FDatabase = 0;
  TDeverirHandle FTable = 0;
  bool FSavedAutoApply = true;
  bool FSavedLimit = true;
  // A box the tab shows that no test answers (a failed query's) fails the test at once.
  const TStrayDialogGuard FStrayDialogs;
  std::unique_ptr<TDataEditTab> FTab;
};

// The edit cases on each kind of connection.
class DataEditTabKindsTest : public DataEditTabTest, public testing::WithParamInterface<Engine::TServerKind> {
protected:
  void SetUp() override
  {
    DataEditTabTest::SetUp();
    if (!Connect(GetParam()))
      GTEST_SKIP() << "no server of this kind: set " << TestServerVariable(TestKindOf(GetParam()));
    MakeOrders();
    FindObject(u"orders"_s);
  }
};

TEST_P(DataEditTabKindsTest, EditsTypedIntoTheTabReachTheTableWhenApplied)
{
  OpenTab();
  const QString title = DataTabTitle(u"orders"_s, FSchema, u"Sales"_s, u"Table"_s);
  EXPECT_EQ(FTab->windowTitle(), title);
  ASSERT_EQ(Grid()->model()->rowCount(), 25);
  struct TCase {
    const char* Name;
    int Row;
    int Column;
    QString Typed;
    QString Check;
    QString Stored;
  };
  const TCase cases[] = {
    {"update", 0, 1, u"Ada"_s, u"SELECT customer FROM orders WHERE id = 1"_s, u"Ada"_s},
    {"quotes and SQL", 1, 1, u"O'Brien\"; DROP TABLE orders; --"_s, u"SELECT customer FROM orders WHERE id = 2"_s,
     u"O'Brien\"; DROP TABLE orders; --"_s},
    {"non-ASCII", 2, 1, u"Zoë Ünal 東京"_s, u"SELECT customer FROM orders WHERE id = 3"_s, u"Zoë Ünal 東京"_s},
  };
  for (const TCase& c : cases)
    TypeIntoCell(c.Row, c.Column, c.Typed);
  // NULL goes in through the cell's value, not as text.
  ASSERT_EQ(Data()->SetCellNull(2, 3), QString());
  EXPECT_TRUE(FTab->windowTitle().startsWith(u"* "_s));
  Apply();
  EXPECT_EQ(FTab->StatusLine()->property("isError").toBool(), false) << FTab->StatusLine()->text().toStdString();
  for (const TCase& c : cases)
    EXPECT_EQ(Run(c.Check), QStringList{c.Stored}) << c.Name;
  EXPECT_EQ(Run(u"SELECT COUNT(*) FROM orders WHERE id = 4 AND qty IS NULL"_s), QStringList{u"1"_s});
  EXPECT_EQ(FTab->windowTitle(), title);

  // A new row takes the table's defaults for what is left untouched.
  Frame()->Navigator()->BtnClick(nbAppend);
  const int added = Grid()->currentIndex().row();
  ASSERT_EQ(added, 25);
  TypeIntoCell(added, 0, u"100"_s);
  TypeIntoCell(added, 1, u"new customer"_s);
  Apply();
  EXPECT_EQ(Run(u"SELECT customer, note FROM orders WHERE id = 100"_s), QStringList{u"new customer|none"_s});

  // A deletion.
  Grid()->setCurrentIndex(Grid()->model()->index(4, 1));
  Frame()->Navigator()->BtnClick(nbDelete);
  Apply();
  EXPECT_EQ(Run(u"SELECT COUNT(*) FROM orders WHERE id = 5"_s), QStringList{u"0"_s});
}

TEST_P(DataEditTabKindsTest, AStatementFailingInTheMiddleLeavesTheTableAndTheEditsAsTheyWere)
{
  OpenTab();
  TypeIntoCell(0, 1, u"first"_s);
  TypeIntoCell(5, 2, u"-1"_s);
  TypeIntoCell(9, 1, u"third"_s);
  Apply();
  EXPECT_EQ(Run(u"SELECT customer FROM orders WHERE id IN (1, 6, 10) ORDER BY id"_s),
            (QStringList{u"customer 1"_s, u"customer 6"_s, u"customer 10"_s}));
  EXPECT_TRUE(Data()->CachedUpdateContentChanged());
  EXPECT_EQ(Grid()->currentIndex().row(), 5);
  // The database's own words: each kind names the broken constraint.
  EXPECT_TRUE(FTab->StatusLine()->text().contains(u"constraint"_s, Qt::CaseInsensitive))
    << FTab->StatusLine()->text().toStdString();
  // The history pane holds the page read and the failed statement, counted as an error.
  THistoryPane* history = Frame()->HistoryPane();
  ASSERT_TRUE(ProcessEventsUntil([history] { return history->ErrorValue()->text() == u"1"_s; }, GenerousMs));
  const QList<THistoryEntry> entries = history->Model()->Entries();
  const auto failed =
    std::find_if(entries.cbegin(), entries.cend(), [](const THistoryEntry& entry) { return entry.IsError; });
  ASSERT_NE(failed, entries.cend());
  EXPECT_EQ(failed->QueryType, hqtUpdate);
  EXPECT_TRUE(failed->Message.contains(u"constraint"_s, Qt::CaseInsensitive)) << failed->Message.toStdString();
  EXPECT_GE(CountHistory(entries).Select, 1);
  // The failed save gives the controls back.
  EXPECT_TRUE(Grid()->isEnabled());
  EXPECT_TRUE(Frame()->Navigator()->Button(nbPost)->isEnabled());
  // Mended, Apply succeeds.
  TypeIntoCell(5, 2, u"7"_s);
  Apply();
  EXPECT_EQ(Run(u"SELECT customer, qty FROM orders WHERE id IN (1, 6, 10) ORDER BY id"_s),
            (QStringList{u"first|1"_s, u"customer 6|7"_s, u"third|10"_s}));
  EXPECT_FALSE(Data()->CachedUpdateContentChanged());
}

TEST_P(DataEditTabKindsTest, AfterApplyTheGridShowsWhatTheTableHoldsInTheSameRows)
{
  OpenTab();
  ASSERT_EQ(Grid()->model()->rowCount(), 25);
  const auto shown = [&](int row, int column) { return Grid()->model()->index(row, column).data().toString(); };
  // A number typed with a leading zero, which the table stores as the number.
  TypeIntoCell(3, 2, u"07"_s);
  TypeIntoCell(20, 1, u"renamed"_s);
  EXPECT_EQ(shown(3, 2), u"07"_s);
  EXPECT_TRUE(Data()->ColumnIsChanged(2));
  Apply();
  EXPECT_FALSE(Data()->CachedUpdateContentChanged());
  EXPECT_EQ(Run(u"SELECT customer, qty FROM orders WHERE id IN (4, 21) ORDER BY id"_s),
            (QStringList{u"customer 4|7"_s, u"renamed|21"_s}));
  // The rows stay; each shows the table's value once it is read again.
  EXPECT_EQ(Grid()->model()->rowCount(), 25);
  EXPECT_TRUE(ProcessEventsUntil([&] { return shown(3, 2) == u"7"_s; }, GenerousMs)) << shown(3, 2).toStdString();
  EXPECT_TRUE(ProcessEventsUntil([&] { return shown(20, 1) == u"renamed"_s; }, GenerousMs));
  EXPECT_EQ(shown(4, 2), u"5"_s);
  EXPECT_FALSE(Data()->ColumnIsChanged(2));
}

TEST_P(DataEditTabKindsTest, EnumAndSetColumnsOfferTheirAllowedValues)
{
  QStringList moods;
  QStringList tags;
  switch (GetParam()) {
  case Engine::TServerKind::PostgreSql:
    Run(u"CREATE TYPE mood AS ENUM ('sad', 'it''s ok', 'back\\slash')"_s);
    Run(u"CREATE TABLE moods (id INTEGER PRIMARY KEY, mood mood, tags TEXT)"_s);
    moods = {u"sad"_s, u"it's ok"_s, u"back\\slash"_s};
    break;
  case Engine::TServerKind::MariaDb:
    Run(u"CREATE TABLE moods (id INTEGER PRIMARY KEY, mood ENUM('sad', 'it''s ok', 'back\\\\slash'), "
        "tags SET('red', 'blue'))"_s);
    moods = {u"sad"_s, u"it's ok"_s, u"back\\slash"_s};
    tags = {u"red"_s, u"blue"_s};
    break;
  default:
    // SQLite has neither: no list is asked for.
    Run(u"CREATE TABLE moods (id INTEGER PRIMARY KEY, mood TEXT, tags TEXT)"_s);
    break;
  }
  Run(u"INSERT INTO moods (id, mood) VALUES (1, 'sad')"_s);
  FindObject(u"moods"_s);
  OpenTab();
  if (!moods.isEmpty())
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Grid()->ColumnPickList(1).isEmpty(); }, GenerousMs));
  FCenters.Threads().WaitThreadsTerminate();
  EXPECT_EQ(Grid()->ColumnPickList(1), moods);
  EXPECT_EQ(Grid()->ColumnPickList(2), tags);
  EXPECT_EQ(Grid()->ColumnPickList(0), QStringList());

  // The form offers the list; a value picked there reaches the table.
  if (!moods.isEmpty()) {
    Frame()->SetViewMode(vmForm);
    auto* combo = qobject_cast<QComboBox*>(Frame()->FormView()->Editor(1));
    ASSERT_NE(combo, nullptr);
    QStringList offered;
    for (int i = 0; i < combo->count(); ++i)
      offered.append(combo->itemText(i));
    EXPECT_EQ(offered, moods);
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    Frame()->SetViewMode(vmGrid);
    Apply();
    EXPECT_EQ(Run(u"SELECT mood FROM moods WHERE id = 1"_s), QStringList{moods.at(1)});
  }

  // Lists asked for a dataset that is no longer shown are dropped when they come.
  Frame()->SetEnumLists();
  Frame()->SetCMBase(nullptr);
  Frame()->SetEnumLists();
  FCenters.Threads().WaitThreadsTerminate();
  EXPECT_EQ(Grid()->ColumnPickList(1), QStringList());
}

TEST_P(DataEditTabKindsTest, StopEndsTheFirstFetchOfASlowView)
{
  // A view that would take hours to read: each kind's own way of running long, and each ended
  // by its own kind of cancel.
  switch (GetParam()) {
  case Engine::TServerKind::PostgreSql:
    Run(u"CREATE VIEW slow AS SELECT 1 AS total FROM pg_sleep(36000)"_s);
    break;
  case Engine::TServerKind::MariaDb:
    // MariaDB ends a recursive statement after 1,000 rounds by default.
    Run(u"CREATE VIEW slow AS SELECT SLEEP(36000) AS total"_s);
    break;
  default:
    Run(u"CREATE VIEW slow AS WITH RECURSIVE counter(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM counter "
        "WHERE n < 10000000000) SELECT COUNT(*) AS total FROM counter"_s);
    break;
  }
  FindObject(u"slow"_s);
  FTab = std::make_unique<TDataEditTab>();
  FTab->show();
  FTab->OpenObjectData(FTable, DataTabTitle(u"slow"_s, FSchema, u"Sales"_s, u"View"_s));
  auto* stop = FTab->findChild<QPushButton*>(u"btFetchingStop"_s);
  ASSERT_NE(stop, nullptr);
  ASSERT_TRUE(ProcessEventsUntil([&] { return stop->isVisible(); }, GenerousMs));
  stop->click();
  ASSERT_TRUE(ProcessEventsUntil([&] { return FTab->Fetched(); }, GenerousMs));
  EXPECT_EQ(FTab->FetchError(), u"The query was cancelled."_s);
  EXPECT_EQ(FTab->StatusLine()->text(), u"The query was cancelled."_s);
  EXPECT_FALSE(stop->isVisible());
  // The cancelled fetch gives the controls back.
  EXPECT_TRUE(Frame()->NGrid()->isEnabled());
}

// Dates, and the sets of MariaDB, picked through the "..." button of the cell's editor.
TEST_P(DataEditTabKindsTest, DatesAndSetsArePickedThroughTheButtonOfTheCell)
{
  if (GetParam() == Engine::TServerKind::Sqlite)
    GTEST_SKIP() << "SQLite keeps dates as text";
  const bool maria = GetParam() == Engine::TServerKind::MariaDb;
  Run(maria ? u"CREATE TABLE events (id INTEGER PRIMARY KEY, day DATE, at DATETIME, tags SET('red','green','blue'))"_s
            : u"CREATE TABLE events (id INTEGER PRIMARY KEY, day DATE, at TIMESTAMP)"_s);
  Run(u"INSERT INTO events (id, day, at) VALUES (1, '2024-01-15', '2023-07-04 10:30:00'), (2, NULL, NULL)"_s);
  FindObject(u"events"_s);
  OpenTab();
  EXPECT_FALSE(Grid()->ColumnEditButton(0));
  ASSERT_TRUE(Grid()->ColumnEditButton(1));
  EXPECT_TRUE(Grid()->ColumnEditButton(2));
  if (maria) {
    EXPECT_TRUE(Grid()->ColumnEditButton(3));
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Grid()->ColumnPickList(3).isEmpty(); }, GenerousMs));
  }
  // The picker opens from the button in the cell's editor, starting from the cell's value (today
  // for NULL).
  const auto openPicker = [&](int row, int column) -> TExEditorForm* {
    const QModelIndex cell = Grid()->model()->index(row, column);
    Grid()->setCurrentIndex(cell);
    Grid()->edit(cell);
    auto* line = qobject_cast<QLineEdit*>(Grid()->CellEditor());
    QComboBox* combo = qobject_cast<QComboBox*>(Grid()->CellEditor());
    if (combo)
      line = combo->lineEdit();
    auto* button = line ? line->findChild<QAction*>(u"GridEditButton"_s) : nullptr;
    if (!button)
      return nullptr;
    button->trigger();
    // The newest: a picker closed before is freed only later.
    const QList<TExEditorForm*> pickers = Frame()->findChildren<TExEditorForm*>(u"CellPicker"_s);
    return pickers.isEmpty() ? nullptr : pickers.last();
  };
  TExEditorForm* picker = openPicker(0, 1);
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->ExEditorType(), TExEditorType::eeDate);
  EXPECT_EQ(picker->MonthCalendar()->selectedDate(), QDate(2024, 1, 15));
  picker->MonthCalendar()->setSelectedDate(QDate(2024, 2, 29));
  picker->btOKClick();
  EXPECT_EQ(Data()->StringData(1, 0), u"2024-02-29"_s);
  picker = openPicker(1, 1);
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->MonthCalendar()->selectedDate(), QDate::currentDate());
  picker->btCancelClick();
  EXPECT_TRUE(Data()->CellIsNull(1, 1));
  // A date and time starts from both.
  picker = openPicker(0, 2);
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->ExEditorType(), TExEditorType::eeDateTime);
  EXPECT_EQ(picker->MonthCalendar()->selectedDate(), QDate(2023, 7, 4));
  EXPECT_EQ(picker->DateTimePicker()->time().toString(u"HH:mm"_s), u"10:30"_s);
  picker->btCancelClick();
  if (maria) {
    picker = openPicker(0, 3);
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->CheckListBox()->count(), 3);
    for (const int ticked : {0, 2})
      picker->CheckListBox()->item(ticked)->setCheckState(Qt::Checked);
    picker->btOKClick();
    // A set typed in other letters than its members still ticks them; the next set picker opens
    // at the size the user gave this one, a date picker at its own.
    ASSERT_EQ(Data()->SetCellText(3, 1, u"Green,BLUE"_s), QString());
    picker = openPicker(1, 3);
    ASSERT_NE(picker, nullptr);
    QList<Qt::CheckState> ticks;
    for (int item = 0; item < picker->CheckListBox()->count(); ++item)
      ticks << picker->CheckListBox()->item(item)->checkState();
    EXPECT_EQ(ticks, (QList<Qt::CheckState>{Qt::Unchecked, Qt::Checked, Qt::Checked}));
    const QSize first = picker->size();
    picker->resize(first + QSize(60, 40));
    picker->btCancelClick();
    picker = openPicker(0, 3);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->size(), first + QSize(60, 40));
    picker->btCancelClick();
    picker = openPicker(0, 1);
    ASSERT_NE(picker, nullptr);
    EXPECT_NE(picker->size(), first + QSize(60, 40));
    picker->btCancelClick();
  }
  // In the form view a date's row carries the "..." button of the same picker, whose OK writes
  // the record shown.
  Grid()->setCurrentIndex(Grid()->model()->index(1, 0));
  Frame()->SetIsFormView(true);
  TDataEditFormView* form = Frame()->FormView();
  ASSERT_EQ(form->Record(), 1);
  EXPECT_EQ(form->PickerButton(0), nullptr);
  ASSERT_NE(form->PickerButton(1), nullptr);
  form->PickerButton(1)->click();
  const QList<TExEditorForm*> formPickers = Frame()->findChildren<TExEditorForm*>(u"CellPicker"_s);
  ASSERT_FALSE(formPickers.isEmpty());
  picker = formPickers.last();
  EXPECT_EQ(picker->ExEditorType(), TExEditorType::eeDate);
  EXPECT_EQ(Grid()->currentIndex(), Grid()->model()->index(1, 1));
  picker->MonthCalendar()->setSelectedDate(QDate(2024, 3, 1));
  picker->btOKClick();
  EXPECT_EQ(Data()->StringData(1, 1), u"2024-03-01"_s);
  EXPECT_TRUE(ProcessEventsUntil([&] { return form->EditorText(1) == u"2024-03-01"_s; }, GenerousMs));
  // A double click in the date's editor opens the picker as its button does.
  const auto shownPicker = [&]() -> TExEditorForm* {
    for (TExEditorForm* shown : Frame()->findChildren<TExEditorForm*>(u"CellPicker"_s))
      if (shown->isVisible())
        return shown;
    return nullptr;
  };
  ASSERT_EQ(shownPicker(), nullptr);
  QTest::mouseDClick(form->Editor(1), Qt::LeftButton);
  ASSERT_TRUE(ProcessEventsUntil([&] { return shownPicker() != nullptr; }, GenerousMs));
  EXPECT_EQ(shownPicker()->ExEditorType(), TExEditorType::eeDate);
  shownPicker()->btCancelClick();
  Frame()->SetIsFormView(false);
  Apply();
  EXPECT_EQ(Run(u"SELECT day FROM events WHERE id = 1"_s), QStringList{u"2024-02-29"_s});
  EXPECT_EQ(Run(u"SELECT day FROM events WHERE id = 2"_s), QStringList{u"2024-03-01"_s});
  if (maria) {
    EXPECT_EQ(Run(u"SELECT tags FROM events WHERE id = 1"_s), QStringList{u"red,blue"_s});
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DataEditTabKindsTest,
                         testing::Values(Engine::TServerKind::Sqlite, Engine::TServerKind::PostgreSql,
                                         Engine::TServerKind::MariaDb),
                         [](const testing::TestParamInfo<Engine::TServerKind>& info) {
                           switch (info.param) {
                           case Engine::TServerKind::PostgreSql:
                             return "PostgreSql";
                           case Engine::TServerKind::MariaDb:
                             return "MariaDb";
                           default:
                             return "Sqlite";
                           }
                         });

// The SQLite orders table.
class DataEditTabSqliteTest : public DataEditTabTest {
protected:
  void SetUp() override
  {
    DataEditTabTest::SetUp();
    ASSERT_TRUE(Connect(Engine::TServerKind::Sqlite));
    MakeOrders();
    FindObject(u"orders"_s);
  }
};

TEST_F(DataEditTabSqliteTest, PagesMoveThroughTheTable)
{
  OpenTab();
  const auto firstId = [&] { return Grid()->model()->index(0, 0).data().toString(); };
  const auto rowsPerPage = [&](const QString& rows) {
    Frame()->PageSettingClick();
    QLineEdit* box = Frame()->NoOfRowsEdit();
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, rows);
    QTest::keyClick(box, Qt::Key_Return);
    WaitFetched();
  };
  rowsPerPage(u"10"_s);
  EXPECT_EQ(Grid()->model()->rowCount(), 10);
  EXPECT_EQ(Frame()->NoOfPagesEdit()->text(), u"1"_s);
  struct TStep {
    const char* Name;
    std::function<void()> Move;
    QString Page;
    QString FirstId;
  };
  const TStep steps[] = {
    {"next", [&] { Frame()->NextPageClick(); }, u"2"_s, u"11"_s},
    {"last", [&] { Frame()->LastPageClick(); }, u"3"_s, u"21"_s},
    {"previous", [&] { Frame()->PreviousPageClick(); }, u"2"_s, u"11"_s},
    {"first", [&] { Frame()->FirstPageClick(); }, u"1"_s, u"1"_s},
    {"typed",
     [&] {
       QLineEdit* pages = Frame()->NoOfPagesEdit();
       pages->setFocus();
       pages->selectAll();
       QTest::keyClicks(pages, u"3"_s);
       QTest::keyClick(pages, Qt::Key_Return);
     },
     u"3"_s, u"21"_s},
  };
  for (const TStep& step : steps) {
    step.Move();
    WaitFetched();
    EXPECT_EQ(Frame()->NoOfPagesEdit()->text(), step.Page) << step.Name;
    EXPECT_EQ(firstId(), step.FirstId) << step.Name;
  }
  EXPECT_EQ(Grid()->model()->rowCount(), 5);
}

// Clicking Next as a user while it is offered visits every page that holds rows and no other: on
// the last page Next and Last are off, also when that page is full and nothing follows it.
TEST_F(DataEditTabSqliteTest, NextAndLastAreOffOnTheLastPageWhetherItIsFullOrNot)
{
  struct TCase {
    int Rows;
    QStringList Pages;
  };
  const TCase cases[] = {{0, {u"1"_s}},
                         {5, {u"1"_s}},
                         {10, {u"1"_s}},
                         {20, {u"1"_s, u"2"_s}},
                         {21, {u"1"_s, u"2"_s, u"3"_s}}};
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Rows);
    const QString table = u"rows_%1"_s.arg(test.Rows);
    Run(u"CREATE TABLE %1 (id INTEGER PRIMARY KEY)"_s.arg(table));
    Run(u"INSERT INTO %1 (id) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
        "SELECT i FROM n WHERE i <= %2"_s.arg(table)
          .arg(test.Rows));
    FindObject(table);
    OpenTab();
    Frame()->PageSettingClick();
    QLineEdit* box = Frame()->NoOfRowsEdit();
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, u"10"_s);
    QTest::keyClick(box, Qt::Key_Return);
    WaitFetched();
    QToolButton* next = Frame()->PageButton(nbNext);
    QStringList pages;
    for (int clicks = 0; clicks <= test.Pages.size(); ++clicks) {
      // The buttons settle once the page's count is complete and told.
      ASSERT_TRUE(ProcessEventsUntil(
        [&] { return Grid()->GridModel()->HoldsEveryRow() && !Grid()->GridModel()->FollowsCount(); }, GenerousMs));
      pages << Frame()->NoOfPagesEdit()->text();
      EXPECT_EQ(Frame()->PageButton(nbLast)->isEnabled(), next->isEnabled()) << pages.last().toStdString();
      if (!next->isEnabled())
        break;
      QTest::mouseClick(next, Qt::LeftButton);
      WaitFetched();
    }
    EXPECT_EQ(pages, test.Pages);
    EXPECT_EQ(Grid()->model()->rowCount(), test.Rows - (test.Pages.size() - 1) * 10);
    FTab.reset();
  }
}

// Refresh switches the grid, the paging, view and zoom buttons and every navigator button but Stop
// off while it reads, and the grid comes back on the record it stood on, at the same place on the
// screen, on the same column, scrolled as far and with its frozen column.
TEST_F(DataEditTabSqliteTest, RefreshComesBackToTheRecordAndColumnTheGridStoodOn)
{
  // A table of its own: the widths given its columns are kept for it.
  Run(u"CREATE TABLE shelf (id INTEGER PRIMARY KEY, customer TEXT, qty INTEGER, note TEXT)"_s);
  Run(u"INSERT INTO shelf SELECT * FROM orders"_s);
  FindObject(u"shelf"_s);
  OpenTab();
  for (int column = 0; column < Grid()->model()->columnCount(); ++column)
    Grid()->setColumnWidth(column, 300);
  Grid()->setCurrentIndex(Grid()->model()->index(16, 2));
  Grid()->SetFixedCols(1);
  Grid()->doItemsLayout();
  Grid()->horizontalScrollBar()->setValue(Grid()->horizontalScrollBar()->maximum() / 2);
  const int scrolled = Grid()->horizontalScrollBar()->value();
  const int top = Grid()->visualRect(Grid()->currentIndex()).top();
  ASSERT_GT(scrolled, 0);
  Frame()->Navigator()->BtnClick(nbRefresh);
  // The read runs: its end comes back through the event loop.
  ASSERT_FALSE(FTab->Fetched());
  const auto enabled = [&] {
    return QList<bool>{Grid()->isEnabled(),
                       Frame()->PageControls()->isEnabled(),
                       Frame()->ViewButton(vmForm)->isEnabled(),
                       Frame()->findChild<QWidget*>(u"PanelZoomIcon"_s)->isEnabled(),
                       Frame()->Navigator()->Button(nbFirst)->isEnabled(),
                       Frame()->Navigator()->Button(nbRefresh)->isEnabled(),
                       Frame()->Navigator()->Button(nbStop)->isEnabled()};
  };
  EXPECT_EQ(enabled(), (QList<bool>{false, false, false, false, false, false, true}));
  WaitFetched();
  EXPECT_EQ(enabled(), (QList<bool>{true, true, true, true, true, true, false}));
  EXPECT_EQ(Grid()->currentIndex(), Grid()->model()->index(16, 2));
  EXPECT_EQ(Grid()->model()->index(16, 0).data().toString(), u"17"_s);
  EXPECT_EQ(Grid()->visualRect(Grid()->currentIndex()).top(), top);
  EXPECT_EQ(Grid()->FixedCols(), 1);
  EXPECT_EQ(Grid()->horizontalScrollBar()->value(), scrolled);
}

// A text typed over a range that reaches into a number column is refused whole: no cell of the
// range changes, nothing waits to be saved, and the status line below the grid says which cell
// refused it, whole. The grid with the range still selected and the status line stand out in both
// themes at one and two device pixels per logical pixel.
TEST_F(DataEditTabSqliteTest, ARefusedMultiCellEditChangesNoCellAndTheStatusLineSaysWhy)
{
  OpenTab();
  FTab->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FTab.get()));
  const QAbstractItemModel* model = Grid()->model();
  const auto columnNamed = [this](const QString& name) {
    const QList<TFieldInfo>& fields = Data()->FieldInfos();
    for (int column = 0; column < fields.size(); ++column)
      if (fields.at(column).FieldName == name)
        return column;
    return -1;
  };
  const int customer = columnNamed(u"customer"_s);
  const int qty = columnNamed(u"qty"_s);
  ASSERT_GE(customer, 0);
  ASSERT_EQ(qty, customer + 1);
  const auto shown = [model, customer, qty] {
    QStringList cells;
    for (int row = 1; row <= 3; ++row)
      cells << model->index(row, customer).data().toString() << model->index(row, qty).data().toString();
    return cells;
  };
  const QStringList before = shown();

  // A click on the range's last cell, Shift+arrows up and left to its first (the text cell of row
  // 2), then the text typed into that cell's editor and Enter.
  QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, Grid()->visualRect(model->index(3, qty)).center());
  QTest::keyClick(Grid(), Qt::Key_Up, Qt::ShiftModifier);
  QTest::keyClick(Grid(), Qt::Key_Up, Qt::ShiftModifier);
  QTest::keyClick(Grid(), Qt::Key_Left, Qt::ShiftModifier);
  ASSERT_EQ(Grid()->currentIndex(), model->index(1, customer));
  QTest::keyClick(Grid(), 'p');
  ASSERT_NE(Grid()->CellEditor(), nullptr);
  QTest::keyClicks(Grid()->CellEditor(), u"lenty"_s);
  QTest::keyClick(Grid()->CellEditor(), Qt::Key_Return);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !Grid()->IsEditing() && !Frame()->CellEditPending(); }, GenerousMs));
  QCoreApplication::processEvents();

  EXPECT_EQ(shown(), before);
  EXPECT_EQ(Frame()->PendingRecordCount(), 0);
  EXPECT_EQ(Run(u"SELECT customer, qty FROM orders WHERE id BETWEEN 2 AND 4 ORDER BY id"_s),
            (QStringList{u"customer 2|2"_s, u"customer 3|3"_s, u"customer 4|4"_s}));
  QLabel* status = FTab->StatusLine();
  ASSERT_TRUE(status->isVisible());
  EXPECT_TRUE(status->text().contains(u"qty"_s) && status->text().endsWith(u"Nothing was changed."_s))
    << status->text().toStdString();
  EXPECT_LE(status->fontMetrics().horizontalAdvance(status->text()), status->contentsRect().width())
    << "the status line is cut: " << status->text().toStdString();

  ExpectContrastInShots(FTab.get(), u"grid-refused-multi-cell-edit"_s, [&] {
    QList<TContrastPlace> places = LabelPlaces(FTab.get(), FTab.get());
    for (int row = 1; row <= 3; ++row)
      for (const int column : {customer, qty}) {
        const QModelIndex cell = model->index(row, column);
        const QRect area = Grid()->visualRect(cell).adjusted(2, 2, -2, -2);
        places.append({"cell \"" + cell.data().toString().toStdString() + '"',
                       QRect(Grid()->viewport()->mapTo(FTab.get(), area.topLeft()), area.size())});
      }
    return places;
  });
}

TEST_F(DataEditTabSqliteTest, ColumnWidthsAreKeptAcrossReopeningWhateverTheColumnsAreCalled)
{
  Run(u"CREATE TABLE odd (id INTEGER PRIMARY KEY, \"a\\b\" TEXT, \"c/d\" TEXT, \"50%\" TEXT)"_s);
  Run(u"INSERT INTO odd VALUES (1, 'x', 'y', 'z')"_s);
  FindObject(u"odd"_s);
  const TDeverirHandle odd = FTable;
  const QString title = DataTabTitle(u"odd"_s, u"main"_s, u"Sales"_s, u"Table"_s);
  const int widths[] = {61, 123, 77, 140};
  FTab = std::make_unique<TDataEditTab>();
  FTab->show();
  FTab->OpenObjectData(odd, title);
  WaitFetched();
  ASSERT_EQ(Data()->FieldInfos().at(1).FieldName, u"a\\b"_s);
  for (int column = 0; column < 4; ++column)
    Grid()->setColumnWidth(column, widths[column]);
  FTab.reset();

  FTab = std::make_unique<TDataEditTab>();
  FTab->show();
  FTab->OpenObjectData(odd, title);
  WaitFetched();
  for (int column = 0; column < 4; ++column)
    EXPECT_EQ(Grid()->columnWidth(column), widths[column]) << column;
}

} // namespace

namespace {

// The texts of the cells of a diagram's table, row by row.
QStringList DiagramCells(TDeverirHandle diagram)
{
  QStringList texts;
  const QJsonObject scene = QJsonDocument::fromJson(Engine::DiagramSceneJson(diagram)).object();
  for (const QJsonValue& mark : scene[u"marks"_s].toArray())
    if (mark[u"kind"_s].toString() == u"cell"_s)
      texts.append(mark[u"text"_s].toString());
  return texts;
}

// The view and drawing libraries the program loads at start-up, for one test.
struct TDrawingLibraries {
  TDrawingLibraries()
  {
    LoadLibVF();
    LoadLibQDrawing();
  }
  ~TDrawingLibraries()
  {
    UnloadLibQDrawing();
    UnloadLibVF();
  }
};

TEST_F(DataEditTabSqliteTest, ColumnStatisticsProfileTheTableAboveEachColumnAndForTheCurrentOne)
{
  const TDrawingLibraries libraries;
  OpenTab();
  ASSERT_TRUE(Frame()->SidePane()->TabShown(aetColumnStat));
  EXPECT_TRUE(Frame()->FirstSetupDataProfiling());
  Grid()->setCurrentIndex(Grid()->model()->index(0, 2));
  TUnderlineTabControl* tabs = Frame()->SidePane()->TabControl();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->TabRect(aetColumnStat).center());
  const TDeverirHandle profiling = Frame()->CSDataProfiling();
  ASSERT_NE(profiling, 0u) << FTab->StatusLine()->text().toStdString();
  EXPECT_FALSE(Frame()->FirstSetupDataProfiling());
  ASSERT_TRUE(ProcessEventsUntil([&] { return ProfilingCompleted(profiling); }, GenerousMs));

  // A diagram above each column, the core library's one for that column, placed in the title band.
  const QStringList fields{u"id"_s, u"customer"_s, u"qty"_s, u"note"_s};
  for (int column = 0; column < fields.size(); ++column) {
    TQDPDiagramControl* control = Frame()->HeaderDiagramControl(fields.at(column));
    ASSERT_NE(control, nullptr) << column;
    EXPECT_EQ(control->DiagramHandle(), CCDeverir->obtainDataQualityDiagram(profiling, column)) << column;
  }
  ASSERT_TRUE(ProcessEventsUntil([&] { return Frame()->HeaderDiagramControl(u"id"_s)->isVisible(); }, GenerousMs));

  // The statistics follow the current column.
  const TDeverirHandle statistics = Frame()->DataStatControl()->DiagramHandle();
  const auto shows = [&](const QString& column, const QString& distinct) {
    return ProcessEventsUntil(
      [&] {
        const QStringList cells = DiagramCells(statistics);
        return cells.value(cells.indexOf(u"Column"_s) + 1) == column &&
               cells.value(cells.indexOf(u"Distinct Values"_s) + 1) == distinct;
      },
      GenerousMs);
  };
  EXPECT_TRUE(shows(u"qty"_s, u"25"_s));
  Grid()->setCurrentIndex(Grid()->model()->index(3, 3));
  EXPECT_TRUE(shows(u"note"_s, u"1"_s));

  // The title band's height: the layout asked for by the core library, times the grid's zoom.
  const struct {
    bool Compact;
    double Zoom;
    int Height;
  } heights[] = {{true, 1.0, 100}, {true, 2.0, 200}, {false, 1.0, 155}, {false, 2.0, 310}};
  for (const auto& c : heights) {
    CCDeverir->updateColumnQualityAndDistributionDiagramLayout(profiling, c.Compact);
    Frame()->SetGridZoomRatio(c.Zoom);
    EXPECT_TRUE(ProcessEventsUntil([&] { return Grid()->Header()->HeaderCustomControlHeight() == c.Height; },
                                   GenerousMs))
      << c.Compact << " " << c.Zoom << ": " << Grid()->Header()->HeaderCustomControlHeight();
  }
  Frame()->SetGridZoomRatio(1.0);

  // Asked again, the controls of the fields already known are kept.
  TQDPDiagramControl* qty = Frame()->HeaderDiagramControl(u"qty"_s);
  Frame()->UpdateDataProfilingDiagrams();
  EXPECT_EQ(Frame()->HeaderDiagramControl(u"qty"_s), qty);

  // New rows end the profiling of the old ones; the page profiles them when chosen again.
  FTab->RefreshData();
  WaitFetched();
  EXPECT_EQ(Frame()->CSDataProfiling(), 0u);
  EXPECT_EQ(Frame()->HeaderDiagramControl(u"qty"_s), nullptr);
  EXPECT_FALSE(Grid()->HeaderInfos().testFlag(TGridHeaderInfo::CustomControl));
  Frame()->FinalizeDataProfilingControls();
  EXPECT_TRUE(FTab->StartDataProfiling());
  EXPECT_NE(Frame()->CSDataProfiling(), 0u);
  Frame()->FinalizeDataProfilingControls();
  Frame()->FinalizeDataProfilingControls();
  EXPECT_EQ(Frame()->DataStatControl(), nullptr);
  EXPECT_EQ(Frame()->DataProfilingContext(), nullptr);
  // The tab's views go before the libraries that drew them.
  FTab.reset();
}

// The statistics of a number column show its mean as a reader takes it in, to four decimals in
// the user's number form, not with the noise of the division's last digits.
TEST_F(DataEditTabSqliteTest, ColumnStatisticsShowTheMeanToFourDecimals)
{
  const TDrawingLibraries libraries;
  Run(u"CREATE TABLE readings (id INTEGER PRIMARY KEY, amount REAL)"_s);
  // 2957.717 / 3 = 985.905666...; the first decimals of a sum of reals are noise already.
  for (const QString& amount : {u"1000.1"_s, u"957.317"_s, u"1000.3"_s})
    Run(u"INSERT INTO readings (amount) VALUES (%1)"_s.arg(amount));
  FindObject(u"readings"_s);
  OpenTab();
  ASSERT_TRUE(FTab->StartDataProfiling()) << FTab->StatusLine()->text().toStdString();
  const TDeverirHandle profiling = Frame()->CSDataProfiling();
  ASSERT_TRUE(ProcessEventsUntil([&] { return ProfilingCompleted(profiling); }, GenerousMs));
  Grid()->setCurrentIndex(Grid()->model()->index(0, 1));
  TUnderlineTabControl* tabs = Frame()->SidePane()->TabControl();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->TabRect(aetColumnStat).center());
  const TDeverirHandle statistics = Frame()->DataStatControl()->DiagramHandle();
  QStringList cells;
  EXPECT_TRUE(ProcessEventsUntil(
    [&] {
      cells = DiagramCells(statistics);
      return cells.value(cells.indexOf(u"Column"_s) + 1) == u"amount"_s;
    },
    GenerousMs));
  EXPECT_EQ(cells.value(cells.indexOf(u"Mean"_s) + 1), QLocale().toString(985.9057, 'f', 4))
    << cells.join(u'|').toStdString();
  FTab.reset();
}

// A click on a bar of a column's profiling diagram spotlights what it shows: the drawing library
// holds it as its object's state and paints the bar in the spotlight colour, and the frame flags
// the records holding a value of it (never a NULL one) and goes to one of them. A text column's
// bar holds its text; a number column's bar its range, a value on an edge in the range it opens
// and the largest in the last range. A second click on that bar or a click beside the bars drops
// the spotlight.
// The data editor fixtures' guard: a box nobody answers fails the test and closes, so that the
// test ends instead of hanging the run.
TEST(StrayDialogGuardTest, ABoxNobodyAnswersFailsTheTestAndCloses)
{
  QDialog box;
  int result = -1;
  EXPECT_NONFATAL_FAILURE(
    {
      const TStrayDialogGuard guard(200);
      result = box.exec();
    },
    "a box nobody answered");
  EXPECT_EQ(result, QDialog::Rejected);
}

TEST_F(DataEditTabSqliteTest, AClickOnABarOfAColumnsDiagramSpotlightsTheRecordsHoldingItsValue)
{
  const TDrawingLibraries libraries;
  Run(u"CREATE TABLE fruit (id INTEGER PRIMARY KEY, name TEXT, weight REAL)"_s);
  const QStringList names{u"apple"_s, u"pear"_s, u"apple"_s, QString(), u"fig"_s, u"apple"_s, QString(), u"pear"_s};
  // Ten ranges of 10 from 0 to 100.
  const QStringList weights{u"0"_s, u"10"_s, u"9.5"_s, u"90"_s, u"NULL"_s, u"100"_s, u"20"_s, u"19.99"_s};
  for (qsizetype i = 0; i < names.size(); ++i)
    Run(u"INSERT INTO fruit VALUES (%1, %2, %3)"_s.arg(i + 1)
          .arg(names.at(i).isNull() ? u"NULL"_s : u'\'' + names.at(i) + u'\'', weights.at(i)));
  FindObject(u"fruit"_s);
  // Colours the user chose, bars and spotlight apart.
  const uint32_t savedBar = std::exchange(DeverirOptions.DataProfilingBarColor, 0x00C9A800);
  const uint32_t savedSpotlight = std::exchange(DeverirOptions.DataProfilingSpotlightColor, 0x00E493E0);
  const auto restore = qScopeGuard([&] {
    DeverirOptions.DataProfilingBarColor = savedBar;
    DeverirOptions.DataProfilingSpotlightColor = savedSpotlight;
  });
  OpenTab();
  ASSERT_TRUE(FTab->StartDataProfiling()) << FTab->StatusLine()->text().toStdString();
  const TDeverirHandle profiling = Frame()->CSDataProfiling();
  ASSERT_TRUE(ProcessEventsUntil([&] { return ProfilingCompleted(profiling); }, GenerousMs));
  TQDPDiagramControl* nameDiagram = Frame()->HeaderDiagramControl(u"name"_s);
  TQDPDiagramControl* weightDiagram = Frame()->HeaderDiagramControl(u"weight"_s);
  ASSERT_NE(nameDiagram, nullptr);
  ASSERT_NE(weightDiagram, nullptr);
  // Diagrams large enough to aim at a bar.
  CCDeverir->updateColumnQualityAndDistributionDiagramLayout(profiling, false);
  Grid()->setColumnWidth(0, 60);
  Grid()->setColumnWidth(1, 300);
  Grid()->setColumnWidth(2, 400);
  for (TQDPDiagramControl* diagram : {nameDiagram, weightDiagram})
    ASSERT_TRUE(ProcessEventsUntil([&] { return diagram->isVisible() && diagram->VFView()->width() >= 200 &&
                                                diagram->VFView()->height() >= 150; },
                                   GenerousMs));

  using namespace LibQDrawing;
  const auto objects = [](TDeverirHandle diagram, bool spotlightedOnly) {
    QStringList values;
    for (int64_t index = 0; index < qdraw_obtainObjectListCount(diagram); ++index) {
      const TDeverirHandle object = qdraw_obtainObjectListObject(diagram, index);
      if (spotlightedOnly && !qdraw_objectObtainSpotlighted(object))
        continue;
      char* name = qdraw_objectObtainName(object);
      values.append(QString::fromUtf8(name));
      qdraw_freeString(name);
    }
    values.sort();
    return values;
  };
  // The values of the text column are the objects, the ranges those of the number column, once
  // the columns' figures are drawn.
  ASSERT_TRUE(ProcessEventsUntil([&] { return objects(weightDiagram->DiagramHandle(), false).size() == 10; },
                                 GenerousMs));
  ASSERT_TRUE(ProcessEventsUntil([&] { return !objects(nameDiagram->DiagramHandle(), false).isEmpty(); }, GenerousMs));
  EXPECT_EQ(objects(nameDiagram->DiagramHandle(), false), (QStringList{u"apple"_s, u"fig"_s, u"pear"_s}));

  // The scene as the view draws it: in the fonts and bar colours the program answers.
  const auto scene = [](const TQDPDiagramControl* control) {
    return Engine::ControlShownScene(control->VFView()->VFControlHandle());
  };
  // Where a value's bar stands in the view (without a value: the first bar); none when missing.
  const auto place = [&](const TQDPDiagramControl* control, const QString& value) {
    const auto shown = scene(control);
    const QRectF area(QPointF(0, 0), QSizeF(control->VFView()->size()));
    for (int index = 0; index < shown->Marks.size(); ++index) {
      const Engine::TSceneMark& mark = shown->Marks.at(index);
      if (mark.Kind == Engine::TSceneMarkKind::Bar && (value.isEmpty() || mark.Category == value))
        return Engine::DiagramPainter::MarkBounds(*shown, area, index).center().toPoint();
    }
    return QPoint();
  };
  struct TStep {
    const char* Name;
    TQDPDiagramControl* Diagram;
    QString Bar; // "-": beside the bars
    QStringList Spotlighted; // the objects of the step's diagram
    QList<int> Records;
  };
  const TStep steps[] = {
    {"a bar", nameDiagram, u"apple"_s, {u"apple"_s}, {1, 3, 6}},
    {"another bar of the column", nameDiagram, u"pear"_s, {u"pear"_s}, {2, 8}},
    {"the spotlighted bar again", nameDiagram, u"pear"_s, {}, {}},
    {"a bar with nothing spotlighted", nameDiagram, u"fig"_s, {u"fig"_s}, {5}},
    {"beside the bars", nameDiagram, u"-"_s, {}, {}},
    {"a bar after that", nameDiagram, u"apple"_s, {u"apple"_s}, {1, 3, 6}},
    {"a range of a number column", weightDiagram, u"0 - 10"_s, {u"0 - 10"_s}, {1, 3}},
    {"the range an edge opens", weightDiagram, u"10 - 20"_s, {u"10 - 20"_s}, {2, 8}},
    {"the last range, its upper edge included", weightDiagram, u"90 - 100"_s, {u"90 - 100"_s}, {4, 6}},
    {"a text after a range", nameDiagram, u"fig"_s, {u"fig"_s}, {5}},
  };
  const QRgb spotlight = ColorRefToQColor(TColor(DeverirOptions.DataProfilingSpotlightColor)).rgb();
  for (const TStep& step : steps) {
    const QPoint at = step.Bar == u"-"_s ? QPoint(1, 1) : place(step.Diagram, step.Bar);
    ASSERT_FALSE(at.isNull()) << step.Name;
    QTest::mouseClick(step.Diagram->VFView()->viewport(), Qt::LeftButton, {}, at);
    const bool on = !step.Spotlighted.isEmpty();
    EXPECT_TRUE(ProcessEventsUntil([&] { return Frame()->SpotlightOn == on && SpotlightedRecords() == step.Records; }, GenerousMs))
      << step.Name << ": " << SpotlightedRecords().size();
    EXPECT_EQ(objects(step.Diagram->DiagramHandle(), true), step.Spotlighted) << step.Name;
    const int column = step.Diagram == nameDiagram ? 1 : 2;
    EXPECT_EQ(Frame()->SpotlightColIndex(), on ? column : -1) << step.Name;
    if (on)
      EXPECT_TRUE(step.Records.contains(Grid()->currentIndex().row() + 1)) << step.Name;
    // The spotlighted bar, and only it, in the spotlight colour.
    const auto shown = scene(step.Diagram);
    for (const Engine::TSceneMark& mark : shown->Marks)
      if (mark.Kind == Engine::TSceneMarkKind::Bar)
        EXPECT_EQ(shown->CustomColours.value(mark.ColourIndex) == spotlight, step.Spotlighted.contains(mark.Category))
          << step.Name << ": " << mark.Category.toStdString();
  }

  // Unbinding the profiling ends its spotlight.
  QTest::mouseClick(nameDiagram->VFView()->viewport(), Qt::LeftButton, {}, place(nameDiagram, u"fig"_s));
  ASSERT_TRUE(ProcessEventsUntil([&] { return Frame()->SpotlightOn; }, GenerousMs));
  Frame()->FinalizeDataProfilingControls();
  EXPECT_FALSE(Frame()->SpotlightOn);
  EXPECT_TRUE(Frame()->SpotlightOnRowList().isEmpty());
  FTab.reset();
}

// The longest vertical run of pixels near a colour in any column of a picture: a drawn bar's
// height.
int TallestRunOf(const QImage& picture, const QColor& colour)
{
  const auto near = [&](const QColor& pixel) {
    return std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
             std::abs(pixel.blue() - colour.blue()) <=
           24;
  };
  int tallest = 0;
  for (int x = 0; x < picture.width(); ++x) {
    int run = 0;
    for (int y = 0; y < picture.height(); ++y) {
      run = near(picture.pixelColor(x, y)) ? run + 1 : 0;
      tallest = std::max(tallest, run);
    }
  }
  return tallest;
}

// The action of a menu (or of one of its submenus) with the caption; nil when there is none.
QAction* MenuAction(const QMenu* menu, const QString& caption)
{
  for (QAction* action : menu->actions()) {
    if (action->text() == caption)
      return action;
    if (action->menu())
      if (QAction* inner = MenuAction(action->menu(), caption))
        return inner;
  }
  return nullptr;
}

// A column's diagram in the title band draws its distribution's bars in the bar colour, at the
// band's own height and zoomed with the grid; the diagrams' menus copy their figures, switch the
// layout and go to a column.
TEST_F(DataEditTabSqliteTest, ColumnDiagramsDrawTheirBarsAndTheirMenusAct)
{
  const TDrawingLibraries libraries;
  const uint32_t savedBar = std::exchange(DeverirOptions.DataProfilingBarColor, 0x00C9A800);
  const auto restore = qScopeGuard([&] { DeverirOptions.DataProfilingBarColor = savedBar; });
  OpenTab();
  Grid()->setCurrentIndex(Grid()->model()->index(0, 2));
  TUnderlineTabControl* tabs = Frame()->SidePane()->TabControl();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->TabRect(aetColumnStat).center());
  const TDeverirHandle profiling = Frame()->CSDataProfiling();
  ASSERT_NE(profiling, 0u) << FTab->StatusLine()->text().toStdString();
  ASSERT_TRUE(ProcessEventsUntil([&] { return ProfilingCompleted(profiling); }, GenerousMs));
  TQDPDiagramControl* qty = Frame()->HeaderDiagramControl(u"qty"_s);
  ASSERT_NE(qty, nullptr);

  const QColor bar = ColorRefToQColor(TColor(DeverirOptions.DataProfilingBarColor));
  for (const double zoom : {1.0, 2.0}) {
    SCOPED_TRACE(zoom);
    Frame()->SetGridZoomRatio(zoom);
    EXPECT_EQ(Engine::ViewContextState(Frame()->DataProfilingContext()->VFContextHandle())->ContentZoom, zoom);
    // The tallest bar takes a good part of the band: the bars have the room, not the axes.
    int tallest = 0;
    EXPECT_TRUE(ProcessEventsUntil(
      [&] {
        tallest = qty->isVisible() ? TallestRunOf(qty->VFView()->grab().toImage(), bar) : 0;
        return tallest >= qty->VFView()->height() / 3;
      },
      GenerousMs))
      << tallest << " of " << qty->VFView()->height();
  }
  Frame()->SetGridZoomRatio(1.0);

  // The statistics' menu: a copy of the figures, and the columns to go to.
  const auto menuOf = [&](TQDPDiagramControl* control) -> QMenu* {
    const QMenu* before = control->LastMenu();
    QTest::mouseClick(control->VFView()->viewport(), Qt::RightButton, {}, QPoint(4, 4));
    return ProcessEventsUntil([&] { return control->LastMenu() && control->LastMenu() != before; }, GenerousMs)
             ? control->LastMenu()
             : nullptr;
  };
  TQDPDiagramControl* statistics = Frame()->DataStatControl();
  ASSERT_NE(statistics, nullptr);
  QMenu* menu = menuOf(statistics);
  ASSERT_NE(menu, nullptr);
  QAction* copy = MenuAction(menu, u"Copy Statistics"_s);
  ASSERT_NE(copy, nullptr);
  QApplication::clipboard()->clear();
  copy->trigger();
  EXPECT_TRUE(
    ProcessEventsUntil([] { return QApplication::clipboard()->text().contains(u"Distinct Values\t25"_s); }, GenerousMs))
    << QApplication::clipboard()->text().toStdString();
  QAction* note = MenuAction(menu, u"note"_s);
  ASSERT_NE(note, nullptr);
  note->trigger();
  EXPECT_TRUE(ProcessEventsUntil([&] { return Grid()->currentIndex().column() == 3; }, GenerousMs));
  menu->close();

  // A column's menu: its distribution copied, and the layout of every column's diagram.
  menu = menuOf(qty);
  ASSERT_NE(menu, nullptr);
  QAction* compact = MenuAction(menu, u"Compact Layout"_s);
  ASSERT_NE(compact, nullptr);
  EXPECT_TRUE(compact->isChecked());
  compact->trigger();
  EXPECT_TRUE(ProcessEventsUntil([&] { return Grid()->Header()->HeaderCustomControlHeight() == 155; }, GenerousMs));
  menu->close();
  menu = menuOf(qty);
  ASSERT_NE(menu, nullptr);
  QAction* distribution = MenuAction(menu, u"Copy Distribution"_s);
  ASSERT_NE(distribution, nullptr);
  distribution->trigger();
  EXPECT_TRUE(
    ProcessEventsUntil([] { return QApplication::clipboard()->text().startsWith(u"qty\tRows\n"_s); }, GenerousMs))
    << QApplication::clipboard()->text().toStdString();
  menu->close();
  FTab.reset();
}

// The profiling diagrams above the columns and the "Column Statistics" page, in both themes: a
// diagram stands in the title band over its own column, draws something that stands out from the
// header, and the pictures follow the theme.
TEST_F(DataEditTabSqliteTest, PicturesOfTheProfilingHeaderAndTheColumnStatistics)
{
  const TDrawingLibraries libraries;
  OpenTab();
  Grid()->setCurrentIndex(Grid()->model()->index(0, 2));
  TUnderlineTabControl* tabs = Frame()->SidePane()->TabControl();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->TabRect(aetColumnStat).center());
  const TDeverirHandle profiling = Frame()->CSDataProfiling();
  ASSERT_NE(profiling, 0u) << FTab->StatusLine()->text().toStdString();
  ASSERT_TRUE(ProcessEventsUntil([&] { return ProfilingCompleted(profiling); }, GenerousMs));
  TQDPDiagramControl* qty = Frame()->HeaderDiagramControl(u"qty"_s);
  ASSERT_NE(qty, nullptr);
  ASSERT_TRUE(ProcessEventsUntil([&] { return qty->isVisible() && qty->height() > 20; }, GenerousMs));
  // Over its own column, in the title band under the column's title.
  const QHeaderView* header = Grid()->horizontalHeader();
  const QPoint column = header->viewport()->mapTo(Grid(), QPoint(header->sectionViewportPosition(2), 0));
  const QRect placed(qty->mapTo(Grid(), QPoint()), qty->size());
  EXPECT_EQ(qty->parentWidget(), header->viewport());
  EXPECT_EQ(placed.x(), column.x());
  EXPECT_EQ(qty->width(), header->sectionSize(2));
  EXPECT_GT(placed.y(), column.y());
  EXPECT_LT(placed.bottom(), header->viewport()->mapTo(Grid(), QPoint(0, header->height())).y());

  const struct {
    QWidget* Shot;
    std::function<QWidget*()> Diagram;
    QString Name;
  } cases[] = {{Grid(), [&] { return Frame()->HeaderDiagramControl(u"qty"_s); }, u"profiling-header"_s},
               {Frame()->SidePane(), [&] { return Frame()->DataStatControl(); }, u"column-statistics"_s}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name.toStdString());
    QWidget* diagram = c.Diagram();
    ASSERT_NE(diagram, nullptr);
    const QRect area(diagram->mapTo(c.Shot, QPoint(0, 0)), diagram->size());
    const std::array<QImage, 2> pictures = ShootInBothThemes(c.Shot, u"data-editor-side"_s, c.Name);
    for (const bool dark : {false, true}) {
      const QImage& picture = pictures[dark];
      ASSERT_TRUE(HasPaintedPixel(picture));
      const QColor background = picture.pixelColor(area.topLeft() + QPoint(1, 1));
      EXPECT_GT(InkContrast(picture, area, background), 2.0) << "dark " << dark;
    }
    EXPECT_NE(pictures[0], pictures[1]);
  }
  // The tab's views go before the libraries that drew them.
  FTab.reset();
}

// A month of a date column's diagram spotlights the records of that month, its first and last
// days included, a NULL never.
TEST_P(DataEditTabKindsTest, AMonthOfADateColumnsDiagramSpotlightsTheRecordsOfThatMonth)
{
  if (GetParam() == Engine::TServerKind::Sqlite)
    GTEST_SKIP() << "SQLite keeps dates as text";
  const TDrawingLibraries libraries;
  Run(u"CREATE TABLE visits (id INTEGER PRIMARY KEY, day DATE)"_s);
  Run(u"INSERT INTO visits VALUES (1, '2025-12-31'), (2, '2026-01-01'), (3, '2026-01-31'), (4, NULL), "
      "(5, '2026-02-01'), (6, '2026-01-15'), (7, '2026-02-28')"_s);
  FindObject(u"visits"_s);
  OpenTab();
  ASSERT_TRUE(FTab->StartDataProfiling()) << FTab->StatusLine()->text().toStdString();
  const TDeverirHandle profiling = Frame()->CSDataProfiling();
  ASSERT_TRUE(ProcessEventsUntil([&] { return ProfilingCompleted(profiling); }, GenerousMs));
  const TQDPDiagramControl* days = Frame()->HeaderDiagramControl(u"day"_s);
  ASSERT_NE(days, nullptr);
  // The months' bars are drawn once the column's figures are in.
  ASSERT_TRUE(ProcessEventsUntil(
    [&] { return LibQDrawing::qdraw_obtainObjectListCount(days->DiagramHandle()) == 3; }, GenerousMs));
  const struct {
    QString Month;
    QList<int> Records;
  } cases[] = {
    {u"2025-12"_s, {1}},
    {u"2026-01"_s, {2, 3, 6}},
    {u"2026-02"_s, {5, 7}},
  };
  for (const auto& c : cases) {
    // What a click on the month's bar does.
    ASSERT_TRUE(Engine::SpotlightProfilingValue(days->DiagramHandle(), &c.Month));
    EXPECT_TRUE(ProcessEventsUntil([&] { return Frame()->SpotlightOn && SpotlightedRecords() == c.Records; }, GenerousMs))
      << c.Month.toStdString() << ": " << SpotlightedRecords().size();
    EXPECT_EQ(Frame()->SpotlightColIndex(), 1);
  }
  FTab.reset();
}

} // namespace
