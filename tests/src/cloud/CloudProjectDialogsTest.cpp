// The entry functions the cloud manager and the start page call: each opens its dialog modally
// over the owner and gives back what the user did there.
#include "CloudProjectFixture.h"

#include "cloud/CloudMembersForm.h"
#include "cloud/CloudMessageForm.h"
#include "cloud/CloudProjectDialogs.h"
#include "cloud/CloudProjectForm.h"

#include "support/ModalDialogs.h"
#include "support/Waiting.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using CloudProjectDialogs = CloudProjectFixture;

// Runs three dialog entry functions in turn against the test cloud service. Each call blocks while
// its dialog is open, so the user's part is handed to OnModalDialog beforehand and the outcome is
// checked after the call returns. The project confirmed in the first part is the one whose members
// are opened in the second.
TEST_F(CloudProjectDialogs, EachEntryOpensItsDialogAndGivesBackWhatTheUserDid)
{
  SignIn(FOwner.UserId, true);
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "OK" : "Cancel");
    OnModalDialog<TDeverirSyncManageProjectForm>([confirm](TDeverirSyncManageProjectForm& form) {
      QTest::keyClicks(form.edProjectName, u"Sales"_s);
      QTest::mouseClick(confirm ? form.btOK : form.btCancel, Qt::LeftButton);
      ServeMainThreadUntil([&] { return !form.isVisible(); });
    });
    const std::optional<TCloudProjectInfo> project = ExecCloudNewProjectDialog(nullptr, FCloud);
    EXPECT_EQ(project.has_value(), confirm);
    // Cancel has to come first: the count is 0 after it and 1 after OK. In the other order the
    // project made by OK would still be there when Cancel expects 0.
    EXPECT_EQ(FService.Projects().size(), confirm ? 1 : 0);
  }
  const TCloudTestProject created = FService.Projects().first();
  const TCloudProjectInfo project{created.ProjectUuid, created.Name, created.OwnerUuid, CloudProjectRightsFull};

  // Opened to add, the members dialog of the public cloud opens its addresses once loaded.
  bool adding = false;
  OnModalDialog<TDeverirSyncManageProjectMembersForm>([&adding](TDeverirSyncManageProjectMembersForm& form) {
    adding = ServeMainThreadUntil([&] { return form.FEEMembersInfo->isVisible(); });
    EXPECT_EQ(form.Mode(), fmAdd);
    // The first Close only leaves the address entry and brings the add button back; the second one
    // ends the dialog.
    QTest::mouseClick(form.btClose, Qt::LeftButton);
    ServeMainThreadUntil([&] { return form.btAddMembers->isVisible(); });
    QTest::mouseClick(form.btClose, Qt::LeftButton);
  });
  ExecCloudProjectMembersDialog(nullptr, FCloud, project, true);
  EXPECT_TRUE(adding);

  QString shown;
  OnModalDialog<TCloudMessageForm>([&shown](TCloudMessageForm& form) {
    shown = form.windowTitle() + u": "_s + form.meGeneral->toPlainText();
    form.close();
  });
  ExecCloudMessageWindow(nullptr, FCloud, u"Team Cloud"_s, TCloudMessageKind::LastUploadResult);
  // No upload has run in this test, so nothing follows the colon after the window title.
  EXPECT_EQ(shown, u"Team Cloud - Last Upload Result: "_s);
}

} // namespace
