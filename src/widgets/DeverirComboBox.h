// The program's editable combo box. Typing filters a search list of the items whose text contains
// what was typed (with their ancestors and descendants when the host gives indent levels) and
// completes the text in place when exactly one listed item starts with it. Items are a text and an
// optional object; the object of the item the text stands for is EditItem. OnChange fires once per
// committed change: on Enter, on leaving the control, on a pick in the search list, or, with
// TimerEnabled, after a pause in typing; OnCanSelect may veto a commit.
//
// With UseCustomPopup the drop-down button, F4, Alt+Down, Up and Down open a filterable tree of
// the items instead (DeverirComboBoxPopup.h), and typing opens it filtered by the text; Enter
// then commits nothing by itself: a pick in the tree commits, any other close hands the typed
// text back.
//
// Main thread only.
#pragma once

#include "theme/ThemedControls.h"
#include "widgets/DeverirComboBoxItems.h"

#include <functional>

class QCompleter;
class QTimer;
class TCMBase;
class TDeverirComboBoxPopup;
template <class TBase>
class TCMClassRef;

class TDeverirComboBox : public TComboBox {
  Q_OBJECT
public:
  explicit TDeverirComboBox(QWidget* parent = nullptr);

  TDeverirComboBoxItems* Items() const { return FItems; }
  TDeverirComboSearchModel* SearchModel() const { return FSearchModel; }
  // The search list's window; visible while it is open.
  QWidget* SearchList() const;

  bool AllowCustomText = false;
  bool SearchListBoxEnabled = true;
  bool TimerEnabled = false;
  bool TimerTextInItems = true;
  int TimerInterval() const;
  void SetTimerInterval(int milliseconds);

  QString InitText() const { return FInitText; }
  QObject* EditItem() const { return FEditItem; }
  void SetEditItem(QObject* item) { FEditItem = item; }
  QObject* InitEditItem() const { return FInitEditItem; }
  // The item of the current text and EditItem, also while OnChange runs.
  int IndexOfEditItem() const;
  // Selects an item without raising a change; EditItem follows.
  void SetItemIndex(int index);

  std::function<void(TDeverirComboBox* sender)> OnChange;
  std::function<void(TDeverirComboBox* sender)> OnChangeImmediate;
  std::function<void(TDeverirComboBox* sender)> OnSelectItem;
  // A row chosen in the drop-down list, after its change was committed.
  std::function<void(TDeverirComboBox* sender)> OnSelect;
  std::function<bool(TDeverirComboBox* sender, QObject* itemObject)> OnCanSelect;
  std::function<int(TDeverirComboBox* sender, QObject* itemObject)> OnGetIndentLevel;

  // Commits when the text or EditItem differ from what was last committed.
  void PostPendingChanges();

  bool UseCustomPopup = false;
  // The popup arranges the items' clouds, projects and connections as a tree; only objects of
  // CustomPopupTargetClass (nil: none) can be picked there.
  bool CustomPopupForObject = false;
  const TCMClassRef<TCMBase>* CustomPopupTargetClass = nullptr;
  // Opens the custom popup, made on first use; with applyTextFilter the tree shows what matches
  // the text and nothing is selected, without it every node with the current item selected.
  void ShowCustomPopup(bool applyTextFilter);
  TDeverirComboBoxPopup* CustomPopup() const { return FPopup; }
  // The popup's pick: the item becomes current and committed, then OnSelect, OnChangeImmediate
  // and OnChange run.
  void CustomPopupPicked(int itemIndex);
  // The popup closed without a pick: the focus and its search text come back, uncommitted.
  void CustomPopupDismissed(const QString& text, int selectionStart, int selectionLength);
  void showPopup() override;

protected:
  // The row chosen in the drop-down list: its item becomes EditItem, the change is committed and
  // OnSelect raised.
  virtual void Select(int index);
  bool eventFilter(QObject* watched, QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  void TextEdited();
  void DropDownSearchList();
  void CompleteTypedText();
  void CommitChange();
  void TimerTick();
  void SearchListPicked(const QModelIndex& index);
  static bool IsTriggerKey(int key, Qt::KeyboardModifiers modifiers);

  TDeverirComboBoxItems* FItems;
  TDeverirComboSearchModel* FSearchModel;
  QCompleter* FSearchList;
  QTimer* FTimer;
  QString FInitText;
  QObject* FEditItem = nullptr;
  QObject* FInitEditItem = nullptr;
  bool FExecutingOnChange = false;
  TDeverirComboBoxPopup* FPopup = nullptr;
  bool FCustomPopupNeedUpdate = true;
  bool FMovingFocusToCustomPopup = false;
  int FLastKey = 0;
  Qt::KeyboardModifiers FLastModifiers;
};
