// The object-type rows of the top of the object tree and of its file objects (the context,
// projects, jumps, virtual groups and snippets), as a step of the module initialization list.
#pragma once

#include "model/CMObjectTypeTable.h"

#include <span>

std::span<const TCMObjectTypeRow> ProjectObjectTypeRows();
void RegisterProjectObjectTypeRows();
void UnregisterProjectObjectTypeRows();
