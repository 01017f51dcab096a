// The user's organisation of objects and the cloud accounts. The engine keeps no connection
// list or project of the user's own that groups, favorites, continue or start-up items could
// belong to, no jumps, and no servers or connections to save or write to a file: each of these
// entries refuses (nil, false, an empty text) and changes nothing. There is no cloud service
// either: no account is signed in, no user data exists and no cloud instance is known.
#include "cc_exports.h"

namespace {

void NoText(char** result)
{
  if (result)
    *result = nullptr;
}

} // namespace

CC_EXPORT_addVirtualGroup
{
  (void)context;
  (void)hHolder;
  (void)vgroupType;
  return 0;
}

CC_EXPORT_addObjectToVirtualGroup
{
  (void)context;
  (void)objectList;
  (void)hVGroup;
  return 0;
}

CC_EXPORT_removeObjectFromVirtualGroup
{
  (void)context;
  (void)objectList;
  return 0;
}

CC_EXPORT_obtainDefaultFavoriteName
{
  (void)context;
  (void)hCMObject;
  (void)formType;
  NoText(result);
}

CC_EXPORT_addFavorite
{
  (void)context;
  (void)index;
  (void)name;
  (void)hCMObject;
  (void)formType;
  (void)formLevel;
}

CC_EXPORT_removeFavorite
{
  (void)context;
  (void)index;
}

CC_EXPORT_addContinue
{
  (void)context;
  (void)name;
  (void)hCMObject;
  (void)formType;
  (void)formLevel;
}

CC_EXPORT_removeAllContinues { (void)context; }
CC_EXPORT_saveContinues { (void)context; }

CC_EXPORT_addStartupByJumpParams
{
  (void)context;
  (void)name;
  (void)hCMObject;
  (void)formType;
  (void)formLevel;
}

CC_EXPORT_addStartupByJumpHandle
{
  (void)context;
  (void)hCMJump;
}

CC_EXPORT_removeStartup
{
  (void)context;
  (void)index;
}

CC_EXPORT_loadStartups { (void)context; }
CC_EXPORT_saveStartups { (void)context; }

CC_EXPORT_jumpObtainFormLocalizedDescription
{
  (void)context;
  (void)hCMJump;
  NoText(result);
}

CC_EXPORT_jumpTo
{
  (void)context;
  (void)hJump;
}

CC_EXPORT_freeJumpFollowUpInfo
{
  (void)context;
  (void)hJumpFollowUpInfo;
}

CC_EXPORT_saveServersToLocal
{
  (void)context;
  (void)serverList;
}

CC_EXPORT_exportConnectionsToFile
{
  (void)context;
  (void)connectionList;
  (void)targetFilePath;
  (void)exportPassword;
  return 0;
}

CC_EXPORT_importConnectionsFromFile
{
  (void)context;
  (void)sourceFilePath;
  (void)hCMProject;
  (void)askReplaceConnectionCallback;
  return 0;
}

CC_EXPORT_deverirSyncIsSignedIn
{
  (void)context;
  (void)cloudInstanceUUID;
  return 0;
}

CC_EXPORT_deverirSyncObtainUserData
{
  (void)context;
  (void)cloudInstanceUUID;
  return 0;
}

CC_EXPORT_qwsObtainCloudInstanceAvatarImagePath
{
  (void)context;
  (void)cloudInstanceUUID;
  NoText(result);
}

CC_EXPORT_qwsObtainCloudInstanceServerInfo
{
  (void)context;
  (void)cloudInstanceUUID;
  NoText(outCompanyName);
  NoText(outServerName);
}

// No sign-in session exists without a cloud service: none names a cloud instance.
CC_EXPORT_qwsObtainCloudInstanceUUIDOfSignInSession
{
  (void)context;
  (void)signInSession;
  NoText(uuid);
}

CC_EXPORT_deverirSyncBigSync
{
  (void)context;
  (void)hCloud;
  (void)includeServers;
  (void)includeModels;
  (void)includeChartsWorkspaces;
  (void)clientContext;
  return 0;
}

// The engine runs no named operations: none is ever running.
CC_EXPORT_queryNamedOperationID
{
  (void)context;
  (void)operationName;
  (void)operationSubject;
  return 0;
}

// The places objects and files are copied onto are projects and groups of cloud accounts, which
// the engine does not have.
CC_EXPORT_copyFiles
{
  (void)context;
  (void)sourceObjectList;
  (void)sourceFilePathList;
  (void)hTargetPlace;
  (void)isMove;
  return 0;
}
