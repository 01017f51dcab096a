// .xls workbooks (BIFF): libfreexl reads them in the import reader process beside this module
// (ImportReaderProtocol.h), one process per file opened, and its rows come over a pipe as they
// are asked for. A file that makes the library crash, hang or run out of memory ends that process
// and is refused here with a message; the program goes on. The first row holds the field names.
#include "ImportFormatReaders.h"
#include "ImportReaderProcess.h"

using namespace Engine;

namespace ImportFormats {

namespace {

// How long the reader process may stay silent: libfreexl loads a whole workbook before it
// answers, which takes a few seconds for a large one.
constexpr int XlsSilenceMs = 60000;

} // namespace

std::unique_ptr<TImportTableReader> OpenXlsReader(const QString& path, const QString& sheet, QString& error)
{
  auto reader = std::make_unique<TProcessTableReader>();
  if (!reader->Open(XlsReaderKind, path, {sheet}, XlsSilenceMs, true, error))
    return nullptr;
  return reader;
}

bool XlsSheets(const QString& path, QStringList& sheets, QString& error)
{
  TReaderProcess process;
  QVariant names;
  if (!process.Start(XlsReaderKind, path, {}, XlsSilenceMs, error) || !process.Read(FrameSheets, names, error))
    return false;
  sheets = names.toStringList();
  return true;
}

} // namespace ImportFormats
