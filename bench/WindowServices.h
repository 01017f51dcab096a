// What a benchmark that opens the workspace window needs around it: a throwaway home, so that
// the window's settings, data folder and snapshots leave the user's own alone, and the program's
// services the window leans on.
#pragma once

#include <functional>

class QString;
class QTemporaryDir;

// Points HOME and the XDG folders into the folder; false when the folder is not valid.
bool UseThrowawayHome(const QTemporaryDir& home);

// The frame of a window benchmark: a throwaway home, an application on this thread (offscreen
// unless the environment names a platform) that records it as the main thread, and run inside
// them. 1 when the home fails, else what run gives.
int RunInThrowawayApplication(int& argc, char** argv, const std::function<int()>& run);

// With the facade over the core library, the thread center, the notification center, the object
// rows and the images set up (the core library's messages go to the console instead of boxes
// nobody would answer, the welcome window marked as seen), runs the benchmarks the arguments select, then takes it all down. 1 when
// the core library did not load, else 0.
int RunBenchmarksWithWindowServices();

// The whole run of a window benchmark: a throwaway home, an application (offscreen unless the
// environment names a platform), the large sample and the benchmarks the arguments select with the
// window's services. Hands the sample's workspace path to the benchmarks and its row count to the
// caller's report; takeOther is offered each argument the sample does not take (true: it took it).
// 1 when the home, the sample or the core library fails, else 0.
int RunWindowBenchmarksOnLargeSample(int argc, char** argv, QString& workspacePath, long long& rows,
                                     const std::function<bool(const char* argument)>& takeOther = {});
