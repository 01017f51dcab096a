/*
 * Runs SQL text through the core library, turning Qt strings and lists into the handles and 8-bit
 * texts its entries take. The members that report an error share RunWithError, which builds the
 * command vector, calls the entry and reads the error text; those that return a dataset handle
 * build the vector themselves and have no error text to give. All use the context copied from the
 * facade at construction.
 */
#include "engine/CCDeverirSessions.h"

#include "engine/CCDeverir.h"
#include "engine/CCDeverirConventions.h"
#include "engine/LibCC.h"

namespace {
// The initialisation commands as a vector, or none for a nil or empty list.
TCCStrVector InitVector(const QStringList* initCommands)
{
  // The pointer is tested before the list is read, so nil is allowed.
  return initCommands && !initCommands->isEmpty() ? TCCStrVector::Of(*initCommands) : TCCStrVector();
}

// Runs an entry that takes the initialisation commands and answers an error text: errMsg is that
// text, empty when there is none.
template <typename TEntry>
bool RunWithError(const QStringList* initCommands, QString& errMsg, TEntry entry)
{
  // Held in a named local so that the vector outlives the entry call that uses its handle.
  const TCCStrVector commands = InitVector(initCommands);
  TCCTextResult error;
  const bool done = entry(commands.Handle(), error.Out()) != 0;
  // Read only after the entry has returned, since the entry is what fills it. It also overwrites a
  // text left by an earlier run.
  errMsg = error.Text();
  return done;
}

} // namespace

// Copies the handle, not the facade, so it is the context that must outlive this object.
TCCDeverirSessions::TCCDeverirSessions(const TCCDeverir& facade) : FCCHandle(facade.FCCHandle) {}

bool TCCDeverirSessions::runSQL(TDeverirHandle hCMBase, const QString& sql, const QStringList* initCommands,
                                bool requireLogging, bool shouldPopErr, QString& errMsg)
{
  return RunWithError(initCommands, errMsg, [&](TDeverirHandle commands, char** error) {
    return LibCC::runSQL(FCCHandle, hCMBase, TCCTextArg(sql), commands, requireLogging, shouldPopErr, error);
  });
}

bool TCCDeverirSessions::runSQLWithSession(TDeverirHandle hCMSession, const QByteArray& sql,
                                           const QStringList* initCommands, bool requireLogging, bool shouldPopErr,
                                           QString& errMsg)
{
  // No length goes with the pointer, so the entry cannot be told of bytes beyond a zero byte in
  // the SQL.
  return RunWithError(initCommands, errMsg, [&](TDeverirHandle commands, char** error) {
    return LibCC::runSQLWithSession(FCCHandle, hCMSession, sql.constData(), commands, requireLogging, shouldPopErr,
                                    error);
  });
}

bool TCCDeverirSessions::runSQLWithSession(TDeverirHandle hCMSession, const QString& sql,
                                           const QStringList* initCommands, bool requireLogging, bool shouldPopErr,
                                           QString& errMsg)
{
  // toUtf8 gives a QByteArray, so this picks the overload above and does not call itself.
  return runSQLWithSession(hCMSession, sql.toUtf8(), initCommands, requireLogging, shouldPopErr, errMsg);
}

TDeverirHandle TCCDeverirSessions::runSQLAndGetFirstDatasetResult(TDeverirHandle hCMBase, const QString& sql,
                                                                  const QStringList* initCommands, bool requireLogging)
{
  const TCCStrVector commands = InitVector(initCommands);
  return LibCC::runSQLAndGetFirstDatasetResult(FCCHandle, hCMBase, TCCTextArg(sql), commands.Handle(), requireLogging);
}

// muteError exists only here; the first-dataset member has no such choice.
TDeverirHandle TCCDeverirSessions::runSQLAndGetLastDatasetResult(TDeverirHandle hCMBase, const QString& sql,
                                                                 const QStringList* initCommands, bool requireLogging,
                                                                 bool muteError)
{
  const TCCStrVector commands = InitVector(initCommands);
  return LibCC::runSQLAndGetLastDatasetResult(FCCHandle, hCMBase, TCCTextArg(sql), commands.Handle(), requireLogging,
                                              muteError);
}
