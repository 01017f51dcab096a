// The callback set through which the core library reaches the user: messages, questions, the
// crash report and link boxes (each on the main thread, nothing once the application is
// terminating), blocks to run on the main thread, secret scrambling, translation, the product
// version and the user's date and time formats. Registered once, after start-up created the
// engine context and the thread center.
#pragma once

#include "cc.h"

#include <QByteArray>

void RegisterEngineCallbacks();

// The callback set as registered; exposed so that its routines can be exercised directly.
const TCCCallbackSet& EngineCallbackSet();

// The product version as the engine is told it: "Dravent 3.0.8 (64-bit)".
QByteArray ProductVersionText();
