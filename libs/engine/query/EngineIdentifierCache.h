// The identifier cache behind code completion: per holder (a connection, a PostgreSQL database
// or a schema) the schemas, tables, views and columns of its scope, read from the live database
// by catalog queries on the connection's executor. Fetches run on the caller's thread (a worker
// of the program); every member is thread-safe and no lock is held while a query runs.
#pragma once

#include "CompletionRecords.h"
#include "DeverirAbi.h"

#include <QByteArray>

#include <functional>

namespace Engine {

// Receives one identifier: kind, name, parent and grandparent names (empty where none).
using TIdentifierSink =
  std::function<void(int32_t wordType, const QByteArray& name, const QByteArray& parent, const QByteArray& grand)>;

// The identifiers cached for a holder; with a parent name the members of that schema or of that
// table of the default schema, with a grandparent name too the columns of grandparent.parent.
// typeFlags 0 takes every kind, otherwise the kinds whose bit (1 << word type) is set. The
// number of identifiers delivered.
int32_t CollectIdentifiers(TDeverirHandle holder, const QByteArray& parent, const QByteArray& grand, int32_t typeFlags,
                           const TIdentifierSink& sink);

// Reads the columns of one table when the holder's cache lacks them; false when the holder has no
// cache or the read failed.
bool EnsureFieldsCached(TDeverirHandle holder, const QByteArray& schema, const QByteArray& table);

// The schema that unqualified names of the holder's scope belong to; empty before a fetch.
QByteArray DefaultSchemaOf(TDeverirHandle holder);

// How many tables and views a fetch may read before the holder counts as having too many for an
// automatic fetch.
inline constexpr int64_t TooManyIdentifiersLimit = 50000;

} // namespace Engine
