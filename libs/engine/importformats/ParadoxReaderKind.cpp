// Paradox tables (.db) through pxlib, record by record, in the import reader process
// (ImportReaderProtocol.h): pxlib walks a table's blocks in code of its own, which a damaged file
// can hold in a loop. Texts are decoded in the code page the table's header names (Windows-1252
// when it names none); dates, times and timestamps come as Qt's values, numbers as numbers, empty
// fields and BLOb fields (kept in a .mb file beside the table) as nothing.
#include "ImportReaderProtocol.h"

#include "CodePageConversion.h"

// pxlib's header declares its C functions without C linkage of its own.
extern "C" {
#include <paradox.h>
}

#include <QDate>
#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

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

// An open table: its file, pxlib's document and what is read of its header.
class TParadoxTable {
public:
  ~TParadoxTable()
  {
    if (FOpened)
      PX_close(FDoc);
    if (FDoc)
      PX_delete(FDoc);
    if (FFile)
      std::fclose(FFile);
  }
  // Opens the table and writes its row count and field names; the exit status when it cannot.
  bool Open(const char* path, int& status);
  // Writes every record, then the end; the process's exit status.
  int WriteRecords();

private:
  QVariant FieldValue(char* data, const pxfield_t& field) const;

  // Opened for reading only: pxlib's own opening asks for writing too.
  FILE* FFile = nullptr;
  pxdoc_t* FDoc = nullptr;
  bool FOpened = false;
  int FCodePage = 1252;
  int FCount = 0;
  QList<pxfield_t> FFieldInfos;
  QByteArray FBuffer;
};

bool TParadoxTable::Open(const char* path, int& status)
{
  FFile = std::fopen(path, "rb");
  FDoc = FFile ? PX_new2(SilentError, Allocate, Reallocate, Release) : nullptr;
  FOpened = FDoc && PX_open_fp(FDoc, FFile) >= 0;
  if (!FOpened) {
    status = Refuse({}, u"the file is not a readable Paradox table"_s);
    return false;
  }
  const pxhead_t* head = FDoc->px_head;
  if (head->px_doscodepage > 0)
    FCodePage = head->px_doscodepage;
  FCount = PX_get_num_records(FDoc);
  const int fields = PX_get_num_fields(FDoc);
  const pxfield_t* field = PX_get_fields(FDoc);
  if (FCount < 0 || fields <= 0 || !field || head->px_recordsize <= 0) {
    status = Refuse({}, u"the table holds no fields"_s);
    return false;
  }
  int width = 0;
  QVariantList names;
  for (int i = 0; i < fields; ++i) {
    names.append(BytesToString(QByteArray(field[i].px_fname), FCodePage));
    FFieldInfos.append(field[i]);
    width += field[i].px_flen;
  }
  if (width > head->px_recordsize) {
    status = Refuse({}, u"the table's fields do not fit in its records"_s);
    return false;
  }
  FBuffer.resize(head->px_recordsize);
  if (!WriteFrame(FrameRowCount, qint64(FCount)) || !WriteFrame(FrameRow, names)) {
    status = 1;
    return false;
  }
  return true;
}

// A field's bytes in the record; an empty field is all zero bytes, whatever its type.
QVariant TParadoxTable::FieldValue(char* data, const pxfield_t& field) const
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

int TParadoxTable::WriteRecords()
{
  for (int number = 0; number < FCount; ++number) {
    if (!PX_get_record(FDoc, number, FBuffer.data()))
      return Refuse(u"record %1"_s.arg(number + 1), u"the record cannot be read"_s);
    QVariantList values;
    int offset = 0;
    for (const pxfield_t& field : std::as_const(FFieldInfos)) {
      values.append(FieldValue(FBuffer.data() + offset, field));
      offset += field.px_flen;
    }
    if (!WriteFrame(FrameRow, values))
      return 1;
  }
  return WriteFrame(FrameEnd, {}) ? 0 : 1;
}

} // namespace

int WriteParadoxAnswer(const char* path)
{
  TParadoxTable table;
  int status = 0;
  return table.Open(path, status) ? table.WriteRecords() : status;
}

} // namespace ImportFormats
