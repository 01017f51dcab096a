// .xlsx workbooks: a zip of XML parts read through QuaZip. The sheet's rows stream from its zip
// entry; the shared strings and the date formats are read first (a workbook keeps them in one part
// each). The first row holds the field names. Every part streams through TXmlStream, within a
// bound on what it may inflate to, the shared strings kept are bounded in the memory they take, and
// cell references are held to the sheet's own grid, so that a small crafted file can neither
// exhaust the memory nor nest past the stack.
#include "ImportFormatReaders.h"

#include "import/EngineXmlStream.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QHash>
#include <QSet>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace Engine;

namespace ImportFormats {

namespace {

struct TSheetEntry {
  QString Name;
  QString Part;
};

// The number formats that show dates: the built-in ones and custom codes with date or time letters
// outside quotes and brackets.
bool IsDateFormat(int id, const QString& code)
{
  if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47))
    return true;
  if (code.isEmpty())
    return false;
  bool quoted = false;
  int bracket = 0;
  for (const QChar c : code) {
    if (c == u'"')
      quoted = !quoted;
    else if (!quoted && c == u'[')
      ++bracket;
    else if (!quoted && c == u']')
      bracket = qMax(0, bracket - 1);
    else if (!quoted && !bracket && QStringView(u"dmyhsDMYHS").contains(c))
      return true;
  }
  return false;
}

// A sheet's grid: columns A to XFD, rows 1 to 1,048,576.
constexpr int SheetColumns = 16384;
constexpr qint64 SheetRows = 1048576;

// What one part may inflate to: the workbook's small parts, the shared strings (kept in memory)
// and a sheet (streamed, a row at a time).
constexpr qint64 Megabyte = 1024 * 1024;
constexpr qint64 SmallPartLimit = 64 * Megabyte;
constexpr qint64 SharedStringsLimit = 512 * Megabyte;
constexpr qint64 SheetLimit = 4096 * Megabyte;
// The characters one cell's text or one shared string may hold, and one row's cells in all: far
// above what spreadsheet programs let a cell hold (32,767), so that only a crafted file meets
// them, and low enough that the row being read stays a few tens of megabytes at most.
constexpr qsizetype CellTextLimit = 1024 * 1024;
constexpr qsizetype RowTextLimit = 16 * 1024 * 1024;
// The memory the kept shared strings may take in all. The part's own bound is on its XML, where an
// empty string takes five bytes: kept as a text each, such strings would take ten times the part.
constexpr qint64 SharedStringsMemoryLimit = 256 * Megabyte;

// The memory one kept shared string takes: its characters and what a text keeps beside them.
qint64 KeptStringBytes(const QString& text) { return qint64(sizeof(QString)) + 24 + 2 * qint64(text.size()); }

// A row number of the sheet's grid; 0 when the text is not one.
qint64 SheetRow(QStringView digits)
{
  if (digits.isEmpty() || digits.size() > 7)
    return 0;
  qint64 row = 0;
  for (const QChar digit : digits) {
    if (digit < u'0' || digit > u'9')
      return 0;
    row = row * 10 + (digit.unicode() - u'0');
  }
  return row <= SheetRows ? row : 0;
}

// The column index of a cell reference ("AB12" -> 27): capital letters A to Z, then the row's
// digits, inside the sheet's grid; -1 when it is no such reference.
int ColumnOfReference(QStringView reference)
{
  int column = 0;
  qsizetype i = 0;
  for (; i < reference.size() && i < 3 && reference.at(i) >= u'A' && reference.at(i) <= u'Z'; ++i)
    column = column * 26 + (reference.at(i).unicode() - u'A' + 1);
  if (i == 0 || column > SheetColumns || SheetRow(reference.mid(i)) == 0)
    return -1;
  return column - 1;
}

class TWorkbook {
public:
  bool Open(const QString& path, QString& error);
  QList<TSheetEntry> Sheets() const { return FSheets; }
  QuaZip& Zip() { return FZip; }
  QString Path() const { return FPath; }
  bool Date1904() const { return FDate1904; }
  const QStringList& SharedStrings() const { return FSharedStrings; }
  bool IsDateStyle(int style) const { return FDateStyles.contains(style); }
  // Opens a part to stream it; false with the place named when it is missing.
  bool OpenPart(const QString& name, QuaZipFile& part, QString& error);
  // The error of a part's stream, or of the part itself when the zip entry is damaged.
  QString PartError(const QString& part, const TXmlStream& xml, const QuaZipFile& file) const;

private:
  bool ReadSheets(QString& error);
  bool ReadStyles(QString& error);
  bool ReadSharedStrings(QString& error);

  QString FPath;
  QuaZip FZip;
  QList<TSheetEntry> FSheets;
  QStringList FSharedStrings;
  QSet<int> FDateStyles;
  bool FDate1904 = false;
};

QString TWorkbook::PartError(const QString& part, const TXmlStream& xml, const QuaZipFile& file) const
{
  if (file.getZipError() != UNZ_OK)
    return ImportPlaceText(FPath, part, u"the workbook part is damaged"_s);
  const QXmlStreamReader& reader = xml.Xml();
  return ImportPlaceText(FPath,
                         u"%1, line %2, column %3"_s.arg(part).arg(reader.lineNumber()).arg(reader.columnNumber()),
                         reader.errorString());
}

bool TWorkbook::OpenPart(const QString& name, QuaZipFile& part, QString& error)
{
  if (!FZip.setCurrentFile(name) || !part.open(QIODevice::ReadOnly)) {
    error = ImportPlaceText(FPath, name, u"the workbook part cannot be read"_s);
    return false;
  }
  return true;
}

bool TWorkbook::Open(const QString& path, QString& error)
{
  FPath = path;
  FZip.setZipName(path);
  if (!FZip.open(QuaZip::mdUnzip)) {
    error = ImportPlaceText(path, {}, u"the file is not an Excel workbook (not a valid zip archive)"_s);
    return false;
  }
  return ReadSheets(error) && ReadStyles(error) && ReadSharedStrings(error);
}

bool TWorkbook::ReadSheets(QString& error)
{
  const QString relsName = u"xl/_rels/workbook.xml.rels"_s;
  QuaZipFile relsPart(&FZip);
  if (!OpenPart(relsName, relsPart, error))
    return false;
  QHash<QString, QString> targets;
  TXmlStream rels(&relsPart, SmallPartLimit);
  while (!rels.AtEnd()) {
    if (rels.Next() != QXmlStreamReader::StartElement || rels.Xml().name() != u"Relationship")
      continue;
    const QXmlStreamAttributes attributes = rels.Xml().attributes();
    QString target = attributes.value(u"Target"_s).toString();
    target = target.startsWith(u'/') ? target.mid(1) : u"xl/"_s + target;
    targets.insert(attributes.value(u"Id"_s).toString(), target);
  }
  if (rels.HasError()) {
    error = PartError(relsName, rels, relsPart);
    return false;
  }
  const QString workbookName = u"xl/workbook.xml"_s;
  QuaZipFile workbookPart(&FZip);
  if (!OpenPart(workbookName, workbookPart, error))
    return false;
  TXmlStream workbook(&workbookPart, SmallPartLimit);
  while (!workbook.AtEnd()) {
    if (workbook.Next() != QXmlStreamReader::StartElement)
      continue;
    const QXmlStreamAttributes attributes = workbook.Xml().attributes();
    if (workbook.Xml().name() == u"workbookPr") {
      const QStringView value = attributes.value(u"date1904"_s);
      FDate1904 = value == u"1" || value == u"true";
    } else if (workbook.Xml().name() == u"sheet") {
      QString id;
      for (const QXmlStreamAttribute& attribute : attributes)
        if (attribute.name() == u"id")
          id = attribute.value().toString();
      FSheets.append({attributes.value(u"name"_s).toString(), targets.value(id)});
    }
  }
  if (workbook.HasError()) {
    error = PartError(workbookName, workbook, workbookPart);
    return false;
  }
  if (FSheets.isEmpty()) {
    error = ImportPlaceText(FPath, workbookName, u"the workbook has no sheets"_s);
    return false;
  }
  return true;
}

bool TWorkbook::ReadStyles(QString& error)
{
  const QString stylesName = u"xl/styles.xml"_s;
  if (!FZip.setCurrentFile(stylesName))
    return true;
  QuaZipFile stylesPart(&FZip);
  if (!OpenPart(stylesName, stylesPart, error))
    return false;
  QHash<int, QString> codes;
  TXmlStream styles(&stylesPart, SmallPartLimit);
  bool inCellFormats = false;
  int style = 0;
  while (!styles.AtEnd()) {
    const auto token = styles.Next();
    const QStringView name = styles.Xml().name();
    if (token == QXmlStreamReader::EndElement && name == u"cellXfs")
      inCellFormats = false;
    if (token != QXmlStreamReader::StartElement)
      continue;
    const QXmlStreamAttributes attributes = styles.Xml().attributes();
    if (name == u"numFmt") {
      codes.insert(attributes.value(u"numFmtId"_s).toInt(), attributes.value(u"formatCode"_s).toString());
    } else if (name == u"cellXfs") {
      inCellFormats = true;
    } else if (inCellFormats && name == u"xf") {
      const int id = attributes.value(u"numFmtId"_s).toInt();
      if (IsDateFormat(id, codes.value(id)))
        FDateStyles.insert(style);
      ++style;
    }
  }
  if (styles.HasError()) {
    error = PartError(stylesName, styles, stylesPart);
    return false;
  }
  return true;
}

bool TWorkbook::ReadSharedStrings(QString& error)
{
  const QString stringsName = u"xl/sharedStrings.xml"_s;
  if (!FZip.setCurrentFile(stringsName))
    return true;
  QuaZipFile part(&FZip);
  if (!OpenPart(stringsName, part, error))
    return false;
  TXmlStream strings(&part, SharedStringsLimit);
  strings.SetTextLimit(CellTextLimit);
  QString item;
  bool phonetic = false;
  qint64 kept = 0;
  while (!strings.AtEnd()) {
    const auto token = strings.Next();
    const QStringView name = strings.Xml().name();
    if (token == QXmlStreamReader::StartElement) {
      if (name == u"si")
        item.clear();
      else if (name == u"rPh")
        phonetic = true;
      else if (name == u"t" && !phonetic)
        item += strings.ElementText();
      if (strings.TextTooLong() || item.size() > CellTextLimit) {
        error = ImportPlaceText(FPath, u"%1, shared string %2"_s.arg(stringsName).arg(FSharedStrings.size()),
                                u"the text is longer than %1 characters"_s.arg(CellTextLimit));
        return false;
      }
    } else if (token == QXmlStreamReader::EndElement) {
      if (name == u"si") {
        kept += KeptStringBytes(item);
        if (kept > SharedStringsMemoryLimit) {
          error = ImportPlaceText(
            FPath, u"%1, shared string %2"_s.arg(stringsName).arg(FSharedStrings.size()),
            u"the workbook's shared strings take more than %1 MB of memory"_s.arg(SharedStringsMemoryLimit / Megabyte));
          return false;
        }
        FSharedStrings.append(item);
      } else if (name == u"rPh")
        phonetic = false;
    }
  }
  if (strings.HasError()) {
    error = PartError(stringsName, strings, part);
    return false;
  }
  return true;
}

class TWorkbookReader final : public TImportTableReader {
public:
  bool Open(const QString& path, const QString& sheet, QString& error);
  QStringList FieldNames() const override { return FFields; }
  TNext Next(TImportRecord& record) override;
  qint64 Position() const override { return FPart ? FPart->pos() : 0; }
  qint64 Size() const override { return FPart ? FPart->usize() : 0; }

private:
  // A row's cells that hold something, with their columns, in the sheet's order.
  using TCells = QList<std::pair<int, QVariant>>;
  // The next row's cells; false at the sheet's end or on an error (FError set).
  bool ReadRow(qint64& number, TCells& cells);
  // The column of the cell the stream stands on (its reference, else the one after the last);
  // -1 with the stream's error raised when it lies outside the sheet's grid.
  int CellColumn(int nextColumn);
  QVariant CellValue(const QString& type, int style, const QString& text) const;
  // The place of a cell (the sheet's part, its row and column) with what is wrong there.
  QString CellPlaceText(qint64 row, int column, const QString& what) const;

  TWorkbook FBook;
  QString FPartName;
  std::unique_ptr<QuaZipFile> FPart;
  TXmlStream FXml;
  // The number of the row read last (a row without its own number follows it).
  qint64 FLastRow = 0;
  QStringList FFields;
};

QVariant TWorkbookReader::CellValue(const QString& type, int style, const QString& text) const
{
  if (type == u"s") {
    const qsizetype index = text.toLongLong();
    return index >= 0 && index < FBook.SharedStrings().size() ? QVariant(FBook.SharedStrings().at(index)) : QVariant();
  }
  if (type == u"str" || type == u"inlineStr" || type == u"e")
    return text;
  if (type == u"b")
    return text == u"1";
  if (text.isEmpty())
    return {};
  bool ok = false;
  const double number = text.toDouble(&ok);
  if (!ok)
    return text;
  if (FBook.IsDateStyle(style)) {
    const QDateTime moment = SpreadsheetDateTime(number, FBook.Date1904());
    return moment.time() == QTime(0, 0) ? QVariant(moment.date()) : QVariant(moment);
  }
  if (number == std::floor(number) && std::fabs(number) < 9007199254740992.0)
    return qint64(number);
  return number;
}

QString TWorkbookReader::CellPlaceText(qint64 row, int column, const QString& what) const
{
  return ImportPlaceText(FBook.Path(), u"%1, row %2, column %3"_s.arg(FPartName).arg(row).arg(column + 1), what);
}

int TWorkbookReader::CellColumn(int nextColumn)
{
  const QXmlStreamAttributes attributes = FXml.Xml().attributes();
  const QStringView reference = attributes.value(u"r"_s);
  const int column = reference.isEmpty() ? nextColumn : ColumnOfReference(reference);
  if (column < 0)
    FXml.RaiseError(u"the cell reference \"%1\" is not in the sheet's grid"_s.arg(reference));
  else if (column >= SheetColumns)
    FXml.RaiseError(u"the row has more than %1 columns"_s.arg(SheetColumns));
  return column < SheetColumns ? column : -1;
}

bool TWorkbookReader::ReadRow(qint64& number, TCells& cells)
{
  while (!FXml.AtEnd()) {
    if (FXml.Next() != QXmlStreamReader::StartElement || FXml.Xml().name() != u"row")
      continue;
    const qint64 given = FXml.Xml().attributes().value(u"r"_s).toLongLong();
    number = given > 0 ? given : FLastRow + 1;
    FLastRow = number;
    cells.clear();
    int nextColumn = 0;
    qsizetype rowText = 0;
    while (FXml.NextStartElement()) {
      if (FXml.Xml().name() != u"c") {
        FXml.SkipElement();
        continue;
      }
      const int at = CellColumn(nextColumn);
      if (at < 0)
        break;
      const QXmlStreamAttributes attributes = FXml.Xml().attributes();
      const QString type = attributes.value(u"t"_s).toString();
      const int style = attributes.value(u"s"_s).toInt();
      QString text;
      while (FXml.NextStartElement()) {
        if (FXml.Xml().name() == u"v" || FXml.Xml().name() == u"is")
          text = FXml.ElementText();
        else
          FXml.SkipElement();
      }
      if (FXml.TextTooLong()) {
        FError = CellPlaceText(number, at, u"the cell's text is longer than %1 characters"_s.arg(CellTextLimit));
        return false;
      }
      cells.append({at, CellValue(type, style, text)});
      // A shared string's cell shares the one text the workbook keeps.
      rowText += text.size();
      if (rowText > RowTextLimit) {
        FError = CellPlaceText(number, at, u"the row's texts are longer than %1 characters in all"_s.arg(RowTextLimit));
        return false;
      }
      nextColumn = at + 1;
    }
    if (!FXml.HasError())
      return true;
  }
  if (FXml.HasError())
    FError = FBook.PartError(FPartName, FXml, *FPart);
  return false;
}

bool TWorkbookReader::Open(const QString& path, const QString& sheet, QString& error)
{
  if (!FBook.Open(path, error))
    return false;
  const QList<TSheetEntry> sheets = FBook.Sheets();
  auto entry = std::find_if(sheets.cbegin(), sheets.cend(),
                            [&](const TSheetEntry& item) { return sheet.isEmpty() || item.Name == sheet; });
  if (entry == sheets.cend()) {
    error = ImportPlaceText(path, {}, u"the workbook has no sheet \"%1\""_s.arg(sheet));
    return false;
  }
  FPartName = entry->Part;
  FPart = std::make_unique<QuaZipFile>(&FBook.Zip());
  if (!FBook.Zip().setCurrentFile(FPartName) || !FPart->open(QIODevice::ReadOnly)) {
    error = ImportPlaceText(path, FPartName, u"the sheet cannot be read"_s);
    return false;
  }
  FXml.SetDevice(FPart.get(), SheetLimit);
  FXml.SetTextLimit(CellTextLimit);
  qint64 number = 0;
  TCells names;
  if (!ReadRow(number, names)) {
    error = FError.isEmpty() ? ImportPlaceText(path, entry->Name, u"the sheet is empty"_s) : FError;
    return false;
  }
  int columns = 0;
  for (const auto& cell : std::as_const(names))
    columns = qMax(columns, cell.first + 1);
  QStringList texts(columns);
  for (const auto& [column, name] : std::as_const(names))
    texts[column] = name.toString();
  FFields = UniqueFieldNames(texts);
  return true;
}

TImportTableReader::TNext TWorkbookReader::Next(TImportRecord& record)
{
  TCells cells;
  qint64 number = 0;
  if (!ReadRow(number, cells))
    return FError.isEmpty() ? End : Failed;
  record.Number = number;
  record.Problem.clear();
  record.Values = QVariantList(FFields.size());
  int outside = -1;
  for (const auto& [column, value] : std::as_const(cells)) {
    if (column < FFields.size())
      record.Values[column] = value;
    else if (value.isValid() && (outside < 0 || column < outside))
      outside = column;
  }
  if (outside >= 0)
    record.Problem =
      u"the row has a value in column %1, the table has %2 fields"_s.arg(outside + 1).arg(FFields.size());
  return Record;
}

} // namespace

std::unique_ptr<TImportTableReader> OpenWorkbookReader(const QString& path, const QString& sheet, QString& error)
{
  auto reader = std::make_unique<TWorkbookReader>();
  if (!reader->Open(path, sheet, error))
    return nullptr;
  return reader;
}

bool WorkbookSheets(const QString& path, QStringList& sheets, QString& error)
{
  TWorkbook book;
  if (!book.Open(path, error))
    return false;
  for (const TSheetEntry& sheet : book.Sheets())
    sheets.append(sheet.Name);
  return true;
}

} // namespace ImportFormats
