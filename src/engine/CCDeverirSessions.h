// The facade's members that run SQL text on a connection the core library holds, lend connected
// sessions and track operations. No window of this program calls them. They adapt types the way
// TCCDeverir's members do (CCDeverirConventions.h) and take that facade's context; they live
// apart from it because its header is included almost everywhere.
#pragma once

#include "DeverirAbi.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class TCCDeverir;

class TCCDeverirSessions {
public:
  // The members that only pass their arguments on to their entries, declared from the
  // entry tables' rows marked FACADE(Sessions).
#include "CCDeverirSessionsForwarders.inc"

  explicit TCCDeverirSessions(const TCCDeverir& facade);

  // Running SQL. initCommands run first, in order; nil and an empty list pass no vector. errMsg
  // is emptied first and holds the core library's error text after a failed run.
  bool runSQL(TDeverirHandle hCMBase, const QString& sql, const QStringList* initCommands, bool requireLogging,
              bool shouldPopErr, QString& errMsg);
  // The SQL's bytes pass unchanged.
  bool runSQLWithSession(TDeverirHandle hCMSession, const QByteArray& sql, const QStringList* initCommands,
                         bool requireLogging, bool shouldPopErr, QString& errMsg);
  bool runSQLWithSession(TDeverirHandle hCMSession, const QString& sql, const QStringList* initCommands,
                         bool requireLogging, bool shouldPopErr, QString& errMsg);
  // Result handles, nil when the run failed or returned no rows; freed with freeDatasetResult.
  TDeverirHandle runSQLAndGetFirstDatasetResult(TDeverirHandle hCMBase, const QString& sql,
                                                const QStringList* initCommands, bool requireLogging);
  TDeverirHandle runSQLAndGetLastDatasetResult(TDeverirHandle hCMBase, const QString& sql,
                                               const QStringList* initCommands, bool requireLogging, bool muteError);

private:
  const TDeverirHandle FCCHandle;
};
