// The tool and status strip of the designer tabs: which tools show, the pending group, the tool
// states' images, the Live/Archive switch, the focus-mode button and the overflow of tools on a narrow strip.
#include "widgets/ChartsInfoStatusPanel.h"

#include "theme/ThemeStyle.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Drives the strip through its public event members and reads the result from its buttons and
// panels. The fixture's strip is set up, 900 wide and shown before each test; handlers made by
// Record log their name and kind of sender in FCalls, so one list comparison checks which events
// came, in what order and that no others did. A tool depends on its event being assigned, and
// tests that look at the tool line call UpdateUIControlsLayout() after assigning. The overflow
// tests build their own strip inside a pane, because there the pane's layout decides the width.
class ChartsInfoStatusPanel : public testing::Test {
protected:
  void SetUp() override
  {
    FStrip.SetupControls();
    FStrip.resize(900, 30);
    FStrip.show();
  }
  // The sender is compared with FStrip alone, so any other object, even another strip, is logged
  // as "(button)". The handler writes to this fixture's FCalls and must not outlive it.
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
  // The object list alone does not bring up the tool bar, although it has an event; any other tool
  // does. The separator inside the bar needs tools on both sides of it: the object list and at
  // least one add tool.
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
    // A new strip for each case, since events assigned by an earlier case would otherwise stay and
    // show their tools.
    TChartsInfoStatusPanel strip;
    strip.SetupControls();
    item.Assign(strip, [](QObject*) {});
    strip.UpdateUIControlsLayout();
    // This strip is never shown, so isVisible() would be false for all its children; isHidden()
    // tells whether the panel itself was hidden.
    EXPECT_EQ(!strip.ToolBarPanel()->isHidden(), item.ToolBar) << item.Name;
    EXPECT_EQ(!strip.SeparatorPanel()->isHidden(), item.ToolBar) << item.Name;
    EXPECT_EQ(!strip.ToolBarInternalSeparatorPanel()->isHidden(), item.InternalSeparator) << item.Name;
  }
}

TEST_F(ChartsInfoStatusPanel, PendingChangesShowTheirButtonsAndHideRefresh)
{
  FStrip.OnRefresh = Record(u"refresh"_s);
  // The pending group appears only on a strip without the Live and Archive switch, so the switch
  // is turned off before the group is examined.
  FStrip.SetShowStatus(false);
  FStrip.UpdatePendingApplyStatus(QString(), false, false);
  EXPECT_TRUE(FStrip.PendingPanel()->isHidden());
  EXPECT_FALSE(FStrip.RefreshPanel()->isHidden());

  // The second argument decides about Apply: while it is false, Apply and the separator next to it
  // stay hidden and Discard stands alone. The text becomes the tool tip of the group's picture.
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
  // Clearing the pending state must enable the switch again, or the user could not leave the
  // current mode after applying.
  FStrip.UpdatePendingApplyStatus(QString(), false, false);
  EXPECT_TRUE(FStrip.LiveButton()->isEnabled());
}

TEST_F(ChartsInfoStatusPanel, ToolStatesPickTheImageByPrecedence)
{
  FStrip.UpdateImage();
  // An error wins over applied, and applied wins over edited. Sort is applied and invalid, so it
  // shows the error; the filter is edited and applied, so it shows applied; the projection is only
  // edited; the data filter has no state and keeps its plain image.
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
  // The property was overwritten by hand above, so a reload would have put SORT_ERROR back; the
  // marker survives only if unchanged states are skipped.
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
  // There is no third entry: the filter button is raised without its event, so a handler cannot
  // count on being called when another view replaces its own.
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
  // Reporting the current mode checks the button without raising OnSetLive; only the user's click
  // below raises an event, and it names the strip as sender, not the button.
  FStrip.UpdateLiveArchiveStatus(true);
  EXPECT_TRUE(FStrip.LiveButton()->isChecked());
  EXPECT_TRUE(FCalls.isEmpty());
  FStrip.ArchiveButton()->click();
  EXPECT_EQ(FCalls, QStringList{u"archive(strip)"_s});
}

TEST_F(ChartsInfoStatusPanel, FocusModeButton)
{
  FStrip.OnFocusMode = Record(u"focus"_s);
  // The argument is the present mode, while the picture and tip name what a click will do: in
  // focus mode the button offers the exit.
  FStrip.UpdateFocusModeButtonState(true);
  EXPECT_EQ(TChartsInfoStatusPanel::ImageNameOf(FStrip.FocusModeButton()), u"FOCUS_MODE_EXIT"_s);
  EXPECT_EQ(FStrip.FocusModeButton()->toolTip(), u"Exit Focus Mode (F11)"_s);
  FStrip.FocusModeButton()->click();
  EXPECT_EQ(FCalls, QStringList{u"focus(strip)"_s});
  FStrip.UpdateFocusModeButtonState(false);
  EXPECT_EQ(FStrip.FocusModeButton()->toolTip(), u"Enter Focus Mode (F11)"_s);
}

} // namespace

// A strip narrower than its line moves its tools, from the line's right end, into the overflow
// button's menu, keeps Apply and Discard whole, asks for no more than it is given, and takes the
// tools back as it widens; a tool chosen from the menu raises its event.
TEST_F(ChartsInfoStatusPanel, ToolsThatDoNotFitMoveIntoTheOverflowMenu)
{
  // Placed as a designer places it: the width of the pane it heads.
  QWidget pane;
  auto* column = new QVBoxLayout(&pane);
  column->setContentsMargins(0, 0, 0, 0);
  // The pane owns the layout and the strip, so both go when the pane leaves scope; the stretch
  // below takes the pane's spare height.
  auto* strip = new TChartsInfoStatusPanel(&pane);
  column->addWidget(strip);
  column->addStretch(1);
  strip->SetupControls();
  pane.resize(900, 60);
  pane.show();
  strip->OnToggleFilter = Record(u"filter"_s);
  strip->OnToggleSort = Record(u"sort"_s);
  strip->OnToggleProjection = Record(u"projection"_s);
  strip->OnApply = strip->OnDiscard = [](QObject*) {};
  strip->ApplyButton()->setText(u"Apply and Refresh Data"_s);
  strip->UpdateUIControlsLayout();
  strip->SetShowStatus(false);
  strip->UpdatePendingApplyStatus(u"pending"_s, true, true);
  EXPECT_TRUE(strip->OverflowedTools().isEmpty());
  EXPECT_TRUE(strip->OverflowButton()->isHidden());

  const QList<QToolButton*> tools{strip->ToggleFilterButton(), strip->ToggleSortButton(),
                                  strip->ToggleProjectionButton()};
  // The minimum width leaves the tools out, so adding the width of one tool makes room for about
  // one of the three and forces the others off the line.
  const int narrow = strip->minimumSizeHint().width() + tools.first()->sizeHint().width();
  ASSERT_LT(narrow, 900);
  pane.resize(narrow, 60);
  // Lets the layout requests that Qt posts be handled, so that the strip is read after it has
  // settled at its new width.
  QCoreApplication::processEvents();
  const QList<QToolButton*> overflowed = strip->OverflowedTools();
  ASSERT_FALSE(overflowed.isEmpty());
  // With two tools gone, mid(3 - 2) gives sort and projection, so this checks both which tools
  // left and that they keep the line's order.
  EXPECT_EQ(overflowed, tools.mid(tools.size() - overflowed.size())) << "tools leave from the line's right end";
  EXPECT_LE(strip->minimumSizeHint().width(), narrow);
  QList<QWidget*> shown{strip->OverflowButton(), strip->ApplyButton(), strip->DiscardButton()};
  for (QToolButton* tool : tools)
    if (!overflowed.contains(tool))
      shown.append(tool);
  for (QWidget* widget : shown) {
    // isVisible() stays true for a widget that is cut off by its parent's edge, so its rectangle
    // is also mapped to the strip and compared with the strip's own.
    const QRect inStrip(widget->mapTo(strip, QPoint(0, 0)), widget->size());
    const std::string name = widget->metaObject()->className() + (u" "_s + widget->objectName()).toStdString();
    EXPECT_TRUE(widget->isVisible()) << name;
    EXPECT_GE(widget->width(), widget->sizeHint().width()) << name << " in a strip " << strip->width() << " wide";
    EXPECT_TRUE(strip->rect().contains(inStrip)) << name;
  }

  QMenu* menu = strip->OverflowButton()->menu();
  ASSERT_TRUE(menu);
  // Raised by hand in place of popping the menu up, which gives the strip its chance to fill the
  // menu before the entries are read.
  emit menu->aboutToShow();
  ASSERT_EQ(menu->actions().size(), overflowed.size());
  // Tools leave from the right end, so projection is among them however many left, and it is the
  // last entry.
  EXPECT_EQ(menu->actions().last()->text(), u"Projection"_s);
  menu->actions().last()->trigger();
  EXPECT_EQ(FCalls, QStringList{u"projection(button)"_s});
  EXPECT_TRUE(strip->ToggleProjectionButton()->isChecked());

  pane.resize(900, 60);
  QCoreApplication::processEvents();
  EXPECT_TRUE(strip->OverflowedTools().isEmpty());
  EXPECT_TRUE(strip->OverflowButton()->isHidden());
}

// With a change pending on a strip too narrow for the tools and the captions of Apply and
// Discard, the two buttons show their pictures alone (their captions as tool tips) before any tool
// leaves the line; narrower still, the tool that is down stays on the line and the others leave.
// Wide again, the captions come back.
TEST_F(ChartsInfoStatusPanel, APendingChangeMakesApplyAndDiscardCompactBeforeATabLeavesAndTheOpenTabStays)
{
  // Drawn as the program draws them: by its style, its action buttons in their colour.
  ApplyLightStyle(false);
  QWidget pane;
  auto* column = new QVBoxLayout(&pane);
  column->setContentsMargins(0, 0, 0, 0);
  auto* strip = new TChartsInfoStatusPanel(&pane);
  column->addWidget(strip);
  column->addStretch(1);
  strip->SetupControls();
  pane.resize(1200, 60);
  pane.show();
  strip->OnToggleFilter = strip->OnToggleSort = strip->OnToggleProjection = [](QObject*) {};
  strip->OnApply = strip->OnDiscard = strip->OnRefresh = [](QObject*) {};
  strip->ApplyButton()->setText(u"Apply and Refresh Data"_s);
  strip->UpdateUIControlsLayout();
  strip->SetShowStatus(false);
  QToolButton* projection = strip->ToggleProjectionButton();
  // Projection is the last tool on the line and would be the first to leave by the usual order, so
  // its staying shows that the checked tool is exempt.
  projection->click();
  ASSERT_TRUE(projection->isChecked());
  const QList<QToolButton*> tools{strip->ToggleFilterButton(), strip->ToggleSortButton(), projection};
  int toolsWidth = 0;
  for (const QToolButton* tool : tools)
    toolsWidth += tool->sizeHint().width();
  strip->UpdatePendingApplyStatus(u"pending"_s, true, true);
  QCoreApplication::processEvents();
  // The two widths below must be measured while the captions show; compact buttons would make the
  // first case's width too small.
  ASSERT_FALSE(strip->PendingButtonsCompact());
  const int wholeApply = strip->ApplyButton()->width(), wholeDiscard = strip->DiscardButton()->width();

  const auto onLine = [&](QWidget* widget) {
    return widget->isVisible() && strip->rect().contains(QRect(widget->mapTo(strip, QPoint(0, 0)), widget->size()));
  };
  struct TCase {
    const char* Name;
    int Width;
    bool Compact;
    QList<QToolButton*> Overflowed;
  };
  // The width of the line with all three tools but with Apply and Discard as pictures alone.
  const int compactLine = strip->minimumSizeHint().width() + toolsWidth;
  // The first width lies a quarter of the captioned buttons' widths above the compact line: with
  // buttons of 200 and 80 it adds 70, enough for every tool but not for the captions. The second
  // has room for projection only, so filter and sort leave.
  const TCase cases[] = {
    {"a little short of the whole line", compactLine + (wholeApply + wholeDiscard) / 4, true, {}},
    {"room for one tool", strip->minimumSizeHint().width() + projection->sizeHint().width(), true,
     {tools[0], tools[1]}},
    {"wide", 1200, false, {}},
  };
  // The cases run in order on one strip, so the last one also proves that the captions and the
  // tools return after the narrowest width.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    pane.resize(c.Width, 60);
    QCoreApplication::processEvents();
    EXPECT_EQ(strip->PendingButtonsCompact(), c.Compact) << "strip " << strip->width();
    EXPECT_EQ(strip->OverflowedTools(), c.Overflowed) << "strip " << strip->width();
    EXPECT_TRUE(onLine(projection)) << "the open tab";
    for (QPushButton* button : {strip->ApplyButton(), strip->DiscardButton()}) {
      EXPECT_TRUE(onLine(button)) << button->toolTip().toStdString();
      EXPECT_GE(button->width(), button->sizeHint().width());
    }
    const QString caption = c.Compact ? strip->ApplyButton()->toolTip() : strip->ApplyButton()->text();
    EXPECT_EQ(caption, u"Apply and Refresh Data"_s);
    EXPECT_EQ(c.Compact ? strip->DiscardButton()->toolTip() : strip->DiscardButton()->text(), u"Discard"_s);
    EXPECT_EQ(strip->ApplyButton()->icon().isNull(), !c.Compact);
    // What the face shows: its caption or its picture, apart from the face's colour.
    for (QPushButton* button : {strip->ApplyButton(), strip->DiscardButton()}) {
      const QImage face = button->grab().toImage();
      // The pixel just inside the corner stands for the face's colour. Only clearly lighter pixels
      // count as a mark: on a face of grey 100 a pixel needs at least 161, so a dark caption or
      // picture would not pass.
      const QColor back = face.pixelColor(1, 1);
      int marked = 0;
      for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x)
          marked += qGray(face.pixel(x, y)) > qGray(back.rgb()) + 60;
      EXPECT_GT(marked, 0) << button->toolTip().toStdString() << " shows a bare face";
    }
  }
}
