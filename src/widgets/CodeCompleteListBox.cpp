/*
 * Offers completions under the caret of an editor reached through a TCodeCompleteTarget. A text
 * change starts FPopupTimer; PopupCheck then lets Popup find the word's start, keep it in
 * FMemoStartPos, and have Filter fill the rows before ShowList shows them. Keys come through
 * eventFilter before the editor acts on them, so Filter works out the word as it will be after the
 * key. Accept replaces the text from FMemoStartPos onwards and relies on Popup having set it. Each
 * row carries its candidate's index in FItemList, so the two must change together.
 */
#include "widgets/CodeCompleteListBox.h"

#include "theme/ThemePalette.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QWheelEvent>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int DefaultPopupDelay = 100;
// The three sizes are unscaled; Popup passes them through ScaleValue.
constexpr int ListHeight = 150;
constexpr int ListMinWidth = 200;
constexpr int WidthPadding = 12;
const QString EntryEnd = u", "_s;

// The character a delimiter key stands for; none for other keys.
QChar KeyCharacter(int key)
{
  switch (key) {
  case Qt::Key_Space:
    return u' ';
  case Qt::Key_Tab:
    return u'\t';
  case Qt::Key_Return:
  case Qt::Key_Enter:
    // Enter counts as '\r', so it takes a row only when TextDelimiters contains '\r'.
    return u'\r';
  default:
    return {};
  }
}

} // namespace

std::unique_ptr<TCodeCompleteTarget> PlainTextCompleteTarget(QPlainTextEdit* edit)
{
  // The functions keep the bare edit pointer, so the target must not be called once the box is
  // gone; the list checks FMemoWidget for that.
  return std::make_unique<TCodeCompleteTarget>(TCodeCompleteTarget{
    .Widget = [edit]() -> QWidget* { return edit; },
    .Text = [edit] { return edit->toPlainText(); },
    .Caret = [edit] { return edit->textCursor().position(); },
    .ReplaceText =
      [edit](int start, int end, const QString& text) {
        QTextCursor cursor = edit->textCursor();
        const int length = int(edit->toPlainText().size());
        cursor.setPosition(std::clamp(start, 0, length));
        // The selection runs from start to end, with start as the lower bound of the clamp, so
        // start must not lie past the end of the text. Accept limits it before calling.
        cursor.setPosition(std::clamp(end, start, length), QTextCursor::KeepAnchor);
        cursor.beginEditBlock();
        cursor.insertText(text);
        cursor.endEditBlock();
        // After insertText the cursor stands behind the new text without a selection; handing it
        // back moves the visible caret there.
        edit->setTextCursor(cursor);
      },
    .CaretScreenPos = [edit] { return edit->viewport()->mapToGlobal(edit->cursorRect().topLeft()); },
    .OnTextModified =
      [edit](QObject* receiver, std::function<void()> changed) {
        QObject::connect(edit, &QPlainTextEdit::textChanged, receiver, std::move(changed));
      },
  });
}

TCodeCompleteListBox::TCodeCompleteListBox(QWidget* owner) : QListWidget(owner)
{
  // It floats over the editor and never takes the keyboard from it.
  setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(true);
  setUniformItemSizes(true);
  // Makes one scroll bar unit one row, which the wheel step in eventFilter counts on.
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // The chosen row looks chosen although the editor keeps the focus.
  QPalette colors = palette();
  colors.setColor(QPalette::Inactive, QPalette::Highlight, colors.color(QPalette::Active, QPalette::Highlight));
  colors.setColor(QPalette::Inactive, QPalette::HighlightedText,
                  colors.color(QPalette::Active, QPalette::HighlightedText));
  setPalette(colors);
  hide();
  FPopupTimer.setSingleShot(true);
  FPopupTimer.setInterval(DefaultPopupDelay);
  connect(&FPopupTimer, &QTimer::timeout, this, &TCodeCompleteListBox::PopupCheck);
}

TCodeCompleteListBox::~TCodeCompleteListBox()
{
  // The list can be destroyed while it shows, when it still filters the application's events.
  qApp->removeEventFilter(this);
  if (FMemoWidget)
    FMemoWidget->removeEventFilter(this);
}

void TCodeCompleteListBox::SetMemo(std::unique_ptr<TCodeCompleteTarget> target)
{
  if (FMemoWidget)
    FMemoWidget->removeEventFilter(this);
  FMemo = std::move(target);
  FMemoWidget = FMemo ? FMemo->Widget() : nullptr;
  if (!FMemo)
    return;
  // Reparenting without the flags would turn the list into an ordinary child widget; passing them
  // keeps it a floating window.
  setParent(FMemoWidget->window(), windowFlags());
  // ItemHeight follows this font, and pictures are scaled to it when they are added, so the memo
  // should be set before the candidates.
  setFont(FMemoWidget->font());
  FMemoWidget->installEventFilter(this);
  FMemo->OnTextModified(this, [this] {
    // A running timer is not restarted by further changes. MemoKeyPress stops it at each key, so
    // while typing the delay counts from the last key's change.
    if (!FPopupTimer.isActive())
      FPopupTimer.start();
  });
}

int TCodeCompleteListBox::ItemHeight() const { return std::max(fontMetrics().height() + 4, ScaleValue(this, 20)); }

QPixmap TCodeCompleteListBox::Rescaled(const QPixmap& image) const
{
  // The picture fits inside the square with its proportions kept: in a row 22 high, one of 40 by
  // 20 becomes 20 by 10.
  const int side = ItemHeight() - 2;
  if (image.isNull() || (image.width() == side && image.height() == side))
    return image;
  return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void TCodeCompleteListBox::AddCustomItem(const QString& itemValue, const QVariant& itemObject, const QPixmap& itemImage)
{
  FItemList.append({itemValue, itemObject, Rescaled(itemImage)});
}

void TCodeCompleteListBox::SetCustomItemImage(const QString& itemValue, const QPixmap& itemImage)
{
  // With several candidates of the same text the first one gets the picture; an unknown text
  // changes nothing.
  const auto found = std::ranges::find(FItemList, itemValue, &TCodeCompletionItem::ItemValue);
  if (found == FItemList.end())
    return;
  found->ItemImage = Rescaled(itemImage);
  const int index = int(found - FItemList.begin());
  for (int row = 0; row < count(); ++row)
    if (item(row)->data(Qt::UserRole).toInt() == index)
      item(row)->setIcon(QIcon(found->ItemImage));
}

void TCodeCompleteListBox::ItemListClearAndFreeAll()
{
  // The rows hold indices into FItemList, so both are emptied together.
  FItemList.clear();
  clear();
  CloseList();
}

QStringList TCodeCompleteListBox::ShownTexts() const
{
  QStringList texts;
  for (int row = 0; row < count(); ++row)
    texts.append(item(row)->text());
  return texts;
}

// With TextDelimiters empty no character separates words, and the whole text counts as one word.
bool TCodeCompleteListBox::IsDelimiter(QChar ch) const { return !ch.isNull() && TextDelimiters.contains(ch); }

// A moment after typing: the list drops down when the caret ends a word.
void TCodeCompleteListBox::PopupCheck()
{
  FPopupTimer.stop();
  if (!FMemoWidget)
    return;
  const QString text = FMemo->Text();
  const int caret = FMemo->Caret();
  // The caret must stand right behind a word character and before a delimiter or the end: "ab"
  // with the caret after b passes, with the caret between a and b it does not.
  if (caret > 0 && caret <= text.size() && !IsDelimiter(text.at(caret - 1)) &&
      (caret == text.size() || IsDelimiter(text.at(caret))))
    Popup();
}

void TCodeCompleteListBox::Popup()
{
  // After Enter no list drops down until another key with a character, or Delete, replaces
  // FLastKey.
  if (FLastKey == u'\r')
    return;
  const QString text = FMemo->Text();
  const int caret = FMemo->Caret();
  int start = caret;
  while (start > 0 && !IsDelimiter(text.at(start - 1)))
    --start;
  FMemoStartPos = start;
  // No key is pending here, so the word is just the text from its start to the caret.
  Filter(QChar());
  if (isVisible() || count() == 0)
    return;
  int widest = 0;
  for (int row = 0; row < count(); ++row)
    widest = std::max(widest, fontMetrics().horizontalAdvance(item(row)->text()));
  const QRect screen = FMemo->Widget()->screen()->geometry();
  // The width holds picture, padding and longest text, up to half the screen; the minimum is
  // applied last and wins over that limit.
  const int width = std::max(std::min(ItemHeight() + ScaleValue(this, WidthPadding) + widest, screen.width() / 2),
                             ScaleValue(this, ListMinWidth));
  const int height = ScaleValue(this, ListHeight);
  const QPoint caretAt = FMemo->CaretScreenPos();
  const int line = FMemo->Widget()->fontMetrics().height();
  int left = caretAt.x() + 3;
  int top = caretAt.y() + line + 3;
  // QRect's bottom() is the last row inside, hence the + 1. On a screen 1080 high, a caret at 950
  // with a line of 16 gives top 969; 969 + 150 exceeds 1080, so the list goes above the line, at
  // 950 - 150 - 3 = 797.
  if (top + height > screen.bottom() + 1)
    top = caretAt.y() - height - 3;
  if (left + width > screen.right() + 1)
    left = caretAt.x() - width - 3;
  setGeometry(left, top, width, height);
  ShowList();
}

void TCodeCompleteListBox::Filter(QChar typed, int arrow)
{
  const QString text = FMemo->Text();
  const int caret = FMemo->Caret();
  const int start = FMemoStartPos;
  QString word;
  if (arrow == Qt::Key_Left || typed == u'\b') {
    if (caret <= start) {
      CloseList();
      return;
    }
    // The character before the caret is about to be deleted or stepped over, so it is left out:
    // "abc" with the caret at 3 gives "ab". If nothing remains, no row is listed and the caller
    // closes the list.
    word = text.mid(start, caret - 1 - start);
  } else if (arrow == Qt::Key_Right) {
    // A move to the right from the word's end would leave the word.
    if (caret >= text.size() || IsDelimiter(text.at(caret))) {
      CloseList();
      return;
    }
    word = text.mid(start, caret + 1 - start);
  } else {
    word = text.mid(start, caret - start) + (typed.isNull() ? QString() : QString(typed));
  }
  const Qt::CaseSensitivity sensitivity = CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  setUpdatesEnabled(false);
  clear();
  int startsWith = 0;
  for (int index = 0; !word.isEmpty() && index < FItemList.size(); ++index) {
    const TCodeCompletionItem& candidate = FItemList[index];
    int row = -1;
    // Matches at the start go in behind the earlier ones of their sort, the others at the end.
    // With MatchContain and the word "ab", the candidates "xab", "abc", "abd" are listed as "abc",
    // "abd", "xab".
    if (candidate.ItemValue.startsWith(word, sensitivity))
      row = startsWith++;
    else if (MatchContain && candidate.ItemValue.contains(word, sensitivity))
      row = count();
    if (row < 0)
      continue;
    auto* shown = new QListWidgetItem(candidate.ItemValue);
    shown->setData(Qt::UserRole, index);
    if (!candidate.ItemImage.isNull())
      shown->setIcon(QIcon(candidate.ItemImage));
    shown->setSizeHint(QSize(0, ItemHeight()));
    insertItem(row, shown);
  }
  if (count() > 0)
    setCurrentRow(0);
  setUpdatesEnabled(true);
}

// The word from its start up to the next word (or the end) becomes the candidate and ", ".
void TCodeCompleteListBox::Accept(int row)
{
  if (row < 0 || row >= count())
    return;
  const QString chosen = item(row)->text() + EntryEnd;
  const QString text = FMemo->Text();
  int end = FMemo->Caret();
  while (end < text.size() && !IsDelimiter(text.at(end)))
    ++end;
  // The delimiters behind the word are swallowed too, so that the added ", " does not double them.
  // With comma and space as delimiters and the caret after "ab" in "ab, cd", choosing "abc" gives
  // "abc, cd".
  while (end < text.size() && IsDelimiter(text.at(end)))
    ++end;
  FMemo->ReplaceText(std::min(FMemoStartPos, int(text.size())), end, chosen);
  // The change is the list's own: no list drops down for it.
  FPopupTimer.stop();
}

void TCodeCompleteListBox::CloseList()
{
  FPopupTimer.stop();
  qApp->removeEventFilter(this);
  hide();
}

void TCodeCompleteListBox::ShowList()
{
  show();
  raise();
  // Watches the clicks outside while the list shows.
  qApp->installEventFilter(this);
}

bool TCodeCompleteListBox::ListKeyDown(QKeyEvent* event)
{
  const int key = event->key();
  switch (key) {
  case Qt::Key_Up:
    setCurrentRow(std::max(currentRow() - 1, 0));
    return true;
  case Qt::Key_Down:
    setCurrentRow(std::min(currentRow() + 1, count() - 1));
    return true;
  case Qt::Key_Left:
  case Qt::Key_Right:
    Filter(QChar(), key);
    if (count() == 0)
      CloseList();
    else
      raise();
    // The editor still has to move its caret, so the key is passed on.
    return false;
  case Qt::Key_Escape:
    CloseList();
    return true;
  case Qt::Key_Home:
    if (count() > 0)
      setCurrentRow(0);
    return true;
  case Qt::Key_End:
    if (count() > 0)
      setCurrentRow(count() - 1);
    return true;
  default:
    break;
  }
  if (!IsDelimiter(KeyCharacter(key)))
    return false;
  // The key is taken from the editor, so its own character is not inserted; the ", " from Accept
  // stands in its place.
  Accept(currentRow());
  CloseList();
  return true;
}

bool TCodeCompleteListBox::MemoKeyPress(QKeyEvent* event)
{
  FPopupTimer.stop();
  const int key = event->key();
  if (key == Qt::Key_Delete)
    FLastKey = QChar();
  if (isVisible()) {
    if (ListKeyDown(event))
      return true;
  } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    const QString text = FMemo->Text();
    const int caret = FMemo->Caret();
    // Without a word before the caret, Enter goes on to the editor and breaks the line as usual.
    if (caret > 0 && !IsDelimiter(text.at(caret - 1))) {
      FMemo->ReplaceText(caret, caret, EntryEnd);
      FPopupTimer.stop();
      return true;
    }
  } else if (key == Qt::Key_Escape) {
    // With the list closed, Escape asks for it: PopupCheck runs after the delay although the text
    // has not changed.
    FPopupTimer.start();
  }
  const QChar typed = key == Qt::Key_Backspace ? QChar(u'\b') : event->text().isEmpty() ? QChar() : event->text().at(0);
  if (typed.isNull())
    return false;
  FLastKey = typed;
  if (!isVisible())
    return false;
  // Catches typed delimiters that KeyCharacter does not know, such as a comma.
  if (IsDelimiter(typed)) {
    Accept(currentRow());
    CloseList();
    return true;
  }
  Filter(typed);
  if (count() == 0)
    CloseList();
  else
    raise();
  return false;
}

bool TCodeCompleteListBox::eventFilter(QObject* watched, QEvent* event)
{
  // While the list shows, a key it lets pass arrives twice, through the application's filter and
  // through the memo's own. Its handling must therefore bear repeating; Filter does, as the text
  // has not changed in between.
  const bool memo = FMemoWidget && watched == FMemoWidget;
  if (memo && event->type() == QEvent::KeyPress)
    return MemoKeyPress(static_cast<QKeyEvent*>(event));
  if (memo && event->type() == QEvent::FocusOut) {
    CloseList();
    return false;
  }
  if (isVisible()) {
    const auto type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
        type == QEvent::NonClientAreaMouseButtonPress) {
      const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
      if (!frameGeometry().contains(at))
        CloseList();
    } else if (type == QEvent::Wheel && frameGeometry().contains(static_cast<QWheelEvent*>(event)->globalPosition().toPoint())) {
      // One row per notch, and the window under the list does not scroll.
      const int step = static_cast<QWheelEvent*>(event)->angleDelta().y() > 0 ? -1 : 1;
      verticalScrollBar()->setValue(verticalScrollBar()->value() + step);
      return true;
    }
  }
  return QListWidget::eventFilter(watched, event);
}

void TCodeCompleteListBox::mouseMoveEvent(QMouseEvent* event)
{
  const QModelIndex under = indexAt(event->position().toPoint());
  if (under.isValid())
    setCurrentIndex(under);
  QListWidget::mouseMoveEvent(event);
}

void TCodeCompleteListBox::mouseReleaseEvent(QMouseEvent* event)
{
  // The row is looked up before the base class sends its click signals, whose receivers might
  // change the list.
  const QModelIndex under = indexAt(event->position().toPoint());
  QListWidget::mouseReleaseEvent(event);
  if (!under.isValid())
    return;
  Accept(under.row());
  CloseList();
}
