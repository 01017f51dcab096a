// The program's callback set as the engine uses it: its one way to show something to the user
// and to reach the main thread. Callable from any thread once registered (registerCallbacks; a
// nil set is ignored).
#pragma once

#include "cc_engine.h"

#include <QString>

#include <functional>

namespace Engine {

// A copy of the registered set; all nil before registration.
TCCCallbackSet Callbacks();

// Hands block to the program's main thread: later (callback 7) or waiting until it ran
// (callback 8). Without registered callbacks the block is dropped and false is answered.
bool RunInMainThread(std::function<void()> block, bool waitUntilRun);

// The program's translation of an engine text, through callback 12.
QString LocaliseText(const QString& text);

// Shows the text in the program's error box (the pop-error callback); an empty text shows nothing.
void PopUpError(const QString& error);

// A secret in the engine's enciphered form: the hexadecimal text of callback 9. Empty without
// registered callbacks.
QByteArray EncryptText(const QByteArray& plain);
// The plain bytes of such a form, through callback 10; empty without registered callbacks.
QByteArray DecryptText(const QByteArray& enciphered);

} // namespace Engine
