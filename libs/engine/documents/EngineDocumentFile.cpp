/*
 * Reads a file holding one JSON array and hands out its documents one by one, tracking line and
 * column so that a fault can be placed. For each call of Next, Scan steps a small state machine
 * over the brackets and commas between documents, and ReadElement cuts the next document's text
 * into FElement. That text is tried by the plain reader, then by a libbson reader kept between
 * calls, and after a fault once more by ParseAlone, which works out the position. The end of the
 * array and faults both leave the state at Done, so later calls return false at once.
 */
#include "documents/EngineDocumentFile.h"
#include "documents/EngineExtendedJson.h"
#include "documents/EnginePlainJson.h"

#include "documents/EngineBson.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <utility>

namespace Engine::Docs {
namespace {

// Bytes read from the file at a time, 65536. It does not limit a document's size, as FElement
// grows across chunks.
constexpr qint64 ChunkSize = 64 * 1024;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// What the JSON parser's fault codes mean, in words a user can act on.
struct TJsonFault {
  // Compared with the code word at the end of the parser's message; the meaning replaces it in the
  // text shown to the user.
  const char* Code;
  const char* Meaning;
};
constexpr TJsonFault JsonFaults[] = {
  {"SPECIAL_EXPECTED", "a value was expected (a number, a text in double quotes, true, false, null, a document or a list); field names need double quotes"},
  {"SPECIAL_INCOMPLETE", "true, false or null is misspelt"},
  {"TRAILING_COMMA", "a ',' stands before a closing bracket"},
  {"CANT_INSERT", "a ':' is missing after a field name"},
  {"HKEY_EXPECTED", "a ',' is missing between two fields"},
  {"BRACKET_MISMATCH", "a bracket closes what it did not open ('[' with '}' or '{' with ']')"},
  {"ESCAPE_INVALID", "a backslash starts an escape that JSON does not know"},
  {"INVALID_NUMBER", "the number is not written as JSON writes numbers"},
};

// A syntax fault names the text found and what was wrong with it; a fault of an Extended
// JSON value ({"$numberLong": "x"}) keeps the parser's sentence, which names the value.
QString JsonFaultText(const QString& parserMessage) {
  // Captures the offending text and the code word. A message of any other form is taken for a
  // fault in a typed value.
  static const QRegularExpression syntax(QStringLiteral("^Got parse error at \"(.*)\", position \\d+: \"(\\w+)\"$"));
  const auto match = syntax.match(parserMessage);
  if (!match.hasMatch())
    return QStringLiteral("a typed value is not valid: %1").arg(parserMessage);
  const QString code = match.captured(2);
  // A code not in the table still gives a general sentence, so the table need not be complete.
  const auto fault = std::find_if(std::begin(JsonFaults), std::end(JsonFaults),
                                  [&](const TJsonFault& f) { return code == QLatin1String(f.Code); });
  const QString meaning = fault != std::end(JsonFaults) ? QString::fromUtf8(fault->Meaning)
                                                        : QStringLiteral("the text is not valid JSON");
  return QStringLiteral("\"%1\" is not valid JSON here: %2").arg(match.captured(1), meaning);
}

} // namespace

QString CollectionFilePath(const QString& folder, const QString& collection) {
  return QDir(folder).filePath(collection + QStringLiteral(".json"));
}

TCollectionReader::TCollectionReader(const QString& path) : FFile(path), FName(QFileInfo(path).fileName()) {
  // With the state at Done, Next returns false without touching the file, and Error already holds
  // the reason.
  if (!FFile.open(QIODevice::ReadOnly)) {
    FError = QStringLiteral("%1: cannot be read (%2)").arg(FName, FFile.errorString());
    FState = TState::Done;
  }
}

TCollectionReader::~TCollectionReader() {
  // The reader is made only when a document first needs it, so it may still be null.
  if (FJson)
    Bson().JsonReaderDestroy(FJson);
}

// Overwrites the chunk, so callers must have used up its bytes first; ReadElement copies its part
// into FElement before it comes back here.
bool TCollectionReader::Refill() {
  FChunk.resize(ChunkSize);
  const qint64 got = FFile.read(FChunk.data(), ChunkSize);
  // read gives 0 at the end and -1 on an error. Neither may reach the cast as it is, since -1
  // would become an enormous size.
  FChunk.resize(got > 0 ? size_t(got) : 0);
  FPos = 0;
  if (FChunk.empty())
    return false;
  // The mark is looked for in the first chunk only; later in the file the same bytes are ordinary
  // content.
  if (FFirstChunk && FChunk.compare(0, 3, "\xEF\xBB\xBF") == 0)
    FPos = 3; // a UTF-8 byte order mark
  FFirstChunk = false;
  // A first chunk holding nothing but the mark leaves no byte to give, so the next one is read at
  // once.
  return FPos < FChunk.size() || Refill();
}

void TCollectionReader::Advance(const char* bytes, size_t length) {
  // Columns count characters, not the continuation bytes of UTF-8.
  const auto characters = [](const char* from, const char* to) {
    int count = 0;
    // Continuation bytes have the form 10xxxxxx, so "é", stored as C3 A9, counts as one column.
    for (; from < to; ++from)
      count += (uchar(*from) & 0xC0) != 0x80;
    return count;
  };
  const char* end = bytes + length;
  const char* lineStart = bytes;
  // Jumps from newline to newline, so only the last line's characters are counted: after "a\nbc"
  // the line is one higher and the column is 2.
  for (const char* newline = bytes; (newline = static_cast<const char*>(std::memchr(newline, '\n', size_t(end - newline))));) {
    ++FLine;
    lineStart = ++newline;
    FColumn = 0;
  }
  FColumn += characters(lineStart, end);
}

// Used between documents, where each byte matters by itself; ReadElement handles whole runs
// instead.
bool TCollectionReader::NextByte(char& c) {
  if (FPos == FChunk.size() && !Refill())
    return false;
  c = FChunk[FPos++];
  Advance(&c, 1);
  return true;
}

// Returns false so that callers can report a fault and stop in one statement. The first fault is
// final, because Done ends the reading.
bool TCollectionReader::Fail(const QString& what, int line, int column) {
  FError = QStringLiteral("%1: line %2, column %3: %4").arg(FName).arg(line).arg(column).arg(what);
  FState = TState::Done;
  return false;
}

bool TCollectionReader::Next(TDocument& doc) {
  if (!Scan())
    return false;
  // Most documents read straight into values; the rest, and every fault, go through libbson.
  if (ReadPlainJsonDocument(FElement, doc))
    return true;
  // One JSON reader reads those documents in turn, taking their texts from Supply: making a
  // reader per document costs more than many a document's parsing.
  if (!FJson) {
    // Checked only when a document needs libbson's reader.
    if (QString missing; !BsonLibraryLoaded(missing)) {
      FError = QStringLiteral("%1: %2").arg(FName, missing);
      FState = TState::Done;
      return false;
    }
    FJson = Bson().JsonReaderNew(this, &TCollectionReader::Supply, nullptr, true, 0);
  }
  // Supply starts again at the front of the new FElement; without the reset it would withhold
  // bytes of this document.
  FSupplied = 0;
  bson_t read;
  Bson().Init(&read);
  bson_error_t ignored;
  // 1 means a document was read; other results mean there was none or a fault. read is destroyed
  // in either case, after FromBson has copied its contents.
  const int result = Bson().JsonReaderRead(FJson, &read, &ignored);
  if (result == 1)
    doc = FromBson(&read);
  Bson().Destroy(&read);
  if (result == 1)
    return true;
  // A fault lies in the document being read: read again alone, it is placed within it.
  Bson().JsonReaderDestroy(std::exchange(FJson, nullptr));
  return ParseAlone(doc);
}

// The JSON reader's source: what is left of the document being read, and then nothing, so that
// the reader never reads ahead into the next one.
ssize_t TCollectionReader::Supply(void* handle, uint8_t* buffer, size_t count) {
  auto* reader = static_cast<TCollectionReader*>(handle);
  // Once everything is given this is 0, which the reader takes as the end of its input.
  const size_t given = std::min(count, reader->FElement.size() - reader->FSupplied);
  std::memcpy(buffer, reader->FElement.data() + reader->FSupplied, given);
  reader->FSupplied += given;
  return ssize_t(given);
}

bool TCollectionReader::Scan() {
  char c = 0;
  while (FState != TState::Done) {
    if (!NextByte(c)) {
      // Still in Start means the file was empty or held only white space.
      if (FState == TState::Start)
        return Fail(QStringLiteral("the file holds no JSON array of documents"), FLine, FColumn + 1);
      // FColumn is the column of the last byte read, so one more points just past the end of the
      // text.
      return Fail(QStringLiteral("the array of documents is not closed"), FLine, FColumn + 1);
    }
    const int line = FLine;
    const int column = FColumn;
    if (IsSpace(c))
      continue;
    switch (FState) {
    case TState::Start:
      if (c != '[')
        return Fail(QStringLiteral("expected '[' to open the array of documents"), line, column);
      FState = TState::BeforeFirst;
      break;
    case TState::BeforeFirst:
    case TState::BeforeElement:
      // A ']' is accepted here only for an empty array. After a comma the state is BeforeElement,
      // so "[{}, ]" is refused with "expected a document".
      if (c == ']' && FState == TState::BeforeFirst) {
        FState = TState::Done;
        // CheckEnd returns false in both outcomes; only a fault sets the error, and so the caller
        // can tell them apart.
        return CheckEnd();
      }
      if (c != '{')
        return Fail(QStringLiteral("expected a document"), line, column);
      FElementLine = line;
      FElementColumn = column;
      return ReadElement();
    case TState::AfterElement:
      if (c == ',') {
        FState = TState::BeforeElement;
      } else if (c == ']') {
        FState = TState::Done;
        return CheckEnd();
      } else {
        return Fail(QStringLiteral("expected ',' or ']' after a document"), line, column);
      }
      break;
    case TState::Done:
      break;
    }
  }
  return false;
}

bool TCollectionReader::CheckEnd() {
  char c = 0;
  while (NextByte(c))
    if (!IsSpace(c))
      return Fail(QStringLiteral("text after the array of documents"), FLine, FColumn);
  return false;
}

bool TCollectionReader::ReadElement() {
  // Scan has already consumed the opening brace, so it is put back here and the depth starts at 1.
  FElement.assign(1, '{');
  int depth = 1;
  // Both flags and the depth live outside the chunk loop, since a chunk may end within a string or
  // between a backslash and the character it escapes.
  bool inString = false;
  bool escaped = false;
  // The element's bytes are scanned a chunk at a time: only brackets outside strings count.
  while (depth > 0) {
    if (FPos == FChunk.size() && !Refill())
      return Fail(QStringLiteral("the document is not closed"), FElementLine, FElementColumn);
    const char* data = FChunk.data();
    const size_t start = FPos;
    const size_t end = FChunk.size();
    size_t pos = start;
    for (; pos < end && depth > 0; ++pos) {
      const char c = data[pos];
      if (inString) {
        // The character after a backslash is skipped whatever it is, so the quote in "a\"}" does
        // not end the string and its brace is not counted.
        if (escaped)
          escaped = false;
        else if (c == '\\')
          escaped = true;
        else if (c == '"')
          inString = false;
      } else if (c == '"') {
        inString = true;
      } else if (c == '{' || c == '[') {
        // Braces and brackets share one counter. A mismatch such as {"a": 1] still ends the
        // document here and is left for the JSON parser to report.
        ++depth;
      } else if (c == '}' || c == ']') {
        --depth;
      }
    }
    // pos stands just past the closing bracket or at the chunk's end, so the bracket is included
    // and the next byte stays unread.
    FElement.append(data + start, pos - start);
    Advance(data + start, pos - start);
    FPos = pos;
  }
  FState = TState::AfterElement;
  // Raised before the dates are checked, so that a fault there already names this record.
  ++FRecord;
  if (const std::optional<TUnreadDate> unread = CanonicalizeDates(FElement)) {
    const auto [line, column] = PlaceOf(unread->Offset);
    return Fail(RecordMessage(UnreadDateMessage(unread->Text)), line, column);
  }
  return true;
}

std::pair<int, int> TCollectionReader::PlaceOf(size_t offset) const {
  int line = FElementLine;
  int column = FElementColumn - 1;
  // An offset past the end is placed just after the last byte instead of reading beyond the text.
  offset = std::min(offset, FElement.size());
  for (size_t i = 0; i < offset; ++i) {
    if (FElement[i] == '\n') {
      ++line;
      column = 0;
    } else if ((uchar(FElement[i]) & 0xC0) != 0x80) {
      ++column;
    }
  }
  return {line, column + 1};
}

QString TCollectionReader::RecordMessage(const QString& what) const {
  return QStringLiteral("record %1: %2").arg(FRecord).arg(what);
}

// Parses FElement without the shared reader, so an offset in the error message counts from this
// document's opening brace and PlaceOf can translate it.
bool TCollectionReader::ParseAlone(TDocument& doc) {
  bson_t bson;
  bson_error_t error;
  if (!Bson().InitFromJson(&bson, FElement.data(), ssize_t(FElement.size()), &error)) {
    // libbson gives the byte offset of a syntax fault within the document.
    static const QRegularExpression position(QStringLiteral("position (\\d+)"));
    const QString message = QString::fromUtf8(error.message);
    const auto match = position.match(message);
    // A message without an offset is placed at the start of the document.
    const auto [line, column] = match.hasMatch() ? PlaceOf(match.captured(1).toULongLong())
                                                 : std::pair(FElementLine, FElementColumn);
    return Fail(RecordMessage(JsonFaultText(message)), line, column);
  }
  doc = FromBson(&bson);
  Bson().Destroy(&bson);
  return true;
}

} // namespace Engine::Docs
