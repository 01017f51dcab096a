// More dialogs a new user meets, on the small screen of the SmallScreenDialogs run (800 x 500
// logical pixels at twice the density): each opens with its frame inside the screen's available
// area, centred, and with its buttons in view.
#include "chart/ChartsChartFieldRangeForm.h"
#include "controls/ControlFrame.h"
#include "forms/AgreementForm.h"
#include "forms/AskPasswordDialogForm.h"
#include "import/ImportCustomField.h"
#include "shell/ManageConnectionsForm.h"
#include "shell/ManageConnectionsHost.h"
#include "shell/NewConnectionPicker.h"
#include "startup/SplashForm.h"

#include "engine/LibCC.h"
#include "model/CMProjectObjectTypeRows.h"
#include "model/CMServerObjectTypeRows.h"
#include "model/CONotificationCenter.h"

#include "SavedConnectionsFixture.h"
#include "libs/engine/SavedConnections.h"
#include "support/FacadeContext.h"
#include "support/FakeConnectionEditor.h"
#include "support/ModalDialogs.h"
#include "support/SmallScreen.h"

#include <QScreen>
#include <QTest>

#include <array>
#include <cstring>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Answers every request with 0 or false and opens nothing, so the form can be laid out without a
// connection being made, edited or deleted.
class TSilentManageHost : public TManageConnectionsHost {
public:
  TDeverirHandle NewConnection(QWidget*, TDeverirHandle, TDeverirHandle) override { return 0; }
  bool EditConnection(QWidget*, TDeverirHandle) override { return false; }
  TDeverirHandle DuplicateConnection(QWidget*, TDeverirHandle, TDeverirHandle) override { return 0; }
  bool ConfirmDelete(QWidget*, const QString&) override { return false; }
  void ShowError(QWidget*, const QString&) override {}
  bool NewProject(QWidget*, TDeverirHandle) override { return false; }
  bool ConfirmCopy(QWidget*, const QString&, bool&) override { return false; }
};

// One login of the password box, as the core library hands it over.
struct TLogin {
  // Info points into these two arrays, so a login has to stay where it was built: a copy's
  // pointers would still lead to the original's buffers.
  std::array<char, CC_CALLBACK_TEXT_CAPACITY> User{}, Password{};
  STAskPasswordDialogPasswordInfo Info{};
  TLogin()
  {
    Info.loginType = 1;
    Info.hostTitle = "Host";
    Info.hostValue = "db.example.com:5432";
    Info.usernameTitle = "User Name";
    // Copied into the array because the value is handed over as a pointer to a buffer, unlike the
    // titles, which are literals.
    std::strcpy(User.data(), "user");
    Info.usernameValue = User.data();
    Info.passwordTitle = "Password";
    Info.passwordValue = Password.data();
  }
};

// Host and factory are members, so they outlive the dialogs, which are locals of the functions
// below. The base class supplies the project with the saved connections.
class NewUserDialogs : public TSavedConnectionsFixture {
protected:
  TSilentManageHost FHost;
  TFakeEditorFactory FEditors;
};

// The controls of a dialog that draws its own buttons lie inside it.
void ExpectShownWhole(QWidget* dialog, const QList<QWidget*>& controls)
{
  for (const QWidget* control : controls) {
    // Moves the control's rectangle into the dialog's coordinates, however deeply it is nested.
    // One that sticks out by a single pixel fails.
    const QRect shown(control->mapTo(dialog, QPoint(0, 0)), control->size());
    EXPECT_TRUE(dialog->rect().contains(shown)) << control->objectName().toStdString() << " inside";
  }
}

TEST_F(NewUserDialogs, OpensWithinASmallScreenAtTwiceTheDensity)
{
  // The sizes mean something only on that screen, so any other run skips the test instead of
  // passing it.
  if (!OnSmallScreen())
    GTEST_SKIP() << "runs in the SmallScreenDialogs run, on a small screen at twice the density";
  TSmallScreenOwner owner;
  // Each entry builds its dialog only when Open is called and destroys it on return, so there is
  // one at a time and none covers another.
  const struct {
    const char* What;
    std::function<void()> Open;
  } dialogs[] = {
    {"new connection picker",
     [&] {
       TConnectionDialogForm picker(FEditors, &owner);
       picker.PrepareShow();
       ExpectFitsTheSmallScreen(&picker, "picker");
     }},
    {"manage connections",
     [&] {
       TManageConnectionsForm form(FHost, FConnections.Project(), &owner);
       form.PrepareShow(0, false, false);
       ExpectFitsTheSmallScreen(&form, "manage connections");
     }},
    {"agreement",
     [&] {
       TAgreementForm form(&owner);
       // Set before PrepareShow, which takes no argument for the kind of agreement.
       form.AgreementType = atAIAssistant;
       form.PrepareShow();
       ExpectFitsTheSmallScreen(&form, "agreement");
       ExpectShownWhole(&form, {form.AgreeBox(), form.OKContainer(), form.CancelLabel(), form.Terms()});
       // Guards against a terms box squeezed to almost nothing: with a line height of 16 it has to
       // be taller than 48.
       EXPECT_GT(form.Terms()->height(), form.Terms()->fontMetrics().height() * 3) << "room to read the terms";
     }},
    {"password box",
     [&] {
       // Two logins make the box taller than one would, which is the harder case for a low screen.
       TLogin first, second;
       const TDeverirHandle logins = LibCC::ptrVectorCreate();
       // The list holds the addresses of the Info structures as handles, so both logins have to
       // live until the callback has returned.
       LibCC::ptrVectorAppend(logins, reinterpret_cast<TDeverirHandle>(&first.Info));
       LibCC::ptrVectorAppend(logins, reinterpret_cast<TDeverirHandle>(&second.Info));
       uint8_t save = 0;
       STAskPasswordDialogGeneralInfo general{};
       general.dialogTitle = "Connection Password";
       general.dialogTopMessage = "sales";
       general.savePasswords = &save;
       // Has to be set up before the callback below, which does not return until its modal box is
       // closed. The handler measures the box and then rejects it.
       OnModalDialog<TAskPasswordDialogForm>([](TAskPasswordDialogForm& box) {
         ExpectFitsTheSmallScreen(&box, "password box");
         box.reject();
       });
       // False is the answer to the rejected box.
       EXPECT_FALSE(AskPasswordCallback(&general, logins));
       // Only the list was allocated here; the logins are locals.
       LibCC::ptrVectorFree(logins);
     }},
    {"import custom field",
     [&] {
       TImportCustomField dialog(&owner);
       ExpectFitsTheSmallScreen(&dialog, "import custom field");
     }},
    {"range form",
     [&] {
       TChartsChartFieldRangeForm dialog(&owner);
       ExpectFitsTheSmallScreen(&dialog, "range form");
     }},
    {"splash",
     [&] {
       // The splash is built without an owner, unlike the dialogs above that are given one.
       TSplashForm splash;
       ExpectFitsTheSmallScreen(&splash, "splash");
     }},
  };
  for (const auto& each : dialogs) {
    // Adds the dialog's name to any failure inside, since all of them share this one test.
    SCOPED_TRACE(each.What);
    each.Open();
  }
}

} // namespace
