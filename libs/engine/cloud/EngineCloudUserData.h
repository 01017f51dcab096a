// The account's user data as one object per cloud instance, which the program's cloud wrappers
// read by property number: the user's UUID, ID, first and last name and the cached avatar's path.
// Each read of the handle brings it in step with the account as last fetched (no request): the
// signed-in user, or after the session ended the user of the last one (the expired page shows
// them); empty texts before any sign-in.
#pragma once

#include "cc_engine.h"

#include <QString>

namespace Engine {

namespace UserDataProp {
inline constexpr int32_t UserUUID = 0, UserID = 1, FirstName = 2, LastName = 3, AvatarPath = 5;
}

// Nil for an instance that has no cloud object (never defined).
TDeverirHandle CloudUserDataObject(const QString& cloudInstanceUuid);

} // namespace Engine
