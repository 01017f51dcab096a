/*
 * Turns class-local setting keys and list names into the core library's property numbers for one
 * connection kind, and reads or writes through them. The kind is fixed at construction and picks a
 * column in two shared tables, one for plain settings and one for sub-objects and lists; a number
 * of -1 stands for something the kind lacks. Text writes pass one point that decides whether the
 * value must be enciphered. The compatibility options work the same way with their own small key
 * range, and a factory picks the class that maps them.
 */
#include "model/CMServerSettings.h"

#include "PropertyNumbers.h"

#include "core/TextRoutines.h"

#include <iterator>

namespace {

namespace Numbers = ServerSettingsNumbers;

// Core-library numbers that every kind shares.
enum TSharedProperty : int32_t {
// These numbers do not depend on the kind, so code below uses them directly instead of going
// through GetPropertyIndex.
#define DEVERIR_PROPERTY_TABLE "properties/servers/ServerSettings.tbl"
#include "PropertyEnumerators.inc"
};

} // namespace

TCMServerSettings::TCMServerSettings(std::optional<Numbers::TKindColumn> kind) : FKind(kind)
{
  // Hands the shared numbers to fields inherited from the base class, so its name and cloud
  // handling works on settings without knowing the kind column.
  FNamePropertyIndex = pnName;
  FOldNamePropertyIndex = pnOldName;
  FDisplayNamePropertyIndex = pnDisplayName;
  FIsCloudObjectPropertyIndex = pnIsCloudObject;
  FCloudSyncStatusPropertyIndex = pnCloudSyncStatus;
}

int32_t TCMServerSettings::GetPropertyIndex(int32_t key)
{
  // With a kind the shared table answers; without one the base class does.
  return FKind ? Numbers::Number(*FKind, key) : TCMBase::GetPropertyIndex(key);
}

int32_t TCMServerSettings::Structure(std::array<int8_t, Numbers::KindCount> TStructure::*member) const
{
  // The member pointer picks the row and the kind picks the column. For example,
  // &TStructure::SSHTunnel with FKind MySql reads Numbers::Structure.SSHTunnel at MySql's
  // position.
  return FKind ? (Numbers::Structure.*member)[size_t(*FKind)] : -1;
}

void TCMServerSettings::SetString(TCMServerSettingKey key, const QString& value)
{
  // The range test must come first, because the key is used as an array index. A key outside the
  // table falls through to the mapped write, which finds no secret mark.
  if (key >= 0 && key < Numbers::SettingCount && Numbers::Settings[key].Secret)
    writeEncryptedString(GetPropertyIndex(key), value, -1);
  else
    SetMappedStringProperty(key, value);
}

TDeverirHandle TCMServerSettings::AddCustomDatabase()
{
  return insertNewObject(Structure(&TStructure::CustomDbList), TCMObjectType::ServerSettingsCustomDbEntry, -1);
}

void TCMServerSettings::RemoveCustomDatabase(TDeverirHandle AObject)
{
  removeObject(Structure(&TStructure::CustomDbList), AObject, true);
}

TDeverirHandle TCMServerSettings::AddMemberEntry()
{
  return insertNewObject(Structure(&TStructure::MemberList), TCMObjectType::ServerSettingsMemberEntry, -1);
}

void TCMServerSettings::RemoveMemberEntry(TDeverirHandle AObject)
{
  removeObject(Structure(&TStructure::MemberList), AObject, true);
}

TDeverirHandle TCMServerSettings::AddAttachedDatabase()
{
  return insertNewObject(Structure(&TStructure::AttachedDbList), TCMObjectType::ServerSettingsAttachedDbEntry, -1);
}

void TCMServerSettings::RemoveAttachedDatabase(TDeverirHandle AObject)
{
  removeObject(Structure(&TStructure::AttachedDbList), AObject, true);
}

std::pair<QString, uint32_t> TCMServerSettings::GetSentinelAddressAtIndex(int64_t index)
{
  // Starts as an empty host and port 0, which is the answer when the kind has no sentinel list.
  std::pair<QString, uint32_t> address{QString(), 0};
  const int32_t hosts = Structure(&TStructure::SentinelHostnames);
  if (hosts < 0)
    return address;
  address.first = readString(hosts, index);
  if (const int32_t ports = Structure(&TStructure::SentinelPorts); ports >= 0)
    address.second = uint32_t(readInt(ports, index));
  return address;
}

void TCMServerSettings::AddSentinelAddress(const QString& AHost, uint32_t APort)
{
  const int32_t hosts = Structure(&TStructure::SentinelHostnames);
  if (hosts < 0)
    return;
  // Host and port live in two parallel lists matched by index, so each host insert needs its port
  // insert in the same call; otherwise later hosts would pair with the wrong ports.
  insertString(hosts, AHost, -1);
  if (const int32_t ports = Structure(&TStructure::SentinelPorts); ports >= 0)
    insertInt(ports, int32_t(APort), -1);
}

void TCMServerSettings::ClearSentinelAddressList()
{
  // Both lists are emptied together to keep the pairing by index intact.
  removeAllStrings(Structure(&TStructure::SentinelHostnames));
  removeAllInts(Structure(&TStructure::SentinelPorts));
}

void TCMServerSettings::fetchProperties()
{
  TCMBase::fetchProperties();
  FCloudCreatedUser_Cache = readString(pnCloudCreatedUser, -1);
  FCloudModifiedUser_Cache = readString(pnCloudModifiedUser, -1);
  FCloudModifiedUserUUID_Cache = readString(pnCloudModifiedUserUUID, -1);
  FCloudCreatedUnixTimestamp_Cache = readInt64(pnCloudCreatedUnixTimestamp, -1);
  FCloudModifiedUnixTimestamp_Cache = readInt64(pnCloudModifiedUnixTimestamp, -1);
  FCloudFileSizeInByte_Cache = readInt64(pnCloudFileSizeInByte, -1);
  FCloudExistInServer_Cache = readBool(pnCloudExistInServer, -1);
  FCloudObjectUUID_Cache = readString(pnCloudObjectUUID, -1);
}

int32_t TCMServerSettings::compareWith(TCMBase* AObject, TLvMainColumn /*ASortColumn*/)
{
  // The cast gives null for another class as well as for a null object, and both compare as equal.
  auto* other = dynamic_cast<TCMServerSettings*>(AObject);
  return other ? CompareTextNatural(GetName(), other->GetName()) : 0;
}

namespace {

namespace MySqlCompatibility {
// Each table gets its own namespace, since unscoped enumerators with the same name would clash.
enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/connections/MySqlCompatibility.tbl"
#include "PropertyEnumerators.inc"
};
} // namespace MySqlCompatibility

namespace RedisCompatibility {
enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/connections/RedisCompatibility.tbl"
#include "PropertyEnumerators.inc"
};
} // namespace RedisCompatibility

} // namespace

int32_t TCMServerCompatibility_MYSQL::GetPropertyIndex(int32_t key)
{
  namespace M = MySqlCompatibility;
  // In key order.
  static constexpr int32_t numbers[] = {
    M::pnOverrideLowerCaseTableNames,
    M::pnLowerCaseTableNames,
    M::pnOverrideSQLMode,
    M::pnSQLMode,
    M::pnOverrideIsSupportNDB,
    M::pnIsSupportNDB,
    M::pnOverrideDatabaseListingMethod,
    M::pnDatabaseListingMethod,
    M::pnOverrideViewListingMethod,
    M::pnViewListingMethod,
  };
  // The array position is the key: ckSQLMode is 3 and gives numbers[3]. Keys 10 and 11, the
  // server-version pair, lie past the ten entries and give -1.
  return key >= 0 && size_t(key) < std::size(numbers) ? numbers[key] : -1;
}

int32_t TCMServerCompatibility_REDIS::GetPropertyIndex(int32_t key)
{
  switch (key) {
  case ckOverrideServerVersion:
    return RedisCompatibility::pnOverrideServerVersion;
  case ckServerVersion:
    return RedisCompatibility::pnServerVersion;
  default:
    return -1;
  }
}

std::unique_ptr<TCMServerCompatibility> NewServerCompatibility(TCCConnType kind, TDeverirHandle compatibility)
{
  std::unique_ptr<TCMServerCompatibility> wrapper;
  if (kind == ccMYSQL)
    wrapper = std::make_unique<TCMServerCompatibility_MYSQL>();
  else if (kind == ccREDIS)
    wrapper = std::make_unique<TCMServerCompatibility_REDIS>();
  else
    wrapper = std::make_unique<TCMServerCompatibility>();
  // The handle is set after the class is chosen, so the caller gets a wrapper ready for use inside
  // its bracket.
  wrapper->setCCHandle(compatibility);
  return wrapper;
}
