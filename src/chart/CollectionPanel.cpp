#include "chart/CollectionPanel.h"

#include "theme/ThemePalette.h"

#include <QFrame>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int ArrowsWidth = 50;
constexpr int PressingInterval = 200;
// Sizes are logical pixels: Qt scales them for the screen itself.

// A scroll arrow of the strip: a rounded button in the metric chips' blue with a white chevron
// pointing the way it scrolls, lighter under the mouse and darker, framed, while pressed. It is
// drawn as lines and curves, so that at any device pixel ratio it has the size and sharpness of
// the type buttons beside it.
class TScrollArrow : public QToolButton {
public:
  TScrollArrow(Qt::ArrowType direction, QWidget* parent) : QToolButton(parent)
  {
    setArrowType(direction);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
  }

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    // The strip's own colour shows round the corners.
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setRenderHint(QPainter::Antialiasing);
    const bool pressed = isDown();
    const qreal radius = ScaleValue(this, 10) / 2.0;
    painter.setPen(pressed ? QPen(QColor(5, 108, 163), ScaleValue(this, 2)) : Qt::NoPen);
    painter.setBrush(pressed ? QColor(46, 162, 225) : underMouse() ? QColor(110, 204, 255) : QColor(56, 173, 237));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius, radius);
    DrawChevron(painter);
  }

private:
  // Two strokes meeting at the tip, half as wide as high, in the middle of the button.
  void DrawChevron(QPainter& painter) const
  {
    const qreal s2 = ScaleValue(this, 2);
    const qreal s4 = ScaleValue(this, 4);
    const QPointF centre(width() / 2, height() / 2);
    const qreal tip = arrowType() == Qt::LeftArrow ? -s2 : s2;
    QPainterPath chevron(centre + QPointF(-tip, -s4));
    chevron.lineTo(centre + QPointF(tip, 0));
    chevron.lineTo(centre + QPointF(-tip, s4));
    painter.setPen(QPen(Qt::white, s2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(chevron);
  }
};

} // namespace

TCollectionPanel::TCollectionPanel(QWidget* owner)
    : QWidget(owner), FClipping(new QWidget(this)), FScrollBox(new QScrollArea(FClipping)), FRow(new QWidget),
      FSplitter(new QFrame(this)), FLeftArrow(new TScrollArrow(Qt::LeftArrow, this)),
      FRightArrow(new TScrollArrow(Qt::RightArrow, this)),
      FPressingTimer(new QTimer(this))
{
  FScrollBox->setFrameShape(QFrame::NoFrame);
  FScrollBox->setWidget(FRow);
  FScrollBox->setWidgetResizable(false);
  // The scroll box's own bar is never seen: the box is cut to its clipping panel.
  FScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FSplitter->setFrameShape(QFrame::VLine);
  connect(FLeftArrow, &QToolButton::pressed, this, [this] { ArrowPressed(-1); });
  connect(FRightArrow, &QToolButton::pressed, this, [this] { ArrowPressed(1); });
  connect(FLeftArrow, &QToolButton::released, this, &TCollectionPanel::ArrowReleased);
  connect(FRightArrow, &QToolButton::released, this, &TCollectionPanel::ArrowReleased);
  // A horizontal wheel or a touch pad scrolls by whole items too.
  connect(FScrollBox->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int position) {
    const int pitch = ItemLength + ItemMargin;
    FScrollBox->horizontalScrollBar()->setValue((position + pitch / 2) / pitch * pitch);
  });
  FPressingTimer->setInterval(PressingInterval);
  connect(FPressingTimer, &QTimer::timeout, this, [this] { ScrollStep(FPressingDirection); });
  SetupControls();
  UpdatePosition();
}

void TCollectionPanel::SetupControls()
{
  // The arrows keep to the strip's right end, past a divider; the items show left of it.
  const int divider = ArrowsLeft();
  const int left = FirstItemMargin - ItemMargin;
  FClipping->setGeometry(left, 0, WholeItemsWidth(divider - left), height());
  FScrollBox->setGeometry(0, 0, FClipping->width(), FClipping->height());
  FLeftArrow->setGeometry(divider + 10, 13, 15, 26);
  FRightArrow->setGeometry(divider + 10 + 15 + 4, 13, 15, 26);
  FSplitter->setGeometry(divider, 2 * 1, 1, std::max(0, height() - 3 * 1));
}

int TCollectionPanel::ArrowsLeft() const { return std::max(0, width() - ArrowsWidth - 2 * 1); }

// The room for as many whole items as fit (at least one), each with the margin before it: the
// row's items lie a margin and a whole number of items apart, so every scroll position is a
// whole number of items and the items shown are never cut.
int TCollectionPanel::WholeItemsWidth(int room) const
{
  const int pitch = ItemLength + ItemMargin;
  return ItemMargin + pitch * std::max(1, (room - ItemMargin) / pitch);
}

void TCollectionPanel::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  UpdatePosition();
}

void TCollectionPanel::AddItem(int value, const QImage& image, bool isDown, const QString& hintStr)
{
  auto* button = new QToolButton(FRow);
  button->setCheckable(true);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  const int top = (height() - ItemLength) / 2;
  // The clipping panel starts the first margin less one item margin from the strip's edge.
  const int left = FItems.isEmpty() ? ItemMargin : FItems.last()->x() + ItemLength + ItemMargin;
  button->setGeometry(left, std::max(0, top), ItemLength, ItemLength);
  if (image.isNull()) {
    button->setText(hintStr);
  } else {
    button->setIcon(QIcon(QPixmap::fromImage(image)));
    button->setIconSize(QSize(IconLength(), IconLength()));
  }
  button->setChecked(isDown);
  button->setToolTip(hintStr);
  connect(button, &QToolButton::clicked, this, [this, button] { ItemClick(button); });
  button->show();
  FItems.append(button);
  FValues.append(value);
  FRow->resize(left + ItemLength + ItemMargin, std::max(height(), ItemLength));
}

void TCollectionPanel::RemoveAllItems()
{
  qDeleteAll(FItems);
  FItems.clear();
  FValues.clear();
  FRow->resize(0, height());
}

void TCollectionPanel::ItemClick(QToolButton* sender)
{
  const int index = int(FItems.indexOf(sender));
  if (ItemClickCallback && index >= 0)
    ItemClickCallback(FValues[index]);
}

int TCollectionPanel::ScrollRange() const { return FRow->width(); }

int TCollectionPanel::ScrollPosition() const { return FScrollBox->horizontalScrollBar()->value(); }

void TCollectionPanel::SetDown(int value)
{
  for (int i = 0; i < FItems.size(); ++i) {
    if (FValues[i] != value) {
      FItems[i]->setChecked(false);
      continue;
    }
    FItems[i]->setChecked(true);
    const int w = FScrollBox->width();
    if (AutoScrollSelectionAtCenter && w < ScrollRange()) {
      const int l = ItemLength, m = ItemMargin, r = ScrollRange(), x = FItems[i]->x();
      int position = 0;
      if (x < w / 2)
        position = 0;
      else if (r - x - l < w / 2)
        position = r - w;
      else
        position = (l + m) * ((x + l - w / 2) / (l + m));
      FScrollBox->horizontalScrollBar()->setValue(position);
    }
    AutoScrollSelectionAtCenter = false;
  }
}

void TCollectionPanel::UpdatePosition()
{
  const bool overflow =
    !FItems.isEmpty() && FItems.last()->x() + FItems.last()->width() + ItemMargin >= width() - FClipping->x();
  if (overflow)
    SetupControls();
  else
    FClipping->resize(std::max(0, width() - FClipping->x()), height());
  FScrollBox->resize(FClipping->size());
  FSplitter->setVisible(overflow);
  FLeftArrow->setVisible(overflow);
  FRightArrow->setVisible(overflow);
}

bool TCollectionPanel::ArrowsVisible() const { return !FLeftArrow->isHidden(); }

void TCollectionPanel::ScrollStep(int direction)
{
  QScrollBar* bar = FScrollBox->horizontalScrollBar();
  bar->setValue(bar->value() + direction * (ItemLength + ItemMargin));
}

void TCollectionPanel::ArrowPressed(int direction)
{
  FPressingDirection = direction;
  ScrollStep(direction);
  FPressingTimer->start();
}

void TCollectionPanel::ArrowReleased() { FPressingTimer->stop(); }

void TCollectionPanel::ApplyTheme()
{
  for (QWidget* widget : {static_cast<QWidget*>(this), FClipping, static_cast<QWidget*>(FScrollBox), FRow})
    BindThemeColor(widget, QPalette::Window, TThemeColor::DesignerPane);
}
