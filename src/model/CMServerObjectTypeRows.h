// The object-type rows of the connections family: the connections of the kinds whose trees the
// engine fetches, the settings of every kind and their tunnels, saved queries and profiles, as a
// step of the module initialization list.
#pragma once

#include "model/CMObjectTypeTable.h"

#include <span>

std::span<const TCMObjectTypeRow> ServerObjectTypeRows();
void RegisterServerObjectTypeRows();
void UnregisterServerObjectTypeRows();
