// The workspace window's bottom bars on their own: the reload bar asks for a reload through its
// signal and goes on dismissal, the compatibility bar follows the workspace's state, and the bar
// shown last stands on top; bars are made when first shown, in the theme applied before.
#include "workspace/ChartsWorkspaceBottomBars.h"

#include "support/PlatformStyle.h"
#include "theme/NotificationBar.h"
#include "theme/ThemedButton.h"

#include <QToolButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The panel at the top of the bars' area.
QWidget* TopPanel(QWidget& container) { return container.layout()->itemAt(0)->widget(); }

TEST(ChartsWorkspaceBottomBars, ReloadIsAskedForByASignalAndTheNewestBarStandsOnTop)
{
  QWidget container;
  TChartsWorkspaceBottomBars bars(&container);
  container.show();
  EXPECT_FALSE(bars.IsReloadBarShown());
  EXPECT_FALSE(bars.IsCompatibleBarShown());

  bars.ShowReloadBar();
  EXPECT_TRUE(bars.IsReloadBarShown());
  QSignalSpy reloads(&bars, &TChartsWorkspaceBottomBars::ReloadRequested);
  ASSERT_EQ(bars.ReloadBar()->Buttons().size(), 1);
  bars.ReloadBar()->Buttons().first()->click();
  EXPECT_EQ(reloads.size(), 1);
  // The window decides about the reload; the bar stays until it does or the user dismisses it.
  EXPECT_TRUE(bars.IsReloadBarShown());

  bars.ShowCompatibleState(true, u"Parts of this workspace need a newer version."_s);
  EXPECT_TRUE(bars.IsCompatibleBarShown());
  EXPECT_EQ(bars.CompatibleBar()->Message(), u"Parts of this workspace need a newer version."_s);
  EXPECT_EQ(TopPanel(container), bars.CompatibleBar()->parentWidget());
  bars.ShowReloadBar();
  EXPECT_EQ(TopPanel(container), bars.ReloadBar()->parentWidget());

  bars.ReloadBar()->DismissButton()->click();
  EXPECT_FALSE(bars.IsReloadBarShown());
  bars.ShowCompatibleState(false, QString());
  EXPECT_FALSE(bars.IsCompatibleBarShown());
  EXPECT_EQ(reloads.size(), 1);
}

// Each bar in the dark theme takes the same colours whether it was made before the theme was
// applied or after. The bars' own theming is measured: the program's style, which themes a bar
// when it is polished, is not installed.
TEST(ChartsWorkspaceBottomBars, BarsMadeAfterTheThemeWasAppliedTakeIt)
{
  const TPlatformStyle plainStyle;
  const auto colours = [](TNotificationBar* bar) { return std::pair(bar->BarColor(), bar->MessageColor()); };
  const std::function<TNotificationBar*(TChartsWorkspaceBottomBars&)> shows[] = {
    [](TChartsWorkspaceBottomBars& bars) {
      bars.ShowReloadBar();
      return bars.ReloadBar();
    },
    [](TChartsWorkspaceBottomBars& bars) {
      bars.ShowCompatibleState(true, u"Parts of this workspace need a newer version."_s);
      return bars.CompatibleBar();
    },
    [](TChartsWorkspaceBottomBars& bars) { return bars.SettingsBar(); }};
  for (const auto& show : shows) {
    QWidget early, late;
    TChartsWorkspaceBottomBars madeBefore(&early), madeAfter(&late);
    TNotificationBar* before = show(madeBefore);
    const auto light = colours(before);
    madeBefore.ApplyTheme(true);
    madeAfter.ApplyTheme(true);
    TNotificationBar* after = show(madeAfter);
    EXPECT_NE(colours(before), light);
    EXPECT_EQ(colours(after), colours(before));
  }
}

} // namespace
