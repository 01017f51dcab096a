/*
 * Holds one process-wide guarded pointer to the marked window, which the query functions read;
 * being a QPointer, it also turns nil when a window is destroyed without unmarking itself.
 */
#include "widgets/PresentationWindow.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace {

QPointer<QWidget>& MarkedPresentationWindow()
{
  static QPointer<QWidget> window;
  return window;
}

} // namespace

QWidget* ShownPresentationWindow() { return MarkedPresentationWindow(); }

bool IsPresentationShown() { return ShownPresentationWindow() != nullptr; }

// Nil also when the marked window does not derive from TPresentationF5, since the cast from
// QWidget is checked at run time.
TPresentationF5* ShownPresentationF5() { return dynamic_cast<TPresentationF5*>(ShownPresentationWindow()); }

void MarkPresentationWindow(QWidget* window) { MarkedPresentationWindow() = window; }

void UnmarkPresentationWindow(QWidget* window)
{
  if (MarkedPresentationWindow() == window)
    MarkedPresentationWindow() = nullptr;
}

void ShowPresentationWindow(QWidget* window, QScreen* screen)
{
  window->setGeometry((screen ? screen : QGuiApplication::primaryScreen())->geometry());
  window->showFullScreen();
}
