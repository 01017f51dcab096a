/*
 * Connects the editor library's callbacks to the program's controls, threads and message boxes.
 * RegisterEECallbacks hands over the process-wide functions, while DispatchEEMemoEvent forwards
 * the events of one editor to its control. A dropped snippet travels from the library's callback
 * to DropSnippetBlock, which finds the control in the key registry shared by the register,
 * unregister and find functions.
 */
#include "editor/EditorCallbacks.h"

#include "core/ApplicationTermination.h"
#include "core/CustomDragData.h"
#include "core/DeverirThreadCenter.h"
#include "core/MessageBoxes.h"
#include "editor/EEMemo.h"
#include "engine/LibEE.h"
#include "model/CMSnippet.h"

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
  // Capturing text by reference works because this call returns only after the box is closed.
  RunOnMainThreadAndWait([&] {
    if (!ApplicationTerminating())
      ShowErrorBox(text);
  });
}

// The program takes drops of its private format.
uint32_t EECallbackDragFormat() { return 1; }

void EECallbackDropSnippet(TDeverirHandle editorKey, const uint8_t* data, int64_t size, int64_t position)
{
  // An empty or null block is ignored; otherwise the bytes are copied into the array.
  if (data && size > 0)
    DropSnippetBlock(editorKey, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), position);
}

void EECallbackRunOnMainNonBlocking(TDeverirHandle function)
{
  // The handle is captured by value, since the function runs after this callback has returned.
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
  // The pointer must have been passed as a TEEMemo*, because a cast from void* adjusts no address
  // for a class with several bases.
  if (auto* memo = static_cast<TEEMemo*>(userData))
    memo->DispatchEditorEvent(eventType, data);
}

void RegisterEEMemo(TDeverirHandle editorKey, TEEMemo* memo) { EEMemoRegistry().insert(editorKey, memo); }

// The registry is keyed by editor, so the key is first searched for by its control.
void UnregisterEEMemo(TEEMemo* memo) { EEMemoRegistry().remove(EEMemoRegistry().key(memo)); }

TEEMemo* FindEEMemo(TDeverirHandle editorKey) { return EEMemoRegistry().value(editorKey); }

void DropSnippetBlock(TDeverirHandle editorKey, const QByteArray& block, int64_t position)
{
  TEEMemo* memo = FindEEMemo(editorKey);
  TCustomDragBlock dropped;
  if (!memo || !ReadCustomDragBlock(block, DragProcessTag(), dropped) || dropped.Ids.isEmpty())
    return;
  // Drag items are object wrappers (TCMBase); an id whose source is gone finds nothing.
  if (auto* snippet = dynamic_cast<TCMSnippet*>(static_cast<TCMBase*>(FindDragItem(dropped.Ids.front()))))
    memo->InsertSnippet(snippet, position, false);
}

void RunOnMainThreadAndWait(const std::function<void()>& work)
{
  // Waiting for the main thread from the main thread itself would never end, so the work runs
  // directly there.
  if (OnMainThread())
    work();
  else if (DeverirThreadCenter)
    DeverirThreadCenter->Synchronize(work);
  else
    QMetaObject::invokeMethod(QCoreApplication::instance(), work, Qt::BlockingQueuedConnection);
}
