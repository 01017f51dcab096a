// A Redis connection's databases with their keyspace (keys, keys with an expiry, average time to
// live), asked of the server through hiredis, as the database objects of the connection's tree.
#pragma once

#include "DeverirAbi.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>

namespace Engine {

struct TRedisKeyspace {
  uint64_t Keys = 0;
  uint64_t Expires = 0;
  uint64_t AvgTTL = 0; // milliseconds
  bool operator==(const TRedisKeyspace&) const = default;
};

// The "# Keyspace" section of INFO ("db0:keys=1,expires=0,avg_ttl=0" lines) by database number;
// lines of another form are passed over.
std::map<int, TRedisKeyspace> ParseRedisKeyspace(const QByteArray& info);

// Reads the server's databases (as many as its "databases" setting says, 16 when it does not
// tell) into the connection's child list, each with its keyspace; an empty database has none.
[[nodiscard]] bool FetchRedisDatabases(TDeverirHandle context, TDeverirHandle server, QString& error);

} // namespace Engine
