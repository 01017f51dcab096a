/*
 * Keeps one copy of the program's callback set behind a mutex and wraps its callbacks in Qt types.
 * Each wrapper takes a fresh copy of the set through Callbacks, checks the pointer it needs and
 * only then calls it. Blocks for the main thread make a round trip: RunInMainThread stores them as
 * items and hands out the handle, and RunBlock takes the item out again and runs it.
 */
#include "store/EngineCallbacks.h"

#include "store/EngineObjects.h"

#include <mutex>
#include <vector>

namespace Engine {

namespace {

class TBlock final : public TEngineItem {
public:
  explicit TBlock(std::function<void()> run) : Run(std::move(run)) {}
  std::function<void()> Run;
};

std::mutex& CallbacksLock()
{
  static std::mutex lock;
  return lock;
}

TCCCallbackSet& RegisteredSet()
{
  // The empty braces null the pointers, which the wrappers read as not registered.
  static TCCCallbackSet set{};
  return set;
}

} // namespace

void RegisterCallbacks(const TCCCallbackSet* callbacks)
{
  if (!callbacks)
    return;
  std::lock_guard guard(CallbacksLock());
  RegisteredSet() = *callbacks;
}

TCCCallbackSet Callbacks()
{
  // Handing back a copy means that no callback runs under this lock, so a callback may itself call
  // these functions without deadlock.
  std::lock_guard guard(CallbacksLock());
  return RegisteredSet();
}

bool RunInMainThread(std::function<void()> block, bool waitUntilRun)
{
  const TCCCallbackSet callbacks = Callbacks();
  const auto hand = waitUntilRun ? callbacks.RunInMainThreadBlocking : callbacks.QueueInMainThread;
  if (!hand)
    return false;
  hand(AddItem(std::make_shared<TBlock>(std::move(block))));
  return true;
}

// Called by the program on its main thread with a block it was handed; each block runs once.
void RunBlock(TDeverirHandle context, TDeverirHandle block)
{
  auto taken = std::dynamic_pointer_cast<TBlock>(TakeItem(block));
  if (taken && taken->Run)
    taken->Run();
}

QString LocaliseText(const QString& text)
{
  const auto localise = Callbacks().LocaliseText;
  if (!localise)
    return text;
  // Zeroed, so a callback that writes nothing yields an empty text.
  std::vector<char> buffer(CC_CALLBACK_TEXT_CAPACITY, '\0');
  localise(text.toUtf8().constData(), buffer.data());
  return QString::fromUtf8(buffer.data());
}

QByteArray EncryptText(const QByteArray& plain)
{
  const auto encrypt = Callbacks().EncryptString;
  if (!encrypt)
    return {};
  std::vector<char> buffer(CC_ENCRYPT_TEXT_CAPACITY(size_t(plain.size())), '\0');
  encrypt(plain.constData(), buffer.data());
  return QByteArray(buffer.data());
}

void PopUpError(const QString& error)
{
  if (const auto popError = Callbacks().PopError; popError && !error.isEmpty())
    popError(nullptr, 0, error.toUtf8().constData());
}

QByteArray DecryptText(const QByteArray& enciphered)
{
  const auto decrypt = Callbacks().DecryptString;
  if (!decrypt)
    return {};
  std::vector<char> buffer(CC_DECRYPT_TEXT_CAPACITY(size_t(enciphered.size())), '\0');
  decrypt(enciphered.constData(), buffer.data());
  // The result ends at the first zero byte, not at the buffer's capacity.
  return QByteArray(buffer.data());
}

} // namespace Engine
