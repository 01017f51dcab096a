/*
 * Turns one login record into titled rows and reads the typed text back. The constructor creates
 * every control hidden, and PrepareShow shows just those the record calls for. That hidden flag is
 * then the shared mark of which fields are in use: WriteValue, ObtainDefaultActiveControl and
 * ValidatePasswords all go by it. The width, the record and the user name switch must be set
 * before PrepareShow, and ControlToObject is for after the user has confirmed.
 */
#include "forms/AskPasswordPanel.h"

#include "core/ColorRoutines.h"
#include "core/DeverirOptions.h"
#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedControls.h"
#include "forms/PasswordEdit.h"

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Both are unscaled; PrepareShow passes them through ScaleValue.
constexpr int ValueColumn = 180;
constexpr int FieldRowHeight = 26;

bool HasText(const char* text) { return text && text[0] != '\0'; }

// At most CC_CALLBACK_TEXT_CAPACITY - 1 bytes, cut on a UTF-8 character boundary, then a NUL.
void WriteValue(char* buffer, const QLineEdit* edit)
{
  // isHidden asks for the edit's own flag, not whether its window is on screen. A field that was
  // never shown leaves its buffer as it was.
  if (!buffer || edit->isHidden())
    return;
  QByteArray text = edit->text().toUtf8();
  qsizetype length = std::min<qsizetype>(text.size(), CC_CALLBACK_TEXT_CAPACITY - 1);
  // text[length] is the first byte left out. While it is a continuation byte the cut lies inside a
  // character, so it moves back. With room for 5 bytes, "abcdé" (6 bytes) is cut at 5, steps back
  // to 4 and yields "abcd".
  while (length > 0 && length < text.size() && (static_cast<uint8_t>(text[length]) & 0xC0) == 0x80)
    --length;
  std::memcpy(buffer, text.constData(), size_t(length));
  buffer[length] = '\0';
  // Overwrites this UTF-8 copy before its memory is released; the edit keeps its own text.
  text.fill('\0');
}

} // namespace

TAskPasswordPanel::TAskPasswordPanel(QWidget* owner) : QWidget(owner)
{
  const auto label = [this](const char* name) {
    auto* control = new TLabel(this);
    control->setObjectName(QString::fromLatin1(name));
    control->setTextFormat(Qt::PlainText);
    // An explicitly hidden child stays hidden when the panel is shown, so a row appears only if
    // PrepareShow shows it.
    control->hide();
    return control;
  };
  const auto edit = [this](const char* name, bool secret) {
    QLineEdit* control = new TButtonedEdit(this);
    control->setObjectName(QString::fromLatin1(name));
    control->hide();
    // Only secret edits report changes; they include the two that ValidatePasswords compares.
    if (secret) {
      SetupPasswordEdit(control);
      connect(control, &QLineEdit::textChanged, this, &TAskPasswordPanel::PasswordValueChange);
    }
    return control;
  };
  laHostTitle = label("laHostTitle");
  laHostValue = label("laHostValue");
  laUsernameTitle = label("laUsernameTitle");
  laUsernameValue = label("laUsernameValue");
  edUsernameValue = edit("edUsernameValue", false);
  laPasswordTitle = label("laPasswordTitle");
  edPasswordValue = edit("edPasswordValue", true);
  laKeyTitle = label("laKeyTitle");
  laKeyValue = label("laKeyValue");
  edKeyValue = edit("edKeyValue", false);
  laPassphraseTitle = label("laPassphraseTitle");
  edPassphraseValue = edit("edPassphraseValue", true);
  laNewPasswordTitle = label("laNewPasswordTitle");
  edNewPasswordValue = edit("edNewPasswordValue", true);
  laConfirmPasswordTitle = label("laConfirmPasswordTitle");
  edConfirmPasswordValue = edit("edConfirmPasswordValue", true);
  laNormalInputTitle = label("laNormalInputTitle");
  edNormalInputValue = edit("edNormalInputValue", false);
}

// Each row puts its title at x 0 and its value at valueLeft, then moves top by a fixed row height,
// whatever the height of the controls.
void TAskPasswordPanel::PrepareShow()
{
  const STAskPasswordDialogPasswordInfo* info = FPasswordInfoHandle;
  if (!info)
    return;
  const int valueLeft = ScaleValue(this, ValueColumn);
  int top = ScaleValue(this, 4);
  const auto title = [](TLabel* titleLabel, const char* text) {
    titleLabel->setText(QString::fromUtf8(text) + u":"_s);
  };
  const auto valueLabel = [&](TLabel* value, const char* text) {
    const QString full = QString::fromUtf8(text);
    const int room = width() - valueLeft;
    const int natural = value->fontMetrics().horizontalAdvance(full);
    // A value too wide for the column is shortened in the middle, keeping both ends readable, and
    // the tooltip carries the full text.
    if (natural > room) {
      value->setText(value->fontMetrics().elidedText(full, Qt::ElideMiddle, room));
      value->setToolTip(full);
      value->setGeometry(valueLeft, top, room, value->sizeHint().height());
    } else {
      value->setText(full);
      value->adjustSize();
      value->move(valueLeft, top);
    }
    value->show();
  };
  const auto editValue = [&](QLineEdit* edit, const char* text) {
    edit->setText(QString::fromUtf8(text));
    // The edit is raised by 4 so that its frame surrounds text level with the title. As top starts
    // at 4, an edit in the first row sits at y 0.
    edit->setGeometry(valueLeft, top - ScaleValue(this, 4), width() - valueLeft, edit->sizeHint().height());
    edit->show();
  };
  const auto placeTitle = [&](TLabel* titleLabel) {
    titleLabel->adjustSize();
    titleLabel->move(0, top);
    titleLabel->show();
  };
  const auto nextRow = [&] { top += ScaleValue(this, FieldRowHeight); };

  if (HasText(info->hostTitle)) {
    title(laHostTitle, info->hostTitle);
    placeTitle(laHostTitle);
    valueLabel(laHostValue, info->hostValue);
    nextRow();
  }
  if (HasText(info->usernameTitle)) {
    title(laUsernameTitle, info->usernameTitle);
    placeTitle(laUsernameTitle);
    // When input is not allowed the edit stays hidden, so ControlToObject leaves the user name
    // buffer untouched. The key row works the same way.
    if (FAllowUsernameInput)
      editValue(edUsernameValue, info->usernameValue);
    else
      valueLabel(laUsernameValue, info->usernameValue);
    nextRow();
  }
  // Here the pointers decide, not the text: an empty password buffer still gets an edit, because
  // it is where the answer goes.
  if (info->passwordTitle || info->passwordValue) {
    if (info->passwordTitle) {
      title(laPasswordTitle, info->passwordTitle);
      placeTitle(laPasswordTitle);
    }
    if (info->passwordValue)
      editValue(edPasswordValue, info->passwordValue);
    nextRow();
  }
  if (HasText(info->keyTitle)) {
    title(laKeyTitle, info->keyTitle);
    placeTitle(laKeyTitle);
    if (FAllowUsernameInput)
      editValue(edKeyValue, info->keyValue);
    else
      valueLabel(laKeyValue, info->keyValue);
    nextRow();
  }
  if (HasText(info->passphraseTitle)) {
    title(laPassphraseTitle, info->passphraseTitle);
    placeTitle(laPassphraseTitle);
    editValue(edPassphraseValue, info->passphraseValue);
    nextRow();
  }
  if (HasText(info->newPasswordTitle)) {
    title(laNewPasswordTitle, info->newPasswordTitle);
    placeTitle(laNewPasswordTitle);
    editValue(edNewPasswordValue, info->newPasswordValue);
    nextRow();
    laConfirmPasswordTitle->setText(Translate(u"Confirm Password"_s) + u":"_s);
    placeTitle(laConfirmPasswordTitle);
    // The confirmation has no buffer in the record and starts empty, so even a prefilled new
    // password must be retyped before OK is enabled.
    editValue(edConfirmPasswordValue, nullptr);
    nextRow();
  }
  if (info->normalInputTitle || info->normalInputValue) {
    if (info->normalInputTitle) {
      title(laNormalInputTitle, info->normalInputTitle);
      placeTitle(laNormalInputTitle);
    }
    if (info->normalInputValue)
      editValue(edNormalInputValue, info->normalInputValue);
    nextRow();
  }
  // Three rows, for example, give an unscaled height of 4 + 3 * 26 = 82.
  resize(width(), top);
  if (DeverirOptions.DeverirTheme == themeDark) {
    // A plain child widget does not paint its own Window colour unless this is set.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ColorRefToQColor(0x303030));
    setPalette(palette);
  }
}

void TAskPasswordPanel::ControlToObject()
{
  STAskPasswordDialogPasswordInfo* info = FPasswordInfoHandle;
  if (!info)
    return;
  WriteValue(info->usernameValue, edUsernameValue);
  WriteValue(info->passwordValue, edPasswordValue);
  WriteValue(info->keyValue, edKeyValue);
  WriteValue(info->passphraseValue, edPassphraseValue);
  WriteValue(info->newPasswordValue, edNewPasswordValue);
  WriteValue(info->normalInputValue, edNormalInputValue);
}

// The first shown edit in this order gets the focus. User name and key are not candidates even
// when editable, and the result is null if none of the four is shown.
QLineEdit* TAskPasswordPanel::ObtainDefaultActiveControl() const
{
  for (QLineEdit* edit : {edPasswordValue, edPassphraseValue, edNewPasswordValue, edNormalInputValue})
    if (!edit->isHidden())
      return edit;
  return nullptr;
}

// Has a say only when a new password is asked for; an empty ordinary password does not block OK.
// Two empty fields fail, and the comparison is case-sensitive: "abc" with "abC" fails.
bool TAskPasswordPanel::ValidatePasswords() const
{
  if (edNewPasswordValue->isHidden() || edConfirmPasswordValue->isHidden())
    return true;
  return !edNewPasswordValue->text().isEmpty() && edNewPasswordValue->text() == edConfirmPasswordValue->text();
}

void TAskPasswordPanel::PasswordValueChange()
{
  if (FOnPasswordChanged)
    FOnPasswordChanged(this);
}
