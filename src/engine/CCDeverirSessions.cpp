#include "engine/CCDeverirSessions.h"

#include "engine/CCDeverir.h"
#include "engine/CCDeverirConventions.h"
#include "engine/LibCC.h"

namespace {
// The initialisation commands as a vector, or none for a nil or empty list.
TCCStrVector InitVector(const QStringList* initCommands)
{
  return initCommands && !initCommands->isEmpty() ? TCCStrVector::Of(*initCommands) : TCCStrVector();
}

} // namespace

TCCDeverirSessions::TCCDeverirSessions(const TCCDeverir& facade) : FCCHandle(facade.FCCHandle) {}

bool TCCDeverirSessions::runSQL(TDeverirHandle hCMBase, const QString& sql, const QStringList* initCommands,
                                bool requireLogging, bool shouldPopErr, QString& errMsg)
{
  errMsg.clear();
  const TCCStrVector commands = InitVector(initCommands);
  TCCTextResult error;
  const bool done = LibCC::runSQL(FCCHandle, hCMBase, TCCTextArg(sql), commands.Handle(), requireLogging, shouldPopErr,
                                  error.Out()) != 0;
  errMsg = error.Text();
  return done;
}

bool TCCDeverirSessions::runSQLWithSession(TDeverirHandle hCMSession, const QByteArray& sql,
                                           const QStringList* initCommands, bool requireLogging, bool shouldPopErr,
                                           QString& errMsg)
{
  errMsg.clear();
  const TCCStrVector commands = InitVector(initCommands);
  TCCTextResult error;
  const bool done = LibCC::runSQLWithSession(FCCHandle, hCMSession, sql.constData(), commands.Handle(), requireLogging,
                                             shouldPopErr, error.Out()) != 0;
  errMsg = error.Text();
  return done;
}

bool TCCDeverirSessions::runSQLWithSession(TDeverirHandle hCMSession, const QString& sql,
                                           const QStringList* initCommands, bool requireLogging, bool shouldPopErr,
                                           QString& errMsg)
{
  errMsg.clear();
  return runSQLWithSession(hCMSession, sql.toUtf8(), initCommands, requireLogging, shouldPopErr, errMsg);
}

TDeverirHandle TCCDeverirSessions::runSQLAndGetFirstDatasetResult(TDeverirHandle hCMBase, const QString& sql,
                                                                  const QStringList* initCommands, bool requireLogging)
{
  const TCCStrVector commands = InitVector(initCommands);
  return LibCC::runSQLAndGetFirstDatasetResult(FCCHandle, hCMBase, TCCTextArg(sql), commands.Handle(), requireLogging);
}

TDeverirHandle TCCDeverirSessions::runSQLAndGetLastDatasetResult(TDeverirHandle hCMBase, const QString& sql,
                                                                 const QStringList* initCommands, bool requireLogging,
                                                                 bool muteError)
{
  const TCCStrVector commands = InitVector(initCommands);
  return LibCC::runSQLAndGetLastDatasetResult(FCCHandle, hCMBase, TCCTextArg(sql), commands.Handle(), requireLogging,
                                              muteError);
}
