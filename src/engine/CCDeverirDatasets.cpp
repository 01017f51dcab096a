// The dataset members of the facade: a result set's shape, cells, change state, search,
// document fields, stacked array datasets and texts made from rows.
#include "engine/CCDeverirDatasets.h"

#include "engine/LibCC.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

#include <array>
#include <functional>

namespace {
// These are compared with the number obtainDisplayDataEncoding returns, so they must stay Windows
// code page numbers. A number without a case of its own in the two switches below is looked up as
// a converter named "windows-" plus that number.
constexpr uint32_t CodePageUtf8 = 65001;
constexpr uint32_t CodePageWindows1252 = 1252;
constexpr uint32_t CodePageLatin1 = 28591;

// Code page 1252 from 0x80 to 0x9F; 0 where it defines no character (kept as the byte's value).
constexpr std::array<char16_t, 32> Windows1252High = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Maps one byte to one UTF-16 unit, so the text is as long as the input. Byte 0x80 reads table
// entry 0 and gives U+20AC; 0x81 reads entry 1, which is 0, and stays U+0081; 0xE9 lies outside
// the table and stays U+00E9.
QString DecodeWindows1252(const QByteArray& bytes)
{
  QString text;
  text.reserve(bytes.size());
  for (const char byte : bytes) {
    // Plain char may be signed: without this cast 0x80 could turn negative, miss the range test
    // below and widen to a wrong character.
    const auto code = static_cast<unsigned char>(byte);
    const char16_t mapped = code >= 0x80 && code <= 0x9F ? Windows1252High[code - 0x80] : 0;
    text.append(QChar(mapped != 0 ? mapped : char16_t(code)));
  }
  return text;
}

// The cell bytes in the dataset's display code page; a code page this program cannot decode
// falls back to the system's converter for its Windows name, else UTF-8.
QString DecodeByCodePage(const QByteArray& bytes, uint32_t codePage)
{
  // UTF-8, 1252 and Latin-1 are decoded without a system converter, so they work on every
  // platform. 1252 and Latin-1 must stay separate cases, since they differ from 0x80 to 0x9F.
  switch (codePage) {
  case CodePageUtf8:
    return QString::fromUtf8(bytes);
  case CodePageWindows1252:
    return DecodeWindows1252(bytes);
  case CodePageLatin1:
    return QString::fromLatin1(bytes);
  default:
    break;
  }
  // Code page 1251, for example, asks for "windows-1251". The decoder is made anew for each call,
  // so an incomplete sequence at the end of one cell cannot leak into the next.
  QStringDecoder decoder(QByteArray("windows-" + QByteArray::number(codePage)).constData());
  return decoder.isValid() ? QString(decoder(bytes)) : QString::fromUtf8(bytes);
}

// The text in the dataset's display code page: UTF-8, UTF-16 of either order, Latin-1, 1252 (a
// character it lacks becomes "?"), or by the system's converter for the Windows name, else UTF-8.
QByteArray EncodeByCodePage(const QString& text, uint32_t codePage)
{
  // Counterpart of DecodeByCodePage for text on its way into a cell. The UTF-8, 1252, Latin-1 and
  // converter branches have to match that function's, or an edited cell would read back as
  // different text.
  switch (codePage) {
  case CodePageUtf8:
    return text.toUtf8();
  case 1200:
  case 1201: {
    QByteArray bytes;
    // Works on UTF-16 units, so a surrogate pair is written as two units in their order, and no
    // byte order mark is added. "A" (0x0041) becomes 41 00 for 1200 and 00 41 for 1201.
    for (const QChar c : text) {
      const char16_t unit = c.unicode();
      const char low = char(unit & 0xFF);
      const char high = char(unit >> 8);
      bytes.append(codePage == 1200 ? low : high).append(codePage == 1200 ? high : low);
    }
    return bytes;
  }
  case CodePageLatin1:
    // Latin-1 ends at U+00FF, so characters above it are lost here.
    return text.toLatin1();
  case CodePageWindows1252: {
    QByteArray bytes;
    for (const QChar c : text) {
      const char16_t unit = c.unicode();
      // Searches the decoding table backwards: the position found, plus 0x80, is the byte. U+20AC
      // is at position 0 and becomes 0x80; U+0178 is at position 31 and becomes 0x9F.
      const auto high = std::find(Windows1252High.begin(), Windows1252High.end(), unit);
      // The test for 0 is needed because undefined table entries hold 0: without it U+0000 would
      // match entry 1 and be written as 0x81. Units not in the table are written as they are below
      // 0x80 and from 0xA0 to 0xFF, so U+00E9 becomes 0xE9.
      if (unit != 0 && high != Windows1252High.end())
        bytes.append(char(0x80 + (high - Windows1252High.begin())));
      else
        bytes.append(unit < 0x100 && (unit < 0x80 || unit > 0x9F) ? char(unit) : '?');
    }
    return bytes;
  }
  default:
    break;
  }
  // Uses the same name and the same UTF-8 fallback as the decoder, so a code page the system does
  // not know is treated alike in both directions.
  QStringEncoder encoder(QByteArray("windows-" + QByteArray::number(codePage)).constData());
  return encoder.isValid() ? QByteArray(encoder(text)) : text.toUtf8();
}

// The two calls of a sized read: the length first with a nil buffer, then the text into a
// buffer of that length (and room for the library's NUL). Also a length of 0 makes the second
// call.
QByteArray SizedRead(const std::function<int32_t(char*, int32_t)>& entry)
{
  // A negative length, as an entry may answer on failure, counts as 0 and ends as an empty array.
  const int32_t length = std::max(entry(nullptr, 0), 0);
  QByteArray buffer(length + 1, '\0');
  // The capacity includes the NUL: for a length of 5 the entry is told 6. Its second answer is not
  // used; the length from the first call decides the size of the result.
  entry(buffer.data(), length + 1);
  // Cuts off the byte kept for the NUL, which would otherwise become a character of the decoded
  // text.
  buffer.truncate(length);
  return buffer;
}

} // namespace

// The index is passed on without a range check. Names are decoded as UTF-8 whatever the display
// code page is, unlike cell texts.
QString TCCDeverirDatasetsFamily::obtainFieldNameAtIndex(TDeverirHandle hDataset, int32_t index)
{
  // Capturing by reference is fine because SizedRead runs the lambda before it returns and does
  // not keep it.
  return QString::fromUtf8(SizedRead([&](char* buffer, int32_t capacity) {
    return LibCC::obtainFieldNameAtIndex(FCCHandle, hDataset, index, buffer, capacity);
  }));
}

QString TCCDeverirDatasetsFamily::obtainFieldDisplayNameAtIndex(TDeverirHandle hDataset, int32_t index)
{
  return QString::fromUtf8(SizedRead([&](char* buffer, int32_t capacity) {
    return LibCC::obtainFieldDisplayNameAtIndex(FCCHandle, hDataset, index, buffer, capacity);
  }));
}

// Unlike most members here, this one passes no context handle to its entry, only the object's.
QString TCCDeverirDatasetsFamily::obtainFormattedFieldTypeString(TDeverirHandle hCMBase)
{
  TCCTextResult text;
  LibCC::obtainFormattedFieldTypeString(hCMBase, text.Out());
  return text.Text();
}

// Needs neither context nor dataset, since the category depends on the field type alone. The
// answer is cast without a check, so a number the enum does not list passes through.
TCMFieldTypeCategory TCCDeverirDatasetsFamily::obtainFieldTypeCategory(TCMDatasetFieldType fieldType)
{
  return TCMFieldTypeCategory(LibCC::obtainFieldTypeCategory(fieldType));
}

QString TCCDeverirDatasetsFamily::obtainDisplayData(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex)
{
  // The code page is asked for on each call, not cached, so a change of the dataset's encoding
  // applies from the next cell read. It costs one more library call per cell.
  const uint32_t codePage = obtainDisplayDataEncoding(hDataset);
  return DecodeByCodePage(SizedRead([&](char* buffer, int32_t capacity) {
                            return LibCC::obtainDisplayData(FCCHandle, hDataset, columnIndex, rowIndex, buffer,
                                                            capacity);
                          }),
                          codePage);
}

// Takes the same route as obtainDisplayData, with the same decoding, but through the entry for the
// string value, so the two may differ for one cell.
QString TCCDeverirDatasetsFamily::obtainStringData(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex)
{
  const uint32_t codePage = obtainDisplayDataEncoding(hDataset);
  return DecodeByCodePage(SizedRead([&](char* buffer, int32_t capacity) {
                            return LibCC::obtainStringData(FCCHandle, hDataset, columnIndex, rowIndex, buffer,
                                                           capacity);
                          }),
                          codePage);
}

QString TCCDeverirDatasetsFamily::obtainMinifiedStringData(TDeverirHandle hDataset, int32_t columnIndex,
                                                           int32_t rowIndex)
{
  // The shortening is done by the core library; here the bytes are only sized, read and decoded.
  const uint32_t codePage = obtainDisplayDataEncoding(hDataset);
  return DecodeByCodePage(SizedRead([&](char* buffer, int32_t capacity) {
                            return LibCC::obtainMinifiedStringData(FCCHandle, hDataset, columnIndex, rowIndex, buffer,
                                                                   capacity);
                          }),
                          codePage);
}

void TCCDeverirDatasetsFamily::obtainRawData(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex,
                                             const char*& displayData, int64_t& size)
{
  // Cleared first, so that a caller sees nil and 0, not values from an earlier cell, when the
  // entry writes nothing.
  displayData = nullptr;
  size = 0;
  LibCC::obtainRawData(FCCHandle, hDataset, columnIndex, rowIndex, &displayData, &size);
}

bool TCCDeverirDatasetsFamily::readRawData(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex,
                                           int64_t offset, int64_t maxBytes, QByteArray& bytes)
{
  // The buffer is sized before the call because the entry writes straight into it. A negative
  // maxBytes counts as 0, and the earlier content of bytes is lost even when the read fails.
  bytes.resize(std::max<int64_t>(0, maxBytes));
  const int64_t read =
    LibCC::readRawData(FCCHandle, hDataset, columnIndex, rowIndex, offset, bytes.data(), bytes.size());
  // Trims to what was really read: with maxBytes 4096 and an answer of 1000, bytes ends up 1000
  // long. An answer of -1 leaves it empty.
  bytes.resize(std::max<int64_t>(0, read));
  // An answer of 0 is a success with no bytes, so a caller reading in pieces has to check for an
  // empty array as well as for false.
  return read >= 0;
}

void TCCDeverirDatasetsFamily::fetchAndObtainBFile(TDeverirHandle hDataset, TDeverirHandle hFormService,
                                                   int32_t columnIndex, int32_t rowIndex, const char*& displayData,
                                                   int64_t& size)
{
  displayData = nullptr;
  size = 0;
  LibCC::fetchAndObtainBFile(FCCHandle, hDataset, hFormService, columnIndex, rowIndex, &displayData, &size);
}

void TCCDeverirDatasetsFamily::obtainBFileDirectoryAndFileName(TDeverirHandle hDataset, int32_t columnIndex,
                                                               int32_t rowIndex, QString& dir, QString& name)
{
  // Sized read of two texts at once, which SizedRead cannot do: the first call passes nil buffers
  // and only collects the lengths.
  int64_t dirLength = 0;
  int64_t nameLength = 0;
  LibCC::obtainBFileDirectoryAndFileName(FCCHandle, hDataset, columnIndex, rowIndex, nullptr, &dirLength, nullptr,
                                         &nameLength);
  // Only the low 32 bits of each length count; each buffer has room for the library's NUL.
  const int32_t dirSize = std::max(int32_t(dirLength), 0);
  const int32_t nameSize = std::max(int32_t(nameLength), 0);
  QByteArray dirBuffer(dirSize + 1, '\0');
  QByteArray nameBuffer(nameSize + 1, '\0');
  // The lengths go in as capacities on the second call, NUL included: a directory of 7 bytes gets
  // a buffer of 8 and passes 8.
  dirLength = dirSize + 1;
  nameLength = nameSize + 1;
  LibCC::obtainBFileDirectoryAndFileName(FCCHandle, hDataset, columnIndex, rowIndex, dirBuffer.data(), &dirLength,
                                         nameBuffer.data(), &nameLength);
  // Cut by the sizes kept from the first call, because dirLength and nameLength now hold
  // capacities or whatever the entry wrote over them.
  dir = QString::fromUtf8(dirBuffer.left(dirSize));
  name = QString::fromUtf8(nameBuffer.left(nameSize));
}

TCCDatasetRowStatusFlag TCCDeverirDatasetsFamily::obtainRowStatus(TDeverirHandle hDataset, int32_t index)
{
  if (hDataset == 0)
    return drsUnchange;
  return TCCDatasetRowStatusFlag(LibCC::obtainRowStatus(FCCHandle, hDataset, index));
}

// The handle test must stay on the left: the short circuit is what keeps a 0 handle from the
// entry. The four members after this one rely on the same order.
bool TCCDeverirDatasetsFamily::obtainColumnIsChanged(TDeverirHandle hDataset, int32_t columnIndex)
{
  return hDataset != 0 && LibCC::obtainColumnIsChanged(FCCHandle, hDataset, columnIndex) != 0;
}

bool TCCDeverirDatasetsFamily::obtainCellIsChanged(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex)
{
  return hDataset != 0 && LibCC::obtainCellIsChanged(FCCHandle, hDataset, columnIndex, rowIndex) != 0;
}

bool TCCDeverirDatasetsFamily::obtainCellIsEditable(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex)
{
  return hDataset != 0 && LibCC::obtainCellIsEditable(FCCHandle, hDataset, columnIndex, rowIndex) != 0;
}

bool TCCDeverirDatasetsFamily::obtainDatasetIsEditable(TDeverirHandle hDataset)
{
  return hDataset != 0 && LibCC::obtainDatasetIsEditable(FCCHandle, hDataset) != 0;
}

bool TCCDeverirDatasetsFamily::obtainDatasetIsChanged(TDeverirHandle hDataset)
{
  return hDataset != 0 && LibCC::obtainDatasetIsChanged(FCCHandle, hDataset) != 0;
}

// Nothing is returned, so the caller's struct is the only channel for results. It has to stay
// alive for the whole call, and neither it nor the dataset is checked for nil here.
void TCCDeverirDatasetsFamily::searchDataset(TDeverirHandle hDataset, STSearchDatasetInfo* searchDatasetInfo)
{
  LibCC::searchDataset(FCCHandle, hDataset, searchDatasetInfo);
}

void TCCDeverirDatasetsFamily::searchAndReplaceDataset(TDeverirHandle hDataset, STSearchDatasetInfo* searchDatasetInfo,
                                                       bool isReplaceAll)
{
  LibCC::searchAndReplaceDataset(FCCHandle, hDataset, searchDatasetInfo, isReplaceAll);
}

// The path is decoded as UTF-8, not by a display code page, although a cell is what it is asked
// for.
QString TCCDeverirDatasetsFamily::obtainFullPathForArrayDataset(TDeverirHandle hCMBase, int32_t columnIndex,
                                                                int32_t rowIndex)
{
  return QString::fromUtf8(SizedRead([&](char* buffer, int32_t capacity) {
    return LibCC::obtainFullPathForArrayDataset(FCCHandle, hCMBase, columnIndex, rowIndex, buffer, capacity);
  }));
}

QString TCCDeverirDatasetsFamily::obtainCopyAsData(TDeverirHandle hDataset, TCMDatasetCopyAsFormat format,
                                                   const QList<int32_t>& columns, const QList<int32_t>& records,
                                                   bool includeFieldName, bool includeData)
{
  // The entry takes vector handles, not Qt lists, so both lists are first appended to fresh
  // vectors. These are locals that live until the text has been read from the result.
  TCCIntVector columnVector = TCCIntVector::Create();
  TCCIntVector recordVector = TCCIntVector::Create();
  columnVector.Append(columns);
  recordVector.Append(records);
  TCCTextResult text;
  LibCC::obtainCopyAsData(FCCHandle, hDataset, format, columnVector.Handle(), recordVector.Handle(), includeFieldName,
                          includeData, text.Out());
  return text.Text();
}

QByteArray TCCDeverirDatasetsFamily::obtainJsonStringFromDatasetRow_Ansi(TDeverirHandle hDataset, int32_t rowIndex)
{
  TCCTextResult text;
  LibCC::obtainJsonStringFromDatasetRow(FCCHandle, hDataset, rowIndex, text.Out());
  return text.Bytes();
}

void TCCDeverirDatasetsFamily::updateCellInDataset(TDeverirHandle hDataset, TDeverirHandle hCMHolder,
                                                   int32_t columnIndex, int32_t rowIndex, const char* data,
                                                   int64_t dataLength)
{
  LibCC::updateCellInDataset(FCCHandle, hDataset, hCMHolder, columnIndex, rowIndex, data, dataLength);
}

void TCCDeverirDatasetsFamily::updateCellInDataset(TDeverirHandle hDataset, TDeverirHandle hCMHolder,
                                                   int32_t columnIndex, int32_t rowIndex, const QString& data)
{
  // Kept in a named variable so that the pointer passed below stays valid during the call. The
  // size passed is in bytes, not characters: "é" counts 1 in code page 1252 and 2 in UTF-8.
  const QByteArray bytes = EncodeByCodePage(data, obtainDisplayDataEncoding(hDataset));
  // An empty text is a value, not NULL: its pointer is never nil.
  LibCC::updateCellInDataset(FCCHandle, hDataset, hCMHolder, columnIndex, rowIndex,
                             bytes.constData() ? bytes.constData() : "", bytes.size());
}

bool TCCDeverirDatasetsFamily::saveDatasetTreeToRow(TDeverirHandle hDataset, int32_t rowIndex,
                                                    TDeverirHandle hDatasetTree, TDeverirHandle& errorNode)
{
  // Cleared first, so a failed save that leaves 0 here means that no node was named.
  errorNode = 0;
  return LibCC::saveDatasetTreeToRow(FCCHandle, hDataset, rowIndex, hDatasetTree, &errorNode, nullptr) != 0;
}

void TCCDeverirDatasetsFamily::obtainRawValueFromDatasetNode(TDeverirHandle hDatasetNode, const char*& rawValue,
                                                             int64_t& size)
{
  rawValue = nullptr;
  size = 0;
  LibCC::obtainRawValueFromDatasetNode(FCCHandle, hDatasetNode, &rawValue, &size);
}

void TCCDeverirDatasetsFamily::setRawValueToDatasetNode(TDeverirHandle hDatasetNode, const char* rawValue, int64_t size)
{
  LibCC::setRawValueToDatasetNode(FCCHandle, hDatasetNode, rawValue, size);
}

// The error pointer is passed on without being cleared, here and in the other document members, so
// a caller that tests the text should set it to nil before the call.
uint8_t TCCDeverirDatasetsFamily::deleteDocumentInDataset(TDeverirHandle hDataset, int32_t rowIndex, char** error)
{
  return LibCC::deleteDocumentInDataset(FCCHandle, hDataset, rowIndex, error);
}

uint8_t TCCDeverirDatasetsFamily::insertDocumentInDataset(TDeverirHandle hDataset, const char* document, char** error)
{
  return LibCC::insertDocumentInDataset(FCCHandle, hDataset, document, error);
}

uint8_t TCCDeverirDatasetsFamily::saveCollectionDataset(TDeverirHandle hDataset, char** error)
{
  return LibCC::saveCollectionDataset(FCCHandle, hDataset, error);
}

// No length goes with the value, unlike in updateCellInDataset, so the text has to end with a NUL.
// It is not encoded by the display code page either.
void TCCDeverirDatasetsFamily::setCellValueInDataset(TDeverirHandle hDataset, TDeverirHandle hCMHolder,
                                                     int32_t columnIndex, int32_t rowIndex, int32_t valueType,
                                                     const char* value)
{
  LibCC::setCellValueInDataset(FCCHandle, hDataset, hCMHolder, columnIndex, rowIndex, valueType, value);
}

uint8_t TCCDeverirDatasetsFamily::updateDocumentInDataset(TDeverirHandle hDataset, int32_t rowIndex,
                                                          const char* document, char** error)
{
  return LibCC::updateDocumentInDataset(FCCHandle, hDataset, rowIndex, document, error);
}

// Takes no dataset, so a document can be checked before there is a row or collection to put it in.
uint8_t TCCDeverirDatasetsFamily::validateDocumentString(const char* document, char** error)
{
  return LibCC::validateDocumentString(FCCHandle, document, error);
}
