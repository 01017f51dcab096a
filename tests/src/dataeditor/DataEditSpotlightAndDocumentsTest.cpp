// Spotlight in the data edit frame over a 40-row table (name NULL in every fifth row): the flags
// and scroll-bar marks a host's record list gives, the walk to the next or previous flagged record
// with its wrap-around and its regard for the cursor's column, and the records holding a value.
// A collection's documents in the frame: document columns expanded and folded, arrays opened as
// stacked datasets and the breadcrumb bar going back to the cell they came from.
#include "src/dataeditor/DataEditFixture.h"

#include "EngineCollectionDatasets.h"

#include <QFile>
#include <QLabel>
#include <QToolButton>

#include "core/DeverirOptions.h"
#include "theme/MarkedScrollBar.h"

#include <QHeaderView>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class DataEditSpotlightTest : public DataEditFixture {
protected:
  void StandOn(int record, int column)
  {
    Grid()->setCurrentIndex(Grid()->model()->index(record - 1, column));
  }
  int CurrentRecord() const { return Grid()->currentIndex().row() + 1; }

  const TColor Colour = TColor(DeverirOptions.DataProfilingSpotlightColor);
};

TEST_F(DataEditSpotlightTest, RecordsAreFlaggedAndMarkedOnTheScrollBarWithinItsRange)
{
  ASSERT_EQ(Grid()->model()->rowCount(), 40);
  struct Case {
    const char* name;
    QList<int> records;
    QList<int> flagged; // 1-based
    QList<int> marks;
    int column;
  };
  const Case cases[] = {
    {"three records", {1, 5, 9}, {1, 5, 9}, {250, 1250, 2250}, 1},
    {"the last record", {40}, {40}, {10000}, 2},
    // A record past the rows flags nothing and is marked at the bar's end, never beyond it.
    {"past the end", {3, 55}, {3}, {750, 10000}, 1},
    {"none", {}, {}, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FFrame->SetupSpotlightOn(c.records, c.column == -1 ? 1 : c.column);
    QList<int> flagged;
    for (int index = 0; index < FFrame->SpotlightOnRowList().size(); ++index)
      if (FFrame->SpotlightOnRowList().at(index))
        flagged.append(index + 1);
    EXPECT_EQ(flagged, c.flagged);
    EXPECT_EQ(FFrame->SpotlightOnRowList().size(), c.records.isEmpty() ? 0 : 40);
    EXPECT_EQ(FFrame->SpotlightColIndex(), c.column);
    QList<int> marks;
    for (const TScrollBarMark& mark : Grid()->MarkedScrollBar()->Marks()) {
      marks.append(mark.Position);
      EXPECT_EQ(mark.Color, Colour);
    }
    EXPECT_EQ(Grid()->ScrollBarHighlightOn(), !c.marks.isEmpty());
    if (!c.marks.isEmpty())
      EXPECT_EQ(marks, c.marks);
  }
}

TEST_F(DataEditSpotlightTest, TheWalkGoesToTheNextOrPreviousFlaggedRecordAndWrapsAround)
{
  FFrame->SetupSpotlightOn({3, 10, 40}, 1);
  FFrame->SpotlightOn = true;
  struct Case {
    const char* name;
    int record, column;
    bool previous, fromCurrent;
    int expected;
  };
  const Case cases[] = {
    {"left of the column, a flagged record stays", 10, 0, false, true, 10},
    {"on the column, forward moves on", 10, 1, false, true, 40},
    {"right of the column, forward moves on", 3, 2, false, true, 10},
    {"forward from the last record wraps to the first", 40, 1, false, true, 3},
    {"backward from the first flagged record wraps to the last", 3, 1, true, true, 40},
    {"backward on the column moves back", 40, 1, true, true, 10},
    {"right of the column, backward stays on a flagged record", 10, 2, true, true, 10},
    {"from the first record", 20, 0, false, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandOn(c.record, c.column);
    FFrame->GoToNextSpotlightedRow(c.previous, c.fromCurrent);
    EXPECT_EQ(CurrentRecord(), c.expected);
    EXPECT_EQ(Grid()->currentIndex().column(), 1);
  }
}

TEST_F(DataEditSpotlightTest, NothingMovesWhileTheSpotlightIsOffOrFlagsNothing)
{
  FFrame->SetupSpotlightOn({3, 10}, 1);
  StandOn(20, 2);
  FFrame->GoToNextSpotlightedRow(false, true);
  EXPECT_EQ(CurrentRecord(), 20);
  FFrame->SpotlightOn = true;
  FFrame->SetupSpotlightOn({55}, 1);
  FFrame->GoToNextSpotlightedRow(false, true);
  EXPECT_EQ(CurrentRecord(), 20);
  EXPECT_EQ(Grid()->currentIndex().column(), 2);
}

TEST_F(DataEditSpotlightTest, RecordsHoldingAValueLeaveNullCellsOut)
{
  struct Case {
    const char* name;
    int column;
    QString text;
    QList<int> expected;
  };
  const Case cases[] = {
    {"a name", 1, u"item 7"_s, {7}},
    {"no such name", 1, u"item 5"_s, {}},
    {"an empty text matches no NULL", 1, QString(), {}},
    {"a column that does not exist", 9, u"item 7"_s, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FFrame->RecordsHoldingValue(c.column, c.text), c.expected);
  }
}

class DataEditDocumentsTest : public DataEditFixture {
protected:
  void SetUp() override
  {
    DataEditFixture::SetUp();
    const QString path = FFolder.filePath(u"orders.json"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"([
{"_id": 1, "customer": "Ann", "address": {"city": "Lund", "zip": "22100"}, "lines": [{"sku": "A1", "tags": ["gift"]}]},
{"_id": 2, "customer": "Bo", "lines": [{"sku": "B2", "tags": ["red", "blue"]}, {"sku": "C3"}]}
])");
    file.close();
    QString error;
    FRoot = Engine::OpenCollectionDataset(path, error);
    ASSERT_NE(FRoot, 0u) << error.toStdString();
    FFrame->SetCCDataset(FFrame->CreateDatasetForHandle(FRoot));
    ASSERT_EQ(FFrame->CCConnType(), ccMONGODB);
  }
  void TearDown() override
  {
    FFrame->SetCCDataset(nullptr);
    Engine::CloseCollectionDataset(FRoot);
    DataEditFixture::TearDown();
  }

  QStringList Columns() const
  {
    QStringList names;
    for (const TFieldInfo& info : Data()->FieldInfos())
      names.append(info.FieldName);
    return names;
  }
  QStringList Crumbs() const
  {
    QStringList captions;
    for (const QToolButton* crumb : FFrame->BreadCrumbButtons())
      captions.append(crumb->text());
    return captions;
  }
  void StandOn(int row, const QString& column)
  {
    Grid()->setCurrentIndex(Grid()->model()->index(row, int(Columns().indexOf(column))));
  }
  QString CurrentColumn() const { return Columns().value(Grid()->currentIndex().column()); }

  TDeverirHandle FRoot = 0;
};

TEST_F(DataEditDocumentsTest, ArraysOpenAsStackedDatasetsAndTheBreadcrumbsLeadBackToTheirCell)
{
  EXPECT_TRUE(FFrame->BreadCrumbView()->isHidden());
  // A cell holding no array opens nothing.
  StandOn(1, u"customer"_s);
  FFrame->ExpandArrayCellAsArrayDataset();
  EXPECT_EQ(Data()->CCHandle(), FRoot);
  EXPECT_TRUE(FFrame->BreadCrumbView()->isHidden());

  StandOn(1, u"lines"_s);
  FFrame->ExpandArrayCellAsArrayDataset();
  EXPECT_EQ(Columns(), (QStringList{u"sku"_s, u"tags"_s}));
  EXPECT_EQ(Grid()->model()->rowCount(), 2);
  EXPECT_EQ(Grid()->currentIndex().row(), 0);
  EXPECT_FALSE(FFrame->BreadCrumbView()->isHidden());
  EXPECT_EQ(Crumbs(), (QStringList{u"orders"_s, u"lines [2]"_s}));

  StandOn(0, u"tags"_s);
  FFrame->ExpandArrayCellAsArrayDataset();
  EXPECT_EQ(Columns(), QStringList{u"tags"_s});
  EXPECT_EQ(Data()->StringData(0, 1), u"blue"_s);
  EXPECT_EQ(Crumbs(), (QStringList{u"orders"_s, u"lines [2]"_s, u"tags [1]"_s}));
  EXPECT_EQ(FFrame->BreadCrumbView()->findChildren<QLabel*>().size(), 2);

  // The middle crumb: back on the element the tags came from.
  const TDeverirHandle tags = Data()->CCHandle();
  FFrame->BreadCrumbButtons().at(1)->click();
  EXPECT_EQ(Crumbs(), (QStringList{u"orders"_s, u"lines [2]"_s}));
  EXPECT_FALSE(Engine::FindItem(tags));
  EXPECT_EQ(Grid()->currentIndex().row(), 0);
  EXPECT_EQ(CurrentColumn(), u"tags"_s);
  // The root crumb: back on record 2's lines; the bar stays with the root's crumb.
  FFrame->BreadCrumbButtons().at(0)->click();
  EXPECT_EQ(Data()->CCHandle(), FRoot);
  EXPECT_EQ(Grid()->currentIndex().row(), 1);
  EXPECT_EQ(CurrentColumn(), u"lines"_s);
  EXPECT_FALSE(FFrame->BreadCrumbView()->isHidden());
  EXPECT_EQ(Crumbs(), QStringList{u"orders"_s});
  // A click on the crumb shown changes nothing.
  FFrame->BreadCrumbButtons().at(0)->click();
  EXPECT_EQ(Data()->CCHandle(), FRoot);
}

TEST_F(DataEditDocumentsTest, ADocumentColumnExpandsIntoItsFieldsAndFoldsBack)
{
  const QStringList plain{u"_id"_s, u"customer"_s, u"address"_s, u"lines"_s};
  EXPECT_EQ(Columns(), plain);
  StandOn(1, u"address"_s);
  FFrame->ExpandDocumentField();
  EXPECT_EQ(Columns(), (QStringList{u"_id"_s, u"customer"_s, u"address"_s, u"address.city"_s, u"address.zip"_s,
                                    u"lines"_s}));
  EXPECT_EQ(Data()->StringData(3, 0), u"Lund"_s);
  EXPECT_EQ(Grid()->currentIndex().row(), 1);
  EXPECT_EQ(CurrentColumn(), u"address"_s);
  FFrame->CollapseDocumentField();
  EXPECT_EQ(Columns(), plain);
  StandOn(0, u"address"_s);
  FFrame->ExpandDocumentField();
  FFrame->CollapseAllDocumentFields();
  EXPECT_EQ(Columns(), plain);
}

TEST_F(DataEditSpotlightTest, ATableOfAnotherKindHasNoStackAndNoBreadcrumbs)
{
  Grid()->setCurrentIndex(Grid()->model()->index(2, 1));
  const TDeverirHandle shown = Data()->CCHandle();
  FFrame->ExpandArrayCellAsArrayDataset();
  FFrame->ExpandDocumentField();
  EXPECT_EQ(Data()->CCHandle(), shown);
  EXPECT_EQ(Data()->FieldCount(), 3);
  FFrame->UpdateDatasetBreadCrumbs();
  EXPECT_TRUE(FFrame->BreadCrumbView()->isHidden());
}

} // namespace
