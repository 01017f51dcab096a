// The cloud service as it runs for trying the program by hand (deverir-cloud-test-service), met
// through the real client and the start page: what a user does there shows as the service records
// it.
#include "CloudStartPageFixture.h"

#include "cloud/DeverirSyncActivityLog.h"
#include "cloud/DeverirSyncActivityLogActivityFrame.h"
#include "shell/StartupScreenFrame.h"
#include "workspace/WorkspaceWindowActions.h"

#include "cloud/EngineCloudActivities.h"

#include "support/CloudTourService.h"
#include "support/UserInput.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTextDocument>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Runs the start page against a pre-filled cloud service and checks that a rename made there
// reaches the service and comes back in the project's activity log. SetUp fills the service before
// the main form exists and keeps the password it returns; the sign-in helper then uses it to bring
// up the cloud list. Select and RowNamed find rows by their shown text, polling because the list
// fills while events are served.
class CloudTourService : public TCloudStartPageFixture {
protected:
  void SetUp() override
  {
    TCloudStartPageFixture::SetUp();
    if (HasFatalFailure())
      return;
    // A short poll interval lets a new log entry show within a wait; TearDown sets 15000 again,
    // since the value outlives the fixture.
    Engine::SetCloudActivityPollMilliseconds(30);
    FPassword = FillCloudTourService(FService, SamplePath());
    UseCloudService();
  }
  void TearDown() override
  {
    // The base stops the activity watches first, so none is running when the interval changes.
    TCloudStartPageFixture::TearDown();
    Engine::SetCloudActivityPollMilliseconds(15000);
  }

  // Signed in as the project's owner, the start page's cloud view in its detail list.
  TStartupScreenFrame* SignInAndShowTheCloudView()
  {
    FWindow = OpenStartupWorkspaceForm();
    if (!FWindow)
      return nullptr;
    FWindow->resize(1200, 800);
    FWindow->show();
    QAction* open = FindWindowAction(FWindow, TWindowAction::acOpenCloudWorkspace);
    // Must be armed before the trigger, as the handler acts on the next manager that opens.
    SignInInTheNextManager(u"user@example.com"_s, FPassword);
    open->trigger();
    open->trigger();
    TStartupScreenFrame* page = FWindow->StartPage();
    if (page)
      page->showListView();
    return page;
  }
  static QAbstractItemView* View(TStartupScreenFrame* page)
  {
    return qobject_cast<QAbstractItemView*>(page->VisibleListControl());
  }
  static QModelIndex RowNamed(TStartupScreenFrame* page, const QString& name)
  {
    QAbstractItemView* view = View(page);
    // A missing view or model ends the loop at once and gives an invalid index, which Select takes
    // as "not there yet".
    for (int row = 0; view && view->model() && row < view->model()->rowCount(); ++row)
      if (view->model()->index(row, 0).data().toString() == name)
        return view->model()->index(row, 0);
    return {};
  }
  static bool Select(TStartupScreenFrame* page, const QString& name)
  {
    if (!WaitUntil([&] { return RowNamed(page, name).isValid(); }))
      return false;
    // The row is looked up afresh for the click, so no index is held across the wait.
    QTest::mouseClick(View(page)->viewport(), Qt::LeftButton, {}, View(page)->visualRect(RowNamed(page, name)).center());
    return true;
  }
  static QString FirstSentence(TDeverirSyncActivityLogActivityFrame* list)
  {
    if (list->EntryCount() == 0)
      return QString();
    // Entries are HTML; the document strips the markup so that the bare sentence can be compared.
    QTextDocument document;
    document.setHtml(list->Entry(0).Html);
    return document.toPlainText();
  }

  QString FPassword;
};

// The workspace renamed on the start page: the project's log tells who changed it and names it
// by its new name.
TEST_F(CloudTourService, ARenamedWorkspaceShowsByItsNewNameInTheProjectLog)
{
  TStartupScreenFrame* page = SignInAndShowTheCloudView();
  ASSERT_TRUE(page);
  ASSERT_TRUE(Select(page, u"Sales Team"_s));
  ClickMiddle(page->findChild<QToolButton*>(u"imInformationProject"_s));
  TDeverirSyncActivityLogActivityFrame* list = page->ProjectActivityLog()->ProjectActivityFrame();
  ASSERT_TRUE(WaitUntil([&] { return list->EntryCount() == 8; })) << list->EntryCount();
  EXPECT_EQ(FirstSentence(list), u"Eda Editor edited Regional Sales"_s);

  QTest::keyClick(View(page), Qt::Key_Return);
  ASSERT_TRUE(Select(page, u"Regional Sales"_s));
  FWindow->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow));
  ASSERT_TRUE(page->RunPopupMenuItem(u"Rename"_s));
  QLineEdit* editor = nullptr;
  // The editor is searched for on every pass, because it becomes a child of the viewport only once
  // renaming starts.
  ASSERT_TRUE(WaitUntil([&] {
    editor = View(page)->viewport()->findChild<QLineEdit*>();
    return editor && editor->isVisible();
  }));
  editor->selectAll();
  QTest::keyClicks(editor, u"North Sales"_s);
  QTest::keyClick(editor, Qt::Key_Return);
  // Waits for the service's own record, so the log is checked after the rename has arrived there.
  ASSERT_TRUE(WaitUntil([&] { return FService.Project(FService.Projects().first().ProjectUuid).Objects.first().Name ==
                                     u"North Sales"_s; }));

  list = page->ProjectActivityLog()->ProjectActivityFrame();
  // The 8 entries from before plus the rename make 9, and the new one stands at index 0.
  EXPECT_TRUE(WaitUntil([&] { return list->EntryCount() == 9; })) << list->EntryCount();
  EXPECT_EQ(FirstSentence(list), u"Test User updated North Sales"_s);
}

} // namespace
