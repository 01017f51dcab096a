/*
 * Edits a field's value in a popup whose controls depend on the editor type: a check list, a
 * calendar, a time picker or a directory and file pair. All controls are created once, and
 * SetExEditorType shows those that fit the type and sizes the form, after which LayoutControls
 * places everything. The type has to be set before Popup, because the placement uses the form's
 * current size. OK writes the value and closes, but a refused write keeps the form open with the
 * message shown above the buttons.
 */
#include "widgets/ExEditor.h"

#include "theme/ThemePalette.h"
#include "widgets/DeverirComboBox.h"

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTimeEdit>

#include <algorithm>

TExEditorForm::TExEditorForm(QWidget* owner) : TPopupForm(owner) { FormCreate(); }

// SetExEditorType comes last because it and LayoutControls use every control made here, including
// the error label and the button panel.
void TExEditorForm::FormCreate()
{
  resize(GetScaledValue(300), GetScaledValue(300));
  CreateFilePanel();
  FCheckListBox = new QListWidget(this);
  FCheckListBox->setFrameShape(QFrame::NoFrame);
  FMonthCalendar = new QCalendarWidget(this);
  FMonthCalendar->setSelectedDate(QDate::currentDate());
  FMonthCalendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  FDateTimePicker = new QTimeEdit(this);
  FDateTimePicker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  FErrorLabel = new QLabel(this);
  FErrorLabel->setWordWrap(true);
  // Plain text keeps a message that contains markup characters from being rendered as rich text.
  FErrorLabel->setTextFormat(Qt::PlainText);
  FErrorLabel->setMargin(GetScaledValue(4));
  // Hidden explicitly, so ErrorHeight gives 0 until a write fails.
  FErrorLabel->hide();
  CreateButtonPanel();
  SetExEditorType(TExEditorType::eeSet);
}

void TExEditorForm::CreateFilePanel()
{
  FPanelBFile = new QWidget(this);
  FPanelBFile->setAutoFillBackground(true);
  FPanelBFile->resize(GetScaledValue(308), GetScaledValue(57));
  laDirectory = new QLabel(tr("Directory"), FPanelBFile);
  laDirectory->move(GetScaledValue(8), GetScaledValue(8));
  laFilePath = new QLabel(tr("File"), FPanelBFile);
  laFilePath->move(GetScaledValue(8), GetScaledValue(32));
  cbDirectory = new TDeverirComboBox(FPanelBFile);
  edFilePath = new QLineEdit(FPanelBFile);
}

void TExEditorForm::CreateButtonPanel()
{
  PanelButton = new QWidget(this);
  PanelButton->setAutoFillBackground(true);
  PanelSeparator = new QFrame(PanelButton);
  SetPanelColor(PanelSeparator, GetShadowColor(clBtnFace, -25));
  btOK = new QPushButton(tr("OK"), PanelButton);
  btCancel = new QPushButton(tr("Cancel"), PanelButton);
  connect(btOK, &QPushButton::clicked, this, &TExEditorForm::btOKClick);
  connect(btCancel, &QPushButton::clicked, this, &TExEditorForm::btCancelClick);
}

bool TExEditorForm::HasCalendar() const
{
  return FExEditorType == TExEditorType::eeDate || FExEditorType == TExEditorType::eeDateTime ||
         FExEditorType == TExEditorType::eeTimestamp || FExEditorType == TExEditorType::eeTimestampTZ;
}

void TExEditorForm::SetExEditorType(TExEditorType value)
{
  FExEditorType = value;
  // True for date-time and both timestamp types. A time-only editor has no calendar, so the
  // picker's visibility tests for it separately.
  const bool withTime = FExEditorType != TExEditorType::eeDate && HasCalendar();
  FCheckListBox->setVisible(FExEditorType == TExEditorType::eeSet);
  FPanelBFile->setVisible(FExEditorType == TExEditorType::eeBFile);
  FMonthCalendar->setVisible(HasCalendar());
  FDateTimePicker->setVisible(withTime || FExEditorType == TExEditorType::eeTime);

  // The button panel's height: 8 above the buttons, 25 for a button and 8 below make 41 before
  // scaling. LayoutControls uses the same figure, so the two must change together.
  const int buttons = GetScaledValue(41);
  const QSize calendar = FMonthCalendar->minimumSizeHint().expandedTo(FMonthCalendar->sizeHint());
  const QSize picker = FDateTimePicker->sizeHint();
  switch (FExEditorType) {
  case TExEditorType::eeSet:
    resize(GetScaledValue(300), GetScaledValue(200));
    break;
  case TExEditorType::eeDate:
    resize(calendar.width(), calendar.height() + buttons);
    break;
  case TExEditorType::eeTime:
    // The time picker is as wide as the calendar.
    resize(calendar.width(), picker.height() + buttons);
    break;
  case TExEditorType::eeBFile:
    resize(GetScaledValue(300), FPanelBFile->height() + buttons);
    break;
  case TExEditorType::eeDateTime:
  case TExEditorType::eeTimestamp:
  case TExEditorType::eeTimestampTZ:
    // The 4 is the gap LayoutControls leaves between calendar and picker; without it the picker
    // would run into the button panel.
    resize(std::max(calendar.width(), picker.width()),
           GetScaledValue(4) + calendar.height() + picker.height() + buttons);
    break;
  }
  // Called directly because Qt holds back the resize event of a hidden widget until it is shown,
  // and sends none when the size stays the same.
  LayoutControls();
}

int TExEditorForm::ErrorHeight() const
{
  // isVisibleTo asks whether the label would show along with the form, so the height is right even
  // while the form itself is hidden. The height follows from wrapping the text at the form's
  // current width.
  return FErrorLabel->isVisibleTo(this) ? FErrorLabel->heightForWidth(width()) : 0;
}

// The kind's controls fill the area above the field's message and the button panel.
void TExEditorForm::LayoutControls()
{
  const int buttons = GetScaledValue(41);
  const int errorHeight = ErrorHeight();
  // Only the check list stretches to this height; the other controls keep their own. An unscaled
  // set editor 200 high leaves 200 - 41 = 159, and a message of 20 would leave 139. The lower
  // bound keeps a very small form from giving a negative height.
  const int contentHeight = std::max(0, height() - buttons - errorHeight);
  FCheckListBox->setGeometry(0, 0, width(), contentHeight);
  FPanelBFile->setGeometry(0, 0, width(), FPanelBFile->height());
  const int fieldLeft = GetScaledValue(96);
  // At an unscaled width of 300 the fields get 300 - 96 - 4 = 200; on a narrow form they stop
  // shrinking at 40.
  const int fieldWidth = std::max(GetScaledValue(40), width() - fieldLeft - GetScaledValue(4));
  cbDirectory->setGeometry(fieldLeft, GetScaledValue(4), fieldWidth, cbDirectory->sizeHint().height());
  edFilePath->setGeometry(fieldLeft, GetScaledValue(28), fieldWidth, edFilePath->sizeHint().height());
  const QSize calendar = FMonthCalendar->minimumSizeHint().expandedTo(FMonthCalendar->sizeHint());
  FMonthCalendar->setGeometry(0, 0, width(), calendar.height());
  const int pickerTop = HasCalendar() ? calendar.height() + GetScaledValue(4) : 0;
  FDateTimePicker->setGeometry(0, pickerTop, width(), FDateTimePicker->sizeHint().height());
  FErrorLabel->setGeometry(0, height() - buttons - errorHeight, width(), errorHeight);
  PanelButton->setGeometry(0, height() - buttons, width(), buttons);
  PanelSeparator->setGeometry(0, 0, width(), 1);
  const QSize button(GetScaledValue(75), GetScaledValue(25));
  // The buttons are placed from the right edge, Cancel first because OK is positioned from it. At
  // an unscaled width of 300, Cancel starts at 300 - 6 - 75 = 219 and OK at 219 - 6 - 75 = 138.
  btCancel->setGeometry(width() - GetScaledValue(6) - button.width(), GetScaledValue(8), button.width(),
                        button.height());
  btOK->setGeometry(btCancel->x() - GetScaledValue(6) - button.width(), GetScaledValue(8), button.width(),
                    button.height());
}

void TExEditorForm::resizeEvent(QResizeEvent* event)
{
  TPopupForm::resizeEvent(event);
  LayoutControls();
}

void TExEditorForm::ApplyTheme()
{
  TPopupForm::ApplyTheme();
  SetPanelColor(this, ThemeColor(TThemeColor::Window));
  SetPanelColor(FPanelBFile, ThemeColor(TThemeColor::Window));
  SetPanelColor(PanelButton, ThemeColor(TThemeColor::Form));
  SetTextColor(FErrorLabel, ThemeColor(TThemeColor::ExEditorErrorText));
}

// The null rectangle means there is no cell to place the editor against.
void TExEditorForm::Popup(int PosLeft, int PosTop) { Popup(PosLeft, PosTop, QRect()); }

void TExEditorForm::Popup(int PosLeft, int PosTop, const QRect& ACellRect)
{
  // screenAt gives null for a point outside every screen, so the primary screen stands in. If
  // there is none either, the work area is the form's own size at the requested point.
  const QScreen* screen = QGuiApplication::screenAt(QPoint(PosLeft, PosTop));
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  const QRect workArea = screen ? screen->availableGeometry() : QRect(PosLeft, PosTop, width(), height());
  move(ExEditorPlacement(workArea, size(), QPoint(PosLeft, PosTop), ACellRect));
  Show();
}

QString TExEditorForm::CheckedItemsText() const
{
  QStringList checked;
  for (int row = 0; row < FCheckListBox->count(); ++row)
    if (FCheckListBox->item(row)->checkState() == Qt::Checked)
      checked << FCheckListBox->item(row)->text();
  return ExEditorSetText(checked);
}

// Writes the field first and touches the edit boxes only after that. Without a field, only the
// boxes that are set receive text.
void TExEditorForm::btOKClick()
{
  const QDate date = FMonthCalendar->selectedDate();
  const QTime time = FDateTimePicker->time();
  if (FEditField) {
    if (FExEditorType == TExEditorType::eeBFile) {
      // A file value goes to the callback as directory and file name, not through SetAsString, so
      // no error text comes back here.
      if (OnExEditorApplyForBFile)
        OnExEditorApplyForBFile(FEditField, cbDirectory->currentText(), edFilePath->text());
    } else {
      const QString text = FExEditorType == TExEditorType::eeSet
                             ? CheckedItemsText()
                             : ExEditorValueText(FExEditorType, date, time, FTimeParts);
      QString error;
      if (!FEditField->SetAsString(text, error)) {
        ShowWriteError(error);
        // Leaving here keeps the form open with the user's input and skips the edit boxes and
        // UpdateProcedure.
        return;
      }
    }
  }
  // The date expression holds only the editor's own formatted date and time.
  const QString dateTime = ExEditorDateTimeText(date, time);
  if (FEditBox)
    FEditBox->setText(ExEditorToDateText(dateTime));
  if (FEditBoxIsoTimeFormat)
    FEditBoxIsoTimeFormat->setText(dateTime);
  // An accepted close runs OnExEditorCloseProcedure before UpdateProcedure. The form is still used
  // after close(), so the close procedure must not delete it directly.
  close();
  if (UpdateProcedure)
    UpdateProcedure(this);
}

void TExEditorForm::ShowWriteError(const QString& message)
{
  const bool wasShown = FErrorLabel->isVisibleTo(this);
  // The old height is measured before the text changes, so that a second failure replaces the
  // first message's space instead of adding to it. A form of 200 with a message of 20 becomes 220;
  // a next message of 35 makes it 220 + 35 - 20 = 235.
  const int before = ErrorHeight();
  FErrorLabel->setText(message.isEmpty() ? tr("The value could not be written.") : message);
  FErrorLabel->setToolTip(FErrorLabel->text());
  FErrorLabel->show();
  // The editor grows by the message so the picker keeps its room.
  resize(width(), height() + ErrorHeight() - (wasShown ? before : 0));
  LayoutControls();
}

void TExEditorForm::btCancelClick() { close(); }

// Return, keypad Enter and Escape act as the two buttons; true tells the caller that the key was
// used, even when the write failed.
bool TExEditorForm::FormKeyDown(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    btOKClick();
    return true;
  }
  if (event->key() == Qt::Key_Escape) {
    btCancelClick();
    return true;
  }
  return false;
}

void TExEditorForm::closeEvent(QCloseEvent* event)
{
  TPopupForm::closeEvent(event);
  // The base class may refuse the close, so the callback waits for an accepted event. It runs for
  // OK, Cancel and any other way of closing.
  if (event->isAccepted() && OnExEditorCloseProcedure)
    OnExEditorCloseProcedure(this);
}

// Differs from its base only in being resizable; resizeEvent lays the controls out again at each
// new size.
TExEditorCanResizeForm::TExEditorCanResizeForm(QWidget* owner) : TExEditorForm(owner) { SetResizable(true); }
