// TCCBlobStream: the bytes of one cell of a TCCDataset as a device. Reading asks the core library
// for the stretch read, never for more: a long binary value of a table view comes from its
// database a stretch at a time, so reading it may wait (read on a worker). Writing is sequential:
// a stream opened write-only starts on an emptied cell, and each write hands the cell's bytes so
// far to the core library as its new value. Closing a stream that wrote raises the dataset's
// CellChanged once.
//
// A stream on a cell that does not exist (a row not read, a column out of range, a closed
// dataset) opens all the same but reads and writes nothing.
#pragma once

#include <QByteArray>
#include <QIODevice>

#include <cstdint>

class TCCDataset;

class TCCBlobStream : public QIODevice {
  Q_OBJECT

public:
  // Opens the stream at once in the mode (ReadOnly, WriteOnly or ReadWrite).
  TCCBlobStream(TCCDataset& dataset, int32_t column, int64_t row, OpenMode mode, QObject* parent = nullptr);
  ~TCCBlobStream() override;

  // Whether the stream has a cell to work on, and whether it wrote to it.
  bool Opened() const { return FOpened; }
  bool Modified() const { return FModified; }

  bool isSequential() const override { return false; }
  // The cell's byte count; 0 when the stream has no cell.
  qint64 size() const override;
  void close() override;

protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char* data, qint64 maxSize) override;

private:
  TCCDataset& FDataset;
  const int32_t FColumn;
  const int64_t FRow;
  bool FOpened = false;
  bool FModified = false;
  // The cell's bytes as written so far; read whole on the first write of a read-write stream.
  QByteArray FWritten;
  bool FHasWritten = false;
};
