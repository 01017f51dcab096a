// Paradox tables (.db) through pxlib, record by record. Texts are decoded in the code page the
// table's header names (Windows-1252 when it names none); dates, times and timestamps come as
// Qt's values, numbers as numbers, empty fields and BLOb fields (kept in a .mb file beside the
// table) as nothing.
#include "ImportFormatReaders.h"

#include "CodePageConversion.h"

// pxlib's header declares its C functions without C linkage of its own.
extern "C" {
#include <paradox.h>
}

#include <QDate>
#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;
using namespace Engine;

namespace ImportFormats {

namespace {

// The serial day number of 1 January of the year 1, from which Paradox counts its dates.
constexpr long ParadoxDayZero = 1721425;
constexpr double MillisecondsPerDay = 86400000.0;

QDate ParadoxDate(long days)
{
  int year = 0;
  int month = 0;
  int day = 0;
  PX_SdnToGregorian(days + ParadoxDayZero, &year, &month, &day);
  return QDate(year, month, day);
}

// pxlib's errors go nowhere: a file it cannot read is told by the reader's own words.
void SilentError(pxdoc_t*, int, const char*, void*) {}
void* Allocate(pxdoc_t*, size_t size, const char*) { return std::calloc(1, size); }
void* Reallocate(pxdoc_t*, void* memory, size_t size, const char*) { return std::realloc(memory, size); }
void Release(pxdoc_t*, void* memory) { std::free(memory); }

class TParadoxReader final : public TImportTableReader {
public:
  ~TParadoxReader() override
  {
    if (FOpened)
      PX_close(FDoc);
    if (FDoc)
      PX_delete(FDoc);
    if (FFile)
      std::fclose(FFile);
  }
  bool Open(const QString& path, QString& error);
  QStringList FieldNames() const override { return FFields; }
  TNext Next(TImportRecord& record) override;
  qint64 Position() const override { return FRecord; }
  qint64 Size() const override { return FCount; }

private:
  QVariant FieldValue(char* data, const pxfield_t& field) const;

  QString FPath;
  // Opened for reading only: pxlib's own opening asks for writing too.
  FILE* FFile = nullptr;
  pxdoc_t* FDoc = nullptr;
  bool FOpened = false;
  int FCodePage = 1252;
  int FCount = 0;
  int FRecord = 0;
  QStringList FFields;
  QList<pxfield_t> FFieldInfos;
  QByteArray FBuffer;
};

bool TParadoxReader::Open(const QString& path, QString& error)
{
  FPath = path;
  FFile = std::fopen(QFile::encodeName(path).constData(), "rb");
  FDoc = FFile ? PX_new2(SilentError, Allocate, Reallocate, Release) : nullptr;
  FOpened = FDoc && PX_open_fp(FDoc, FFile) >= 0;
  if (!FOpened) {
    error = ImportPlaceText(path, {}, u"the file is not a readable Paradox table"_s);
    return false;
  }
  const pxhead_t* head = FDoc->px_head;
  if (head->px_doscodepage > 0)
    FCodePage = head->px_doscodepage;
  FCount = PX_get_num_records(FDoc);
  const int fields = PX_get_num_fields(FDoc);
  const pxfield_t* field = PX_get_fields(FDoc);
  if (FCount < 0 || fields <= 0 || !field || head->px_recordsize <= 0) {
    error = ImportPlaceText(path, {}, u"the table holds no fields"_s);
    return false;
  }
  int width = 0;
  QStringList names;
  for (int i = 0; i < fields; ++i) {
    names.append(BytesToString(QByteArray(field[i].px_fname), FCodePage));
    FFieldInfos.append(field[i]);
    width += field[i].px_flen;
  }
  if (width > head->px_recordsize) {
    error = ImportPlaceText(path, {}, u"the table's fields do not fit in its records"_s);
    return false;
  }
  FBuffer.resize(head->px_recordsize);
  FFields = UniqueFieldNames(names);
  return true;
}

// A field's bytes in the record; an empty field is all zero bytes, whatever its type.
QVariant TParadoxReader::FieldValue(char* data, const pxfield_t& field) const
{
  if (std::all_of(data, data + field.px_flen, [](char byte) { return byte == 0; }))
    return {};
  switch (field.px_ftype) {
  case pxfShort: {
    short value = 0;
    return PX_get_data_short(FDoc, data, field.px_flen, &value) > 0 ? QVariant(qint64(value)) : QVariant();
  }
  case pxfLong:
  case pxfAutoInc:
  case pxfDate:
  case pxfTime: {
    long value = 0;
    if (PX_get_data_long(FDoc, data, field.px_flen, &value) <= 0)
      return {};
    if (field.px_ftype == pxfDate)
      return ParadoxDate(value);
    if (field.px_ftype == pxfTime)
      return QTime::fromMSecsSinceStartOfDay(int(value));
    return qint64(value);
  }
  case pxfCurrency:
  case pxfNumber:
  case pxfTimestamp: {
    double value = 0;
    if (PX_get_data_double(FDoc, data, field.px_flen, &value) <= 0)
      return {};
    if (field.px_ftype != pxfTimestamp)
      return value;
    const long days = long(value / MillisecondsPerDay);
    return QDateTime(ParadoxDate(days), QTime(0, 0)).addMSecs(qint64(value - double(days) * MillisecondsPerDay));
  }
  case pxfLogical: {
    char value = 0;
    return PX_get_data_byte(FDoc, data, field.px_flen, &value) > 0 ? QVariant(value != 0) : QVariant();
  }
  case pxfAlpha: {
    const QByteArray text(data, qstrnlen(data, uint(field.px_flen)));
    return text.isEmpty() ? QVariant() : QVariant(BytesToString(text, FCodePage));
  }
  case pxfBCD: {
    char* value = nullptr;
    if (PX_get_data_bcd(FDoc, reinterpret_cast<unsigned char*>(data), field.px_fdc, &value) <= 0 || !value)
      return {};
    const QString number = QString::fromLatin1(value);
    FDoc->free(FDoc, value);
    return number;
  }
  case pxfBytes:
    return QByteArray(data, field.px_flen);
  default:
    // BLOb and memo fields keep their data in a .mb file of their own, which is not read.
    return {};
  }
}

TImportTableReader::TNext TParadoxReader::Next(TImportRecord& record)
{
  if (FRecord >= FCount)
    return End;
  if (!PX_get_record(FDoc, FRecord, FBuffer.data()))
    return Fail(ImportPlaceText(FPath, u"record %1"_s.arg(FRecord + 1), u"the record cannot be read"_s));
  record.Values.clear();
  int offset = 0;
  for (const pxfield_t& field : std::as_const(FFieldInfos)) {
    record.Values.append(FieldValue(FBuffer.data() + offset, field));
    offset += field.px_flen;
  }
  record.Problem.clear();
  record.Number = ++FRecord;
  return Record;
}

} // namespace

std::unique_ptr<TImportTableReader> OpenParadoxReader(const QString& path, QString& error)
{
  auto reader = std::make_unique<TParadoxReader>();
  if (!reader->Open(path, error))
    return nullptr;
  return reader;
}

} // namespace ImportFormats
