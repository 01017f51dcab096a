// A data source's join tree as the designer edits it: nodes (tables, views and SQL queries) and
// the joins that attach each further node to one joined before. A node whose join was removed
// stays in the tree, with the nodes joined below it, but is not read until it is removed in turn
// or the removal is taken back. The edits work on a copy of the
// data source's definition and say what is wrong instead of making a tree the data engine cannot
// read; whether the tree fits a kind of database (comparisons, a full join on MySQL and MariaDB)
// and whether its fields are real columns is checked on the edited copy (SourceError,
// JoinTreeColumnsError) before it replaces the one in use.
#pragma once

#include "query/EngineChartQuery.h"
#include "model/EngineWorkspaceFile.h"

#include <QSqlDatabase>
#include <QString>

#include <vector>

namespace Engine {

// The data source's rows as the chart engine reads them: the first node the root, the joins in
// the order they attach, leaving out the nodes no chain of joins attaches to the root.
TChartSource ChartSourceOf(const TDataSource& source);

// A pipeline node's stages (an Extended JSON array) followed by the stages of its fields' array
// actions: unwind (a row per element; an empty or missing array keeps its document once),
// size, index (a row per element holding its index), first or last element; then the fields it
// leaves out are removed.
QByteArray StagesWithFieldActions(const QByteArray& stages, const std::vector<TNodeField>& fields);

// A node name not yet taken in the tree (names compare without regard to letter case): the base
// itself, else the base with the first free number ("orders 2").
QString FreeNodeName(const TDataSource& source, const QString& base);
// Whether the name is a node of the tree, without regard to letter case.
bool HasNode(const TDataSource& source, const QString& name);
// Why a node that reads documents may not take the name: a "." would split its fields' paths
// ("node.field"); empty when it may.
QString DocumentNodeNameError(const QString& name);

// Adds a node. The first node of an empty tree is its root and takes no join; any other node
// needs one, whose Left names a node of the tree (its Right is set to the node's name). An
// empty name takes a free one after the table or "Query" (a collection's with "_" for ".").
QString AddJoinTreeNode(TDataSource& source, TDataSourceNode node, TDataSourceJoin join = {});
// Removes the node and every node joined to it, directly or through others; the root clears the
// tree.
QString RemoveJoinTreeNode(TDataSource& source, const QString& name);
void ClearJoinTree(TDataSource& source);
// Removes the join that attaches the node; the node and the nodes joined below it stay.
QString RemoveJoinTreeJoin(TDataSource& source, const QString& right);
// Renames a node; the joins follow it. A node that reads documents takes no name with ".".
QString RenameJoinTreeNode(TDataSource& source, const QString& name, const QString& newName);
// Sets the type and conditions of the join that attaches the node.
QString UpdateJoinTreeJoin(TDataSource& source, const QString& right, TJoinType type,
                           const std::vector<TJoinCondition>& conditions);
// Sets the SQL text of a query node.
QString UpdateJoinTreeQueryNode(TDataSource& source, const QString& name, const QString& sql);

// Reads the columns of every node (a query node runs its SQL with no rows) and checks that every
// join condition names a column of its node. The database's message when a node cannot be read,
// "no column …" for a condition naming none, else empty.
QString JoinTreeColumnsError(QSqlDatabase& database, const TChartSource& source, TConnectionKind kind);

} // namespace Engine
