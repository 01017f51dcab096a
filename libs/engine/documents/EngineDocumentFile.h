// A collection file: one JSON array of documents in MongoDB Extended JSON ("<collection>.json"
// in a mongodb connection's folder), read one document at a time (plain JSON directly, the rest with libbson) so that every
// value keeps its exact BSON type ({"$numberLong": "5"} is a 64-bit integer, {"$date": ...} a
// date; every date form of Extended JSON reads, documents/EngineExtendedJson.h). Only the
// document being read is held in memory. A fault names the file, line and column, and a fault in
// a document its place in the array: "orders.json: line 3, column 12: record 2: ...". Any
// thread; one reader per thread.
#pragma once

#include "documents/EngineDocuments.h"

#include <QFile>
#include <QString>

#include <string>
#include <utility>

struct _bson_json_reader_t;

namespace Engine::Docs {

// The file of a collection in a mongodb connection's folder.
QString CollectionFilePath(const QString& folder, const QString& collection);

class TCollectionReader {
public:
  explicit TCollectionReader(const QString& path);
  ~TCollectionReader();
  TCollectionReader(const TCollectionReader&) = delete;
  TCollectionReader& operator=(const TCollectionReader&) = delete;
  // The next document; false at the end of the array or on a fault (Error() is then set).
  bool Next(TDocument& doc);
  const QString& Error() const { return FError; }

private:
  bool NextByte(char& c);
  // Reads the next chunk; false at the end of the file.
  bool Refill();
  // Moves the line and column over bytes just read.
  void Advance(const char* bytes, size_t length);
  bool Fail(const QString& what, int line, int column);
  bool CheckEnd();
  // The next element's text into FElement; false at the end or on a fault.
  bool Scan();
  bool ReadElement();
  // The JSON reader's source: what is left of the element being read, then nothing.
  static ssize_t Supply(void* handle, uint8_t* buffer, size_t count);
  bool ParseAlone(TDocument& doc);
  // The line and column of a byte of the element being read.
  std::pair<int, int> PlaceOf(size_t offset) const;
  // A fault of the element being read, naming its place in the array.
  QString RecordMessage(const QString& what) const;

  enum class TState { Start, BeforeFirst, BeforeElement, AfterElement, Done };
  QFile FFile;
  QString FName;
  QString FError;
  TState FState = TState::Start;
  std::string FChunk;
  size_t FPos = 0;
  bool FFirstChunk = true;
  int FLine = 1;
  int FColumn = 0; // of the byte NextByte gave last
  std::string FElement;
  int FElementLine = 0;
  int FElementColumn = 0;
  int FRecord = 0; // the element being read, counted from 1
  size_t FSupplied = 0;
  _bson_json_reader_t* FJson = nullptr;
};

} // namespace Engine::Docs
