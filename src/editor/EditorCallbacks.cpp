#include "editor/EditorCallbacks.h"

#include "core/ApplicationTermination.h"
#include "core/DeverirThreadCenter.h"
#include "core/MessageBoxes.h"
#include "editor/EEMemo.h"
#include "engine/LibEE.h"

#include <QCoreApplication>
#include <QHash>
#include <QThread>

namespace {

QHash<TDeverirHandle, TEEMemo*>& EEMemoRegistry()
{
  static QHash<TDeverirHandle, TEEMemo*> registry;
  return registry;
}

bool OnMainThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

// The library reports an error meant for the user, maybe from a worker: the box opens on the
// main thread and the worker goes on once it is closed.
void EECallbackUIPopError(void* context, const char* message)
{
  const QString text = QString::fromUtf8(message ? message : "");
  RunOnMainThreadAndWait([&] {
    if (!ApplicationTerminating())
      ShowErrorBox(text);
  });
}

// The private drag-and-drop format is not offered by any drag source of this program yet.
uint32_t EECallbackDragFormat() { return 0; }

// Snippet drops are not taken: no drag source offers them yet, and the dropped text is the
// library's to insert.
void EECallbackDropSnippet(TDeverirHandle editorKey, const uint8_t* data, int64_t size, int64_t position) {}

void EECallbackRunOnMainNonBlocking(TDeverirHandle function)
{
  const auto run = [function] { LibEE::eeRunFunction(function); };
  if (DeverirThreadCenter)
    DeverirThreadCenter->Queue(run);
  else
    QMetaObject::invokeMethod(QCoreApplication::instance(), run, Qt::QueuedConnection);
}

} // namespace

void RegisterEECallbacks()
{
  if (LibEELoadState() == lsLoaded)
    LibEE::eeRegisterCallbacks(EECallbackUIPopError, EECallbackDragFormat, EECallbackDropSnippet,
                               EECallbackRunOnMainNonBlocking);
}

void DispatchEEMemoEvent(void* userData, int32_t eventType, const void* data)
{
  if (auto* memo = static_cast<TEEMemo*>(userData))
    memo->DispatchEditorEvent(eventType, data);
}

void RegisterEEMemo(TDeverirHandle editorKey, TEEMemo* memo) { EEMemoRegistry().insert(editorKey, memo); }

void UnregisterEEMemo(TEEMemo* memo) { EEMemoRegistry().remove(EEMemoRegistry().key(memo)); }

TEEMemo* FindEEMemo(TDeverirHandle editorKey) { return EEMemoRegistry().value(editorKey); }

void RunOnMainThreadAndWait(const std::function<void()>& work)
{
  if (OnMainThread())
    work();
  else if (DeverirThreadCenter)
    DeverirThreadCenter->Synchronize(work);
  else
    QMetaObject::invokeMethod(QCoreApplication::instance(), work, Qt::BlockingQueuedConnection);
}
