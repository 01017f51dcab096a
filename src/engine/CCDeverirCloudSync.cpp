#include "engine/CCDeverirCloud.h"

#include "engine/LibCC.h"

bool TCCDeverirCloudFamily::deverirSyncUploadPending(TDeverirHandle hCloud, bool& warningOccur, void* clientContext)
{
  uint8_t warning = 0;
  const bool sent = LibCC::deverirSyncUploadPending(FCCHandle, hCloud, &warning, clientContext) != 0;
  warningOccur = warning != 0;
  return sent;
}

void TCCDeverirCloudFamily::deverirSyncObtainSyncItems(TDeverirHandle hCloud, QString& outPendingJson,
                                                       QString& outConflictsJson)
{
  TCCTextResult pending, conflicts;
  LibCC::deverirSyncObtainSyncItems(FCCHandle, hCloud, pending.Out(), conflicts.Out());
  outPendingJson = pending.Text();
  outConflictsJson = conflicts.Text();
}

int64_t TCCDeverirCloudFamily::deverirSyncObtainLastUploadResultUnixTimestamp(TDeverirHandle hCloud)
{
  return LibCC::deverirSyncObtainLastUploadResultUnixTimestamp(FCCHandle, hCloud);
}

bool TCCDeverirCloudFamily::deverirSyncFetchObjectInfo(TDeverirHandle hObject)
{
  return LibCC::deverirSyncFetchObjectInfo(FCCHandle, hObject) != 0;
}

bool TCCDeverirCloudFamily::deverirSyncConflictKeepServer(TDeverirHandle hObject, void* clientContext)
{
  return LibCC::deverirSyncConflictKeepServer(FCCHandle, hObject, clientContext) != 0;
}

bool TCCDeverirCloudFamily::deverirSyncConflictKeepLocal(TDeverirHandle hObject, void* clientContext)
{
  return LibCC::deverirSyncConflictKeepLocal(FCCHandle, hObject, clientContext) != 0;
}

bool TCCDeverirCloudFamily::deverirSyncConflictKeepBoth(TDeverirHandle hObject, const QString& newName,
                                                        TDeverirHandle& hNewObject, void* clientContext)
{
  hNewObject = 0;
  return LibCC::deverirSyncConflictKeepBoth(FCCHandle, hObject, TCCTextArg(newName), &hNewObject, clientContext) != 0;
}

bool TCCDeverirCloudFamily::deverirSyncConflictReUpload(TDeverirHandle hObject, void* clientContext)
{
  return LibCC::deverirSyncConflictReUpload(FCCHandle, hObject, clientContext) != 0;
}

bool TCCDeverirCloudFamily::deverirSyncConflictReload(TDeverirHandle hObject, void* clientContext)
{
  return LibCC::deverirSyncConflictReload(FCCHandle, hObject, clientContext) != 0;
}

bool TCCDeverirCloudFamily::deverirSyncConflictKeepServerMultiple(const QList<TDeverirHandle>& objectList,
                                                                  void* clientContext)
{
  TCCPtrVector objects = TCCPtrVector::Create();
  objects.Append(objectList);
  return LibCC::deverirSyncConflictKeepServerMultiple(FCCHandle, objects.Handle(), clientContext) != 0;
}

bool TCCDeverirCloudFamily::deverirSyncConflictKeepLocalMultiple(const QList<TDeverirHandle>& objectList,
                                                                 void* clientContext)
{
  TCCPtrVector objects = TCCPtrVector::Create();
  objects.Append(objectList);
  return LibCC::deverirSyncConflictKeepLocalMultiple(FCCHandle, objects.Handle(), clientContext) != 0;
}

bool TCCDeverirCloudFamily::deverirSyncConflictUploadMultiple(const QList<TDeverirHandle>& objectList,
                                                              void* clientContext)
{
  TCCPtrVector objects = TCCPtrVector::Create();
  objects.Append(objectList);
  return LibCC::deverirSyncConflictUploadMultiple(FCCHandle, objects.Handle(), clientContext) != 0;
}

bool TCCDeverirCloudFamily::qwsResendVerifyEmail(const QString& cloudInstanceUUID, const QString& userID,
                                                 void* clientContext)
{
  return LibCC::qwsResendVerifyEmail(FCCHandle, TCCTextArg(cloudInstanceUUID), TCCTextArg(userID), clientContext) != 0;
}

int32_t TCCDeverirCloudFamily::deverirSyncObtainSignedInIdP(const QString& cloudInstanceUUID)
{
  return LibCC::deverirSyncObtainSignedInIdP(FCCHandle, TCCTextArg(cloudInstanceUUID));
}

bool TCCDeverirCloudFamily::deverirSyncFetchAllUserInfos(const QString& cloudInstanceUUID)
{
  return LibCC::deverirSyncFetchAllUserInfos(FCCHandle, TCCTextArg(cloudInstanceUUID)) != 0;
}

bool TCCDeverirCloudFamily::deverirSyncFileDownload(TDeverirHandle hFile, void* clientContext)
{
  return LibCC::deverirSyncFileDownload(FCCHandle, hFile, clientContext) != 0;
}

bool TCCDeverirCloudFamily::deverirSyncJumpOpenChartsWorkspace(const QString& cloudInstanceUUID,
                                                               const QString& projectUUID,
                                                               const QString& chartsWorkspaceUUID)
{
  return LibCC::deverirSyncJumpOpenChartsWorkspace(FCCHandle, TCCTextArg(cloudInstanceUUID), TCCTextArg(projectUUID),
                                                   TCCTextArg(chartsWorkspaceUUID)) != 0;
}

bool TCCDeverirCloudFamily::deverirSyncJumpOpenModel(const QString& cloudInstanceUUID, const QString& projectUUID,
                                                     const QString& modelUUID)
{
  return LibCC::deverirSyncJumpOpenModel(FCCHandle, TCCTextArg(cloudInstanceUUID), TCCTextArg(projectUUID),
                                         TCCTextArg(modelUUID)) != 0;
}

bool TCCDeverirCloudFamily::deverirSyncJumpOpenQuery(const QString& cloudInstanceUUID, const QString& projectUUID,
                                                     const QString& serverUUID, const QString& catalogName,
                                                     const QString& schemaName, const QString& queryUUID)
{
  return LibCC::deverirSyncJumpOpenQuery(FCCHandle, TCCTextArg(cloudInstanceUUID), TCCTextArg(projectUUID),
                                         TCCTextArg(serverUUID), TCCTextArg(catalogName), TCCTextArg(schemaName),
                                         TCCTextArg(queryUUID)) != 0;
}

bool TCCDeverirCloudFamily::deverirSyncJumpOpenPipeline(const QString& cloudInstanceUUID, const QString& projectUUID,
                                                        const QString& serverUUID, const QString& schemaName,
                                                        const QString& pipelineUUID)
{
  return LibCC::deverirSyncJumpOpenPipeline(FCCHandle, TCCTextArg(cloudInstanceUUID), TCCTextArg(projectUUID),
                                            TCCTextArg(serverUUID), TCCTextArg(schemaName),
                                            TCCTextArg(pipelineUUID)) != 0;
}
