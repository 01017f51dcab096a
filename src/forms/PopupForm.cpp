#include "forms/PopupForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

TPopupForm::TPopupForm(QWidget* owner) : TBaseForm(owner)
{
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_DeleteOnClose);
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

// The background drags the popup; a press on a child stays the child's.
void TPopupForm::mousePressEvent(QMouseEvent* event)
{
  if (event->button() == Qt::LeftButton && !childAt(event->position().toPoint()) && windowHandle() &&
      windowHandle()->startSystemMove())
    return;
  TBaseForm::mousePressEvent(event);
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
