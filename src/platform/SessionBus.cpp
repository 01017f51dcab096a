#include "platform/SessionBus.h"

#include <QFileInfo>
#include <QtGlobal>

namespace {

// The socket of the user's bus where D-Bus libraries look when no address is given.
bool UserBusSocketExists()
{
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

} // namespace

void MarkAbsentSessionBus()
{
  if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS") || UserBusSocketExists())
    return;
  qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}
