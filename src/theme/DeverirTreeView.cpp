/*
 * Adds to QTreeView a message over an empty tree, a blank band above the first row, first-level
 * expand buttons that can be hidden, and a picture over locked check boxes. Painting and the mouse
 * handlers both ask ShowsExpandButton, so a button that is not drawn does not react either. The
 * band lives in the vertical scroll range as a negative start; when Qt resets that range,
 * rangeChanged leads to KeepTopSpaceInRange, which puts the start back.
 */
#include "theme/DeverirTreeView.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>

TDeverirTreeView::TDeverirTreeView(QWidget* parent) : QTreeView(parent)
{
  connect(verticalScrollBar(), &QAbstractSlider::rangeChanged, this, [this] { KeepTopSpaceInRange(); });
}

void TDeverirTreeView::SetEmptyListMessage(const QString& message)
{
  FEmptyListMessage = message;
  viewport()->update();
}

void TDeverirTreeView::SetNoNodeVisibleMessage(const QString& message)
{
  FNoNodeVisibleMessage = message;
  viewport()->update();
}

void TDeverirTreeView::SetEmptyMessageAlignCenter(bool center)
{
  FEmptyMessageAlignCenter = center;
  viewport()->update();
}

void TDeverirTreeView::SetEmptyMessageFontName(const QString& name)
{
  FEmptyMessageFontName = name;
  viewport()->update();
}

void TDeverirTreeView::SetEmptyMessageFontColor(const QColor& color)
{
  FEmptyMessageFontColor = color;
  viewport()->update();
}

void TDeverirTreeView::SetEmptyMessageFontSize(int pointSize)
{
  FEmptyMessageFontSize = pointSize;
  viewport()->update();
}

QString TDeverirTreeView::ShownEmptyMessage() const
{
  // A tree without a model counts as having no rows and shows the empty-list message.
  const int rows = model() ? model()->rowCount(rootIndex()) : 0;
  if (rows == 0)
    return FEmptyListMessage;
  for (int row = 0; row < rows; ++row)
    if (!isRowHidden(row, rootIndex()))
      return {};
  return FNoNodeVisibleMessage;
}

void TDeverirTreeView::SetTopSpace(int pixels)
{
  pixels = qMax(0, pixels);
  if (pixels == FTopSpace)
    return;
  QScrollBar* bar = verticalScrollBar();
  // Read before the range changes: a tree standing at its start must move to the new start for the
  // band to show, while a scrolled tree keeps its place.
  const bool atTop = bar->value() == bar->minimum();
  FTopSpace = pixels;
  if (pixels > 0) {
    // Must come before KeepTopSpaceInRange, which does nothing unless scrolling is per pixel.
    setVerticalScrollMode(ScrollPerPixel);
    setUniformRowHeights(false);
  }
  KeepTopSpaceInRange();
  if (atTop)
    bar->setValue(bar->minimum());
  viewport()->update();
}

// With a band of 30 the scroll value starts at -30 and points above y 30 hit no row; at -10 only
// those above y 10 do, and from 0 on the band is out of sight.
QModelIndex TDeverirTreeView::indexAt(const QPoint& point) const
{
  // The visible part of the band lies above the first row's top.
  if (FTopSpace > 0 && point.y() < -verticalScrollBar()->value())
    return {};
  return QTreeView::indexAt(point);
}

int TDeverirTreeView::FittingRowsHeight() const
{
  QModelIndex row;
  for (int first = 0; model() && !row.isValid() && first < model()->rowCount(rootIndex()); ++first)
    if (!isRowHidden(first, rootIndex()))
      row = model()->index(first, 0, rootIndex());
  int height = 0;
  // indexBelow also steps into expanded rows, so the sum covers children as well as top-level
  // rows.
  for (; row.isValid(); row = indexBelow(row))
    height += rowHeight(row);
  return height;
}

void TDeverirTreeView::KeepTopSpaceInRange()
{
  QScrollBar* bar = verticalScrollBar();
  // setRange below emits rangeChanged, which calls this method again; FExtendingRange ends that
  // inner call at once.
  if (FTopSpace <= 0 || verticalScrollMode() != ScrollPerPixel || bar->minimum() == -FTopSpace || FExtendingRange)
    return;
  // Qt sets its range from 0 and clamps the end of a range shorter than the viewport to 0:
  // measure the rows then. The range changes before Qt bounds the value, so a value in the band
  // stays there.
  FExtendingRange = true;
  // With a band of 30 and a viewport of 120, rows 100 tall give an end of -20, so the range -30 to
  // -20 scrolls the 10 pixels that do not fit. Rows 50 tall give -70, which is raised to -30 and
  // leaves nothing to scroll.
  const int end = bar->maximum() > 0 ? bar->maximum() : FittingRowsHeight() - viewport()->height();
  bar->setRange(-FTopSpace, qMax(end, -FTopSpace));
  FExtendingRange = false;
}

void TDeverirTreeView::SetAllowFocus(bool allow)
{
  // This test also protects the saved policy: a second call with false would otherwise store
  // NoFocus as the policy to restore.
  if (allow == FAllowFocus)
    return;
  FAllowFocus = allow;
  if (!allow) {
    FFocusPolicy = focusPolicy();
    setFocusPolicy(Qt::NoFocus);
  } else
    setFocusPolicy(FFocusPolicy);
}

bool TDeverirTreeView::ShowsExpandButton(const QModelIndex& node) const
{
  if (!model() || !node.isValid() || !model()->hasChildren(node))
    return false;
  // The two hiding flags and the root decoration concern first-level rows alone; a deeper row with
  // children shows its button whatever they say.
  if (node.parent() != rootIndex())
    return true;
  if (!rootIsDecorated() || HideExpandButtonForFirstLevelNode)
    return false;
  // The count includes rows hidden by a filter, so a single visible row among several keeps its
  // button.
  return !HideExpandButtonForFirstLevelNodeWithoutSiblings || model()->rowCount(rootIndex()) > 1;
}

QModelIndex TDeverirTreeView::ExpandButtonAt(const QPoint& pos) const
{
  const QModelIndex index = indexAt(pos);
  if (!index.isValid() || !model()->hasChildren(index.siblingAtColumn(0)))
    return {};
  // The button stands in the last indentation step left of the tree column's cell.
  const QModelIndex node = index.siblingAtColumn(header()->logicalIndex(treePosition() < 0 ? 0 : treePosition()));
  const QRect cell = visualRect(node);
  if (node.parent() == rootIndex() && !rootIsDecorated())
    return {};
  // With the cell's left at 40 and an indentation of 20, x from 20 to 39 is on the button and 40
  // already belongs to the cell.
  return pos.x() >= cell.left() - indentation() && pos.x() < cell.left() ? node : QModelIndex();
}

void TDeverirTreeView::mousePressEvent(QMouseEvent* event)
{
  const QModelIndex node = ExpandButtonAt(event->position().toPoint());
  if (node.isValid() && !ShowsExpandButton(node)) {
    // A hidden button's place is a plain part of the row.
    QAbstractItemView::mousePressEvent(event);
    return;
  }
  // Must run before the base handler, which may expand the row during this press. The model has to
  // report children through hasChildren while rowCount is still 0, or the host is not asked.
  if (node.isValid() && GetChildItems && !isExpanded(node) && model()->rowCount(node) == 0)
    GetChildItems(node);
  QTreeView::mousePressEvent(event);
}

// Some styles expand on release instead of press, so the release goes round QTreeView's handler in
// the same way.
void TDeverirTreeView::mouseReleaseEvent(QMouseEvent* event)
{
  const QModelIndex node = ExpandButtonAt(event->position().toPoint());
  if (node.isValid() && !ShowsExpandButton(node))
    QAbstractItemView::mouseReleaseEvent(event);
  else
    QTreeView::mouseReleaseEvent(event);
}

// Going round QTreeView here keeps a double click on a hidden button's place from expanding the
// row.
void TDeverirTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
  const QModelIndex node = ExpandButtonAt(event->position().toPoint());
  if (node.isValid() && !ShowsExpandButton(node))
    QAbstractItemView::mouseDoubleClickEvent(event);
  else
    QTreeView::mouseDoubleClickEvent(event);
}

void TDeverirTreeView::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
  if (index.parent() == rootIndex() && model()->hasChildren(index) && !ShowsExpandButton(index))
    return;
  QTreeView::drawBranches(painter, rect, index);
}

void TDeverirTreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
  // The row is painted first so that the overlay ends up on top of the check box.
  QTreeView::drawRow(painter, option, index);
  if (!IsCheckLocked || CheckOverlay.isNull())
    return;
  for (int column = 0; column < header()->count(); ++column) {
    const QModelIndex cell = index.siblingAtColumn(column);
    if (header()->isSectionHidden(column) || !cell.data(Qt::CheckStateRole).isValid() || !IsCheckLocked(cell))
      continue;
    QStyleOptionViewItem cellOption = option;
    cellOption.rect = visualRect(cell);
    // The row's option knows nothing of this cell's check box, and without the flag the style
    // would give no proper rectangle for it.
    cellOption.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect check = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &cellOption, this);
    // The size in device-independent pixels keeps a high-density picture from being drawn too
    // large.
    const QSize size = CheckOverlay.deviceIndependentSize().toSize();
    painter->drawPixmap(QRect(check.center() - QPoint(size.width() / 2, size.height() / 2), size), CheckOverlay);
  }
}

void TDeverirTreeView::paintEvent(QPaintEvent* event)
{
  QTreeView::paintEvent(event);
  const QString message = ShownEmptyMessage();
  if (!message.isEmpty())
    PaintEmptyMessage(message);
}

void TDeverirTreeView::PaintEmptyMessage(const QString& message)
{
  QPainter painter(viewport());
  QFont font = this->font();
  if (!FEmptyMessageFontName.isEmpty())
    font.setFamily(FEmptyMessageFontName);
  if (FEmptyMessageFontSize > 0)
    font.setPointSize(FEmptyMessageFontSize);
  painter.setFont(font);
  painter.setPen(FEmptyMessageFontColor.isValid() ? FEmptyMessageFontColor : palette().color(QPalette::Text));
  const QRect area = viewport()->rect().adjusted(3, 2, -2, -2);
  const int flags = FEmptyMessageAlignCenter ? Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip
                                             : Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip;
  painter.drawText(area, flags, message);
}
