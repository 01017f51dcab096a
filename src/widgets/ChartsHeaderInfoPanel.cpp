/*
 * Draws a stack of rows, each an icon with a title and a hint below it, and sizes every widget to
 * its content. A row measures itself into three rectangles that painting and mouse handling then
 * share, and resizes itself to fit. The header watches its rows for resize events and stacks the
 * shown ones again, taking the widest row's width. Rows are addressed by the order in which
 * addInfo made them.
 */
#include "widgets/ChartsHeaderInfoPanel.h"

#include "icons/ImageCollections.h"
#include "theme/ThemePalette.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The pane's colour in either theme, followed as the theme switches.
void SetBackground(QWidget* widget)
{
  BindThemeColor(widget, QPalette::Window, TThemeColor::DesignerPane);
  // A plain child widget does not fill its background by itself, so the bound colour would not
  // show without this.
  widget->setAutoFillBackground(true);
}

int Floor(double value) { return int(std::floor(value)); }

} // namespace

// --- One row ---------------------------------------------------------------------------------

TChartsObjectHeaderInfoPanel::TChartsObjectHeaderInfoPanel(QWidget* owner) : QWidget(owner)
{
  SetBackground(this);
  setMouseTracking(true);
  resize(0, 0);
}

double TChartsObjectHeaderInfoPanel::ScaleFactor() const { return logicalDpiX() / 96.0; }

QFont TChartsObjectHeaderInfoPanel::TitleFont() const
{
  QFont title = font();
  // A font sized in pixels reports a point size of -1; its size is then left alone.
  if (title.pointSizeF() > 0)
    title.setPointSizeF(title.pointSizeF() + 1);
  title.setWeight(QFont::DemiBold);
  // The underline marks the title as clickable while the pointer is on it. Layout and painting
  // both take the font from here, so the measured and the drawn text agree.
  title.setUnderline(FIsAbleToClickTitle);
  return title;
}

void TChartsObjectHeaderInfoPanel::showInfo(const QString& name, const QString& hint, int imageIndex)
{
  FName = name;
  // A negative index keeps the picture the row already has.
  if (imageIndex >= 0 && ImageCollection16x16)
    FImage = ImageCollection16x16->Icon(imageIndex, IsDarkTheme()).pixmap(16, 16).toImage();
  FHint = hint;
  FRequireLayout = true;
  // Done at once rather than at the next paint, because the header reads the row's size right
  // after this call.
  UpdateLayout();
  update();
}

void TChartsObjectHeaderInfoPanel::UpdateLayout()
{
  const double f = ScaleFactor();
  // Holds either nothing, for an empty name, or the icon, title and hint rectangles in that order;
  // the other methods index it on that basis.
  FInfoOrigins.clear();
  int y = Floor(6 * f);
  int x = Floor(10 * f);
  if (!FName.isEmpty()) {
    const int icon = Floor(16 * f);
    const int tx = x + Floor(4 * f) + icon;
    const QFontMetrics titleMetrics(TitleFont());
    const int nw = titleMetrics.horizontalAdvance(FName);
    const int nh = titleMetrics.height();
    // The lower of icon and title is centred on the other. At 96 dpi, with a title 80 by 20 and a
    // hint 50 by 15, tx is 30, the icon sits at y 8, the title at 6 and the hint at 30; the row
    // becomes 110 wide and 51 high.
    if (nh < icon) {
      FInfoOrigins.append(QRect(x, y, icon, icon));
      FInfoOrigins.append(QRect(tx, y + (icon - nh) / 2, nw, nh));
    } else {
      FInfoOrigins.append(QRect(x, y + (nh - icon) / 2, icon, icon));
      FInfoOrigins.append(QRect(tx, y, nw, nh));
    }
    const int lineHeight = std::max(nh, icon);
    const int gap = Floor(4 * f);
    const QFontMetrics hintMetrics(font());
    const int hw = FHint.isEmpty() ? 0 : hintMetrics.horizontalAdvance(FHint);
    const int hh = FHint.isEmpty() ? 0 : hintMetrics.height();
    FInfoOrigins.append(QRect(tx, y + lineHeight + gap, hw, hh));
    y += lineHeight + gap + hh;
    x = tx + std::max(hw, nw);
  }
  FRequireLayout = false;
  resize(x, y + Floor(6 * f));
}

void TChartsObjectHeaderInfoPanel::paintEvent(QPaintEvent*)
{
  // Catches up with a font or screen change, which only marks the layout as stale.
  if (FRequireLayout)
    UpdateLayout();
  if (FName.isEmpty() || FInfoOrigins.size() < 3)
    return;
  QPainter painter(this);
  if (!FImage.isNull())
    painter.drawImage(FInfoOrigins[0], FImage);
  painter.setFont(TitleFont());
  painter.setPen(ThemeQColor(TThemeColor::HeaderInfoTitleText));
  painter.drawText(FInfoOrigins[1], Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, FName);
  if (!FHint.isEmpty()) {
    painter.setFont(font());
    painter.setPen(ThemeQColor(TThemeColor::HeaderInfoHintText));
    painter.drawText(FInfoOrigins[2], Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, FHint);
  }
}

void TChartsObjectHeaderInfoPanel::SetHover(bool hover)
{
  // Mouse moves arrive in quick succession; the row repaints only when the state flips.
  if (hover == FIsAbleToClickTitle)
    return;
  FIsAbleToClickTitle = hover;
  setCursor(hover ? Qt::PointingHandCursor : Qt::ArrowCursor);
  update();
}

void TChartsObjectHeaderInfoPanel::mouseMoveEvent(QMouseEvent* event)
{
  QWidget::mouseMoveEvent(event);
  // Without a click handler the title never turns hot. Moves arrive with no button held because
  // the constructor turned mouse tracking on.
  if (FInfoOrigins.size() >= 2)
    SetHover(OnClickTitleEvent && FInfoOrigins[1].contains(event->position().toPoint()));
}

void TChartsObjectHeaderInfoPanel::leaveEvent(QEvent* event)
{
  QWidget::leaveEvent(event);
  SetHover(false);
}

void TChartsObjectHeaderInfoPanel::mouseReleaseEvent(QMouseEvent* event)
{
  QWidget::mouseReleaseEvent(event);
  // Relies on the state left by the last move instead of testing the position: a press dragged off
  // the title has cleared it by the time of release.
  if (FInfoOrigins.size() >= 2 && FIsAbleToClickTitle && OnClickTitleEvent)
    OnClickTitleEvent();
}

void TChartsObjectHeaderInfoPanel::changeEvent(QEvent* event)
{
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::ScreenChangeInternal) {
    FRequireLayout = true;
    update();
  }
}

// --- The header ------------------------------------------------------------------------------

TChartsHeaderInfoPanel::TChartsHeaderInfoPanel(QWidget* owner) : QWidget(owner)
{
  SetBackground(this);
  resize(0, 0);
}

void TChartsHeaderInfoPanel::addInfo(bool show)
{
  auto* row = new TChartsObjectHeaderInfoPanel(this);
  FInfoPanes.append(row);
  // Installed before the row is first filled, so that its later size changes reach eventFilter.
  row->installEventFilter(this);
  row->setVisible(show);
  row->showInfo(QString(), QString(), -1);
  UpdateLayout();
}

void TChartsHeaderInfoPanel::updateInfo(int infoIndex, const QString& name, const QString& hint, int imageIndex)
{
  if (infoIndex >= FInfoPanes.size())
    return;
  FInfoPanes[infoIndex]->showInfo(name, hint, imageIndex);
  // A hidden header gets no resize events from its rows.
  UpdateLayout();
}

void TChartsHeaderInfoPanel::showInfo(int infoIndex, bool show)
{
  if (infoIndex >= FInfoPanes.size())
    return;
  FInfoPanes[infoIndex]->setVisible(show);
  UpdateLayout();
}

void TChartsHeaderInfoPanel::setInfoClickEvent(int infoIndex, std::function<void()> onClickTitleEvent)
{
  if (infoIndex < FInfoPanes.size())
    FInfoPanes[infoIndex]->OnClickTitleEvent = std::move(onClickTitleEvent);
}

void TChartsHeaderInfoPanel::UpdateLayout()
{
  int top = 0;
  int width = 0;
  for (TChartsObjectHeaderInfoPanel* row : std::as_const(FInfoPanes)) {
    // Hidden rows take no room; a row not yet shown counts by its own visibility flag.
    if (row->isHidden())
      continue;
    // Rows of 110 by 51 and 90 by 32 land at y 0 and 51 and give a header of 110 by 83. Moving a
    // row sends no resize event, so this does not call itself again through the filter.
    row->move(0, top);
    top += row->height();
    width = std::max(width, row->width());
  }
  resize(width, top);
}

void TChartsHeaderInfoPanel::beginUdpate()
{
  // Calls nest, and only the outermost pair switches painting; layout still runs in between. An
  // endUdpate without a matching begin does nothing.
  if (FUpdateLock++ == 0)
    setUpdatesEnabled(false);
}

void TChartsHeaderInfoPanel::endUdpate()
{
  if (FUpdateLock > 0 && --FUpdateLock == 0)
    setUpdatesEnabled(true);
}

bool TChartsHeaderInfoPanel::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::Resize)
    for (TChartsObjectHeaderInfoPanel* row : std::as_const(FInfoPanes))
      if (row == watched) {
        UpdateLayout();
        break;
      }
  // The event is passed on, so the row still handles its own resize.
  return QWidget::eventFilter(watched, event);
}
