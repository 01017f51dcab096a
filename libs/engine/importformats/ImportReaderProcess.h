// The module's side of the import reader process (ImportReaderProtocol.h): one run of the
// process per file, read frame by frame, and a table reader over its rows.
#pragma once

#include "ImportReaderProtocol.h"

#include "import/EngineImportReaders.h"

#include <sys/types.h>

namespace ImportFormats {

// One run of the reader process: started with its arguments (the kind, the file and what more the
// kind takes), read frame by frame, ended at the latest when this is destroyed.
class TReaderProcess {
public:
  ~TReaderProcess() { Stop(); }
  // Runs the kind's reader on the file, more after it; silenceMs bounds how long the process may
  // go without writing.
  bool Start(const char* kind, const QString& path, const QStringList& more, int silenceMs, QString& error);
  // The next frame; false with the reason in error when the process ends or falls silent first,
  // or answers with an error frame.
  bool Read(TReaderFrame expected, QVariant& payload, QString& error);

private:
  bool ReadBytes(char* data, qsizetype size, QString& error);
  // Why the process ended without its answer.
  QString EndText();
  void Stop();

  QString FPath;
  int FSilenceMs = 0;
  pid_t FPid = -1;
  int FPipe = -1;
};

// A table the reader process reads: its row count, then the field names' row, then the records. A
// workbook's answer starts with its sheets, and its rows are numbered as the sheet's rows, the
// names' row first; a table's records are numbered from 1.
class TProcessTableReader final : public Engine::TImportTableReader {
public:
  bool Open(const char* kind, const QString& path, const QStringList& more, int silenceMs, bool workbook,
            QString& error);
  QStringList FieldNames() const override { return FFields; }
  TNext Next(Engine::TImportRecord& record) override;
  qint64 Position() const override { return FRow; }
  qint64 Size() const override { return FRows; }

private:
  TReaderProcess FProcess;
  qint64 FRows = 0;
  qint64 FRow = 0;
  QStringList FFields;
  bool FEnded = false;
};

} // namespace ImportFormats
