#include "editor/EditorCallbacks.h"

#include "core/MessageBoxes.h"
#include "engine/LibEE.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

void QueueInMainThread(void (*block)(void* data), void* data)
{
  QMetaObject::invokeMethod(
    QCoreApplication::instance(), [block, data] { block(data); }, Qt::QueuedConnection);
}

// The editor may report an error from any thread; the box always opens on the main thread.
void PopError(const char* message)
{
  const QString text = QString::fromUtf8(message);
  QMetaObject::invokeMethod(
    QCoreApplication::instance(), [text] { ShowErrorBox(text); }, Qt::QueuedConnection);
}

// The private drag-and-drop format is not registered yet: editors accept no snippet drops.
uint32_t DragFormat() { return 0; }

uint8_t InsertSnippet(TDeverirHandle editor, const char* snippet) { return 0; }

} // namespace

void RegisterEECallbacks()
{
  if (LibEELoadState() == lsLoaded)
    LibEE::eeRegisterCallbacks(PopError, DragFormat, InsertSnippet, QueueInMainThread);
}
