// The logs the core library keeps in the log folder of its context's options (property 1): the
// history log of the statements it runs (time, connection, statement) and the diagnostic log of
// what went wrong. Each log is switched on and limited by the options (history 47 to 51,
// diagnostic 52 to 56), read at every write, so that a change applies from the next line: a log
// file that would grow past its size limit is rotated ("history.log" becomes "history.1.log",
// and so on), and rotated files beyond the count limit are deleted. The logs of every context go
// to the folder its options name; any thread may write.
#pragma once

#include "DeverirAbi.h"

#include <QString>
#include <QStringList>

namespace Engine {

enum class TEngineLog { History, Diagnostic };

// Appends one entry per text, in one write; nothing when the log is off or the options name no
// folder.
void WriteEngineLog(TDeverirHandle context, TEngineLog log, const QString& subject, const QStringList& texts);
void WriteEngineLog(TDeverirHandle context, TEngineLog log, const QString& subject, const QString& text);

// The log files of the context's folder, current and rotated, oldest first.
QStringList EngineLogFiles(TDeverirHandle context);

// Writes the log files into one tar archive at target (replacing it whole); false when there is
// no log folder or the archive cannot be written.
bool ExportEngineLogs(TDeverirHandle context, const QString& target);

} // namespace Engine
