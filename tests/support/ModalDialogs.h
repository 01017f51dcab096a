// Acting on a modal dialog from a test: the dialog runs its own loop, so the test's action is
// scheduled to run inside it once the dialog is shown and active.
#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

// Rejects the modal dialog on top when it is not the one expected (an unexpected message box).
inline void RejectStrayDialog(const QWidget* expected, const char* what)
{
  auto* stray = qobject_cast<QDialog*>(QApplication::activeModalWidget());
  if (!stray || stray == expected)
    return;
  ADD_FAILURE() << what << stray->metaObject()->className() << " \"" << stray->windowTitle().toStdString() << '"';
  stray->reject();
}

// Changes whenever a test starts or ends: a wait begun in one test knows when that test is over.
inline uint64_t TestBoundaries()
{
  class TBoundaryCounter final : public testing::EmptyTestEventListener {
  public:
    explicit TBoundaryCounter(uint64_t& count) : FCount(count) {}
    void OnTestStart(const testing::TestInfo&) override { ++FCount; }
    void OnTestEnd(const testing::TestInfo&) override { ++FCount; }

  private:
    uint64_t& FCount;
  };
  static uint64_t count = 0;
  // The run's listeners own the counter from its first use to the end of the run.
  [[maybe_unused]] static const bool listening = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new TBoundaryCounter(count));
    return true;
  }();
  return count;
}

// Runs act on the modal TDialog once it is shown and active. A dialog that act leaves open is
// rejected; so is another modal dialog up when the deadline passes, and one that act opens and
// leaves unanswered for a minute, so that a failing check cannot hang the run. The wait ends with
// the test that began it: a test that failed before its dialog came leaves nothing waiting to
// act on, or fail, the next test.
template <class TDialog>
void OnModalDialogOfTest(std::function<void(TDialog&)> act, QDeadlineTimer deadline, uint64_t test);

template <class TDialog>
void OnModalDialog(std::function<void(TDialog&)> act, QDeadlineTimer deadline = QDeadlineTimer(20000))
{
  OnModalDialogOfTest<TDialog>(std::move(act), deadline, TestBoundaries());
}

template <class TDialog>
void OnModalDialogOfTest(std::function<void(TDialog&)> act, QDeadlineTimer deadline, uint64_t test)
{
  QTimer::singleShot(0, [act = std::move(act), deadline, test]() mutable {
    if (TestBoundaries() != test)
      return;
    auto* dialog = qobject_cast<TDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isActiveWindow()) {
      if (!deadline.hasExpired()) {
        OnModalDialogOfTest<TDialog>(std::move(act), deadline, test);
        return;
      }
      const QWidget* active = QApplication::activeWindow();
      ADD_FAILURE() << "no dialog became active; the modal window is "
                    << (dialog ? dialog->metaObject()->className() : "none") << ", the active one "
                    << (active ? active->metaObject()->className() : "none") << " \""
                    << (active ? active->windowTitle().toStdString() : std::string()) << '"';
      if (dialog)
        dialog->reject();
      else
        RejectStrayDialog(nullptr, "the dialog up instead: ");
      return;
    }
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [dialog] { RejectStrayDialog(dialog, "left unanswered: "); });
    watchdog.start(60000);
    act(*dialog);
    watchdog.stop();
    // Closed without its own reject, which may ask a question of its own.
    if (dialog->isVisible()) {
      ADD_FAILURE() << "the dialog was left open";
      static_cast<QDialog*>(dialog)->done(QDialog::Rejected);
    }
  });
}

// While it lives, a box (an application-modal window, as exec shows one) that stays up longer
// than the limit fails the test and is closed: a box the test did not expect (a failed query's
// message) ends the test soon instead of at the run's timeout. Boxes a test answers through
// OnModalDialog close long before; window-modal dialogs the test works in are left alone.
class TStrayDialogGuard {
public:
  explicit TStrayDialogGuard(int limitMs = 30000) : FLimitMs(limitMs)
  {
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Check(); });
    FTimer.start(std::max(10, limitMs / 20));
  }

private:
  void Check()
  {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->windowModality() != Qt::ApplicationModal)
      modal = nullptr;
    if (modal != FSeen) {
      FSeen = modal;
      FSince.start();
      return;
    }
    if (!modal || FSince.elapsed() < FLimitMs)
      return;
    ADD_FAILURE() << "a box nobody answered: " << modal->metaObject()->className() << " \""
                  << modal->windowTitle().toStdString() << '"';
    FSeen = nullptr;
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
  }

  const int FLimitMs;
  QTimer FTimer;
  QPointer<QWidget> FSeen;
  QElapsedTimer FSince;
};
