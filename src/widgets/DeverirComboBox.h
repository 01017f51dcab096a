// The program's editable combo box. Typing filters a search list of the items whose text contains
// what was typed (with their ancestors and descendants when the host gives indent levels) and
// completes the text in place when exactly one listed item starts with it. Items are a text and an
// optional object; the object of the item the text stands for is EditItem. OnChange fires once per
// committed change: on Enter, on leaving the control, on a pick in the search list, or, with
// TimerEnabled, after a pause in typing; OnCanSelect may veto a commit.
//
// Main thread only.
#pragma once

#include "theme/ThemedControls.h"
#include "widgets/DeverirComboBoxItems.h"

#include <functional>

class QCompleter;
class QTimer;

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
  int FLastKey = 0;
  Qt::KeyboardModifiers FLastModifiers;
};
