/*
 * Draws a row in two passes: the style paints the item as usual, then the owner's name goes into
 * the room left after the item's text. OwnerRect works out that room for paint, and sizeHint
 * widens the row by the same two-space gap and name. A row without an owner name gets no second
 * pass and no extra width.
 */
#include "shell/ConnectionPickerDelegate.h"

#include "shell/CheckableConnectionsModel.h"

#include "theme/ThemePalette.h"

#include <QApplication>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

QString OwnerText(const QModelIndex& index)
{
  const QString owner = index.data(TCheckableConnectionsModel::OwnerNameRole).toString();
  return owner.isEmpty() ? QString() : u"("_s + owner + u')';
}

QStyle* StyleOf(const QStyleOptionViewItem& option)
{
  return option.widget ? option.widget->style() : QApplication::style();
}

} // namespace

QRect TConnectionPickerDelegate::OwnerRect(const QStyleOptionViewItem& option, const QModelIndex& index)
{
  const QString owner = OwnerText(index);
  if (owner.isEmpty())
    return {};
  const QRect text = StyleOf(option)->subElementRect(QStyle::SE_ItemViewItemText, &option, option.widget);
  // This needs an option that initStyleOption has filled, as paint passes it; with an empty
  // option.text the name would start near the left edge, over the item's own text.
  const int left = text.left() + option.fontMetrics.horizontalAdvance(option.text + u"  "_s);
  // When the text already reaches the right edge the width is clamped to 0, and paint stops at its
  // isEmpty check.
  return QRect(left, text.top(), std::max(0, text.right() - left), text.height());
}

void TConnectionPickerDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
  QStyleOptionViewItem row = option;
  initStyleOption(&row, index);
  StyleOf(row)->drawControl(QStyle::CE_ItemViewItem, &row, painter, row.widget);
  const QRect place = OwnerRect(row, index);
  if (place.isEmpty())
    return;
  painter->save();
  const bool selected = row.state & QStyle::State_Selected;
  painter->setPen(selected ? row.palette.color(QPalette::HighlightedText) : ThemeQColor(TThemeColor::CloudSecondaryText));
  painter->setFont(row.font);
  painter->drawText(place, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    row.fontMetrics.elidedText(OwnerText(index), Qt::ElideRight, place.width()));
  painter->restore();
}

QSize TConnectionPickerDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  if (const QString owner = OwnerText(index); !owner.isEmpty())
    size.rwidth() += option.fontMetrics.horizontalAdvance(u"  "_s + owner);
  return size;
}
