/*
 * Asks a Redis sentinel which masters it watches, or which other sentinels watch a given master.
 * Both entries go through Ask, which opens a connection, signs in when a password is given, sends
 * one command and turns the nested reply into entries. The connection lasts for one question and
 * is closed on each way out by its owning pointer. A failure leaves its text in the answer's
 * Error, and a missing password gets an outcome of its own so that the caller can ask for one.
 */
#include "EngineRedisSentinels.h"

#include <QByteArray>

#include <hiredis/hiredis.h>

#include <arpa/inet.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// How long connecting and each answer may take before the sentinel counts as unreachable.
constexpr timeval SentinelTimeout{5, 0};

// These deleters let the owning pointers below release hiredis objects on each early return.
struct TContextFree {
  void operator()(redisContext* context) const { redisFree(context); }
};
struct TReplyFree {
  void operator()(redisReply* reply) const { freeReplyObject(reply); }
};
using TContext = std::unique_ptr<redisContext, TContextFree>;
using TReply = std::unique_ptr<redisReply, TReplyFree>;

// Sends the arguments with explicit lengths, so blanks or quotes in a password or group name stay
// within their argument. The pointers refer to the caller's byte arrays, which must live through
// the call. A null reply means that the connection failed; the context's errstr says why.
TReply Command(redisContext* context, const std::vector<QByteArray>& arguments)
{
  std::vector<const char*> values;
  std::vector<size_t> lengths;
  for (const QByteArray& argument : arguments) {
    values.push_back(argument.constData());
    lengths.push_back(size_t(argument.size()));
  }
  return TReply(
    static_cast<redisReply*>(redisCommandArgv(context, int(values.size()), values.data(), lengths.data())));
}

// An IPv4 or IPv6 address in its numeric form; sentinels report no host names.
bool IsAddress(const QString& text)
{
  const QByteArray bytes = text.toLatin1();
  unsigned char buffer[sizeof(in6_addr)];
  return inet_pton(AF_INET, bytes.constData(), buffer) == 1 || inet_pton(AF_INET6, bytes.constData(), buffer) == 1;
}

// Goes by the reply's length, not by a terminating NUL.
QString ReplyText(const redisReply* reply) { return QString::fromUtf8(reply->str, qsizetype(reply->len)); }

bool IsAuthenticationError(const QString& text)
{
  // Servers word the refusal differently, so both the error codes at the start and the older
  // phrases anywhere in the text are accepted.
  return text.startsWith(u"NOAUTH"_s) || text.startsWith(u"WRONGPASS"_s) ||
         text.contains(u"invalid password"_s, Qt::CaseInsensitive) ||
         text.contains(u"invalid username-password"_s, Qt::CaseInsensitive);
}

// One entry from a flat list of names and values; nothing when its address is no address.
std::optional<TSentinelEntry> EntryOf(const redisReply* fields)
{
  if (fields->type != REDIS_REPLY_ARRAY)
    return std::nullopt;
  TSentinelEntry entry;
  // Names sit at even places and their values behind them; the bound drops a last name without a
  // value.
  for (size_t i = 0; i + 1 < fields->elements; i += 2) {
    const redisReply* key = fields->element[i];
    const redisReply* value = fields->element[i + 1];
    if (key->type != REDIS_REPLY_STRING || value->type != REDIS_REPLY_STRING)
      continue;
    const QString name = ReplyText(key);
    if (name == u"name"_s)
      entry.Name = ReplyText(value);
    else if (name == u"ip"_s)
      entry.Ip = ReplyText(value);
    else if (name == u"port"_s)
      entry.Port = ReplyText(value);
  }
  bool number = false;
  const int port = entry.Port.toInt(&number);
  // An empty or non-numeric port fails the conversion, so an entry lacking its port is dropped
  // just as one with port 0 or 70000 is.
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
  // The temporary host bytes live until the end of this full expression, which is long enough for
  // the connect call.
  const TContext context(redisConnectWithTimeout(sentinel.Host.trimmed().toUtf8().constData(), sentinel.Port,
                                                 SentinelTimeout));
  if (!context || context->err) {
    answer.Error = context ? QString::fromUtf8(context->errstr) : u"Out of memory."_s;
    return answer;
  }
  // The timeout given above covers connecting only; this one bounds the commands that follow.
  redisSetTimeout(context.get(), SentinelTimeout);
  if (sentinel.Password) {
    // AUTH takes the password alone, or the user and the password; the user is left out when
    // empty.
    std::vector<QByteArray> auth{"AUTH"};
    if (!sentinel.User.isEmpty())
      auth.push_back(sentinel.User.toUtf8());
    auth.push_back(sentinel.Password->toUtf8());
    const TReply reply = Command(context.get(), auth);
    if (!reply) {
      answer.Error = QString::fromUtf8(context->errstr);
      return answer;
    }
    if (reply->type == REDIS_REPLY_ERROR) {
      answer.Error = ReplyText(reply.get());
      return answer;
    }
  }
  const TReply reply = Command(context.get(), command);
  if (!reply) {
    answer.Error = QString::fromUtf8(context->errstr);
    return answer;
  }
  if (reply->type == REDIS_REPLY_ERROR) {
    answer.Error = ReplyText(reply.get());
    // Only a caller that sent no password is asked for one. With a password given, the same
    // refusal remains an ordinary error.
    if (IsAuthenticationError(answer.Error) && !sentinel.Password)
      answer.Outcome = TSentinelOutcome::PasswordNeeded;
    return answer;
  }
  if (reply->type != REDIS_REPLY_ARRAY) {
    answer.Error = u"The server did not answer as a sentinel does."_s;
    return answer;
  }
  // Unusable entries are skipped one by one, so an answer may count as Answered with no entries in
  // it.
  for (size_t i = 0; i < reply->elements; ++i)
    if (const std::optional<TSentinelEntry> entry = EntryOf(reply->element[i]))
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
  // A blank name is refused before any connection is made.
  if (master.trimmed().isEmpty()) {
    TSentinelAnswer answer;
    answer.Error = u"No group name is set."_s;
    return answer;
  }
  return Ask(sentinel, {"SENTINEL", "SENTINELS", master.trimmed().toUtf8()});
}

} // namespace Engine
