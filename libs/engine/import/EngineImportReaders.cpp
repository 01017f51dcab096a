/*
 * Turns an import type and its source into a record reader, and lists or previews what a source
 * holds. Text, JSON, XML and ODBC are read by openers inside the engine; the binary formats come
 * from a module loaded on first need, which also lists their tables. Every reader handed out is
 * wrapped in a guard, so running out of memory, while opening or between records, becomes an error
 * text instead of an exception. Failure shows as a null reader, a Failed record or an empty
 * result.
 */
#include "import/EngineImportReaders.h"

#include "import/EngineImportOpeners.h"
#include "importformats/ImportFormatsModule.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#include <new>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// The module of the binary formats beside the engine library, loaded on first use (it stays
// loaded); nil with the reason when it or a library it needs cannot be loaded.
void* ImportFormatsModule(QString& error)
{
  // Runs once per process, so a failed load is remembered as well and not tried again; the message
  // is therefore set outside, on each call.
  static void* const module = [] {
    Dl_info info{};
    QString file = QLatin1StringView(ImportFormatsModuleFileName);
    // The address of this very function tells which library holds it, and so the folder to look
    // in. Without it the bare name is left to the loader's search path.
    if (dladdr(reinterpret_cast<const void*>(&ImportFormatsModule), &info) && info.dli_fname)
      file = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + u'/' + file;
    // RTLD_NOW makes an unresolved function fail here rather than at its first call in the middle
    // of an import.
    return dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
  }();
  if (!module)
    error = u"Reading Excel, dBase, Paradox and MS Access files is not available: %1 cannot be loaded."_s.arg(
      QLatin1StringView(ImportFormatsModuleFileName));
  return module;
}

// The cast is unchecked: TFunction must match the signature the module exports under name.
template <typename TFunction>
TFunction ModuleFunction(const char* name, QString& error)
{
  void* module = ImportFormatsModule(error);
  return module ? reinterpret_cast<TFunction>(dlsym(module, name)) : nullptr;
}

bool IsModuleType(TImportType type)
{
  return type == TImportType::Excel || type == TImportType::DBase || type == TImportType::Paradox ||
         type == TImportType::MSAccessDatabase;
}

QString OutOfMemoryText(const QString& path)
{
  return ImportPlaceText(path, {}, u"reading the file needs more memory than is free"_s);
}

// A reader whose running out of memory ends the read with a message: a file that asks for more
// than the machine has is refused, and the import's worker goes on.
class TMemoryGuardedReader final : public TImportTableReader {
public:
  TMemoryGuardedReader(std::unique_ptr<TImportTableReader> reader, const QString& path)
      : FReader(std::move(reader)), FPath(path)
  {}
  QStringList FieldNames() const override { return FReader ? FReader->FieldNames() : QStringList(); }
  TNext Next(TImportRecord& record) override
  {
    if (!FReader)
      return Failed;
    try {
      const TNext next = FReader->Next(record);
      // Callers see only the wrapper, so the inner reader's message is copied into it.
      return next == Failed ? Fail(FReader->Error()) : next;
    } catch (const std::bad_alloc&) {
      // Frees what the reader holds before the message is built; from then on Next gives Failed.
      FReader.reset();
      return Fail(OutOfMemoryText(FPath));
    }
  }
  qint64 Position() const override { return FReader ? FReader->Position() : 0; }
  qint64 Size() const override { return FReader ? FReader->Size() : 0; }

private:
  std::unique_ptr<TImportTableReader> FReader;
  QString FPath;
};

std::unique_ptr<TImportTableReader> OpenUnguardedReader(TImportType type, const QString& path,
                                                        const TImportReadOptions& options, QString& error)
{
  // Comes before the file check, as an ODBC source is described by the options.
  if (type == TImportType::ODBC)
    return OpenOdbcReader(options, error);
  if (!QFileInfo(path).isFile()) {
    error = ImportPlaceText(path, {}, u"the file does not exist"_s);
    return nullptr;
  }
  switch (type) {
  case TImportType::Text:
  case TImportType::CSV:
    return OpenDelimitedReader(path, options.Text, error);
  case TImportType::JSON:
    return OpenJsonReader(path, options.JsonPath, error);
  case TImportType::XML:
    return OpenXmlReader(path, options, error);
  case TImportType::Excel:
  case TImportType::DBase:
  case TImportType::Paradox:
  case TImportType::MSAccessDatabase:
    // The module returns a raw pointer, owned from here on.
    if (const auto open = ModuleFunction<TImportFormatsOpen>(ImportFormatsOpenName, error))
      return std::unique_ptr<TImportTableReader>(open(type, path, options, error));
    return nullptr;
  default:
    error = u"Importing this kind of file is not available."_s;
    return nullptr;
  }
}

} // namespace

std::unique_ptr<TImportTableReader> OpenImportReader(TImportType type, const QString& path,
                                                     const TImportReadOptions& options, QString& error)
{
  try {
    std::unique_ptr<TImportTableReader> reader = OpenUnguardedReader(type, path, options, error);
    return reader ? std::make_unique<TMemoryGuardedReader>(std::move(reader), path) : nullptr;
  } catch (const std::bad_alloc&) {
    error = OutOfMemoryText(path);
    return nullptr;
  }
}

QStringList ImportSourceTables(TImportType type, const QString& path, QString& error)
{
  // One unnamed table stands for the whole source.
  if (!IsModuleType(type))
    return {QString()};
  QStringList tables;
  try {
    if (const auto list = ModuleFunction<TImportFormatsTables>(ImportFormatsTablesName, error))
      list(type, path, tables, error);
  } catch (const std::bad_alloc&) {
    error = OutOfMemoryText(path);
    return {};
  }
  return tables;
}

QString ImportTablePreview(TImportTableReader& reader, int rows, QString& error)
{
  QStringList lines{reader.FieldNames().join(u'\t')};
  TImportRecord record;
  for (int row = 0; row < rows && reader.Next(record) == TImportTableReader::Record; ++row) {
    QStringList values;
    for (const QVariant& value : std::as_const(record.Values))
      values.append(value.toString());
    lines.append(values.join(u'\t'));
  }
  // Next stops alike at the end and on failure; only the error text tells them apart.
  error = reader.Error();
  return error.isEmpty() ? lines.join(u'\n') : QString();
}

QDateTime SpreadsheetDateTime(double serial, bool date1904)
{
  // Day 0 is 30 December 1899 because Excel counts a 29 February 1900 that never was: serial 61
  // gives 1 March 1900.
  const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
  // Floor keeps the fraction positive before the base date: -1.25 is day -2 plus 18 hours.
  const qint64 days = qint64(std::floor(serial));
  const qint64 milliseconds = qRound64((serial - double(days)) * 86400000.0);
  return QDateTime(base.addDays(days), QTime(0, 0)).addMSecs(milliseconds);
}

} // namespace Engine
