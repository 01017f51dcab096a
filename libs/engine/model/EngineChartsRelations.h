// Relation trees of charts objects: which objects an object uses (a chart its data source, a
// dashboard its charts) and which use it (a data source its charts, a chart its dashboards),
// each direction followed to its end. A node is an engine item behind a handle: the object and,
// per direction, a pointer vector of child nodes (nil for the direction the node does not take).
// The root takes both directions.
//
// Threads: any; the caller keeps a tree from being freed while it is read (the service's
// relation lock).
#pragma once

#include "DeverirAbi.h"

#include <vector>

namespace Engine {

// The tree of the object below the charts object; nil for a handle of none of its top objects.
TDeverirHandle BuildRelationTree(TDeverirHandle charts, TDeverirHandle object);
// The objects that the object uses and that use it, one step away, using first.
std::vector<TDeverirHandle> DirectRelations(TDeverirHandle charts, TDeverirHandle object);
// Frees the node, its vectors and every node below it.
void FreeRelationTree(TDeverirHandle node);

// The node's object and vectors; nil for a handle that is no node.
TDeverirHandle RelationObject(TDeverirHandle node);
TDeverirHandle RelationUsingList(TDeverirHandle node);
TDeverirHandle RelationUsedByList(TDeverirHandle node);

} // namespace Engine
