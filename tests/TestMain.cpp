// Runs every test in one QApplication, with the user's folders (home, settings, data, runtime)
// pointed at a fresh temporary folder so that no test reads or writes the real ones, where the
// welcome window counts as shown and a box nothing answers fails its case. A broken invariant (DEVERIR_ASSERT) ends the test program. A
// run whose every selected case skipped (a database server that was not given) ends with
// SkippedExitCode, which CTest reports as skipped; a run where any case failed stays a failure.
// Built for the engine's tests alone (DEVERIR_ENGINE_TESTS_ONLY), it sets up nothing of the program.
#ifndef DEVERIR_ENGINE_TESTS_ONLY
#include "core/DeverirAssert.h"
#include "core/MainThread.h"
#include "engine/LibCurl.h"
#include "startup/QSYHttp.h"
#include "support/ModalDialogs.h"
#include "workspace/WhatsNew.h"

#include <QCursor>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <memory>
#endif

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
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

// What a case leaves that would take the next case's pointer: a popup still open (the pointer's
// events go to it), a mouse button still held (moves become drags) and the pointer where the case
// left it (a window shown under it starts hovered, and a move to the same place is no move).
// Each case starts with the popups closed, no button held and the pointer far from every window.
class TFreeThePointer final : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override
  {
    for (int left = 16; left > 0 && QApplication::activePopupWidget(); --left)
      QApplication::activePopupWidget()->close();
    // A window never shown takes the pointer's moves and releases as the platform sends them.
    QWindow nowhere;
    nowhere.setGeometry(-20000, -20000, 10, 10);
    const QPoint inside(5, 5);
    // QTest sends the buttons it pressed with every later event, as the application reads them.
    const Qt::MouseButtons held = QGuiApplication::mouseButtons() | QTestPrivate::qtestMouseButtons;
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
      if (held & button)
        QTest::mouseRelease(&nowhere, button, Qt::NoModifier, inside);
    QTest::mouseMove(&nowhere, inside);
    QCursor::setPos(nowhere.geometry().center());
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

// A case that ends with a cursor of its own still set over the application (a busy cursor whose
// work never said it ended) is named, and the run fails; the cursor goes, so that the next case
// starts with the plain one.
class TNoCursorLeft final : public testing::EmptyTestEventListener {
public:
  bool AnyLeft() const { return FAnyLeft; }

private:
  void OnTestStart(const testing::TestInfo&) override { FHadOne = QApplication::overrideCursor() != nullptr; }
  void OnTestEnd(const testing::TestInfo& test) override
  {
    if (FHadOne || !QApplication::overrideCursor())
      return;
    FAnyLeft = true;
    fprintf(stderr, "%s.%s left an application cursor set (shape %d)\n", test.test_suite_name(), test.name(),
            int(QApplication::overrideCursor()->shape()));
    while (QApplication::overrideCursor())
      QApplication::restoreOverrideCursor();
  }

  bool FHadOne = false;
  bool FAnyLeft = false;
};

// The program loads libcurl with its first HTTP client and keeps it, with the clients' shared
// connection data, until it ends; a case whose client (a cloud request, a download) brought them
// up leaves them so. Each case starts with them down, as the program starts, taken down as the
// program's end does: a start-up case then sees libcurl load when it should, and one that loads
// it itself logs that load.
class THttpAsAtStart final : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override
  {
    FinalizeQSYHttp();
    FinalizeLibCurl();
  }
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
  testing::UnitTest::GetInstance()->listeners().Append(new TFreeThePointer);
  testing::UnitTest::GetInstance()->listeners().Append(new TFailOnUnansweredBox);
  testing::UnitTest::GetInstance()->listeners().Append(new THttpAsAtStart);
  auto* cursors = new TNoCursorLeft;
  testing::UnitTest::GetInstance()->listeners().Append(cursors);
#endif
  int result = RUN_ALL_TESTS();
#ifndef DEVERIR_ENGINE_TESTS_ONLY
  if (cursors->AnyLeft())
    result = 1;
#endif
  return result == 0 && EveryCaseSkipped() ? SkippedExitCode : result;
}
