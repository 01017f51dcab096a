// The command manager and the URIs of other programs, over the engine's command language.
#include "cc_exports.h"

#include "engine/EngineCommandManager.h"
#include "engine/EngineContext.h"

#include <QString>

CC_EXPORT_commandManagerIsValidCommand
{
  return Engine::ParseCommand(context, arguments).Kind != Engine::TCommandKind::None;
}

CC_EXPORT_commandManagerShouldRunJobInBackground { return Engine::ParseCommand(context, arguments).RunsInBackground; }
CC_EXPORT_commandManagerShouldRunJobInSetupContext
{
  return Engine::ParseCommand(context, arguments).RunsInSetupContext;
}
CC_EXPORT_commandManagerShouldRunJobWithNewInstance
{
  return Engine::ParseCommand(context, arguments).RunsWithNewInstance;
}
CC_EXPORT_commandManagerExecuteCommand { return Engine::ExecuteCommand(context, arguments); }
// The language has no command that the engine could write out for an object.
CC_EXPORT_commandManagerGenerateCommand {}

// The URI stays the caller's: nothing in the engine translates one program's URI for another.
CC_EXPORT_needToRedirectURI
{
  return Engine::ContextObject(context) != 0 && uri && *uri && Engine::IsOtherProgramUri(QString::fromUtf8(*uri));
}
