// The table view form service over a table of a saved SQLite connection, through its entries:
// prepare, fetch ("CMFormFetchCompleted"), pages, sort and filter, cell edits and the save with
// "CSDatasetPosterExecuted" or "CSDatasetPosterError" and the failing row.
#include "sql/EngineDbObjects.h"
#include "store/EngineFilterSorts.h"
#include "store/EngineObjectStore.h"
#include "services/EngineFormServices.h"
#include "store/EngineNotifications.h"
#include "sql/EngineStatementHistory.h"
#include "services/EngineTableViewForm.h"
#include "SavedConnections.h"

#include "cc_engine.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QDateTime>
#include <QTemporaryDir>

#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// The observer callback is a plain function with no state of its own, so what it receives goes
// into this process-wide store. Items keeps arrival order, each entry being a notification's name
// and its subject handle, and Lock guards every access to it.
struct TTableViewInbox {
  std::mutex Lock;
  std::vector<std::pair<std::string, TDeverirHandle>> Items;
};

// The function-local static is built once, at first use, and shared by all tests of the process.
// Entries therefore outlive a test unless TearDown clears them.
TTableViewInbox& TableViewInbox()
{
  static TTableViewInbox inbox;
  return inbox;
}

// Appends under the lock and keeps the name as a std::string, so the pointer need not stay valid
// after the call. The name must not be null, as the string is built from it. The other arguments
// play no part in the tests.
void ReceiveTableViewNotification(void*, void*, const char*, const char* name, TDeverirHandle subject, void*, void*)
{
  const std::lock_guard lock(TableViewInbox().Lock);
  TableViewInbox().Items.emplace_back(name, subject);
}

// Gives each test its own folder, SQLite file, notification center and form service. SetUp writes
// the file through Qt, saves it as a connection, walks from the server to its database to the
// table "stock", and then creates the center, the observers and the form in that order. Tests
// normally start with Fetched() and read cells with Cell().
class EngineTableViewForm : public testing::Test {
protected:
  void SetUp() override
  {
    // A failed ASSERT here returns from SetUp, and googletest then skips the test body but still
    // runs TearDown.
    ASSERT_TRUE(FFolder.isValid());
    FPath = FFolder.filePath(u"stock.sqlite"_s);
    {
      // The inner block ends the lives of the query and the database object before removeDatabase
      // below. Qt requires that no object still uses a connection when it is removed.
      QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"table-view-form-fixture"_s);
      db.setDatabaseName(FPath);
      ASSERT_TRUE(db.open());
      QSqlQuery query(db);
      ASSERT_TRUE(query.exec(u"CREATE TABLE stock (id INTEGER PRIMARY KEY, name TEXT NOT NULL, qty INTEGER)"_s));
      // One transaction around the loop makes the 25 inserts a single commit instead of one for
      // each row.
      ASSERT_TRUE(db.transaction());
      // Row i gets qty = i % 4, which the expected counts rest on: qty 0 is held by the ids 4, 8,
      // 12, 16, 20 and 24 (6 rows), qty 1 by 1, 5, ... 25 (7 rows), and qty 2 and 3 by 6 rows
      // each.
      for (int i = 1; i <= 25; ++i)
        ASSERT_TRUE(query.exec(u"INSERT INTO stock VALUES (%1, 'thing %1', %2)"_s.arg(i).arg(i % 4)));
      ASSERT_TRUE(db.commit());
    }
    QSqlDatabase::removeDatabase(u"table-view-form-fixture"_s);
    const TDeverirHandle server = FConnections.Add(Engine::TServerKind::Sqlite, u"Stock"_s, {.Database = FPath});
    // The object tree is filled level by level: the children of a node are fetched first, and only
    // then is their list read.
    ASSERT_TRUE(Engine::FetchServerChildren(Context(), server));
    const Engine::TObjectList databases = ListOf(server, Engine::ServerChildrenPropertyOf(server));
    // The check also guards the calls to front() below, which would be undefined on an empty list.
    ASSERT_EQ(databases.size(), 1u);
    ASSERT_TRUE(Engine::FetchTables(Context(), databases.front(), 1));
    // FTable stays 0 when no table has the name, and the assertion after the loop reports that
    // before a test can use the handle.
    for (const TDeverirHandle table : ListOf(databases.front(), Engine::SqliteProp::SchemaTables))
      if (NameOf(table) == u"stock"_s)
        FTable = table;
    ASSERT_NE(FTable, 0u);
    FCenter = Engine::NotificationCenterCreate(Context(), ReceiveTableViewNotification);
    // std::string("On") starts the sum because two C strings cannot be added. These are the names
    // that the tests look for in the inbox.
    for (const char* name : {"CMFormFetchCompleted", "CSDatasetPosterExecuted", "CSDatasetPosterError"})
      Engine::NotificationAddObserver(FCenter, {this, this, std::string("On") + name, name, 0, nullptr});
    // The form comes last, so the observers are in place before it can send anything.
    FForm = Engine::CreateFormService(Context(), Engine::FormTypeTableView);
    ASSERT_NE(FForm, 0u);
  }

  // This also runs after a SetUp that stopped early, when both handles can still be 0. The form
  // goes before the center, so the center still exists while the form is being deleted.
  void TearDown() override
  {
    Engine::DeleteFormService(FForm);
    Engine::NotificationCenterFree(FCenter);
    // The inbox belongs to the process, not to the fixture. Left uncleared, a later test would
    // find this test's notifications at the front.
    const std::lock_guard lock(TableViewInbox().Lock);
    TableViewInbox().Items.clear();
  }

  TDeverirHandle Context() const { return FConnections.Context(); }

  // Returns a copy made under the lock, so a test can look through it while further notifications
  // are being appended.
  std::vector<std::pair<std::string, TDeverirHandle>> Delivered()
  {
    const std::lock_guard lock(TableViewInbox().Lock);
    return TableViewInbox().Items;
  }

  // Reads one cell as text. Column and row count from 0, so column 1 of row 24 is the name "thing
  // 25". The row is loaded first, because a cell can only be read from a row the dataset holds,
  // and the test's values fit well within the 256 bytes.
  QString Cell(TDeverirHandle dataset, int32_t column, int32_t row)
  {
    Engine::LoadRowsInDataset(Context(), dataset, row, 1);
    char buffer[256];
    Engine::ObtainStringData(Context(), dataset, column, row, buffer, sizeof buffer);
    return QString::fromUtf8(buffer);
  }

  // Prepares the form for the table, fetches its rows and returns the dataset handle that the
  // other calls take. EXPECT is used because ASSERT returns without a value and so does not
  // compile in a function that returns one.
  TDeverirHandle Fetched()
  {
    Engine::PrepareTableViewForm(Context(), FForm, FTable);
    EXPECT_TRUE(Engine::FetchTableViewForm(Context(), FForm, 0));
    return Engine::ObtainTableViewFormDataset(Context(), FForm);
  }

  // The defaults double as a "not found" row: Kind -1 differs from every kind the tests expect,
  // and an empty Timestamp does not parse as a time.
  struct THistoryRow {
    QString Query;
    int32_t Kind = -1;
    QString Message;
    bool IsError = false;
    QString Timestamp;
  };

  // The form's statement history as the program reads it: the form object's handle, the list's
  // items and each item's properties.
  std::vector<THistoryRow> History()
  {
    // Opens read access, copies the value out and closes the access before returning, so no
    // accessor stays open between reads. A property without a value becomes a default
    // TPropertyValue, and std::get then throws unless that default holds the type asked for.
    const auto read = [](TDeverirHandle object, int32_t property) {
      const TDeverirHandle accessor = Engine::BeginAccess(object, Engine::TAccessKind::Read);
      std::optional<Engine::TPropertyValue> value = Engine::ReadProperty(accessor, property, -1);
      Engine::EndAccess(accessor);
      return value.value_or(Engine::TPropertyValue());
    };
    const TDeverirHandle form = Engine::ObtainFormServiceCMFormRef(Context(), FForm);
    const TDeverirHandle list =
      std::get<Engine::THandleRef>(read(form, Engine::TableViewFormProp::HistoryItems)).Handle;
    std::vector<THistoryRow> rows;
    // Held in a variable: a range over a member of a temporary would dangle.
    const auto items = std::get<Engine::TObjectList>(read(list, Engine::StatementHistoryProp::Items));
    for (const TDeverirHandle item : items) {
      using namespace Engine::StatementHistoryItemProp;
      // With the using directive above, Query, QueryType and the other bare names are property
      // numbers, not the fields of THistoryRow. The values are listed in the order of the struct's
      // fields, which the brace initialization depends on.
      rows.push_back({std::get<QString>(read(item, Query)), std::get<int32_t>(read(item, QueryType)),
                      std::get<QString>(read(item, Message)), std::get<bool>(read(item, IsError)),
                      std::get<QString>(read(item, Timestamp))});
    }
    return rows;
  }

  // Members are destroyed in reverse order, so FConnections goes before FFolder, whose destructor
  // deletes the directory with the database file in it. Keep the folder declared first.
  QTemporaryDir FFolder;
  QString FPath;
  SavedConnections FConnections;
  // Zero stands for "no handle" in this and the two handles below, and SetUp checks the table and
  // the form against it.
  TDeverirHandle FTable = 0;
  TDeverirHandle FCenter = 0;
  TDeverirHandle FForm = 0;
};

// The subject of the fetch notification is the form's own object, not the dataset. The last cell
// checked, row 24, belongs to the last of the 25 rows.
TEST_F(EngineTableViewForm, AFetchShowsTheTablesRowsAndTellsTheForm)
{
  const TDeverirHandle dataset = Fetched();
  ASSERT_NE(dataset, 0u);
  const auto delivered = Delivered();
  ASSERT_FALSE(delivered.empty());
  EXPECT_EQ(delivered.front().first, "CMFormFetchCompleted");
  EXPECT_EQ(delivered.front().second, Engine::ObtainFormServiceCMFormRef(Context(), FForm));
  EXPECT_EQ(Engine::ObtainNumberOfColumns(Context(), dataset), 3);
  EXPECT_EQ(Engine::ObtainDatasetConnType(Context(), dataset), 4);
  EXPECT_TRUE(Engine::ObtainDatasetIsEditable(Context(), dataset));
  EXPECT_EQ(Cell(dataset, 1, 24), u"thing 25"_s);
}

TEST_F(EngineTableViewForm, PagesSortAndFilterChangeTheRowsShown)
{
  const TDeverirHandle dataset = Fetched();
  // A limit of 10 splits the 25 rows into the ids 1 to 10, 11 to 20 and 21 to 25. The last page
  // therefore starts at 21 and the one before it at 11. The dataset handle stays the same while
  // its rows change.
  Engine::UpdateUseLimitTableViewForm(Context(), FForm, 1, 10);
  EXPECT_TRUE(Engine::AllowPaginationTableViewForm(Context(), FForm));
  Engine::LastPageTableViewForm(Context(), FForm);
  EXPECT_EQ(Cell(dataset, 0, 0), u"21"_s);
  Engine::PreviousPageTableViewForm(Context(), FForm);
  EXPECT_EQ(Cell(dataset, 0, 0), u"11"_s);
  // The limit is switched off again here, since the row counts further down are those of the whole
  // table.
  Engine::UpdateUseLimitTableViewForm(Context(), FForm, 0, 10);

  // Sort type 2 is descending, as the first row afterwards is id 25. An unknown column name below
  // is answered with false.
  EXPECT_TRUE(Engine::SortFieldByTableViewForm(Context(), FForm, "id", 2));
  EXPECT_EQ(Cell(dataset, 0, 0), u"25"_s);
  EXPECT_EQ(Engine::ObtainAppliedFieldSortTypeTableViewForm(Context(), FForm, "id"), 2);
  EXPECT_FALSE(Engine::SortFieldByTableViewForm(Context(), FForm, "no such column", 1));

  // Appending only makes the filter pending. It reads as not applied until ApplyFilter runs, which
  // then leaves the 6 rows with qty 0.
  EXPECT_TRUE(Engine::AppendFilterTableViewForm(Context(), FForm, "qty", 0, 0, "0", 0, 0));
  EXPECT_FALSE(Engine::IsAppliedFilterTableViewForm(Context(), FForm));
  EXPECT_TRUE(Engine::ApplyFilter(Context(), FForm));
  EXPECT_TRUE(Engine::IsAppliedFilterTableViewForm(Context(), FForm));
  // Asking for 100 rows reaches past the 25 the table has, so the count is taken with every
  // matching row read.
  Engine::LoadRowsInDataset(Context(), dataset, 0, 100);
  EXPECT_EQ(Engine::ObtainNumberOfRows(Context(), dataset), 6);
  // Clearing takes effect without a further ApplyFilter, and all 25 rows are back.
  Engine::ClearFilter(Context(), FForm);
  Engine::LoadRowsInDataset(Context(), dataset, 0, 100);
  EXPECT_EQ(Engine::ObtainNumberOfRows(Context(), dataset), 25);
}

TEST_F(EngineTableViewForm, FilterScriptsAndProfilesFilterAndSortWithBoundValues)
{
  const TDeverirHandle dataset = Fetched();
  // Loads past the end of the table before asking for the number of rows, so the result covers all
  // rows that pass the filter.
  const auto rows = [&] {
    Engine::LoadRowsInDataset(Context(), dataset, 0, 100);
    return Engine::ObtainNumberOfRows(Context(), dataset);
  };
  // Takes over a string that the engine handed out: it copies the text and frees the original, so
  // the pointer must not be used again. A null result reads as empty text.
  const auto text = [](char* result) {
    const QString value = QString::fromUtf8(result ? result : "");
    Engine::FreeString(result);
    return value;
  };
  ASSERT_TRUE(
    Engine::CreateFilterFromFilterScriptTableViewForm(Context(), FForm, "qty = 0 AND \"name\" CONTAINS 'thing 1'"));
  // Of the ids with qty 0, only 12 and 16 have a name containing "thing 1", hence 2 rows.
  ASSERT_TRUE(Engine::ApplyFilter(Context(), FForm));
  EXPECT_EQ(rows(), 2);
  char* script = nullptr;
  Engine::ObtainFilterScriptTableViewForm(Context(), FForm, &script);
  // The script comes back in a uniform spelling: the bare name qty is now quoted like "name",
  // while the number 0 stays without quotes.
  EXPECT_EQ(text(script), u"\"qty\" = 0 AND \"name\" CONTAINS 'thing 1'"_s);
  // A sort script takes effect at once, without an apply step, and puts 16 before 12. Read back,
  // the lower case "id desc" has become a quoted name and DESC.
  ASSERT_TRUE(Engine::ApplySortScriptTableViewForm(Context(), FForm, "id desc"));
  EXPECT_EQ(Cell(dataset, 0, 0), u"16"_s);
  Engine::ObtainSortScriptTableViewForm(Context(), FForm, &script);
  EXPECT_EQ(text(script), u"\"id\" DESC"_s);

  // A profile keeps both; saving as a name that is taken is refused.
  EXPECT_TRUE(Engine::SaveFilterProfile(Context(), FForm, 0, "twelve and sixteen"));
  EXPECT_FALSE(Engine::SaveFilterProfile(Context(), FForm, 1, "twelve and sixteen"));
  // Filter and sort are both removed before the profile is loaded, which the 25 rows and the first
  // id 1 confirm. The 2 rows and the first id 16 after loading can then only come from the
  // profile, and no ApplyFilter is needed for them.
  Engine::ClearFilter(Context(), FForm);
  ASSERT_TRUE(Engine::ApplySortScriptTableViewForm(Context(), FForm, ""));
  EXPECT_EQ(rows(), 25);
  EXPECT_EQ(Cell(dataset, 0, 0), u"1"_s);
  ASSERT_TRUE(Engine::LoadFilterProfile(Context(), FForm, "twelve and sixteen"));
  EXPECT_EQ(rows(), 2);
  EXPECT_EQ(Cell(dataset, 0, 0), u"16"_s);
  EXPECT_TRUE(Engine::DeleteFilterProfile(Context(), FForm, "twelve and sixteen"));
  EXPECT_FALSE(Engine::LoadFilterProfile(Context(), FForm, "twelve and sixteen"));

  // A value is bound as it is: quotes in it make no condition of their own.
  ASSERT_TRUE(Engine::CreateFilterFromFilterScriptTableViewForm(Context(), FForm, "name = 'x'' OR ''1''=''1'"));
  ASSERT_TRUE(Engine::ApplyFilter(Context(), FForm));
  // Inside the script a doubled quote stands for one quote, so the value is the single text x' OR
  // '1'='1, which no row has. Read as a condition of its own, it would be true for all 25 rows.
  EXPECT_EQ(rows(), 0);
  // A script that does not read leaves the pending filter as it was.
  EXPECT_FALSE(Engine::CreateFilterFromFilterScriptTableViewForm(Context(), FForm, "qty = "));
  // The script read back is still the last one that was accepted, with its quotes doubled again.
  Engine::ObtainFilterScriptTableViewForm(Context(), FForm, &script);
  EXPECT_EQ(text(script), u"\"name\" = 'x'' OR ''1''=''1'"_s);
  EXPECT_FALSE(Engine::ApplySortScriptTableViewForm(Context(), FForm, "no_such_column"));
}

TEST_F(EngineTableViewForm, RestructuringMovesFilterAndSortThroughTheFormsScriptTexts)
{
  const TDeverirHandle dataset = Fetched();
  const TDeverirHandle form = Engine::ObtainFormServiceCMFormRef(Context(), FForm);
  // Reads a text property of the form object, with empty text when the property has no value.
  const auto formText = [&](int32_t property) {
    const auto value = Engine::ReadObjectProperty(form, property);
    return value ? std::get<QString>(*value) : QString();
  };
  // Writes the script text into the form object itself. The text alone changes no rows until one
  // of the Restructure...FromScript calls reads it.
  const auto setFormText = [&](int32_t property, const QString& text) {
    Engine::TObjectWriter(form).Set(property, text);
  };
  const auto rows = [&] {
    Engine::LoadRowsInDataset(Context(), dataset, 0, 100);
    return Engine::ObtainNumberOfRows(Context(), dataset);
  };
  ASSERT_TRUE(Engine::AppendFilterTableViewForm(Context(), FForm, "qty", 0, 0, "0", 0, 0));
  // Writes the pending filter out as text, although it has not been applied. The value appears as
  // '0' in quotes because it was given as text, whereas a 0 read from a script stays a bare
  // number.
  Engine::RestructureFilterToScriptTableViewForm(Context(), FForm);
  EXPECT_EQ(formText(Engine::TableViewFormProp::FiltersScript), u"\"qty\" = '0'"_s);
  ASSERT_TRUE(Engine::SortFieldByTableViewForm(Context(), FForm, "id", 2));
  Engine::RestructureSortToScriptTableViewForm(Context(), FForm);
  EXPECT_EQ(formText(Engine::TableViewFormProp::SortsScript), u"\"id\" DESC"_s);

  // "thing 2" is contained in the names of id 2 and of 20 to 25, which makes 7 rows. With qty 1
  // and an id above 20 only 21 and 25 remain. The quoted value is one text that no name equals.
  struct TCase {
    const char* Script;
    int64_t Rows;
  } cases[] = {
    {"name CONTAINS 'thing 2'", 7},
    // A value is bound as it is, and a name is only ever a column's.
    {"name = 'x'' OR ''1''=''1'", 0},
    {"\"qty\" = 1 AND id > 20", 2},
  };
  for (const TCase& c : cases) {
    setFormText(Engine::TableViewFormProp::FiltersScript, QString::fromUtf8(c.Script));
    // Reading the script replaces the pending filter only, so ApplyFilter must follow before the
    // rows change.
    Engine::RestructureFilterFromScriptTableViewForm(Context(), FForm);
    ASSERT_TRUE(Engine::ApplyFilter(Context(), FForm));
    EXPECT_EQ(rows(), c.Rows) << c.Script;
  }
  // A script that does not read, or names a column the rows do not have, changes nothing.
  setFormText(Engine::TableViewFormProp::FiltersScript, u"qty = 1; DROP TABLE stock"_s);
  Engine::RestructureFilterFromScriptTableViewForm(Context(), FForm);
  ASSERT_TRUE(Engine::ApplyFilter(Context(), FForm));
  // The filter of the last case still holds, with its 2 rows. Had the part before the semicolon
  // been accepted, qty = 1 alone would show 7.
  EXPECT_EQ(rows(), 2);
  setFormText(Engine::TableViewFormProp::SortsScript, u"no_such_column"_s);
  Engine::RestructureSortFromScriptTableViewForm(Context(), FForm);
  // The descending sort set before the cases is still in force, so 25 comes before 21.
  EXPECT_EQ(Cell(dataset, 0, 0), u"25"_s);
  setFormText(Engine::TableViewFormProp::SortsScript, u"id ASC"_s);
  // Unlike the filter, a sort read from the script reorders the rows without an apply call: the
  // first of the two rows is now 21.
  Engine::RestructureSortFromScriptTableViewForm(Context(), FForm);
  EXPECT_EQ(Cell(dataset, 0, 0), u"21"_s);
}

TEST_F(EngineTableViewForm, SampleValuesAreTheDistinctValuesOfAColumnUnderTheFilter)
{
  // Only the prepared and fetched form matters here, so the dataset handle is dropped.
  Fetched();
  // Asks for the sample values of one field and copies them out before the vector is freed,
  // because the items belong to the vector. The caller has to free it. For a refused field name
  // the list stays empty.
  const auto samples = [&](const char* field) {
    TDeverirHandle vector = 0;
    Engine::ObtainFilterSampleValueList(Context(), FForm, FTable, field, &vector);
    QStringList values;
    for (int64_t i = 0; i < Engine::StrVectorCount(vector); ++i)
      values.append(QString::fromUtf8(Engine::StrVectorItem(vector, i)));
    Engine::StrVectorFree(vector);
    return values;
  };
  // The 25 rows hold four different qty values, returned once each and in ascending order. The
  // names all differ, so that column gives 25.
  EXPECT_EQ(samples("qty"), (QStringList{u"0"_s, u"1"_s, u"2"_s, u"3"_s}));
  EXPECT_EQ(samples("name").size(), 25);
  // Only the view's own columns: any other name reads nothing.
  EXPECT_TRUE(samples("qty FROM stock; DROP TABLE stock; --").isEmpty());
  EXPECT_TRUE(samples("").isEmpty());
  // The applied filter narrows the samples even for the column it filters: with qty = 2 in force,
  // only "2" is offered.
  ASSERT_TRUE(Engine::AppendFilterTableViewForm(Context(), FForm, "qty", 0, 0, "2", 0, 0));
  ASSERT_TRUE(Engine::ApplyFilter(Context(), FForm));
  EXPECT_EQ(samples("qty"), QStringList{u"2"_s});
}

TEST_F(EngineTableViewForm, FilterInstancesCopyAndPasteTheirRowsAsClipboardText)
{
  using namespace Engine;
  // Creates a filter list that stands on its own, outside any form. The type of a single filter is
  // refused with 0 on the line after next.
  const TDeverirHandle filters = CreateInstanceForLoadingExistingFilterSort(Context(), ObjectTypeNumber::Filters);
  ASSERT_NE(filters, 0u);
  EXPECT_EQ(CreateInstanceForLoadingExistingFilterSort(Context(), ObjectTypeNumber::Filter), 0u);
  {
    // The writers end with this block, before the list is read for the clipboard. The list gets
    // one group, and the group gets one child filter.
    TObjectWriter writer(filters);
    const TDeverirHandle group = writer.NewChild(FilterSortProp::Items, ObjectTypeNumber::Filter);
    // This temporary writer is gone at the end of the statement, so groupWriter below is not
    // opened on the same object while another writer still exists.
    TObjectWriter(group).Set(8, true);
    TObjectWriter groupWriter(group);
    const TDeverirHandle child = groupWriter.NewChild(FilterProp::ChildFilters, ObjectTypeNumber::Filter);
    TObjectWriter childWriter(child);
    childWriter.Set(3, u"name"_s);
    // The value mixes an apostrophe, double quotes and letters outside ASCII, so a copy that lost
    // its escaping or its encoding would not survive the round trip.
    childWriter.Set(0, u"it's \"quoted\", ünïcode"_s);
    childWriter.Set(6, int32_t(1));
  }
  // Copies a list as text and frees the engine's string once it has been converted. The text also
  // serves as the way to compare two lists.
  const auto clipboard = [&](TDeverirHandle list) {
    char* result = nullptr;
    CopyAsClipboardStringFromExistingFilterSort(Context(), list, &result);
    const QString text = QString::fromUtf8(result ? result : "");
    FreeString(result);
    return text;
  };
  const QString copied = clipboard(filters);
  ASSERT_TRUE(copied.contains(u"ünïcode"_s));

  const TDeverirHandle pasted = CreateInstanceForLoadingExistingFilterSort(Context(), ObjectTypeNumber::Filters);
  // A paste into an empty list must give a list that copies to exactly the same text, which covers
  // the nested child as well as the group.
  ASSERT_TRUE(PasteClipboardStringToExistingFilterSort(Context(), copied.toUtf8().constData(), pasted));
  EXPECT_EQ(clipboard(pasted), copied);

  // What is not a copy of a filter list changes nothing.
  QString deep = u"{\"name\":\"x\"}"_s;
  // Each turn wraps the text in one more list of children. After MaxFilterDepth + 2 turns around
  // the innermost filter there are MaxFilterDepth + 3 nested filters, more than a paste accepts.
  for (int level = 0; level < MaxFilterDepth + 2; ++level)
    deep = u"{\"children\":[%1]}"_s.arg(deep);
  // Each text fails for a reason of its own: it is no JSON at all, it carries another type number
  // than the cases after it, a flag is given as text, an operator is a fraction, or the filters
  // nest too deeply.
  const QString notCopies[] = {
    u"name = 'x'"_s,
    u"{\"format\":\"deverir-filter-sort\",\"type\":830,\"items\":[]}"_s,
    u"{\"format\":\"deverir-filter-sort\",\"type\":383,\"items\":[{\"enable\":\"yes\"}]}"_s,
    u"{\"format\":\"deverir-filter-sort\",\"type\":383,\"items\":[{\"operator\":1.5}]}"_s,
    u"{\"format\":\"deverir-filter-sort\",\"type\":383,\"items\":[%1]}"_s.arg(deep),
  };
  for (const QString& text : notCopies) {
    EXPECT_FALSE(PasteClipboardStringToExistingFilterSort(Context(), text.toUtf8().constData(), pasted))
      << text.toStdString();
    // Compares the whole list again after each refusal, so a paste that had cleared it or added
    // part of the items would show.
    EXPECT_EQ(clipboard(pasted), copied) << text.toStdString();
  }
  const TDeverirHandle sorts = CreateInstanceForLoadingExistingFilterSort(Context(), ObjectTypeNumber::Sorts);
  // The text that a filter list accepted above is refused by a sort list.
  EXPECT_FALSE(PasteClipboardStringToExistingFilterSort(Context(), copied.toUtf8().constData(), sorts));

  // Only instances are freed by handle.
  for (const TDeverirHandle instance : {filters, pasted, sorts}) {
    FreeFilterSortInstance(Context(), instance);
    EXPECT_FALSE(ObjectExists(instance));
  }
  // The table's handle belongs to the object tree of the connection, not to an instance created
  // for filters or sorts, so the call must leave that object alone.
  FreeFilterSortInstance(Context(), FTable);
  EXPECT_TRUE(ObjectExists(FTable));
}

TEST_F(EngineTableViewForm, ASaveTellsHowItWentAndNamesTheFailingRow)
{
  const TDeverirHandle dataset = Fetched();
  // The bytes live in a named variable, so the pointer passed below stays valid throughout the
  // call.
  const QByteArray renamed = "renamed";
  Engine::UpdateCellTableViewForm(Context(), FForm, 1, 0, renamed.constData(), renamed.size());
  // NULL into a NOT NULL column fails at the save, on the third row.
  Engine::UpdateCellTableViewForm(Context(), FForm, 1, 2, nullptr, 0);
  EXPECT_EQ(Engine::ObtainRowStatus(Context(), dataset, 2), 2);
  Engine::PostAllTableViewForm(Context(), FForm, 0);
  // The last entry is compared because the fetch has already left its own notification in the
  // inbox. For a save the subject is the dataset, where for the fetch it was the form.
  EXPECT_EQ(Delivered().back(), std::make_pair(std::string("CSDatasetPosterError"), dataset));
  char* message = nullptr;
  // The return value is the failing row counted from 0, so 2 is the third row. The message is
  // handed over through the pointer and must be freed with FreeString.
  EXPECT_EQ(Engine::ObtainDatasetPostError(Context(), dataset, &message), 2);
  EXPECT_TRUE(QString::fromUtf8(message).contains(u"NOT NULL"_s)) << message;
  Engine::FreeString(message);
  // A failed save keeps the edits pending, including the one to the first row, which was valid.
  EXPECT_TRUE(Engine::ObtainDatasetIsChanged(Context(), dataset));

  const QByteArray named = "named";
  // Only the third row is mended. The name "renamed" is not entered again, so its appearance after
  // the second save shows that the first edit had been kept.
  Engine::UpdateCellTableViewForm(Context(), FForm, 1, 2, named.constData(), named.size());
  Engine::PostAllTableViewForm(Context(), FForm, 0);
  EXPECT_EQ(Delivered().back(), std::make_pair(std::string("CSDatasetPosterExecuted"), dataset));
  EXPECT_FALSE(Engine::ObtainDatasetIsChanged(Context(), dataset));
  EXPECT_EQ(Cell(dataset, 1, 0), u"renamed"_s);
  EXPECT_EQ(Cell(dataset, 1, 2), u"named"_s);

  // A refused value is kept for the program to name; the empty text is a value, not NULL.
  const QByteArray words = "many";
  // The text does not fit the INTEGER column and is refused when it is entered, not at the save.
  // The message names the column.
  Engine::UpdateCellTableViewForm(Context(), FForm, 2, 0, words.constData(), words.size());
  Engine::ObtainDatasetEditError(Context(), dataset, &message);
  EXPECT_TRUE(QString::fromUtf8(message).contains(u"qty"_s)) << message;
  Engine::FreeString(message);
  // The pointer decides between the two: a non-null pointer with size 0 is the empty text, while
  // the null pointer used for the third row above meant NULL.
  Engine::UpdateCellTableViewForm(Context(), FForm, 1, 0, "", 0);
  EXPECT_FALSE(Engine::ObtainDataIsNull(Context(), dataset, 1, 0));
}

TEST_F(EngineTableViewForm, TheHistoryHoldsEachStatementWithItsKindOutcomeAndTime)
{
  const TDeverirHandle dataset = Fetched();
  const QByteArray renamed = "renamed";
  Engine::UpdateCellTableViewForm(Context(), FForm, 1, 0, renamed.constData(), renamed.size());
  Engine::UpdateCellTableViewForm(Context(), FForm, 1, 2, nullptr, 0);
  // This save fails on the third row, after the update of the first row has already run. The
  // history must hold both updates, the first as written and the second as an error.
  Engine::PostAllTableViewForm(Context(), FForm, 0);
  ASSERT_TRUE(Engine::ObtainDatasetIsChanged(Context(), dataset));

  const std::vector<THistoryRow> rows = History();
  // Returns the first entry that starts with the text and has the error flag asked for. Without a
  // match it returns a default row, whose Kind of -1 fails the checks below.
  const auto find = [&rows](const QString& start, bool isError) {
    for (const THistoryRow& row : rows)
      if (row.Query.startsWith(start) && row.IsError == isError)
        return row;
    return THistoryRow();
  };
  struct TCase {
    QString Start;
    bool IsError;
    int32_t Kind;
    QString Message;
  } cases[] = {
    // The first chunk holds all 25 rows (and so needs no count).
    {u"SELECT "_s, false, 1, u"25 rows read"_s},
    {u"UPDATE "_s, false, 3, u"1 row written"_s},
    {u"UPDATE "_s, true, 3, u"NOT NULL"_s},
  };
  // Message is only a part of the recorded text, so the database's wording around "NOT NULL" does
  // not matter. A Timestamp in any other format gives an invalid date and fails.
  for (const TCase& c : cases) {
    const THistoryRow row = find(c.Start, c.IsError);
    EXPECT_EQ(row.Kind, c.Kind) << c.Start.toStdString() << " error " << c.IsError;
    EXPECT_TRUE(row.Message.contains(c.Message)) << row.Message.toStdString();
    EXPECT_TRUE(QDateTime::fromString(row.Timestamp, u"yyyy-MM-dd HH:mm:ss"_s).isValid())
      << row.Timestamp.toStdString();
  }
  // The statements' values are bound, never written into the recorded text.
  for (const THistoryRow& row : rows)
    EXPECT_FALSE(row.Query.contains(u"renamed"_s)) << row.Query.toStdString();
}

TEST(EngineStatementHistory, TheKindIsTheStatementsFirstWord)
{
  using Engine::TStatementKind;
  // Leading blanks and both comment styles are skipped, and letter case is ignored. The whole word
  // counts, so SELECTED is no SELECT. A statement starting with WITH is Unknown even though this
  // one reads rows, and so is empty text.
  const std::pair<QString, TStatementKind> cases[] = {
    {u"SELECT 1"_s, TStatementKind::Select},
    {u"  select * from t"_s, TStatementKind::Select},
    {u"-- note\n/* block\n */ INSERT INTO t VALUES (1)"_s, TStatementKind::Insert},
    {u"update t set a = 1"_s, TStatementKind::Update},
    {u"DELETE FROM t"_s, TStatementKind::Delete},
    {u"WITH x AS (SELECT 1) SELECT * FROM x"_s, TStatementKind::Unknown},
    {u"COMMIT"_s, TStatementKind::Unknown},
    {u"SELECTED"_s, TStatementKind::Unknown},
    {QString(), TStatementKind::Unknown},
  };
  for (const auto& [sql, kind] : cases)
    EXPECT_EQ(Engine::StatementKindOf(sql), kind) << sql.toStdString();
}

TEST(EngineStatementHistory, TheOldestItemsGoBeyondTheBound)
{
  // The type is registered before an object of it is created. Both list tests do this themselves,
  // so each can run alone.
  Engine::RegisterStatementHistoryTypes();
  const TDeverirHandle list = Engine::CreateObject(Engine::TObjectType(Engine::StatementHistoryObjectType), 0);
  // Appends "SELECT 0" up to "SELECT n+1" one at a time, where n is the bound. Two are too many,
  // so 0 and 1 fall out and the oldest one left is "SELECT 2".
  for (size_t i = 0; i < Engine::MaxStatementHistoryItems + 2; ++i)
    Engine::AppendStatementHistory(list, {{u"SELECT %1"_s.arg(i), {}, false}});
  const TDeverirHandle accessor = Engine::BeginAccess(list, Engine::TAccessKind::Read);
  const auto items = std::get<Engine::TObjectList>(*Engine::ReadProperty(accessor, Engine::StatementHistoryProp::Items, -1));
  // The list of handles is a copy and stays usable after the access to the list has ended. The
  // item is then opened by an access of its own.
  const TDeverirHandle first = items.front();
  Engine::EndAccess(accessor);
  EXPECT_EQ(items.size(), Engine::MaxStatementHistoryItems);
  const TDeverirHandle item = Engine::BeginAccess(first, Engine::TAccessKind::Read);
  EXPECT_EQ(std::get<QString>(*Engine::ReadProperty(item, Engine::StatementHistoryItemProp::Query, -1)), u"SELECT 2"_s);
  Engine::EndAccess(item);
  Engine::DestroyObject(list);
}

TEST(EngineStatementHistory, ALongBatchKeepsItsNewestRunsWithinTheBound)
{
  Engine::RegisterStatementHistoryTypes();
  const TDeverirHandle list = Engine::CreateObject(Engine::TObjectType(Engine::StatementHistoryObjectType), 0);
  // Two older runs are already in the list when the batch arrives, and both must give way to it.
  Engine::AppendStatementHistory(list, {{u"SELECT 0"_s, {}, false}, {u"SELECT 1"_s, {}, false}});
  QList<Engine::TStatementRun> batch;
  // The batch alone is longer than the bound n: it runs from number 0 to n + 4, and only the
  // newest n of these fit. That leaves 5 as the oldest and n + 4 as the newest.
  for (size_t i = 0; i < Engine::MaxStatementHistoryItems + 5; ++i)
    batch.append({u"UPDATE t SET a = %1"_s.arg(i), u"1 row written"_s, false});
  Engine::AppendStatementHistory(list, batch);
  const TDeverirHandle accessor = Engine::BeginAccess(list, Engine::TAccessKind::Read);
  const auto items = std::get<Engine::TObjectList>(*Engine::ReadProperty(accessor, Engine::StatementHistoryProp::Items, -1));
  // The access ends before the assertion, which would otherwise leave it open when it returns
  // early.
  Engine::EndAccess(accessor);
  ASSERT_EQ(items.size(), Engine::MaxStatementHistoryItems);
  // Reads the text and the kind of one item under a single access and returns copies of both.
  const auto query = [](TDeverirHandle item) {
    const TDeverirHandle access = Engine::BeginAccess(item, Engine::TAccessKind::Read);
    const QString text = std::get<QString>(*Engine::ReadProperty(access, Engine::StatementHistoryItemProp::Query, -1));
    const int32_t kind = std::get<int32_t>(*Engine::ReadProperty(access, Engine::StatementHistoryItemProp::QueryType, -1));
    Engine::EndAccess(access);
    return std::pair(text, kind);
  };
  EXPECT_EQ(query(items.front()), std::pair(u"UPDATE t SET a = 5"_s, int32_t(Engine::TStatementKind::Update)));
  EXPECT_EQ(query(items.back()).first, u"UPDATE t SET a = %1"_s.arg(Engine::MaxStatementHistoryItems + 4));
  Engine::DestroyObject(list);
}

} // namespace
