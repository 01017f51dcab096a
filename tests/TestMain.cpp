// Runs every test in one QApplication, with the user's folders (home, settings, data, runtime)
// pointed at a fresh temporary folder so that no test reads or writes the real ones, where the
// welcome window counts as shown and a box nothing answers fails its case. A broken invariant (DEVERIR_ASSERT) ends the test program. A
// run whose every selected case skipped (a database server that was not given) ends with
// SkippedExitCode, which CTest reports as skipped; a run where any case failed stays a failure.
// Built for the engine's tests alone (DEVERIR_ENGINE_TESTS_ONLY), it sets up nothing of the program.
#ifndef DEVERIR_ENGINE_TESTS_ONLY
#include "core/DeverirAssert.h"
#include "core/MainThread.h"
#include "support/ModalDialogs.h"
#include "workspace/WhatsNew.h"

#include <QTest>
#include <QWidget>

#include <memory>
#endif

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr int SkippedExitCode = 77;

QtMessageHandler PreviousHandler = nullptr;

// The offscreen platform warns on every raise, keyboard grab or reparenting of a window; those
// lines would bury a failing case's own messages in a test's output.
void DropOffscreenNotices(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
  if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support")))
    return;
  PreviousHandler(type, context, message);
}

bool EveryCaseSkipped()
{
  const testing::UnitTest& run = *testing::UnitTest::GetInstance();
  return run.skipped_test_count() > 0 && run.successful_test_count() == 0 && run.failed_test_count() == 0;
}

#ifndef DEVERIR_ENGINE_TESTS_ONLY
// A key click with Ctrl or Shift leaves the application reading that key as held until the next
// key comes (the release of a modifier carries it, as on X11), so a later case's selection would
// extend or toggle; each case starts with no key held.
class TReleaseHeldKeys final : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override
  {
    if (QGuiApplication::keyboardModifiers() == Qt::NoModifier)
      return;
    QWidget target;
    QTest::keyRelease(&target, Qt::Key_Control, Qt::NoModifier);
  }
};

// A box (an application-modal window) that nothing answers for a minute fails the case it stands
// in, named, and is closed: a case that meets an unexpected message goes on to its end instead
// of holding the run until its timeout.
class TFailOnUnansweredBox final : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { FGuard = std::make_unique<TStrayDialogGuard>(60000); }
  void OnTestEnd(const testing::TestInfo&) override { FGuard.reset(); }

  std::unique_ptr<TStrayDialogGuard> FGuard;
};
#endif

} // namespace

int main(int argc, char** argv)
{
  QTemporaryDir home;
  if (!home.isValid())
    return 2;
  const QByteArray root = home.path().toLocal8Bit();
  setenv("HOME", root.constData(), 1);
  setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
  setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
  setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
  setenv("XDG_RUNTIME_DIR", root.constData(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);

#ifndef DEVERIR_ENGINE_TESTS_ONLY
  RecordMainThread();
  SetAssertsFatal(true);
#endif
  PreviousHandler = qInstallMessageHandler(DropOffscreenNotices);
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
#ifndef DEVERIR_ENGINE_TESTS_ONLY
  // The welcome window of a new installation would stop every test that opens a workspace
  // window; the tests of the welcome window ask for it themselves.
  MarkWelcomeScreenShown();
  testing::UnitTest::GetInstance()->listeners().Append(new TReleaseHeldKeys);
  testing::UnitTest::GetInstance()->listeners().Append(new TFailOnUnansweredBox);
#endif
  const int result = RUN_ALL_TESTS();
  return result == 0 && EveryCaseSkipped() ? SkippedExitCode : result;
}
