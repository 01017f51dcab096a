// Deleting, emptying, truncating and renaming a table of a live database, as the statements of
// its kind with every name quoted, and renaming or deleting a saved connection. After a
// statement the database's list of tables is fetched again, so that the tree shows the result.
#pragma once

#include "cc_engine.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace Engine {

// Deleting and renaming the objects of a type that a wing above this one keeps (the saved AI
// actions, the charts workspaces of a cloud project): the delete and rename entries hand an
// object of the type to its keepers, in the order they registered, before their own handling.
// A keeper answers nothing for an object that is not its own, which passes it on; else whether
// it was done, with the reason of a refusal in error, which the entries report (a keeper that
// reports on its own leaves error empty).
struct TObjectKeeperOperations {
  std::function<std::optional<bool>(TDeverirHandle context, TDeverirHandle object, QString& error)> Delete;
  std::function<std::optional<bool>(TDeverirHandle context, TDeverirHandle object, const QString& name, QString& error)>
    Rename;
};
void RegisterObjectKeeperOperations(int32_t objectType, TObjectKeeperOperations operations);

// Groups that are not a project's connection groups (the charts workspaces' groups, kept by a
// wing above this one): the group entries ask the keepers, in the order they registered, before
// their own handling of connections. A keeper answers nothing for a holder or objects that are
// not its own. Add gives the new group, nil when refused; Move puts the objects into the group
// (nil: out of their groups) and tells whether all of them went.
struct TGroupKeeperOperations {
  std::function<std::optional<TDeverirHandle>(TDeverirHandle context, TDeverirHandle holder, int32_t groupType)> Add;
  std::function<std::optional<bool>(TDeverirHandle context, const std::vector<TDeverirHandle>& objects,
                                    TDeverirHandle group)>
    Move;
};
void RegisterGroupKeeperOperations(TGroupKeeperOperations operations);

enum class TTableOperation { Drop, Empty, Truncate, Rename };

// The statement of the operation on the table for its connection's kind, the names quoted as the
// kind quotes identifiers; empty for an object that is no table of a kind with a client here.
QString TableOperationStatement(TDeverirHandle table, TTableOperation operation, const QString& newName = {});

} // namespace Engine
