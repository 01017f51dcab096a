// An SQLite connection's tree read through the wrappers of its objects, against the same file's
// catalog read directly: names with quotes, spaces, case, non-ASCII letters and keywords, a view,
// an index, a foreign key, a trigger and checks.
#include "model/CMDbObjectTypeRows.h"
#include "model/CMDbObjects_SQLITE.h"
#include "FetchedWrapper.h"

#include "libs/engine/SavedConnections.h"
#include "support/FacadeContext.h"
#include "support/ObjectKindChecks.h"
#include "support/QtPrinters.h"

#include "cc_engine.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Run in order on a fresh file, since the index and the trigger need "order lines" to exist
// already. A doubled quote inside a quoted name stands for one quote, so the first table is called
// Customer "Main". Its AUTOINCREMENT also makes SQLite create the table sqlite_sequence, which the
// tests below meet as a third table.
const char* const SqliteWrapperFixture[] = {
  R"(CREATE TABLE "Customer ""Main""" (id INTEGER PRIMARY KEY AUTOINCREMENT, "Größe" VARCHAR(20) NOT NULL DEFAULT 'M',
     "select" DECIMAL(10, 2) DEFAULT NULL, note TEXT DEFAULT '', total REAL GENERATED ALWAYS AS ("select" * 2) VIRTUAL,
     CONSTRAINT "size check" CHECK ("Größe" IN ('S', 'M', 'L'))))",
  R"(CREATE TABLE "order lines" (line INTEGER, customer INTEGER REFERENCES "Customer ""Main"""(id) ON DELETE CASCADE,
     "Order" TEXT, PRIMARY KEY (line, "Order")) WITHOUT ROWID)",
  R"(CREATE INDEX "idx lines ""order""" ON "order lines" ("Order" DESC, customer))",
  R"(CREATE VIEW "Big Customers" AS SELECT * FROM "Customer ""Main""" WHERE "select" > 100)",
  R"(CREATE TRIGGER "on ""new"" line" AFTER INSERT ON "order lines" BEGIN SELECT 1; END)",
};

} // namespace

// Each test gets its own database file, built by SetUp and registered as a saved connection. A
// test fetches the tree through FetchedMainDatabase, reads the wrappers, and takes its expected
// values from RunOnFile, which opens the same file through Qt's own driver. Statements that a test
// adds to the file must run before it fetches the tree.
class CMDbObjectsSqliteTest : public testing::Test {
protected:
  // A fatal failure in here makes GoogleTest skip the test body, so the tests can rely on the file
  // and the connection being there.
  void SetUp() override
  {
    ASSERT_TRUE(FFacade.IsOpen());
    RegisterDbObjectTypeRows();
    ASSERT_TRUE(FFolder.isValid());
    // The space and the non-ASCII letter put the path itself to the test, for the engine as well
    // as for Qt.
    FPath = FFolder.filePath(u"shop ü.sqlite"_s);
    RunOnFile([](QSqlDatabase& db) {
      for (const char* statement : SqliteWrapperFixture) {
        QSqlQuery query(db);
        // A failed assertion returns from the lambda only, so the remaining statements are skipped
        // while SetUp carries on. The recorded failure still keeps the test body from running.
        ASSERT_TRUE(query.exec(QString::fromUtf8(statement))) << query.lastError().text().toStdString();
      }
    });
    FServer = FConnections.Add(Engine::TServerKind::Sqlite, u"Shop"_s, {.Database = FPath});
  }
  void TearDown() override { UnregisterDbObjectTypeRows(); }

  // Opens the file under a fixed connection name, hands it to the work and removes the connection
  // again. Calls must not be nested: adding a connection under a name in use replaces the first
  // one. Queries made by the work have to end with it.
  void RunOnFile(const std::function<void(QSqlDatabase&)>& work)
  {
    {
      // This inner block destroys the local QSqlDatabase before removeDatabase runs. Qt warns that
      // a connection is still in use, and breaks its queries, when a copy is alive at that point.
      QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"sqlite-wrappers"_s);
      db.setDatabaseName(FPath);
      ASSERT_TRUE(db.open());
      work(db);
    }
    QSqlDatabase::removeDatabase(u"sqlite-wrappers"_s);
  }

  // The main database with its tables, views, triggers and every table's details fetched.
  TCMSchema_SQLITE* FetchedMainDatabase()
  {
    // The checks here are EXPECT because ASSERT returns without a value and does not compile in a
    // function that returns a pointer. A missing database comes back as nullptr, which the callers
    // assert against.
    EXPECT_TRUE(Engine::FetchServerChildren(FConnections.Context(), FServer));
    const Engine::TObjectList databases = ChildrenOf(FServer, Engine::ServerChildrenPropertyOf(FServer));
    if (databases.empty())
      return nullptr;
    // The tables come first, then the details of those tables. The first database of the server is
    // taken as the main one, and the first test confirms that through FIsMainDatabase_Cache.
    EXPECT_TRUE(Engine::FetchTables(FConnections.Context(), databases.front(), 1));
    EXPECT_TRUE(Engine::FetchTableFieldsComplete(FConnections.Context(), databases.front(), 1));
    return ExpectedFetchedWrapper<TCMSchema_SQLITE>(databases.front());
  }

  static Engine::TObjectList ChildrenOf(TDeverirHandle holder, int32_t property)
  {
    return HeldValue<Engine::TObjectList>(holder, property);
  }

  // Keeps just the text of each information line, in order, so that a comparison with a string
  // list also catches a missing, extra or moved line.
  template <class T>
  static QStringList InfoOf(T& wrapper)
  {
    TCMInfoLines lines;
    wrapper.getObjectInfo(lines);
    QStringList texts;
    for (const TCMInfoLine& line : lines)
      texts.append(line.Text);
    return texts;
  }

  // Members are destroyed in reverse order, so the connections and the facade go before the folder
  // deletes itself with the database file. Moving the folder below them would delete the file
  // first.
  QTemporaryDir FFolder;
  QString FPath;
  TFacadeContext FFacade;
  SavedConnections FConnections;
  TDeverirHandle FServer = 0;
};

namespace {

// The rows of one column as the information pane must show them, from pragma_table_xinfo.
QStringList ExpectedColumnInfo(const QSqlQuery& row)
{
  // The positions follow the SELECT of the column test: 0 name, 1 type, 2 notnull, 3 default, 4
  // pk, 5 hidden. Both have to change together.
  const QString type = row.value(1).toString();
  // The catalog gives a default as its SQL text. No DEFAULT clause is a null value and shows "--",
  // DEFAULT NULL is the word NULL and shows "(NULL)", DEFAULT '' is two quotes and shows "(Empty
  // String)". Other defaults keep their quotes, so "Größe" shows 'M' with them.
  const QVariant fallback = row.value(3);
  const QString fallbackText = fallback.isNull()                                                  ? u"--"_s
                               : fallback.toString().compare(u"NULL"_s, Qt::CaseInsensitive) == 0 ? u"(NULL)"_s
                               : fallback.toString() == u"''"_s                                   ? u"(Empty String)"_s
                                                                                                  : fallback.toString();
  // An undeclared type, as in both columns of sqlite_sequence, shows "--". A hidden value of 2
  // marks a virtual generated column such as total; a stored one has 3 and so counts as not
  // virtual.
  return {u"Type="_s + (type.isEmpty() ? u"--"_s : type), u"Not Null="_s + YesNoText(row.value(2).toBool()),
          u"Default="_s + fallbackText, u"Virtual="_s + YesNoText(row.value(5).toInt() == 2)};
}

} // namespace

TEST_F(CMDbObjectsSqliteTest, TheTreeThroughTheWrappersEqualsTheCatalog)
{
  TCMSchema_SQLITE* main = FetchedMainDatabase();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->FIsMainDatabase_Cache);
  EXPECT_EQ(main->GetObjectTypeString(), u"Database"_s);

  QStringList tables, views, triggers;
  {
    // The access object lives only in this block, so it is gone before the file is opened a second
    // time below.
    const TCMReadAccess access(*main);
    for (uint32_t i = 0; i < main->getTableCount(); ++i)
      tables.append(ExpectedFetchedWrapper<TCMTable_SQLITE>(main->getTableAtIndex(i))->FName_Cache);
    for (uint32_t i = 0; i < main->getViewCount(); ++i)
      views.append(ExpectedFetchedWrapper<TCMView_SQLITE>(main->getViewAtIndex(i))->FName_Cache);
    for (uint32_t i = 0; i < main->getTriggerCount(); ++i)
      triggers.append(ExpectedFetchedWrapper<TCMTrigger_SQLITE>(main->getTriggerAtIndex(i))->FName_Cache);
    EXPECT_EQ(main->getMaterializedViewCount(), 0u);
  }
  QStringList catalogTables, catalogViews, catalogTriggers;
  RunOnFile([&](QSqlDatabase& db) {
    // The lists are compared with their order, so the wrappers must come sorted by name as SQLite
    // sorts by default, byte by byte: Customer "Main", then order lines, then sqlite_sequence.
    QSqlQuery query(u"SELECT type, name FROM sqlite_schema ORDER BY name"_s, db);
    while (query.next()) {
      const QString type = query.value(0).toString();
      // An index row picks the trigger list here as well; the type check below is what keeps its
      // name out.
      QStringList& list = type == u"table"_s ? catalogTables : type == u"view"_s ? catalogViews : catalogTriggers;
      if (type != u"index"_s)
        list.append(query.value(1).toString());
    }
  });
  EXPECT_EQ(tables, catalogTables);
  EXPECT_EQ(views, catalogViews);
  EXPECT_EQ(triggers, catalogTriggers);
}

TEST_F(CMDbObjectsSqliteTest, ColumnsShowTheCatalogsTypesNullabilityDefaultsAndKeys)
{
  TCMSchema_SQLITE* main = FetchedMainDatabase();
  ASSERT_NE(main, nullptr);
  std::vector<TCMTable_SQLITE*> tables;
  {
    const TCMReadAccess access(*main);
    for (uint32_t i = 0; i < main->getTableCount(); ++i)
      tables.push_back(ExpectedFetchedWrapper<TCMTable_SQLITE>(main->getTableAtIndex(i)));
  }
  int checkedColumns = 0;
  for (TCMTable_SQLITE* table : tables) {
    std::vector<TCMTableField_SQLITE*> fields;
    {
      const TCMReadAccess access(*table);
      for (uint32_t i = 0; i < table->getFieldsCount(); ++i)
        fields.push_back(ExpectedFetchedWrapper<TCMTableField_SQLITE>(table->getFieldAtIndex(i)));
    }
    RunOnFile([&](QSqlDatabase& db) {
      QSqlQuery row(db);
      ASSERT_TRUE(row.prepare(u"SELECT name, type, \"notnull\", dflt_value, pk, hidden FROM pragma_table_xinfo(?)"_s));
      row.addBindValue(table->FName_Cache);
      ASSERT_TRUE(row.exec()) << row.lastError().text().toStdString();
      // Row and wrapper are paired by position, so the fields must stand in the order of the
      // table's declaration. The assertion stops the lambda before a surplus catalog row could
      // index past the vector.
      for (size_t i = 0; row.next(); ++i) {
        ASSERT_LT(i, fields.size()) << table->FName_Cache.toStdString();
        SCOPED_TRACE(table->FName_Cache.toStdString() + "." + row.value(0).toString().toStdString());
        EXPECT_EQ(fields[i]->FName_Cache, row.value(0).toString());
        EXPECT_EQ(InfoOf(*fields[i]), ExpectedColumnInfo(row));
        // pk is the column's place within the primary key, counted from 1, and 0 outside it. In
        // "order lines", line has 1, "Order" has 2 and customer has 0.
        EXPECT_EQ(fields[i]->FIsPrimaryKey_Cache, row.value(4).toInt() > 0);
        EXPECT_EQ(fields[i]->GetImage64Str(), row.value(4).toInt() > 0 ? u"PRIMARY_KEY_64"_s : u"FIELD_64"_s);
        ++checkedColumns;
      }
    });
  }
  // Without this count an empty table list would pass with nothing compared.
  EXPECT_EQ(checkedColumns, 10); // the customers five, the order lines three, sqlite_sequence two
}

TEST_F(CMDbObjectsSqliteTest, TablesTriggersAndChecksShowWhatTheirDatabaseHolds)
{
  TCMSchema_SQLITE* main = FetchedMainDatabase();
  ASSERT_NE(main, nullptr);
  TCMTable_SQLITE* lines = nullptr;
  TCMTrigger_SQLITE* trigger = nullptr;
  {
    const TCMReadAccess access(*main);
    for (uint32_t i = 0; i < main->getTableCount(); ++i)
      if (TCMTable_SQLITE* table = ExpectedFetchedWrapper<TCMTable_SQLITE>(main->getTableAtIndex(i));
          table->FName_Cache == u"order lines"_s)
        lines = table;
    // The fixture creates a single trigger, so index 0 is the one on "order lines".
    trigger = ExpectedFetchedWrapper<TCMTrigger_SQLITE>(main->getTriggerAtIndex(0));
  }
  ASSERT_NE(lines, nullptr);
  ASSERT_NE(trigger, nullptr);
  EXPECT_EQ(lines->FDBName_Cache, u"main"_s);
  EXPECT_TRUE(lines->FHasIndexes_Cache);
  EXPECT_TRUE(lines->FHasTriggers_Cache);
  EXPECT_EQ(lines->getDetailViewValue(loTableHasTriggersSQLITE), YesNoText(true));
  EXPECT_TRUE(InfoOf(*lines).contains(u"Database=main"_s));
  {
    const TCMReadAccess access(*lines);
    EXPECT_TRUE(lines->IsWithoutRowID());
    EXPECT_EQ(lines->getTriggersCount(), 1u);
    // SQLite has neither rules nor table comments, so both read as empty here.
    EXPECT_EQ(lines->getRulesCount(), 0u);
    EXPECT_TRUE(lines->Comment().isEmpty());
  }

  EXPECT_EQ(InfoOf(*trigger),
            (QStringList{u"Type=Table"_s, u"Table=order lines"_s, u"Fire=AFTER"_s, u"Event=Insert"_s}));
  EXPECT_FALSE(trigger->GetCanRename());
  EXPECT_EQ(trigger->getDetailViewValue(loTriggerTableNameSQLITE), u"order lines"_s);
  // A trigger asked for a property of tables answers with an empty text.
  EXPECT_EQ(trigger->getDetailViewValue(loTableRootPageSQLITE), QString());

  TCMCheck_SQLITE* check = nullptr;
  {
    const TCMReadAccess access(*main);
    for (uint32_t i = 0; i < main->getTableCount(); ++i)
      if (TCMTable_SQLITE* table = ExpectedFetchedWrapper<TCMTable_SQLITE>(main->getTableAtIndex(i));
          table->FName_Cache == u"Customer \"Main\""_s) {
        // The check is read while both the database's and its table's access are held; the pointer
        // is then used after both have ended.
        const TCMReadAccess tableAccess(*table);
        ASSERT_EQ(table->getChecksCount(), 1u);
        check = ExpectedFetchedWrapper<TCMCheck_SQLITE>(table->getCheckAtIndex(0));
      }
  }
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->FName_Cache, u"size check"_s);
  TCMInfoLines checkLines;
  check->getObjectInfo(checkLines);
  ASSERT_EQ(checkLines.size(), 1);
  // The expression is the text between the parentheses of CHECK, with its quotes and letters kept;
  // the constraint's name is not part of it.
  EXPECT_EQ(checkLines[0].Text, u"Expression=\"Größe\" IN ('S', 'M', 'L')"_s);
  TCMInfoLines parentLines;
  check->getResourceIconInfo(parentLines);
  ASSERT_FALSE(parentLines.isEmpty());
  // Only the last line is compared, so lines added before it do not matter here.
  EXPECT_EQ(parentLines.back().Text, u"INFO_PANE_TABLE|Table=Customer \"Main\""_s);
}

TEST_F(CMDbObjectsSqliteTest, TheTablesPropertiesReadWhatTheCatalogHolds)
{
  TCMSchema_SQLITE* main = FetchedMainDatabase();
  ASSERT_NE(main, nullptr);
  QStringList expected;
  RunOnFile([&](QSqlDatabase& db) {
    QSqlQuery query(db);
    // The two EXISTS columns say whether an index or a trigger names the table. Only "order lines"
    // has either: an INTEGER PRIMARY KEY is the rowid itself and gets no index of its own, so
    // Customer "Main" has none.
    ASSERT_TRUE(query.exec(
      u"SELECT m.name, m.rootpage, m.sql, EXISTS (SELECT 1 FROM sqlite_master i WHERE i.type = 'index' AND "
      "i.tbl_name = m.name), EXISTS (SELECT 1 FROM sqlite_master g WHERE g.type = 'trigger' AND g.tbl_name = m.name) "
      "FROM sqlite_master m WHERE m.type = 'table' ORDER BY m.name"_s));
    while (query.next())
      expected.append(QStringList{query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                                  YesNoText(query.value(3).toBool()), YesNoText(query.value(4).toBool()),
                                  YesNoText(query.value(0).toString().startsWith(u"sqlite_"_s))}
                        .join(u'|'));
  });
  QStringList read;
  {
    const TCMReadAccess access(*main);
    EXPECT_TRUE(main->IsMainDatabase());
    for (uint32_t i = 0; i < main->getTableCount(); ++i) {
      TCMTable_SQLITE* table = ExpectedFetchedWrapper<TCMTable_SQLITE>(main->getTableAtIndex(i));
      const TCMReadAccess tableAccess(*table);
      // The values stand in the same order as in the expected rows: name, root page, statement,
      // indexes, triggers, system table. Joining them into one string makes a mismatch show the
      // whole row.
      read.append(QStringList{table->FName_Cache, QString::number(table->RootPage()), table->SQL(),
                              YesNoText(table->HasIndexes()), YesNoText(table->HasTriggers()),
                              YesNoText(table->IsSystemItem())}
                    .join(u'|'));
    }
  }
  EXPECT_EQ(read, expected);
}

TEST_F(CMDbObjectsSqliteTest, TablesSortByTheirOwnColumnsOnly)
{
  TCMSchema_SQLITE* main = FetchedMainDatabase();
  ASSERT_NE(main, nullptr);
  std::vector<TCMTable_SQLITE*> tables;
  TCMView_SQLITE* view = nullptr;
  {
    const TCMReadAccess access(*main);
    for (uint32_t i = 0; i < main->getTableCount(); ++i)
      tables.push_back(ExpectedFetchedWrapper<TCMTable_SQLITE>(main->getTableAtIndex(i)));
    view = ExpectedFetchedWrapper<TCMView_SQLITE>(main->getViewAtIndex(0));
  }
  ASSERT_GE(tables.size(), 2u);
  TCMTable_SQLITE& first = *tables[0];
  TCMTable_SQLITE& second = *tables[1];
  // Root pages depend on how SQLite laid out the file, so the expected sign is computed from them.
  // Equal pages would make neither -1 nor 1 right.
  ASSERT_NE(first.FRootPage_Cache, second.FRootPage_Cache);
  const int expected = first.FRootPage_Cache < second.FRootPage_Cache ? -1 : 1;
  // With pages 2 and 5, for example, the first call gives -1 and the swapped one 1.
  EXPECT_EQ(first.compareWith(&second, loTableRootPageSQLITE), expected);
  EXPECT_EQ(second.compareWith(&first, loTableRootPageSQLITE), -expected);
  // Zero is the answer whenever the comparison is not the table's own: by name, although the names
  // differ, against a view, or against no object.
  EXPECT_EQ(first.compareWith(&second, loName), 0);
  EXPECT_EQ(first.compareWith(view, loTableRootPageSQLITE), 0);
  EXPECT_EQ(first.compareWith(nullptr, loTableRootPageSQLITE), 0);
  EXPECT_EQ(view->getDetailViewValue(loTableRootPageSQLITE), QString());
}

TEST_F(CMDbObjectsSqliteTest, EveryHandleOfTheTreeHasItsGroupAndKind)
{
  TCMSchema_SQLITE* main = FetchedMainDatabase();
  ASSERT_NE(main, nullptr);
  std::vector<TObjectKindCase> cases;
  {
    const TCMReadAccess access(*main);
    cases.push_back({"database", main->CCHandle(), gnSchema, otSchema});
    cases.push_back({"view", main->getViewAtIndex(0), gnView, otView});
    cases.push_back({"trigger", main->getTriggerAtIndex(0), gnTrigger, otTrigger});
    // The fixture's tables supply the kinds named below: fields in each, a check in Customer
    // "Main", an index and a foreign key in "order lines".
    for (uint32_t i = 0; i < main->getTableCount(); ++i)
      AppendTableKindCases(*ExpectedFetchedWrapper<TCMTable_SQLITE>(main->getTableAtIndex(i)), cases);
  }
  ExpectObjectKinds(cases, {"field", "check", "index", "foreign key"});
  // The null handle and the server's own handle both count as a server.
  EXPECT_EQ(GetObjectKindOfHandle(0), otServer);
  EXPECT_EQ(GetObjectKindOfHandle(FServer), otServer);
}

namespace {

// A column's clauses as its wrapper must read them from the table's statement.
struct TSqliteColumnCase {
  const char* Name;
  const char* Collate;
  // The conflict clause of the column's NOT NULL alone: slug expects Ignore although the table
  // also declares UNIQUE (slug) ON CONFLICT ROLLBACK.
  TCMIndexOnConflict_SQLITE OnConflict;
  const char* Generated;
  TCMFieldGeneratedType_SQLITE GeneratedType;
};

} // namespace

TEST_F(CMDbObjectsSqliteTest, ColumnsTablesAndTriggersReadTheClausesOfTheirStatements)
{
  RunOnFile([](QSqlDatabase& db) {
    // The statements are full of text that only looks like a clause. The table's name contains
    // parentheses ahead of the column list, title is followed by a commented NOT NULL ON CONFLICT
    // FAIL, "Body" has a COLLATE inside a comment, and note has clause words in its default and
    // its check. The expression of size nests parentheses, and loud omits GENERATED ALWAYS. The
    // inserts hand out ids 1, 2 and 3 before the last row is deleted.
    for (const char* statement : {
           R"sql(CREATE TABLE "notes ""(x)""" (id INTEGER PRIMARY KEY AUTOINCREMENT,
                title TEXT NOT NULL ON CONFLICT REPLACE COLLATE NOCASE, -- NOT NULL ON CONFLICT FAIL
                "Body" TEXT CONSTRAINT "nn" NOT NULL /* COLLATE x */,
                slug TEXT COLLATE "RTRIM" NOT NULL ON CONFLICT IGNORE,
                size INT GENERATED ALWAYS AS (length("Body") + CAST('1' AS INT)) STORED,
                loud TEXT AS (upper(title)) VIRTUAL,
                note TEXT DEFAULT 'NOT NULL ON CONFLICT FAIL' CHECK (note IS NOT NULL),
                UNIQUE (slug) ON CONFLICT ROLLBACK))sql",
           "INSERT INTO \"notes \"\"(x)\"\"\" (title, \"Body\", slug) VALUES ('a', 'b', 'c'), ('d', 'e', 'f')",
           "INSERT INTO \"notes \"\"(x)\"\"\" (title, \"Body\", slug) VALUES ('g', 'h', 'i')",
           "DELETE FROM \"notes \"\"(x)\"\"\" WHERE title = 'g'",
           R"sql(CREATE TRIGGER "retitle" BEFORE UPDATE OF title, "Body" ON "notes ""(x)"""
                WHEN new.title <> old.title AND (SELECT count(*) FROM "order lines") > 0
                BEGIN SELECT CASE WHEN 1 THEN 1 END; END)sql",
         }) {
      QSqlQuery query(db);
      ASSERT_TRUE(query.exec(QString::fromUtf8(statement))) << query.lastError().text().toStdString();
    }
  });
  // Fetched only now, so that the tree includes the table and the trigger just added.
  TCMSchema_SQLITE* main = FetchedMainDatabase();
  ASSERT_NE(main, nullptr);

  // Every table's counter and whether the database keeps one, against its sequence table.
  std::map<QString, int> sequences;
  RunOnFile([&](QSqlDatabase& db) {
    QSqlQuery query(u"SELECT name, seq FROM sqlite_sequence"_s, db);
    while (query.next())
      sequences[query.value(0).toString()] = query.value(1).toInt();
  });
  ASSERT_EQ(sequences[u"notes \"(x)\""_s], 3); // the deleted row's number stays taken
  TCMTable_SQLITE* notes = nullptr;
  TCMTrigger_SQLITE* retitle = nullptr;
  TCMTrigger_SQLITE* onInsert = nullptr;
  {
    const TCMReadAccess access(*main);
    for (uint32_t i = 0; i < main->getTableCount(); ++i) {
      TCMTable_SQLITE* table = ExpectedFetchedWrapper<TCMTable_SQLITE>(main->getTableAtIndex(i));
      const TCMReadAccess tableAccess(*table);
      SCOPED_TRACE(table->FName_Cache.toStdString());
      const auto sequence = sequences.find(table->FName_Cache);
      // SQLite adds a table's row to sqlite_sequence at its first insert. Customer "Main" declares
      // AUTOINCREMENT but stays empty, so it is expected to have no counter and the value 0, while
      // the notes table has 3.
      EXPECT_EQ(table->HasAutoIncrementInDB(), sequence != sequences.end());
      EXPECT_EQ(table->AutoIncrement(), sequence != sequences.end() ? sequence->second : 0);
      if (table->FName_Cache == u"notes \"(x)\""_s)
        notes = table;
    }
    for (uint32_t i = 0; i < main->getTriggerCount(); ++i) {
      // Whatever is not "retitle" lands in onInsert, which works because the file has just one
      // other trigger.
      TCMTrigger_SQLITE* trigger = ExpectedFetchedWrapper<TCMTrigger_SQLITE>(main->getTriggerAtIndex(i));
      (trigger->FName_Cache == u"retitle"_s ? retitle : onInsert) = trigger;
    }
  }
  ASSERT_NE(notes, nullptr);

  // In the order of the table's columns, because the loop below pairs them by index.
  const TSqliteColumnCase cases[] = {
    {"id", "", IndexOnConflictNone_SQLITE, "", FieldGeneratedTypeNone_SQLITE},
    {"title", "NOCASE", IndexOnConflictReplace_SQLITE, "", FieldGeneratedTypeNone_SQLITE},
    {"Body", "", IndexOnConflictNone_SQLITE, "", FieldGeneratedTypeNone_SQLITE},
    {"slug", "RTRIM", IndexOnConflictIgnore_SQLITE, "", FieldGeneratedTypeNone_SQLITE},
    {"size", "", IndexOnConflictNone_SQLITE, "length(\"Body\") + CAST('1' AS INT)", FieldGeneratedTypeStored_SQLITE},
    {"loud", "", IndexOnConflictNone_SQLITE, "upper(title)", FieldGeneratedTypeVirtual_SQLITE},
    {"note", "", IndexOnConflictNone_SQLITE, "", FieldGeneratedTypeNone_SQLITE},
  };
  // Held until the test ends, so also while the trigger is edited further down.
  const TCMReadAccess access(*notes);
  // Has to be fatal: with more fields than cases the loop would read past the array.
  ASSERT_EQ(notes->getFieldsCount(), std::size(cases));
  for (uint32_t i = 0; i < notes->getFieldsCount(); ++i) {
    TCMTableField_SQLITE* field = ExpectedFetchedWrapper<TCMTableField_SQLITE>(notes->getFieldAtIndex(i));
    const TCMReadAccess fieldAccess(*field);
    const TSqliteColumnCase& test = cases[i];
    SCOPED_TRACE(test.Name);
    EXPECT_EQ(field->FName_Cache, QString::fromUtf8(test.Name));
    EXPECT_EQ(field->Collate(), QString::fromUtf8(test.Collate));
    EXPECT_EQ(field->NotNullOnConflict(), test.OnConflict);
    EXPECT_EQ(field->GeneratedAlwaysAsValue(), QString::fromUtf8(test.Generated));
    EXPECT_EQ(field->GeneratedType(), test.GeneratedType);
  }

  // An UPDATE OF trigger lists its columns and keeps its condition; another trigger has neither.
  ASSERT_NE(retitle, nullptr);
  ASSERT_NE(onInsert, nullptr);
  {
    const TCMReadAccess triggerAccess(*retitle);
    // The statement writes "Body" in quotes, but the list gives the bare name and joins the names
    // with a comma and a blank.
    EXPECT_EQ(retitle->Columns(), u"title, Body"_s);
    EXPECT_EQ(retitle->getColumnsCount(), 2u);
    EXPECT_EQ(retitle->getColumnAtIndex(1), u"Body"_s);
    // The condition is the statement's own text from after WHEN up to BEGIN, including the nested
    // SELECT and its quotes.
    EXPECT_EQ(retitle->Condition(), u"new.title <> old.title AND (SELECT count(*) FROM \"order lines\") > 0"_s);
    EXPECT_EQ(retitle->FTriggerFire_Cache, TriggerFireBefore_SQLITE);
    EXPECT_EQ(retitle->FTriggerEvent_Cache, TriggerEventUpdate_SQLITE);
  }
  {
    const TCMReadAccess triggerAccess(*onInsert);
    EXPECT_EQ(onInsert->Columns(), QString());
    EXPECT_EQ(onInsert->Condition(), QString());
  }
  // The text of the columns is edited as one: names between commas, blanks dropped.
  {
    // The write access ends with this block, before a read access to the same trigger is taken.
    const TCMReadWriteAccess triggerAccess(*retitle);
    // Split at the commas this gives " slug ", an empty part, " note" and another empty part.
    // Trimming the names and dropping the empty parts leaves slug and note, hence the count of 2.
    retitle->SetColumns(u" slug ,, note,"_s);
  }
  const TCMReadAccess triggerAccess(*retitle);
  EXPECT_EQ(retitle->getColumnsCount(), 2u);
  EXPECT_EQ(retitle->Columns(), u"slug, note"_s);
}
