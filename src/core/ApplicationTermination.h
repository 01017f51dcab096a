// How the application ends: whether it has been told to terminate (from then on the program
// shows no message box, nor any dialog on behalf of the engine; main thread for marking, any thread for asking), and
// whether it starts again afterwards.
#pragma once

// Marks termination as soon as the application's event loop is asked to quit.
void WatchApplicationTermination();
void SetApplicationTerminating(bool terminating);
bool ApplicationTerminating();

// The restart request: set when the user chose to restart after installing an update. Main
// thread.
extern bool RestartRequested;
