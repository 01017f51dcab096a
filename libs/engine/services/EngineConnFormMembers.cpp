// The MongoDB member discovery of the connection dialog's form service and its entry.
#include "services/EngineConnForms.h"

#include "documents/EngineBson.h"
#include "sql/EngineConnectionTest.h"
#include "sql/EngineMongoMembers.h"
#include "sql/EngineServers.h"
#include "store/EngineCallbacks.h"
#include "store/EngineObjectStore.h"
#include "store/EngineObjectTypes.h"

#include "cc_engine.h"

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// How long each member may take to connect and answer, unless the settings say otherwise.
constexpr int DefaultDiscoveryTimeoutSeconds = 10;

// Maps a settings key to the number MongoDB settings keep it under and reads the value held there
// as T. The server kind is fixed, so this serves MongoDB settings only.
template <class T>
T MongoSetting(TDeverirHandle settings, int key)
{
  return SettingsHeldValue<T>(settings, SettingsProperty(TServerKind::MongoDb, key));
}

// Turns the member rows of the dialog into addresses to ask. A row whose host is blank after
// trimming is dropped, and port 0 becomes 27017: " db1 " with port 0 gives db1:27017. The result
// is empty when every row is blank.
std::vector<TMongoMemberAddress> MemberSeeds(const TObjectList& entries)
{
  std::vector<TMongoMemberAddress> seeds;
  for (const TDeverirHandle entry : entries) {
    const QString host = SettingsHeldValue<QString>(entry, MemberEntryProp::Hostname).trimmed();
    const uint32_t port = SettingsHeldValue<uint32_t>(entry, MemberEntryProp::Port);
    if (!host.isEmpty())
      seeds.push_back({host, port ? port : 27017});
  }
  return seeds;
}

} // namespace

bool TConnFormService::DiscoverMembers()
{
  if (FServerKind != TServerKind::MongoDb) {
    PopUpError(u"Member discovery is only for MongoDB connections."_s);
    return false;
  }
  // Profile 0 selects the active settings of the copy being edited, so discovery changes that copy
  // and not the saved connection.
  const TDeverirHandle settings = SettingsOf(0);
  const int32_t list = MemberListProperty(TServerKind::MongoDb);
  if (!settings || list < 0)
    return false;
  // The members are asked over plain TCP; what reaches them otherwise is not asked around.
  if (MongoSetting<bool>(settings, SettingsKey::UseSsl) || MongoSetting<bool>(settings, SettingsKey::UseSsh) ||
      MongoSetting<bool>(settings, SettingsKey::UseHttp)) {
    PopUpError(u"MongoDB: discovering the members through SSL or a tunnel is not available in this build."_s);
    return false;
  }
  const std::vector<TMongoMemberAddress> seeds = MemberSeeds(ReadChildren(settings, list));
  int timeout = DefaultDiscoveryTimeoutSeconds;
  // The user's timeout counts only when its box is ticked and it is above zero, and it is capped
  // at 600 seconds: 5000 becomes 600, passed on as 600000 ms, while 0 keeps the default of 10.
  if (MongoSetting<bool>(settings, SettingsKey::UseConnectionTimeout))
    if (const uint32_t seconds = MongoSetting<uint32_t>(settings, SettingsKey::ConnectionTimeout); seconds > 0)
      timeout = int(std::min<uint32_t>(seconds, 600));
  QString error;
  if (!BsonLibraryLoaded(error)) {
    PopUpError(error);
    return false;
  }
  const std::optional<std::vector<TMongoMember>> members = DiscoverMongoMembers(seeds, timeout * 1000, error);
  TObjectWriter writer(settings);
  if (!members) {
    // None of the listed members answered: each is shown so.
    for (const TDeverirHandle entry : ReadChildren(settings, list)) {
      // Only status and state are written; host and port stay as typed, so the user can correct
      // them and try again.
      TObjectWriter member(entry);
      member.Set(MemberEntryProp::Status, int32_t(MongoMemberOffline));
      member.Set(MemberEntryProp::State, u"(not reachable/healthy)"_s);
    }
    PopUpError(u"MongoDB: the members cannot be discovered: %1"_s.arg(error));
    return false;
  }
  // The old rows go only now that an answer is in hand, so a failed discovery never empties the
  // list. A listed host that the answer does not contain disappears here.
  RemoveAllObjects(0, writer.Accessor(), list, false);
  for (const TMongoMember& member : *members)
    InsertNewObjectWith(writer.Accessor(), list, ObjectTypeNumber::ServerSettingsMemberEntry, -1,
                        {{MemberEntryProp::Hostname, member.Address.Host},
                         {MemberEntryProp::Port, member.Address.Port},
                         {MemberEntryProp::Status, member.Status},
                         {MemberEntryProp::State, member.State}});
  return true;
}

// Answers 0 for a handle whose form service is gone or is of another class. The shared pointer
// keeps the service alive until the discovery returns.
uint8_t ConnFormDiscoverMembers(TDeverirHandle /*context*/, TDeverirHandle hCMFormService)
{
  const auto service = std::dynamic_pointer_cast<TConnFormService>(FindFormService(hCMFormService));
  return service && service->DiscoverMembers() ? 1 : 0;
}

} // namespace Engine
