/*
 * Paints a tab widget flat while it is dark and leaves the painting to stock Qt while it is light.
 * The control owns the state: its tab bar keeps a pointer back and asks DarkTheme() at each paint,
 * so one flag governs bar, scroll arrows and frame. The setters store their value and call
 * UpdateFrame, which derives the frame and page margins from the fields together. The line under
 * the tabs is shared: the bar draws it up to its own edge, the control beyond.
 */
#include "theme/ThemedPageControl.h"

#include "theme/ThemePalette.h"

#include <QEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QStyleOptionTab>
#include <QToolButton>

TPageTabBar::TPageTabBar(TPageControl* control) : QTabBar(control), FControl(control)
{
  // QTabBar's own constructor has made its scroll buttons by now, so they are found as direct
  // children. WA_Hover makes them repaint as the mouse enters and leaves, which the colour picked
  // by underMouse() depends on.
  for (QToolButton* arrow : findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly)) {
    arrow->setAttribute(Qt::WA_Hover);
    arrow->installEventFilter(this);
  }
}

bool TPageTabBar::eventFilter(QObject* watched, QEvent* event)
{
  auto arrow = qobject_cast<QToolButton*>(watched);
  if (!arrow || event->type() != QEvent::Paint || !FControl->DarkTheme())
    return QTabBar::eventFilter(watched, event);
  const TThemeColor face = arrow->isDown()       ? TThemeColor::Form
                           : arrow->underMouse() ? TThemeColor::Line
                                                 : TThemeColor::Panel;
  QPainter painter(arrow);
  const QRect r = arrow->rect();
  painter.fillRect(r, FControl->Color(face));
  // A small triangle of three one-pixel columns.
  const bool left = arrow->arrowType() == Qt::LeftArrow || arrow->arrowType() == Qt::UpArrow;
  // An arrow 16 pixels wide and high gets columns 6, 7 and 8 around row 8: 1, 3 and 5 pixels tall
  // pointing left, 5, 3 and 1 pointing right.
  const int x0 = (r.left() + r.right() + 1 - 3) / 2;
  const int yc = (r.top() + r.bottom() + 1) / 2;
  painter.setPen(FControl->Color(TThemeColor::Text));
  for (int i = 0; i < 3; ++i) {
    const int m = left ? i : 2 - i;
    painter.drawLine(x0 + i, yc - m, x0 + i, yc + m);
  }
  return true;
}

void TPageTabBar::paintEvent(QPaintEvent* event)
{
  if (!FControl->DarkTheme()) {
    QTabBar::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.fillRect(rect(), FControl->Color(TThemeColor::Form));
  const QColor border = FControl->Color(TThemeColor::Line);
  // The line under the tab row, open under the selected tab.
  const int y = height() - 1;
  painter.setPen(border);
  if (currentIndex() < 0) {
    painter.drawLine(0, y, width(), y);
  } else {
    const QRect tab = tabRect(currentIndex());
    painter.drawLine(0, y, tab.left() - 1, y);
    painter.drawLine(tab.right() + 1, y, width(), y);
  }
  for (int index = 0; index < count(); ++index) {
    const bool selected = index == currentIndex();
    QRect tab = tabRect(index);
    painter.setPen(border);
    painter.setBrush(FControl->Color(selected ? TThemeColor::Panel : TThemeColor::Form));
    // With a one-pixel pen drawRect covers one pixel more than the rectangle's size each way,
    // hence the -1. The selected tab keeps its full height, so its bottom border falls one row
    // below the tab and, at the bar's lower edge, is clipped away.
    painter.drawRect(tab.adjusted(0, 0, -1, selected ? 0 : -1));
    QRect text = tab;
    if (!tabIcon(index).isNull()) {
      tabIcon(index).paint(&painter, QRect(text.left() + 6, text.top() + 2, 16, 16));
      text.setLeft(text.left() + 22);
    }
    if (selected)
      text.translate(0, -1);
    painter.setPen(FControl->Color(selected ? TThemeColor::Text : TThemeColor::InactiveTabText));
    painter.drawText(text, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, tabText(index));
    if (selected && hasFocus()) {
      painter.setPen(QPen(FControl->Color(TThemeColor::Text), 1, Qt::DotLine));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(tab.adjusted(3, 3, -4, -4));
    }
  }
}

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent) { setTabBar(new TPageTabBar(this)); }

void TPageControl::SetDarkTheme(bool value)
{
  if (value == FDarkTheme)
    return;
  FDarkTheme = value;
  if (value) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Color(TThemeColor::Form));
    setPalette(palette);
  } else {
    // The pages inherit the control's palette: they go back to the application's.
    setPalette(QPalette());
  }
  UpdateFrame();
  tabBar()->update();
  update();
}

void TPageControl::SetNoBorder(bool value)
{
  FNoBorder = value;
  UpdateFrame();
}

void TPageControl::SetTopOffset(int value)
{
  FTopOffset = value;
  UpdateFrame();
}

// The dark look and NoBorder draw no frame around the pages.
void TPageControl::UpdateFrame()
{
  // Computed from both flags, so that going back to light keeps a frameless look asked for by
  // NoBorder.
  setDocumentMode(FDarkTheme || FNoBorder);
  if (auto pages = findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly))
    pages->setContentsMargins(0, FTopOffset, 0, 0);
}

void TPageControl::paintEvent(QPaintEvent* event)
{
  if (!FDarkTheme) {
    QTabWidget::paintEvent(event);
    return;
  }
  // The tab bar draws the line under its tabs; it goes on beside the bar to the right edge.
  QPainter painter(this);
  painter.fillRect(rect(), Color(TThemeColor::Form));
  const QRect bar = tabBar()->geometry();
  painter.setPen(Color(TThemeColor::Line));
  painter.drawLine(bar.right() + 1, bar.bottom(), width(), bar.bottom());
}

void TPageControl::showEvent(QShowEvent* event)
{
  // Checked when shown, as the control has its window by then. It only switches dark on; a light
  // form does not undo a dark setting.
  if (!FDarkTheme && window()->palette().color(QPalette::Window) == Color(TThemeColor::Form))
    SetDarkTheme(true);
  QTabWidget::showEvent(event);
}
