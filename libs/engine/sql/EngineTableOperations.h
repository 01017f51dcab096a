// Deleting, emptying, truncating and renaming a table of a live database, as the statements of
// its kind with every name quoted, and renaming or deleting a saved connection. After a
// statement the database's list of tables is fetched again, so that the tree shows the result.
// An object of a cloud project that its service holds (a charts workspace) is renamed and deleted
// by the cloud wing, on the service first.
#pragma once

#include "cc_engine.h"

#include <QString>

#include <functional>
#include <optional>

namespace Engine {

// Deleting and renaming the objects of a type that a wing above this one keeps (the saved AI
// Actions): the delete and rename entries hand such objects to these. False with the reason,
// which the entries report.
struct TObjectKeeperOperations {
  std::function<bool(TDeverirHandle context, TDeverirHandle object, QString& error)> Delete;
  std::function<bool(TDeverirHandle context, TDeverirHandle object, const QString& name, QString& error)> Rename;
};
void RegisterObjectKeeperOperations(int32_t objectType, TObjectKeeperOperations operations);

enum class TTableOperation { Drop, Empty, Truncate, Rename };

// The statement of the operation on the table for its connection's kind, the names quoted as the
// kind quotes identifiers; empty for an object that is no table of a kind with a client here.
QString TableOperationStatement(TDeverirHandle table, TTableOperation operation, const QString& newName = {});

// The cloud wing's rename and delete of the objects its service holds: each answers nothing for
// an object that is none of them, else whether it was done.
struct TCloudObjectEdits {
  std::optional<bool> (*Rename)(TDeverirHandle context, TDeverirHandle object, const QString& name) = nullptr;
  std::optional<bool> (*Delete)(TDeverirHandle context, TDeverirHandle object) = nullptr;
};
void SetCloudObjectEdits(const TCloudObjectEdits& edits);

} // namespace Engine
