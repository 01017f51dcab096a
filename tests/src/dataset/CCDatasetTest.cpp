// TCCDataset over a table view's dataset: field infos, cells read on demand, marks of added and
// deleted rows, refused values named, separators of float cells, the marks after a save, and the
// core library's replace in the cached edits; over a collection's dataset: the cell queries
// counted from 1, stacked array datasets, document fields and search.
#include "dataset/CCDataset.h"
#include "engine/CCDeverir.h"
#include "query/EngineCollectionDatasets.h"
#include "support/FacadeContext.h"
#include "support/TableViewDataset.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using CCDatasetTest = TableViewDataset;

TEST_F(CCDatasetTest, OpensWithTheFieldsAndReadsCellsOnDemand)
{
  ASSERT_TRUE(FDataset->Active());
  ASSERT_EQ(FDataset->FieldCount(), 3);
  EXPECT_EQ(FDataset->FieldInfos().at(1).FieldName, QStringLiteral("name"));
  EXPECT_EQ(FDataset->FieldInfos().at(2).FieldNameOrigMy, QStringLiteral("field2"));
  EXPECT_EQ(FDataset->ConnType(), ccSQLITE);
  EXPECT_TRUE(FDataset->ReadOnlyReason().isEmpty());
  // The first chunk is read; a row beyond it does not exist until it is read.
  EXPECT_TRUE(FDataset->CellExists(0, 0));
  ASSERT_TRUE(FView->WaitForCount(30000));
  FDataset->SyncRowCount();
  EXPECT_EQ(FDataset->RecordCount(), 40);
  EXPECT_FALSE(FDataset->CellExists(0, 35));
  ASSERT_TRUE(FDataset->LoadRows(35, 1));
  EXPECT_EQ(FDataset->DisplayText(0, 35), QStringLiteral("36"));
  EXPECT_TRUE(FDataset->CellIsNull(1, 4));
  EXPECT_FALSE(FDataset->CellIsNull(1, 3));
  EXPECT_EQ(FDataset->StringData(1, 3), QStringLiteral("item 4"));
}

TEST_F(CCDatasetTest, DeletingAnAddedRowRemovesItAndAReadRowStaysMarked)
{
  ASSERT_TRUE(FView->WaitForCount(30000));
  FDataset->SyncRowCount();
  QSignalSpy removed(FDataset.get(), &TCCDataset::RowsRemoved);
  const int64_t added = FDataset->AppendRow();
  ASSERT_EQ(added, 40);
  EXPECT_TRUE(FDataset->RecordInfo(40).Inserted);
  EXPECT_EQ(FDataset->RecordStatus(40), drsInsert);
  FDataset->DeleteRow(40);
  EXPECT_EQ(FDataset->RecordCount(), 40);
  EXPECT_EQ(removed.count(), 1);
  EXPECT_TRUE(FDataset->MarkedRows().isEmpty());

  FDataset->DeleteRow(2);
  EXPECT_TRUE(FDataset->RecordInfo(2).Deleted);
  EXPECT_EQ(FDataset->RecordStatus(2), drsDelete);
  EXPECT_EQ(FDataset->RecordCount(), 40);

  // Cancelling everything leaves the rows that were there, none marked.
  FDataset->AppendRow();
  FDataset->AppendRow();
  FDataset->CancelAll();
  EXPECT_EQ(FDataset->RecordCount(), 40);
  EXPECT_TRUE(FDataset->MarkedRows().isEmpty());
  EXPECT_FALSE(FDataset->CachedUpdateContentChanged());
}

TEST_F(CCDatasetTest, ARefusedValueIsNamedAndChangesNothing)
{
  const QString refused = FDataset->SetCellText(2, 0, QStringLiteral("lots"));
  EXPECT_TRUE(refused.contains(QStringLiteral("amount"))) << refused.toStdString();
  EXPECT_FALSE(FDataset->CellIsChanged(2, 0));
  EXPECT_FALSE(FDataset->CachedUpdateContentChanged());
  EXPECT_EQ(FDataset->SetCellText(2, 0, QStringLiteral("7.25")), QString());
  EXPECT_TRUE(FDataset->CellIsChanged(2, 0));
  EXPECT_EQ(FDataset->ModifiedRecordCount(), 1);
}

// The core library's replace, asked with a search record: all matches or the one in the current
// cell, case and hidden columns as the record says, every new text checked before any is written.
TEST_F(CCDatasetTest, TheCoreLibrarysReplaceWritesEveryReplacementOrNone)
{
  ASSERT_TRUE(FView->WaitForCount(30000));
  FDataset->SyncRowCount();
  struct TCase {
    const char* Name;
    const char* Find;
    const char* Replacement;
    bool All;
    bool CaseSensitive;
    QStringList Hidden;
    int32_t Row;         // the current place, for a single replace
    int64_t SelectStart; // in bytes, -1 for the whole cell
    int64_t Replaced;
    QStringList Names;   // rows 0, 1, 10, 11 afterwards
    QStringList Amounts; // rows 0, 1
    const char* Refusal; // a part of the edit error, empty for none
  } cases[] = {
    {"all, without case, amounts hidden",
     "ITEM 1",
     "thing 1",
     true,
     false,
     {u"amount"_s},
     -1,
     -1,
     9,
     {u"thing 1"_s, u"item 2"_s, u"thing 11"_s, u"thing 12"_s},
     {u"1.5"_s, u"3"_s},
     ""},
    {"all, with case, finds nothing",
     "ITEM 1",
     "thing 1",
     true,
     true,
     {},
     -1,
     -1,
     0,
     {u"item 1"_s, u"item 2"_s, u"item 11"_s, u"item 12"_s},
     {u"1.5"_s, u"3"_s},
     ""},
    {"a refused amount leaves the accepted names as they were",
     "1",
     "x",
     true,
     false,
     {u"id"_s},
     -1,
     -1,
     0,
     {u"item 1"_s, u"item 2"_s, u"item 11"_s, u"item 12"_s},
     {u"1.5"_s, u"3"_s},
     "Row 1: "},
    {"one, in the current cell after the selection",
     "1",
     "one",
     false,
     false,
     {},
     10,
     6,
     1,
     {u"item 1"_s, u"item 2"_s, u"item 1one"_s, u"item 12"_s},
     {u"1.5"_s, u"3"_s},
     ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FDataset->CancelAll();
    const QByteArray find = c.Find;
    const QByteArray replacement = c.Replacement;
    const QByteArray column = "name";
    const TCCStrVector hidden = TCCStrVector::Of(c.Hidden);
    STSearchDatasetInfo info;
    info.Init();
    info.searchStr = find.constData();
    info.replaceStr = replacement.constData();
    info.isCaseSensitive = c.CaseSensitive;
    info.needMatchedCount = c.All;
    info.hiddenColumnNameList = hidden.Handle();
    info.currentColumnName = column.constData();
    info.currentRowIndex = c.Row;
    info.selectStartInByte = c.SelectStart;
    CCDeverir->searchAndReplaceDataset(FDataset->CCHandle(), &info, c.All);
    EXPECT_EQ(info.replacedCount, c.Replaced);
    const QString refusal = CCDeverir->obtainDatasetEditError(FDataset->CCHandle());
    EXPECT_EQ(refusal.isEmpty(), !*c.Refusal) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.Refusal))) << refusal.toStdString();
    EXPECT_EQ(QStringList({FDataset->StringData(1, 0), FDataset->StringData(1, 1), FDataset->StringData(1, 10),
                           FDataset->StringData(1, 11)}),
              c.Names);
    EXPECT_EQ(QStringList({FDataset->StringData(2, 0), FDataset->StringData(2, 1)}), c.Amounts);
    if (!c.All && c.Replaced > 0) {
      EXPECT_EQ(info.selectStartInByte, 6);
      EXPECT_EQ(info.selectLengthInByte, 3);
    }
  }
}

TEST_F(CCDatasetTest, FloatCellsReadAndWriteWithTheDatasetsSeparators)
{
  FDataset->SetDecimalSeparator(u',');
  FDataset->SetThousandSeparator(u'.');
  EXPECT_EQ(FDataset->DisplayText(2, 0), QStringLiteral("1,5"));
  struct TCase {
    const char* Typed;
    const char* Stored;
  } cases[] = {{"1.234,5", "1234.5"}, {"0,25", "0.25"}, {"12", "12"}};
  for (const TCase& c : cases) {
    ASSERT_EQ(FDataset->SetCellText(2, 1, QString::fromUtf8(c.Typed)), QString()) << c.Typed;
    EXPECT_EQ(FDataset->StringData(2, 1), QString::fromUtf8(c.Stored)) << c.Typed;
  }
  // A text column keeps its points and commas.
  ASSERT_EQ(FDataset->SetCellText(1, 1, QStringLiteral("1.234,5")), QString());
  EXPECT_EQ(FDataset->StringData(1, 1), QStringLiteral("1.234,5"));
}

TEST_F(CCDatasetTest, WithoutAHolderOrReadOnlyNothingIsWritten)
{
  FDataset->SetCMHolder(0);
  FDataset->SetCellText(1, 0, QStringLiteral("changed"));
  EXPECT_EQ(FDataset->AppendRow(), -1);
  FDataset->DeleteRow(0);
  EXPECT_FALSE(FDataset->CachedUpdateContentChanged());
  FDataset->SetCMHolder(FFacade.Handle());
  FDataset->SetReadOnly(true);
  FDataset->SetCellText(1, 0, QStringLiteral("changed"));
  EXPECT_FALSE(FDataset->CachedUpdateContentChanged());
}

TEST_F(CCDatasetTest, AfterAFailedSaveTheMarksStayAndAfterASuccessfulOneTheyGo)
{
  ASSERT_TRUE(FView->WaitForCount(30000));
  FDataset->SyncRowCount();
  FDataset->DeleteRow(0);
  const int64_t added = FDataset->AppendRow();
  ASSERT_EQ(FDataset->SetCellText(2, added, QStringLiteral("-1")), QString());
  ASSERT_TRUE(FView->Save().has_value());
  FDataset->AfterPostAll(false);
  EXPECT_TRUE(FDataset->RecordInfo(0).Deleted);
  EXPECT_TRUE(FDataset->RecordInfo(added).Inserted);
  EXPECT_TRUE(FDataset->CachedUpdateContentChanged());

  ASSERT_EQ(FDataset->SetCellText(2, added, QStringLiteral("3")), QString());
  ASSERT_FALSE(FView->Save().has_value());
  ASSERT_TRUE(FView->WaitForCount(30000));
  FDataset->AfterPostAll(true);
  EXPECT_TRUE(FDataset->MarkedRows().isEmpty());
  EXPECT_EQ(FDataset->RecordCount(), 40);
  EXPECT_EQ(Exec("SELECT COUNT(*) FROM items WHERE id = 1"), QStringList{QStringLiteral("0")});
}

TEST_F(CCDatasetTest, ClearingTheOnlyChangedCellClearsTheModifiedMark)
{
  QSignalSpy modified(FDataset.get(), &TCCDataset::ModifiedChanged);
  ASSERT_EQ(FDataset->SetCellText(1, 0, QStringLiteral("other")), QString());
  FDataset->ClearCell(1, 0);
  ASSERT_EQ(modified.count(), 2);
  EXPECT_FALSE(modified.last().at(0).toBool());
  EXPECT_EQ(FDataset->StringData(1, 0), QStringLiteral("item 1"));
}

TEST(FieldInfoTest, UniqueNamesAndKindsFollowTheConnection)
{
  EXPECT_EQ(
    UniqueFieldNames({QStringLiteral("id"), QStringLiteral("id"), QString(), QStringLiteral("id1")}),
    (QList<QString>{QStringLiteral("id"), QStringLiteral("id1"), QStringLiteral("field3"), QStringLiteral("id11")}));
  struct TCase {
    TCCConnType Conn;
    TCMDatasetFieldType Type;
    TFieldKind Kind;
    int32_t Size;
  } cases[] = {
    {ccMYSQL, DatasetFieldTypeInt, TFieldKind::WideString, 100},
    {ccMYSQL, DatasetFieldTypeBool, TFieldKind::None, 0},
    {ccUnknown, DatasetFieldTypeBool, TFieldKind::Boolean, 0},
    {ccPGSQL, DatasetFieldTypeBool, TFieldKind::WideString, 65536},
    {ccPGSQL, DatasetFieldTypeTimeWithTimeZone, TFieldKind::Time, 0},
    {ccMARIADB, DatasetFieldTypeTimeWithTimeZone, TFieldKind::DateTime, 0},
    {ccSQLITE, DatasetFieldTypeString, TFieldKind::Memo, 0},
    {ccSQLITE, DatasetFieldTypeFloat, TFieldKind::WideString, 100},
    {ccPGSQL, DatasetFieldTypeBlob, TFieldKind::Blob, 0},
  };
  for (const TCase& c : cases) {
    int32_t size = -1;
    EXPECT_EQ(FieldKindOf(c.Conn, c.Type, 0, false, false, size), c.Kind) << c.Conn << " " << c.Type;
    EXPECT_EQ(size, c.Size) << c.Conn << " " << c.Type;
  }
}

// A report's dataset reads numbers as typed fields, and quick mode leaves long texts of SQLite
// and Oracle to be read as blobs; neither changes the other columns.
TEST(FieldInfoTest, AReportTypesItsNumbersAndQuickModeReadsLongTextsAsBlobs)
{
  struct TCase {
    TCCConnType Conn;
    TCMDatasetFieldType Type;
    int32_t Length;
    bool Quick;
    bool Report;
    TFieldKind Kind;
    int32_t Size;
  } cases[] = {
    {ccMYSQL, DatasetFieldTypeInt64, 0, false, true, TFieldKind::Integer, 0},
    {ccPGSQL, DatasetFieldTypeDouble, 0, false, true, TFieldKind::Float, 0},
    {ccMSSQL, DatasetFieldTypeUInt, 0, false, true, TFieldKind::Integer, 0},
    {ccMYSQL, DatasetFieldTypeString, 0, false, true, TFieldKind::WideString, 65536},
    {ccSQLITE, DatasetFieldTypeInt, 0, false, true, TFieldKind::Integer, 0},
    {ccSQLITE, DatasetFieldTypeFloat, 0, false, true, TFieldKind::Float, 0},
    {ccSQLITE, DatasetFieldTypeDouble, 0, false, true, TFieldKind::WideString, 65536},
    {ccSQLITE, DatasetFieldTypeString, 65536, false, true, TFieldKind::Memo, 0},
    {ccSQLITE, DatasetFieldTypeBlob, 0, false, true, TFieldKind::Blob, 0},
    {ccSQLITE, DatasetFieldTypeString, 0, true, false, TFieldKind::Blob, 0},
    {ccORA, DatasetFieldTypeStringBlob, 0, true, false, TFieldKind::Blob, 0},
    {ccORA, DatasetFieldTypeStringBlob, 0, false, false, TFieldKind::Memo, 0},
    {ccPGSQL, DatasetFieldTypeStringBlob, 0, true, false, TFieldKind::Memo, 0},
  };
  for (const TCase& c : cases) {
    int32_t size = -1;
    EXPECT_EQ(FieldKindOf(c.Conn, c.Type, c.Length, c.Quick, c.Report, size), c.Kind) << c.Conn << " " << c.Type;
    EXPECT_EQ(size, c.Size) << c.Conn << " " << c.Type;
  }
}

} // namespace

namespace {

using RowTreeTest = TableViewDataset;

TEST_F(RowTreeTest, ARowsTreeListsItsColumnsAndSavesChangedValuesAsCellEdits)
{
  TCCDeverir& facade = *CCDeverir;
  const TDeverirHandle tree = facade.constructDatasetTreeFromRow(FHandle, 4);
  ASSERT_NE(tree, 0u);
  // The tree is its root node, whose children are the columns.
  const TDeverirHandle root = tree;
  ASSERT_EQ(facade.obtainChildNodesCountFromDatasetNode(root), 3);
  EXPECT_EQ(facade.obtainParentNodeFromDatasetNode(root), 0u);
  struct TColumnNode {
    const char* Key;
    const char* Display;
    TCMDatasetValueType Type;
  };
  const TColumnNode expected[] = {
    {"id", "5", DatasetValueTypeInt64}, {"name", "", DatasetValueTypeNull}, {"amount", "7.5", DatasetValueTypeDouble}};
  QList<TDeverirHandle> nodes;
  for (int i = 0; i < 3; ++i) {
    const TDeverirHandle node = facade.obtainChildNodeFromDatasetNode(root, i);
    ASSERT_NE(node, 0u);
    nodes.append(node);
    EXPECT_EQ(facade.obtainKeyFromDatasetNode(node), QString::fromUtf8(expected[i].Key));
    EXPECT_EQ(facade.obtainDisplayValueFromDatasetNode(node), QString::fromUtf8(expected[i].Display));
    EXPECT_EQ(facade.obtainValueTypeFromDatasetNode(node), expected[i].Type) << i;
    EXPECT_EQ(facade.obtainParentNodeFromDatasetNode(node), root);
    EXPECT_EQ(facade.obtainIndexFromDatasetNode(node), i);
  }
  EXPECT_EQ(facade.obtainChildNodeFromDatasetNode(root, 3), 0u);

  // A value the column refuses fails the save at its node; the row is as it was.
  facade.setValueToDatasetNode(nodes.at(2), QStringLiteral("lots"));
  TDeverirHandle failed = 0;
  EXPECT_FALSE(facade.saveDatasetTreeToRow(FHandle, 4, tree, failed));
  EXPECT_EQ(failed, nodes.at(2));
  EXPECT_FALSE(FDataset->CellIsChanged(2, 4));
  facade.setValueToDatasetNode(nodes.at(2), QStringLiteral("8.25"));
  const QByteArray named("named", 5);
  facade.setRawValueToDatasetNode(nodes.at(1), named.constData(), named.size());
  ASSERT_TRUE(facade.saveDatasetTreeToRow(FHandle, 4, tree, failed));
  EXPECT_EQ(failed, 0u);
  EXPECT_TRUE(FDataset->CellIsChanged(2, 4));
  EXPECT_EQ(FDataset->StringData(1, 4), QStringLiteral("named"));
  ASSERT_EQ(FView->Save(), std::nullopt);
  EXPECT_EQ(Exec("SELECT amount || ' ' || name FROM items WHERE id = 5"), QStringList{QStringLiteral("8.25 named")});

  // A row's columns are fixed, and a freed tree's nodes are refused.
  facade.setKeyToDatasetNode(nodes.at(0), QStringLiteral("other"));
  EXPECT_EQ(facade.obtainKeyFromDatasetNode(nodes.at(0)), QStringLiteral("id"));
  EXPECT_EQ(facade.addChildNodeToDatasetNode(root), 0u);
  facade.freeDatasetTree(tree);
  EXPECT_EQ(facade.obtainKeyFromDatasetNode(nodes.at(0)), QString());
  EXPECT_EQ(facade.obtainChildNodesCountFromDatasetNode(root), 0);
  EXPECT_EQ(facade.constructDatasetTreeFromRow(FHandle, 4000), 0u);
}

} // namespace

namespace {

// A collection's dataset read from a file of two documents: one with a sub-document and an array
// of elements that hold arrays of their own.
class CCDatasetCollectionTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FContext.IsOpen());
    ASSERT_TRUE(FDir.isValid());
    const QString path = FDir.filePath(u"orders.json"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"([
{"_id": 1, "customer": "Ann", "address": {"city": "Lund", "zip": "22100"}, "lines": [{"sku": "A1", "tags": ["gift", "red"]}]},
{"_id": 2, "customer": "Bo", "lines": [{"sku": "B2"}, {"sku": "C3"}]}
])");
    file.close();
    QString error;
    FRoot = Engine::OpenCollectionDataset(path, error);
    ASSERT_NE(FRoot, 0u) << error.toStdString();
    FDataset = Opened(FRoot);
  }
  void TearDown() override
  {
    FDataset.reset();
    if (FRoot)
      Engine::CloseCollectionDataset(FRoot);
  }
  static std::unique_ptr<TCCDataset> Opened(TDeverirHandle handle)
  {
    auto dataset = std::make_unique<TCCDataset>(*CCDeverir);
    dataset->SetCCHandle(handle);
    dataset->Open();
    return dataset;
  }
  static int32_t Column(const TCCDataset& dataset, const QString& name)
  {
    for (int32_t column = 0; column < dataset.FieldCount(); ++column)
      if (dataset.FieldInfos().at(column).FieldName == name)
        return column;
    return -1;
  }

  TFacadeContext FContext;
  QTemporaryDir FDir;
  TDeverirHandle FRoot = 0;
  std::unique_ptr<TCCDataset> FDataset;
};

// The cell queries count columns and rows from 1 and answer their defaults below 1; from 1 on
// they ask of the cell one place before.
TEST_F(CCDatasetCollectionTest, CellQueriesCountFromOneAndAnswerTheirDefaultsBelowIt)
{
  const int32_t customer = Column(*FDataset, u"customer"_s);
  const int32_t address = Column(*FDataset, u"address"_s);
  ASSERT_GE(customer, 0);
  ASSERT_GE(address, 0);
  for (const auto& [colNo, rowNo] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{-1, -1}, std::pair{0, 0}}) {
    EXPECT_EQ(FDataset->GetCellValueType(colNo, rowNo), DatasetValueTypeDefault) << colNo << " " << rowNo;
    EXPECT_FALSE(FDataset->GetCellDataIsExist(colNo, rowNo)) << colNo << " " << rowNo;
    EXPECT_FALSE(FDataset->GetCellDataIsValid(colNo, rowNo)) << colNo << " " << rowNo;
  }
  EXPECT_EQ(FDataset->GetCellValueType(customer + 1, 1), DatasetValueTypeString);
  EXPECT_EQ(FDataset->GetCellValueType(address + 1, 1), DatasetValueTypeDocument);
  EXPECT_TRUE(FDataset->GetCellDataIsExist(address + 1, 1));
  EXPECT_FALSE(FDataset->GetCellDataIsExist(address + 1, 3)) << "there is no third document";
  // The second document has no address: its cell is read, as a field that does not exist.
  EXPECT_FALSE(FDataset->GetCellDataIsExist(address + 1, 2));
  EXPECT_TRUE(FDataset->CellExists(address, 1));
  EXPECT_TRUE(FDataset->CellIsNull(address, 1));
  for (int32_t column = 0; column < FDataset->FieldCount(); ++column)
    for (int32_t row = 0; row < 2; ++row) {
      EXPECT_EQ(FDataset->GetCellValueType(column + 1, row + 1), FDataset->CellValueType(column, row));
      EXPECT_EQ(FDataset->GetCellDataIsValid(column + 1, row + 1), FDataset->CellIsValid(column, row));
    }
  EXPECT_EQ(FDataset->ObtainMinifiedStringData(address, 0), u"{\"city\":\"Lund\",\"zip\":\"22100\"}"_s);
}

// A collection's number cells take the decimal separator by the value each holds, whatever its
// column: a double and a decimal do, an integer and a text do not.
TEST_F(CCDatasetCollectionTest, ACollectionsFloatCellsGoByTheirValues)
{
  const QString path = FDir.filePath(u"totals.json"_s);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"([
{"_id": 1, "total": 1.5},
{"_id": 2, "total": {"$numberDecimal": "2.25"}},
{"_id": 3, "total": 7},
{"_id": 4, "total": "3.5 kg"}
])");
  file.close();
  QString error;
  const TDeverirHandle handle = Engine::OpenCollectionDataset(path, error);
  ASSERT_NE(handle, 0u) << error.toStdString();
  {
    const std::unique_ptr<TCCDataset> totals = Opened(handle);
    ASSERT_EQ(totals->ConnType(), ccMONGODB);
    totals->SetDecimalSeparator(u',');
    const int32_t total = Column(*totals, u"total"_s);
    ASSERT_GE(total, 0);
    const QString shown[] = {u"1,5"_s, u"2,25"_s, u"7"_s, u"3.5 kg"_s};
    for (int row = 0; row < 4; ++row)
      EXPECT_EQ(totals->DisplayText(total, row), shown[row]) << row;
    EXPECT_FALSE(totals->IsFloatCell(total)) << "without a row no cell of a collection is one";
  }
  Engine::CloseCollectionDataset(handle);
}

// An array opened twice stacks two datasets on the root; collapsing at the first leaves the root
// and the first. The stack knows the cell each dataset was opened from, and a dataset is
// described when asked through another (its array and the record it came from).
TEST_F(CCDatasetCollectionTest, ArraysStackAsDatasetsAndCollapseBackToTheOneAsked)
{
  const int32_t lines = Column(*FDataset, u"lines"_s);
  ASSERT_GE(lines, 0);
  EXPECT_TRUE(FDataset->ObtainStackedDatasetIsRoot());
  EXPECT_EQ(FDataset->ObtainStackedDatasetsCount(), 1);
  EXPECT_TRUE(FDataset->ObtainFullPathForArrayDataset(lines, 0).contains(u"lines"_s));

  const TDeverirHandle first = FDataset->ExpandArrayCellAsArrayDataset(lines, 0);
  ASSERT_NE(first, 0u);
  std::unique_ptr<TCCDataset> elements = Opened(first);
  EXPECT_FALSE(elements->ObtainStackedDatasetIsRoot());
  EXPECT_EQ(elements->ObtainStackedDatasetsCount(), 2);
  const int32_t tags = Column(*elements, u"tags"_s);
  ASSERT_GE(tags, 0);
  const TDeverirHandle second = elements->ExpandArrayCellAsArrayDataset(tags, 0);
  ASSERT_NE(second, 0u);
  std::unique_ptr<TCCDataset> tagValues = Opened(second);
  EXPECT_EQ(tagValues->ObtainStackedDatasetsCount(), 3);
  EXPECT_EQ(tagValues->ObtainStackedDatasetAtIndex(0), FRoot);
  EXPECT_EQ(tagValues->ObtainStackedDatasetAtIndex(1), first);
  EXPECT_EQ(tagValues->ObtainStackedDatasetAtIndex(2), second);
  // The cell, in a dataset of the stack, that the next dataset was opened from.
  EXPECT_EQ(tagValues->ObtainColumnAtDatasetFromStackedDataset(first), tags);
  EXPECT_EQ(tagValues->ObtainRowAtDatasetFromStackedDataset(first), 0);
  EXPECT_EQ(tagValues->ObtainColumnAtDatasetFromStackedDataset(FRoot), lines);
  EXPECT_EQ(tagValues->ObtainColumnAtDatasetFromStackedDataset(second), -1) << "nothing is opened from the top";

  // Asked through the root, each describes itself.
  const QString ownDescription = FDataset->ObtainStackedDatasetDescription(FRoot);
  EXPECT_EQ(FDataset->ObtainStackedDatasetDescription(first), u"lines [1]"_s);
  EXPECT_EQ(FDataset->ObtainStackedDatasetDescription(second), u"tags [1]"_s);
  EXPECT_NE(ownDescription, u"lines [1]"_s);

  tagValues->CollapseArrayDatasetAt(first);
  tagValues.reset();
  EXPECT_EQ(elements->ObtainStackedDatasetsCount(), 2);
  EXPECT_EQ(elements->ObtainStackedDatasetAtIndex(1), first);

  EXPECT_EQ(elements->RestoreAsRootDataset(), FRoot);
  elements.reset();
  EXPECT_EQ(FDataset->ObtainStackedDatasetsCount(), 1);
}

// A document column's fields come in as columns of their own and go again, one column or all.
TEST_F(CCDatasetCollectionTest, DocumentFieldsExpandIntoColumnsAndCollapse)
{
  const int32_t address = Column(*FDataset, u"address"_s);
  ASSERT_GE(address, 0);
  const int32_t before = FDataset->FieldCount();
  EXPECT_FALSE(FDataset->GetDocumentFieldIsExpanded(address));
  FDataset->ExpandDocumentField(address);
  EXPECT_TRUE(FDataset->GetDocumentFieldIsExpanded(address));
  FDataset->Open();
  EXPECT_GT(FDataset->FieldCount(), before);
  FDataset->CollapseDocumentField(Column(*FDataset, u"address"_s));
  FDataset->Open();
  EXPECT_EQ(FDataset->FieldCount(), before);
  FDataset->ExpandDocumentField(address);
  FDataset->CollapseAllDocumentFields();
  FDataset->Open();
  EXPECT_EQ(FDataset->FieldCount(), before);
  EXPECT_FALSE(FDataset->GetDocumentFieldIsExpanded(address));
}

// The dataset's search finds a value from the place the record gives and writes the match back.
TEST_F(CCDatasetCollectionTest, SearchFindsTheValueAndWritesItsPlaceBack)
{
  const QByteArray text = "bo";
  STSearchDatasetInfo info;
  info.Init();
  info.hiddenColumnNameList = 0;
  info.searchStr = text.constData();
  info.isCaseSensitive = 0;
  info.needMatchedCount = 1;
  FDataset->Search(&info);
  EXPECT_EQ(info.matchedCount, 1);
  EXPECT_EQ(info.currentRowIndex, 1);
  EXPECT_STREQ(info.currentColumnName, "customer");
}

} // namespace
