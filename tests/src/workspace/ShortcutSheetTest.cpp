// Help > Keyboard Shortcuts as the user meets it on each kind of tab: offered where the tab has a
// sheet (a dashboard's) and then showing that tab's keys in sections, not an empty card; and the
// same sheet over a dashboard's presentation.
#include "workspace/ChartsWorkspaceDesignForm.h"

#include "engine/CCDeverir.h"
#include "forms/ShortCutOverlay.h"
#include "theme/ProgramTabStrip.h"
#include "workspace/ChartsDashboardDesign.h"
#include "workspace/ChartsDashboardPresent.h"
#include "workspace/ChartsWorkspaceTabs.h"
#include "workspace/WorkspaceWindowActions.h"

#include "WorkspaceWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

class ShortcutSheet : public TWorkspaceWindowFixture {};

QStringList OverlayTexts(TShortCutOverlay* overlay)
{
  QStringList texts;
  for (const QLabel* label : overlay->findChildren<QLabel*>())
    texts << label->text();
  return texts;
}

} // namespace

TEST_F(ShortcutSheet, HelpShowsTheActiveTabsKeysWhereTheTabHasASheet)
{
  TChartsWorkspaceDesignForm* window = OpenSampleWithViews();
  window->resize(1600, 1000);
  ASSERT_NO_FATAL_FAILURE(ShowActive(window));
  const TDeverirHandle service = window->CSFormHandle();
  QAction* sheet = window->Action(TWindowAction::acShowShortcutsSheet);
  ASSERT_TRUE(sheet);

  struct TKind {
    const char* Name;
    std::function<void()> Open;
    bool Offered;
  };
  const std::vector<TKind> kinds{
    {"object list", [] {}, false},
    {"chart", [&] { window->OpenChartObject(CCDeverir->chartsWorkspaceFormObtainChart(service, 0)); }, false},
    {"data source",
     [&] { window->OpenDataSourceObject(CCDeverir->chartsWorkspaceFormObtainDataSource(service, 0, true)); }, false},
    {"dashboard", [&] { window->OpenDashboardObject(CCDeverir->chartsWorkspaceFormObtainDashboard(service, 0)); },
     true},
  };
  for (const TKind& kind : kinds) {
    SCOPED_TRACE(kind.Name);
    kind.Open();
    ASSERT_EQ(window->DesignTabs()->ActiveTab(), window->Tabs()->Count() - 1)
      << "the last tab opened is the active one";
    window->ActionMainMenuBarEnterMenuLoop();
    EXPECT_EQ(sheet->isVisible(), kind.Offered);
    if (!kind.Offered)
      continue;

    auto* designer = window->findChild<TChartsDashboardDesignForm*>();
    ASSERT_TRUE(designer);
    // The designer loads its sheet once its preparation on a worker is done, as a user sees it.
    ASSERT_TRUE(QTest::qWaitFor([designer] { return !designer->IsPreparing(); }, 20000));
    sheet->trigger();
    TShortCutOverlay* overlay = designer->ShortCutOverlay();
    ASSERT_TRUE(overlay);
    ASSERT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->window(), window) << "the sheet covers the window it was asked in";
    const QStringList texts = OverlayTexts(overlay);
    for (const QString& text : {u"Keyboard Shortcuts"_s, u"Dashboard"_s, u"Pages"_s, u"Text"_s, u"Presentation"_s,
                                u"Refresh Data"_s, u"Ctrl+R"_s, u"Present from Current Page"_s, u"Shift+F5"_s,
                                u"Finish Editing"_s, u"Ctrl+Enter"_s, u"End Presentation"_s, u"Editing"_s,
                                u"Delete Selected"_s, u"Delete"_s, u"Undo"_s, u"Ctrl+Z"_s, u"Paste"_s, u"Ctrl+V"_s})
      EXPECT_TRUE(texts.contains(text)) << text.toStdString();
    // The sections make the card taller than its title area alone.
    EXPECT_GT(overlay->Card()->height(), 200);
    QTest::keyClick(overlay, Qt::Key_Escape);
    EXPECT_FALSE(overlay->isVisible());
  }
}

// The presentation of a dashboard has the dashboard's sheet too: Ctrl+Shift+/ in the presenting
// window shows it over that window, and Help > Keyboard Shortcuts asked while that window has the
// focus shows the same sheet there.
TEST_F(ShortcutSheet, ThePresentationShowsTheDashboardsKeysOverItsWindow)
{
  TChartsWorkspaceDesignForm* window = OpenSampleWithViews();
  window->resize(1600, 1000);
  window->show();
  window->OpenDashboardObject(CCDeverir->chartsWorkspaceFormObtainDashboard(window->CSFormHandle(), 0));
  auto* designer = window->findChild<TChartsDashboardDesignForm*>();
  ASSERT_TRUE(designer);
  ASSERT_TRUE(QTest::qWaitFor([designer] { return !designer->IsPreparing(); }, 20000));
  designer->StartPresentation();
  const QPointer<TChartsDashboardPresentForm> present = ChartsDashboardPresentForm;
  ASSERT_TRUE(present);
  const auto endPresentation = qScopeGuard([present] { delete present.data(); });
  ASSERT_TRUE(QTest::qWaitFor([present] { return present && present->VFView(); }, 20000));
  ASSERT_NO_FATAL_FAILURE(Activate(present));

  const auto expectSheet = [&present](const char* how) {
    SCOPED_TRACE(how);
    TShortCutOverlay* overlay = present->ShortCutOverlay();
    ASSERT_TRUE(overlay);
    ASSERT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->window(), present.data()) << "the sheet covers the presenting window";
    const QStringList texts = OverlayTexts(overlay);
    for (const QString& text : {u"Keyboard Shortcuts"_s, u"Presentation"_s, u"End Presentation"_s})
      EXPECT_TRUE(texts.contains(text)) << text.toStdString();
    EXPECT_GT(overlay->Card()->height(), 200);
    QTest::keyClick(overlay, Qt::Key_Escape);
    EXPECT_FALSE(overlay->isVisible());
  };
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : present.data(), Qt::Key_Slash,
                  Qt::ControlModifier | Qt::ShiftModifier);
  expectSheet("Ctrl+Shift+/");
  ASSERT_TRUE(QTest::qWaitForWindowActive(present));
  window->Action(TWindowAction::acShowShortcutsSheet)->trigger();
  expectSheet("Help > Keyboard Shortcuts");
}
