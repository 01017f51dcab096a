// The snippet designer on a project of a signed-in cloud account, against the tests' cloud service
// on loopback through the real client: a new snippet goes to the service when saved; a save the
// plan has no room for offers the upgrade page and keeps the dialog as it was; a conflict of the
// edited snippet with the service's version shows the conflict box and closes the dialog as saved.
#include "src/cloud/CloudFormsFixture.h"

#include "cloud/ResolveConflictDialogForm.h"
#include "editor/EEMemo.h"
#include "editor/SnippetDesignForm.h"
#include "forms/WDialogForm.h"

#include "sql/EngineServers.h"
#include "sql/EngineSnippets.h"
#include "store/EngineNotifications.h"
#include "store/EngineObjectStore.h"
#include "support/EditorLibrarySuite.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

class CloudSnippetDesign : public TEditorLibrarySuiteOf<CloudFormsFixture> {
protected:
  void SetUp() override
  {
    TEditorLibrarySuiteOf::SetUp();
    QDir(Engine::SnippetFolder()).removeRecursively();
    FSales = FService.AddProject(CloudUserId, u"Sales"_s);
    FCloud = CCDeverir->deverirSyncDefineCloudInstance(u"public"_s, FService.Address(), true);
    CCDeverir->deverirSyncSignIn(FCloud, CloudUserId, CloudPassword, nullptr);
    ASSERT_TRUE(SignedIn());
    ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, true, false, false, nullptr));
    for (const TDeverirHandle project : Engine::ReadChildren(FCloud, Engine::CloudProp::Children))
      if (Engine::ReadText(project, Engine::ProjectProp::CloudProjectUUID) == FSales)
        FProject = project;
    ASSERT_NE(FProject, 0u);
  }
  void TearDown() override
  {
    FForm.reset();
    FThreads.WaitThreadsTerminate();
    QDir(Engine::SnippetFolder()).removeRecursively();
    TEditorLibrarySuiteOf::TearDown();
  }

  // The designer of a new snippet of the project (object nil) or of one of its snippets, loaded.
  TSnippetDesignForm& Open(TDeverirHandle object)
  {
    FForm = std::make_unique<TSnippetDesignForm>();
    FForm->SetConnType(ccMYSQL);
    bool prepared = false;
    QObject::connect(FForm.get(), &TSnippetDesignForm::Prepared, [&] { prepared = true; });
    FForm->PrepareShowLibCC(object, FProject, false);
    FForm->show();
    EXPECT_TRUE(ServeMainThreadUntil([&] { return prepared; }));
    return *FForm;
  }
  // Types the name and the code as the user does, then saves; the core library's answer.
  int32_t TypeAndSave(TSnippetDesignForm& form, const QString& name)
  {
    form.edSnippetName->setFocus();
    form.edSnippetName->selectAll();
    QTest::keyClicks(form.edSnippetName, name);
    form.EEMemo_Code()->SetText("SELECT id FROM orders WHERE open = 1");
    int32_t result = -1;
    const QMetaObject::Connection finished =
      QObject::connect(&form, &TSnippetDesignForm::SaveFinished, [&](int32_t answer) { result = answer; });
    Click(form.btSave);
    EXPECT_TRUE(ServeMainThreadUntil([&] { return result >= 0; }));
    QObject::disconnect(finished);
    return result;
  }
  QStringList ServiceSnippets() const
  {
    QStringList names;
    for (const TCloudTestObject& object : FService.Project(FSales).Objects)
      if (object.Kind == u"snippet"_s)
        names.append(object.Name);
    return names;
  }
  TDeverirHandle ProjectSnippet(const QString& name) const
  {
    for (const TDeverirHandle snippet : Engine::ReadChildren(FProject, Engine::ProjectProp::Snippets))
      if (Engine::ReadText(snippet, Engine::SnippetProp::Name) == name)
        return snippet;
    return 0;
  }

  QString FSales;
  TDeverirHandle FCloud = 0;
  TDeverirHandle FProject = 0;
  std::unique_ptr<TSnippetDesignForm> FForm;
};

TEST_F(CloudSnippetDesign, ANewSnippetGoesToTheServiceAndAFullPlanOffersTheUpgradeOnce)
{
  TSnippetDesignForm& form = Open(0);
  FService.FailCall(TCloudFault::QuotaExceeded, u"POST"_s, u"/projects/"_s + FSales + u"/objects/upload"_s);
  QStringList seen;
  OnModalDialog<TWDialogForm>([&](TWDialogForm& box) {
    seen = {box.windowTitle(), box.laMessage->text(), box.btOK->text()};
    box.btCancel->click();
  });
  EXPECT_EQ(TypeAndSave(form, u"Open orders"_s), CC_DESIGN_FORM_SAVE_FAILED);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return !seen.isEmpty(); }));
  EXPECT_EQ(seen, (QStringList{u"Deverir Cloud"_s, u"The plan's storage is used up."_s, u"Upgrade"_s}));
  // Told once, by that box; nothing was kept anywhere and the dialog waits, still modified.
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u" | "_s).toStdString();
  EXPECT_TRUE(ServiceSnippets().isEmpty());
  EXPECT_EQ(ProjectSnippet(u"Open orders"_s), 0u);
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(form.windowTitle().startsWith(u"* "_s)) << form.windowTitle().toStdString();

  // With room again the same dialog saves: the service holds the snippet and the dialog closes.
  int32_t result = -1;
  QObject::connect(&form, &TSnippetDesignForm::SaveFinished, [&](int32_t answer) { result = answer; });
  Click(form.btSave);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return result >= 0; }));
  EXPECT_EQ(result, CC_DESIGN_FORM_SAVE_OK);
  EXPECT_EQ(ServiceSnippets(), QStringList{u"Open orders"_s});
  EXPECT_NE(ProjectSnippet(u"Open orders"_s), 0u);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u" | "_s).toStdString();
}

// A refusal of another kind is told in the error box and keeps the dialog; a quota refusal of a
// save of another cloud reaches no designer but its own.
TEST_F(CloudSnippetDesign, OtherRefusalsAreToldAsErrorsAndAnotherCloudsQuotaIsNotThisDialogs)
{
  TSnippetDesignForm& form = Open(0);
  FService.FailCall(TCloudFault::ServerError, u"POST"_s, u"/projects/"_s + FSales + u"/objects/upload"_s);
  EXPECT_EQ(TypeAndSave(form, u"Open orders"_s), CC_DESIGN_FORM_SAVE_FAILED);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return !FBoxes.isEmpty(); }));
  EXPECT_TRUE(FBoxes.join(u' ').contains(u"could not be saved to the project"_s)) << FBoxes.join(u" | "_s).toStdString();
  EXPECT_TRUE(ServiceSnippets().isEmpty());
  EXPECT_TRUE(form.isVisible());

  const QByteArray message = "The plan's storage is used up.";
  Engine::NotificationPostToContext(FContext.Handle(), "DeverirCloudSaveFileQuotaExceeded", FCloud,
                                    const_cast<char*>(message.constData()));
  FThreads.WaitThreadsTerminate();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no save of this dialog was running";
}

TEST_F(CloudSnippetDesign, AConflictOfTheEditedSnippetShowsTheConflictBoxAndClosesTheDialogAsSaved)
{
  ASSERT_EQ(TypeAndSave(Open(0), u"Open orders"_s), CC_DESIGN_FORM_SAVE_OK);
  const TDeverirHandle snippet = ProjectSnippet(u"Open orders"_s);
  ASSERT_NE(snippet, 0u);
  TSnippetDesignForm& form = Open(snippet);
  bool boxShown = false;
  OnModalDialog<TResolveConflictDialogForm>([&](TResolveConflictDialogForm& box) {
    boxShown = true;
    box.reject();
  });
  // A conflict of another object leaves this dialog alone.
  Engine::NotificationPostToContext(FContext.Handle(), "DeverirCloudSaveFileConflict", FProject, nullptr);
  Engine::NotificationPostToContext(FContext.Handle(), "DeverirCloudSaveFileConflict", snippet, nullptr);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return boxShown && !form.isVisible(); }));
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_TRUE(form.CanClose());
  EXPECT_FALSE(form.windowTitle().startsWith(u"* "_s));
}

} // namespace
