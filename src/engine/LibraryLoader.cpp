#include "engine/LibraryLoader.h"

#include "core/MainThread.h"
#include "core/MessageBoxes.h"
#include "platform/LibraryFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>

#include <dlfcn.h>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcLibraries, "deverir.libraries", QtWarningMsg)

// Raised inside a load and caught before the load returns.
struct ELibraryError {
  QString Message;
};

// The bindings whose load waits for the first use of an entry, or whose first use failed: the
// first-use entries find their binding here.
struct TDeferredBindings {
  std::mutex Lock;
  std::vector<TLibraryBinding*> Bindings;
};

TDeferredBindings& DeferredBindings()
{
  static TDeferredBindings bindings;
  return bindings;
}

// A first use may come from a worker; the box belongs to the main thread.
void ShowLoadError(const QString& message)
{
  if (IsMainThread() || !QCoreApplication::instance())
    ShowErrorBox(message);
  else
    QMetaObject::invokeMethod(
      QCoreApplication::instance(), [message] { ShowErrorBox(message); }, Qt::QueuedConnection);
}

} // namespace

void TLibraryBinding::Load()
{
  Unload();
  if (const QString error = OpenAndBind(); !error.isEmpty())
    ShowErrorBox(error);
}

QString TLibraryBinding::OpenAndBind()
{
  try {
    // A reload starts clean: an entry this library lacks is nil, never the one an earlier load
    // bound from another copy of the library.
    for (const TLibraryEntry& entry : FEntries)
      *entry.Slot = nullptr;
    const QByteArray path = FSearch == TLibrarySearch::System
                              ? QByteArray(FFileName)
                              : QDir(LibraryFolder()).filePath(QString::fromUtf8(FFileName)).toLocal8Bit();
    // The program's own libraries are linked with every symbol defined (-z defs), so their calls
    // bind on first use instead of all of them, and those of their dependencies, at load; a
    // system library is checked whole at load, where a copy that lacks a symbol fails.
    const bool system = FSearch == TLibrarySearch::System;
    const int binding = system ? RTLD_NOW | RTLD_NODELETE : RTLD_LAZY;
    FHandle = dlopen(path.constData(), binding | RTLD_LOCAL);
    if (!FHandle) {
      FState = lsLibraryMissing;
      throw ELibraryError{u"Missing required library "_s + QString::fromUtf8(FFileName) + u", "_s +
                          QString::fromLocal8Bit(dlerror())};
    }
    Bind();
    FState = lsLoaded;
    qCInfo(lcLibraries, "loaded %s", FFileName);
    return {};
  } catch (const ELibraryError& error) {
    return error.Message;
  }
}

void TLibraryBinding::LoadOnFirstUse(void (*afterLoad)())
{
  Unload();
  for (const TLibraryEntry& entry : FEntries) {
    // A library with an entry that cannot wait has no business loading late.
    Q_ASSERT(entry.FirstUse);
    *entry.Slot = reinterpret_cast<void*>(entry.FirstUse);
  }
  FAfterLoad = afterLoad;
  TDeferredBindings& deferred = DeferredBindings();
  const std::lock_guard guard(deferred.Lock);
  deferred.Bindings.push_back(this);
  FDeferred = true;
}

TLibraryLoadState TLibraryBinding::State()
{
  if (FDeferred)
    LoadDeferred();
  return FState;
}

bool TLibraryBinding::LoadDeferred()
{
  const std::lock_guard guard(FDeferredLock);
  if (FDeferred) {
    const QString error = OpenAndBind();
    if (!error.isEmpty()) {
      // Every entry, those bound before the failure as well, answers "not available" from now on.
      for (const TLibraryEntry& entry : FEntries)
        *entry.Slot = reinterpret_cast<void*>(entry.FirstUse);
      ShowLoadError(error);
    }
    FDeferred = false;
    if (FState == lsLoaded && FAfterLoad)
      FAfterLoad();
  }
  return FState == lsLoaded;
}

bool TLibraryBinding::Binds(void** slot) const
{
  return std::any_of(FEntries.begin(), FEntries.end(),
                     [slot](const TLibraryEntry& entry) { return entry.Slot == slot; });
}

bool TLibraryBinding::LoadForEntry(void** slot)
{
  TLibraryBinding* binding = nullptr;
  {
    TDeferredBindings& deferred = DeferredBindings();
    const std::lock_guard guard(deferred.Lock);
    const auto found = std::find_if(deferred.Bindings.begin(), deferred.Bindings.end(),
                                    [slot](const TLibraryBinding* candidate) { return candidate->Binds(slot); });
    if (found != deferred.Bindings.end())
      binding = *found;
  }
  return binding && binding->LoadDeferred();
}

void TLibraryBinding::Bind()
{
  for (const TLibraryEntry& entry : FEntries)
    *entry.Slot = GetProc(entry);
}

void* TLibraryBinding::GetProc(const TLibraryEntry& entry)
{
  const QByteArray symbol = entry.Ordinal != 0
                              ? QByteArray(FOrdinalPrefix) + "_ordinal_" + QByteArray::number(entry.Ordinal)
                              : QByteArray(entry.Name);
  void* address = dlsym(FHandle, symbol.constData());
  if (!address) {
    FState = lsEntryMissing;
    throw ELibraryError{QString::fromUtf8(FFailureText).replace(u"%1"_s, QString::fromUtf8(entry.Name))};
  }
  return address;
}

void TLibraryBinding::Unload()
{
  {
    TDeferredBindings& deferred = DeferredBindings();
    const std::lock_guard guard(deferred.Lock);
    std::erase(deferred.Bindings, this);
  }
  FDeferred = false;
  FAfterLoad = nullptr;
  if (FHandle) {
    dlclose(FHandle);
    qCInfo(lcLibraries, "unloaded %s", FFileName);
  }
  FHandle = nullptr;
  if (FUnloadResetsState)
    FState = lsNotLoaded;
}
