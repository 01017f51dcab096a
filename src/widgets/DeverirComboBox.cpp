/*
 * Runs an editable combo box whose typing opens a filtered list, either a completer's popup or a
 * custom popup with its own search box. A key press is noted in eventFilter, and TextEdited then
 * uses it to decide whether to filter and complete. The value is a pair, the text and the object
 * in FEditItem; FInitText and FInitEditItem hold the pair last reported or found on focus. Enter,
 * a pick and the loss of focus lead to CommitChange, which may roll back to that pair, while the
 * timer and the custom popup call the handlers themselves.
 */
#include "widgets/DeverirComboBox.h"

#include "widgets/DeverirComboBoxPopup.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeView>

TDeverirComboBox::TDeverirComboBox(QWidget* parent) : TComboBox(parent)
{
  // Must come first: lineEdit() is null until the box is editable. Editable boxes also get a
  // completer from Qt, which is removed here in favour of FSearchList.
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setCompleter(nullptr);
  FItems = new TDeverirComboBoxItems(this);
  setModel(FItems);
  FSearchModel = new TDeverirComboSearchModel(FItems, this);
  FSearchList = new QCompleter(FSearchModel, this);
  // FSearchModel does the filtering, so the completer has to show all of its rows.
  FSearchList->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
  FSearchList->setWidget(lineEdit());
  connect(FSearchList, qOverload<const QModelIndex&>(&QCompleter::activated), this,
          &TDeverirComboBox::SearchListPicked);
  FTimer = new QTimer(this);
  FTimer->setSingleShot(true);
  FTimer->setInterval(500);
  connect(FTimer, &QTimer::timeout, this, &TDeverirComboBox::TimerTick);
  // The filter sees a key before the line edit does, so FLastKey is already current when
  // textEdited arrives.
  lineEdit()->installEventFilter(this);
  connect(lineEdit(), &QLineEdit::textEdited, this, &TDeverirComboBox::TextEdited);
  connect(this, &QComboBox::activated, this, [this](int index) { Select(index); });
  FInitText = currentText();
  // Only marks the popup's tree as stale; ShowCustomPopup rebuilds it once on the next opening,
  // however many items changed.
  auto itemsChanged = [this] { FCustomPopupNeedUpdate = true; };
  connect(FItems, &QAbstractItemModel::rowsInserted, this, itemsChanged);
  connect(FItems, &QAbstractItemModel::rowsRemoved, this, itemsChanged);
  connect(FItems, &QAbstractItemModel::dataChanged, this, itemsChanged);
  connect(FItems, &QAbstractItemModel::modelReset, this, itemsChanged);
}

QWidget* TDeverirComboBox::SearchList() const { return FSearchList->popup(); }

int TDeverirComboBox::TimerInterval() const { return FTimer->interval(); }

void TDeverirComboBox::SetTimerInterval(int milliseconds) { FTimer->setInterval(milliseconds); }

int TDeverirComboBox::IndexOfEditItem() const { return FItems->IndexOfTextAndObject(currentText(), FEditItem, true); }

void TDeverirComboBox::SetItemIndex(int index)
{
  // Keeps currentIndexChanged from reaching listeners, since this change comes from code.
  const QSignalBlocker blocker(this);
  setCurrentIndex(index);
  FEditItem = FItems->Object(index);
}

void TDeverirComboBox::Select(int index)
{
  // Set before CommitChange, which looks the text up together with this object.
  FEditItem = FItems->Object(index);
  CommitChange();
  if (OnSelect)
    OnSelect(this);
}

bool TDeverirComboBox::IsTriggerKey(int key, Qt::KeyboardModifiers modifiers)
{
  // Ctrl combinations are shortcuts, not typing. Backspace and Delete need their own test because
  // their Qt codes, like those of the arrows, lie far above the tilde.
  if (modifiers & Qt::ControlModifier)
    return false;
  if (key == Qt::Key_Backspace || key == Qt::Key_Delete)
    return true;
  if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
    return true;
  // Punctuation: the printable keys other than the space.
  return key > Qt::Key_Space && key <= Qt::Key_AsciiTilde;
}

bool TDeverirComboBox::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    FLastKey = key->key();
    FLastModifiers = key->modifiers();
    const bool arrow = FLastKey == Qt::Key_Up || FLastKey == Qt::Key_Down;
    // Alt with an arrow is left to the base class. Returning true keeps a plain arrow from also
    // changing the current item.
    if (UseCustomPopup && arrow && !(FLastModifiers & Qt::AltModifier)) {
      ShowCustomPopup(false);
      return true;
    }
    // While the search list is open, Enter passes through so that the list can take it.
    if ((FLastKey == Qt::Key_Return || FLastKey == Qt::Key_Enter) && !UseCustomPopup &&
        !FSearchList->popup()->isVisible()) {
      CommitChange();
      return true;
    }
  }
  return TComboBox::eventFilter(watched, event);
}

void TDeverirComboBox::TextEdited()
{
  if (OnChangeImmediate)
    OnChangeImmediate(this);
  // Each edit restarts the timer, so the tick comes only after a pause in typing, 500 ms by
  // default.
  if (OnChange && TimerEnabled)
    FTimer->start();
  if (UseCustomPopup) {
    if (IsTriggerKey(FLastKey, FLastModifiers))
      ShowCustomPopup(true);
    return;
  }
  if (!SearchListBoxEnabled || !IsTriggerKey(FLastKey, FLastModifiers))
    return;
  DropDownSearchList();
  // Completing after a deletion would put back the characters just removed.
  if (FLastKey != Qt::Key_Backspace && FLastKey != Qt::Key_Delete)
    CompleteTypedText();
}

void TDeverirComboBox::DropDownSearchList()
{
  QLineEdit* edit = lineEdit();
  const QString text = edit->text();
  // If "Table" shows with "le" selected, the selection starts at 3 and the filter is "Tab"; a
  // fully selected text is used whole.
  const int selectionStart = edit->selectionStart();
  const int selectionLength = int(edit->selectedText().size());
  // The part typed before an in-place completion.
  const QString filter =
    selectionLength == 0 || selectionLength == text.size() ? text : text.left(std::max(0, selectionStart));
  std::function<int(QObject*)> levels;
  if (OnGetIndentLevel)
    levels = [this](QObject* object) { return object ? OnGetIndentLevel(this, object) : 0; };
  FSearchModel->SetFilter(filter, levels);
  if (!FSearchList->popup()->isVisible())
    FSearchList->complete(rect());
  if (selectionLength > 0)
    edit->setSelection(selectionStart, selectionLength);
}

void TDeverirComboBox::CompleteTypedText()
{
  QLineEdit* edit = lineEdit();
  const QString typed = edit->text();
  if (typed.isEmpty())
    return;
  const QString lowerTyped = AsciiLowerCase(typed);
  int candidate = -1;
  // Once a prefix match is found, a later item containing the text makes the choice ambiguous and
  // ends the attempt: "ta" with "Table" followed by "Data" completes nothing.
  for (int item : FSearchModel->Shown()) {
    const QString& lower = FItems->LowerText(item);
    if (!lower.contains(lowerTyped))
      continue;
    if (candidate >= 0)
      return;
    if (lower.startsWith(lowerTyped))
      candidate = item;
  }
  if (candidate < 0)
    return;
  const int typedLength = int(typed.size() - edit->selectedText().size());
  const QString completed = FItems->Text(candidate);
  edit->setText(completed);
  // Typing "tab" with "Table" as the match selects the last two characters, so the next key
  // replaces them. setText does not emit textEdited, so this does not re-enter TextEdited.
  edit->setSelection(typedLength, int(completed.size()) - typedLength);
}

void TDeverirComboBox::SearchListPicked(const QModelIndex& index)
{
  // The row counts filtered entries and has to be mapped back to a position in FItems.
  const int item = FSearchModel->ItemIndex(index.row());
  if (item < 0)
    return;
  {
    const QSignalBlocker blocker(this);
    setCurrentIndex(item);
  }
  lineEdit()->setText(FItems->Text(item));
  FEditItem = FItems->Object(item);
  CommitChange();
  if (OnSelectItem)
    OnSelectItem(this);
}

void TDeverirComboBox::CommitChange()
{
  // A tick still pending would otherwise follow this commit.
  FTimer->stop();
  const QString text = currentText();
  // The text may have been edited since FEditItem was set, so the object is looked up again;
  // without one, the text alone decides.
  if (FEditItem) {
    const int index = FItems->IndexOfTextAndObject(text, FEditItem, false);
    FEditItem = FItems->Object(index);
  } else if (const int index = FItems->IndexOf(text); index >= 0) {
    FEditItem = FItems->Object(index);
  }
  // Free text that matches no item skips the check when AllowCustomText is set. A refusal returns
  // to the last reported pair, or clears the selection if that had no object.
  if (OnCanSelect && (!AllowCustomText || FEditItem) && !OnCanSelect(this, FEditItem)) {
    if (FInitEditItem) {
      SetItemIndex(FItems->IndexOfTextAndObject(FInitText, FInitEditItem, true));
      // SetItemIndex has just overwritten FEditItem and the text, so both are put back after it.
      FEditItem = FInitEditItem;
      lineEdit()->setText(FInitText);
    } else {
      SetItemIndex(-1);
    }
    return;
  }
  if (!OnChange)
    return;
  FExecutingOnChange = true;
  // The destructor runs even if OnChange throws, and records the pair as the handler left it, so
  // the handler's own edits are not reported again.
  struct TDone {
    TDeverirComboBox* Box;
    ~TDone()
    {
      Box->FExecutingOnChange = false;
      Box->FInitText = Box->currentText();
      Box->FInitEditItem = Box->FEditItem;
    }
  } done{this};
  OnChange(this);
}

void TDeverirComboBox::PostPendingChanges()
{
  // The object counts too: another item with the same text is a change.
  if (currentText() != FInitText || FEditItem != FInitEditItem)
    CommitChange();
}

void TDeverirComboBox::TimerTick()
{
  if (!OnChange)
    return;
  if (currentText() == FInitText && FEditItem == FInitEditItem)
    return;
  // Holds back half-typed text until it names an item.
  if (TimerTextInItems && FItems->IndexOf(currentText()) < 0)
    return;
  OnChange(this);
  // Without this, losing the focus would report the same value a second time.
  FInitText = currentText();
  FInitEditItem = FEditItem;
}

void TDeverirComboBox::focusInEvent(QFocusEvent* event)
{
  TComboBox::focusInEvent(event);
  FInitText = currentText();
  FInitEditItem = FEditItem;
}

void TDeverirComboBox::focusOutEvent(QFocusEvent* event)
{
  // Focus that moves into the search list or the custom popup stays within the control.
  if (!FSearchList->popup()->isVisible() && !FMovingFocusToCustomPopup)
    PostPendingChanges();
  TComboBox::focusOutEvent(event);
}

void TDeverirComboBox::showPopup()
{
  if (!UseCustomPopup) {
    TComboBox::showPopup();
    return;
  }
  if (focusPolicy() != Qt::NoFocus && isEnabled())
    setFocus(Qt::MouseFocusReason);
  ShowCustomPopup(false);
}

void TDeverirComboBox::ShowCustomPopup(bool applyTextFilter)
{
  if (!FPopup)
    FPopup = new TDeverirComboBoxPopup(this);
  // A rebuild is needed only if items changed since the last opening.
  if (FCustomPopupNeedUpdate) {
    FPopup->BuildTree();
    FCustomPopupNeedUpdate = false;
  }
  FPopup->AdjustPopupSize();
  FPopup->AdjustPopupPosition();
  FPopup->ShowPopup();
  QLineEdit* search = FPopup->SearchBox();
  QLineEdit* edit = lineEdit();
  // Opened by typing: the text and caret move to the search box so that typing goes on there, with
  // the filter applied.
  if (applyTextFilter) {
    const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const int length = int(edit->selectedText().size());
    // Raised only around setFocus, so that focusOutEvent does not commit the half-typed text.
    FMovingFocusToCustomPopup = true;
    search->setFocus(Qt::OtherFocusReason);
    FMovingFocusToCustomPopup = false;
    search->setText(currentText());
    if (length > 0)
      search->setSelection(start, length);
    else
      search->setCursorPosition(start);
    FPopup->ClearSelection();
    FPopup->Tree()->scrollToTop();
    return;
  }
  // Opened by arrow key or button: the whole list is wanted, so filling the search box must not
  // filter it. Handling resumes once the current item is selected.
  FPopup->SetChangeDetached(true);
  FPopup->IgnoreTextFilter();
  FMovingFocusToCustomPopup = true;
  search->setFocus(Qt::OtherFocusReason);
  FMovingFocusToCustomPopup = false;
  search->setText(currentText());
  search->selectAll();
  if (currentIndex() < 0) {
    FPopup->ClearSelection();
    FPopup->Tree()->scrollToTop();
    FPopup->EnsureSelection();
  } else {
    FPopup->SetSelectedNode(currentIndex());
  }
  FPopup->SetChangeDetached(false);
}

void TDeverirComboBox::CustomPopupPicked(int itemIndex)
{
  if (focusPolicy() != Qt::NoFocus && isEnabled())
    setFocus(Qt::OtherFocusReason);
  if (itemIndex >= 0) {
    SetItemIndex(itemIndex);
    lineEdit()->setText(FItems->Text(itemIndex));
    // Recorded before the handlers run, so a later loss of focus does not report this pick again.
    FInitText = currentText();
    FInitEditItem = FEditItem;
  }
  if (OnSelect)
    OnSelect(this);
  if (OnChangeImmediate)
    OnChangeImmediate(this);
  if (OnChange)
    OnChange(this);
}

void TDeverirComboBox::CustomPopupDismissed(const QString& text, int selectionStart, int selectionLength)
{
  if (focusPolicy() != Qt::NoFocus && isEnabled())
    setFocus(Qt::OtherFocusReason);
  // Hands the search box's text and caret back so editing can continue; setText emits no
  // textEdited, so the popup does not reopen.
  lineEdit()->setText(text);
  if (selectionLength > 0)
    lineEdit()->setSelection(selectionStart, selectionLength);
  else
    lineEdit()->setCursorPosition(selectionStart);
}
