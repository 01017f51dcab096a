// Asking the members of a MongoDB deployment who they are, over the server's own wire protocol:
// each member answers the "hello" command (servers older than 4.4.2 answer "isMaster"), which
// needs no authentication. A replica set names its members in that answer; a standalone server
// or a router stands for itself. Plain TCP only: the caller refuses what needs SSL or a tunnel.
// Blocking: call it on a worker.
#pragma once

#include <QString>

#include <cstdint>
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

} // namespace Engine
