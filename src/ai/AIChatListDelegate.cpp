/*
 * Sizes and paints list rows in one of several layouts, chosen by role flags on the index: a chat,
 * a search hit or a header, with other rows left to the base delegate. Chat and hit rows first let
 * the style draw the background through DrawFace, then put icon, time, name and second line over
 * it. The option DrawFace returns carries the final selection state, so inks must be taken from it
 * and not from the option passed in. The time is drawn before the name because its left edge
 * limits the name's width.
 */
#include "ai/AIChatListDelegate.h"

#include "ai/AIChatRoutines.h"
#include "icons/ResourceImages.h"
#include "model/CMAIAssistantChat.h"
#include "theme/ThemePalette.h"

#include <QApplication>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

constexpr int RowPad = 8;
constexpr int RightPad = 12;
constexpr int IconSide = 32;
constexpr int SmallIconSide = 16;
constexpr int HeaderHeight = 36;

// Draws the text on one line, every occurrence of marked (compared without case, from the left,
// not overlapping) on the find colour, in markInk when it is valid, else in ink.
void DrawMarkedLine(QPainter* painter, const QRect& rect, const QString& text, const QString& marked, const QColor& ink,
                    const QColor& markInk = {})
{
  const QFontMetrics metrics(painter->font());
  // The search runs on the elided text, so positions match what is drawn; an occurrence cut by the
  // ellipsis is not marked.
  const QString shown = metrics.elidedText(text, Qt::ElideRight, rect.width());
  const auto drawPart = [&](qsizetype from, qsizetype length, const QColor& color) {
    if (length <= 0)
      return;
    // Each part starts at the measured width of everything before it, so the pieces line up as one
    // string.
    const int left = rect.left() + metrics.horizontalAdvance(shown.left(from));
    painter->setPen(color);
    painter->drawText(QRect(left, rect.top(), rect.right() + 1 - left, rect.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown.mid(from, length));
  };
  qsizetype done = 0;
  // An empty marked text must skip the loop: indexOf would find it at the same position again and
  // never advance.
  if (!marked.isEmpty())
    for (qsizetype at = shown.indexOf(marked, 0, Qt::CaseInsensitive); at >= 0;
         at = shown.indexOf(marked, at + marked.size(), Qt::CaseInsensitive)) {
      const int left = metrics.horizontalAdvance(shown.left(at));
      const int width = metrics.horizontalAdvance(shown.mid(at, marked.size()));
      // The highlight is filled before the text that lies on it. For "abcabc" with "bc" marked,
      // the parts are "a", "bc", "a", "bc", and the remaining tail has length 0 and is skipped.
      painter->fillRect(QRect(rect.left() + left, rect.top(), width, rect.height()),
                        ThemeQColor(TThemeColor::ChatFindHighlight));
      drawPart(done, at - done, ink);
      drawPart(at, marked.size(), markInk.isValid() ? markInk : ink);
      done = at + marked.size();
    }
  drawPart(done, shown.size() - done, ink);
}

// The grey of a row's secondary texts; on a selected row the selection's own ink, which alone
// reads on the selection in both themes.
QColor SecondaryInk(const QStyleOptionViewItem& item)
{
  return item.state & QStyle::State_Selected ? item.palette.color(QPalette::HighlightedText)
                                             : ThemeQColor(TThemeColor::ChatListSecondaryText);
}

// The line under a chat's or a found message's row, across the whole row.
void DrawRowLine(QPainter* painter, const QRect& row)
{
  // Starts at x 0 instead of the row's left edge, and takes the row's last pixel line, so the
  // content above must stay clear of it.
  painter->fillRect(QRect(0, row.bottom(), row.right() + 1, 1), ThemeQColor(TThemeColor::TreeGridLine));
}

QColor PrimaryInk(const QStyleOptionViewItem& item)
{
  return item.palette.color(item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text);
}

// A font set in pixels reports a point size of -1, so its pixel size grows instead, at 4/3 pixel
// per point, cut to whole pixels: 1 point adds 1, 2 points add 2.
QFont LargerFont(QFont font, qreal points)
{
  if (font.pointSizeF() > 0)
    font.setPointSizeF(font.pointSizeF() + points);
  else
    font.setPixelSize(font.pixelSize() + int(points * 4 / 3));
  return font;
}

// Draws the time at the right of the top line and returns the left edge it leaves to the name.
int DrawTime(QPainter* painter, const QRect& top, qint64 seconds, const QColor& ink)
{
  const QString time = ObtainChatRelativeTime(seconds);
  // Measured with the painter's current font, which the caller must set first. A time wider than
  // the line starts at its left edge, leaving the name no room.
  const int timeLeft = std::max(top.right() + 1 - QFontMetrics(painter->font()).horizontalAdvance(time), top.left());
  painter->setPen(ink);
  painter->drawText(QRect(timeLeft, top.top(), top.right() + 1 - timeLeft, top.height()),
                    Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, time);
  return timeLeft;
}

} // namespace

// The search text is taken as a function and asked at paint time, so the marks follow the current
// search without the delegate keeping a copy.
TAIChatListDelegate::TAIChatListDelegate(std::function<QString()> searchText, QObject* parent)
    : QStyledItemDelegate(parent), FSearchText(std::move(searchText))
{
}

QSize TAIChatListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
  const int width = QStyledItemDelegate::sizeHint(option, index).width();
  if (index.data(HeaderRowRole).toBool())
    return {width, std::max(HeaderHeight, QFontMetrics(LargerFont(option.font, 2)).height() + RowPad)};
  if (!index.data(ChatRowRole).toBool() && !index.data(HitRowRole).toBool())
    return QStyledItemDelegate::sizeHint(option, index);
  // Room for two text lines, the upper in the larger font that hits use for the name, with 4
  // pixels between. With heights 17 and 15 that is 36, and the row becomes 16 + 36 = 52; smaller
  // fonts still get the icon's 32, so 48.
  const int lines = QFontMetrics(LargerFont(option.font, 1)).height() + QFontMetrics(option.font).height() + 4;
  return {width, 2 * RowPad + std::max(lines, IconSide)};
}

void TAIChatListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
  if (index.data(ChatRowRole).toBool())
    PaintChat(painter, option, index);
  else if (index.data(HitRowRole).toBool())
    PaintHit(painter, option, index);
  else if (index.data(HeaderRowRole).toBool())
    PaintHeader(painter, option, index);
  else
    QStyledItemDelegate::paint(painter, option, index);
}

QStyleOptionViewItem TAIChatListDelegate::DrawFace(QPainter* painter, const QStyleOptionViewItem& option,
                                                   const QModelIndex& index) const
{
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  // A row with a check box (the list while managing it) shows its check as the selection.
  if (item.features & QStyleOptionViewItem::HasCheckIndicator) {
    // Set in both directions: an unchecked row loses its highlight even when the view has it
    // selected. The inks of the callers follow this flag.
    item.state.setFlag(QStyle::State_Selected, item.checkState == Qt::Checked);
    item.state &= ~QStyle::State_HasFocus;
  }
  // With text, icon and the display feature removed, the style paints the background and check box
  // but not the content, which the caller draws itself.
  item.text.clear();
  item.icon = QIcon();
  item.features &= ~QStyleOptionViewItem::HasDisplay;
  const QWidget* view = option.widget;
  QStyle* style = view ? view->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &item, painter, view);
  return item;
}

void TAIChatListDelegate::PaintChat(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
  const QStyleOptionViewItem item = DrawFace(painter, option, index);
  const QWidget* view = option.widget;
  QStyle* style = view ? view->style() : QApplication::style();
  // The left edge is not padded here because the branches below set it, either behind the check
  // box or at the plain row padding.
  QRect rect = option.rect.adjusted(0, RowPad, -RightPad, -RowPad);
  if (item.features & QStyleOptionViewItem::HasCheckIndicator)
    rect.setLeft(style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &item, view).right() + 1 + RowPad);
  else
    rect.setLeft(rect.left() + RowPad);
  const QRect icon(rect.left(), rect.top() + (rect.height() - IconSide) / 2, IconSide, IconSide);
  painter->drawPixmap(icon, ProgramPicture(ObtainAIProviderImageName32(index.data(ProviderRole).toInt())));
  rect.setLeft(icon.right() + 1 + RowPad);
  const QColor grey = SecondaryInk(item);
  painter->save();
  painter->setFont(item.font);
  const QFontMetrics metrics(item.font);
  const QRect top(rect.left(), rect.top(), rect.width(), metrics.height());
  // Anchored to the lower edge while the name is anchored to the upper one, so spare height falls
  // between the lines.
  const QRect bottom(rect.left(), rect.bottom() + 1 - metrics.height(), rect.width(), metrics.height());
  const int timeLeft = DrawTime(painter, top, index.data(ModifiedRole).toLongLong(), grey);
  // Leaves 8 pixels before the time and never goes below 0. With the text starting at 56 and the
  // time at 260, the name gets 196 pixels.
  DrawMarkedLine(painter, QRect(top.left(), top.top(), std::max(timeLeft - 8 - top.left(), 0), top.height()),
                 index.data(Qt::DisplayRole).toString(), FSearchText ? FSearchText() : QString(), PrimaryInk(item));
  // Collapses line breaks and runs of spaces, so a preview of several lines fits the single line;
  // a blank one leaves the line empty.
  const QString preview = index.data(PreviewRole).toString().simplified();
  if (!preview.isEmpty()) {
    painter->setPen(grey);
    painter->drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      metrics.elidedText(preview, Qt::ElideRight, bottom.width()));
  }
  painter->restore();
  DrawRowLine(painter, option.rect);
}

void TAIChatListDelegate::PaintHit(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
  const QStyleOptionViewItem item = DrawFace(painter, option, index);
  QRect rect = option.rect.adjusted(RowPad, RowPad, -RightPad, -RowPad);
  const QColor grey = SecondaryInk(item);
  painter->save();
  const QFont nameFont = LargerFont(item.font, 1);
  const QRect top(rect.left(), rect.top(), rect.width(), QFontMetrics(nameFont).height());
  const int textHeight = QFontMetrics(item.font).height();
  QRect bottom(rect.left(), rect.bottom() + 1 - textHeight, rect.width(), textHeight);
  // The time is measured and drawn in the normal font, so this comes before the larger name font
  // is set.
  painter->setFont(item.font);
  const int timeLeft = DrawTime(painter, top, index.data(ModifiedRole).toLongLong(), grey);
  painter->setFont(nameFont);
  painter->setPen(PrimaryInk(item));
  painter->drawText(QRect(top.left(), top.top(), std::max(timeLeft - 8 - top.left(), 0), top.height()),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                      std::max(timeLeft - 8 - top.left(), 0)));
  // Back to the normal font, since DrawMarkedLine measures and elides with whatever font the
  // painter holds.
  painter->setFont(item.font);
  if (index.data(MessageTypeRole).toInt() == AIAssistantChatMessageTypeResponse) {
    const QRect icon(bottom.left(), bottom.top() + (bottom.height() - SmallIconSide) / 2, SmallIconSide, SmallIconSide);
    painter->drawPixmap(icon, ProgramPicture(ObtainAIProviderImageName(index.data(ProviderRole).toInt())));
    // Moves the found text 20 pixels right, 16 for the icon and 4 as a gap; hits of other message
    // types start at the row's left padding.
    bottom.setLeft(icon.right() + 1 + 4);
  }
  DrawMarkedLine(painter, bottom, index.data(HitTextRole).toString(), FSearchText ? FSearchText() : QString(), grey,
                 ThemeQColor(TThemeColor::ChatSearchHitText));
  painter->restore();
  DrawRowLine(painter, option.rect);
}

// Skips DrawFace, so a header shows neither selection nor focus. The font is enlarged by the same
// 2 points that sizeHint measures; changing one needs the other changed too.
void TAIChatListDelegate::PaintHeader(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
  painter->save();
  painter->fillRect(QRect(0, option.rect.top(), option.rect.right() + 1, option.rect.height()),
                    option.palette.color(QPalette::Base));
  painter->setFont(LargerFont(option.font, 2));
  painter->setPen(option.palette.color(QPalette::Text));
  painter->drawText(option.rect.adjusted(RowPad, 0, -RightPad, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    index.data(Qt::DisplayRole).toString());
  painter->restore();
}
