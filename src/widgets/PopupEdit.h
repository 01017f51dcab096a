// The popup editors: drop-downs with an OK/Cancel bar (TPopupEditForm) and the three kinds the
// forms open next to a control: one text line (TEditForm), a read-only text view with one button
// (TReadOnlyMemoForm), and a filterable list of text, title and separator rows from which one
// item is picked (TVirtualTreeForm). Enter answers OK, Esc closes. A popup of the kit switches on
// the editing controls it needs: a list, a calendar, a time picker or the grid of an index's
// fields with the buttons that move a field up and down.
//
// Main thread only.
#pragma once

#include "forms/PopupForm.h"

#include <QSize>

#include <functional>

class QCalendarWidget;
class QHBoxLayout;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTimeEdit;
class QToolButton;
class TIndexFieldsModel;
class QStandardItem;
class QStandardItemModel;
class QVBoxLayout;
class TVTFilterFrame;

class TPopupEditForm : public TPopupForm {
  Q_OBJECT
public:
  explicit TPopupEditForm(QWidget* owner);

  QWidget* PanelBottom() const { return FPanelBottom; }
  QPushButton* OKButton() const { return btOK; }
  QPushButton* CancelButton() const { return btCancel; }
  void ApplyTheme() override;
  void btCancelClick() { close(); }

  // The kit's controls, each made, shown and enabled on first use, above the button bar.
  // A release over an item of the list while one is selected answers OK.
  QListWidget* ListBox();
  QCalendarWidget* Calendar();
  QTimeEdit* TimePicker();
  // The grid of the index's fields, with the Up and Down buttons at the bar's left.
  QTableView* IndexFieldGrid();
  TIndexFieldsModel* IndexFields() const { return FIndexFields; }
  QToolButton* UpButton() const { return btUp; }
  QToolButton* DownButton() const { return btDown; }
  // Rows of the index-field grid are only those the caller gives; the user adds none.
  bool DisableInsert() const;
  void SetDisableInsert(bool value);
  // The grid's current field moves by delta when it can go the whole way; the cursor follows it.
  void MoveIndexField(int delta);

protected:
  // The editor's own controls go above the button bar.
  void AddEditor(QWidget* editor);
  // A control at the left end of the button bar.
  void AddToButtonBar(QWidget* widget);
  // Enter without Ctrl answers OK, Esc closes.
  bool FormKeyDown(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The index-field grid's Name column takes the width the others leave; no column is narrower
  // than 20 pixels.
  void resizeEvent(QResizeEvent* event) override;
  // The popup lies over other controls: its edge, a line of the theme's border colour around its
  // opaque background, tells where it ends.
  void paintEvent(QPaintEvent* event) override;

  QPushButton* btOK;
  QPushButton* btCancel;

private:
  void FitIndexFieldColumns();

  QVBoxLayout* FLayout;
  QHBoxLayout* FButtonBar;
  QWidget* FPanelBottom;
  QWidget* FPanelSeparator;
  QWidget* FPanelButton2;
  QToolButton* btUp;
  QToolButton* btDown;
  QListWidget* lbFields = nullptr;
  QCalendarWidget* mcValue = nullptr;
  QTimeEdit* tpValue = nullptr;
  QTableView* ngValue = nullptr;
  TIndexFieldsModel* FIndexFields;
};

class TPopupEditCanResizeForm : public TPopupEditForm {
  Q_OBJECT
public:
  explicit TPopupEditCanResizeForm(QWidget* owner);
};

class TEditForm : public TPopupEditCanResizeForm {
  Q_OBJECT
public:
  explicit TEditForm(QWidget* owner);
  QLineEdit* Edit() const { return edValue; }
  // The edit's text hint shows while it is empty, focused or not.
  void SetTextHint(const QString& hint);
  bool ShouldShowTextHint() const { return FShouldShowTextHint; }
  void SetShouldShowTextHint(bool value);
  // Raised by OK with the edit's text, before the popup closes.
  std::function<void(TEditForm* sender, const QString& value)> EditStringEvent;

private:
  QLineEdit* edValue;
  QString FTextHint;
  bool FShouldShowTextHint = false;
};

class TReadOnlyMemoForm : public TPopupEditCanResizeForm {
  Q_OBJECT
public:
  explicit TReadOnlyMemoForm(QWidget* owner);
  QPlainTextEdit* Memo() const { return meValue; }

protected:
  bool FormKeyDown(QKeyEvent* event) override;

private:
  QPlainTextEdit* meValue;
};

enum class TPopupEditVTItemType { peitText, peitTitle, peitSeparator };

// One row of the pick list; Value is the caller's code for it.
struct TPopupEditVTItem {
  QString Name;
  int ImageIndex = -1;
  int Value = 0;
  TPopupEditVTItemType ItemType = TPopupEditVTItemType::peitText;
  bool CanSelect = true;
};

class TVirtualTreeForm : public TPopupEditCanResizeForm {
  Q_OBJECT
public:
  explicit TVirtualTreeForm(QWidget* owner);

  TVTFilterFrame* FilterFrame() const { return vtValue; }
  QStandardItemModel* Items() const { return FItems; }
  void AddItem(const TPopupEditVTItem& item);
  // The smallest size to open at, usually the size the previous popup was left at.
  QSize FormRestoreSize;
  // Raised with the picked item before the popup closes.
  std::function<void(TVirtualTreeForm* sender, const TPopupEditVTItem& item)> SelectObjectEvent;

  // Sizes the popup to its items, within bounds, and keeps that as its smallest size.
  virtual void FitToItems();
  void Popup(int PosLeft, int PosTop) override;
  void PopupModal(int PosLeft, int PosTop) override;
  // Raises SelectObjectEvent for the selected item when it can be picked, then closes.
  void Select();

protected:
  bool FormKeyDown(QKeyEvent* event) override;

private:
  TPopupEditVTItem ItemAt(const QModelIndex& index) const;

  TVTFilterFrame* vtValue;
  QStandardItemModel* FItems;
};
