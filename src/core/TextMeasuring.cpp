/*
 * Works out the room a text takes in a font without drawing it. The text is split into paragraphs
 * at line feeds, and each is either wrapped by a text layout or taken as one line, shortened first
 * when an ellipsis is asked for. The widest line gives the width, the line count times the font
 * height the height.
 */
#include "core/TextMeasuring.h"

#include <QFontMetrics>
#include <QStringList>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

Qt::TextElideMode ElideMode(TTextEllipsis ellipsis)
{
  return ellipsis == TTextEllipsis::Path ? Qt::ElideMiddle : Qt::ElideRight;
}

struct TLinesSize {
  int Width = 0;
  int Lines = 0;
};

// Wraps one paragraph at word boundaries; a word wider than the width keeps its own width.
TLinesSize WrappedSize(const QFont& font, const QString& paragraph, int width)
{
  QTextLayout layout(paragraph, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  TLinesSize size;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // The width must be set before the line is measured, and before the next line is created,
    // which starts where this one ends.
    line.setLineWidth(width);
    size.Width = std::max(size.Width, static_cast<int>(std::ceil(line.naturalTextWidth())));
    ++size.Lines;
  }
  layout.endLayout();
  size.Lines = std::max(size.Lines, 1);
  return size;
}

} // namespace

int TextWidthInFont(const QFont& font, const QString& text) { return QFontMetrics(font).horizontalAdvance(text); }

int TextHeightInFont(const QFont& font, const QString& text) { return QFontMetrics(font).height(); }

QRect MeasureTextRect(const QRect& rect, const QFont& font, const QString& text, bool editControlMode, bool wordBreak,
                      TTextEllipsis ellipsis)
{
  const QFontMetrics metrics(font);
  QString plain = text;
  plain.remove(u'\r');
  // Each line is as high as the font, with no leading between lines.
  TLinesSize size;
  // Empty parts are kept, so "a\n\nb" measures three lines and an empty text one.
  for (const QString& paragraph : plain.split(u'\n')) {
    if (wordBreak) {
      const TLinesSize wrapped = WrappedSize(font, paragraph, rect.width());
      size.Width = std::max(size.Width, wrapped.Width);
      size.Lines += wrapped.Lines;
      continue;
    }
    const QString shown =
      ellipsis == TTextEllipsis::None ? paragraph : metrics.elidedText(paragraph, ElideMode(ellipsis), rect.width());
    size.Width = std::max(size.Width, metrics.horizontalAdvance(shown));
    ++size.Lines;
  }
  // Wrapped paragraphs are not elided, so a word wider than the rectangle is brought back to its
  // width here.
  if (ellipsis != TTextEllipsis::None)
    size.Width = std::min(size.Width, rect.width());
  return {rect.topLeft(), QSize(size.Width, size.Lines * metrics.height())};
}
