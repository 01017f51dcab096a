/*
 * Calls the engine's callback set directly and checks the texts it writes into the caller's
 * buffers and the answers it returns. The dialog tests call it from a worker while the test's own
 * thread keeps processing events, because the dialogs and queued blocks run there. An atomic flag
 * set last by the worker tells the test that the results can be read. The final test brings up the
 * real modules and checks the difference between waiting and queued main-thread blocks.
 */
#include "support/FacadeContext.h"
#include "support/LibraryFolderFixture.h"
#include "support/ModalDialogs.h"

#include "core/ApplicationTermination.h"
#include "core/DeverirThreadCenter.h"
#include "core/Localization.h"
#include "core/MainThread.h"
#include "engine/LibCC.h"
#include "forms/AskPasswordDialogForm.h"
#include "forms/WDialogForm.h"
#include "startup/EngineCallbacks.h"
#include "startup/ModuleInitialization.h"

#include "store/EngineCallbacks.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The filler is not zero, so a terminator found in the buffer was written by a callback, and an
// untouched buffer can be told from an empty text.
std::vector<char> Buffer() { return std::vector<char>(CC_CALLBACK_TEXT_CAPACITY, '\x7F'); }

TEST(EngineCallbacks, ScrambleRoundTripAndHexForm)
{
  const TCCCallbackSet& set = EngineCallbackSet();
  auto hex = Buffer();
  // An empty secret gives an empty text, without even the check mark that other secrets carry.
  set.EncryptString("", hex.data());
  EXPECT_EQ(hex[0], '\0');

  set.EncryptString("abc", hex.data());
  const QByteArray hexText(hex.data());
  // Two hexadecimal digits for each byte of the eight-byte check mark and of the secret.
  EXPECT_EQ(hexText.size(), 2 * (8 + 3));
  EXPECT_EQ(hexText, hexText.toUpper());

  // Eight characters but ten bytes in UTF-8, so the round trip is compared byte for byte.
  const QByteArray secret = u"pässwörd"_s.toUtf8();
  set.EncryptString(secret.constData(), hex.data());
  auto plain = Buffer();
  set.DecryptString(hex.data(), plain.data());
  EXPECT_EQ(QByteArray(plain.data()), secret);

  // A secret longer than half the fixed buffer fits whole in buffers sized from its length.
  const QByteArray longSecret = QByteArray(CC_CALLBACK_TEXT_CAPACITY, 'k') + secret;
  std::vector<char> longHex(CC_ENCRYPT_TEXT_CAPACITY(size_t(longSecret.size())), '\x7F');
  set.EncryptString(longSecret.constData(), longHex.data());
  EXPECT_EQ(std::strlen(longHex.data()), size_t(2 * (8 + longSecret.size())));
  // Sized from the finished hexadecimal text, so this has to follow the encryption.
  std::vector<char> longPlain(CC_DECRYPT_TEXT_CAPACITY(std::strlen(longHex.data())), '\x7F');
  set.DecryptString(longHex.data(), longPlain.data());
  EXPECT_EQ(QByteArray(longPlain.data()), longSecret);
}

TEST(EngineCallbacks, TextsTheEngineAsksFor)
{
  const TCCCallbackSet& set = EngineCallbackSet();
  auto buffer = Buffer();
  set.ProductVersion(buffer.data());
  EXPECT_EQ(QByteArray(buffer.data()), QByteArray("Dravent 3.0.8 (64-bit)"));
  EXPECT_EQ(std::strlen(buffer.data()), 22u);

  InitializeLocalization();
  RegisterLocalizedTexts();
  set.LocaliseText("rsTimeLast", buffer.data());
  EXPECT_EQ(QByteArray(buffer.data()), QByteArray("Last"));
  // An unknown key comes back as the text itself; the truncation check below relies on this to get
  // a long text through.
  set.LocaliseText("not a key", buffer.data());
  EXPECT_EQ(QByteArray(buffer.data()), QByteArray("not a key"));
  auto untouched = Buffer();
  set.LocaliseText(nullptr, untouched.data());
  // A null key writes nothing, not even a terminator.
  EXPECT_EQ(untouched[0], '\x7F');
  FinalizeLocalization();

  auto date = Buffer(), time = Buffer();
  set.DateTimeFormats(date.data(), time.data());
  EXPECT_EQ(QString::fromUtf8(date.data()), QLocale::system().dateFormat(QLocale::ShortFormat));
  EXPECT_EQ(QString::fromUtf8(time.data()), QLocale::system().timeFormat(QLocale::LongFormat));

  // A text longer than the buffer is cut on a character boundary.
  const QString longText = QString(CC_CALLBACK_TEXT_CAPACITY, u'ä');
  set.LocaliseText(longText.toUtf8().constData(), buffer.data());
  const QByteArray written(buffer.data());
  EXPECT_LT(written.size(), CC_CALLBACK_TEXT_CAPACITY);
  // Each ä takes two bytes. A cut inside one, say after three bytes, would decode to one ä and a
  // replacement character, and 1 * 2 would not equal 3.
  EXPECT_TRUE(QString::fromUtf8(written).count(u'ä') * 2 == written.size());
}

// Serves the main thread until done holds, for at most 20 seconds.
bool ServeUntil(const std::atomic<bool>& done)
{
  QDeadlineTimer deadline(20000);
  while (!done && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // The flag is read once more, so a worker that finishes right at the deadline still counts.
  return done;
}

class DialogCallbacksTest : public testing::Test {
protected:
  void SetUp() override { DeverirThreadCenter = &FCenter; }
  // The workers have to end before the global pointer is cleared, since their code may still go
  // through it. The termination flag is global too and would otherwise carry over into later
  // tests.
  void TearDown() override
  {
    FCenter.WaitThreadsTerminate();
    DeverirThreadCenter = nullptr;
    SetApplicationTerminating(false);
  }

  // Asks the warning question from a worker, as the engine does, answering it with key.
  uint8_t AskWarning(uint8_t isDefaultCancel, int key)
  {
    std::atomic<bool> done{false};
    // Neither 0 nor 1, so an answer that was never written fails the comparison.
    uint8_t answer = 9;
    // Registered before the worker starts, so the key press is ready when the dialog comes up.
    OnModalDialog<TWDialogForm>([key](TWDialogForm& form) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QCoreApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : &form, &press);
    });
    FCenter.StartThread([&] {
      answer = EngineCallbackSet().PopWarningDialog(nullptr, "Title", "Go on?", "Go", "Stop", isDefaultCancel);
      // Set after the plain variable answer: the atomic store makes that write visible to the
      // thread that sees done as true.
      done = true;
    });
    EXPECT_TRUE(ServeUntil(done));
    return answer;
  }

private:
  TDeverirThreadCenter FCenter;
};

TEST_F(DialogCallbacksTest, WarningQuestionAnswersByItsDefaultButton)
{
  // Return follows the default button, 1 for going on and 0 for cancel, while Escape gives 0
  // whichever button is the default.
  EXPECT_EQ(AskWarning(0, Qt::Key_Return), 1);
  EXPECT_EQ(AskWarning(1, Qt::Key_Return), 0);
  EXPECT_EQ(AskWarning(0, Qt::Key_Escape), 0);
  EXPECT_EQ(AskWarning(1, Qt::Key_Escape), 0);
}

TEST_F(DialogCallbacksTest, NothingIsShownOnceTheApplicationTerminates)
{
  SetApplicationTerminating(true);
  std::atomic<bool> done{false};
  uint8_t answer = 9;
  DeverirThreadCenter->StartThread([&] {
    EngineCallbackSet().PopError(nullptr, 0, "late");
    EngineCallbackSet().PopMessage(nullptr, "late");
    answer = EngineCallbackSet().PopWarningDialog(nullptr, "T", "M", "OK", "Cancel", 0);
    done = true;
  });
  EXPECT_TRUE(ServeUntil(done));
  // Going on is the default button here, so 0 shows that termination declines the question instead
  // of taking its default.
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Termination can begin while a password request waits for the main thread: the dialog must
// not come up then.
TEST_F(DialogCallbacksTest, APasswordRequestThatMeetsTerminationIsDeclined)
{
  const TFacadeContext context;
  ASSERT_TRUE(context.IsOpen());
  const TDeverirHandle logins = LibCC::ptrVectorCreate();
  STAskPasswordDialogGeneralInfo general{};
  general.dialogTitle = "Connection Password";
  bool shown = false;
  QTimer watch;
  // Polls for the dialog and rejects it if it does appear, so the test fails on shown instead of
  // staying behind an open dialog.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (auto* dialog = qobject_cast<TAskPasswordDialogForm*>(QApplication::activeModalWidget())) {
      shown = true;
      dialog->reject();
    }
  });
  watch.start(10);
  std::atomic<bool> done{false};
  uint8_t answer = 9;
  DeverirThreadCenter->StartThread([&] {
    // Queued from the worker just before its request, so the flag changes on the main thread and
    // not before the worker has started.
    DeverirThreadCenter->Queue([] { SetApplicationTerminating(true); });
    answer = EngineCallbackSet().PopAskConnPasswordDialog(reinterpret_cast<TDeverirHandle>(&general), logins);
    done = true;
  });
  EXPECT_TRUE(ServeUntil(done));
  EXPECT_EQ(answer, 0);
  EXPECT_FALSE(shown);
  LibCC::ptrVectorFree(logins);
}

using EngineBlocksTest = TLibraryFolderFixture;

TEST_F(EngineBlocksTest, EngineBlocksRunOnTheMainThread)
{
  InitializeModules();
  ASSERT_NE(DeverirThreadCenter, nullptr);
  std::atomic<bool> ranOnMain{false}, queuedRan{false}, done{false};
  DeverirThreadCenter->StartThread([&] {
    Engine::RunInMainThread([&] { ranOnMain = IsMainThread(); }, true);
    // Without waiting, done can be set before this block has run, hence the second ServeUntil
    // below. The block writes to a local of the test, which must not end earlier.
    Engine::RunInMainThread([&] { queuedRan = true; }, false);
    done = true;
  });
  EXPECT_TRUE(ServeUntil(done));
  EXPECT_TRUE(ranOnMain);
  EXPECT_TRUE(ServeUntil(queuedRan));
  FinalizeModules();
}

} // namespace
