/*
 * Opens a connection to a Redis server through hiredis functions looked up at run time, then sends
 * commands and hands back replies that free themselves. Connect must succeed before Command does
 * anything but report an error, because FContext is set there. The static helpers read a reply's
 * type and fields directly, without touching the connection. Failures come back as text in the
 * error argument, while an error reply from the server is still a reply that the caller has to
 * test.
 */
#include "sql/EngineRedisClient.h"

#include "store/EngineLibraries.h"

#include <hiredis/hiredis.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// How long connecting and each answer may take before the server counts as unreachable.
constexpr timeval RedisTimeout{5, 0};

// Replies and contexts are read through the structs of the included hiredis header, so the library
// named here must match that header's layout.
constexpr const char* RedisLibraryName = "libhiredis.so.0.14";

// The client library is loaded when the first Redis connection opens, so that a start that never
// uses one does not map it.
struct THiredis {
  decltype(&::redisConnectWithTimeout) ConnectWithTimeout = nullptr;
  decltype(&::redisSetTimeout) SetTimeout = nullptr;
  decltype(&::redisCommandArgv) CommandArgv = nullptr;
  decltype(&::freeReplyObject) FreeReply = nullptr;
  decltype(&::redisFree) Free = nullptr;
};

template <typename TFunction>
bool ResolveRedisFunction(TSharedLibrary& library, const char* name, TFunction& function)
{
  // The field's declared type decides the cast, so a name paired with the wrong field would still
  // compile.
  function = reinterpret_cast<TFunction>(library.Symbol(name));
  return function != nullptr;
}

// The library's functions, or null when it is not installed or lacks one of them.
const THiredis* RedisFunctions()
{
  // Both statics are set up once, on the first call. The outcome is kept for the life of the
  // process, so a failed load is not tried again.
  static const std::optional<THiredis> functions = []() -> std::optional<THiredis> {
    static TSharedLibrary library(RedisLibraryName);
    THiredis f;
    if (ResolveRedisFunction(library, "redisConnectWithTimeout", f.ConnectWithTimeout) &&
        ResolveRedisFunction(library, "redisSetTimeout", f.SetTimeout) &&
        ResolveRedisFunction(library, "redisCommandArgv", f.CommandArgv) &&
        ResolveRedisFunction(library, "freeReplyObject", f.FreeReply) &&
        ResolveRedisFunction(library, "redisFree", f.Free))
      return f;
    return std::nullopt;
  }();
  return functions ? &*functions : nullptr;
}

} // namespace

// A reply or a context exists only once the library is loaded.
void TRedisClient::TReplyFree::operator()(redisReply* reply) const { RedisFunctions()->FreeReply(reply); }

void TRedisClient::TContextFree::operator()(redisContext* context) const { RedisFunctions()->Free(context); }

TRedisClient::TRedisClient() = default;

// FContext's deleter closes the connection. A client that never connected holds null, for which
// unique_ptr calls no deleter, so the library need not be loaded.
TRedisClient::~TRedisClient() = default;

bool TRedisClient::Connect(const TRedisAddress& address, QString& error)
{
  if (address.Host.trimmed().isEmpty() || address.Port < 1 || address.Port > 65535) {
    error = u"The host and port are not set."_s;
    return false;
  }
  const THiredis* hiredis = RedisFunctions();
  if (!hiredis) {
    error = u"The Redis client library (%1) is not installed."_s.arg(QLatin1StringView(RedisLibraryName));
    return false;
  }
  FContext.reset(hiredis->ConnectWithTimeout(address.Host.trimmed().toUtf8().constData(), address.Port, RedisTimeout));
  if (!FContext || FContext->err) {
    // The message lies inside the context, so it is copied before the reset frees it.
    error = FContext ? QString::fromUtf8(FContext->errstr) : u"Out of memory."_s;
    FContext.reset();
    return false;
  }
  // The timeout given to the connect call bounds only connecting; this one bounds the exchanges
  // that follow, AUTH included.
  hiredis->SetTimeout(FContext.get(), RedisTimeout);
  if (!address.Password)
    return true;
  // Sends AUTH with the password alone, or with user and password when a user is set. A password
  // that is present but empty is still sent.
  std::vector<QByteArray> auth{"AUTH"};
  if (!address.User.isEmpty())
    auth.push_back(address.User.toUtf8());
  auth.push_back(address.Password->toUtf8());
  const TReply reply = Command(auth, error);
  if (reply && IsError(reply.get()))
    error = Text(reply.get());
  return reply && !IsError(reply.get());
}

TRedisClient::TReply TRedisClient::Command(const std::vector<QByteArray>& arguments, QString& error)
{
  if (!FContext) {
    error = u"Not connected."_s;
    return nullptr;
  }
  // The pointers lead into the caller's byte arrays, which outlive the call; the separate lengths
  // let an argument contain zero bytes.
  std::vector<const char*> values;
  std::vector<size_t> lengths;
  for (const QByteArray& argument : arguments) {
    values.push_back(argument.constData());
    lengths.push_back(size_t(argument.size()));
  }
  TReply reply(static_cast<redisReply*>(
    RedisFunctions()->CommandArgv(FContext.get(), int(values.size()), values.data(), lengths.data())));
  if (!reply)
    error = QString::fromUtf8(FContext->errstr);
  return reply;
}

bool TRedisClient::IsError(const redisReply* reply) { return reply->type == REDIS_REPLY_ERROR; }

bool TRedisClient::IsArray(const redisReply* reply) { return reply->type == REDIS_REPLY_ARRAY; }

size_t TRedisClient::Count(const redisReply* reply) { return IsArray(reply) ? reply->elements : 0; }

// The index must be below Count, which is 0 for anything but an array. The element belongs to the
// reply and goes with it.
const redisReply* TRedisClient::Element(const redisReply* reply, size_t index) { return reply->element[index]; }

QString TRedisClient::Text(const redisReply* reply)
{
  const bool text = reply->type == REDIS_REPLY_STRING || reply->type == REDIS_REPLY_STATUS ||
                    reply->type == REDIS_REPLY_ERROR;
  return text ? QString::fromUtf8(reply->str, qsizetype(reply->len)) : QString();
}

bool TRedisClient::IsAuthenticationError(const QString& text)
{
  return text.startsWith(u"NOAUTH"_s) || text.startsWith(u"WRONGPASS"_s) ||
         text.contains(u"invalid password"_s, Qt::CaseInsensitive) ||
         text.contains(u"invalid username-password"_s, Qt::CaseInsensitive);
}

} // namespace Engine
