#include "forms/PopupForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace {

// The start rectangle with the dragged edges moved by delta, kept within the size limits; the
// edges not dragged stay where they were.
QRect ResizedGeometry(const QRect& start, Qt::Edges edges, const QPoint& delta, const QSize& minimum,
                      const QSize& maximum)
{
  QRect result = start;
  const int right = start.left() + start.width();
  const int bottom = start.top() + start.height();
  if (edges & Qt::LeftEdge)
    result.setLeft(std::clamp(start.left() + delta.x(), right - maximum.width(), right - minimum.width()));
  if (edges & Qt::RightEdge)
    result.setWidth(std::clamp(start.width() + delta.x(), minimum.width(), maximum.width()));
  if (edges & Qt::TopEdge)
    result.setTop(std::clamp(start.top() + delta.y(), bottom - maximum.height(), bottom - minimum.height()));
  if (edges & Qt::BottomEdge)
    result.setHeight(std::clamp(start.height() + delta.y(), minimum.height(), maximum.height()));
  return result;
}

Qt::CursorShape SizingCursor(Qt::Edges edges)
{
  if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
    return Qt::SizeFDiagCursor;
  if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
    return Qt::SizeBDiagCursor;
  return edges & (Qt::LeftEdge | Qt::RightEdge) ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

} // namespace

// A strip along one side of a resizable popup, laid over its controls. Near the ends of the strip
// the corner is dragged. The window system resizes the popup where it can; elsewhere the strip
// follows the mouse itself.
class TPopupForm::TFrameGrip : public QWidget {
public:
  TFrameGrip(TPopupForm* popup, Qt::Edge side) : QWidget(popup), FPopup(popup), FSide(side)
  {
    setMouseTracking(true);
    setCursor(SizingCursor(side));
  }

  void Place()
  {
    const int band = FPopup->GetScaledValue(4);
    const QRect area = FPopup->rect();
    switch (FSide) {
    case Qt::LeftEdge:
      setGeometry(0, 0, band, area.height());
      break;
    case Qt::RightEdge:
      setGeometry(area.width() - band, 0, band, area.height());
      break;
    case Qt::TopEdge:
      setGeometry(0, 0, area.width(), band);
      break;
    case Qt::BottomEdge:
      setGeometry(0, area.height() - band, area.width(), band);
      break;
    }
    raise();
  }

protected:
  void mouseMoveEvent(QMouseEvent* event) override
  {
    if (FDragging == Qt::Edges()) {
      setCursor(SizingCursor(EdgesAt(event->position().toPoint())));
      return;
    }
    const QPoint delta = event->globalPosition().toPoint() - FPressGlobal;
    const QSize minimum = FPopup->minimumSize().expandedTo(QSize(2 * CornerLength(), 2 * CornerLength()));
    FPopup->setGeometry(ResizedGeometry(FPressGeometry, FDragging, delta, minimum, FPopup->maximumSize()));
  }

  void mousePressEvent(QMouseEvent* event) override
  {
    if (event->button() != Qt::LeftButton)
      return;
    const Qt::Edges edges = EdgesAt(event->position().toPoint());
    QWindow* window = FPopup->windowHandle();
    if (window && window->startSystemResize(edges))
      return;
    FDragging = edges;
    FPressGlobal = event->globalPosition().toPoint();
    FPressGeometry = FPopup->geometry();
  }

  void mouseReleaseEvent(QMouseEvent*) override { FDragging = Qt::Edges(); }

private:
  int CornerLength() const { return FPopup->GetScaledValue(8); }

  Qt::Edges EdgesAt(const QPoint& pos) const
  {
    const QPoint inPopup = mapTo(FPopup, pos);
    const int corner = CornerLength();
    Qt::Edges edges = FSide;
    if (FSide == Qt::LeftEdge || FSide == Qt::RightEdge) {
      if (inPopup.y() < corner)
        edges |= Qt::TopEdge;
      else if (inPopup.y() >= FPopup->height() - corner)
        edges |= Qt::BottomEdge;
    } else if (inPopup.x() < corner) {
      edges |= Qt::LeftEdge;
    } else if (inPopup.x() >= FPopup->width() - corner) {
      edges |= Qt::RightEdge;
    }
    return edges;
  }

  TPopupForm* FPopup;
  Qt::Edge FSide;
  Qt::Edges FDragging;
  QPoint FPressGlobal;
  QRect FPressGeometry;
};

TPopupForm::TPopupForm(QWidget* owner) : TBaseForm(owner)
{
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_DeleteOnClose);
}

void TPopupForm::SetResizable(bool value)
{
  if (value == FResizable)
    return;
  FResizable = value;
  qDeleteAll(FFrameGrips);
  FFrameGrips.clear();
  if (value)
    for (Qt::Edge side : {Qt::LeftEdge, Qt::TopEdge, Qt::RightEdge, Qt::BottomEdge})
      FFrameGrips << new TFrameGrip(this, side);
  PlaceFrameGrips();
}

void TPopupForm::PlaceFrameGrips()
{
  for (TFrameGrip* grip : FFrameGrips)
    grip->Place();
}

void TPopupForm::TakeParentForm()
{
  QWidget* owner = parentWidget();
  FParentForm = owner ? owner->window() : nullptr;
}

void TPopupForm::ClampToDesktop(int PosLeft, int PosTop)
{
  QRect desktop;
  for (const QScreen* screen : QGuiApplication::screens())
    desktop = desktop.united(screen->geometry());
  int x = PosLeft;
  int y = PosTop;
  if (x < desktop.left())
    x = desktop.left();
  if (x + width() > desktop.x() + desktop.width())
    x = desktop.x() + desktop.width() - width();
  if (y < desktop.top())
    y = desktop.top();
  const int freeBottom = desktop.y() + desktop.height() - GetScaledValue(50);
  if (y + height() > freeBottom)
    y = freeBottom - height();
  move(x, y);
}

void TPopupForm::Popup(int PosLeft, int PosTop)
{
  ClampToDesktop(PosLeft, PosTop);
  Show();
}

void TPopupForm::PopupModal(int PosLeft, int PosTop)
{
  ClampToDesktop(PosLeft, PosTop);
  ShowModal();
}

void TPopupForm::Show()
{
  TakeParentForm();
  FIsShowModal = false;
  show();
  activateWindow();
}

int TPopupForm::ShowModal()
{
  TakeParentForm();
  FIsShowModal = true;
  // A modal popup stays until it is answered; the result is read before it goes.
  setAttribute(Qt::WA_DeleteOnClose, false);
  const int result = exec();
  deleteLater();
  return result;
}

bool TPopupForm::IsOwnedBubble(const QWidget* window) const
{
  if (!window || !window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
    return false;
  for (const QWidget* owner = window->parentWidget(); owner; owner = owner->parentWidget())
    if (owner == this)
      return true;
  return false;
}

void TPopupForm::TakeBackActivation()
{
  if (!isVisible() || QApplication::activeWindow() == this)
    return;
  if (IsOwnedBubble(QApplication::activeWindow()))
    activateWindow();
  else
    close();
}

bool TPopupForm::event(QEvent* event)
{
  const bool handled = TBaseForm::event(event);
  if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
    PlaceFrameGrips();
  if (event->type() != QEvent::WindowDeactivate || FIsShowModal || FDisableWMActivate || !isVisible())
    return handled;
  // Some platforms activate every window they show, even one that asks not to be: a hint bubble
  // pointing at one of the popup's controls then takes the activation. The popup stays and takes
  // it back once the activation has settled, so its controls keep the keyboard; should another
  // window have it by then, the popup closes as it would have.
  if (IsOwnedBubble(QApplication::activeWindow()))
    QMetaObject::invokeMethod(this, &TPopupForm::TakeBackActivation, Qt::QueuedConnection);
  else
    close();
  return handled;
}

void TPopupForm::closeEvent(QCloseEvent* event)
{
  TBaseForm::closeEvent(event);
  if (event->isAccepted() && FormCloseEvent)
    FormCloseEvent(this);
}

// The background drags the popup; a press on a child stays the child's. The window system moves
// the popup where it can; elsewhere the popup follows the mouse itself.
void TPopupForm::mousePressEvent(QMouseEvent* event)
{
  if (event->button() != Qt::LeftButton || childAt(event->position().toPoint())) {
    TBaseForm::mousePressEvent(event);
    return;
  }
  if (windowHandle() && windowHandle()->startSystemMove())
    return;
  FBackgroundDragOffset = event->globalPosition().toPoint() - pos();
}

void TPopupForm::mouseMoveEvent(QMouseEvent* event)
{
  if (FBackgroundDragOffset && (event->buttons() & Qt::LeftButton)) {
    move(event->globalPosition().toPoint() - *FBackgroundDragOffset);
    return;
  }
  TBaseForm::mouseMoveEvent(event);
}

void TPopupForm::mouseReleaseEvent(QMouseEvent* event)
{
  if (FBackgroundDragOffset && event->button() == Qt::LeftButton) {
    FBackgroundDragOffset.reset();
    return;
  }
  TBaseForm::mouseReleaseEvent(event);
}

bool TPopupForm::FormKeyDown(QKeyEvent*) { return false; }

void TPopupForm::showEvent(QShowEvent* event)
{
  for (QWidget* child : findChildren<QWidget*>())
    child->installEventFilter(this);
  TBaseForm::showEvent(event);
}

bool TPopupForm::eventFilter(QObject* watched, QEvent* event)
{
  auto* widget = qobject_cast<QWidget*>(watched);
  if (event->type() == QEvent::KeyPress && widget && widget->window() == this &&
      FormKeyDown(static_cast<QKeyEvent*>(event)))
    return true;
  return TBaseForm::eventFilter(watched, event);
}
