// Brings the engine up and takes it down again: loads and verifies the sibling libraries the
// first window needs in their fixed order (the others on their first use), creates the engine
// context and the global service objects, and releases all of it in reverse at the end. The
// database clients are checked apart, once the first window is up.
#pragma once

#include "DeverirAbi.h"

// The application code with which the engine context is created.
inline constexpr int32_t DeverirApplicationCode = 112;

// The engine context handle of the application; nil until start-up creates it.
extern TDeverirHandle CCDeverirHandle;
// True only when every database-client check passed.
extern bool AllClientsPresent;

void InitializeDeverir();
// The database-client checks, kept off the way to the first window with the loading of the
// SQLite library: the first missing client
// shows its box and ends the checks, and the answer is false, on which the program ends. The
// Oracle client's path goes to the core library between the PostgreSQL and the SQLite checks,
// and only when both passed. Runs once; later calls give the first answer.
bool CheckDatabaseClients();
// Runs after InitializeDeverir however far it got.
void FinalizeDeverir();

// Whether start-up left everything the program calls in place: the context, the facade and
// the bindings loaded at start. Without it the program ends after start-up's boxes instead of
// calling a library that is not there. A library loaded on first use that is missing shows its
// box then, and its entries answer "not available".
bool StartupComplete();
