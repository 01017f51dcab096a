// Paradox tables (.db): pxlib reads them in the import reader process beside this module
// (ImportReaderProtocol.h, ParadoxReaderKind.cpp), one process per table opened, and the records
// come over a pipe as they are asked for. A table that makes the library crash, loop or run out
// of memory ends that process and is refused here with a message; the program goes on.
#include "ImportFormatReaders.h"
#include "ImportReaderProcess.h"

namespace ImportFormats {

namespace {

// How long the reader may go without handing over the next record: pxlib opens a table by
// reading its header and the heads of its blocks, and reads each record in a moment.
constexpr int ParadoxSilenceMs = 5000;

} // namespace

std::unique_ptr<Engine::TImportTableReader> OpenParadoxReader(const QString& path, QString& error)
{
  auto reader = std::make_unique<TProcessTableReader>();
  if (!reader->Open(ParadoxReaderKind, path, {}, ParadoxSilenceMs, false, error))
    return nullptr;
  return reader;
}

} // namespace ImportFormats
