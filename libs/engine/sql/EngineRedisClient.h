// One connection to a Redis server or sentinel through hiredis, for a short exchange on the
// caller's thread: connect (bounded wait), authenticate when a password is given, then commands
// whose every argument goes as a counted binary string, never formatted into a command.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

struct redisContext;
struct redisReply;

namespace Engine {

struct TRedisAddress {
  QString Host;
  int Port = 0;
  // Empty without authentication; a user name only with a password.
  QString User;
  std::optional<QString> Password;
};

class TRedisClient {
public:
  struct TReplyFree {
    void operator()(redisReply* reply) const;
  };
  using TReply = std::unique_ptr<redisReply, TReplyFree>;

  TRedisClient();
  ~TRedisClient();
  TRedisClient(const TRedisClient&) = delete;
  TRedisClient& operator=(const TRedisClient&) = delete;

  // Connects and, with a password, authenticates. False with the server's or the network's own
  // text in error.
  bool Connect(const TRedisAddress& address, QString& error);
  // The reply, or nil with the connection's error in error. An error reply is a reply.
  TReply Command(const std::vector<QByteArray>& arguments, QString& error);

  static bool IsError(const redisReply* reply);
  static bool IsArray(const redisReply* reply);
  static size_t Count(const redisReply* reply);
  static const redisReply* Element(const redisReply* reply, size_t index);
  // The text of a string, status or error reply; empty for others.
  static QString Text(const redisReply* reply);
  // A refusal for want of (the right) credentials.
  static bool IsAuthenticationError(const QString& text);

private:
  struct TContextFree {
    void operator()(redisContext* context) const;
  };
  std::unique_ptr<redisContext, TContextFree> FContext;
};

} // namespace Engine
