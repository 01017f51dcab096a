// What a benchmark that opens the workspace window needs around it: a throwaway home, so that
// the window's settings, data folder and snapshots leave the user's own alone, and the program's
// services the window leans on.
#pragma once

class QTemporaryDir;

// Points HOME and the XDG folders into the folder; false when the folder is not valid.
bool UseThrowawayHome(const QTemporaryDir& home);

// With the facade over the core library, the thread center, the notification center, the object
// rows and the images set up (the core library's messages go to the console instead of boxes
// nobody would answer), runs the benchmarks the arguments select, then takes it all down. 1 when
// the core library did not load, else 0.
int RunBenchmarksWithWindowServices();
