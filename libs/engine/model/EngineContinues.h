// The tabs to continue with at the next start ("Continue where you left off"): the closing
// secondary window records each object a tab of it shows as a jump in the context's list
// (addContinue), then either saves the list (saveContinues) or drops it when a tab refused to
// close (removeAllContinues). The saved file, "continues.json" in the engine's data folder, names
// each object by its place below its project, its object type, the form that showed it and, for
// an object of a charts workspace, the workspace's file.
//
// Threads: any thread.
#pragma once

#include <QString>

namespace Engine {

QString ContinuesFile();

} // namespace Engine
