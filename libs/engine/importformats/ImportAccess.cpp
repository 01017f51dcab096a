// MS Access databases (.mdb, .accdb): mdbtools reads them in the import reader process beside
// this module (ImportReaderProtocol.h, AccessReaderKind.cpp), one process per database opened,
// and the records come over a pipe as they are asked for. A database that makes the library
// crash, loop or run out of memory ends that process and is refused here with a message; the
// program goes on.
#include "ImportFormatReaders.h"
#include "ImportReaderProcess.h"

using namespace Engine;

namespace ImportFormats {

namespace {

// How long the reader may go without its next frame: mdbtools reads the catalog and a table's
// definition in a moment, and each record from the data page it lies on.
constexpr int AccessSilenceMs = 5000;

} // namespace

std::unique_ptr<TImportTableReader> OpenAccessReader(const QString& path, const QString& table, QString& error)
{
  auto reader = std::make_unique<TProcessTableReader>();
  if (!reader->Open(AccessReaderKind, path, {table}, AccessSilenceMs, false, error))
    return nullptr;
  return reader;
}

bool AccessTables(const QString& path, QStringList& tables, QString& error)
{
  TReaderProcess process;
  QVariant names;
  if (!process.Start(AccessReaderKind, path, {}, AccessSilenceMs, error) || !process.Read(FrameSheets, names, error))
    return false;
  tables = names.toStringList();
  return true;
}

} // namespace ImportFormats
