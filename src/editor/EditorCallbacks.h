// The four callbacks through which the editor library reaches the program, handed over right
// after the library loads.
#pragma once

void RegisterEECallbacks();
