// The chips of the chart designer's shelves over the sample workspace: the chip menu as it opens
// for no chip, two chips, a measure and a dimension; its entries reaching the engine; fields put
// on the shelves from the data source's field list, deleted and brought back by undo.
#include "chart/ChartsFieldChipMenu.h"
#include "chart/ChartsFieldTree.h"
#include "chart/CollectionFrame.h"
#include "chart/CollectionFrameMetricHost.h"

#include "services/EngineChartsFormService.h"

#include "ChartTabFixture.h"
#include "support/ContrastShots.h"
#include "support/ModalDialogs.h"
#include "support/ValuePickerDriving.h"
#include "support/ThemePictures.h"
#include "widgets/ChartsParameterRoutines.h"
#include "widgets/FilterNestedListFrame.h"
#include "widgets/FilterValuePopup.h"
#include "widgets/SortNestedListFrame.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QSet>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <optional>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The visible entries of a menu: their texts, "-" for a separator, "(off)" after a disabled one
// and "(on)" after a checked one.
QStringList Shown(const QMenu& menu)
{
  QStringList entries;
  for (const QAction* action : menu.actions()) {
    if (!action->isVisible())
      continue;
    QString text = action->isSeparator() ? u"-"_s : action->text();
    if (!action->isSeparator() && !action->isEnabled())
      text += u" (off)"_s;
    if (action->isChecked())
      text += u" (on)"_s;
    entries << text;
  }
  return entries;
}

// The fields the tree lists, in their groups or not.
int FieldCount(const QTreeWidget& tree)
{
  int fields = 0;
  for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it)
    fields += TChartsFieldTree::FieldOf(*it) != 0;
  return fields;
}

class ChipMenu : public TChartTabFixture {
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(SetUpOnSample());
    FForm = OpenChart(ChartNamed(u"Amount by Region"_s));
    ASSERT_TRUE(FForm);
    FFrame = FForm->MetricShelves()->MetricFrame();
    FMenu = FForm->MetricShelves()->ChipMenu();
    ASSERT_EQ(FFrame->PopupMenu, FMenu);
  }
  QList<QStringList> Shelves() const
  {
    QList<QStringList> shelves;
    for (int v = 0; v < FFrame->CollectionSize(); ++v) {
      QStringList captions;
      for (const TDeverirCollectionItem* item : FFrame->ObtainCollectionItems(v))
        captions << item->Caption();
      shelves << captions;
    }
    return shelves;
  }
  void Prepare() { FMenu->Prepare(*FFrame, Service(), FForm->ChartHandle()); }
  // The chip alone selected.
  void Select(int view, int item)
  {
    FFrame->SetSelections({{view, item}});
  }

  TChartsChartDesignForm* FForm = nullptr;
  TDeverirCollectionFrame* FFrame = nullptr;
  TChartsFieldChipMenu* FMenu = nullptr;
};

TEST_F(ChipMenu, OpensWithTheEntriesTheSelectedChipSupports)
{
  ASSERT_EQ(Shelves(), (QList<QStringList>{{u"region"_s}, {}, {u"Amount"_s}}));
  struct TCase {
    const char* Name;
    QList<STCollectionItemIndex> Selection;
    QStringList Top;
  };
  const TCase cases[] = {
    {"no chip", {}, {u"Aggregate (off)"_s, u"-"_s, u"Set Alias (off)"_s, u"Delete"_s}},
    {"two chips", {{0, 0}, {2, 0}}, {u"Aggregate (off)"_s, u"-"_s, u"Set Alias (off)"_s, u"Delete"_s}},
    {"the measure",
     {{2, 0}},
     {u"Aggregate"_s, u"Value Operation"_s, u"-"_s, u"Display Filter"_s, u"Sort"_s, u"-"_s, u"Set Alias"_s,
      u"Delete"_s}},
    {"the dimension, a text, which takes no range",
     {{0, 0}},
     {u"Aggregate"_s, u"-"_s, u"Display Filter"_s, u"Sort"_s, u"-"_s, u"Set Alias"_s, u"Delete"_s}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FFrame->SetSelections(c.Selection);
    Prepare();
    EXPECT_EQ(Shown(*FMenu), c.Top);
  }
  // The measure's aggregates: SQL's on SQLite (no median), its own checked and not offered again.
  Select(2, 0);
  Prepare();
  EXPECT_EQ(Shown(*FMenu->miAggregate->menu()),
            (QStringList{u"Act as Group"_s, u"-"_s, u"Sum (off) (on)"_s, u"Average"_s, u"Count"_s, u"Count (Distinct)"_s, u"Min"_s, u"Max"_s,
                         u"First"_s, u"Last"_s}));
  EXPECT_EQ(Shown(*FMenu->miValueOperation->menu()), (QStringList{u"None (off) (on)"_s, u"Subtract"_s, u"Cumulative"_s}));
  EXPECT_EQ(Shown(*FMenu->miDisplayFilter->menu()),
            (QStringList{u"Equals..."_s, u"Does Not Equal..."_s, u"Greater Than or Equal To..."_s,
                         u"Less Than or Equal To..."_s, u"-"_s, u"Remove Filters for \"Amount\""_s, u"Remove All"_s}));
  EXPECT_EQ(Shown(*FMenu->miSort->menu()),
            (QStringList{u"Sort Ascending"_s, u"Sort Descending"_s, u"Sort Row Total (Ascending)"_s,
                         u"Sort Row Total (Descending)"_s, u"Sort Column Total (Ascending)"_s,
                         u"Sort Column Total (Descending)"_s, u"-"_s, u"Remove All Sorts"_s}));
  // A number or a date in the dimension's place takes a range it does not have yet.
  const TDeverirHandle orders = CCDeverir->chartsWorkspaceFormObtainChartDataSource(Service(), FForm->ChartHandle());
  for (const QString& field : {u"quantity"_s, u"Order Day"_s}) {
    SCOPED_TRACE(field.toStdString());
    const TDeverirHandle listed = CCDeverir->chartsWorkspaceFormObtainChartsChartField(Service(), orders, field);
    ASSERT_TRUE(listed);
    FForm->MetricShelves()->CopyAndReplaceMetricChartField(reinterpret_cast<void*>(listed), 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return FForm->ControlsEnabled() && Shelves().at(0) == QStringList{field}; }));
    Select(0, 0);
    Prepare();
    EXPECT_TRUE(FMenu->miRange->isVisible());
    EXPECT_EQ(Shown(*FMenu->miRange->menu()), QStringList{u"Add Range"_s});
  }
}

// A right click on a number chip opens its menu, and resting the pointer on Range opens the range
// entries; both stand out in both themes at one and two device pixels per logical pixel, each
// entry's caption read beside the column of icons.
TEST_F(ChipMenu, TheMenuOfANumberChipAndItsRangeEntriesStandOutInBothThemes)
{
  const TDeverirHandle orders = CCDeverir->chartsWorkspaceFormObtainChartDataSource(Service(), FForm->ChartHandle());
  const TDeverirHandle quantity = CCDeverir->chartsWorkspaceFormObtainChartsChartField(Service(), orders, u"quantity"_s);
  ASSERT_TRUE(quantity);
  FForm->MetricShelves()->CopyAndReplaceMetricChartField(reinterpret_cast<void*>(quantity), 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return FForm->ControlsEnabled() && Shelves().at(0) == QStringList{u"quantity"_s}; }));
  // The shelves shown, as the designer's own picture shows them.
  FFrame->parentWidget()->show();
  FWindow->resize(1200, 800);
  FWindow->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow));
  FForm->MetricShelves()->RefreshMetricFrame();
  TDeverirCollectionItem* chip = FFrame->ObtainCollectionItem(0, 0);
  ASSERT_TRUE(chip && chip->isVisible());
  QTest::mouseClick(chip, Qt::RightButton, {}, QPoint(chip->width() / 3, chip->height() / 2));
  ASSERT_TRUE(WaitUntil([this] { return FMenu->isVisible(); }));
  ExpectContrastInShots(FMenu, u"chart-field-chip-menu"_s, [this] { return MenuEntryPlaces(FMenu); });
  QMenu* ranges = FMenu->miRange->menu();
  ASSERT_TRUE(FMenu->miRange->isVisible() && ranges);
  QTest::mouseMove(FMenu, FMenu->actionGeometry(FMenu->miRange).center());
  ASSERT_TRUE(WaitUntil([ranges] { return ranges->isVisible(); }));
  EXPECT_EQ(Shown(*ranges), QStringList{u"Add Range"_s});
  ExpectContrastInShots(ranges, u"chart-field-range-menu"_s, [ranges] { return MenuEntryPlaces(ranges); });
  ranges->hide();
  FMenu->hide();
}

// "Show Filter Pane" and "Show Sort Pane" stay out of sight while the designer keeps its bars'
// panel hidden; each opens its bar.
TEST_F(ChipMenu, ItsPaneEntriesAreHiddenAndOpenTheirBars)
{
  Select(2, 0);
  Prepare();
  struct TCase {
    QAction* Entry;
    QString Caption;
    QWidget* Bar;
  };
  const TCase cases[] = {{FMenu->acToggleDisplayFilter, u"Show Filter Pane"_s, FForm->DisplayFilterFrame()},
                         {FMenu->acToggleSort, u"Show Sort Pane"_s, FForm->SortFrame()}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Caption.toStdString());
    EXPECT_EQ(c.Entry->text(), c.Caption);
    EXPECT_FALSE(c.Entry->isVisible());
    c.Entry->trigger();
    EXPECT_FALSE(FForm->FilterPanel()->isHidden());
    EXPECT_FALSE(c.Bar->isHidden());
  }
}

TEST_F(ChipMenu, ItsEntriesEditTheChartInTheEngine)
{
  const auto workspace =
    std::dynamic_pointer_cast<Engine::TChartsWorkspaceService>(Engine::FindFormService(Service()));
  const TDeverirHandle chart = FForm->ChartHandle();
  const auto measure = [&] { return std::get<Engine::TChart>(*workspace->Definition(chart)).Measures.at(0); };
  Select(2, 0);
  Prepare();
  FMenu->AggregateActions.at(int32_t(Engine::TChartsAggregateType::Average))->trigger();
  ASSERT_TRUE(WaitUntil([&] {
    return FForm->ControlsEnabled() && measure().Aggregation == Engine::TChartsAggregateType::Average;
  }));
  Select(2, 0);
  Prepare();
  FMenu->ValueOperationActions.at(2)->trigger();
  ASSERT_TRUE(WaitUntil([&] {
    return FForm->ControlsEnabled() && measure().ValueOperation == Engine::TChartsValueOperation::Cumulative;
  }));
  Select(0, 0);
  Prepare();
  FMenu->SortActions.at(2).second->trigger();
  ASSERT_TRUE(WaitUntil([&] {
    const auto sorts = std::get<Engine::TChart>(*workspace->Definition(chart)).Sorts;
    return FForm->ControlsEnabled() && sorts.size() == 1 && !sorts.front().IsMeasure &&
           sorts.front().Category == Engine::TChartsSortCategory::RowGrandTotal &&
           sorts.front().Order == Engine::TSortOrder::Descending;
  }));
  // Acting as a group: the measure loses its aggregate, and the entry shows checked and off.
  Select(2, 0);
  Prepare();
  FMenu->acActAsGroup->trigger();
  ASSERT_TRUE(WaitUntil([&] {
    return FForm->ControlsEnabled() && measure().Aggregation == Engine::TChartsAggregateType::None;
  }));
  Select(2, 0);
  Prepare();
  EXPECT_EQ(Shown(*FMenu->miAggregate->menu()).value(0), u"Act as Group (off) (on)"_s);
  Select(2, 0);
  Prepare();
  FMenu->acDelete->trigger();
  ASSERT_TRUE(WaitUntil([&] { return FForm->ControlsEnabled() && Shelves().at(2).isEmpty(); }));
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
}

// Ranges are kept to numbers and dates grouped as they are: a text field's chip offers none, nor
// does a date grouped by month, which groups already; a number field's chip offers to add one.
TEST_F(ChipMenu, RangesAreOfferedOnNumberFieldsButNotOnTextFieldsNorDateParts)
{
  const auto rangeEntries = [this](TChartsChartDesignForm* form) {
    TChartsFieldChipMenu* menu = form->MetricShelves()->ChipMenu();
    TDeverirCollectionFrame* frame = form->MetricShelves()->MetricFrame();
    frame->SetSelections({{0, 0}});
    menu->Prepare(*frame, Service(), form->ChartHandle());
    return menu->miRange->isVisible() ? Shown(*menu->miRange->menu()) : QStringList();
  };
  const TDeverirHandle orders = CCDeverir->chartsWorkspaceFormObtainChartDataSource(Service(), FForm->ChartHandle());
  const struct {
    QString Field; // put on the category shelf of "Amount by Region"
    QStringList Range; // the Range sub-menu's entries; empty when the menu does not show it
  } cases[] = {
    {u"region"_s, {}},
    {u"product"_s, {}},
    {u"quantity"_s, {u"Add Range"_s}},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.Field.toStdString());
    const TDeverirHandle field = CCDeverir->chartsWorkspaceFormObtainChartsChartField(Service(), orders, item.Field);
    ASSERT_TRUE(field);
    FForm->MetricShelves()->CopyAndReplaceMetricChartField(reinterpret_cast<void*>(field), 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return FForm->ControlsEnabled() && Shelves().at(0) == QStringList{item.Field}; }));
    EXPECT_EQ(rangeEntries(FForm), item.Range);
  }
  // The order date grouped by month.
  TChartsChartDesignForm* monthly = OpenChart(ChartNamed(u"Monthly Amount"_s));
  ASSERT_TRUE(monthly);
  EXPECT_EQ(rangeEntries(monthly), QStringList());
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
}

// "Equals..." and the other filter entries open the value popup with the values of the field the
// chip reads in the chart's data source, then the workspace's parameters. Several values checked
// turn equal and contains into "in the list" and their negations into "not in it"; one value
// keeps the entry's criterion; "Greater Than or Equal To" lets one value be checked; a cancelled
// popup sends nothing.
TEST_F(ChipMenu, TheQuickFilterPopupOffersTheFieldsValuesAndSendsTheCriterionOfThePick)
{
  const auto workspace =
    std::dynamic_pointer_cast<Engine::TChartsWorkspaceService>(Engine::FindFormService(Service()));
  const TDeverirHandle chart = FForm->ChartHandle();
  const auto definition = [&] { return std::get<Engine::TChart>(*workspace->Definition(chart)); };
  QStringList parameters;
  ObtainParameterIdentifierList(Service(), parameters, false, true);
  ASSERT_FALSE(parameters.isEmpty());
  const QStringList regions{u"Africa"_s, u"Asia Pacific"_s, u"Europe"_s, u"Latin America"_s, u"North America"_s};
  FWindow->show();
  FWindow->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow));
  using Engine::TFilterCriteria;
  struct TCase {
    const char* Name;
    QAction* TChartsFieldChipMenu::*Entry;
    int Shelf;          // 0: the region chip, 2: the Amount measure
    QList<int> Checked; // the offered values checked, in turn; none: the popup is cancelled
    int Kept;           // how many stay checked
    std::optional<TFilterCriteria> Sent;
  };
  const TCase cases[] = {
    {"equals two regions", &TChartsFieldChipMenu::acFilterEqual, 0, {0, 2}, 2, TFilterCriteria::In},
    {"does not equal two regions", &TChartsFieldChipMenu::acFilterNotEqual, 0, {1, 4}, 2, TFilterCriteria::NotIn},
    {"contains one region", &TChartsFieldChipMenu::acFilterLike, 0, {3}, 1, TFilterCriteria::Contains},
    {"does not contain two regions", &TChartsFieldChipMenu::acFilterUnlike, 0, {0, 1}, 2, TFilterCriteria::NotIn},
    {"equals, cancelled", &TChartsFieldChipMenu::acFilterEqual, 0, {}, 0, std::nullopt},
    {"an amount at least", &TChartsFieldChipMenu::acFilterGreaterOrEqual, 2, {0, 1}, 1,
     TFilterCriteria::GreaterOrEqual},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const Engine::TChart before = definition();
    QStringList offered;
    QStringList picked;
    OnModalDialog<TFilterValuePopupEditForm>([&](TFilterValuePopupEditForm& popup) {
      ASSERT_TRUE(ServeMainThreadUntil([&] { return popup.SampleValuesLoaded(); }));
      offered = ShownSamples(popup);
      if (c.Checked.isEmpty()) {
        popup.CancelButton()->click();
        return;
      }
      for (const int row : c.Checked)
        popup.ValuePicker()->item(row)->setCheckState(Qt::Checked);
      for (int i = 0; i < popup.ValuePicker()->count(); ++i)
        if (popup.ValuePicker()->item(i)->checkState() == Qt::Checked)
          picked << popup.ValuePicker()->item(i)->text();
      popup.OKButton()->click();
    });
    Select(c.Shelf, 0);
    Prepare();
    (FMenu->*c.Entry)->trigger();
    ASSERT_TRUE(WaitUntil([&] { return FForm->ControlsEnabled(); }));
    if (c.Shelf == 0)
      EXPECT_EQ(offered, regions + parameters);
    ASSERT_GT(offered.size(), parameters.size());
    EXPECT_EQ(offered.mid(offered.size() - parameters.size()), parameters);
    EXPECT_EQ(picked.size(), c.Kept);
    const Engine::TChart after = definition();
    const auto& filters = c.Shelf == 0 ? after.Filters : after.HavingFilters;
    if (!c.Sent) {
      EXPECT_EQ(filters.size(), (c.Shelf == 0 ? before.Filters : before.HavingFilters).size());
      continue;
    }
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters.front().Criteria, *c.Sent);
    QStringList sent;
    for (const QVariant& value : filters.front().Values)
      sent << value.toString();
    if (c.Shelf == 0)
      EXPECT_EQ(sent, picked);
    else
      EXPECT_EQ(sent.size(), 1);
  }
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
}

// A text field that carries a range (from a workspace written before ranges were kept to numbers
// and dates) is offered the range's removal only, and the entry takes the range away.
TEST_F(ChipMenu, ARangeOnATextFieldCanStillBeRemoved)
{
  const auto workspace =
    std::dynamic_pointer_cast<Engine::TChartsWorkspaceService>(Engine::FindFormService(Service()));
  const TDeverirHandle chart = FForm->ChartHandle();
  const auto region = [&] { return std::get<Engine::TChart>(*workspace->Definition(chart)).Dimensions.at(0); };
  ASSERT_EQ(region().Name, u"region"_s);
  Engine::TChartFieldRange bins;
  bins.BinSize = 10;
  ASSERT_EQ(workspace->SetChartFieldRange(chart, 0, 0, bins), QString());
  ASSERT_TRUE(region().Range.has_value());

  Select(0, 0);
  Prepare();
  EXPECT_TRUE(FMenu->miRange->isVisible());
  EXPECT_EQ(Shown(*FMenu->miRange->menu()), QStringList{u"Remove Range"_s});
  FMenu->acRemoveRange->trigger();
  ASSERT_TRUE(WaitUntil([&] { return FForm->ControlsEnabled() && !region().Range.has_value(); }));
  Select(0, 0);
  Prepare();
  EXPECT_FALSE(FMenu->miRange->isVisible());
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
}

TEST_F(ChipMenu, AFieldFromTheFieldListLandsWhereItWasDroppedAndUndoTakesItAway)
{
  const TDeverirHandle orders = CCDeverir->chartsWorkspaceFormObtainChartDataSource(Service(), FForm->ChartHandle());
  QList<TDeverirHandle> fields;
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormObtainAllDataSourceFields(Service(), orders, 0,
                                                                       TCMChartsFieldSortType(1), fields));
  QStringList names;
  for (const TDeverirHandle field : fields)
    names << CCDeverir->chartsWorkspaceFormObtainChartFieldFullDisplayName(Service(), orders, field);
  // Sorted within the table's columns, then within the custom fields.
  QStringList sorted = names;
  const auto byName = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
  const qsizetype columns = names.indexOf(u"Net Amount"_s);
  ASSERT_GT(columns, 0);
  std::sort(sorted.begin(), sorted.begin() + columns, byName);
  std::sort(sorted.begin() + columns, sorted.end(), byName);
  EXPECT_EQ(names, sorted);
  const TDeverirHandle category =
    CCDeverir->chartsWorkspaceFormObtainChartsChartField(Service(), orders, u"category"_s);
  ASSERT_TRUE(category);
  const TDeverirHandle product = CCDeverir->chartsWorkspaceFormObtainChartsChartField(Service(), orders, u"product"_s);
  FForm->MetricShelves()->CopyAndInsertMetricChartField(reinterpret_cast<void*>(category), 1, 0);
  ASSERT_TRUE(WaitUntil([&] { return FForm->ControlsEnabled() && Shelves().at(1) == QStringList{u"category"_s}; }));
  // The full series shelf refuses a second field, and says why.
  FForm->MetricShelves()->CopyAndInsertMetricChartField(reinterpret_cast<void*>(product), 1, -1);
  ASSERT_TRUE(WaitUntil([&] { return FForm->ControlsEnabled() && !FBoxes.isEmpty(); }));
  EXPECT_EQ(Shelves().at(1), QStringList{u"category"_s});
  // Replacing the category puts the new field in its place.
  FForm->MetricShelves()->CopyAndReplaceMetricChartField(reinterpret_cast<void*>(product), 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return FForm->ControlsEnabled() && Shelves().at(0) == QStringList{u"product"_s}; }));
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormUndo(Service()));
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormUndo(Service()));
  EXPECT_TRUE(WaitUntil([&] { return Shelves() == QList<QStringList>{{u"region"_s}, {}, {u"Amount"_s}}; }));
}

TEST_F(ChipMenu, TheHiddenFieldTreeListsTheFieldsFiltersThemAndPutsThemOnTheShelves)
{
  // This program keeps the left pane hidden; the test shows it.
  EXPECT_TRUE(FForm->LeftPane()->isHidden());
  FForm->LeftPane()->show();
  TChartsFieldTree* tree = FForm->FieldTree();
  ASSERT_TRUE(WaitUntil([&] { return FieldCount(*tree) > 5; }));
  const auto row = [tree](const QString& name) -> QTreeWidgetItem* {
    const QList<QTreeWidgetItem*> found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
  };
  ASSERT_TRUE(row(u"amount"_s) && row(u"country"_s));
  // The columns stand under their table, the custom fields under a group of their own; a group
  // is no field.
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), u"orders"_s);
  EXPECT_EQ(tree->topLevelItem(1)->text(0), u"Custom Fields"_s);
  EXPECT_EQ(row(u"amount"_s)->parent(), tree->topLevelItem(0));
  EXPECT_EQ(row(u"Size Band"_s)->parent(), tree->topLevelItem(1));
  EXPECT_EQ(TChartsFieldTree::FieldOf(tree->topLevelItem(0)), 0u);
  EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
  // No custom field's name holds "customer": their group goes too.
  tree->SearchEdit()->setText(u"CUSTOMER"_s);
  EXPECT_FALSE(row(u"customer_id"_s)->isHidden());
  EXPECT_TRUE(row(u"amount"_s)->isHidden());
  EXPECT_TRUE(tree->topLevelItem(1)->isHidden());
  tree->SearchEdit()->clear();
  EXPECT_FALSE(row(u"amount"_s)->isHidden());
  EXPECT_FALSE(tree->topLevelItem(1)->isHidden());

  // A double-click puts a number on the values, a text on the categories.
  emit tree->itemDoubleClicked(row(u"quantity"_s), 0);
  ASSERT_TRUE(WaitUntil([&] { return FForm->ControlsEnabled() && Shelves().at(2).size() == 2; }));
  emit tree->itemDoubleClicked(row(u"country"_s), 0);
  ASSERT_TRUE(WaitUntil([&] { return FForm->ControlsEnabled() && Shelves().at(0).size() == 2; }));
  EXPECT_EQ(Shelves(), (QList<QStringList>{{u"region"_s, u"country"_s}, {}, {u"Amount"_s, u"quantity"_s}}));

  // A field dragged from the tree and dropped before the first value lands there; the test shows
  // the hidden shelves so that their chips have their places.
  FFrame->parentWidget()->show();
  FForm->MetricShelves()->RefreshMetricFrame();
  const TDeverirHandle product = TChartsFieldTree::FieldOf(row(u"product"_s));
  const std::unique_ptr<QMimeData> data(FFrame->BeginDrag(reinterpret_cast<void*>(product)));
  const TDeverirCollectionItem* first = FFrame->ObtainCollectionItem(2, 0);
  ASSERT_TRUE(FFrame->DropAt(data.get(), first->mapTo(FFrame, QPoint(-2, first->height() / 2))));
  FFrame->EndDrag();
  ASSERT_TRUE(WaitUntil([&] {
    return FForm->ControlsEnabled() && Shelves().at(2) == QStringList{u"product"_s, u"Amount"_s, u"quantity"_s};
  }));
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
}

// The mean lightness of a part of a picture, 0 to 255.
int MeanLightness(const QImage& picture, const QRect& part)
{
  long long sum = 0;
  long long count = 0;
  for (int y = part.top(); y <= part.bottom(); y += 2)
    for (int x = part.left(); x <= part.right(); x += 2) {
      sum += QColor(picture.pixel(x, y)).lightness();
      ++count;
    }
  return count ? int(sum / count) : 0;
}

TEST_F(ChipMenu, TheDesignerWithItsFieldTreeAndShelvesInBothThemes)
{
  FForm->LeftPane()->show();
  FForm->RightPane()->show();
  FFrame->parentWidget()->show();
  FForm->MetricShelves()->RefreshMetricFrame();
  FForm->window()->resize(1200, 800);
  ASSERT_TRUE(WaitUntil([&] { return FieldCount(*FForm->FieldTree()) > 5; }));
  const auto pictures = ShootInBothThemes(FForm, u"chart-designer"_s, u"designer"_s);
  const auto place = [this](const QWidget* part) { return QRect(part->mapTo(FForm, QPoint(0, 0)), part->size()); };
  const QRect tree = place(FForm->FieldTree());
  const QRect shelves = place(FFrame);
  for (const QImage& picture : pictures) {
    ASSERT_FALSE(picture.isNull());
    ASSERT_TRUE(picture.rect().contains(tree) && picture.rect().contains(shelves));
  }
  EXPECT_NE(pictures[0], pictures[1]);
  // Each part is light in the light theme and turns dark with the live switch to the dark one.
  const std::pair<const char*, QRect> parts[] = {{"field tree", tree},
                                                 {"shelves", shelves},
                                                 {"header strip", place(FForm->HeaderStrip())},
                                                 {"info pane", place(FForm->InfoPane())}};
  for (const auto& [name, part] : parts) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(part.isEmpty());
    EXPECT_GT(MeanLightness(pictures[0], part), 150);
    EXPECT_LT(MeanLightness(pictures[1], part), 110);
  }
  // The tree shows its fields' names: its picture is not one or two flat colours.
  QSet<QRgb> colours;
  const QImage rows = pictures[0].copy(tree);
  for (int y = 0; y < rows.height(); ++y)
    for (int x = 0; x < rows.width(); ++x)
      colours.insert(rows.pixel(x, y));
  EXPECT_GT(colours.size(), 3);
  // The shelves show their chips: their part of the picture is not flat either.
  colours.clear();
  const QImage chips = pictures[0].copy(shelves);
  for (int y = 0; y < chips.height(); ++y)
    for (int x = 0; x < chips.width(); ++x)
      colours.insert(chips.pixel(x, y));
  EXPECT_GT(colours.size(), 3);
}

} // namespace
