// The object-type rows of the charts workspace's wrappers (its objects, their fields and custom
// fields, joins and parameters, the workspace file, and the file servers and import sessions of
// file data sources), as a step of the module initialization list.
#pragma once

#include "model/CMObjectTypeTable.h"

#include <span>

std::span<const TCMObjectTypeRow> ChartsObjectTypeRows();
void RegisterChartsObjectTypeRows();
void UnregisterChartsObjectTypeRows();
