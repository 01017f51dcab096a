#include "theme/ElidedTextTips.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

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

} // namespace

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
