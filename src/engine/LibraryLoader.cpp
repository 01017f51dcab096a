#include "engine/LibraryLoader.h"

#include "core/MessageBoxes.h"
#include "platform/LibraryFolder.h"

#include <QDir>
#include <QLoggingCategory>

#include <dlfcn.h>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcLibraries, "deverir.libraries", QtWarningMsg)

// Raised inside a load and caught before the load returns.
struct ELibraryError {
  QString Message;
};

} // namespace

void TLibraryBinding::Load()
{
  try {
    Unload();
    // A reload starts clean: an entry this library lacks is nil, never the one an earlier load
    // bound from another copy of the library.
    for (const TLibraryEntry& entry : FEntries)
      *entry.Slot = nullptr;
    const QByteArray path = FSearch == TLibrarySearch::System
                              ? QByteArray(FFileName)
                              : QDir(LibraryFolder()).filePath(QString::fromUtf8(FFileName)).toLocal8Bit();
    FHandle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!FHandle) {
      FState = lsLibraryMissing;
      throw ELibraryError{u"Missing required library "_s + QString::fromUtf8(FFileName) + u", "_s +
                          QString::fromLocal8Bit(dlerror())};
    }
    Bind();
    FState = lsLoaded;
    qCInfo(lcLibraries, "loaded %s", FFileName);
  } catch (const ELibraryError& error) {
    ShowErrorBox(error.Message);
  }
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
  if (FHandle) {
    dlclose(FHandle);
    qCInfo(lcLibraries, "unloaded %s", FFileName);
  }
  FHandle = nullptr;
  if (FUnloadResetsState)
    FState = lsNotLoaded;
}
