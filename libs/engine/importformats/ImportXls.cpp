// .xls workbooks (BIFF) through libfreexl, which loads the workbook itself; cells are read row by
// row from it. The first row holds the field names.
#include "ImportFormatReaders.h"

#include <freexl.h>

#include <QFile>

using namespace Qt::StringLiterals;
using namespace Engine;

namespace ImportFormats {

namespace {

struct TXlsHandle {
  const void* Handle = nullptr;
  ~TXlsHandle()
  {
    if (Handle)
      freexl_close(Handle);
  }
};

bool OpenXls(const QString& path, TXlsHandle& xls, QString& error)
{
  const int status = freexl_open(QFile::encodeName(path).constData(), &xls.Handle);
  if (status == FREEXL_OK)
    return true;
  error = ImportPlaceText(path, {}, u"the file is not a readable Excel 97-2003 workbook (error %1)"_s.arg(status));
  return false;
}

bool ReadSheetNames(const QString& path, const TXlsHandle& xls, QStringList& sheets, QString& error)
{
  unsigned int count = 0;
  if (freexl_get_info(xls.Handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
    error = ImportPlaceText(path, {}, u"the workbook's sheets cannot be listed"_s);
    return false;
  }
  for (unsigned int i = 0; i < count; ++i) {
    const char* name = nullptr;
    freexl_get_worksheet_name(xls.Handle, static_cast<unsigned short>(i), &name);
    sheets.append(QString::fromUtf8(name ? name : ""));
  }
  return true;
}

QVariant XlsCellValue(const FreeXL_CellValue& cell)
{
  switch (cell.type) {
  case FREEXL_CELL_INT:
    return qint64(cell.value.int_value);
  case FREEXL_CELL_DOUBLE:
    return cell.value.double_value;
  case FREEXL_CELL_TEXT:
  case FREEXL_CELL_SST_TEXT:
    return QString::fromUtf8(cell.value.text_value);
  case FREEXL_CELL_DATE:
    return QDate::fromString(QString::fromLatin1(cell.value.text_value), Qt::ISODate);
  case FREEXL_CELL_DATETIME:
    return QDateTime::fromString(QString::fromLatin1(cell.value.text_value), u"yyyy-MM-dd HH:mm:ss"_s);
  case FREEXL_CELL_TIME:
    return QTime::fromString(QString::fromLatin1(cell.value.text_value), u"HH:mm:ss"_s);
  default:
    return {};
  }
}

class TXlsReader final : public TImportTableReader {
public:
  bool Open(const QString& path, const QString& sheet, QString& error);
  QStringList FieldNames() const override { return FFields; }
  TNext Next(TImportRecord& record) override;
  qint64 Position() const override { return FRow; }
  qint64 Size() const override { return FRows; }

private:
  QVariantList ReadRow(unsigned int row) const;

  QString FPath;
  TXlsHandle FXls;
  unsigned int FRows = 0;
  unsigned short FColumns = 0;
  unsigned int FRow = 0;
  QStringList FFields;
};

QVariantList TXlsReader::ReadRow(unsigned int row) const
{
  QVariantList values;
  for (unsigned short column = 0; column < FColumns; ++column) {
    FreeXL_CellValue cell{};
    values.append(freexl_get_cell_value(FXls.Handle, row, column, &cell) == FREEXL_OK ? XlsCellValue(cell)
                                                                                       : QVariant());
  }
  return values;
}

bool TXlsReader::Open(const QString& path, const QString& sheet, QString& error)
{
  FPath = path;
  QStringList sheets;
  if (!OpenXls(path, FXls, error) || !ReadSheetNames(path, FXls, sheets, error))
    return false;
  const qsizetype index = sheet.isEmpty() ? 0 : sheets.indexOf(sheet);
  if (index < 0 || index >= sheets.size()) {
    error = ImportPlaceText(path, {}, u"the workbook has no sheet \"%1\""_s.arg(sheet));
    return false;
  }
  if (freexl_select_active_worksheet(FXls.Handle, static_cast<unsigned short>(index)) != FREEXL_OK ||
      freexl_worksheet_dimensions(FXls.Handle, &FRows, &FColumns) != FREEXL_OK) {
    error = ImportPlaceText(path, sheets.at(index), u"the sheet cannot be read"_s);
    return false;
  }
  if (FRows == 0) {
    error = ImportPlaceText(path, sheets.at(index), u"the sheet is empty"_s);
    return false;
  }
  QStringList names;
  for (const QVariant& name : ReadRow(0))
    names.append(name.toString());
  FFields = UniqueFieldNames(names);
  FRow = 1;
  return true;
}

TImportTableReader::TNext TXlsReader::Next(TImportRecord& record)
{
  if (FRow >= FRows)
    return End;
  record.Values = ReadRow(FRow);
  record.Problem.clear();
  record.Number = ++FRow;
  return Record;
}

} // namespace

std::unique_ptr<TImportTableReader> OpenXlsReader(const QString& path, const QString& sheet, QString& error)
{
  auto reader = std::make_unique<TXlsReader>();
  if (!reader->Open(path, sheet, error))
    return nullptr;
  return reader;
}

bool XlsSheets(const QString& path, QStringList& sheets, QString& error)
{
  TXlsHandle xls;
  return OpenXls(path, xls, error) && ReadSheetNames(path, xls, sheets, error);
}

} // namespace ImportFormats
