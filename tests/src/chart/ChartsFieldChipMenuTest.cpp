// The chips of the chart designer's shelves over the sample workspace: the chip menu as it opens
// for no chip, two chips, a measure and a dimension; its entries reaching the engine; fields put
// on the shelves from the data source's field list, deleted and brought back by undo.
#include "chart/ChartsFieldChipMenu.h"
#include "chart/CollectionFrame.h"
#include "chart/CollectionFrameMetricHost.h"

#include "EngineChartsFormService.h"

#include "ChartTabFixture.h"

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

class ChipMenu : public TChartTabFixture {
protected:
  void SetUp() override
  {
    TChartTabFixture::SetUp();
    if (HasFatalFailure())
      return;
    OpenWorkspace(SamplePath());
    FForm = OpenChart(ChartNamed(u"Amount by Region"_s));
    ASSERT_TRUE(FForm);
    FFrame = FForm->MetricShelves()->MetricFrame();
    FMenu = FForm->MetricShelves()->ChipMenu();
    ASSERT_EQ(FFrame->PopupMenu, FMenu);
  }
  TDeverirHandle ChartNamed(const QString& name) const
  {
    for (const TDeverirHandle chart : Charts())
      if (CCDeverir->chartsWorkspaceFormObtainChartName(Service(), chart) == name)
        return chart;
    return 0;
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
    {"the dimension",
     {{0, 0}},
     {u"Aggregate"_s, u"Range"_s, u"-"_s, u"Display Filter"_s, u"Sort"_s, u"-"_s, u"Set Alias"_s, u"Delete"_s}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FFrame->ClearSelection();
    if (!c.Selection.isEmpty())
      FFrame->SetSelections(c.Selection);
    Prepare();
    EXPECT_EQ(Shown(*FMenu), c.Top);
  }
  // The measure's aggregates: SQL's on SQLite (no median), its own checked and not offered again.
  FFrame->SetSelection(2, 0);
  Prepare();
  EXPECT_EQ(Shown(*FMenu->miAggregate->menu()),
            (QStringList{u"Sum (off) (on)"_s, u"Average"_s, u"First"_s, u"Last"_s, u"Count"_s, u"Count (Distinct)"_s,
                         u"Min"_s, u"Max"_s}));
  EXPECT_EQ(Shown(*FMenu->miValueOperation->menu()), (QStringList{u"None (off) (on)"_s, u"Subtract"_s, u"Cumulative"_s}));
  EXPECT_EQ(Shown(*FMenu->miDisplayFilter->menu()),
            (QStringList{u"Equals..."_s, u"Does Not Equal..."_s, u"Greater Than or Equal To..."_s,
                         u"Less Than or Equal To..."_s, u"-"_s, u"Remove Filters for \"Amount\""_s, u"Remove All"_s}));
  EXPECT_EQ(Shown(*FMenu->miSort->menu()),
            (QStringList{u"Sort Ascending"_s, u"Sort Descending"_s, u"Sort Row Total (Ascending)"_s,
                         u"Sort Row Total (Descending)"_s, u"Sort Column Total (Ascending)"_s,
                         u"Sort Column Total (Descending)"_s, u"-"_s, u"Remove All Sorts"_s}));
  // The dimension takes a range it does not have yet.
  FFrame->SetSelection(0, 0);
  Prepare();
  EXPECT_EQ(Shown(*FMenu->miRange->menu()), QStringList{u"Add Range"_s});
}

TEST_F(ChipMenu, ItsEntriesEditTheChartInTheEngine)
{
  const auto workspace =
    std::dynamic_pointer_cast<Engine::TChartsWorkspaceService>(Engine::FindFormService(Service()));
  const TDeverirHandle chart = FForm->ChartHandle();
  const auto measure = [&] { return std::get<Engine::TChart>(*workspace->Definition(chart)).Measures.at(0); };
  FFrame->SetSelection(2, 0);
  Prepare();
  FMenu->AggregateActions.at(int32_t(Engine::TChartsAggregateType::Average))->trigger();
  ASSERT_TRUE(WaitUntil([&] {
    return FForm->ControlsEnabled() && measure().Aggregation == Engine::TChartsAggregateType::Average;
  }));
  FFrame->SetSelection(2, 0);
  Prepare();
  FMenu->ValueOperationActions.at(2)->trigger();
  ASSERT_TRUE(WaitUntil([&] {
    return FForm->ControlsEnabled() && measure().ValueOperation == Engine::TChartsValueOperation::Cumulative;
  }));
  FFrame->SetSelection(0, 0);
  Prepare();
  FMenu->SortActions.at(2).second->trigger();
  ASSERT_TRUE(WaitUntil([&] {
    const auto sorts = std::get<Engine::TChart>(*workspace->Definition(chart)).Sorts;
    return FForm->ControlsEnabled() && sorts.size() == 1 && !sorts.front().IsMeasure &&
           sorts.front().Category == Engine::TChartsSortCategory::RowGrandTotal &&
           sorts.front().Order == Engine::TSortOrder::Descending;
  }));
  FFrame->SetSelection(2, 0);
  Prepare();
  FMenu->acDelete->trigger();
  ASSERT_TRUE(WaitUntil([&] { return FForm->ControlsEnabled() && Shelves().at(2).isEmpty(); }));
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
}

TEST_F(ChipMenu, AFieldFromTheFieldListLandsWhereItWasDroppedAndUndoTakesItAway)
{
  const TDeverirHandle orders = CCDeverir->chartsWorkspaceFormObtainDataSource(Service(), 0, false);
  QList<TDeverirHandle> fields;
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormObtainAllDataSourceFields(Service(), orders, 0,
                                                                       TCMChartsFieldSortType(1), fields));
  QStringList names;
  for (const TDeverirHandle field : fields)
    names << CCDeverir->chartsWorkspaceFormObtainChartFieldFullDisplayName(Service(), orders, field);
  QStringList sorted = names;
  std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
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

} // namespace
