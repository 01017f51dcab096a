/*
 * Asks a Redis sentinel one question over a connection of its own and turns the answer into
 * checked entries. Both public functions only choose the command; Ask validates the address,
 * connects, sends it and sorts the result into an outcome. The outcome starts as Failed and
 * becomes Answered only at the end, so an early return needs to fill in nothing but the error.
 */
#include "sql/EngineRedisSentinels.h"

#include <QByteArray>

#include <arpa/inet.h>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// An IPv4 or IPv6 address in its numeric form; sentinels report no host names.
bool IsAddress(const QString& text)
{
  // The buffer is sized for IPv6, the larger of the two forms. Characters outside Latin-1 do not
  // survive the conversion as valid address text, so they fail the test.
  const QByteArray bytes = text.toLatin1();
  unsigned char buffer[sizeof(in6_addr)];
  return inet_pton(AF_INET, bytes.constData(), buffer) == 1 || inet_pton(AF_INET6, bytes.constData(), buffer) == 1;
}

// One entry from a flat list of names and values; nothing when its address is no address.
std::optional<TSentinelEntry> EntryOf(const redisReply* fields)
{
  if (!TRedisClient::IsArray(fields))
    return std::nullopt;
  TSentinelEntry entry;
  const size_t count = TRedisClient::Count(fields);
  // Names sit at even positions with their values after them. A trailing name without a value is
  // dropped: with 5 fields, the pairs at 0 and 2 are read and the loop stops at 4.
  for (size_t i = 0; i + 1 < count; i += 2) {
    const QString name = TRedisClient::Text(TRedisClient::Element(fields, i));
    const QString value = TRedisClient::Text(TRedisClient::Element(fields, i + 1));
    if (name == u"name"_s)
      entry.Name = value;
    else if (name == u"ip"_s)
      entry.Ip = value;
    else if (name == u"port"_s)
      entry.Port = value;
  }
  bool number = false;
  const int port = entry.Port.toInt(&number);
  if (!IsAddress(entry.Ip) || !number || port < 1 || port > 65535)
    return std::nullopt;
  return entry;
}

TSentinelAnswer Ask(const TSentinelAddress& sentinel, const std::vector<QByteArray>& command)
{
  TSentinelAnswer answer;
  if (sentinel.Host.trimmed().isEmpty() || sentinel.Port < 1 || sentinel.Port > 65535) {
    answer.Error = u"The sentinel's host and port are not set."_s;
    return answer;
  }
  TRedisClient client;
  if (!client.Connect(sentinel, answer.Error))
    return answer;
  const TRedisClient::TReply reply = client.Command(command, answer.Error);
  if (!reply)
    return answer;
  if (TRedisClient::IsError(reply.get())) {
    answer.Error = TRedisClient::Text(reply.get());
    // Without a password Connect sends no AUTH, so the refusal first shows up here. If a password
    // was given, the outcome stays Failed.
    if (TRedisClient::IsAuthenticationError(answer.Error) && !sentinel.Password)
      answer.Outcome = TSentinelOutcome::PasswordNeeded;
    return answer;
  }
  if (!TRedisClient::IsArray(reply.get())) {
    answer.Error = u"The server did not answer as a sentinel does."_s;
    return answer;
  }
  // Entries that fail the checks are left out silently, so an answer can succeed with an empty
  // list.
  for (size_t i = 0; i < TRedisClient::Count(reply.get()); ++i)
    if (const std::optional<TSentinelEntry> entry = EntryOf(TRedisClient::Element(reply.get(), i)))
      answer.Entries.push_back(*entry);
  answer.Outcome = TSentinelOutcome::Answered;
  return answer;
}

} // namespace

TSentinelAnswer DiscoverSentinelMasters(const TSentinelAddress& sentinel)
{
  return Ask(sentinel, {"SENTINEL", "MASTERS"});
}

TSentinelAnswer DiscoverSentinelsOfMaster(const TSentinelAddress& sentinel, const QString& master)
{
  // A blank group name is refused before any connection is opened.
  if (master.trimmed().isEmpty()) {
    TSentinelAnswer answer;
    answer.Error = u"No group name is set."_s;
    return answer;
  }
  return Ask(sentinel, {"SENTINEL", "SENTINELS", master.trimmed().toUtf8()});
}

} // namespace Engine
