// The object-type rows of the cloud accounts, as a step of the module initialization list.
#pragma once

#include "model/CMObjectTypeTable.h"

#include <span>

std::span<const TCMObjectTypeRow> CloudObjectTypeRows();
void RegisterCloudObjectTypeRows();
void UnregisterCloudObjectTypeRows();
