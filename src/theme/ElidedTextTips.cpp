#include "theme/ElidedTextTips.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>
#include <QTreeView>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The width the style leaves the text of a cell: its text rectangle without the margins the
// style keeps on either side of the text.
int TextRoom(const QAbstractItemView* view, const QStyleOptionViewItem& option)
{
  const QStyle* style = view->style();
  const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &option, view);
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, view) + 1;
  return text.width() - 2 * margin;
}

// The width a tree gives the text of the index's cell: the column less the indentation of the
// row's level.
int TreeCellWidth(const QTreeView* tree, const QModelIndex& index)
{
  int width = tree->columnWidth(index.column());
  if (index.column() != tree->header()->logicalIndex(0))
    return width;
  int level = tree->rootIsDecorated() ? 1 : 0;
  for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
    ++level;
  return width - level * tree->indentation();
}

} // namespace

QSize TElidedTextTipDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
  const QSize single = QStyledItemDelegate::sizeHint(option, index);
  const auto* tree = qobject_cast<const QTreeView*>(option.widget);
  if (!tree || !tree->wordWrap())
    return single;
  // The tree asks without a width; the text wraps to the cell's. The width stays that of one line,
  // which is what the view's wish for the column's width reads.
  QStyleOptionViewItem wrapped = option;
  wrapped.rect = QRect(0, 0, std::max(1, TreeCellWidth(tree, index)), single.height());
  wrapped.features |= QStyleOptionViewItem::WrapText;
  return {single.width(), std::max(single.height(), QStyledItemDelegate::sizeHint(wrapped, index).height())};
}

bool TElidedTextTipDelegate::TextCutShort(const QAbstractItemView* view, const QModelIndex& index) const
{
  QStyleOptionViewItem option;
  option.initFrom(view);
  option.state &= ~QStyle::State_MouseOver;
  const int icon = view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
  option.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(icon, icon);
  option.rect = view->visualRect(index);
  initStyleOption(&option, index);
  return index.isValid() && !option.text.isEmpty() && option.rect.isValid() &&
         option.fontMetrics.horizontalAdvance(option.text) > TextRoom(view, option);
}

bool TElidedTextTipDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                       const QModelIndex& index)
{
  if (event->type() != QEvent::ToolTip || !view || !TextCutShort(view, index))
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  const QString own = index.data(Qt::ToolTipRole).toString();
  const QString whole = index.data(Qt::DisplayRole).toString();
  QToolTip::showText(event->globalPos(), own.isEmpty() ? whole : whole + u"\n"_s + own, view, option.rect);
  return true;
}
