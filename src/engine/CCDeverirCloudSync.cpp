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
