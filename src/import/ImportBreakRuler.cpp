/*
 * Shows the first lines of a text in a grid of equal cells under a column ruler and lets the user
 * set field breaks with the mouse. Load supplies lines and breaks, the scroll bars give the first
 * visible column and row, and the paint box sends painting and mouse events back to the ruler.
 * Breaks are absolute column numbers, so scrolling never changes them. BreaksChanged follows a
 * creation or deletion at once, but a drag only on release.
 */
#include "import/ImportBreakRuler.h"

#include "core/Localization.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The furthest column the ruler scrolls to.
constexpr int MaxColumn = 8192;
// Cells are measured over the first lines only.
constexpr int MeasuredLines = 30;

// The characters of a text one per entry, a surrogate pair as one.
QStringList SplitCharacters(const QString& text, int skip)
{
  QStringList characters;
  int index = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A high surrogate at the very end of the text has no partner and counts as one character.
    const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    if (index++ >= skip)
      characters.append(text.mid(i, length));
    // The loop's own increment covers one unit, so only the second half of a pair is skipped here.
    i += length - 1;
  }
  return characters;
}

// The paint box: it draws and hands its mouse to the ruler.
class TBreakPaintBox final : public QWidget {
public:
  TBreakPaintBox(TImportBreakRuler* ruler, QWidget* parent) : QWidget(parent), FRuler(ruler)
  {
    setObjectName(u"pbFormatBreaks"_s);
    setMinimumHeight(120);
  }

protected:
  void paintEvent(QPaintEvent*) override { FRuler->PaintBreaks(this); }
  void mousePressEvent(QMouseEvent* event) override { FRuler->MousePressed(event->position().toPoint().x(), false); }
  void mouseDoubleClickEvent(QMouseEvent* event) override
  {
    FRuler->MousePressed(event->position().toPoint().x(), true);
  }
  void mouseMoveEvent(QMouseEvent* event) override { FRuler->MouseMoved(event->position().toPoint().x()); }
  void mouseReleaseEvent(QMouseEvent*) override { FRuler->MouseReleased(); }

private:
  TImportBreakRuler* const FRuler;
};

} // namespace

TImportBreakRuler::TImportBreakRuler(QWidget* parent) : QWidget(parent)
{
  setObjectName(u"plFormatBreaks"_s);
  FHint = new QLabel(Translate(u"Lines with arrows signify field breaks. To CREATE a break line, click at the desired "
                               "position. To DELETE a break line, double click on the line. To MOVE a break line, "
                               "click and drag it."_s),
                     this);
  FHint->setObjectName(u"laFormatBreaks"_s);
  FHint->setWordWrap(true);
  // The paint box must exist before the scroll bars are connected to it and before MeasureCells
  // reads its width.
  FPaintBox = new TBreakPaintBox(this, this);
  FHorizontal = new QScrollBar(Qt::Horizontal, this);
  FHorizontal->setObjectName(u"sbFormatBreakHorz"_s);
  FHorizontal->setRange(0, MaxColumn);
  FVertical = new QScrollBar(Qt::Vertical, this);
  FVertical->setObjectName(u"sbFormatBreakVert"_s);
  FVertical->setPageStep(5);
  // PaintBreaks reads both positions from the bars, so a repaint is all that scrolling needs.
  for (QScrollBar* bar : {FHorizontal, FVertical})
    connect(bar, &QScrollBar::valueChanged, FPaintBox, qOverload<>(&QWidget::update));
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(FHint, 0, 0, 1, 2);
  layout->addWidget(FPaintBox, 1, 0);
  layout->addWidget(FVertical, 1, 1);
  layout->addWidget(FHorizontal, 2, 0);
  MeasureCells();
}

void TImportBreakRuler::Load(const QStringList& lines, const QList<int>& breaks)
{
  // Any drag in progress is dropped, because its index refers to the old list of breaks.
  // BreaksChanged is not emitted for breaks set here.
  FLines = lines;
  FBreaks = breaks;
  FDraggedBreak = -1;
  FPressed = false;
  FVertical->setRange(0, int(lines.size()));
  FHorizontal->setValue(0);
  FVertical->setValue(0);
  MeasureCells();
}

void TImportBreakRuler::MeasureCells()
{
  const QFontMetrics metrics(font());
  // The width starts at that of a W and only grows, so every measured character fits its cell. The
  // 2 added pixels also keep it above zero, as it is a divisor in painting and hit testing.
  FCellWidth = metrics.horizontalAdvance(u'W') + 2;
  FCellHeight = metrics.height() + 2;
  for (const QString& line : FLines.mid(0, MeasuredLines))
    for (const QString& character : SplitCharacters(line, 0))
      FCellWidth = std::max(FCellWidth, metrics.horizontalAdvance(character) + 2);
  FHorizontal->setPageStep(std::max(1, FPaintBox->width() / FCellWidth));
  FPaintBox->update();
}

// Height of the strip above the text: one cell for the column numbers and 15 pixels for the ticks
// and arrows. PaintBreaks places both by offsets from its lower edge, so they must change
// together.
int TImportBreakRuler::BandHeight() const { return FCellHeight + 15; }

void TImportBreakRuler::PaintBreaks(QWidget* box)
{
  QPainter painter(box);
  const QPalette colours = box->palette();
  const int width = box->width();
  const int height = box->height();
  const int top = BandHeight();
  const int shiftX = FHorizontal->value();
  const int shiftY = FVertical->value();
  painter.setPen(colours.color(QPalette::Mid));
  // The outline pen adds a pixel to each dimension, hence the extra 1 taken off width and height.
  painter.drawRect(0, top, width - 1, height - top - 1);
  const QRect area(1, top + 1, width - 2, height - top - 2);
  painter.fillRect(area, colours.color(QPalette::Base));
  // Rounded up so that a partly visible last cell is drawn too: a width of 102 with cells of 12
  // gives 111 / 12 = 9 columns.
  const int columns = (width - 2 + FCellWidth - 1) / FCellWidth;
  const int rows = (area.height() + FCellHeight - 1) / FCellHeight;
  const QFontMetrics metrics(painter.font());
  painter.setPen(colours.color(QPalette::Text));
  for (int row = 0; row < rows; ++row) {
    // Rows past the last line yield an empty string from value() and stay blank. Skipping shiftX
    // characters makes column 0 the first visible one.
    const QStringList characters = SplitCharacters(FLines.value(row + shiftY), shiftX);
    for (int column = 0; column < std::min(columns, int(characters.size())); ++column) {
      const QString& character = characters.at(column);
      const QRect cell(area.left() + column * FCellWidth, area.top() + row * FCellHeight, FCellWidth, FCellHeight);
      painter.drawText(cell, Qt::AlignCenter, character);
    }
  }
  // The ruler: a short tick per column, a longer one every fifth, the number every tenth.
  painter.setPen(colours.color(QPalette::WindowText));
  const int base = area.top() - 8;
  painter.drawLine(area.left(), base, area.right(), base);
  for (int column = 0; column < columns; ++column) {
    const int x = column * FCellWidth;
    const int number = column + shiftX;
    // Numbers count from the start of the line, not from the visible edge: scrolled by 8, the
    // third tick is number 10 and gets the long tick and its label. Long ticks rise 5 pixels above
    // the base line, short ones 2.
    painter.drawLine(x, number % 5 == 0 ? area.top() - 13 : area.top() - 10, x, base);
    if (number != 0 && number % 10 == 0) {
      const QString text = QString::number(number);
      // drawText takes the baseline, so the ascent is added to the label's top edge.
      painter.drawText(x - metrics.horizontalAdvance(text) / 2, area.top() - FCellHeight - 15 + metrics.ascent(), text);
    }
  }
  // The breaks: an arrow on the ruler and a line down through the lines.
  painter.setBrush(colours.color(QPalette::Text));
  for (const int position : std::as_const(FBreaks)) {
    if (position < shiftX || position > shiftX + columns)
      continue;
    // A break stands at the left edge of its column, so position 10 follows ten characters.
    // Scrolled by 8 with cells of 12, it is drawn at x = 24.
    const int x = (position - shiftX) * FCellWidth;
    painter.setPen(colours.color(QPalette::Text));
    const QPolygon arrow({QPoint(x, area.top() - 7), QPoint(x - 3, area.top() - 3), QPoint(x + 3, area.top() - 3)});
    painter.drawPolygon(arrow);
    painter.drawLine(x, area.top() - 3, x, area.bottom());
  }
}

// Returns the index of the break in the column under x, or -1. With add set it creates a missing
// break but still returns -1, and it refuses the first visible column.
int TImportBreakRuler::BreakAt(int x, bool add)
{
  // The whole cell to the right of a break's line counts as a hit: with cells of 12 and a scroll
  // of 8, x from 24 to 35 means position 10.
  const int column = x / FCellWidth;
  if (add && column == 0)
    return -1;
  const int shiftX = FHorizontal->value();
  for (int i = 0; i < FBreaks.size(); ++i)
    if (FBreaks.at(i) - shiftX == column)
      return i;
  if (add && column > 0) {
    // New breaks go to the end, so FBreaks is in order of creation rather than sorted by position.
    FBreaks.append(shiftX + column);
    FPaintBox->update();
    Q_EMIT BreaksChanged();
  }
  return -1;
}

void TImportBreakRuler::MousePressed(int x, bool doubleClick)
{
  // The index found here is what MouseMoved drags. A break created by this press is not picked up,
  // since FDraggedBreak stays -1; moving it takes another press.
  const int hit = BreakAt(x, false);
  FDraggedBreak = hit;
  FPressed = true;
  FMoved = false;
  if (doubleClick) {
    // Qt delivers an ordinary press before the double click, so double-clicking an empty column
    // past the first creates a break and then removes it again.
    if (hit >= 0) {
      FBreaks.removeAt(hit);
      FDraggedBreak = -1;
      FPaintBox->update();
      Q_EMIT BreaksChanged();
    }
    return;
  }
  if (hit < 0)
    BreakAt(x, true);
}

void TImportBreakRuler::MouseMoved(int x)
{
  // The bounds test guards the stored index against a list that has become shorter.
  if (!FPressed || FDraggedBreak < 0 || FDraggedBreak >= FBreaks.size())
    return;
  const int column = x / FCellWidth;
  // A break cannot be dragged into or beyond the first visible column; it stays at its last
  // position until the mouse comes back.
  if (column <= 0)
    return;
  const int position = FHorizontal->value() + column;
  if (FBreaks.at(FDraggedBreak) == position)
    return;
  FBreaks[FDraggedBreak] = position;
  FMoved = true;
  FPaintBox->update();
}

void TImportBreakRuler::MouseReleased()
{
  FPressed = false;
  // One signal covers the whole drag, however many columns it crossed, and clearing the flag keeps
  // a later release from repeating it. A drag that ends where it began still reports a change.
  if (std::exchange(FMoved, false))
    Q_EMIT BreaksChanged();
}
