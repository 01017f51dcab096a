// The facade members that keep the user's organisation of objects (virtual groups, favorites,
// continue and start-up items, jumps, servers and connection files) and the cloud accounts'
// sign-in state.
#pragma once

#include "engine/CCDeverirFamily.h"

class TCCDeverirVirtualGroupsFamily : protected TCCDeverirFamily {
public:
  // The members that only pass their arguments on to their entries, declared from the
  // entry tables' rows marked FACADE(VirtualGroups).
#include "CCDeverirVirtualGroupsForwarders.inc"

  // Virtual groups, favorites, continue and start-up items, jumps, servers and connection files.
  // Object lists cross as pointer vectors in list order, nil handles included; a null list is an
  // empty vector.
  bool addObjectToVirtualGroup(TDeverirHandle hCMBase, TDeverirHandle hVGroup);
  bool removeObjectFromVirtualGroup(TDeverirHandle hCMBase);
  void saveServersToLocal(const QList<TDeverirHandle>* serverList);
  bool exportConnectionsToFile(const QList<TDeverirHandle>* connectionList, const QString& targetFilePath,
                               bool exportPassword);

  // A cloud instance's company and server names: those its service last answered, read without
  // a request; false (both empty, the reason under the last error ticket) while none was answered.
  bool qwsObtainCloudInstanceServerInfo(const QString& cloudInstanceUUID, QString& outCompanyName,
                                        QString& outServerName);

  // The connectivity test of the program's online services: the three groups of addresses it
  // checks (the caller owns the record), a settings object made for one run and freed after it,
  // and the test of one address through the settings, whose diagnosis is empty when the core
  // library gives no text.
  STQwsConnectivityTestingURLs qwsObtainConnectivityTestingURLs_PublicWebsite(bool isLanguageCS);
  STQwsConnectivityTestingURLs qwsObtainConnectivityTestingURLs_DeverirWebsite();
  STQwsConnectivityTestingURLs qwsObtainConnectivityTestingURLs_DeverirWebService();
  bool qwsTestConnectivity(TDeverirHandle settings, const QString& serviceURL, QString& diagnosticInfo);
  // Copies or moves objects and files onto a project or virtual group; either list may be empty.
  bool copyFiles(const QList<TDeverirHandle>& sourceObjectList, const QStringList& sourceFilePathList,
                 TDeverirHandle hTargetPlace, bool isMove);

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};
