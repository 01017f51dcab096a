// The user's saved connections ("My Connections") as a workspace's data sources reach them: a
// data source that names a connection its workspace does not hold reads the saved one of that
// name, where it is saved, until it is converted into a workspace connection.
#pragma once

#include "store/EngineObjectStore.h"

#include <QString>

namespace Engine {

// The saved connection of that name in the context's local project, the project read from its
// file on the first ask; nil when none is so named. Any thread; takes no workspace's lock.
TDeverirHandle SavedServerNamed(TDeverirHandle context, const QString& name);
// Whether the connection object is one of the user's saved connections.
bool IsSavedServer(TDeverirHandle context, TDeverirHandle server);

} // namespace Engine
