#include "ai/AIChatListDelegate.h"

#include "ai/AIChatRoutines.h"
#include "core/SizeDateTexts.h"
#include "icons/ResourceImages.h"
#include "theme/ThemePalette.h"

#include "DateTimeFormat.h"

#include <QApplication>
#include <QDateTime>
#include <QPainter>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

constexpr int RowPad = 8;
constexpr int RightPad = 12;
constexpr int IconSide = 32;

QString RelativeTime(qint64 seconds)
{
  const QDateTime then = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
  return FormatRelativeTime(UtcToLocalDateTime(QDateTimeToDateTime(then)),
                            UtcToLocalDateTime(QDateTimeToDateTime(QDateTime::currentDateTimeUtc())));
}

// Draws the text on one line, every occurrence of marked (compared without case, from the left,
// not overlapping) on the find colour.
void DrawMarkedLine(QPainter* painter, const QRect& rect, const QString& text, const QString& marked, const QColor& ink)
{
  const QFontMetrics metrics(painter->font());
  const QString shown = metrics.elidedText(text, Qt::ElideRight, rect.width());
  if (!marked.isEmpty())
    for (qsizetype at = shown.indexOf(marked, 0, Qt::CaseInsensitive); at >= 0;
         at = shown.indexOf(marked, at + marked.size(), Qt::CaseInsensitive)) {
      const int left = metrics.horizontalAdvance(shown.left(at));
      const int width = metrics.horizontalAdvance(shown.mid(at, marked.size()));
      painter->fillRect(QRect(rect.left() + left, rect.top(), width, rect.height()),
                        ThemeQColor(TThemeColor::FindHighlight));
    }
  painter->setPen(ink);
  painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

} // namespace

TAIChatListDelegate::TAIChatListDelegate(std::function<QString()> searchText, QObject* parent)
    : QStyledItemDelegate(parent), FSearchText(std::move(searchText))
{
}

QSize TAIChatListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
  if (!index.data(ChatRowRole).toBool())
    return QStyledItemDelegate::sizeHint(option, index);
  const QFontMetrics metrics(option.font);
  const int lines = 2 * metrics.height() + 4;
  return {QStyledItemDelegate::sizeHint(option, index).width(), 2 * RowPad + std::max(lines, IconSide)};
}

void TAIChatListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
  if (!index.data(ChatRowRole).toBool()) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  // The list draws the row's face and its check box; the rest is drawn here.
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  item.text.clear();
  item.icon = QIcon();
  item.features &= ~QStyleOptionViewItem::HasDisplay;
  const QWidget* view = option.widget;
  QStyle* style = view ? view->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &item, painter, view);
  QRect rect = option.rect.adjusted(0, RowPad, -RightPad, -RowPad);
  if (item.features & QStyleOptionViewItem::HasCheckIndicator)
    rect.setLeft(style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &item, view).right() + 1 + RowPad);
  else
    rect.setLeft(rect.left() + RowPad);
  const QRect icon(rect.left(), rect.top() + (rect.height() - IconSide) / 2, IconSide, IconSide);
  painter->drawPixmap(icon, ProgramPicture(ObtainAIProviderImageName32(index.data(ProviderRole).toInt())));
  rect.setLeft(icon.right() + 1 + RowPad);
  const bool selected = item.state & QStyle::State_Selected;
  const QColor ink = item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
  QColor grey = ThemeQColor(TThemeColor::ChatListSecondaryText);
  if (selected) {
    grey = ink;
    grey.setAlpha(170);
  }
  painter->save();
  painter->setFont(item.font);
  const QFontMetrics metrics(item.font);
  const QRect top(rect.left(), rect.top(), rect.width(), metrics.height());
  const QRect bottom(rect.left(), rect.bottom() + 1 - metrics.height(), rect.width(), metrics.height());
  const QString time = RelativeTime(index.data(ModifiedRole).toLongLong());
  const int timeLeft = std::max(top.right() + 1 - metrics.horizontalAdvance(time), top.left());
  painter->setPen(grey);
  painter->drawText(QRect(timeLeft, top.top(), top.right() + 1 - timeLeft, top.height()),
                    Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, time);
  DrawMarkedLine(painter, QRect(top.left(), top.top(), std::max(timeLeft - 8 - top.left(), 0), top.height()),
                 index.data(Qt::DisplayRole).toString(), FSearchText ? FSearchText() : QString(), ink);
  const QString preview = index.data(PreviewRole).toString().simplified();
  if (!preview.isEmpty()) {
    painter->setPen(grey);
    painter->drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      metrics.elidedText(preview, Qt::ElideRight, bottom.width()));
  }
  painter->restore();
}
