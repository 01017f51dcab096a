// .xlsx workbooks: a zip of XML parts read through QuaZip. The sheet's rows stream from its zip
// entry; the shared strings and the date formats are read whole first (a workbook keeps them in
// one part each). The first row holds the field names.
#include "ImportFormatReaders.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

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

// The column index of a cell reference ("AB12" -> 27); -1 when it has no letters.
int ColumnOfReference(QStringView reference)
{
  int column = 0;
  qsizetype i = 0;
  for (; i < reference.size() && reference.at(i).isLetter(); ++i)
    column = column * 26 + (reference.at(i).toUpper().unicode() - u'A' + 1);
  return i == 0 ? -1 : column - 1;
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
  // The whole of a small part; false with the place named when it is missing or broken.
  bool ReadPart(const QString& name, QByteArray& bytes, QString& error);
  QString PartError(const QString& part, const QXmlStreamReader& xml) const;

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

QString TWorkbook::PartError(const QString& part, const QXmlStreamReader& xml) const
{
  return ImportPlaceText(FPath, u"%1, line %2, column %3"_s.arg(part).arg(xml.lineNumber()).arg(xml.columnNumber()),
                         xml.errorString());
}

bool TWorkbook::ReadPart(const QString& name, QByteArray& bytes, QString& error)
{
  QuaZipFile part(&FZip);
  if (!FZip.setCurrentFile(name) || !part.open(QIODevice::ReadOnly)) {
    error = ImportPlaceText(FPath, name, u"the workbook part cannot be read"_s);
    return false;
  }
  bytes = part.readAll();
  if (part.getZipError() != UNZ_OK) {
    error = ImportPlaceText(FPath, name, u"the workbook part is damaged"_s);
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
  QByteArray bytes;
  if (!ReadPart(u"xl/_rels/workbook.xml.rels"_s, bytes, error))
    return false;
  QHash<QString, QString> targets;
  QXmlStreamReader rels(bytes);
  while (!rels.atEnd()) {
    if (rels.readNext() != QXmlStreamReader::StartElement || rels.name() != u"Relationship")
      continue;
    QString target = rels.attributes().value(u"Target"_s).toString();
    target = target.startsWith(u'/') ? target.mid(1) : u"xl/"_s + target;
    targets.insert(rels.attributes().value(u"Id"_s).toString(), target);
  }
  if (rels.hasError()) {
    error = PartError(u"xl/_rels/workbook.xml.rels"_s, rels);
    return false;
  }
  if (!ReadPart(u"xl/workbook.xml"_s, bytes, error))
    return false;
  QXmlStreamReader workbook(bytes);
  while (!workbook.atEnd()) {
    if (workbook.readNext() != QXmlStreamReader::StartElement)
      continue;
    const QXmlStreamAttributes attributes = workbook.attributes();
    if (workbook.name() == u"workbookPr") {
      const QStringView value = attributes.value(u"date1904"_s);
      FDate1904 = value == u"1" || value == u"true";
    } else if (workbook.name() == u"sheet") {
      QString id;
      for (const QXmlStreamAttribute& attribute : attributes)
        if (attribute.name() == u"id")
          id = attribute.value().toString();
      FSheets.append({attributes.value(u"name"_s).toString(), targets.value(id)});
    }
  }
  if (workbook.hasError()) {
    error = PartError(u"xl/workbook.xml"_s, workbook);
    return false;
  }
  return true;
}

bool TWorkbook::ReadStyles(QString& error)
{
  if (!FZip.setCurrentFile(u"xl/styles.xml"_s))
    return true;
  QByteArray bytes;
  if (!ReadPart(u"xl/styles.xml"_s, bytes, error))
    return false;
  QHash<int, QString> codes;
  QXmlStreamReader styles(bytes);
  bool inCellFormats = false;
  int style = 0;
  while (!styles.atEnd()) {
    const auto token = styles.readNext();
    if (token == QXmlStreamReader::EndElement && styles.name() == u"cellXfs")
      inCellFormats = false;
    if (token != QXmlStreamReader::StartElement)
      continue;
    const QXmlStreamAttributes attributes = styles.attributes();
    if (styles.name() == u"numFmt") {
      codes.insert(attributes.value(u"numFmtId"_s).toInt(), attributes.value(u"formatCode"_s).toString());
    } else if (styles.name() == u"cellXfs") {
      inCellFormats = true;
    } else if (inCellFormats && styles.name() == u"xf") {
      const int id = attributes.value(u"numFmtId"_s).toInt();
      if (IsDateFormat(id, codes.value(id)))
        FDateStyles.insert(style);
      ++style;
    }
  }
  if (styles.hasError()) {
    error = PartError(u"xl/styles.xml"_s, styles);
    return false;
  }
  return true;
}

bool TWorkbook::ReadSharedStrings(QString& error)
{
  if (!FZip.setCurrentFile(u"xl/sharedStrings.xml"_s))
    return true;
  QuaZipFile part(&FZip);
  if (!part.open(QIODevice::ReadOnly)) {
    error = ImportPlaceText(FPath, u"xl/sharedStrings.xml"_s, u"the workbook part cannot be read"_s);
    return false;
  }
  QXmlStreamReader strings(&part);
  QString item;
  bool phonetic = false;
  while (!strings.atEnd()) {
    const auto token = strings.readNext();
    if (token == QXmlStreamReader::StartElement) {
      if (strings.name() == u"si")
        item.clear();
      else if (strings.name() == u"rPh")
        phonetic = true;
      else if (strings.name() == u"t" && !phonetic)
        item += strings.readElementText();
    } else if (token == QXmlStreamReader::EndElement) {
      if (strings.name() == u"si")
        FSharedStrings.append(item);
      else if (strings.name() == u"rPh")
        phonetic = false;
    }
  }
  if (strings.hasError()) {
    error = PartError(u"xl/sharedStrings.xml"_s, strings);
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
  // The next row's values by column; false at the sheet's end or on an error (FError set).
  bool ReadRow(qint64& number, QVariantList& values);
  QVariant CellValue(const QString& type, int style, const QString& text) const;

  TWorkbook FBook;
  QString FPartName;
  std::unique_ptr<QuaZipFile> FPart;
  QXmlStreamReader FXml;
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

bool TWorkbookReader::ReadRow(qint64& number, QVariantList& values)
{
  while (!FXml.atEnd()) {
    if (FXml.readNext() != QXmlStreamReader::StartElement || FXml.name() != u"row")
      continue;
    number = FXml.attributes().value(u"r"_s).toLongLong();
    values.clear();
    int nextColumn = 0;
    while (FXml.readNextStartElement()) {
      if (FXml.name() != u"c") {
        FXml.skipCurrentElement();
        continue;
      }
      const QXmlStreamAttributes attributes = FXml.attributes();
      const int column = ColumnOfReference(attributes.value(u"r"_s));
      const int at = column >= 0 ? column : nextColumn;
      const QString type = attributes.value(u"t"_s).toString();
      const int style = attributes.value(u"s"_s).toInt();
      QString text;
      while (FXml.readNextStartElement()) {
        if (FXml.name() == u"v" || FXml.name() == u"is")
          text = FXml.readElementText(QXmlStreamReader::IncludeChildElements);
        else
          FXml.skipCurrentElement();
      }
      if (at >= values.size())
        values.resize(at + 1);
      values[at] = CellValue(type, style, text);
      nextColumn = at + 1;
    }
    if (!FXml.hasError())
      return true;
  }
  if (FXml.hasError())
    FError = FBook.PartError(FPartName, FXml);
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
  FXml.setDevice(FPart.get());
  qint64 number = 0;
  QVariantList names;
  if (!ReadRow(number, names)) {
    error = FError.isEmpty() ? ImportPlaceText(path, entry->Name, u"the sheet is empty"_s) : FError;
    return false;
  }
  QStringList texts;
  for (const QVariant& name : names)
    texts.append(name.toString());
  FFields = UniqueFieldNames(texts);
  return true;
}

TImportTableReader::TNext TWorkbookReader::Next(TImportRecord& record)
{
  QVariantList values;
  qint64 number = 0;
  if (!ReadRow(number, values))
    return FError.isEmpty() ? End : Failed;
  record.Number = number;
  record.Problem.clear();
  for (qsizetype i = FFields.size(); i < values.size(); ++i)
    if (values.at(i).isValid()) {
      record.Problem = u"the row has a value in column %1, the table has %2 fields"_s.arg(i + 1).arg(FFields.size());
      break;
    }
  values.resize(FFields.size());
  record.Values = values;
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
