// The four callbacks through which the library reaches the program, and the functions it hands
// to the main thread through them.
#pragma once

#include "ee.h"

#include <QString>
#include <functional>

namespace Ee {

struct TProcessCallbacks {
  TEEErrorCallback PopError = nullptr;
  TEEDragFormatCallback DragFormat = nullptr;
  TEEDropSnippetCallback DropSnippet = nullptr;
  TEERunOnMainCallback RunOnMain = nullptr;
};

TProcessCallbacks ProcessCallbacks();

// Shows the message to the user through the program; nothing before the callbacks are set.
void ReportError(const QString& message);

// Runs work later on the main thread: through the program's queue once it is registered.
void PostToMain(std::function<void()> work);

} // namespace Ee
