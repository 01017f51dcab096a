/*
 * Draws a scrollable list of filter items with a row of four text links right below the last
 * visible one, and turns mouse and wheel input into selecting, toggling, reordering and applying.
 * Painting and hit testing share FItemHeight, FSpaceCount and FTopIndex, so a point maps back to
 * what was drawn there. FSpaceCount is the number of item rows that fit once one row is kept for
 * the links. Changes of item list or size recompute it first, then clamp the scroll position, then
 * update the bars.
 */
#include "forms/FilterBox.h"

#include "core/ColorRoutines.h"
#include "core/Localization.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>

namespace {

// The link colours: the first three green, the apply link orange while there is something to
// apply, grey otherwise.
constexpr TColor FilterBoxLinkColor = 0x0020A040;
// The low byte is red: F0 red, 85 green and 42 blue make the orange.
constexpr TColor FilterBoxApplyColor = 0x004285F0;
constexpr TColor FilterBoxIdleColor = 0x00888888;

} // namespace

TCustomBox::TCustomBox(QWidget* parent) : QAbstractScrollArea(parent)
{
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, mouseMoveEvent would run only while a button is held, and the hand cursor
  // would not follow the pointer.
  viewport()->setMouseTracking(true);
  // The scale comes from the height of the digit 0, with 13 pixels as the unit: a zero 26 pixels
  // high gives 2.0, so Scaled(2) is 4.
  const int zeroHeight = QFontMetrics(font()).boundingRect(u'0').height();
  if (zeroHeight > 0 && zeroHeight != 13)
    FScaledValue = zeroHeight / 13.0;
  // The row height the painting uses, so that hits agree with the rows before the first paint.
  FItemHeight = QFontMetrics(font()).height() + Scaled(2);
  verticalScrollBar()->setSingleStep(1);
  horizontalScrollBar()->setSingleStep(10);
  UpdateScrollBars();
}

QString TCustomBox::LinkCaption(TBoxLink link)
{
  switch (link) {
  case blFirst:
    return Translate(QStringLiteral("Add Criteria"));
  case blMoveUp:
    return Translate(QStringLiteral("Move Up"));
  case blMoveDown:
    return Translate(QStringLiteral("Move Down"));
  case blApply:
    return Translate(QStringLiteral("Apply"));
  }
  return {};
}

// Rounds down: at a scale of 1.5, 3 becomes 4.
int TCustomBox::Scaled(int value) const { return FScaledValue == 1 ? value : int(std::floor(value * FScaledValue)); }

void TCustomBox::SetItems(TBoxItems* items)
{
  FItems = items;
  // Must precede the clamp below, which subtracts FSpaceCount from the item count.
  FSpaceCount = ItemCount() > 0 ? std::max(0, WholeRows() - 1) : 0;
  FTopIndex = ClampedTopIndex(FTopIndex);
  RepaintBox();
}

int TCustomBox::WholeRows() const { return FItemHeight > 0 ? viewport()->height() / FItemHeight : 0; }

void TCustomBox::ResetHorizontalExtent()
{
  FHighestItemWidth = 0;
  FLeftIndex = 0;
}

void TCustomBox::RepaintBox()
{
  ResetHorizontalExtent();
  UpdateScrollBars();
  viewport()->update();
}

void TCustomBox::UpdateScrollBars()
{
  // Setting a range or value can call scrollContentsBy, which would write half-updated bar values
  // back into the indexes; the flag blocks that.
  FUpdatingScrollBars = true;
  const int count = ItemCount();
  // A bar whose page covers its whole range hides.
  const bool vertical = FItems && count >= WholeRows();
  verticalScrollBar()->setPageStep(std::max(1, FSpaceCount));
  // With 12 items and room for 9 the range ends at 3, where the last item sits just above the
  // links. The range is set before the value because a scroll bar limits its value to its range.
  verticalScrollBar()->setRange(0, vertical ? std::max(0, count - FSpaceCount) : 0);
  verticalScrollBar()->setValue(FTopIndex);
  const bool horizontal = FItems && viewport()->width() < FHighestItemWidth;
  horizontalScrollBar()->setPageStep(std::max(1, viewport()->width()));
  horizontalScrollBar()->setRange(0, horizontal ? FHighestItemWidth - viewport()->width() : 0);
  horizontalScrollBar()->setValue(FLeftIndex);
  FUpdatingScrollBars = false;
}

// The outer max wins when the items all fit: 4 items with room for 9 give -5, which becomes 0.
int TCustomBox::ClampedTopIndex(int value) const { return std::max(0, std::min(value, ItemCount() - FSpaceCount)); }

int TCustomBox::ClampedLeftIndex(int value) const
{
  return std::max(0, std::min(value, FHighestItemWidth - viewport()->width()));
}

void TCustomBox::SetTopIndex(int value)
{
  if (!FItems)
    return;
  value = ClampedTopIndex(value);
  if (value == FTopIndex)
    return;
  FTopIndex = value;
  UpdateScrollBars();
  viewport()->update();
}

void TCustomBox::SetLeftIndex(int value)
{
  if (!FItems)
    return;
  value = ClampedLeftIndex(value);
  if (value == FLeftIndex)
    return;
  FLeftIndex = value;
  UpdateScrollBars();
  viewport()->update();
}

void TCustomBox::scrollContentsBy(int, int)
{
  // Only scrolling that did not come from UpdateScrollBars gets through; the vertical value counts
  // rows, the horizontal one pixels.
  if (FUpdatingScrollBars)
    return;
  SetTopIndex(verticalScrollBar()->value());
  SetLeftIndex(horizontalScrollBar()->value());
}

void TCustomBox::SetModified(bool value)
{
  FModified = value;
  viewport()->update();
}

void TCustomBox::Apply(bool onApply, bool needChainApply)
{
  if (!OnApply || !FModified)
    return;
  // Cleared before the handler runs, so a nested Apply returns at once. With onApply false the
  // handler is skipped, but the flag is still cleared and AfterApply still runs.
  FModified = false;
  viewport()->update();
  if (onApply)
    OnApply(this, needChainApply);
  AfterApply();
}

void TCustomBox::ToggleCurrentItem()
{
  if (!FItems || !FCurrentItem)
    return;
  FCurrentItem->Checked = !FCurrentItem->Checked;
  RepaintBox();
  Change();
}

void TCustomBox::MoveCurrentItem(int delta)
{
  if (!FItems || !FCurrentItem)
    return;
  const auto current = std::find_if(FItems->begin(), FItems->end(), [this](const std::unique_ptr<TBoxItem>& item) {
    return item.get() == FCurrentItem;
  });
  if (current == FItems->end())
    return;
  const int from = int(current - FItems->begin());
  const int count = ItemCount();
  int to = from + delta;
  if (to < 0)
    to = 0;
  else if (to >= count)
    to = from + delta - 1;
  // A step past an end leaves the item in place: the last of 5 items moved by 1 gets 5, then 4.
  to = std::clamp(to, 0, count - 1);
  // Erasing invalidates the iterator, so the item is taken out first. The target counts in the
  // shortened list and is the final position: moving B by 1 in A, B, C gives A, C, B.
  std::unique_ptr<TBoxItem> moved = std::move(*current);
  FItems->erase(current);
  FItems->insert(FItems->begin() + to, std::move(moved));
  SetItemIndex(FItemIndex + delta);
  RepaintBox();
  Change();
}

QRect TCustomBox::LinkRect(TBoxLink link) const
{
  const QFontMetrics metrics(font());
  // The links follow the last visible item: 3 items with room for 9 put them at three row heights,
  // 20 items at nine. The left offsets must match the advance used in paintEvent, or clicks miss
  // the captions.
  const int top = std::min(FSpaceCount, ItemCount() - FTopIndex) * FItemHeight;
  int left = 0;
  for (int i = blFirst; i < link; ++i)
    left += metrics.horizontalAdvance(LinkCaption(TBoxLink(i))) + metrics.horizontalAdvance(u' ');
  return {left, top, metrics.horizontalAdvance(LinkCaption(link)), FItemHeight};
}

int TCustomBox::LinkAt(const QPoint& point) const
{
  for (int link = blFirst; link <= blApply; ++link)
    if (LinkRect(TBoxLink(link)).contains(point))
      return link;
  return -1;
}

int TCustomBox::ItemAtPos(const QPoint& point) const
{
  // Returns -2 for the first link and -1 where there is no item, so callers must test for a
  // negative result before using it as an index.
  if (LinkAt(point) == blFirst)
    return -2;
  if (FItemHeight <= 0)
    return -1;
  const int row = point.y() / FItemHeight;
  return row < VisibleRowCount() ? FTopIndex + row : -1;
}

void TCustomBox::DrawCheckMark(QPainter& painter, const QRect& rect, bool checked) const
{
  QStyleOptionButton option;
  option.initFrom(this);
  option.rect = rect;
  option.state |= checked ? QStyle::State_On : QStyle::State_Off;
  style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
}

void TCustomBox::paintEvent(QPaintEvent*)
{
  QPainter painter(viewport());
  const QRect client = viewport()->rect();
  painter.fillRect(client, palette().color(QPalette::Base));
  const QFontMetrics metrics(font());
  // Measured again on each paint, since the font may have changed; WholeRows below depends on the
  // new height.
  FItemHeight = metrics.height() + Scaled(2);
  FSpaceCount = std::max(0, WholeRows() - 1);
  QRect row(client.left(), client.top(), client.width(), FItemHeight);
  for (int i = FTopIndex; i < ItemCount() && i < FTopIndex + VisibleRowCount(); ++i) {
    DrawItem(painter, i, row);
    row.translate(0, FItemHeight);
  }
  // The links: an ampersand in a caption is drawn as itself.
  int left = row.left();
  for (int link = blFirst; link <= blApply; ++link) {
    const TColor color = link != blApply ? FilterBoxLinkColor : (FModified ? FilterBoxApplyColor : FilterBoxIdleColor);
    painter.setPen(ColorRefToQColor(color));
    const QString caption = LinkCaption(TBoxLink(link));
    painter.drawText(QRect(left, row.top(), metrics.horizontalAdvance(caption), row.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
    left += metrics.horizontalAdvance(caption) + metrics.horizontalAdvance(u' ');
  }
}

void TCustomBox::mousePressEvent(QMouseEvent* event)
{
  if (!hasFocus() && focusPolicy() != Qt::NoFocus)
    setFocus(Qt::MouseFocusReason);
  const QPoint point = event->position().toPoint();
  const bool left = event->button() == Qt::LeftButton;
  // A press on a link returns before the selection changes, whatever the button, so the move links
  // act on the item already selected.
  switch (LinkAt(point)) {
  case blFirst:
    if (left)
      FirstLinkClick();
    return;
  case blMoveUp:
    if (left)
      MoveCurrentItem(-1);
    return;
  case blMoveDown:
    if (left)
      MoveCurrentItem(1);
    return;
  case blApply:
    if (left)
      Apply(true, true);
    return;
  default:
    break;
  }
  // Comes before the part is handled, because toggling and the Enter key act on the current item.
  // Other buttons only select.
  SetItemIndex(ItemAtPos(point));
  if (!left)
    return;
  const int part = ItemPartAt(point);
  if (part == 0) {
    ToggleCurrentItem();
  } else if (part > 0) {
    SetXIndex(part);
    // The concrete box opens the part's editor on Enter.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &enter);
  }
}

void TCustomBox::mouseMoveEvent(QMouseEvent* event)
{
  const QPoint point = event->position().toPoint();
  const int link = LinkAt(point);
  // Apply shows the hand only while it has something to apply; part 0, the check mark, keeps the
  // normal cursor although it can be clicked.
  const bool hand = (link >= blFirst && link <= blMoveDown) || (link == blApply && FModified) ||
                    (link < 0 && ItemAtPos(point) >= 0 && ItemPartAt(point) > 0);
  if (hand)
    viewport()->setCursor(Qt::PointingHandCursor);
  else
    viewport()->unsetCursor();
  QAbstractScrollArea::mouseMoveEvent(event);
}

void TCustomBox::wheelEvent(QWheelEvent* event)
{
  // The wheel moves the selection.
  SetItemIndex(FItemIndex + (event->angleDelta().y() < 0 ? 1 : -1));
  // Accepted so that the turn does not go on to the parent widget as well.
  event->accept();
}

void TCustomBox::resizeEvent(QResizeEvent* event)
{
  QAbstractScrollArea::resizeEvent(event);
  // A taller box fits more rows, which lowers the largest top index: with 12 items, growing from 5
  // to 9 rows pulls a top index of 7 back to 3.
  FSpaceCount = ItemCount() > 0 ? std::max(0, WholeRows() - 1) : 0;
  FTopIndex = ClampedTopIndex(FTopIndex);
  FLeftIndex = ClampedLeftIndex(FLeftIndex);
  UpdateScrollBars();
  viewport()->update();
}
