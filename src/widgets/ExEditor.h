// The small editor that drops out of a grid cell or a value field to edit one field's value with a
// picker instead of typing: a set of allowed values, a date, a time, a date and time, a timestamp
// with fractional seconds and an optional time zone, or a server-side file reference. OK writes
// the picked value into the field as locale-independent text (ExEditorText.h) and lets the caller
// react; a text the field refuses keeps the editor open with the field's message shown. Losing
// the activation, Cancel or Esc close it without writing; every ending frees it.
//
// Main thread only.
#pragma once

#include "forms/PopupForm.h"
#include "widgets/ExEditorText.h"

#include <QLineEdit>
#include <QPointer>

#include <functional>

class QCalendarWidget;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QTimeEdit;
class TDeverirComboBox;

// The field OK writes into, owned by the caller and alive while the editor is.
class IExEditorField {
public:
  virtual ~IExEditorField() = default;
  // Puts the field's dataset into edit state when needed and sets the field's text; false with a
  // message for the user when the field refuses it.
  virtual bool SetAsString(const QString& text, QString& error) = 0;
};

class TExEditorForm : public TPopupForm {
  Q_OBJECT
public:
  explicit TExEditorForm(QWidget* owner);

  TExEditorType ExEditorType() const { return FExEditorType; }
  // Shows exactly the controls of the kind and sizes the editor for them.
  void SetExEditorType(TExEditorType value);

  IExEditorField* EditField() const { return FEditField; }
  void SetEditField(IExEditorField* field) { FEditField = field; }
  // Filled on OK with the database date expression of the picked date and time.
  void SetEditBox(QLineEdit* edit) { FEditBox = edit; }
  // Filled on OK with the plain date-time text.
  void SetEditBoxIsoTimeFormat(QLineEdit* edit) { FEditBoxIsoTimeFormat = edit; }
  TExEditorTimeParts& TimeParts() { return FTimeParts; }

  std::function<void(TExEditorForm* sender)> UpdateProcedure;
  std::function<void(TExEditorForm* sender)> OnExEditorCloseProcedure;
  std::function<void(IExEditorField* field, const QString& dir, const QString& filePath)> OnExEditorApplyForBFile;

  QListWidget* CheckListBox() const { return FCheckListBox; }
  QCalendarWidget* MonthCalendar() const { return FMonthCalendar; }
  QTimeEdit* DateTimePicker() const { return FDateTimePicker; }
  TDeverirComboBox* DirectoryCombo() const { return cbDirectory; }
  QLineEdit* FilePathEdit() const { return edFilePath; }
  QWidget* FilePanel() const { return FPanelBFile; }
  QWidget* ButtonPanel() const { return PanelButton; }
  QPushButton* OKButton() const { return btOK; }
  // The field's message after a refused write; hidden until then.
  QLabel* ErrorLabel() const { return FErrorLabel; }

  void Popup(int PosLeft, int PosTop) override;
  // Opens at that screen point under the cell: above it when there is no room below, its right
  // edge on the cell's when there is no room to the right.
  void Popup(int PosLeft, int PosTop, const QRect& ACellRect);

  void ApplyTheme() override;

  void btOKClick();
  void btCancelClick();

protected:
  // Enter answers OK, Esc closes.
  bool FormKeyDown(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void FormCreate();
  void CreateFilePanel();
  void CreateButtonPanel();
  void LayoutControls();
  bool HasCalendar() const;
  QString CheckedItemsText() const;
  void ShowWriteError(const QString& message);
  int ErrorHeight() const;

  QWidget* FPanelBFile = nullptr;
  QLabel* laDirectory = nullptr;
  QLabel* laFilePath = nullptr;
  TDeverirComboBox* cbDirectory = nullptr;
  QLineEdit* edFilePath = nullptr;
  QListWidget* FCheckListBox = nullptr;
  QCalendarWidget* FMonthCalendar = nullptr;
  QTimeEdit* FDateTimePicker = nullptr;
  QLabel* FErrorLabel = nullptr;
  QWidget* PanelButton = nullptr;
  QFrame* PanelSeparator = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

  TExEditorType FExEditorType = TExEditorType::eeSet;
  IExEditorField* FEditField = nullptr;
  QPointer<QLineEdit> FEditBox;
  QPointer<QLineEdit> FEditBoxIsoTimeFormat;
  TExEditorTimeParts FTimeParts;
};

// The same editor with a frame that resizes it, for the set and file kinds.
class TExEditorCanResizeForm : public TExEditorForm {
  Q_OBJECT
public:
  explicit TExEditorCanResizeForm(QWidget* owner);
};
