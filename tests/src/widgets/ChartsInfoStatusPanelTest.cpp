// The tool and status strip of the designer tabs: which tools show, the pending group, the tool
// states' images, the Live/Archive switch and the focus-mode button.
#include "widgets/ChartsInfoStatusPanel.h"

#include "theme/ColorButton.h"

#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class ChartsInfoStatusPanel : public testing::Test {
protected:
  void SetUp() override
  {
    FStrip.SetupControls();
    FStrip.resize(900, 30);
    FStrip.show();
  }
  TChartsInfoStatusPanel::TNotifyEvent Record(const QString& name)
  {
    return [this, name](QObject* sender) { FCalls << name + (sender == &FStrip ? u"(strip)"_s : u"(button)"_s); };
  }

  TChartsInfoStatusPanel FStrip;
  QStringList FCalls;
};

TEST_F(ChartsInfoStatusPanel, ToolsShowOnlyWithTheirEvents)
{
  struct TCase {
    const char* Name;
    std::function<void(TChartsInfoStatusPanel&, const TChartsInfoStatusPanel::TNotifyEvent&)> Assign;
    bool ToolBar;
    bool InternalSeparator;
  };
  const TCase cases[] = {
    {"nothing", [](auto&, const auto&) {}, false, false},
    {"object list alone", [](auto& strip, const auto& event) { strip.OnToggleObjectList = event; }, false, false},
    {"sort", [](auto& strip, const auto& event) { strip.OnToggleSort = event; }, true, false},
    {"add tools without the object list",
     [](auto& strip, const auto& event) { strip.OnToggleAddChart = strip.OnToggleAddImage = event; }, true, false},
    {"object list and an add tool",
     [](auto& strip, const auto& event) { strip.OnToggleObjectList = strip.OnToggleAddShape = event; }, true, true},
  };
  for (const TCase& item : cases) {
    TChartsInfoStatusPanel strip;
    strip.SetupControls();
    item.Assign(strip, [](QObject*) {});
    strip.UpdateUIControlsLayout();
    EXPECT_EQ(!strip.ToolBarPanel()->isHidden(), item.ToolBar) << item.Name;
    EXPECT_EQ(!strip.SeparatorPanel()->isHidden(), item.ToolBar) << item.Name;
    EXPECT_EQ(!strip.ToolBarInternalSeparatorPanel()->isHidden(), item.InternalSeparator) << item.Name;
  }
}

TEST_F(ChartsInfoStatusPanel, PendingChangesShowTheirButtonsAndHideRefresh)
{
  FStrip.OnRefresh = Record(u"refresh"_s);
  FStrip.SetShowStatus(false);
  FStrip.UpdatePendingApplyStatus(QString(), false, false);
  EXPECT_TRUE(FStrip.PendingPanel()->isHidden());
  EXPECT_FALSE(FStrip.RefreshPanel()->isHidden());

  FStrip.UpdatePendingApplyStatus(u"2 changes"_s, false, true);
  EXPECT_FALSE(FStrip.PendingPanel()->isHidden());
  EXPECT_TRUE(FStrip.ApplyButton()->isHidden());
  EXPECT_TRUE(FStrip.ButtonSeparator()->isHidden());
  EXPECT_FALSE(FStrip.DiscardButton()->isHidden());
  EXPECT_EQ(FStrip.PendingImage()->toolTip(), u"2 changes"_s);
  EXPECT_TRUE(FStrip.RefreshPanel()->isHidden());

  FStrip.UpdatePendingApplyStatus(u"3 changes"_s, true, true);
  EXPECT_FALSE(FStrip.ApplyButton()->isHidden());
  EXPECT_FALSE(FStrip.ButtonSeparator()->isHidden());

  // A strip that shows Live and Archive never shows the pending group, but disables the switch.
  FStrip.SetShowStatus(true);
  FStrip.UpdatePendingApplyStatus(u"3 changes"_s, true, false);
  EXPECT_TRUE(FStrip.PendingPanel()->isHidden());
  EXPECT_FALSE(FStrip.LiveButton()->isEnabled());
  FStrip.UpdatePendingApplyStatus(QString(), false, false);
  EXPECT_TRUE(FStrip.LiveButton()->isEnabled());
}

TEST_F(ChartsInfoStatusPanel, ToolStatesPickTheImageByPrecedence)
{
  FStrip.UpdateImage();
  FStrip.UpdateToolBarStates(ToolBarState(tbsAppliedSort) | ToolBarState(tbsInvalidSort) |
                             ToolBarState(tbsEditedFilter) | ToolBarState(tbsAppliedFilter) |
                             ToolBarState(tbsEditedProjection));
  EXPECT_EQ(TChartsInfoStatusPanel::ImageNameOf(FStrip.ToggleSortButton()), u"SORT_ERROR"_s);
  EXPECT_EQ(FStrip.ToggleSortButton()->toolTip(), u"Sort has errors"_s);
  EXPECT_EQ(TChartsInfoStatusPanel::ImageNameOf(FStrip.ToggleFilterButton()), u"TABLE_FILTER_APPLIED"_s);
  EXPECT_EQ(FStrip.ToggleFilterButton()->toolTip(), QString());
  EXPECT_EQ(TChartsInfoStatusPanel::ImageNameOf(FStrip.ToggleProjectionButton()), u"PROJECTION_EDITED"_s);
  EXPECT_EQ(TChartsInfoStatusPanel::ImageNameOf(FStrip.ToggleDataFilterButton()), u"DATA_FILTER"_s);
  // The same states again reload nothing.
  FStrip.ToggleSortButton()->setProperty("ImageName", u"marker"_s);
  FStrip.UpdateToolBarStates(ToolBarState(tbsAppliedSort) | ToolBarState(tbsInvalidSort) |
                             ToolBarState(tbsEditedFilter) | ToolBarState(tbsAppliedFilter) |
                             ToolBarState(tbsEditedProjection));
  EXPECT_EQ(TChartsInfoStatusPanel::ImageNameOf(FStrip.ToggleSortButton()), u"marker"_s);
}

TEST_F(ChartsInfoStatusPanel, ViewToolsExcludeOneAnotherQuietly)
{
  FStrip.OnToggleFilter = Record(u"filter"_s);
  FStrip.OnToggleSort = Record(u"sort"_s);
  FStrip.UpdateUIControlsLayout();
  FStrip.ShowFilter(true);
  EXPECT_EQ(FCalls, QStringList{u"filter(button)"_s});
  // Showing what shows does nothing; the sort toggle raises the filter without calling it.
  FStrip.ShowFilter(true);
  FStrip.ShowSort(true);
  EXPECT_EQ(FCalls, (QStringList{u"filter(button)"_s, u"sort(button)"_s}));
  EXPECT_FALSE(FStrip.ToggleFilterButton()->isChecked());
  EXPECT_TRUE(FStrip.ToggleSortButton()->isChecked());
  // Without its event a tool does nothing.
  FStrip.ShowProjection(true);
  EXPECT_FALSE(FStrip.ToggleProjectionButton()->isChecked());
}

TEST_F(ChartsInfoStatusPanel, LiveAndArchive)
{
  FStrip.OnSetLive = Record(u"live"_s);
  FStrip.OnSetArchive = Record(u"archive"_s);
  FStrip.UpdateLiveArchiveStatus(true);
  EXPECT_TRUE(FStrip.LiveButton()->isChecked());
  EXPECT_TRUE(FCalls.isEmpty());
  FStrip.ArchiveButton()->click();
  EXPECT_EQ(FCalls, QStringList{u"archive(strip)"_s});
}

TEST_F(ChartsInfoStatusPanel, FocusModeButton)
{
  FStrip.OnFocusMode = Record(u"focus"_s);
  FStrip.UpdateFocusModeButtonState(true);
  EXPECT_EQ(TChartsInfoStatusPanel::ImageNameOf(FStrip.FocusModeButton()), u"FOCUS_MODE_EXIT"_s);
  EXPECT_EQ(FStrip.FocusModeButton()->toolTip(), u"Exit Focus Mode (F11)"_s);
  FStrip.FocusModeButton()->click();
  EXPECT_EQ(FCalls, QStringList{u"focus(strip)"_s});
  FStrip.UpdateFocusModeButtonState(false);
  EXPECT_EQ(FStrip.FocusModeButton()->toolTip(), u"Enter Focus Mode (F11)"_s);
}

} // namespace
