#include "forms/DeverirLabel.h"

#include <QPainter>

TDeverirLabel::TDeverirLabel(QWidget* parent) : TLabel(parent) {}

QFont TDeverirLabel::PaintFont() const
{
  QFont paintFont = font();
  if (SemiBold)
    paintFont.setWeight(QFont::DemiBold);
  return paintFont;
}

void TDeverirLabel::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.setFont(PaintFont());
  painter.setPen(palette().color(QPalette::Active, foregroundRole()));
  // An "&" is not drawn and underlines the character after it, whatever the label's text format.
  int flags = Qt::TextExpandTabs | Qt::TextShowMnemonic | Qt::AlignTop | (alignment() & Qt::AlignHorizontal_Mask);
  if (wordWrap())
    flags |= Qt::TextWordWrap;
  painter.drawText(contentsRect(), flags, text());
}
