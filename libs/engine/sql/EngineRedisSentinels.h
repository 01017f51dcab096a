// Asking a Redis sentinel which instance groups (masters) it watches and which other sentinels
// watch a group, through hiredis. Every argument goes to the server as a counted binary string,
// never formatted into a command; the addresses a sentinel reports are checked before anybody
// uses them.
#pragma once

#include "sql/EngineRedisClient.h"

#include <QString>

#include <optional>
#include <vector>

namespace Engine {

using TSentinelAddress = TRedisAddress;

// One group or one sentinel as the sentinel reports it (a sentinel's name is its run id).
struct TSentinelEntry {
  QString Name;
  QString Ip;
  QString Port;
  bool operator==(const TSentinelEntry&) const = default;
};

enum class TSentinelOutcome { Answered, PasswordNeeded, Failed };

struct TSentinelAnswer {
  TSentinelOutcome Outcome = TSentinelOutcome::Failed;
  std::vector<TSentinelEntry> Entries;
  QString Error; // the sentinel's or the network's own text
};

// The groups the sentinel watches, in the order it lists them.
TSentinelAnswer DiscoverSentinelMasters(const TSentinelAddress& sentinel);
// The other sentinels that watch the group.
TSentinelAnswer DiscoverSentinelsOfMaster(const TSentinelAddress& sentinel, const QString& master);

} // namespace Engine
