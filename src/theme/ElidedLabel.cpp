#include "theme/ElidedLabel.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QResizeEvent>
#include <QtMath>

TElidedLabel::TElidedLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void TElidedLabel::SetFullText(const QString& text)
{
  if (text == FFullText)
    return;
  FFullText = text;
  Elide();
  updateGeometry();
}

QSize TElidedLabel::sizeHint() const
{
  const QMargins margins = contentsMargins();
  // The text's advance rounded up: rounded to the nearest pixel, the ellipsis cut off the text's
  // end at the very width the label asked for.
  const int advance = qCeil(QFontMetricsF(font()).horizontalAdvance(FFullText));
  return {advance + margins.left() + margins.right() + 2 * margin(),
          QLabel::sizeHint().height()};
}

QSize TElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void TElidedLabel::resizeEvent(QResizeEvent* event)
{
  QLabel::resizeEvent(event);
  Elide();
}

void TElidedLabel::Elide()
{
  const QString shown = fontMetrics().elidedText(FFullText, Qt::ElideRight, contentsRect().width() - 2 * margin());
  setText(shown);
  setToolTip(shown == FFullText ? QString() : FFullText);
}

void ShowElidedFromStart(QLineEdit* box, const QString& text)
{
  // The box keeps two pixels each side of its text, and room for its cursor and the glyphs' overhang.
  const QMargins margins = box->textMargins();
  const int room = box->width() - margins.left() - margins.right() - 8;
  const QString shown = box->fontMetrics().elidedText(text, Qt::ElideRight, room);
  if (box->text() != shown)
    box->setText(shown);
  box->setCursorPosition(0);
  box->setToolTip(shown == text ? QString() : text);
}
