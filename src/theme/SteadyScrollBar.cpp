#include "theme/SteadyScrollBar.h"

#include <QPaintEvent>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionSlider>

TSteadyScrollBar::TSteadyScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

TSteadyScrollBar::TLook TSteadyScrollBar::Look() const
{
  QStyleOptionSlider option;
  initStyleOption(&option);
  TLook look;
  look.Rect = option.rect;
  look.Slider = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
  look.State = int(option.state);
  look.ActiveParts = int(option.activeSubControls);
  look.Palette = option.palette.cacheKey();
  look.Style = style();
  look.CanScroll = option.maximum > option.minimum;
  look.AtMinimum = option.sliderPosition == option.minimum;
  look.AtMaximum = option.sliderPosition == option.maximum;
  look.UpsideDown = option.upsideDown;
  return look;
}

void TSteadyScrollBar::sliderChange(SliderChange change)
{
  if ((change == SliderRangeChange || change == SliderStepsChange) && FPainted && *FPainted == Look())
    return;
  QScrollBar::sliderChange(change);
}

// Only a paint of the whole bar leaves all of it showing one look; after a part was painted, the
// next change paints the whole bar again.
void TSteadyScrollBar::paintEvent(QPaintEvent* event)
{
  if (QRegion(rect()).subtracted(event->region()).isEmpty())
    FPainted = Look();
  else
    FPainted.reset();
  QScrollBar::paintEvent(event);
}
