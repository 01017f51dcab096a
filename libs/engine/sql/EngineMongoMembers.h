// Commands to a MongoDB server over its own wire protocol (OP_MSG), on plain TCP and without
// authentication, and asking the members of a deployment who they are:
// each member answers the "hello" command (servers older than 4.4.2 answer "isMaster"), which
// needs no authentication. A replica set names its members in that answer; a standalone server
// or a router stands for itself. Plain TCP only: the caller refuses what needs SSL or a tunnel.
// Blocking: call it on a worker.
#pragma once

#include "documents/EngineBson.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Engine {

// TCMServerSettingsMemberStatus.
enum TMongoMemberStatus : int32_t { MongoMemberUnknown = 0, MongoMemberOnline = 1, MongoMemberOffline = 2 };

struct TMongoMemberAddress {
  QString Host;
  uint32_t Port = 0;
  bool operator==(const TMongoMemberAddress&) const = default;
};

struct TMongoMember {
  TMongoMemberAddress Address;
  int32_t Status = MongoMemberUnknown;
  // What the member is: "PRIMARY", "SECONDARY", "ARBITER", "STANDALONE", "MONGOS", "OTHER", or
  // for a member that did not answer "(not reachable/healthy)".
  QString State;
};

// "host:port" or "[v6 address]:port" as a deployment names its members; nothing for a text that is
// not such an address.
std::optional<TMongoMemberAddress> ParseMongoMemberAddress(const QString& text);

// The members of the deployment, found through the first of the seeds that answers, each with
// what it answered itself; nothing, with each seed's failure in error, when no seed answers.
// timeoutMs bounds connecting to and hearing from each member.
std::optional<std::vector<TMongoMember>> DiscoverMongoMembers(const std::vector<TMongoMemberAddress>& seeds,
                                                              int timeoutMs, QString& error);

// One connection to one server that runs commands, each step bounded by the deadline the
// connection was made with.
class TMongoWireConnection {
public:
  explicit TMongoWireConnection(int timeoutMs);
  ~TMongoWireConnection();
  TMongoWireConnection(const TMongoWireConnection&) = delete;
  TMongoWireConnection& operator=(const TMongoWireConnection&) = delete;

  bool Connect(const TMongoMemberAddress& address, QString& error);
  // The server's answer to the command (a document that names its database in "$db"): the bytes
  // of the answer's document, which ReadReply reads; nothing, with why in error, when no MongoDB reply
  // came in time.
  std::optional<QByteArray> Run(const bson_t& command, QString& error);

private:
  class TSocket;
  std::unique_ptr<TSocket> FSocket;
  QDeadlineTimer FDeadline;
  int32_t FRequestID = 0;
};

// A reply's bytes as a document of libbson (valid while the bytes live).
bool ReadReply(const QByteArray& bytes, bson_t& document);
// The answer's "ok", "code" and "errmsg".
bool ReplyOk(const bson_t& reply);
int32_t ReplyCode(const bson_t& reply);
QString ReplyError(const bson_t& reply);

} // namespace Engine
