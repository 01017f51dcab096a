// The Redis sentinel discovery of the connection dialog's form service and its two entries.
#include "store/EngineAskPassword.h"
#include "store/EngineCallbacks.h"
#include "services/EngineConnForms.h"
#include "sql/EngineRedisSentinels.h"
#include "sql/EngineServers.h"
#include "store/EngineVariants.h"

#include "cc_engine.h"

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// How the sentinel wants its clients to log in.
constexpr int32_t SentinelPasswordOnly = 1;
// The only mode that reads a user name. A mode other than these two neither reads the stored
// password nor asks for one before the first attempt.
constexpr int32_t SentinelUserAndPassword = 2;

template <class T>
T SentinelSetting(TDeverirHandle settings, int key)
{
  return SettingsHeldValue<T>(settings, SettingsProperty(TServerKind::Redis, key));
}

// Builds the list of maps handed to the caller; nothing here releases it. The port is written as
// text, and "name" is left out of the map when it is empty, so a reader must expect the key to be
// missing.
TDeverirHandle VariantListOf(const std::vector<TSentinelEntry>& entries)
{
  const TDeverirHandle list = VariantListCreate();
  for (const TSentinelEntry& entry : entries) {
    const TDeverirHandle map = VariantMapCreate();
    if (!entry.Name.isEmpty())
      VariantMapSet(map, "name", VariantCreateString(entry.Name.toUtf8()));
    VariantMapSet(map, "ip", VariantCreateString(entry.Ip.toUtf8()));
    VariantMapSet(map, "port", VariantCreateString(entry.Port.toUtf8()));
    VariantListAdd(list, VariantCreateMap(map), -1);
  }
  return list;
}

} // namespace

// Asks for the sentinels of the given master, or for the masters when none is given. It returns 0
// on failure, with a message shown, and also when the user cancels a password question, then
// without one. An answer without entries still gives a list.
TDeverirHandle TConnFormService::DiscoverSentinels(TCCChartsAskPasswordCallback ask, TDeverirHandle profile,
                                                   const std::optional<QString>& master)
{
  if (FServerKind != TServerKind::Redis) {
    PopUpError(u"Sentinel discovery is only for Redis connections."_s);
    return 0;
  }
  // A profile that does not belong to the edited copy falls back to its active settings.
  const TDeverirHandle settings = SettingsOf(profile);
  // The Redis client of this build speaks to sentinels without SSL only.
  if (SentinelSetting<bool>(settings, SettingsKey::SentinelUseSsl)) {
    PopUpError(u"Redis: asking a sentinel over SSL is not available in this build."_s);
    return 0;
  }
  TSentinelAddress sentinel;
  sentinel.Host = SentinelSetting<QString>(settings, SettingsKey::SentinelHostname).trimmed();
  sentinel.Port = int(SentinelSetting<uint32_t>(settings, SettingsKey::SentinelPort));
  const int32_t mode = SentinelSetting<int32_t>(settings, SettingsKey::SentinelAuthenticationMode);
  if (mode == SentinelUserAndPassword)
    sentinel.User = SentinelSetting<QString>(settings, SettingsKey::SentinelUsername);
  const QString name = SettingsHeldValue<QString>(DirtyObject(), ServerProp::Name);
  // Overwrites the password with what the user typed. A cancelled question leaves it unset and
  // returns false, which ends the discovery.
  const auto askPassword = [&] {
    sentinel.Password = AskConnectionPassword(ask, name, sentinel.Host, sentinel.Port, sentinel.User);
    return sentinel.Password.has_value();
  };
  if (mode == SentinelPasswordOnly || mode == SentinelUserAndPassword) {
    // The stored text is enciphered and is used only when the settings save the password. An empty
    // saved one still sets an empty password, so no question comes up before the first attempt.
    const QString stored = SentinelSetting<QString>(settings, SettingsKey::SentinelPassword);
    if (SentinelSetting<bool>(settings, SettingsKey::SentinelSavePassword))
      sentinel.Password = stored.isEmpty() ? QString() : QString::fromUtf8(DecryptText(stored.toUtf8()));
    else if (!askPassword())
      return 0;
  }
  // Captures the address by reference, so the second call sends the password that was asked for in
  // between.
  const auto discover = [&] {
    return master ? DiscoverSentinelsOfMaster(sentinel, *master) : DiscoverSentinelMasters(sentinel);
  };
  TSentinelAnswer answer = discover();
  // A sentinel that demands a password the settings do not give is asked for one, once.
  if (answer.Outcome == TSentinelOutcome::PasswordNeeded) {
    if (!askPassword())
      return 0;
    answer = discover();
  }
  // A sentinel that still demands a password after the second attempt ends here as an error and is
  // not asked again.
  if (answer.Outcome != TSentinelOutcome::Answered) {
    PopUpError(u"Sentinel %1:%2: %3"_s.arg(sentinel.Host, QString::number(sentinel.Port), answer.Error));
    return 0;
  }
  return VariantListOf(answer.Entries);
}

namespace {

// Null when the handle names no form service or one of another class; both entries then answer 0.
std::shared_ptr<TConnFormService> ConnForm(TDeverirHandle hCMFormService)
{
  return std::dynamic_pointer_cast<TConnFormService>(FindFormService(hCMFormService));
}

} // namespace

TDeverirHandle RedisConnFormDiscoverSentinelMasters(TDeverirHandle /*context*/, TDeverirHandle hCMFormService,
                                                    TDeverirHandle hProfile, TCCChartsAskPasswordCallback callback)
{
  const auto service = ConnForm(hCMFormService);
  return service ? service->DiscoverSentinels(callback, hProfile, std::nullopt) : 0;
}

// A null master becomes an empty name, not an absent one, so the call still asks for the sentinels
// of a master and does not turn into a listing of masters.
TDeverirHandle RedisConnFormDiscoverSentinelsInMaster(TDeverirHandle /*context*/, TDeverirHandle hCMFormService,
                                                      TDeverirHandle hProfile, const char* master,
                                                      TCCChartsAskPasswordCallback callback)
{
  const auto service = ConnForm(hCMFormService);
  return service ? service->DiscoverSentinels(callback, hProfile, QString::fromUtf8(master ? master : "")) : 0;
}

} // namespace Engine
