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

QString TCMLogin_MSSQL::GetObjectTypeString() { return Translate(u"Login"_s); }
