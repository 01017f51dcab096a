// Acting on a modal dialog from a test: the dialog runs its own loop, so the test's action is
// scheduled to run inside it once the dialog is shown and active.
#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// Runs act on the modal TDialog once it is shown and active. A dialog that act leaves open is
// rejected, so that a failing check cannot hang the run.
template <class TDialog>
void OnModalDialog(std::function<void(TDialog&)> act, QDeadlineTimer deadline = QDeadlineTimer(20000))
{
  QTimer::singleShot(0, [act = std::move(act), deadline]() mutable {
    auto* dialog = qobject_cast<TDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isActiveWindow()) {
      if (!deadline.hasExpired()) {
        OnModalDialog<TDialog>(std::move(act), deadline);
        return;
      }
      ADD_FAILURE() << "no dialog became active";
      if (dialog)
        dialog->reject();
      return;
    }
    act(*dialog);
    if (dialog->isVisible()) {
      ADD_FAILURE() << "the dialog was left open";
      dialog->reject();
    }
  });
}
