/*
 * Keeps one object per cloud instance and rewrites its properties from the account each time its
 * handle is asked for. The handle is made on the first request and stays the same afterwards, so a
 * reader may hold it while its texts change. The signed-in user comes first, then the last one,
 * then empty texts.
 */
#include "cloud/EngineCloudUserData.h"

#include "cloud/EngineCloudAccounts.h"
#include "cloud/EngineCloudAvatars.h"
#include "cloud/EngineCloudObjects.h"
#include "store/EngineObjectStore.h"

#include <map>
#include <mutex>

namespace Engine {

namespace {

// The core library's number of the user data's type is not known to the program; this one is free.
constexpr int32_t UserDataType = 9002;

void RegisterUserDataType()
{
  // A function's static runs once even when threads race, so the type is registered a single time,
  // before the first object of it is created.
  static const bool registered = [] {
    using enum TPropertyKind;
    namespace P = UserDataProp;
    return RegisterObjectType(UserDataType, {{P::UserUUID, {Text}},
                                             {P::UserID, {Text}},
                                             {P::FirstName, {Text}},
                                             {P::LastName, {Text}},
                                             {P::AvatarPath, {Text}}});
  }();
  (void)registered;
}

struct TUserDataObjects {
  std::mutex Lock;
  std::map<QString, TDeverirHandle> ByUuid;
};

TUserDataObjects& UserDataObjects()
{
  static TUserDataObjects objects;
  return objects;
}

} // namespace

TDeverirHandle CloudUserDataObject(const QString& cloudInstanceUuid)
{
  // Checked before the map is touched, so an unknown instance leaves no entry behind.
  if (!CloudObjectOf(cloudInstanceUuid))
    return 0;
  RegisterUserDataType();
  TDeverirHandle object = 0;
  {
    TUserDataObjects& objects = UserDataObjects();
    const std::lock_guard lock(objects.Lock);
    // A new entry starts as 0, which means not created yet; creating it under the lock keeps two
    // threads from making two objects for one instance.
    TDeverirHandle& held = objects.ByUuid[cloudInstanceUuid];
    if (!held)
      held = CreateObject(TObjectType(UserDataType), 0);
    object = held;
  }
  // The lock is already released here, so the account lookups do not run under it.
  std::optional<TCloudUser> user = CloudSignedInUser(cloudInstanceUuid);
  if (!user)
    user = CloudLastUser(cloudInstanceUuid);
  const TCloudUser shown = user.value_or(TCloudUser{});
  namespace P = UserDataProp;
  TObjectWriter writer(object);
  writer.Set(P::UserUUID, shown.UserUuid);
  writer.Set(P::UserID, shown.UserId);
  writer.Set(P::FirstName, shown.FirstName);
  writer.Set(P::LastName, shown.LastName);
  writer.Set(P::AvatarPath,
             shown.UserUuid.isEmpty() ? QString() : CachedCloudAvatar(cloudInstanceUuid, shown.UserUuid));
  return object;
}

} // namespace Engine
