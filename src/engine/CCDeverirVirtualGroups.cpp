// The facade members that keep the user's organisation of objects (virtual groups, favorites,
// continue and start-up items, jumps, servers and connection files) and the cloud accounts'
// sign-in state.
#include "engine/CCDeverirVirtualGroups.h"

#include "engine/LibCC.h"

namespace {
// A list argument that may be absent: a null list is an empty vector.
TCCPtrVector VectorOf(const QList<TDeverirHandle>* list)
{
  // Callers need no null check of their own: a null list and an empty one reach the core library
  // alike.
  return list ? TCCPtrVector::Of(*list) : TCCPtrVector::Create();
}

} // namespace

bool TCCDeverirVirtualGroupsFamily::addObjectToVirtualGroup(TDeverirHandle hCMBase, TDeverirHandle hVGroup)
{
  // The explicit QList picks the overload that takes a list; passing the bare handle would call
  // this method again without end. A nil handle still makes a list of one item.
  return addObjectToVirtualGroup(QList<TDeverirHandle>{hCMBase}, hVGroup);
}

bool TCCDeverirVirtualGroupsFamily::removeObjectFromVirtualGroup(TDeverirHandle hCMBase)
{
  // As in addObjectToVirtualGroup, the one-item list selects the list overload and keeps the call
  // from recursing.
  return removeObjectFromVirtualGroup(QList<TDeverirHandle>{hCMBase});
}

void TCCDeverirVirtualGroupsFamily::saveServersToLocal(const QList<TDeverirHandle>* serverList)
{
  // Held in a named local so that the vector outlives the call that works on its handle.
  const TCCPtrVector vector = VectorOf(serverList);
  LibCC::saveServersToLocal(FCCHandle, vector.Handle());
}

bool TCCDeverirVirtualGroupsFamily::exportConnectionsToFile(const QList<TDeverirHandle>* connectionList,
                                                            const QString& targetFilePath, bool exportPassword)
{
  const TCCPtrVector vector = VectorOf(connectionList);
  // The entry's integer result becomes a bool, any nonzero value counting as success.
  return LibCC::exportConnectionsToFile(FCCHandle, vector.Handle(), TCCTextArg(targetFilePath), exportPassword) != 0;
}

bool TCCDeverirVirtualGroupsFamily::qwsObtainCloudInstanceServerInfo(const QString& cloudInstanceUUID,
                                                                     QString& outCompanyName, QString& outServerName)
{
  TCCTextResult company;
  TCCTextResult server;
  // Both names come from one call, so they belong to the same answer; the results are read only
  // after it has filled them.
  LibCC::qwsObtainCloudInstanceServerInfo(FCCHandle, TCCTextArg(cloudInstanceUUID), company.Out(), server.Out());
  outCompanyName = company.Text();
  outServerName = server.Text();
  // The return value follows the server name alone. Both output strings have been overwritten by
  // now, also when this is false, so a caller cannot keep old names in them.
  return server.Returned();
}

bool TCCDeverirVirtualGroupsFamily::copyFiles(const QList<TDeverirHandle>& sourceObjectList,
                                              const QStringList& sourceFilePathList, TDeverirHandle hTargetPlace,
                                              bool isMove)
{
  // Both vectors are created even when their list is empty, so the entry gets a handle for each
  // and a copy of only objects or only files needs no special case.
  TCCPtrVector objects = TCCPtrVector::Create();
  TCCStrVector files = TCCStrVector::Create();
  objects.Append(sourceObjectList);
  files.Append(sourceFilePathList);
  // isMove is the one difference between copying and moving; both take the same path through here.
  return LibCC::copyFiles(FCCHandle, objects.Handle(), files.Handle(), hTargetPlace, isMove) != 0;
}

namespace {
// A group as the core library hands it out: the name, and the addresses one per line.
STQwsConnectivityTestingURLs ConnectivityGroup(TCCTextResult& name, TCCTextResult& urls)
{
  // Builds the record for the three qwsObtainConnectivityTestingURLs members, which differ only in
  // the entry they ask. It must run after that entry has filled both results.
  STQwsConnectivityTestingURLs group;
  // Has to come before the loop, which appends through the urls pointer.
  group.Init();
  group.name = name.Bytes().toStdString();
  // Empty pieces are dropped, so a trailing or doubled line break adds no blank address:
  // "a\n\nb\n" splits into "a", "", "b" and "", and gives two addresses. The order of the lines is
  // kept.
  for (const QByteArray& url : urls.Bytes().split('\n'))
    if (!url.isEmpty())
      group.urls->push_back(url.toStdString());
  return group;
}

} // namespace

STQwsConnectivityTestingURLs
TCCDeverirVirtualGroupsFamily::qwsObtainConnectivityTestingURLs_PublicWebsite(bool isLanguageCS)
{
  TCCTextResult name;
  TCCTextResult urls;
  LibCC::qwsObtainConnectivityTestingURLs_PublicWebsite(FCCHandle, isLanguageCS, name.Out(), urls.Out());
  return ConnectivityGroup(name, urls);
}

STQwsConnectivityTestingURLs TCCDeverirVirtualGroupsFamily::qwsObtainConnectivityTestingURLs_DeverirWebsite()
{
  TCCTextResult name;
  TCCTextResult urls;
  LibCC::qwsObtainConnectivityTestingURLs_DeverirWebsite(FCCHandle, name.Out(), urls.Out());
  return ConnectivityGroup(name, urls);
}

STQwsConnectivityTestingURLs TCCDeverirVirtualGroupsFamily::qwsObtainConnectivityTestingURLs_DeverirWebService()
{
  TCCTextResult name;
  TCCTextResult urls;
  LibCC::qwsObtainConnectivityTestingURLs_DeverirWebService(FCCHandle, name.Out(), urls.Out());
  return ConnectivityGroup(name, urls);
}

bool TCCDeverirVirtualGroupsFamily::qwsTestConnectivity(TDeverirHandle settings, const QString& serviceURL,
                                                        QString& diagnosticInfo)
{
  TCCTextResult diagnosis;
  // The outcome is kept in a local because the diagnosis can be read only after the call, and it
  // is handed over whether or not the address was reached.
  const bool reached = LibCC::qwsTestConnectivity(FCCHandle, settings, TCCTextArg(serviceURL), diagnosis.Out()) != 0;
  diagnosticInfo = diagnosis.Text();
  return reached;
}
