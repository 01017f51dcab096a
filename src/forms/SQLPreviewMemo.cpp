/*
 * Shows a script with an optional line-number gutter and works out which lines differ between two
 * such views. CompareText splits both texts into lines, hands them to CompareLines and paints each
 * side's result through MarkLines. The gutter is a child widget that paints by calling back into
 * the memo; UpdateGutter keeps its width equal to the viewport's left margin. Scroll linking
 * through SetPairMemo is separate from the comparison, so either can be ended without the other.
 */
#include "forms/SQLPreviewMemo.h"

#include "core/ColorRoutines.h"
#include "core/DeverirOptions.h"

#include <QApplication>
#include <QClipboard>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocumentFragment>

#include <vector>

// The painting is done in the memo because QPlainTextEdit's block geometry functions are
// protected. The raw pointer holds since the memo is the parent and destroys this widget.
class TLineNumberArea : public QWidget {
public:
  explicit TLineNumberArea(TSQLPreviewMemo* memo) : QWidget(memo), FMemo(memo) {}

protected:
  void paintEvent(QPaintEvent* event) override { FMemo->PaintLineNumbers(event); }

private:
  TSQLPreviewMemo* FMemo;
};

namespace {

// Beyond this many line pairs the common run is not searched: the lines are compared by position.
constexpr qsizetype MaxComparedPairs = 4'000'000;

QColor MarkColor() { return ColorRefToQColor(DeverirOptions.DeverirTheme == themeDark ? 0x2A4A5A : 0xD8F0FF); }

} // namespace

// With left a, b, c and right a, x, c, the walk passes a, meets b against x with one common line
// left either way, and the tie marks left 1 first; then right 1 is marked and c matches. Both
// lists come out ascending, counted from 0.
TLineDifferences CompareLines(const QStringList& left, const QStringList& right)
{
  const qsizetype n = left.size(), m = right.size();
  TLineDifferences result;
  // The table grows with the product: 2000 by 2000 lines is just within the limit, 2001 by 2000 is
  // not. By position, one line inserted at the top can mark nearly everything below it.
  if (n * m > MaxComparedPairs) {
    for (qsizetype i = 0; i < std::max(n, m); ++i)
      if (i >= n || i >= m || left[i] != right[i]) {
        if (i < n)
          result.Left << int(i);
        if (i < m)
          result.Right << int(i);
      }
    return result;
  }
  // Longest common subsequence of lines, filled from the ends so that the walk runs forwards.
  std::vector<int> table(size_t((n + 1) * (m + 1)), 0);
  // at(i, j) is the length of the longest common run of left from i and right from j. The extra
  // last row and column stay 0, so i + 1 and j + 1 are valid in both loops.
  const auto at = [&](qsizetype i, qsizetype j) -> int& { return table[size_t(i * (m + 1) + j)]; };
  for (qsizetype i = n - 1; i >= 0; --i)
    for (qsizetype j = m - 1; j >= 0; --j)
      at(i, j) = left[i] == right[j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
  qsizetype i = 0, j = 0;
  while (i < n && j < m) {
    if (left[i] == right[j]) {
      ++i;
      ++j;
    } else if (at(i + 1, j) >= at(i, j + 1)) {
      result.Left << int(i++);
    } else {
      result.Right << int(j++);
    }
  }
  for (; i < n; ++i)
    result.Left << int(i);
  for (; j < m; ++j)
    result.Right << int(j);
  return result;
}

TSQLPreviewMemo::TSQLPreviewMemo(QWidget* parent) : QPlainTextEdit(parent), FLineNumberArea(new TLineNumberArea(this))
{
  setReadOnly(true);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setFrameShape(QFrame::NoFrame);
  FLineNumberArea->setVisible(false);
  connect(this, &QPlainTextEdit::blockCountChanged, this, &TSQLPreviewMemo::UpdateGutter);
  connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
    if (dy)
      FLineNumberArea->scroll(0, dy);
    else
      FLineNumberArea->update(0, rect.y(), FLineNumberArea->width(), rect.height());
  });
}

void TSQLPreviewMemo::SetShowLineNumbers(bool value)
{
  FShowLineNumbers = value;
  FLineNumberArea->setVisible(value);
  UpdateGutter();
}

int TSQLPreviewMemo::LineNumberAreaWidth() const
{
  if (!FShowLineNumbers)
    return 0;
  const int digits = QString::number(std::max(1, blockCount())).size();
  // A text of 120 lines has 3 digits and gets 5 widths: PaintLineNumbers leaves one free at the
  // right, and the other falls to the left.
  return fontMetrics().horizontalAdvance(QLatin1Char('9')) * (digits + 2);
}

void TSQLPreviewMemo::UpdateGutter()
{
  setViewportMargins(LineNumberAreaWidth(), 0, 0, 0);
  const QRect area = contentsRect();
  FLineNumberArea->setGeometry(area.left(), area.top(), LineNumberAreaWidth(), area.height());
}

void TSQLPreviewMemo::resizeEvent(QResizeEvent* event)
{
  QPlainTextEdit::resizeEvent(event);
  // The gutter is in no layout, so it must be resized by hand.
  UpdateGutter();
}

void TSQLPreviewMemo::PaintLineNumbers(QPaintEvent* event)
{
  QPainter painter(FLineNumberArea);
  painter.fillRect(event->rect(), palette().color(QPalette::Base));
  painter.setPen(palette().color(QPalette::PlaceholderText));
  QTextBlock block = firstVisibleBlock();
  int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
  while (block.isValid() && top <= event->rect().bottom()) {
    const int height = qRound(blockBoundingRect(block).height());
    if (block.isVisible() && top + height >= event->rect().top())
      painter.drawText(0, top, FLineNumberArea->width() - fontMetrics().horizontalAdvance(QLatin1Char('9')), height,
                       Qt::AlignRight, QString::number(block.blockNumber() + 1));
    block = block.next();
    top += height;
  }
}

void TSQLPreviewMemo::MarkLines(const QList<int>& lines)
{
  FMarkedLines = lines;
  QList<QTextEdit::ExtraSelection> selections;
  for (const int line : lines) {
    QTextEdit::ExtraSelection selection;
    selection.format.setBackground(MarkColor());
    selection.format.setProperty(QTextFormat::FullWidthSelection, true);
    selection.cursor = QTextCursor(document()->findBlockByNumber(line));
    selections << selection;
  }
  setExtraSelections(selections);
}

void TSQLPreviewMemo::CompareText(TSQLPreviewMemo* other)
{
  if (!other)
    return;
  // Only this side remembers the partner, so DisableCompareText must be called on the same memo.
  FCompareTo = other;
  const TLineDifferences differences =
    CompareLines(toPlainText().split(QLatin1Char('\n')), other->toPlainText().split(QLatin1Char('\n')));
  MarkLines(differences.Left);
  other->MarkLines(differences.Right);
}

void TSQLPreviewMemo::DisableCompareText()
{
  if (FCompareTo)
    FCompareTo->MarkLines({});
  FCompareTo = nullptr;
  MarkLines({});
}

void TSQLPreviewMemo::SetPairMemo(TSQLPreviewMemo* pair)
{
  for (const QMetaObject::Connection& connection : std::as_const(FPairConnections))
    disconnect(connection);
  FPairConnections.clear();
  FPairMemo = pair;
  if (!pair)
    return;
  // Both directions can be linked without an endless loop: QScrollBar emits valueChanged only when
  // the value really changes.
  const auto follow = [this](QScrollBar* from, QScrollBar* to) {
    FPairConnections << connect(from, &QScrollBar::valueChanged, to, &QScrollBar::setValue);
  };
  follow(verticalScrollBar(), pair->verticalScrollBar());
  follow(pair->verticalScrollBar(), verticalScrollBar());
  follow(horizontalScrollBar(), pair->horizontalScrollBar());
  follow(pair->horizontalScrollBar(), horizontalScrollBar());
}

QString TSQLPreviewMemo::SelectedOrAllText() const
{
  const QTextCursor cursor = textCursor();
  // selectedText would separate the lines with U+2029; the fragment's plain text has newlines.
  if (cursor.hasSelection())
    return cursor.selection().toPlainText();
  return toPlainText();
}

void TSQLPreviewMemo::CopySelectedOrAll() const { QApplication::clipboard()->setText(SelectedOrAllText()); }
