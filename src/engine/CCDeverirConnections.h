// The facade's members for saved connections at work: opening, using and closing them and their
// databases, their profile, marks, copies and text-filter properties.
#pragma once

#include "engine/CCDeverirFamily.h"

class TCCDeverirConnectionsFamily : protected TCCDeverirFamily {
public:
  // The members that only pass their arguments on to their entries, declared from the
  // entry tables' rows marked FACADE(Connections).
#include "CCDeverirConnectionsForwarders.inc"

  // Deleting, emptying and truncating several objects (TCCDeverir::deleteObject and its kin for
  // one); true when every one was done. A delete of objects of different types is refused unless
  // allowMultipleObjectTypes.
  bool forceDeleteObject(TDeverirHandle hCMBase);
  bool undropObject(TDeverirHandle hCMBase);
  bool undropMultipleObjects(const QList<TDeverirHandle>& objectList);
  // A nil list passes an empty vector.
  bool flashbackMultipleRecycleBinObjects(const QList<TDeverirHandle>* objectList);
  bool purgeMultipleRecycleBinObjects(const QList<TDeverirHandle>* objectList);
  bool purgeAllRecycleBinObjectsInSchema(TDeverirHandle hCMSchema, bool isPurgeDBA);
  // Scheduled actions through the system's task scheduler (systemTask is its task object).
  bool scheduleActionPrepareTask(TDeverirHandle hCMBase, void* systemTask);
  bool scheduleActionSetTask(TDeverirHandle hCMBase, void* systemTask, bool cancelCredentials);
  void scheduleActionFinalizeTask(void* systemTask);

  // Attaches a further SQLite database file to an open SQLite connection under a schema name, on
  // the calling worker; false, the reason shown through the error callback, when refused.
  bool attachDatabase(TDeverirHandle hServer, const QString& fileName, const QString& databaseName, bool isEncrypted,
                      const QString& password);
  // Marks of one connection or of several; outErrorMessage is always assigned, empty without an
  // error.
  bool markServerAsStarred(TDeverirHandle hServer, bool starred, QString& outErrorMessage);
  bool markServerAsStarred(const QList<TDeverirHandle>& serverList, bool starred, QString& outErrorMessage);
  bool markServerAsHidden(TDeverirHandle hServer, bool hidden, QString& outErrorMessage);
  bool markServerAsHidden(const QList<TDeverirHandle>& serverList, bool hidden, QString& outErrorMessage);
  bool markServerColor(TDeverirHandle hServer, uint32_t color, QString& outErrorMessage);
  bool markServerColor(const QList<TDeverirHandle>& serverList, uint32_t color, QString& outErrorMessage);
  // The properties by which the object list's text filter matches the connection, as pairs of
  // texts in the core library's order.
  QList<QPair<QString, QString>> obtainServerTextFilterPropertiesForDisplay(TDeverirHandle hServer);

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};
