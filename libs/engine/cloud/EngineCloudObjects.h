// The cloud objects: one per cloud instance, kept for the process, through which the program
// names a cloud account (hCloud). Its properties are the instance's UUID, host, port and whether
// the service's certificate is checked.
#pragma once

#include "cc_engine.h"

#include <QString>

namespace Engine {

namespace CloudProp {
inline constexpr int32_t CloudInstanceUUID = 0, Host = 1, Port = 2, VerifyServerCertificate = 3;
}

// Defines the instance (DefineCloudInstance) and gives its cloud object, made on first use; nil
// for a UUID that is empty.
TDeverirHandle DefineCloudObject(const QString& cloudInstanceUuid, const QString& address, bool verifyCertificate);
// The cloud object of an instance; nil before it was defined.
TDeverirHandle CloudObjectOf(const QString& cloudInstanceUuid);
// The instance UUID of a cloud object; empty for a handle that is no cloud object.
QString CloudInstanceUuidOf(TDeverirHandle hCloud);

} // namespace Engine
