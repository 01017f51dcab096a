/*
 * Gives the engine two entries with C linkage, one that opens a table reader and one that lists a
 * file's tables, and passes each call to the code for the file's type. The type alone settles
 * dBase, Paradox and Access; any other type is taken as a workbook, and the file's first bytes
 * choose between the BIFF and the .xlsx code. The assertions at the end hold both entries to the
 * header's function types.
 */
#include "ImportFormatsModule.h"

#include "ImportFormatReaders.h"

#include <QFile>

using namespace Engine;

namespace ImportFormats {

bool IsBiffWorkbook(const QString& path)
{
  QFile file(path);
  // A file that cannot be opened or is shorter than eight bytes fails the comparison and goes to
  // the .xlsx code.
  return file.open(QIODevice::ReadOnly) && file.read(8) == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
}

} // namespace ImportFormats

extern "C" __attribute__((visibility("default"))) TImportTableReader* deverir_import_formats_open(
  TImportType type, const QString& path, const TImportReadOptions& options, QString& error)
{
  std::unique_ptr<TImportTableReader> reader;
  if (type == TImportType::DBase)
    reader = ImportFormats::OpenDbfReader(path, options.ReadDeletedRecords, error);
  else if (type == TImportType::Paradox)
    reader = ImportFormats::OpenParadoxReader(path, error);
  else if (type == TImportType::MSAccessDatabase)
    reader = ImportFormats::OpenAccessReader(path, options.Sheet, error);
  else if (ImportFormats::IsBiffWorkbook(path))
    reader = ImportFormats::OpenXlsReader(path, options.Sheet, error);
  else
    reader = ImportFormats::OpenWorkbookReader(path, options.Sheet, error);
  // Ownership passes to the caller; after a failed open this releases null.
  return reader.release();
}

extern "C" __attribute__((visibility("default"))) bool deverir_import_formats_tables(
  TImportType type, const QString& path, QStringList& tables, QString& error)
{
  if (type == TImportType::DBase || type == TImportType::Paradox) {
    // The file is itself the one table, so the list holds a single null name and is not empty.
    tables = QStringList{QString()};
    return true;
  }
  if (type == TImportType::MSAccessDatabase)
    return ImportFormats::AccessTables(path, tables, error);
  if (ImportFormats::IsBiffWorkbook(path))
    return ImportFormats::XlsSheets(path, tables, error);
  return ImportFormats::WorkbookSheets(path, tables, error);
}

// The module's entries have the types the engine's header names.
static_assert(std::is_same_v<decltype(&deverir_import_formats_open), TImportFormatsOpen>);
static_assert(std::is_same_v<decltype(&deverir_import_formats_tables), TImportFormatsTables>);
