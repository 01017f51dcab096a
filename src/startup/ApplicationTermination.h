// Whether the application has been told to terminate: from then on the program shows no
// dialog on behalf of the engine. Main thread for marking; any thread for asking.
#pragma once

// Marks termination as soon as the application's event loop is asked to quit.
void WatchApplicationTermination();
void SetApplicationTerminating(bool terminating);
bool ApplicationTerminating();
