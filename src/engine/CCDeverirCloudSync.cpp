/*
 * Carries cloud sync requests to the core library's C entries under the facade's FCCHandle and
 * turns the answers into program types. Integer results become bool by comparison with 0, and
 * returned texts are copied into QString before their library buffers are released. Object lists
 * travel as pointer vectors that live until the entry has returned. Nothing is kept between calls.
 */
#include "engine/CCDeverirCloud.h"

#include "engine/LibCC.h"

bool TCCDeverirCloudFamily::deverirSyncUploadPending(TDeverirHandle hCloud, bool& warningOccur, void* clientContext)
{
  // The entry writes a byte, not a bool, so it gets its own variable. Starting at 0 means an entry
  // that leaves it alone reports no warning.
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

bool TCCDeverirCloudFamily::deverirSyncConflictKeepBoth(TDeverirHandle hObject, const QString& newName,
                                                        TDeverirHandle& hNewObject, void* clientContext)
{
  // Cleared first, so that a failing entry that writes nothing cannot leave the caller with an old
  // handle.
  hNewObject = 0;
  return LibCC::deverirSyncConflictKeepBoth(FCCHandle, hObject, TCCTextArg(newName), &hNewObject, clientContext) != 0;
}

bool TCCDeverirCloudFamily::deverirSyncConflictKeepServerMultiple(const QList<TDeverirHandle>& objectList,
                                                                  void* clientContext)
{
  TCCPtrVector objects = TCCPtrVector::Create();
  // An empty list still goes on as a created vector without items, not as a nil handle.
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
