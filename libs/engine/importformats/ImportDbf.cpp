// dBase tables through shapelib, record by record. Texts are decoded in the table's code page:
// the one its .cpg file or its language driver byte names, else UTF-8 when the bytes are UTF-8
// and Windows-1252 when they are not. The header is held to the file it describes: its record
// count to the records the file has room for, its fields to the record's width.
#include "ImportFormatReaders.h"

#include "CodePageConversion.h"

#include <shapefil.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;
using namespace Engine;

namespace ImportFormats {

namespace {

// The code page of shapelib's description ("LDID/87", or a .cpg file's text); 0 when unknown.
int DbfCodePage(const char* description)
{
  // A missing description becomes an empty text, and both give 0, the mark DecodeText takes as
  // "unknown".
  const QString text = QString::fromLatin1(description ? description : "").trimmed();
  if (text.isEmpty())
    return 0;
  if (text.startsWith(u"LDID/"_s)) {
    static constexpr std::pair<int, int> Drivers[] = {
      {0x01, 437},  {0x02, 850},  {0x03, 1252}, {0x04, 10000}, {0x13, 932}, {0x26, 866}, {0x4D, 936},
      {0x4E, 949},  {0x4F, 950},  {0x57, 1252}, {0x58, 1252},  {0x59, 1252}, {0x64, 852}, {0x65, 866},
      {0x7D, 1255}, {0x7E, 1256}, {0xC8, 1250}, {0xC9, 1251},  {0xCA, 1254}, {0xCB, 1253}};
    // The number after the five characters of "LDID/" is decimal while the table is in hex:
    // "LDID/87" gives 87, which is 0x57, so code page 1252. A driver missing from the table, or
    // text that is no number (toInt gives 0), ends as unknown.
    const int driver = text.mid(5).toInt();
    for (const auto& [id, codePage] : Drivers)
      if (id == driver)
        return codePage;
    return 0;
  }
  if (text.compare(u"UTF-8"_s, Qt::CaseInsensitive) == 0 || text.compare(u"UTF8"_s, Qt::CaseInsensitive) == 0)
    return CP_UTF8;
  // This has to come before the trailing digits are looked at, which would read "ISO 8859-1" as
  // code page 1.
  if (text.startsWith(u"ISO"_s, Qt::CaseInsensitive) && text.endsWith(u"8859-1"_s))
    return 28591;
  // Other descriptions count by the digits they end in, so both "1251" and "CP1251" give 1251.
  static const QRegularExpression number(u"(\\d+)$"_s);
  const QRegularExpressionMatch match = number.match(text);
  return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// A known code page is applied as it is; only 0 leads to the guess. QString::fromUtf8 puts U+FFFD
// where bytes are not UTF-8, so a lone byte E9 fails the test and is read as Windows-1252 "é".
QString DecodeText(const QByteArray& bytes, int codePage)
{
  if (codePage)
    return BytesToString(bytes, codePage);
  const QString utf8 = QString::fromUtf8(bytes);
  return utf8.contains(QChar::ReplacementCharacter) ? BytesToString(bytes, 1252) : utf8;
}

class TDbfReader final : public TImportTableReader {
public:
  // Open can fail after shapelib has opened the file, so the handle is closed here and not on each
  // of Open's error paths.
  ~TDbfReader() override
  {
    if (FDbf)
      DBFClose(FDbf);
  }
  bool Open(const QString& path, bool readDeleted, QString& error);
  QStringList FieldNames() const override { return FFields; }
  TNext Next(TImportRecord& record) override;
  qint64 Position() const override { return FRecord; }
  qint64 Size() const override { return FCount; }

private:
  QVariant FieldValue(int record, int field) const;
  // Why the header does not fit the file; empty when it does.
  QString HeaderFault(const QString& path) const;

  QString FPath;
  DBFHandle FDbf = nullptr;
  bool FReadDeleted = false;
  int FCodePage = 0;
  int FCount = 0;
  // The index from 0 of the next record to look at, which is also the number from 1 of the last
  // one handed out. Skipped deleted records move it too.
  int FRecord = 0;
  QStringList FFields;
  // FTypes and FDecimals run parallel to FFields: FieldValue looks both up by the field's index.
  QList<char> FTypes;
  QList<int> FDecimals;
};

QString TDbfReader::HeaderFault(const QString& path) const
{
  // A record length of zero must be refused here, as the room below is divided by it.
  if (FDbf->nRecordLength <= 0 || FDbf->nRecords < 0)
    return u"the table's header is damaged"_s;
  for (int i = 0; i < FDbf->nFields; ++i)
    if (FDbf->panFieldSize[i] < 0 || FDbf->panFieldOffset[i] < 0 ||
        FDbf->panFieldOffset[i] + FDbf->panFieldSize[i] > FDbf->nRecordLength)
      return u"the field %1 does not fit in the table's records"_s.arg(i + 1);
  // Only whole records count: a file of 1000 bytes with a header of 200 and records of 50 has room
  // for 16, so a header naming 17 is refused. A header longer than the file makes the room
  // negative, which qMax turns into 0.
  const qint64 room = (QFileInfo(path).size() - FDbf->nHeaderLength) / FDbf->nRecordLength;
  if (FDbf->nRecords > qMax<qint64>(room, 0))
    return u"the table names %1 records, the file holds %2"_s.arg(FDbf->nRecords).arg(qMax<qint64>(room, 0));
  return {};
}

bool TDbfReader::Open(const QString& path, bool readDeleted, QString& error)
{
  FPath = path;
  FReadDeleted = readDeleted;
  FDbf = DBFOpen(QFile::encodeName(path).constData(), "rb");
  if (!FDbf) {
    error = ImportPlaceText(path, {}, u"the file is not a readable dBase table"_s);
    return false;
  }
  // The check comes before the record count and the fields are taken over, so Next only ever walks
  // records that the file's size covers.
  const QString fault = HeaderFault(path);
  if (!fault.isEmpty()) {
    error = ImportPlaceText(path, {}, fault);
    return false;
  }
  // The code page must be known before the loop below, which decodes the field names with it.
  FCodePage = DbfCodePage(DBFGetCodePage(FDbf));
  FCount = DBFGetRecordCount(FDbf);
  const int fields = DBFGetFieldCount(FDbf);
  QStringList names;
  for (int i = 0; i < fields; ++i) {
    char name[XBASE_FLDNAME_LEN_READ + 1] = {};
    int width = 0;
    int decimals = 0;
    DBFGetFieldInfo(FDbf, i, name, &width, &decimals);
    names.append(DecodeText(QByteArray(name), FCodePage));
    FTypes.append(DBFGetNativeFieldType(FDbf, i));
    FDecimals.append(decimals);
  }
  FFields = UniqueFieldNames(names);
  if (FFields.isEmpty()) {
    error = ImportPlaceText(path, {}, u"the table holds no fields"_s);
    return false;
  }
  return true;
}

QVariant TDbfReader::FieldValue(int record, int field) const
{
  if (DBFIsAttributeNULL(FDbf, record, field))
    return {};
  // The bytes are copied at once because shapelib reuses its buffer at the next read. Trimming
  // takes off the blanks that pad a value to its field's width.
  const QByteArray raw = QByteArray(DBFReadStringAttribute(FDbf, record, field)).trimmed();
  switch (FTypes.at(field)) {
  case 'N':
  case 'F':
    // A field without decimals gives a whole number where it can: "42" becomes the integer 42.
    // Digits beyond 64 bits fail toLongLong and go on to the double below, as do fields with
    // decimals.
    if (FDecimals.at(field) == 0) {
      bool ok = false;
      const qint64 value = raw.toLongLong(&ok);
      if (ok)
        return value;
    }
    return raw.toDouble();
  case 'L':
    return raw == "T" || raw == "t" || raw == "Y" || raw == "y";
  case 'D':
    return QDate::fromString(QString::fromLatin1(raw), u"yyyyMMdd"_s);
  default:
    return DecodeText(raw, FCodePage);
  }
}

TImportTableReader::TNext TDbfReader::Next(TImportRecord& record)
{
  // The first byte of a dBase record is its deletion mark, "*" for a deleted one. Such records are
  // passed over unless they were asked for, and the loop may run to the end of the table that way.
  for (; FRecord < FCount; ++FRecord) {
    const char* tuple = DBFReadTuple(FDbf, FRecord);
    if (!tuple)
      return Fail(ImportPlaceText(FPath, u"record %1"_s.arg(FRecord + 1), u"the record cannot be read"_s));
    if (FReadDeleted || tuple[0] != '*')
      break;
  }
  if (FRecord >= FCount)
    return End;
  record.Values.clear();
  for (int field = 0; field < FFields.size(); ++field)
    record.Values.append(FieldValue(FRecord, field));
  record.Problem.clear();
  // The increment moves past the record and numbers it from 1 in one step. Skipped records keep
  // their numbers: with the second of three deleted, the caller sees 1 and 3.
  record.Number = ++FRecord;
  return Record;
}

} // namespace

std::unique_ptr<TImportTableReader> OpenDbfReader(const QString& path, bool readDeleted, QString& error)
{
  auto reader = std::make_unique<TDbfReader>();
  if (!reader->Open(path, readDeleted, error))
    return nullptr;
  return reader;
}

} // namespace ImportFormats
