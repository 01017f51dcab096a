/*
 * Keeps the bytes with a cursor, one selected range and a flag for a byte that still waits for its
 * low half. Keys and clicks end in SetCursorPosition, TypeDigit or RemoveBytes, and the last two
 * finish through Edited, which refreshes the view and then tells listeners. Painting builds the
 * text of the visible rows anew from the bytes, so no text is cached that could go stale.
 */
#include "dataeditor/HexView.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Characters before the hex bytes and before the character column.
constexpr int OffsetChars = 12;
constexpr int HexStart = OffsetChars;
// Three characters a byte and one blank: 12 + 48 + 1 = 61, which makes a row 77 characters wide.
// RowText must keep to these columns, because painting the marks and finding the clicked byte both
// count on them.
constexpr int CharsStart = HexStart + THexView::BytesPerRow * 3 + 1;

QChar ShownChar(char byte)
{
  const auto value = uint8_t(byte);
  return value >= 0x20 && value < 0x7F ? QChar(char16_t(value)) : QChar(u'.');
}

} // namespace

THexView::THexView(QWidget* parent) : QAbstractScrollArea(parent)
{
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  setFocusPolicy(Qt::StrongFocus);
  setFrameShape(QFrame::NoFrame);
  viewport()->setAutoFillBackground(true);
  viewport()->setBackgroundRole(QPalette::Base);
}

// The cursor and selection are reset because their old places could lie past the end of the new
// bytes. The read-only flag stays.
void THexView::SetBytes(const QByteArray& bytes)
{
  FBytes = bytes;
  FModified = false;
  FCursor = 0;
  FLowNibblePending = false;
  ClearSelection();
  UpdateScrollBars();
  verticalScrollBar()->setValue(0);
  viewport()->update();
}

void THexView::SetCursorPosition(int position)
{
  // The size itself is allowed: it is the place after the last byte, where typing appends. Callers
  // rely on the clamp, as with Up from byte 5, which asks for -11 and gets 0.
  FCursor = std::clamp(position, 0, int(FBytes.size()));
  // After a move the next digit starts a new byte instead of completing the one left behind.
  FLowNibblePending = false;
  EnsureCursorVisible();
  viewport()->update();
}

void THexView::SelectAll()
{
  FSelectionStart = 0;
  FSelectionEnd = int(FBytes.size());
  viewport()->update();
}

void THexView::ClearSelection() { FSelectionStart = FSelectionEnd = 0; }

QString THexView::RowText(int row) const
{
  const int first = row * BytesPerRow;
  // Row 1 starts at byte 16 and gives "0x00000010", ten characters padded to twelve.
  QString text = u"0x%1"_s.arg(first, OffsetChars - 4, 16, QChar(u'0')).leftJustified(OffsetChars, u' ');
  QString chars;
  for (int i = 0; i < BytesPerRow; ++i) {
    const int at = first + i;
    if (at < FBytes.size()) {
      text += u"%1 "_s.arg(uint(uint8_t(FBytes[at])), 2, 16, QChar(u'0')).toUpper();
      chars += ShownChar(FBytes[at]);
    } else {
      // Blanks stand in for missing bytes so that the characters of a short last row stay in their
      // column.
      text += u"   "_s;
    }
  }
  return text + u' ' + chars;
}

// The extra row gives the cursor a place after a full last row: 15 bytes take one row, 16 take
// two, none take one.
int THexView::RowCount() const { return int(FBytes.size()) / BytesPerRow + 1; }
int THexView::LineHeight() const { return fontMetrics().height(); }
int THexView::CharWidth() const { return std::max(1, fontMetrics().horizontalAdvance(u'0')); }

void THexView::UpdateScrollBars()
{
  // Counts whole rows only, and at least one, so a very low viewport still scrolls.
  const int visibleRows = std::max(1, viewport()->height() / std::max(1, LineHeight()));
  verticalScrollBar()->setRange(0, std::max(0, RowCount() - visibleRows));
  verticalScrollBar()->setPageStep(visibleRows);
  horizontalScrollBar()->setRange(0, std::max(0, (CharsStart + BytesPerRow) * CharWidth() - viewport()->width()));
}

void THexView::EnsureCursorVisible()
{
  const int row = FCursor / BytesPerRow;
  const int visibleRows = std::max(1, viewport()->height() / std::max(1, LineHeight()));
  QScrollBar* bar = verticalScrollBar();
  if (row < bar->value())
    bar->setValue(row);
  else if (row >= bar->value() + visibleRows)
    bar->setValue(row - visibleRows + 1);
}

void THexView::paintEvent(QPaintEvent*)
{
  QPainter painter(viewport());
  const int lineHeight = LineHeight();
  const int charWidth = CharWidth();
  const int firstRow = verticalScrollBar()->value();
  // The horizontal bar counts pixels, the vertical one rows.
  const int x0 = -horizontalScrollBar()->value();
  const QPalette& colours = palette();
  for (int row = firstRow, y = 0; row < RowCount() && y < viewport()->height(); ++row, y += lineHeight) {
    for (int i = 0; i < BytesPerRow; ++i) {
      const int at = row * BytesPerRow + i;
      const bool selected = at >= FSelectionStart && at < FSelectionEnd;
      const bool cursor = at == FCursor && hasFocus();
      if (!selected && !cursor)
        continue;
      // The fill goes under the text, in both columns, and the selection's colour wins over the
      // cursor's.
      const QColor fill = selected ? colours.color(QPalette::Highlight) : colours.color(QPalette::Mid);
      painter.fillRect(x0 + (HexStart + i * 3) * charWidth, y, 2 * charWidth, lineHeight, fill);
      painter.fillRect(x0 + (CharsStart + i) * charWidth, y, charWidth, lineHeight, fill);
    }
    painter.setPen(colours.color(QPalette::PlaceholderText));
    const QString text = RowText(row);
    painter.drawText(x0, y + fontMetrics().ascent(), text.left(OffsetChars));
    painter.setPen(colours.color(QPalette::Text));
    painter.drawText(x0 + OffsetChars * charWidth, y + fontMetrics().ascent(), text.mid(OffsetChars));
  }
}

void THexView::resizeEvent(QResizeEvent* event)
{
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

void THexView::mousePressEvent(QMouseEvent* event)
{
  const int row = verticalScrollBar()->value() + int(event->position().y()) / std::max(1, LineHeight());
  const int column = (int(event->position().x()) + horizontalScrollBar()->value()) / CharWidth();
  // Column 20 gives (20 - 12) / 3 = byte 2. Clicks on the offset or right of the characters are
  // clamped to the row's first or last byte, and a click below the last row is clamped to the end
  // by SetCursorPosition.
  int inRow = column >= CharsStart ? column - CharsStart : (column - HexStart) / 3;
  inRow = std::clamp(inRow, 0, BytesPerRow - 1);
  ClearSelection();
  SetCursorPosition(row * BytesPerRow + inRow);
}

void THexView::keyPressEvent(QKeyEvent* event)
{
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (event->key() == Qt::Key_A && modifiers == Qt::ControlModifier) {
    SelectAll();
    return;
  }
  switch (event->key()) {
  case Qt::Key_Left:
    return SetCursorPosition(FCursor - 1);
  case Qt::Key_Right:
    return SetCursorPosition(FCursor + 1);
  case Qt::Key_Up:
    return SetCursorPosition(FCursor - BytesPerRow);
  case Qt::Key_Down:
    return SetCursorPosition(FCursor + BytesPerRow);
  case Qt::Key_Home:
    // From byte 37 Home goes to 32, the start of its row; with Ctrl it goes to 0.
    return SetCursorPosition(modifiers & Qt::ControlModifier ? 0 : FCursor - FCursor % BytesPerRow);
  case Qt::Key_End:
    return SetCursorPosition(int(FBytes.size()));
  case Qt::Key_Backspace:
  case Qt::Key_Delete: {
    if (FReadOnly)
      return;
    if (FSelectionEnd > FSelectionStart)
      return RemoveBytes(FSelectionStart, FSelectionEnd - FSelectionStart);
    // Backspace at the start and Delete at the end find no byte, so they change nothing and emit
    // nothing.
    const int at = event->key() == Qt::Key_Backspace ? FCursor - 1 : FCursor;
    if (at >= 0 && at < FBytes.size())
      RemoveBytes(at, 1);
    return;
  }
  default:
    break;
  }
  bool isDigit = false;
  const int digit = event->text().toInt(&isDigit, 16);
  // With Ctrl or Alt held, a digit or letter is left to the base class. In a read-only view a
  // digit is swallowed without effect.
  if (isDigit && event->text().size() == 1 && !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
    if (!FReadOnly)
      TypeDigit(digit);
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

void THexView::TypeDigit(int digit)
{
  if (FSelectionEnd > FSelectionStart) {
    FBytes.remove(FSelectionStart, FSelectionEnd - FSelectionStart);
    FCursor = FSelectionStart;
    ClearSelection();
    FLowNibblePending = false;
  }
  // Typing 4 and then 1 first inserts 0x40 and steps past it, then turns that byte into 0x41. Each
  // digit is an edit of its own and emits Changed.
  if (FLowNibblePending && FCursor > 0) {
    FBytes[FCursor - 1] = char((uint8_t(FBytes[FCursor - 1]) & 0xF0) | digit);
    FLowNibblePending = false;
  } else {
    FBytes.insert(FCursor, char(digit << 4));
    ++FCursor;
    FLowNibblePending = true;
  }
  Edited();
}

void THexView::RemoveBytes(int start, int count)
{
  FBytes.remove(start, count);
  FCursor = start;
  FLowNibblePending = false;
  ClearSelection();
  Edited();
}

void THexView::Edited()
{
  FModified = true;
  // The range must grow before the cursor is scrolled to, since a scroll bar cuts a value off at
  // its maximum. Changed comes last, so listeners find the view up to date.
  UpdateScrollBars();
  EnsureCursorVisible();
  viewport()->update();
  emit Changed();
}
