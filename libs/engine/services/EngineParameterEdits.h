// The dirty copies of workspace parameters that the parameter dialog edits: a copy is an object
// of the parameter's type with its name, type and current value, not in any list of the
// workspace; committing sets the original's value (and computes its charts again), or adds a new
// parameter, cancelling forgets the copy; either frees it. Any thread.
#pragma once

#include "DeverirAbi.h"

#include <cstddef>
#include <memory>

namespace Engine {

// Nil when the parameter is no parameter of the service.
TDeverirHandle BeginParameterEdit(TDeverirHandle service, TDeverirHandle parameter);
// A copy for a new parameter of the service: the first free "Parameter n", text, no value; its
// edit has no parameter (nil where the others name one), and committing it adds the parameter.
TDeverirHandle BeginParameterAdd(TDeverirHandle service);
// The root of the pane that edits the copy, made on the first ask and registered in the
// service's context; nil when the copy is no edit of that parameter of the service.
TDeverirHandle ParameterEditPane(TDeverirHandle service, TDeverirHandle copy, TDeverirHandle parameter);
// The pane of an edit (tests); nil when none was asked for.
std::shared_ptr<class TParameterPropertiesPane> ParameterEditPaneOf(TDeverirHandle copy);
// False, and the copy kept, when the copy is unknown, belongs to another parameter or service,
// its value is not allowed, its pane refused an edit since the last commit asked, or (a new
// parameter) the workspace refuses it, which its pane then says.
bool CommitParameterEdit(TDeverirHandle service, TDeverirHandle copy, TDeverirHandle parameter);
bool CancelParameterEdit(TDeverirHandle service, TDeverirHandle copy);
size_t OpenParameterEdits();

} // namespace Engine
