// The facade's members for the connection dialog's form services: testing, URIs, the parent of a
// new connection and the settings profiles.
#pragma once

#include "engine/CCDeverirFamily.h"

class TCCDeverirConnFormsFamily : protected TCCDeverirFamily {
public:
  // The members that only pass their arguments on to their entries, declared from the
  // entry tables' rows marked FACADE(ConnForms).
#include "CCDeverirConnFormsForwarders.inc"

  // The connection dialog's form services (form types 13 to 23). connFormTestConnnection
  // connects for real on the calling worker and answers a TCMTestConnectionStatus; a cancel from
  // the main thread ends it. Its progress and failure reach the form service's observers
  // ("CCConnFormTestConnectionMessageChanged", "CCConnFormTestConnectionFailed", user
  // information STConnFormTestMessage). URIs never carry a password; an empty text when there is
  // none.
  TCMTestConnectionStatus connFormTestConnnection(TDeverirHandle hCMFormService, TCCChartsAskPasswordCallback callback,
                                                  TDeverirHandle hProfile);
  // The server's databases, read over a connection made like a test's on the calling worker;
  // false with the reason (the database's own text, or "not available" for the kind) in error.
  bool connFormObtainDatabaseList(TDeverirHandle hCMFormService, TCCChartsAskPasswordCallback callback,
                                  TDeverirHandle hProfile, QStringList& names, QString& error);
  QString connFormExportToURI(TDeverirHandle hCMFormService, TDeverirHandle hProfile);
  QString connFormExportToDeverirURI(TDeverirHandle hCMFormService, TDeverirHandle hProfile);

  // The Redis sentinel discovery of the connection dialog: the sentinels of one master, as a
  // pointer vector.
  TDeverirHandle redisConnFormDiscoverSentinelsInMaster(TDeverirHandle hCMFormService, TDeverirHandle hProfile,
                                                        const char* master, TCCChartsAskPasswordCallback callback);

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};
