// Which window the user finds in front with several windows of the program open: the one a
// cancelled connection dialog came from, and the one already showing a workspace asked for again.
#include "workspace/ChartsWorkspaceDesignForm.h"

#include "engine/CCConnType.h"
#include "engine/CCDeverir.h"
#include "shell/ConnectionDialogs.h"
#include "shell/ConnectionForm.h"
#include "workspace/WorkspaceWindowActions.h"

#include "WorkspaceWindowFixture.h"
#include "support/ConnectionDialogDriver.h"
#include "support/ModalDialogs.h"
#include "support/Waiting.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

class WorkspaceWindowFront : public TWorkspaceWindowFixture {
protected:
  // A window on its start page, shown.
  static TChartsWorkspaceDesignForm* NewStartWindow()
  {
    TChartsWorkspaceDesignForm* window = NewWindow();
    window->resize(1200, 800);
    window->show();
    return window;
  }
  static bool BecomesActive(QWidget* window)
  {
    return ProcessEventsUntil([window] { return QApplication::activeWindow() == window; }, 5000);
  }
  static int WorkspaceWindowCount()
  {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
      count += qobject_cast<TChartsWorkspaceDesignForm*>(widget) != nullptr;
    return count;
  }
};

} // namespace

// Cancel in the connection dialog a designer opened: the window system may hand the activation to
// any window of the program as the dialog goes (here the start page's), yet the workspace window
// the dialog came from is the one in front again.
TEST_F(WorkspaceWindowFront, CancelInTheConnectionDialogGivesTheActivationBackToItsWindow)
{
  TChartsWorkspaceDesignForm* startPage = NewStartWindow();
  TChartsWorkspaceDesignForm* window = NewStartWindow();
  OpenAndWait(window, SamplePath());
  ASSERT_NO_FATAL_FAILURE(Activate(window));
  const TDeverirHandle service = window->CSFormHandle();
  TDeverirHandle copy = 0;
  CCDeverir->chartsWorkspaceFormPrepareImportServer(service, ccSQLITE, 0, copy);
  ASSERT_TRUE(copy);

  bool cancelled = false;
  OnModalDialog<TConnectionForm>([&](TConnectionForm& dialog) {
    ASSERT_TRUE(ReadyConnectionDialog(&dialog));
    QObject::connect(&dialog, &QDialog::finished, startPage, [startPage] { startPage->activateWindow(); });
    auto* cancel = dialog.findChild<QPushButton*>(u"btCancel"_s);
    ASSERT_TRUE(cancel);
    cancel->click();
    cancelled = true;
  });
  EXPECT_EQ(ExecConnectionDialog(window->ListView(), ConnectionDialogRequestOf(copy, TConnectionDialogMode::Edit)), 0u);
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(BecomesActive(window)) << "active: "
                                     << (QApplication::activeWindow() == startPage ? "the start page" : "another");
  CCDeverir->chartsWorkspaceFormCancelImportServer(service, copy);
}

// Help > Sample Workspace where the sample's file is open, and Open of the sample's file where the
// sample is open: no second window on the workspace, the one showing it comes to the front.
TEST_F(WorkspaceWindowFront, TheSampleAskedForAgainBringsTheWindowShowingItToTheFront)
{
  const struct {
    const char* Name;
    std::function<void(TChartsWorkspaceDesignForm*)> OpenFirst, AskAgain;
  } cases[] = {
    {"the sample's file open, Help > Sample Workspace",
     [](TChartsWorkspaceDesignForm* window) { OpenAndWait(window, SamplePath()); },
     [](TChartsWorkspaceDesignForm* window) { window->Action(TWindowAction::acOpenSampleWorkspace)->trigger(); }},
    {"the sample open, Open of its file",
     [](TChartsWorkspaceDesignForm* window) {
       window->Action(TWindowAction::acOpenSampleWorkspace)->trigger();
       ASSERT_TRUE(WaitUntil([window] { return !window->IsPreparingWorkspace() && !window->IsStartPageShown(); }));
     },
     [](TChartsWorkspaceDesignForm* window) { window->OpenWorkspaceFile(SamplePath(), 0, false); }},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.Name);
    TChartsWorkspaceDesignForm* showing = NewStartWindow();
    each.OpenFirst(showing);
    TChartsWorkspaceDesignForm* other = NewStartWindow();
    ASSERT_NO_FATAL_FAILURE(Activate(other));
    const int windows = WorkspaceWindowCount();

    each.AskAgain(other);
    EXPECT_TRUE(BecomesActive(showing));
    EXPECT_TRUE(other->IsStartPageShown()) << "the start page stays as it was";
    EXPECT_FALSE(other->IsPreparingWorkspace());
    EXPECT_EQ(WorkspaceWindowCount(), windows) << "no window of its own";
    delete other;
    delete showing;
  }
}
