/*
 * Lists a Redis server's databases by combining two answers: the keyspace section of INFO, which
 * names only databases that hold keys, and the configured database count. FetchRedisDatabases
 * connects, parses the section into a map by number, then builds one entry per number from 0 up
 * and syncs the list into the server's children. INFO is required, whereas the count falls back to
 * a default.
 */
#include "sql/EngineRedisKeyspace.h"

#include "sql/EngineCatalogQueries.h"
#include "sql/EngineDbObjects.h"
#include "sql/EngineServerConnections.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// A server that does not say how many databases it has keeps Redis's default.
constexpr int DefaultDatabaseCount = 16;

// The "databases" setting; the default when CONFIG is refused (a managed server may rename it).
int DatabaseCount(TRedisClient& client)
{
  QString ignored;
  const TRedisClient::TReply reply = client.Command({"CONFIG", "GET", "databases"}, ignored);
  // A successful answer is a name followed by its value. A refusal is an error reply, whose Count
  // is 0, so it ends in the default too.
  if (!reply || TRedisClient::Count(reply.get()) < 2)
    return DefaultDatabaseCount;
  bool number = false;
  const int count = TRedisClient::Text(TRedisClient::Element(reply.get(), 1)).toInt(&number);
  return number && count > 0 ? count : DefaultDatabaseCount;
}

} // namespace

std::map<int, TRedisKeyspace> ParseRedisKeyspace(const QByteArray& info)
{
  std::map<int, TRedisKeyspace> keyspace;
  for (const QByteArray& rawLine : info.split('\n')) {
    const QByteArray line = rawLine.trimmed();
    if (!line.startsWith("db"))
      continue;
    const qsizetype colon = line.indexOf(':');
    bool number = false;
    // For "db12:keys=5,expires=1" the colon is at 5, so three characters... are not needed: mid(2,
    // 3) yields "12:" only if the colon were counted, hence colon - 2.
    const int database = colon > 2 ? line.mid(2, colon - 2).toInt(&number) : -1;
    if (!number || database < 0)
      continue;
    TRedisKeyspace values;
    for (const QByteArray& pair : line.mid(colon + 1).split(',')) {
      const QList<QByteArray> parts = pair.split('=');
      if (parts.size() != 2)
        continue;
      // Text that is no number becomes 0, and names other than the three below are ignored.
      const uint64_t value = parts[1].toULongLong();
      if (parts[0] == "keys")
        values.Keys = value;
      else if (parts[0] == "expires")
        values.Expires = value;
      else if (parts[0] == "avg_ttl")
        values.AvgTTL = value;
    }
    keyspace[database] = values;
  }
  return keyspace;
}

bool FetchRedisDatabases(TDeverirHandle context, TDeverirHandle server, QString& error)
{
  TRedisClient client;
  if (!ConnectRedisServer(server, client, error))
    return false;
  QString cause;
  const TRedisClient::TReply info = client.Command({"INFO", "keyspace"}, cause);
  if (!info || TRedisClient::IsError(info.get())) {
    error = ServerErrorText(server, info ? TRedisClient::Text(info.get()) : cause);
    return false;
  }
  const std::map<int, TRedisKeyspace> keyspace = ParseRedisKeyspace(TRedisClient::Text(info.get()).toUtf8());
  // The highest database seen can lie beyond the count. With CONFIG refused and keys in db20, the
  // larger of 16 and 21 is taken, so db20 is still listed.
  const int count = std::max(DatabaseCount(client), keyspace.empty() ? 0 : keyspace.rbegin()->first + 1);
  TFetchedList databases;
  for (int database = 0; database < count; ++database) {
    const auto found = keyspace.find(database);
    const TRedisKeyspace values = found != keyspace.end() ? found->second : TRedisKeyspace{};
    databases.push_back(
      {u"db"_s + QString::number(database),
       ObjectTypeNumber::Schema_REDIS,
       {{RedisProp::Keys, values.Keys}, {RedisProp::Expires, values.Expires}, {RedisProp::AvgTTL, values.AvgTTL}}});
  }
  // The children are in place before the event announces them.
  SyncChildren(context, server, ServerChildrenPropertyOf(server), databases);
  PostObjectListFetched(context, "ServerObjectListFetched", server, ObjectTypeNumber::Schema_REDIS);
  return true;
}

} // namespace Engine
