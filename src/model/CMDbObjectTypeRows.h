// The object-type rows of the database objects' wrappers: catalogs, schemas, tables, views,
// materialized views, fields, index fields, triggers, checks, exclusion constraints and rules of
// every kind whose trees the engine fetches, as a step of the module initialization list.
#pragma once

#include "model/CMObjectTypeTable.h"

#include <span>

std::span<const TCMObjectTypeRow> DbObjectTypeRows();
void RegisterDbObjectTypeRows();
void UnregisterDbObjectTypeRows();
