/*
 * Gives server users, roles and logins their picture and translated type name, and loads the MySQL
 * and Redis accounts' properties for display.
 */
#include "model/CMServerUsers.h"

#include "core/Localization.h"

using namespace Qt::StringLiterals;

namespace {

// Their places in the shared collection of object icons.
constexpr int32_t UserImage = 497, RoleImage = 416;

} // namespace

int32_t TCMServerUser::GetImageIndex() { return UserImage; }
QString TCMServerUser::GetObjectTypeString() { return Translate(u"User"_s); }

int32_t TCMServerRole::GetImageIndex() { return RoleImage; }
QString TCMServerRole::GetObjectTypeString() { return Translate(u"Role"_s); }

// Only the type name differs here; the picture stays the one inherited from TCMServerUser.
QString TCMLogin_MSSQL::GetObjectTypeString() { return Translate(u"Login"_s); }

// MariaDB users inherit this unchanged.
void TCMUser_MYSQL::fetchProperties()
{
  TCMServerUser::fetchProperties();
  FUserName_Cache = UserName();
  FHost_Cache = Host();
  FPlugin_Cache = Plugin();
  FIsLocked_Cache = IsLocked();
  FIsPasswordExpired_Cache = IsPasswordExpired();
  // Addresses are passed, not values, so each value sits in a member, which outlives this call.
  addObjectInfoDict(pnUserName, &FUserName_Cache);
  addObjectInfoDict(pnHost, &FHost_Cache);
  addObjectInfoDict(pnPlugin, &FPlugin_Cache);
  addObjectInfoDict(pnIsLocked, &FIsLocked_Cache);
  addObjectInfoDict(pnIsPasswordExpired, &FIsPasswordExpired_Cache);
}

void TCMUser_REDIS::fetchProperties()
{
  TCMServerUser::fetchProperties();
  // Both members are filled before their addresses are handed over.
  FIsEnabled_Cache = IsEnabled();
  FRules_Cache = Rules();
  addObjectInfoDict(pnIsEnabled, &FIsEnabled_Cache);
  addObjectInfoDict(pnRules, &FRules_Cache);
}
