/*
 * Finds a search text in a string and paints filled marks behind the places where it occurs. The
 * delegate asks its callback for the current highlight at each paint; when the item's text has a
 * match, it lets the style draw the item without text and then draws marks and text itself through
 * DrawTextWithHighlight. Other items take the standard path.
 */
#include "theme/TextHighlight.h"

#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include <utility>

namespace {

// Folds a to z only, one character for one, so positions found in the result also hold in the
// original text. Letters such as é and É stay different.
QString UpperAsciiLetters(const QString& text)
{
  QString upper = text;
  for (QChar& c : upper)
    if (c >= u'a' && c <= u'z')
      c = QChar(c.unicode() - (u'a' - u'A'));
  return upper;
}

// Where a block of the given size lies in the rectangle under the alignment flags.
QRect Aligned(const QRect& rect, int flags, const QSize& size)
{
  int left = rect.left();
  // QRect::right() and bottom() are the last pixel inside, hence the + 1 when aligning to those
  // edges.
  if (flags & Qt::AlignHCenter)
    left += (rect.width() - size.width()) / 2;
  else if (flags & Qt::AlignRight)
    left = rect.right() + 1 - size.width();
  int top = rect.top();
  if (flags & Qt::AlignVCenter)
    top += (rect.height() - size.height()) / 2;
  else if (flags & Qt::AlignBottom)
    top = rect.bottom() + 1 - size.height();
  return QRect(QPoint(left, top), size);
}

} // namespace

QList<int> HighlightMatches(const QString& text, const TTextHighlight& highlight)
{
  QList<int> matches;
  if (!highlight.IsOn())
    return matches;
  const QString haystack = highlight.CaseSensitive ? text : UpperAsciiLetters(text);
  const QString needle = highlight.CaseSensitive ? highlight.Text : UpperAsciiLetters(highlight.Text);
  // The search resumes behind each match, so matches do not overlap: "aa" in "aaaa" is found at 0
  // and 2.
  for (qsizetype at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + needle.size())) {
    matches.append(int(at));
    if (highlight.FirstOnly)
      break;
  }
  return matches;
}

void DrawTextWithHighlight(QPainter* painter, const QRect& rect, int flags, const QString& text,
                           const TTextHighlight& highlight, int selectedPos, bool dark, bool elide)
{
  const QFontMetrics metrics(painter->font());
  const bool cut = elide && metrics.horizontalAdvance(text) > rect.width();
  const QString drawn = cut ? metrics.elidedText(text, Qt::ElideRight, rect.width()) : text;
  // The full text is searched, not the cut one, so that selectedPos means the same position
  // however narrow the rectangle is.
  const QList<int> matches = HighlightMatches(text, highlight);
  if (!matches.isEmpty()) {
    // The text as shown, without the ellipsis that ends a cut one.
    QString shown = drawn;
    if (cut && shown.endsWith(QChar(0x2026)))
      shown.chop(1);
    const QRect extent = Aligned(rect, flags, QSize(metrics.horizontalAdvance(shown), metrics.height()));
    const TDeverirTheme theme = dark ? themeDark : themeWindows;
    for (const int at : matches) {
      const int left = extent.left() + metrics.horizontalAdvance(text.left(at));
      const int width = metrics.horizontalAdvance(text.mid(at, highlight.Text.size()));
      // Clipping to the shown text shortens a mark that runs into the cut part; one that lies
      // wholly behind the cut becomes empty and is skipped.
      const QRect mark = QRect(left, extent.top(), width, extent.height()).intersected(extent);
      if (mark.isEmpty())
        continue;
      const auto role = at == selectedPos ? TThemeColor::TreeTextMatchSelected : TThemeColor::TreeTextMatch;
      painter->fillRect(mark, ThemeQColor(role, theme));
    }
  }
  // The text comes last because the marks are opaque fills that could cover it.
  painter->drawText(rect, flags | Qt::TextSingleLine, drawn);
}

TTextHighlightDelegate::TTextHighlightDelegate(std::function<TTextHighlight()> highlight, QObject* parent)
    : TElidedTextTipDelegate(parent), FHighlight(std::move(highlight))
{}

void TTextHighlightDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
  const TTextHighlight highlight = FHighlight ? FHighlight() : TTextHighlight();
  QStyleOptionViewItem item(option);
  initStyleOption(&item, index);
  if (!highlight.IsOn() || item.text.isEmpty() || HighlightMatches(item.text, highlight).isEmpty()) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  // The text area has to be measured while the item still has its text, since the style lays the
  // item out from it.
  const QRect textArea = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
  const QString text = item.text;
  // Without text the style still draws the background, selection and icon, leaving the text to be
  // drawn over the marks.
  item.text.clear();
  style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
  // Qt's common style insets item text by this same margin, so highlighted rows line up with those
  // drawn the standard way.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  const QPalette::ColorGroup group = !(item.state & QStyle::State_Enabled) ? QPalette::Disabled
                                     : (item.state & QStyle::State_Active) ? QPalette::Normal
                                                                            : QPalette::Inactive;
  painter->save();
  painter->setFont(item.font);
  painter->setPen(item.palette.color(
    group, (item.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
  // Matches start at 0 or later, so -1 marks none of them as the selected one.
  DrawTextWithHighlight(painter, textArea.adjusted(margin, 0, -margin, 0), int(item.displayAlignment), text,
                        highlight, -1, DrawsDark(widget), true);
  painter->restore();
}
