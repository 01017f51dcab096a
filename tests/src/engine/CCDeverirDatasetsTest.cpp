// Reading a dataset through the facade against the real core-library stand-in: a data source
// over a table of a temporary SQLite database is previewed the way the data source designer
// does it, and the page of rows it shows is read with the dataset members.
#include "engine/CCDeverir.h"
#include "engine/LibCC.h"

#include "support/FacadeContext.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// Column positions in the order of the CREATE TABLE statement below; adding or moving a column
// there means changing these as well.
constexpr int32_t Id = 0, Name = 1, Price = 2, Note = 3, Data = 4;

// Guards Shown and ShownDataset, because the notification can arrive on another thread than the
// one waiting in SetUp.
std::mutex ShownLock;
std::condition_variable ShownChanged;
bool Shown = false;
TDeverirHandle ShownDataset = 0;

// Receives what the centre dispatches and keeps just the preview notification. Its userInfo is not
// a pointer to follow: the dataset handle itself is carried in the pointer's value.
void DispatchDatasetNotification(void*, void*, const char*, const char* name, TDeverirHandle, void* userInfo, void*)
{
  if (std::string(name) != "ChartsShowPreviewDataset")
    return;
  const std::lock_guard lock(ShownLock);
  Shown = true;
  ShownDataset = TDeverirHandle(reinterpret_cast<uintptr_t>(userInfo));
  ShownChanged.notify_all();
}

bool MakeDatabase(const QString& path)
{
  // A fresh connection name per call keeps this connection apart from any other in Qt's
  // process-wide registry.
  const QString connection = QUuid::createUuid().toString();
  bool made = false;
  {
    QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection);
    database.setDatabaseName(path);
    if (database.open()) {
      QSqlQuery query(database);
      // The rows hold the awkward values the tests need: NULLs, a comma, double quotes, a line
      // feed, letters outside ASCII and a blob that starts with a zero byte. The chain stops at
      // the first statement that fails, and made then stays false.
      made = query.exec(u"CREATE TABLE items (id INTEGER, name TEXT, price REAL, note TEXT, data BLOB)"_s) &&
             query.exec(u"INSERT INTO items VALUES (1, 'Apple', 1.5, NULL, x'00FF41')"_s) &&
             query.exec(u"INSERT INTO items VALUES (2, 'Pear, green', 2.25, 'say \"hi\"', NULL)"_s) &&
             query.exec(u"INSERT INTO items VALUES (3, 'Ünïcode apple', 3, 'two' || char(10) || 'lines', NULL)"_s);
      database.close();
    }
  }
  // The connection may be removed only after the QSqlDatabase and QSqlQuery objects are gone,
  // which is why they live in the inner block; otherwise Qt warns that the connection is still in
  // use.
  QSqlDatabase::removeDatabase(connection);
  return made;
}

// Each test gets its own folder, database, workspace and form service, and reads the dataset that
// the preview announced through the notification.
class CCDeverirDatasets : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FContext.IsOpen());
    ASSERT_TRUE(FFolder.isValid());
    ASSERT_TRUE(MakeDatabase(FFolder.filePath(u"shop.sqlite"_s)));
    const QString path = FFolder.filePath(u"Shop.qbi"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The connection names the database by file name alone; the file lies in the same folder as
    // the workspace.
    file.write(R"({"format":"deverir-charts-workspace","version":1,
      "connections":[{"name":"db","kind":"sqlite","database":"shop.sqlite"}],
      "dataSources":[{"name":"Items","connection":"db","nodes":[{"name":"items","type":"table","object":"items"}]}]})");
    // Closing flushes the text to disk before the form service is pointed at the file.
    file.close();
    {
      // These variables outlive a test. Left set, they would end the wait below at once and hand
      // over the dataset of the previous test.
      const std::lock_guard lock(ShownLock);
      Shown = false;
      ShownDataset = 0;
    }
    FCenter = LibCC::notificationCenterCreate(FContext.Handle(), DispatchDatasetNotification);
    ASSERT_NE(FCenter, 0u);
    // The observer has to be in place before the design is opened further down, or the
    // notification could pass unheard and the wait would time out.
    LibCC::notificationCenterAddObserver(FCenter, this, this, "OnShow", "ChartsShowPreviewDataset", 0, nullptr);
    FService = CCDeverir->createFormService(FormTypeChartsWorkspace);
    ASSERT_NE(FService, 0u);
    // The source is prepared before the service is opened, and the fetch must succeed before a
    // data source can be obtained by index.
    CCDeverir->designFormPrepareExternalFileSource(FService, path, 0);
    CCDeverir->openFormService(FService);
    ASSERT_TRUE(CCDeverir->designFormFetch(FService));
    const TDeverirHandle items = CCDeverir->chartsWorkspaceFormObtainDataSource(FService, 0, true);
    ASSERT_NE(items, 0u);
    ASSERT_TRUE(CCDeverir->chartsWorkspaceFormOpenDataSourceDesign(FService, items));
    std::unique_lock lock(ShownLock);
    // The predicate covers a notification that came before the wait began. After 30 seconds the
    // assertion fails instead of letting the test hang.
    ASSERT_TRUE(ShownChanged.wait_for(lock, std::chrono::seconds(30), [] { return Shown; }));
    // Read while the lock is still held, since the wait returns with it taken again.
    FDataset = ShownDataset;
    ASSERT_NE(FDataset, 0u);
  }
  // googletest calls this even when SetUp stopped at a failed assertion, so either handle may
  // still be 0. The service goes first, while the centre it can notify still exists.
  void TearDown() override
  {
    if (FService != 0)
      CCDeverir->deleteFormService(FService);
    if (FCenter != 0)
      LibCC::notificationCenterFree(FCenter);
  }

  // Declared first and therefore destroyed last, so the context outlasts the temporary folder and
  // its files.
  TFacadeContext FContext;
  QTemporaryDir FFolder;
  TDeverirHandle FCenter = 0;
  TDeverirHandle FService = 0;
  // Comes from the notification; the fixture does not free it.
  TDeverirHandle FDataset = 0;
};

} // namespace

TEST_F(CCDeverirDatasets, TheShapeFieldNamesAndTypesAreTheTables)
{
  EXPECT_EQ(CCDeverir->obtainNumberOfColumns(FDataset), 5);
  EXPECT_EQ(CCDeverir->obtainNumberOfRows(FDataset), 3);
  EXPECT_EQ(CCDeverir->obtainDatasetForDisplay(FDataset), FDataset);
  const QStringList names{u"id"_s, u"name"_s, u"price"_s, u"note"_s, u"data"_s};
  for (int32_t column = 0; column < names.size(); ++column) {
    EXPECT_EQ(CCDeverir->obtainFieldNameAtIndex(FDataset, column), names[column]);
    EXPECT_EQ(CCDeverir->obtainFieldDisplayNameAtIndex(FDataset, column), names[column]);
    EXPECT_FALSE(CCDeverir->obtainFieldIsEditable(FDataset, column));
  }
  // A column past the end has a name of 0 bytes.
  EXPECT_EQ(CCDeverir->obtainFieldNameAtIndex(FDataset, 5), QString());
  // The category is found in two steps, from column to field type and from type to category.
  // INTEGER and REAL both end in the number category.
  EXPECT_EQ(CCDeverir->obtainFieldTypeCategory(CCDeverir->obtainFieldTypeAtIndex(FDataset, Id)),
            FieldTypeCategoryNumber);
  EXPECT_EQ(CCDeverir->obtainFieldTypeCategory(CCDeverir->obtainFieldTypeAtIndex(FDataset, Price)),
            FieldTypeCategoryNumber);
  EXPECT_EQ(CCDeverir->obtainFieldTypeCategory(CCDeverir->obtainFieldTypeAtIndex(FDataset, Name)),
            FieldTypeCategoryString);
  EXPECT_EQ(CCDeverir->obtainDisplayDataEncoding(FDataset), 65001u);
}

TEST_F(CCDeverirDatasets, CellsReadAsTextsNullsAndRawBytes)
{
  // The cell calls take the column before the row, so this is the name in row 2.
  EXPECT_EQ(CCDeverir->obtainStringData(FDataset, Name, 2), u"Ünïcode apple"_s);
  EXPECT_EQ(CCDeverir->obtainDisplayData(FDataset, Price, 1), u"2.25"_s);
  EXPECT_EQ(CCDeverir->obtainStringData(FDataset, Note, 2), u"two\nlines"_s);
  EXPECT_EQ(CCDeverir->obtainDisplayData(FDataset, Note, 2), u"two lines"_s); // one line in a grid cell
  // A NULL cell still counts as valid, as the last check of this group shows; existence depends on
  // the position, and row 3 is one past the end.
  EXPECT_TRUE(CCDeverir->obtainDataIsNull(FDataset, Note, 0));
  EXPECT_FALSE(CCDeverir->obtainDataIsNull(FDataset, Note, 1));
  EXPECT_TRUE(CCDeverir->obtainDataIsExist(FDataset, Id, 2));
  EXPECT_FALSE(CCDeverir->obtainDataIsExist(FDataset, Id, 3));
  EXPECT_TRUE(CCDeverir->obtainDataIsValid(FDataset, Note, 0));

  const char* bytes = nullptr;
  int64_t size = -1;
  CCDeverir->obtainRawData(FDataset, Data, 0, bytes, size);
  ASSERT_NE(bytes, nullptr);
  // The length is given explicitly because the blob's first byte is zero and would otherwise end
  // the data.
  EXPECT_EQ(QByteArray(bytes, size), QByteArray("\x00\xFF\x41", 3));
  CCDeverir->obtainRawData(FDataset, Name, 2, bytes, size);
  EXPECT_EQ(QByteArray(bytes, size), u"Ünïcode apple"_s.toUtf8());
  // Row 9 does not exist. Both outputs still hold the values of the previous read, so the checks
  // show that they are reset.
  CCDeverir->obtainRawData(FDataset, Name, 9, bytes, size);
  EXPECT_EQ(bytes, nullptr);
  EXPECT_EQ(size, 0);
}

TEST_F(CCDeverirDatasets, AViewerDatasetIsUnchangedAndItsOwnOnlyStackedDataset)
{
  for (int32_t row = 0; row < 3; ++row)
    EXPECT_EQ(CCDeverir->obtainRowStatus(FDataset, row), drsUnchange);
  // Counting by status agrees with the single rows: all three are unchanged, and no other status
  // is found.
  EXPECT_EQ(CCDeverir->obtainNumberOfRowsWithStatus(FDataset, drsUnchange), 3);
  EXPECT_EQ(CCDeverir->obtainNumberOfRowsWithStatus(FDataset, drsUpdate), 0);
  EXPECT_EQ(CCDeverir->obtainNumberOfPendingRecordsWithStatus(FDataset, drsInsert), 0);
  EXPECT_FALSE(CCDeverir->obtainDatasetIsChanged(FDataset));
  EXPECT_FALSE(CCDeverir->obtainDatasetIsEditable(FDataset));
  EXPECT_FALSE(CCDeverir->obtainCellIsEditable(FDataset, Name, 0));
  EXPECT_EQ(CCDeverir->obtainStackedDatasetsCount(FDataset), 1);
  EXPECT_EQ(CCDeverir->obtainStackedDatasetAtIndex(FDataset, 0), FDataset);
  EXPECT_TRUE(CCDeverir->obtainStackedDatasetIsRoot(FDataset));
  // A dataset that is already the root is returned itself, and a cell that holds no array yields
  // handle 0.
  EXPECT_EQ(CCDeverir->restoreAsRootDataset(FDataset), FDataset);
  EXPECT_EQ(CCDeverir->expandArrayCellAsArrayDataset(FDataset, Name, 0, false), 0u);
  // Statements for writing rows are not available for a viewer's dataset.
  EXPECT_EQ(CCDeverir->obtainInsertStatementAtIndex(FDataset, FService, 0), QString());
  EXPECT_EQ(CCDeverir->obtainUpdateStatementAtIndex(FDataset, FService, 0), QString());
}

TEST_F(CCDeverirDatasets, RowsCopyAsSeparatedTextsAndJson)
{
  struct TCase {
    TCMDatasetCopyAsFormat Format;
    QList<int32_t> Columns;
    QList<int32_t> Rows;
    bool FieldNames;
    bool Data;
    QString Expected;
  };
  // Columns and rows appear in the order given: columns {Note, Id} with rows {2, 0} start with the
  // header note,id and put row 2 before row 0. The NULL note of row 0 becomes an empty field,
  // hence the line ",1". Comma-separated fields are quoted when they hold a comma, quote or line
  // feed, and inner quotes are doubled; the tab format leaves the comma in "Pear, green" alone.
  const QList<TCase> cases = {
    {DatasetCopyAsFormatTVS, {Id, Name}, {0, 1}, true, true, u"id\tname\n1\tApple\n2\tPear, green"_s},
    {DatasetCopyAsFormatCVS, {Name, Note}, {1}, false, true, u"\"Pear, green\",\"say \"\"hi\"\"\""_s},
    {DatasetCopyAsFormatCVS, {Note, Id}, {2, 0}, true, true, u"note,id\n\"two\nlines\",3\n,1"_s},
    {DatasetCopyAsFormatTVS, {Name}, {0}, true, false, u"name"_s},
    {DatasetCopyAsFormatJSON,
     {Name, Price, Note},
     {0},
     true,
     true,
     u"[{\"name\":\"Apple\",\"price\":1.5,\"note\":null}]"_s},
    {DatasetCopyAsFormatJSON, {Id}, {}, true, true, u"[]"_s},
  };
  for (const TCase& item : cases)
    EXPECT_EQ(CCDeverir->obtainCopyAsData(FDataset, item.Format, item.Columns, item.Rows, item.FieldNames, item.Data),
              item.Expected)
      << item.Expected.toStdString();

  const QString row = CCDeverir->obtainJsonStringFromDatasetRow(FDataset, 2);
  // The line feed is escaped, the NULL blob becomes null and the price 3 is written without a
  // fraction.
  EXPECT_EQ(row, u"{\"id\":3,\"name\":\"Ünïcode apple\",\"price\":3,\"note\":\"two\\nlines\",\"data\":null}"_s);
  EXPECT_EQ(CCDeverir->obtainJsonStringFromDatasetRow_Ansi(FDataset, 2), row.toUtf8());
}

TEST_F(CCDeverirDatasets, SearchWalksTheCellsAndTheFieldNames)
{
  const QByteArray text = "apple";
  STSearchDatasetInfo info;
  info.Init();
  info.hiddenColumnNameList = 0;
  // The structure stores a bare pointer, so the byte array must live as long as the searches that
  // use it.
  info.searchStr = text.constData();
  info.isCaseSensitive = 0;
  info.needMatchedCount = 1;
  CCDeverir->searchDataset(FDataset, &info);
  // Rows 0 and 2 contain the text when case is ignored. The count covers both although the search
  // stops at the first.
  EXPECT_EQ(info.matchedCount, 2);
  EXPECT_EQ(info.currentRowIndex, 0);
  EXPECT_STREQ(info.currentColumnName, "name");
  EXPECT_EQ(info.selectStartInByte, 0);
  EXPECT_EQ(info.selectLengthInByte, 5);

  // The structure is input and output at once: the place found by the last call is where this one
  // continues, so it must be passed on unchanged.
  CCDeverir->searchDataset(FDataset, &info);
  EXPECT_EQ(info.currentRowIndex, 2);
  // "Ünïcode " has 8 characters, but Ü and ï take two bytes each, so the match starts at byte 10.
  EXPECT_EQ(info.selectStartInByte, qsizetype(QByteArray("Ünïcode ").size())); // a UTF-8 byte offset

  CCDeverir->searchDataset(FDataset, &info); // nothing after the last match
  // A start of -1 is the sign for no match; the row stays at the last hit, so it must not be read
  // as a result by itself.
  EXPECT_EQ(info.selectStartInByte, -1);
  EXPECT_EQ(info.currentRowIndex, 2);

  info.isSearchNext = 0;
  info.selectStartInByte = -1;
  CCDeverir->searchDataset(FDataset, &info); // backwards from the row's name cell
  EXPECT_EQ(info.currentRowIndex, 0);

  const QByteArray column = "PRI";
  STSearchDatasetInfo names;
  names.Init();
  names.hiddenColumnNameList = 0;
  names.searchStr = column.constData();
  // With this option the field names are searched instead of the cells.
  names.searchOption = sdoColumn;
  CCDeverir->searchDataset(FDataset, &names);
  EXPECT_EQ(names.selectStartInByte, -1); // case-sensitive by default
  names.isCaseSensitive = 0;
  CCDeverir->searchDataset(FDataset, &names);
  EXPECT_STREQ(names.currentColumnName, "price");

  // A hidden column is neither searched nor counted.
  const TCCStrVector hidden = TCCStrVector::Of({u"name"_s});
  STSearchDatasetInfo withHidden;
  withHidden.Init();
  // The handle belongs to the local vector, which has to outlive the search.
  withHidden.hiddenColumnNameList = hidden.Handle();
  withHidden.searchStr = text.constData();
  withHidden.isCaseSensitive = 0;
  withHidden.needMatchedCount = 1;
  CCDeverir->searchDataset(FDataset, &withHidden);
  // Just the name column contains "apple", so hiding it leaves no match at all.
  EXPECT_EQ(withHidden.matchedCount, 0);
  EXPECT_EQ(withHidden.selectStartInByte, -1);

  // Nothing can be replaced in a viewer's dataset.
  info.replacedCount = 7;
  CCDeverir->searchAndReplaceDataset(FDataset, &info, true);
  // The count was preset to 7, so 0 shows that the call writes it even when it replaces nothing.
  EXPECT_EQ(info.replacedCount, 0);
}

// A grid's find: the whole value, a text that never matches (what the grid shows for NULL) and the
// columns in the grid's order, leaving out those not given.
TEST_F(CCDeverirDatasets, SearchTakesTheWholeValueAnExcludedTextAndTheColumnOrder)
{
  struct TCase {
    const char* Name;
    const char* Text;
    bool Whole;
    // Compared with the cell's whole text: excluding "Apple" drops row 0, while "Ünïcode apple" in
    // row 2 still matches.
    const char* Excluded;
    // The order decides which cell comes next. From the name cell of row 0, {Name, Note} passes
    // the NULL note and finds the name in row 1, but {Note, Name} has finished row 0 and meets the
    // note of row 1 first.
    QList<int32_t> Columns;
    // The place searched from: the row (-1 before the first) and the cell's column.
    int32_t Row;
    const char* Column;
    int32_t FoundRow; // -1: none
    const char* FoundColumn;
    // Matches in the whole dataset, not just after the starting place: "a" occurs in three names
    // and one note, which makes 4 even when the search starts at row 0.
    int64_t Matched;
  } cases[] = {
    {"a part", "apple", false, nullptr, {}, -1, "", 0, "name", 2},
    {"the whole value", "APPLE", true, nullptr, {}, -1, "", 0, "name", 1},
    {"the whole value is the whole text", "pple", true, nullptr, {}, -1, "", -1, "", 0},
    {"the excluded text never matches", "apple", false, "Apple", {}, -1, "", 2, "name", 1},
    {"names first", "a", false, nullptr, {Name, Note}, 0, "name", 1, "name", 4},
    {"notes first", "a", false, nullptr, {Note, Name}, 0, "name", 1, "note", 4},
    {"a column not given is left out", "apple", false, nullptr, {Note, Price}, -1, "", -1, "", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QByteArray text = c.Text;
    // Named locals, because the structure holds just the pointer and the handle and both must stay
    // valid through the search.
    const TCCIntVector columns = TCCIntVector::Of(c.Columns);
    STSearchDatasetInfo info;
    info.Init();
    info.hiddenColumnNameList = 0;
    info.searchStr = text.constData();
    info.isCaseSensitive = 0;
    info.needMatchedCount = 1;
    info.isWholeValue = c.Whole ? 1 : 0;
    info.excludedText = c.Excluded;
    // No columns means handle 0, that is no order given, rather than a vector without entries.
    info.columnOrderList = c.Columns.isEmpty() ? 0 : columns.Handle();
    info.currentRowIndex = c.Row;
    info.currentColumnName = c.Column;
    CCDeverir->searchDataset(FDataset, &info);
    EXPECT_EQ(info.matchedCount, c.Matched);
    // Fails both for a missing match and for an unexpected one. Row and column are compared just
    // when a match is expected.
    EXPECT_EQ(info.selectStartInByte >= 0, c.FoundRow >= 0);
    if (c.FoundRow >= 0) {
      EXPECT_EQ(info.currentRowIndex, c.FoundRow);
      EXPECT_STREQ(info.currentColumnName, c.FoundColumn);
    }
  }
}
