/*
 * Passes an error message to the first receiver that is set: the presenter, then the installed
 * box, then the log. Both receivers are shared statics without a lock, hence the restriction to
 * the main thread.
 */
#include "core/MessageBoxes.h"

#include <QDebug>

#include <utility>

namespace {

TMessagePresenter& Presenter()
{
  static TMessagePresenter presenter;
  return presenter;
}

TMessagePresenter& Box()
{
  static TMessagePresenter box;
  return box;
}

} // namespace

void SetMessagePresenter(TMessagePresenter presenter) { Presenter() = std::move(presenter); }

const TMessagePresenter& MessagePresenter() { return Presenter(); }

void SetMessageBox(TMessagePresenter box) { Box() = std::move(box); }

void ShowErrorBox(const QString& message)
{
  // An empty function tests false, so clearing the presenter brings the box back.
  if (const TMessagePresenter& presenter = MessagePresenter())
    presenter(message, StockIconError);
  else if (const TMessagePresenter& box = Box())
    box(message, StockIconError);
  else
    qWarning().noquote() << message;
}
