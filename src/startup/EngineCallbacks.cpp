#include "startup/EngineCallbacks.h"

#include "core/ApplicationTermination.h"
#include "core/DeverirOptions.h"
#include "core/DeverirThreadCenter.h"
#include "core/Localization.h"
#include "core/StoredSecrets.h"
#include "engine/CCDeverir.h"
#include "engine/LibCC.h"
#include "engine/VFRequestCallback.h"
#include "forms/AskPasswordDialogForm.h"
#include "forms/WDialogs.h"
#include "startup/CloudHttpTransport.h"
#include "startup/CrashErrorDialogForm.h"
#include "startup/DeverirInitialization.h"

#include "ProductInfo.h"

#include <QLocale>

#include <cstring>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// Writes at most capacity - 1 bytes, cut on a UTF-8 character boundary, then a NUL.
void WriteText(char* buffer, const QByteArray& text, size_t capacity = CC_CALLBACK_TEXT_CAPACITY)
{
  qsizetype length = std::min<qsizetype>(text.size(), qsizetype(capacity) - 1);
  while (length > 0 && length < text.size() && (static_cast<uint8_t>(text[length]) & 0xC0) == 0x80)
    --length;
  std::memcpy(buffer, text.constData(), static_cast<size_t>(length));
  buffer[length] = '\0';
}

// Runs a dialog on the main thread and waits for it; shows nothing once the application is
// terminating, or when there is no thread center to reach the main thread.
void OnMainThreadUnlessTerminating(const std::function<void()>& dialog)
{
  if (!DeverirThreadCenter)
    return;
  DeverirThreadCenter->Synchronize([&] {
    if (!ApplicationTerminating())
      dialog();
  });
}

void PopMessage(void*, const char* message)
{
  const QString text = Text(message);
  OnMainThreadUnlessTerminating([&] { WShowMessage(text, StockIconInformation); });
}

void PopError(void*, int32_t, const char* message)
{
  const QString text = Text(message);
  OnMainThreadUnlessTerminating([&] { WShowError(text); });
}

void PopCrashError(void*, int32_t, const char* message)
{
  const QString text = Text(message);
  OnMainThreadUnlessTerminating([&] { ShowCrashErrorDialog(text); });
}

uint8_t PopWarningDialog(void*, const char* title, const char* message, const char* okCaption,
                         const char* cancelCaption, uint8_t isDefaultCancel)
{
  const QString caption = Text(title), text = Text(message), ok = Text(okCaption), cancel = Text(cancelCaption);
  bool chosen = false;
  OnMainThreadUnlessTerminating(
    [&] { chosen = WAskYesNo(caption, text, ok, cancel, false, isDefaultCancel == 0, StockIconWarning) == mrYes; });
  return chosen ? 1 : 0;
}

// Connection passwords are asked through the password dialog, on the main thread while the
// core library's thread waits; once the application is terminating the request is declined.
uint8_t PopAskConnPasswordDialog(TDeverirHandle generalInfo, TDeverirHandle passwordInfos)
{
  bool confirmed = false;
  OnMainThreadUnlessTerminating([&] {
    confirmed = AskPasswordCallback(reinterpret_cast<PSTAskPasswordDialogGeneralInfo>(generalInfo), passwordInfos);
  });
  return confirmed ? 1 : 0;
}

void PopURLDialog(void*, const char* title, const char* message, const char* urlCaption, const char* url)
{
  const QString caption = Text(title), text = Text(message), link = Text(urlCaption), address = Text(url);
  OnMainThreadUnlessTerminating([&] { WShowMessageWithLink(caption, text, link, address, StockIconWarning); });
}

std::function<void()> BlockRunner(TDeverirHandle block)
{
  return [block] { TCCDeverir::runBlock(CCDeverirHandle, block); };
}

void QueueInMainThread(TDeverirHandle block)
{
  if (DeverirThreadCenter)
    DeverirThreadCenter->Queue(BlockRunner(block));
}

void RunInMainThreadBlocking(TDeverirHandle block)
{
  if (DeverirThreadCenter)
    DeverirThreadCenter->Synchronize(BlockRunner(block));
}

// The per-user key unless the user chose a key of their own in the settings.
QByteArray EngineKeyText()
{
  const QByteArray chosen = DeverirOptions.EngineSecretKey.toLatin1();
  return chosen.isEmpty() || chosen == BuiltInEngineSecretKeyText() ? UserEngineSecretKeyText() : chosen;
}

// An empty text stays empty under any key, so the key is not fetched for it: the key ring answers
// over D-Bus, and start-up hands an empty proxy password over before the first window.
// The buffer is as large as the engine makes it for a text of this length, so no secret is cut.
void EncryptString(const char* plain, char* buffer)
{
  const QByteArray text(plain);
  WriteText(buffer, text.isEmpty() ? QByteArray() : EncipherEngineSecret(text, EngineKeyText()),
            CC_ENCRYPT_TEXT_CAPACITY(size_t(text.size())));
}

// An empty text when the secret cannot be read under the key: its password is asked again.
void DecryptString(const char* hexText, char* buffer)
{
  const QByteArray text(hexText);
  WriteText(buffer, text.isEmpty() ? QByteArray() : DecipherEngineSecret(text, EngineKeyText()),
            CC_DECRYPT_TEXT_CAPACITY(size_t(text.size())));
}

void LocaliseText(const char* text, char* buffer)
{
  if (text && buffer)
    WriteText(buffer, Translate(Text(text)).toUtf8());
}

int32_t ReturnZero() { return 0; }

void ProductVersion(char* buffer) { WriteText(buffer, ProductVersionText()); }

// The patterns are Qt's date and time patterns of the user's locale.
void DateTimeFormats(char* shortDateBuffer, char* longTimeBuffer)
{
  const QLocale locale = QLocale::system();
  WriteText(shortDateBuffer, locale.dateFormat(QLocale::ShortFormat).toUtf8());
  WriteText(longTimeBuffer, locale.timeFormat(QLocale::LongFormat).toUtf8());
}

static_assert(VF_LOCALIZE_BUFFER_CAPACITY == CC_CALLBACK_TEXT_CAPACITY);

void LocaliseViewLibraryText(const char* source, char* buffer) { LocaliseText(source, buffer); }

} // namespace

const TCCCallbackSet& EngineCallbackSet()
{
  static const TCCCallbackSet set{PopMessage,
                                  PopError,
                                  PopCrashError,
                                  PopWarningDialog,
                                  PopAskConnPasswordDialog,
                                  PopURLDialog,
                                  QueueInMainThread,
                                  RunInMainThreadBlocking,
                                  EncryptString,
                                  DecryptString,
                                  nullptr,
                                  LocaliseText,
                                  ReturnZero,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  ProductVersion,
                                  ReturnZero,
                                  nullptr,
                                  DateTimeFormats};
  return set;
}

QByteArray ProductVersionText()
{
  return (ProductLineText.toString() + u' ' + ProductVersionWithArchitecture()).toUtf8();
}

void RegisterEngineCallbacks()
{
  WatchApplicationTermination();
  if (LibCCLoadState() == lsLoaded) {
    TCCDeverir::registerCallbacks(&EngineCallbackSet());
    RegisterCloudHttpTransport();
  }
  VFLocalizeStringHook = LocaliseViewLibraryText;
}
