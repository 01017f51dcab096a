// The dirty copies of workspace parameters that the parameter dialog edits: a copy is an object
// of the parameter's type with its name, type and current value, not in any list of the
// workspace; committing sets the original's value (and computes its charts again), cancelling
// forgets the copy. Any thread.
#pragma once

#include "DeverirAbi.h"

#include <cstddef>

namespace Engine {

// Nil when the parameter is no parameter of the service.
TDeverirHandle BeginParameterEdit(TDeverirHandle service, TDeverirHandle parameter);
// False, and the copy kept, when the copy is unknown, belongs to another parameter or service,
// or its value is not allowed.
bool CommitParameterEdit(TDeverirHandle service, TDeverirHandle copy, TDeverirHandle parameter);
bool CancelParameterEdit(TDeverirHandle service, TDeverirHandle copy);
size_t OpenParameterEdits();

} // namespace Engine
