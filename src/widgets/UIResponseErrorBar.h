// The error bar a designer shows for the core library's error about its object: the message, a
// "Learn More" link and one button per remedy the core library offers. A button hides the bar
// and runs its remedy on a worker through the workspace's form service; the core library posts
// what follows (a new error, or the bar's end). The panel lays the bar out at its full height and
// is hidden while there is no message.
//
// Threads: main thread; the remedy runs on a worker that only calls the core library.
#pragma once

#include "DeverirAbi.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <functional>

class TNotificationBar;

class TUIResponseErrorBar : public QWidget {
  Q_OBJECT
public:
  // A remedy: its button caption and the core library's action.
  using TAction = QPair<QString, TDeverirHandle>;

  // service answers the form service that runs a remedy, read when the button is pressed.
  TUIResponseErrorBar(QWidget* parent, std::function<TDeverirHandle()> service);

  // The bar shows exactly when the message is not empty; the actions replace those shown before.
  void UpdateError(const QString& message, const QString& url, const QString& urlCaption,
                   const QList<TAction>& actions);
  void CloseError() { hide(); }
  TNotificationBar* Bar() const { return FBar; }

private:
  void ButtonClick(const QString& caption);

  TNotificationBar* FBar;
  std::function<TDeverirHandle()> FService;
  QList<TAction> FActions;
};
