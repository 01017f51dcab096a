// The font database read on a worker at start-up: the first text a window lays out needs it, and
// reading the system's font configuration is among the longest steps before the first window.
// While the worker reads, the main thread goes on with what needs no text (the splash picture,
// the engine); a font asked for meanwhile waits for the database as it would have without it.
#pragma once

// Starts the worker; once only. Needs the application object.
void StartFontWarmUp();
// Waits for the worker to end; nothing when none started.
void WaitFontWarmUp();
