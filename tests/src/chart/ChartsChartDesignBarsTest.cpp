// The chart designer's data filter, display filter and sort bars over the sample workspace (this
// program keeps their panel hidden; the tests open the panes directly): one bar at a time, the
// fields each offers, a row pending until Apply puts it into the chart's statement, the strip's
// states, Discard, undo and an invalid row.
#include "services/EngineChartsFormService.h"

#include "chart/ChartTypeStripImages.h"
#include "chart/CollectionPanel.h"

#include "ChartTabFixture.h"
#include "support/ThemePictures.h"
#include "support/ValuePickerDriving.h"
#include "widgets/ChartsInfoStatusPanel.h"
#include "widgets/FilterBuilderHost.h"
#include "widgets/ChartsParameterRoutines.h"
#include "widgets/FilterItem.h"
#include "widgets/FilterNestedList.h"
#include "widgets/FilterNestedListFrame.h"
#include "widgets/SortNestedList.h"
#include "widgets/SortNestedListFrame.h"
#include "engine/CCDeverir.h"
#include "engine/CCDeverirConventions.h"
#include "model/CMChartsChart.h"
#include "model/CONotificationCenter.h"

#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <functional>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QStringList FieldNames(const TFilterNestedListFrame* bar)
{
  QStringList names;
  for (const TFilterChoice& field : bar->FilterList()->FieldNameList())
    names << field.Text;
  return names;
}

class ChartBars : public TChartTabFixture {
protected:
  void SetUp() override
  {
    TChartTabFixture::SetUp();
    if (HasFatalFailure())
      return;
    OpenWorkspace(SamplePath());
    for (const TDeverirHandle chart : Charts())
      if (CCDeverir->chartsWorkspaceFormObtainChartName(Service(), chart) == u"Amount by Region"_s)
        FForm = OpenChart(chart);
    ASSERT_TRUE(FForm);
    FStrip = FForm->InfoStatusPanel();
  }
  // What the chart's statement reads from the bars now.
  Engine::TChartBarCriteria AppliedBars() const
  {
    return Engine::FindChartsWorkspaceService(Service())->ChartDataRequest(FForm->ChartHandle()).Query.Bars;
  }
  QString Image(QToolButton* toggle) const { return TChartsInfoStatusPanel::ImageNameOf(toggle); }

  TChartsChartDesignForm* FForm = nullptr;
  TChartsInfoStatusPanel* FStrip = nullptr;
};

TEST_F(ChartBars, OneBarShowsAtATimeAndThePanelHidesWithIt)
{
  // Hidden in this program: the panel and the strip's toggles.
  EXPECT_TRUE(FForm->FilterPanel()->isHidden());
  EXPECT_TRUE(FStrip->ToggleDataFilterButton()->isHidden());
  struct TStep {
    const char* Name;
    void (TChartsChartDesignForm::*Show)(bool);
    bool Shown;
    QWidget* Expected;
  };
  const TStep steps[] = {
    {"data filter", &TChartsChartDesignForm::ShowDataFilterPane, true, FForm->DataFilterFrame()},
    {"display filter", &TChartsChartDesignForm::ShowDisplayFilterPane, true, FForm->DisplayFilterFrame()},
    {"sort", &TChartsChartDesignForm::ShowSortPane, true, FForm->SortFrame()},
    {"sort closed", &TChartsChartDesignForm::ShowSortPane, false, nullptr},
  };
  // Called through a local: with -fsanitize=vptr, GCC 12 evaluates a fixture member named in a call
  // through a member pointer only on the branch for virtual members, so a non-virtual one was called
  // on an unset address (an invalid vptr in the sanitizer build).
  TChartsChartDesignForm* const form = FForm;
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Name);
    (form->*step.Show)(step.Shown);
    EXPECT_EQ(FForm->FilterPanel()->isHidden(), !step.Expected);
    for (QWidget* bar : {static_cast<QWidget*>(FForm->DataFilterFrame()),
                         static_cast<QWidget*>(FForm->DisplayFilterFrame()), static_cast<QWidget*>(FForm->SortFrame())})
      EXPECT_EQ(bar->isHidden(), bar != step.Expected);
  }
  // The data filter offers the data source's fields, the display filter the chart's own.
  EXPECT_TRUE(WaitUntil([&] { return FieldNames(FForm->DataFilterFrame()).contains(u"category"_s); }));
  EXPECT_TRUE(WaitUntil([&] {
    return FieldNames(FForm->DisplayFilterFrame()) == QStringList{u"region"_s, u"Amount"_s};
  })) << FieldNames(FForm->DisplayFilterFrame()).join(u", "_s).toStdString();
}

TEST_F(ChartBars, ARowIsPendingUntilAppliedThenUndoAndDiscardTakeItBack)
{
  FForm->ShowDataFilterPane(true);
  TFilterNestedListFrame* bar = FForm->DataFilterFrame();
  ASSERT_TRUE(WaitUntil([&] { return FieldNames(bar).contains(u"category"_s) && bar->isEnabled(); }));
  QSignalSpy pending(FForm, &TChartsChartDesignForm::PendingStatusShown);
  TFilterItem condition(1, u"Books"_s);
  condition.FieldName = u"category"_s;
  bar->FilterList()->AddFilterItem(condition);
  emit bar->FilterFrameChanged();
  ASSERT_TRUE(WaitUntil([&] { return pending.count() > 0 && !FStrip->ApplyButton()->isHidden(); }));
  EXPECT_EQ(FStrip->PendingImage()->toolTip(), u"Chart has pending changes"_s);
  EXPECT_TRUE(Image(FStrip->ToggleDataFilterButton()).contains(u"EDITED"_s))
    << Image(FStrip->ToggleDataFilterButton()).toStdString();
  EXPECT_TRUE(AppliedBars().IsEmpty());

  // Apply puts the row into the chart's statement.
  FStrip->ApplyButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return AppliedBars().RowFilters.size() == 1 && FStrip->ApplyButton()->isHidden(); }));
  EXPECT_EQ(AppliedBars().RowFilters.first().FieldName, u"category"_s);
  EXPECT_EQ(AppliedBars().RowFilters.first().Value1, u"Books"_s);
  EXPECT_TRUE(WaitUntil([&] { return Image(FStrip->ToggleDataFilterButton()).contains(u"APPLIED"_s); }))
    << Image(FStrip->ToggleDataFilterButton()).toStdString();

  // A second row, discarded: the bar holds the applied row again.
  TFilterItem more(1, u"' OR 1=1 --"_s);
  more.FieldName = u"region"_s;
  bar->FilterList()->AddFilterItem(more);
  emit bar->FilterFrameChanged();
  ASSERT_TRUE(WaitUntil([&] { return !FStrip->DiscardButton()->isHidden(); }));
  FStrip->DiscardButton()->click();
  ASSERT_TRUE(WaitUntil([&] {
    return FStrip->DiscardButton()->isHidden() && bar->FilterList()->RootNode()->ChildNodesCount() == 1;
  }));

  // Undo takes the applied row out of the statement and the bar.
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormUndo(Service()));
  EXPECT_TRUE(WaitUntil([&] {
    return AppliedBars().IsEmpty() && bar->FilterList()->RootNode()->ChildNodesCount() == 0 && bar->isEnabled();
  }));
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormRedo(Service()));
  EXPECT_TRUE(WaitUntil([&] { return bar->FilterList()->RootNode()->ChildNodesCount() == 1; }));
}

TEST_F(ChartBars, ARowNamingNoFieldOfTheChartMarksItsBarInvalid)
{
  TFilterNestedListFrame* bar = FForm->DisplayFilterFrame();
  ASSERT_TRUE(WaitUntil([&] { return !FieldNames(bar).isEmpty() && bar->isEnabled(); }));
  TFilterItem wrong(1, u"1"_s);
  wrong.FieldName = u"nothing"_s;
  bar->FilterList()->AddFilterItem(wrong);
  emit bar->FilterFrameChanged();
  EXPECT_TRUE(WaitUntil([&] { return Image(FStrip->ToggleDisplayFilterButton()).contains(u"ERROR"_s); }))
    << Image(FStrip->ToggleDisplayFilterButton()).toStdString();
}

// The core library's word on a criteria list reaches its bar at once: the rows of the fields it
// names are marked with its message, and the strip's toggle follows the list's validity; a later
// word that the object is valid takes the mark away. Each of the three kinds the chart knows.
TEST_F(ChartBars, AValidityChangeOfEachCriteriaKindMarksItsBarsRowsWithTheLibrarysMessage)
{
  // An invalid display filter gives an object the library calls invalid, with a message of its own.
  TFilterNestedListFrame* display = FForm->DisplayFilterFrame();
  ASSERT_TRUE(WaitUntil([&] { return !FieldNames(display).isEmpty() && display->isEnabled(); }));
  TFilterItem wrong(1, u"1"_s);
  wrong.FieldName = u"nothing"_s;
  display->FilterList()->AddFilterItem(wrong);
  emit display->FilterFrameChanged();
  ASSERT_TRUE(WaitUntil([&] { return Image(FStrip->ToggleDisplayFilterButton()).contains(u"ERROR"_s); }));
  TDeverirHandle havingFilters = 0;
  {
    TCMChartsChart chart;
    chart.setCCHandle(FForm->ChartHandle());
    const TCMReadAccess access(chart);
    havingFilters = chart.HavingFilters();
  }
  const QString message = CCDeverir->chartsWorkspaceFormObtainInvalidObjectErrorMessage(Service(), havingFilters);
  ASSERT_FALSE(message.isEmpty());

  // Each bar holds a row on the field the notification names.
  TFilterNestedListFrame* data = FForm->DataFilterFrame();
  data->FilterList()->AddFilterItem(wrong);
  FForm->SortFrame()->SortList()->AddSortItem({u"nothing"_s, cstAscending, true, QString()}, false);
  const auto warningOf = [](TNestedListWarningStatusRow* row) {
    return row->WarningImage()->isVisibleTo(row) ? row->WarningImage()->toolTip() : QString();
  };
  struct TKind {
    int32_t Kind;
    std::function<TNestedListWarningStatusRow*()> Row;
  };
  const TKind kinds[] = {
    {8, [&] { return data->FilterList()->FilterRow(data->FilterList()->DisplayRows().size() - 1); }},
    {9, [&] { return display->FilterList()->FilterRow(display->FilterList()->DisplayRows().size() - 1); }},
    {10,
     [&] { return FForm->SortFrame()->SortList()->SortRow(FForm->SortFrame()->SortList()->DisplayRows().size() - 1); }},
  };
  const auto post = [&](int32_t kind, TDeverirHandle object) {
    TCCPtrVector objects = TCCPtrVector::Of({object});
    TCCStrVector fields = TCCStrVector::Of({u"nothing"_s});
    Engine::TChartsValidityInfo info{kind, 0, objects.Handle(), fields.Handle()};
    // The handler reads the vectors before it returns; the tab shows the result later.
    CONotificationCenter->postNotification(u"ChartsObjectValidityChanged"_s, FForm->ChartHandle(), &info);
  };
  for (const TKind& kind : kinds) {
    SCOPED_TRACE(kind.Kind);
    ASSERT_NE(warningOf(kind.Row()), message);
    post(kind.Kind, havingFilters);
    EXPECT_TRUE(WaitUntil([&] { return warningOf(kind.Row()) == message; })) << warningOf(kind.Row()).toStdString();
    // The chart itself is valid: its word clears the mark.
    post(kind.Kind, FForm->ChartHandle());
    EXPECT_TRUE(WaitUntil([&] { return warningOf(kind.Row()).isEmpty(); })) << warningOf(kind.Row()).toStdString();
  }
  // The display filter's list stays invalid, and its toggle says so after its own notification.
  EXPECT_TRUE(Image(FStrip->ToggleDisplayFilterButton()).contains(u"ERROR"_s));
}

// Both filter bars' value editors offer the workspace's parameters after the sample values (the
// data filter's are the data source's values of the field, the display filter's aggregated values
// have none), with "Show Parameters Only" keeping the parameters alone; a value naming a parameter
// has the parameter's current value as its hint.
TEST_F(ChartBars, TheFilterBarsValueEditorsOfferTheParametersAndShowParametersOnly)
{
  // The workspace's parameters as a chart's filter may name them (no data source retrieval ones).
  QStringList parameters;
  ObtainParameterIdentifierList(Service(), parameters, false, true);
  ASSERT_TRUE(parameters.contains(u"{Region}"_s)) << parameters.join(u", "_s).toStdString();
  struct TBar {
    const char* Name;
    TFilterNestedListFrame* Bar;
    void (TChartsChartDesignForm::*Show)(bool);
    QString Field;
    bool SourceValues;
  };
  const TBar bars[] = {
    {"data filter", FForm->DataFilterFrame(), &TChartsChartDesignForm::ShowDataFilterPane, u"region"_s, true},
    {"display filter", FForm->DisplayFilterFrame(), &TChartsChartDesignForm::ShowDisplayFilterPane, u"Amount"_s, false},
  };
  TChartsChartDesignForm* const form = FForm;
  for (const TBar& each : bars) {
    SCOPED_TRACE(each.Name);
    (form->*each.Show)(true);
    ASSERT_TRUE(WaitUntil([&] { return FieldNames(each.Bar).contains(each.Field) && each.Bar->isEnabled(); }));
    TFilterItem condition(FilterCriteriaCode::Equal, QString());
    condition.FieldName = each.Field;
    each.Bar->FilterList()->AddFilterItem(condition);
    TFilterValuePopupEditForm* popup = OpenValuePicker(*each.Bar->FilterList(), 0);
    ASSERT_TRUE(popup);
    QCheckBox* box = popup->CustomValueFilterBox();
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), u"Show Parameters Only"_s);
    const QStringList shown = ShownSamples(*popup);
    ASSERT_GE(shown.size(), parameters.size());
    EXPECT_EQ(shown.mid(shown.size() - parameters.size()), parameters) << shown.join(u", "_s).toStdString();
    EXPECT_EQ(shown.size() > parameters.size(), each.SourceValues) << shown.join(u", "_s).toStdString();
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(ShownSamples(*popup), parameters);
    popup->close();
    EXPECT_TRUE(each.Bar->FilterList()->Host().ObtainHint(u"{Region}"_s, true).startsWith(u"Parameter \"Region\""_s))
      << each.Bar->FilterList()->Host().ObtainHint(u"{Region}"_s, true).toStdString();
  }
}

// A theme switch while the tab is open gives the chart-type strip the pictures of the new theme,
// and the switch back those of the first.
TEST_F(ChartBars, TheChartTypeStripsPicturesFollowALiveThemeSwitch)
{
  TCollectionPanel* strip = FForm->ChartTypePanel();
  ASSERT_GT(strip->Count(), 1);
  // The pictures are drawn at the size of a button's picture.
  const QSize side(strip->IconLength(), strip->IconLength());
  const auto shown = [strip, side](int index) {
    return strip->Item(index)->icon().pixmap(side).toImage().convertToFormat(QImage::Format_ARGB32);
  };
  const auto expected = [strip, side](int index, bool dark) {
    return QPixmap::fromImage(ChartTypeStripImage(strip->Value(index), dark, side.width()))
      .toImage()
      .convertToFormat(QImage::Format_ARGB32);
  };
  const std::array<QList<QImage>, 2> pictures = [&] {
    std::array<QList<QImage>, 2> taken;
    DrawInBothThemes([&](bool dark) {
      for (int i = 0; i < strip->Count(); ++i)
        taken[dark] << shown(i);
      return QImage();
    });
    return taken;
  }();
  for (int i = 0; i < strip->Count(); ++i) {
    SCOPED_TRACE(strip->Value(i));
    EXPECT_EQ(pictures[0].at(i), expected(i, false));
    EXPECT_EQ(pictures[1].at(i), expected(i, true));
  }
  EXPECT_NE(pictures[0], pictures[1]);
  // Back in the light theme.
  EXPECT_EQ(shown(0), expected(0, false));
}

} // namespace
