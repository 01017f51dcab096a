// deverir-import-reader: reads an .xls workbook through libfreexl, a Paradox table through pxlib
// (ParadoxReaderKind.cpp) or an MS Access database through mdbtools (AccessReaderKind.cpp), in a
// process of its own and writes what it holds as frames
// (ImportReaderProtocol.h). Its memory is bounded, so that a damaged file that makes a library
// allocate without end stops here too.
#include "ImportReaderProtocol.h"

#include <freexl.h>

#include <QByteArray>
#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace ImportFormats;

namespace {

// What the reader may take in all; a workbook needs a few times its file's size.
constexpr rlim_t MemoryLimit = rlim_t(4) * 1024 * 1024 * 1024;

} // namespace

namespace ImportFormats {

namespace {

// A pipe may take fewer bytes than offered, so the rest is offered again until all are written.
bool WriteAll(const char* data, qsizetype size)
{
  while (size > 0) {
    const ssize_t written = write(STDOUT_FILENO, data, size_t(size));
    if (written <= 0)
      return false;
    data += written;
    size -= written;
  }
  return true;
}

} // namespace

// A frame is a length of four bytes, then the tag byte and the payload as QDataStream writes them.
// The length counts the tag but not itself. Neither side sets a stream version, so the Qt of both
// must agree on its default.
bool WriteFrame(TReaderFrame tag, const QVariant& payload)
{
  QByteArray frame;
  QDataStream stream(&frame, QIODevice::WriteOnly);
  stream << quint8(tag) << payload;
  const quint32 size = quint32(frame.size());
  // The highest byte goes first whatever the machine's byte order: 300 is sent as 00 00 01 2C, and
  // TReaderProcess::Read puts it together the same way.
  const char length[4] = {char(size >> 24), char(size >> 16), char(size >> 8), char(size)};
  return WriteAll(length, 4) && WriteAll(frame.constData(), frame.size());
}

// A refusal is a complete answer, hence status 0; status 1 is for output that cannot be written
// and 2 for wrong arguments. The other side takes the place and the reason by their position in
// the list.
int Refuse(const QString& place, const QString& what)
{
  WriteFrame(FrameError, QStringList{place, what});
  return 0;
}

namespace {

// libfreexl hands dates and times over as text, which is parsed back here. Cell types not named
// below, empty cells among them, give an invalid QVariant.
QVariant CellValue(const FreeXL_CellValue& cell)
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

// Closes the workbook on every return of WriteXlsAnswer. A copy would close the same handle twice,
// so it is passed by reference.
struct TXlsHandle {
  const void* Handle = nullptr;
  ~TXlsHandle()
  {
    if (Handle)
      freexl_close(Handle);
  }
};

QStringList SheetNames(const TXlsHandle& xls, bool& ok)
{
  unsigned int count = 0;
  ok = freexl_get_info(xls.Handle, FREEXL_BIFF_SHEET_COUNT, &count) == FREEXL_OK;
  QStringList sheets;
  for (unsigned int i = 0; ok && i < count; ++i) {
    const char* name = nullptr;
    // A sheet without a name still takes its place as an empty text, because WriteSheet uses the
    // position in this list as libfreexl's sheet index.
    freexl_get_worksheet_name(xls.Handle, static_cast<unsigned short>(i), &name);
    sheets.append(QString::fromUtf8(name ? name : ""));
  }
  return sheets;
}

int WriteSheet(const TXlsHandle& xls, const QStringList& sheets, const QString& sheet)
{
  // An empty name picks the first sheet; an unknown one gives -1 and is refused. Of two equal
  // names the first is taken.
  const qsizetype index = sheet.isEmpty() ? 0 : sheets.indexOf(sheet);
  if (index < 0 || index >= sheets.size())
    return Refuse({}, u"the workbook has no sheet \"%1\""_s.arg(sheet));
  unsigned int rows = 0;
  unsigned short columns = 0;
  if (freexl_select_active_worksheet(xls.Handle, static_cast<unsigned short>(index)) != FREEXL_OK ||
      freexl_worksheet_dimensions(xls.Handle, &rows, &columns) != FREEXL_OK)
    return Refuse(sheets.at(index), u"the sheet cannot be read"_s);
  if (rows == 0)
    return Refuse(sheets.at(index), u"the sheet is empty"_s);
  // The count includes the row of names: a sheet with a heading and ten records announces 11.
  // TProcessTableReader::Open allows for this by starting a workbook at row 1.
  if (!WriteFrame(FrameRowCount, rows))
    return 1;
  for (unsigned int row = 0; row < rows; ++row) {
    QVariantList values;
    for (unsigned short column = 0; column < columns; ++column) {
      FreeXL_CellValue cell{};
      // A cell that cannot be read becomes an empty value, so that the values after it stay in
      // their columns.
      values.append(freexl_get_cell_value(xls.Handle, row, column, &cell) == FREEXL_OK ? CellValue(cell) : QVariant());
    }
    if (!WriteFrame(FrameRow, values))
      return 1;
  }
  return WriteFrame(FrameEnd, {}) ? 0 : 1;
}

} // namespace

int WriteXlsAnswer(const char* path, const char* sheet)
{
  TXlsHandle xls;
  const int status = freexl_open(path, &xls.Handle);
  if (status != FREEXL_OK)
    return Refuse({}, u"the file is not a readable Excel 97-2003 workbook (error %1)"_s.arg(status));
  bool ok = false;
  const QStringList sheets = SheetNames(xls, ok);
  if (!ok)
    return Refuse({}, u"the workbook's sheets cannot be listed"_s);
  if (sheets.isEmpty())
    return Refuse({}, u"the workbook has no sheets"_s);
  // The sheets go out first even when one sheet is asked for, and the module's side must read that
  // frame first. A null sheet ends the answer after the list, whereas an empty one means the first
  // sheet.
  if (!WriteFrame(FrameSheets, sheets))
    return 1;
  if (!sheet)
    return WriteFrame(FrameEnd, {}) ? 0 : 1;
  return WriteSheet(xls, sheets, QString::fromUtf8(sheet));
}

} // namespace ImportFormats

int main(int argc, char** argv)
{
  if (argc < 3 || argc > 4)
    return 2;
#ifndef __SANITIZE_ADDRESS__
  // The address sanitizer reserves far more address space than this up front.
  const rlimit limit{MemoryLimit, MemoryLimit};
  // The limit must stand before a library touches the file. Allocations beyond it then fail in
  // this process alone.
  setrlimit(RLIMIT_AS, &limit);
#endif
  const QByteArrayView kind(argv[1]);
  if (kind == XlsReaderKind)
    return WriteXlsAnswer(argv[2], argc == 4 ? argv[3] : nullptr);
  // Paradox takes no table name; with a fourth argument the call falls through to status 2.
  if (kind == ParadoxReaderKind && argc == 3)
    return WriteParadoxAnswer(argv[2]);
  if (kind == AccessReaderKind)
    return WriteAccessAnswer(argv[2], argc == 4 ? argv[3] : nullptr);
  return 2;
}
