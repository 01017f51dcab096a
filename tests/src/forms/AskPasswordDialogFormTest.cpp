// The ask-password dialog as the core library reaches it: records in, typed values written
// into the library's buffers on OK, nothing on Cancel.
#include "forms/AskPasswordDialogForm.h"
#include "forms/AskPasswordPanel.h"

#include "engine/LibCC.h"
#include "theme/ThemedButton.h"
#include "theme/ThemedControls.h"

#include "support/FacadeContext.h"
#include "support/ModalDialogs.h"

#include <QLineEdit>
#include <QTest>

#include <array>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

using TBuffer = std::array<char, CC_CALLBACK_TEXT_CAPACITY>;

// One login record with its buffers, as the core library hands it over.
struct TLogin {
  // The braces zero the buffers, so each starts as an empty string. Info points into these arrays,
  // so a TLogin must not be copied: the copy's record would still write into the original's
  // buffers.
  TBuffer User{}, Password{}, NewPassword{};
  STAskPasswordDialogPasswordInfo Info{};
  TLogin()
  {
    Info.loginType = 1;
    Info.hostTitle = "Host";
    Info.hostValue = "db.example.org:5432";
    Info.usernameTitle = "User Name";
    std::strcpy(User.data(), "alice");
    // Used in both directions: it supplies the name shown, and receives the edited one when
    // editing is allowed.
    Info.usernameValue = User.data();
    Info.passwordTitle = "Password";
    Info.passwordValue = Password.data();
  }
};

// Calls the callback directly with records built here. A test adds its logins, registers with
// OnModalDialog what to do in the dialog, and only then calls Ask, which returns once the dialog
// has closed.
class AskPasswordDialog : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FContext.IsOpen());
    FVector = LibCC::ptrVectorCreate();
    FGeneral.dialogTitle = "Connection Password";
    FGeneral.dialogTopMessage = "sales";
    FGeneral.savePasswords = &FSave;
  }
  void TearDown() override { LibCC::ptrVectorFree(FVector); }
  // The vector stores the address of the record as a handle, not the record itself, so the login
  // has to live until Ask has returned.
  void Add(TLogin& login) { LibCC::ptrVectorAppend(FVector, reinterpret_cast<TDeverirHandle>(&login.Info)); }
  bool Ask() { return AskPasswordCallback(&FGeneral, FVector); }

  TFacadeContext FContext;
  TDeverirHandle FVector = 0;
  // Target of FGeneral.savePasswords; starting at 0 lets a test see whether it was written.
  uint8_t FSave = 0;
  // Zeroed, so whatever SetUp leaves out is off or null, among them allowUsernameInput.
  STAskPasswordDialogGeneralInfo FGeneral{};
};

TEST_F(AskPasswordDialog, NilRecordsAreDeclinedAtOnce)
{
  // No handler is registered here: a missing record must give false without a dialog being opened.
  EXPECT_FALSE(AskPasswordCallback(nullptr, FVector));
  EXPECT_FALSE(AskPasswordCallback(&FGeneral, 0));
}

TEST_F(AskPasswordDialog, OneLoginShowsItsRowsAndOKWritesThePasswordAndTheSaveFlag)
{
  TLogin login;
  Add(login);
  OnModalDialog<TAskPasswordDialogForm>([&](TAskPasswordDialogForm& dialog) {
    EXPECT_EQ(dialog.windowTitle(), u"Connection Password"_s);
    EXPECT_EQ(dialog.laDescription->text(), u"sales"_s);
    ASSERT_EQ(dialog.AskPasswordPanelList().size(), 1);
    TAskPasswordPanel* panel = dialog.AskPasswordPanelList().first();
    // The record says "Host"; the panel adds the colon itself.
    EXPECT_EQ(panel->laHostTitle->text(), u"Host:"_s);
    EXPECT_EQ(panel->laHostValue->text(), u"db.example.org:5432"_s);
    EXPECT_EQ(panel->laUsernameValue->text(), u"alice"_s);
    EXPECT_TRUE(panel->edUsernameValue->isHidden()) << "the user name is not editable";
    EXPECT_EQ(panel->laPasswordTitle->text(), u"Password:"_s);
    EXPECT_EQ(panel->edPasswordValue->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(panel->edPasswordValue->hasFocus());
    // Host, user name and password make three rows of 26 plus 4, which is 82 pixels at a scale of
    // 1. The parts are scaled one by one so that rounding agrees with the layout.
    EXPECT_EQ(panel->height(), dialog.GetScaledValue(4) + 3 * dialog.GetScaledValue(26));
    EXPECT_EQ(dialog.ckSavePassword->text(), u"Save password"_s);
    EXPECT_EQ(dialog.ckSavePassword->x(), dialog.GetScaledValue(24 + 180));
    EXPECT_EQ(dialog.btOK->text(), u"OK"_s);
    EXPECT_EQ(dialog.btCancel->text(), u"Cancel"_s);
    QTest::keyClicks(panel->edPasswordValue, u"s3cret"_s);
    // Inserted as text at the caret rather than as key presses; the accented letter checks that
    // the value reaches the buffer as UTF-8.
    panel->edPasswordValue->insert(u" é"_s);
    dialog.ckSavePassword->setChecked(true);
    dialog.btOK->click();
  });
  EXPECT_TRUE(Ask());
  EXPECT_STREQ(login.Password.data(), "s3cret é");
  // The name was not editable, so its buffer keeps the original text.
  EXPECT_STREQ(login.User.data(), "alice");
  EXPECT_EQ(FSave, 1);
}

TEST_F(AskPasswordDialog, AnEditableUserNameIsWrittenBackToo)
{
  TLogin login;
  Add(login);
  FGeneral.allowUsernameInput = 1;
  // With no flag to write to, the check box has no purpose and must be hidden.
  FGeneral.savePasswords = nullptr;
  OnModalDialog<TAskPasswordDialogForm>([&](TAskPasswordDialogForm& dialog) {
    TAskPasswordPanel* panel = dialog.AskPasswordPanelList().first();
    EXPECT_TRUE(dialog.ckSavePassword->isHidden());
    ASSERT_FALSE(panel->edUsernameValue->isHidden());
    panel->edUsernameValue->setText(u"bob"_s);
    panel->edPasswordValue->setText(u"pw"_s);
    dialog.btOK->click();
  });
  EXPECT_TRUE(Ask());
  EXPECT_STREQ(login.User.data(), "bob");
  EXPECT_STREQ(login.Password.data(), "pw");
}

TEST_F(AskPasswordDialog, CancelWritesNothing)
{
  TLogin login;
  // A preset value tells an untouched buffer from one overwritten with an empty string.
  std::strcpy(login.Password.data(), "kept");
  Add(login);
  OnModalDialog<TAskPasswordDialogForm>([&](TAskPasswordDialogForm& dialog) {
    dialog.AskPasswordPanelList().first()->edPasswordValue->setText(u"typed"_s);
    // Ticked on purpose, so that the flag staying 0 shows that Cancel drops this choice too.
    dialog.ckSavePassword->setChecked(true);
    dialog.btCancel->click();
  });
  EXPECT_FALSE(Ask());
  EXPECT_STREQ(login.Password.data(), "kept");
  EXPECT_EQ(FSave, 0);
}

TEST_F(AskPasswordDialog, TwoLoginsStackAndSaveInThePlural)
{
  TLogin first, second;
  Add(first);
  Add(second);
  OnModalDialog<TAskPasswordDialogForm>([&](TAskPasswordDialogForm& dialog) {
    const auto& panels = dialog.AskPasswordPanelList();
    ASSERT_EQ(panels.size(), 2);
    // The second panel starts 32 scaled pixels below the bottom of the first.
    EXPECT_EQ(panels[1]->y(), panels[0]->y() + panels[0]->height() + dialog.GetScaledValue(32));
    EXPECT_EQ(dialog.ckSavePassword->text(), u"Save passwords"_s);
    // With several logins the check box stands at the left margin of 24, not at 24 + 180 as with
    // one.
    EXPECT_EQ(dialog.ckSavePassword->x(), dialog.GetScaledValue(24));
    EXPECT_EQ(dialog.btOK->y(),
              dialog.ckSavePassword->y() + dialog.ckSavePassword->height() + dialog.GetScaledValue(16));
    dialog.btCancel->click();
  });
  EXPECT_FALSE(Ask());
}

TEST_F(AskPasswordDialog, ANewPasswordNeedsAMatchingConfirmation)
{
  TLogin login;
  // Supplying a title and buffer for a new password is what brings up the new and confirm fields.
  login.Info.newPasswordTitle = "New Password";
  login.Info.newPasswordValue = login.NewPassword.data();
  Add(login);
  OnModalDialog<TAskPasswordDialogForm>([&](TAskPasswordDialogForm& dialog) {
    TAskPasswordPanel* panel = dialog.AskPasswordPanelList().first();
    EXPECT_EQ(panel->laConfirmPasswordTitle->text(), u"Confirm Password:"_s);
    // Both fields are still empty, so being equal is not enough to enable OK.
    EXPECT_FALSE(dialog.btOK->isEnabled());
    panel->edNewPasswordValue->setText(u"Secret"_s);
    panel->edConfirmPasswordValue->setText(u"secret"_s);
    EXPECT_FALSE(dialog.btOK->isEnabled()) << "letter case counts";
    panel->edConfirmPasswordValue->setText(u"Secret"_s);
    EXPECT_TRUE(dialog.btOK->isEnabled());
    dialog.btOK->click();
  });
  EXPECT_TRUE(Ask());
  EXPECT_STREQ(login.NewPassword.data(), "Secret");
}

TEST_F(AskPasswordDialog, AValueLongerThanTheBufferIsCutOnACharacterBoundary)
{
  TLogin login;
  Add(login);
  OnModalDialog<TAskPasswordDialogForm>([&](TAskPasswordDialogForm& dialog) {
    // The letter takes two bytes in UTF-8, so this text needs twice the buffer's capacity.
    dialog.AskPasswordPanelList().first()->edPasswordValue->setText(QString(CC_CALLBACK_TEXT_CAPACITY, u'é'));
    dialog.btOK->click();
  });
  EXPECT_TRUE(Ask());
  const size_t length = std::strlen(login.Password.data());
  EXPECT_LT(length, size_t(CC_CALLBACK_TEXT_CAPACITY));
  // With a capacity of 256, for example, 255 bytes remain beside the terminator. The last whole
  // letter ends at 254, so an odd length would mean one was split.
  EXPECT_EQ(length % 2, 0u) << "no half of a two-byte character";
}

} // namespace
