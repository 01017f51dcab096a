#include "sql/EngineRedisClient.h"

#include <hiredis/hiredis.h>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// How long connecting and each answer may take before the server counts as unreachable.
constexpr timeval RedisTimeout{5, 0};

} // namespace

void TRedisClient::TReplyFree::operator()(redisReply* reply) const { freeReplyObject(reply); }

void TRedisClient::TContextFree::operator()(redisContext* context) const { redisFree(context); }

TRedisClient::TRedisClient() = default;

TRedisClient::~TRedisClient() = default;

bool TRedisClient::Connect(const TRedisAddress& address, QString& error)
{
  if (address.Host.trimmed().isEmpty() || address.Port < 1 || address.Port > 65535) {
    error = u"The host and port are not set."_s;
    return false;
  }
  FContext.reset(redisConnectWithTimeout(address.Host.trimmed().toUtf8().constData(), address.Port, RedisTimeout));
  if (!FContext || FContext->err) {
    error = FContext ? QString::fromUtf8(FContext->errstr) : u"Out of memory."_s;
    FContext.reset();
    return false;
  }
  redisSetTimeout(FContext.get(), RedisTimeout);
  if (!address.Password)
    return true;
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
  std::vector<const char*> values;
  std::vector<size_t> lengths;
  for (const QByteArray& argument : arguments) {
    values.push_back(argument.constData());
    lengths.push_back(size_t(argument.size()));
  }
  TReply reply(
    static_cast<redisReply*>(redisCommandArgv(FContext.get(), int(values.size()), values.data(), lengths.data())));
  if (!reply)
    error = QString::fromUtf8(FContext->errstr);
  return reply;
}

bool TRedisClient::IsError(const redisReply* reply) { return reply->type == REDIS_REPLY_ERROR; }

bool TRedisClient::IsArray(const redisReply* reply) { return reply->type == REDIS_REPLY_ARRAY; }

size_t TRedisClient::Count(const redisReply* reply) { return IsArray(reply) ? reply->elements : 0; }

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
