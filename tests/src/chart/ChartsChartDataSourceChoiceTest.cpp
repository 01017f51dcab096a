// Choosing another data source for a chart in its designer, over the sample workspace: the field
// tree shows "Loading..." and then the new source's fields, the chart draws from the new source,
// the chips of fields the new source lacks show the error picture and the core library's message,
// undo brings the old source back; applied bar rows on such fields are left out of the chart's
// read and marked in their bars; and the pictures of what is set on a chip's field (a sort).
#include "chart/ChartsChartDesign.h"
#include "chart/ChartsFieldChipMenu.h"
#include "chart/ChartsFieldTree.h"
#include "chart/CollectionFrame.h"
#include "chart/CollectionFrameMetricHost.h"

#include "engine/VFView.h"

#include "services/EngineChartsFormService.h"
#include "sql/EngineConnections.h"
#include "scene/EngineDiagrams.h"
#include "ThemeImages.h"

#include "datasource/ChartsDataSourceDesign.h"
#include "datasource/DataSourceColumnsPane.h"
#include "model/CMChartsChartField.h"
#include "widgets/ChartsFieldSortType.h"
#include "widgets/ChartsObjectImages.h"
#include "icons/ImageCollections.h"
#include "core/DeverirTheme.h"
#include "support/MenuItems.h"
#include "widgets/ChartsInfoStatusPanel.h"
#include "widgets/FilterItem.h"
#include "widgets/FilterNestedList.h"
#include "widgets/FilterNestedListFrame.h"
#include "widgets/SortNestedList.h"
#include "widgets/SortNestedListFrame.h"

#include "ChartTabFixture.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QPixmap>
#include <QTest>
#include <QAction>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class ChartDataSourceChoice : public TChartTabFixture {
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(SetUpOnSample());
    FWorkspace = std::dynamic_pointer_cast<Engine::TChartsWorkspaceService>(Engine::FindFormService(Service()));
    ASSERT_TRUE(FWorkspace);
    FChart = ChartNamed(u"Amount by Region"_s);
    FForm = OpenChart(FChart);
    ASSERT_TRUE(FForm);
    FFrame = FForm->MetricShelves()->MetricFrame();
    // This program keeps the left pane and the shelves hidden; the tests show them.
    FForm->LeftPane()->show();
    FFrame->parentWidget()->show();
    FForm->window()->resize(1200, 800);
    FForm->MetricShelves()->RefreshMetricFrame();
    FSources = FForm->findChild<QComboBox*>(u"cbDataSource"_s);
    ASSERT_TRUE(FSources);
  }

  // The user types the entry's name into the closed combo box, which picks it at its first
  // letter (each entry passed on the way would be a choice of its own).
  void Choose(const QString& name)
  {
    FSources->setFocus();
    QTest::keyClicks(FSources, name);
    ASSERT_EQ(FSources->currentText(), name);
  }
  TDeverirCollectionItem* Chip(const QString& caption) const
  {
    for (int v = 0; v < FFrame->CollectionSize(); ++v)
      for (TDeverirCollectionItem* item : FFrame->ObtainCollectionItems(v))
        if (item->Caption() == caption)
          return item;
    return nullptr;
  }
  // The chart's scene as the core library computes it now for its request, apart from the view.
  QByteArray ExpectedScene() const
  {
    const Engine::TChartDataRequest request = FWorkspace->ChartDataRequest(FChart);
    Engine::TChartData data;
    Engine::TConnectionExecutor executor;
    data.Error = request.Error.isEmpty() ? executor.Open(request.Connection) : request.Error;
    if (data.Error.isEmpty())
      data = Engine::ComputeChartData(executor, request.Query);
    return Engine::SceneToJson(FWorkspace->SceneOf(FChart, data));
  }
  QByteArray ShownScene() const
  {
    return Engine::DiagramSceneJson(Engine::ViewControlState(FForm->VFView()->VFControlHandle())->Diagram);
  }

  std::shared_ptr<Engine::TChartsWorkspaceService> FWorkspace;
  TDeverirHandle FChart = 0;
  TChartsChartDesignForm* FForm = nullptr;
  TDeverirCollectionFrame* FFrame = nullptr;
  QComboBox* FSources = nullptr;
};

// The picture a chip's image shows, and the one the picture table gives for the name.
QImage Shown(const TDeverirCollectionItemImage* image) { return image->pixmap().toImage(); }
QImage Expected(const QString& name)
{
  const QImage picture =
    QPixmap::fromImage(ThemeImages::ResourceImage(ThemeImages::TImageModule::Program, name)).toImage();
  return picture.isNull() ? QImage(1, 1, QImage::Format_ARGB32) : picture;
}

// How many pixels of a part of a picture differ from a colour.
int PixelsOtherThan(const QImage& picture, const QRect& part, QColor colour)
{
  int count = 0;
  for (int y = part.top(); y <= part.bottom(); ++y)
    for (int x = part.left(); x <= part.right(); ++x)
      count += QColor(picture.pixel(x, y)) != colour;
  return count;
}

// The node of the bar's first row on the field; nil when no row names it.
template <typename TNode, typename TList>
const TNode* RowOn(const TList* list, const QString& field)
{
  for (const TNestedListRow* row : list->DisplayRows())
    if (const auto* node = static_cast<const TNode*>(row->DataNode); node && node->FieldName == field)
      return node;
  return nullptr;
}

// The field tree shows each group with the picture of its kind of dataset and each field with
// the picture of its type; its right-click menu's "Item Order" lists the fields in the order
// chosen, kept for the workspace; Ctrl+F goes to the search box, Ctrl+Alt+F does not.
TEST_F(ChartDataSourceChoice, TheFieldTreePicturesItsFieldsAndItsMenuAndCtrlFDriveIt)
{
  TChartsFieldTree* tree = FForm->FieldTree();
  const auto regionGroup = [tree]() -> QTreeWidgetItem* {
    const QList<QTreeWidgetItem*> found = tree->findItems(u"region"_s, Qt::MatchExactly | Qt::MatchRecursive);
    return found.size() == 1 ? found.first()->parent() : nullptr;
  };
  ASSERT_TRUE(WaitUntil([&] { return regionGroup() != nullptr; }));
  const auto picture = [](const QIcon& icon) { return icon.pixmap(16).toImage(); };
  const auto collection = [&](int index) { return picture(ImageCollection16x16->Icon(index, IsDarkTheme())); };
  QTreeWidgetItem* group = regionGroup();
  EXPECT_EQ(picture(group->icon(0)), collection(ChartsFieldGroupImageIndex(ChartsDataSourceDatasetTypeTable)));
  for (int i = 0; i < group->childCount(); ++i) {
    QTreeWidgetItem* field = group->child(i);
    SCOPED_TRACE(field->text(0).toStdString());
    TCMChartsChartField wrapper;
    wrapper.setCCHandle(TChartsFieldTree::FieldOf(field));
    int type = 0;
    {
      const TCMReadAccess access(wrapper);
      type = wrapper.FieldType();
    }
    EXPECT_FALSE(field->icon(0).isNull());
    EXPECT_EQ(picture(field->icon(0)), collection(ObtainChartsFieldTypeImageIndex(type)));
  }

  // The order chosen in the menu, as the right button opens it.
  const auto names = [&] {
    QStringList shown;
    if (QTreeWidgetItem* each = regionGroup())
      for (int i = 0; i < each->childCount(); ++i)
        shown << each->child(i)->text(0);
    return shown;
  };
  const QStringList natural = names();
  QStringList descending = natural;
  std::sort(descending.begin(), descending.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) > 0; });
  ASSERT_NE(natural, descending);
  const auto choose = [&](const QString& caption) {
    const QPoint at = tree->visualItemRect(group).center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(tree->viewport(), &menuEvent);
    ASSERT_TRUE(WaitUntil([&] { return tree->Menu()->isVisible(); }));
    QAction* entry = MenuItem(*tree->Menu(), caption);
    ASSERT_TRUE(entry && entry->isEnabled());
    entry->trigger();
    tree->Menu()->close();
  };
  choose(u"Descending"_s);
  EXPECT_TRUE(WaitUntil([&] { return names() == descending; })) << names().join(u", "_s).toStdString();
  EXPECT_EQ(LoadChartsFieldSortTypeActions(nullptr, nullptr, nullptr), 2);
  EXPECT_TRUE(MenuItem(*tree->Menu(), u"Descending"_s)->isChecked());
  group = regionGroup();
  choose(u"Default"_s);
  EXPECT_TRUE(WaitUntil([&] { return names() == natural; })) << names().join(u", "_s).toStdString();
  EXPECT_EQ(LoadChartsFieldSortTypeActions(nullptr, nullptr, nullptr), 0);

  // Ctrl+F in the tree; with Alt it is no search.
  tree->window()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(tree->window()));
  tree->SearchEdit()->setText(u"reg"_s);
  tree->SearchEdit()->deselect();
  QTest::keyClick(tree, Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_FALSE(tree->SearchEdit()->hasSelectedText());
  QTest::keyClick(tree, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(tree->SearchEdit()->selectedText(), u"reg"_s) << "the search box takes the keys, its text selected";
}

// The search box matches names in any case and keeps the groups of the fields it shows; a
// double-click on a group puts nothing on the shelves, on a field it puts that field there.
TEST_F(ChartDataSourceChoice, TheSearchIgnoresCaseAndADoubleClickedFieldGoesOnAShelf)
{
  TChartsFieldTree* tree = FForm->FieldTree();
  ASSERT_TRUE(WaitUntil([&] { return tree->findItems(u"quantity"_s, Qt::MatchExactly | Qt::MatchRecursive).size() == 1; }));
  QTreeWidgetItem* quantity = tree->findItems(u"quantity"_s, Qt::MatchExactly | Qt::MatchRecursive).first();
  QTreeWidgetItem* region = tree->findItems(u"region"_s, Qt::MatchExactly | Qt::MatchRecursive).first();
  QTreeWidgetItem* group = quantity->parent();
  ASSERT_TRUE(group);
  for (const QString& text : {u"QUANT"_s, u"quant"_s, u"QuAnT"_s}) {
    SCOPED_TRACE(text.toStdString());
    tree->SearchEdit()->setText(text);
    EXPECT_FALSE(quantity->isHidden());
    EXPECT_FALSE(group->isHidden());
    EXPECT_TRUE(region->isHidden());
  }
  tree->SearchEdit()->clear();
  EXPECT_FALSE(region->isHidden());

  const auto onShelves = [this] { return Chip(u"quantity"_s) != nullptr || Chip(u"Quantity"_s) != nullptr; };
  ASSERT_FALSE(onShelves());
  const auto doubleClick = [tree](QTreeWidgetItem* item) {
    tree->scrollToItem(item);
    const QPoint at = tree->visualItemRect(item).center();
    // A user's double-click: a click, then the second press the system reports as double.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
  };
  const auto chips = [this] {
    qsizetype count = 0;
    for (int v = 0; v < FFrame->CollectionSize(); ++v)
      count += FFrame->ObtainCollectionItems(v).size();
    return count;
  };
  const qsizetype before = chips();
  doubleClick(group);
  QCoreApplication::processEvents();
  EXPECT_EQ(chips(), before) << "a group is no field";
  doubleClick(quantity);
  EXPECT_TRUE(WaitUntil(onShelves)) << "the field is on a shelf";
  EXPECT_EQ(chips(), before + 1);
}

} // namespace

TEST_F(ChartDataSourceChoice, PickingAnotherDataSourceRedrawsTheChartFromItAndMarksTheFieldsItLacks)
{
  const TDeverirHandle orders = DataSourceNamed(u"Orders"_s);
  const TDeverirHandle productSales = DataSourceNamed(u"Product Sales"_s);
  ASSERT_TRUE(orders && productSales);
  ASSERT_EQ(FSources->currentText(), u"Orders"_s);
  ASSERT_TRUE(WaitUntil(
    [&] { return FForm->FieldTree()->findItems(u"region"_s, Qt::MatchExactly | Qt::MatchRecursive).size() == 1; }));
  ASSERT_TRUE(WaitUntil([&] { return ShownScene() == ExpectedScene(); }));
  ASSERT_TRUE(Chip(u"region"_s) && Chip(u"Amount"_s));
  EXPECT_FALSE(Chip(u"region"_s)->FIsError);

  Choose(u"Product Sales"_s);
  // At once the tree says its fields are being read.
  ASSERT_EQ(FForm->FieldTree()->topLevelItemCount(), 1);
  EXPECT_EQ(FForm->FieldTree()->topLevelItem(0)->text(0), u"Loading..."_s);
  QTreeWidget* tree = FForm->FieldTree();
  ASSERT_TRUE(WaitUntil([&] {
    return tree->topLevelItemCount() == 1 && tree->topLevelItem(0)->text(0) == u"Product Sales"_s &&
           tree->topLevelItem(0)->childCount() > 0;
  }))
    << tree->topLevelItem(0)->text(0).toStdString();
  QStringList fields;
  for (int i = 0; i < tree->topLevelItem(0)->childCount(); ++i)
    fields << tree->topLevelItem(0)->child(i)->text(0);
  EXPECT_TRUE(fields.contains(u"product"_s) && fields.contains(u"amount"_s) && !fields.contains(u"region"_s))
    << fields.join(u", "_s).toStdString();
  EXPECT_EQ(CCDeverir->chartsWorkspaceFormObtainChartDataSource(Service(), FChart), productSales);

  // The region chip is marked, with the core library's message last in its tip; Amount is not.
  ASSERT_TRUE(WaitUntil([&] { return Chip(u"region"_s) && Chip(u"region"_s)->FIsError && FForm->ControlsEnabled(); }));
  const TDeverirCollectionItem* region = Chip(u"region"_s);
  EXPECT_TRUE(
    region->toolTip().endsWith(u"\r\n\r\nThe field \"region\" does not exist in the data source \"Product Sales\"."_s))
    << region->toolTip().toStdString();
  EXPECT_FALSE(Chip(u"Amount"_s)->FIsError);
  // The chart draws the amount over all of the new source's rows, the region left out.
  ASSERT_TRUE(WaitUntil([&] { return ShownScene() == ExpectedScene(); })) << ShownScene().left(300).toStdString();
  EXPECT_TRUE(ShownScene().contains("\"drawable\":true")) << ShownScene().left(300).toStdString();
  EXPECT_EQ(FWorkspace->ChartDataRequest(FChart).Query.Dimensions.size(), 0);
  EXPECT_EQ(FSources->currentText(), u"Product Sales"_s);

  // Undo puts the chart back on its source, with its region.
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormUndo(Service()));
  ASSERT_TRUE(WaitUntil(
    [&] { return FSources->currentText() == u"Orders"_s && Chip(u"region"_s) && !Chip(u"region"_s)->FIsError; }))
    << FSources->currentText().toStdString();
  ASSERT_TRUE(WaitUntil([&] { return ShownScene() == ExpectedScene(); }));
  EXPECT_EQ(FWorkspace->ChartDataRequest(FChart).Query.Dimensions.size(), 1);
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
}

TEST_F(ChartDataSourceChoice, AChipOfAFieldTheSourceLacksShowsTheErrorPictureOnTheErrorColour)
{
  ASSERT_TRUE(FWorkspace->SetChartDataSource(FChart, DataSourceNamed(u"Product Sales"_s)));
  ASSERT_TRUE(WaitUntil([&] { return Chip(u"region"_s) && Chip(u"region"_s)->FIsError; }));
  TDeverirCollectionItem* region = Chip(u"region"_s);
  ASSERT_EQ(region->VisibleLeftImageCount(), 1);
  EXPECT_EQ(region->VisibleRightImageCount(), 0);
  const TDeverirCollectionItemImagePanel* mark = region->LeftImagePanels().first();
  ASSERT_TRUE(mark->isVisible());
  EXPECT_EQ(Shown(mark->Image()), Expected(u"CHARTMETRIC_BUBBLE_ERROR"_s));
  // The mark stands before the caption, which starts after it.
  EXPECT_LT(mark->geometry().right(), region->getLabel()->x());
  const QImage picture = region->grab().toImage();
  const QColor error(250, 59, 50);
  // The chip's body is the error colour; the mark draws on it.
  EXPECT_EQ(QColor(picture.pixel(region->width() / 2, 3)), error);
  EXPECT_GT(PixelsOtherThan(picture, mark->geometry(), error), 20);
  // A valid chip has no mark.
  EXPECT_EQ(Chip(u"Amount"_s)->VisibleLeftImageCount(), 0);
}

TEST_F(ChartDataSourceChoice, ASortedChipShowsTheSortPictureOfItsOrder)
{
  TChartsFieldChipMenu* menu = FForm->MetricShelves()->ChipMenu();
  const auto sortAmount = [&](bool ascending) {
    TDeverirCollectionItem* amount = Chip(u"Amount"_s);
    ASSERT_TRUE(amount);
    FFrame->SetSelections({{amount->FViewIndex, amount->FItemIndex}});
    menu->Prepare(*FFrame, Service(), FChart);
    const auto& orders = menu->SortActions.at(1);
    (ascending ? orders.first : orders.second)->trigger();
  };
  const auto sortPicture = [&]() -> QImage {
    const TDeverirCollectionItem* amount = Chip(u"Amount"_s);
    if (!amount || amount->VisibleRightImageCount() != 1)
      return {};
    return Shown(amount->RightImagePanels().first()->Image());
  };
  // The sample sorts the chart by its amount, descending.
  EXPECT_EQ(sortPicture(), Expected(u"CHARTS_SORT_DESCENDING"_s));
  sortAmount(true);
  ASSERT_TRUE(
    WaitUntil([&] { return FForm->ControlsEnabled() && sortPicture() == Expected(u"CHARTS_SORT_ASCENDING"_s); }));
  TDeverirCollectionItem* amount = Chip(u"Amount"_s);
  const QRect picturePlace = amount->RightImagePanels().first()->geometry();
  // The picture stands after the caption, before the arrow, on the chip's colour.
  EXPECT_GT(picturePlace.left(), amount->getLabel()->geometry().right());
  EXPECT_LT(picturePlace.right(), amount->width() - 11);
  EXPECT_GT(PixelsOtherThan(amount->grab().toImage(), picturePlace, QColor(56, 173, 237)), 20);
  EXPECT_FALSE(amount->FIsError);
  sortAmount(false);
  ASSERT_TRUE(
    WaitUntil([&] { return FForm->ControlsEnabled() && sortPicture() == Expected(u"CHARTS_SORT_DESCENDING"_s); }));
  EXPECT_NE(Expected(u"CHARTS_SORT_ASCENDING"_s), Expected(u"CHARTS_SORT_DESCENDING"_s));
  // The region chip is not sorted: no picture on it.
  EXPECT_EQ(Chip(u"region"_s)->VisibleRightImageCount(), 0);
}

TEST_F(ChartDataSourceChoice, ARefusedOrUnchangedChoiceLeavesTheChartAndItsHistoryAlone)
{
  const TDeverirHandle orders = DataSourceNamed(u"Orders"_s);
  ASSERT_EQ(CCDeverir->chartsWorkspaceFormObtainChartDataSource(Service(), FChart), orders);
  // No data source (the chart itself, nil) is refused; the source the chart has changes nothing.
  EXPECT_FALSE(FWorkspace->SetChartDataSource(FChart, FChart));
  EXPECT_FALSE(FWorkspace->SetChartDataSource(FChart, 0));
  EXPECT_TRUE(FWorkspace->SetChartDataSource(FChart, orders));
  EXPECT_EQ(CCDeverir->chartsWorkspaceFormObtainChartDataSource(Service(), FChart), orders);
  // Nothing was recorded: the freshly opened workspace has nothing to undo.
  EXPECT_FALSE(CCDeverir->chartsWorkspaceFormUndo(Service()));
  // Every chip of the chart is valid on its own source.
  for (int v = 0; v < FFrame->CollectionSize(); ++v)
    for (const TDeverirCollectionItem* item : FFrame->ObtainCollectionItems(v))
      EXPECT_FALSE(item->FIsError) << item->Caption().toStdString();
}

// A workspace whose "Product Sales" reads a table its database lacks.
class ChartDataSourceChoiceOfABrokenSource : public TChartTabFixture {};

TEST_F(ChartDataSourceChoiceOfABrokenSource, ASourceWhoseFieldsCannotBeReadSaysWhyAndTheChartKeepsItsOwn)
{
  QTemporaryDir folder;
  QFile sample(SamplePath());
  ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
  QByteArray text = sample.readAll();
  ASSERT_TRUE(text.contains("FROM orders o JOIN products p"));
  text.replace("FROM orders o JOIN products p", "FROM no_such_orders o JOIN products p");
  QFile copy(folder.filePath(u"Sales.qbi"_s));
  ASSERT_TRUE(copy.open(QIODevice::WriteOnly) && copy.write(text) == text.size());
  copy.close();
  ASSERT_TRUE(
    QFile::copy(QFileInfo(SamplePath()).dir().filePath(u"Sales.sqlite"_s), folder.filePath(u"Sales.sqlite"_s)));
  OpenWorkspace(folder.filePath(u"Sales.qbi"_s));
  const TDeverirHandle chart = ChartNamed(u"Amount by Region"_s);
  TChartsChartDesignForm* form = OpenChart(chart);
  ASSERT_TRUE(form);
  form->LeftPane()->show();
  QTreeWidget* tree = form->FieldTree();
  const auto listsRegion = [tree] {
    return !tree->findItems(u"region"_s, Qt::MatchExactly | Qt::MatchRecursive).isEmpty();
  };
  ASSERT_TRUE(WaitUntil(listsRegion));
  const TDeverirHandle orders = CCDeverir->chartsWorkspaceFormObtainChartDataSource(Service(), chart);
  auto* sources = form->findChild<QComboBox*>(u"cbDataSource"_s);
  sources->setFocus();
  QTest::keyClicks(sources, u"Product Sales"_s);
  ASSERT_EQ(sources->currentText(), u"Product Sales"_s);
  // The database's message, naming the table; the chart stays on its source, which the list and
  // the tree show again.
  ASSERT_TRUE(WaitUntil([&] { return FBoxes.join(u'\n').contains(u"no_such_orders"_s); }))
    << FBoxes.join(u'\n').toStdString();
  ASSERT_TRUE(WaitUntil([&] { return sources->currentText() == u"Orders"_s && listsRegion(); }));
  EXPECT_EQ(CCDeverir->chartsWorkspaceFormObtainChartDataSource(Service(), chart), orders);
  EXPECT_FALSE(CCDeverir->chartsWorkspaceFormUndo(Service()));
}

// Rows applied in the bars on the region, which the new source lacks, are left out of the chart's
// read (it still draws) and marked in their bars with a message naming the field; a row on a field
// the new source has stays in the read, unmarked.
TEST_F(ChartDataSourceChoice, AppliedBarRowsOnAFieldTheNewSourceLacksAreLeftOutOfTheReadAndMarked)
{
  TFilterNestedListFrame* dataFilter = FForm->DataFilterFrame();
  TFilterNestedListFrame* displayFilter = FForm->DisplayFilterFrame();
  TSortNestedListFrame* sort = FForm->SortFrame();
  ASSERT_TRUE(WaitUntil([&] {
    return !dataFilter->FilterList()->FieldNameList().isEmpty() && dataFilter->isEnabled() &&
           displayFilter->isEnabled() && sort->isEnabled();
  }));
  FForm->ShowDataFilterPane(true);
  TFilterItem byRegion(1, u"East"_s);
  byRegion.FieldName = u"region"_s;
  dataFilter->FilterList()->AddFilterItem(byRegion);
  emit dataFilter->FilterFrameChanged();
  FForm->ShowDisplayFilterPane(true);
  TFilterItem shownRegion(2, u"West"_s);
  shownRegion.FieldName = u"region"_s;
  displayFilter->FilterList()->AddFilterItem(shownRegion);
  emit displayFilter->FilterFrameChanged();
  FForm->ShowSortPane(true);
  sort->SortList()->AddSortItem({u"region"_s, cstDescending}, true);
  sort->SortList()->AddSortItem({u"Amount"_s, cstAscending}, false);
  emit sort->SortFrameChanged();
  TChartsInfoStatusPanel* strip = FForm->InfoStatusPanel();
  ASSERT_TRUE(WaitUntil([&] { return !strip->ApplyButton()->isHidden(); }));
  strip->ApplyButton()->click();
  const auto bars = [&] { return FWorkspace->ChartDataRequest(FChart).Query.Bars; };
  ASSERT_TRUE(WaitUntil([&] {
    return bars().RowFilters.size() == 1 && bars().ResultFilters.size() == 1 && bars().ResultSorts.size() == 2 &&
           strip->ApplyButton()->isHidden() && FForm->ControlsEnabled();
  }));

  Choose(u"Product Sales"_s);
  ASSERT_TRUE(WaitUntil([&] { return Chip(u"region"_s) && Chip(u"region"_s)->FIsError && FForm->ControlsEnabled(); }));
  // The read keeps the sort on the amount alone, and the chart draws.
  EXPECT_TRUE(bars().RowFilters.isEmpty());
  EXPECT_TRUE(bars().ResultFilters.isEmpty());
  ASSERT_EQ(bars().ResultSorts.size(), 1);
  EXPECT_EQ(bars().ResultSorts.first().FieldName, u"Amount"_s);
  ASSERT_TRUE(WaitUntil([&] { return ShownScene() == ExpectedScene(); })) << ShownScene().left(300).toStdString();
  EXPECT_TRUE(ShownScene().contains("\"drawable\":true")) << ShownScene().left(300).toStdString();

  // Each bar's row on the region is marked with the message; the sort on the amount is not.
  const QString message = u"The field \"region\" does not exist in the data source \"Product Sales\"."_s;
  const auto marked = [&](const TNestedListWarningStatusDataNode* node) {
    return node && node->HasWarning && node->WarningMessage == message;
  };
  for (TFilterNestedListFrame* bar : {dataFilter, displayFilter}) {
    SCOPED_TRACE(bar->objectName().toStdString());
    EXPECT_TRUE(WaitUntil([&] { return marked(RowOn<TFilterNestedListDataNode>(bar->FilterList(), u"region"_s)); }));
  }
  EXPECT_TRUE(WaitUntil([&] { return marked(RowOn<TSortNestedListDataNode>(sort->SortList(), u"region"_s)); }));
  const TSortNestedListDataNode* amount = RowOn<TSortNestedListDataNode>(sort->SortList(), u"Amount"_s);
  ASSERT_TRUE(amount);
  EXPECT_FALSE(amount->HasWarning);

  // Back on its source, the rows are in the read again and lose their marks.
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormUndo(Service()));
  ASSERT_TRUE(WaitUntil([&] {
    const auto* row = RowOn<TSortNestedListDataNode>(sort->SortList(), u"region"_s);
    return FSources->currentText() == u"Orders"_s && row && !row->HasWarning;
  }));
  EXPECT_EQ(bars().RowFilters.size(), 1);
  EXPECT_EQ(bars().ResultFilters.size(), 1);
  EXPECT_EQ(bars().ResultSorts.size(), 2);
}

// Another field order picked in the data source designer's columns pane lists the chart designer's
// fields again in that order.
TEST_F(ChartDataSourceChoice, TheFieldTreeFollowsTheFieldOrderPickedElsewhere)
{
  QTreeWidget* tree = FForm->FieldTree();
  // The fields of the node that lists the region.
  const auto columns = [&] {
    for (int top = 0; top < tree->topLevelItemCount(); ++top) {
      QStringList names;
      for (int i = 0; i < tree->topLevelItem(top)->childCount(); ++i)
        names << tree->topLevelItem(top)->child(i)->text(0);
      if (names.contains(u"region"_s))
        return names;
    }
    return QStringList();
  };
  ASSERT_TRUE(WaitUntil([&] { return columns().contains(u"region"_s); }));
  QStringList descending = columns();
  std::sort(descending.begin(), descending.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) > 0; });
  ASSERT_NE(columns(), descending);
  const QStringList natural = columns();

  FWindow->OpenDataSourceObject(DataSourceNamed(u"Orders"_s));
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    designer = FWindow->findChild<TChartsDataSourceDesignForm*>();
    return designer && designer->ColumnsPane();
  }));
  designer->ColumnsPane()->SortAction(2)->trigger();
  EXPECT_TRUE(WaitUntil([&] { return columns() == descending; })) << columns().join(u", "_s).toStdString();
  designer->ColumnsPane()->SortAction(0)->trigger();
  EXPECT_TRUE(WaitUntil([&] { return columns() == natural; })) << columns().join(u", "_s).toStdString();
}
