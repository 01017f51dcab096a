/*
 * Gives one dataset cell a random-access device. The constructor settles whether there is a cell;
 * reads go to the dataset until the first write, and from then on to FWritten, the stream's own
 * copy. Each write hands that whole copy back, and close() announces the change.
 */
#include "dataset/CCBlobStream.h"

#include "dataset/CCDataset.h"

#include <algorithm>
#include <cstring>

TCCBlobStream::TCCBlobStream(TCCDataset& dataset, int32_t column, int64_t row, OpenMode mode, QObject* parent)
    : QIODevice(parent), FDataset(dataset), FColumn(column), FRow(row)
{
  FOpened = dataset.Active() && column >= 0 && column < dataset.FieldCount() && dataset.CellExists(column, row);
  // Unbuffered: the position is the cell's, and a read asks for no more than was asked of it.
  QIODevice::open(mode | Unbuffered);
  if (FOpened && (mode & ReadWrite) == WriteOnly) {
    // Writing starts on an empty cell.
    FHasWritten = true;
    FDataset.SetRecordInfoData(FColumn, FRow, QByteArray(""));
    // Emptying the cell counts as a change, so close() can report it even when no byte follows.
    FModified = true;
  }
}

// The dataset is held by reference and must outlive the stream, because this close may still emit
// its signal.
TCCBlobStream::~TCCBlobStream() { close(); }

qint64 TCCBlobStream::size() const
{
  if (!FOpened)
    return 0;
  return FHasWritten ? FWritten.size() : std::max<int64_t>(0, FDataset.GetRecordInfoDataSize(FColumn, FRow));
}

void TCCBlobStream::close()
{
  // A second close, such as the destructor's after an explicit one, ends here.
  if (!isOpen())
    return;
  QIODevice::close();
  if (FModified && FDataset.AllowToSetFieldChange())
    emit FDataset.CellChanged(FColumn, FRow);
  FModified = false;
}

qint64 TCCBlobStream::readData(char* data, qint64 maxSize)
{
  if (!FOpened || maxSize <= 0)
    return 0;
  const qint64 position = pos();
  if (FHasWritten) {
    // Ten bytes written, position 8 and maxSize 5 give 2; a position past the end gives 0.
    const qint64 count = std::clamp<qint64>(FWritten.size() - position, 0, maxSize);
    std::memcpy(data, FWritten.constData() + position, size_t(count));
    return count;
  }
  QString error;
  const QByteArray bytes = FDataset.ReadRecordInfoData(FColumn, FRow, position, maxSize, &error);
  if (!error.isEmpty()) {
    setErrorString(error);
    return -1;
  }
  std::memcpy(data, bytes.constData(), size_t(bytes.size()));
  return bytes.size();
}

qint64 TCCBlobStream::writeData(const char* data, qint64 maxSize)
{
  if (!FOpened || !(openMode() & WriteOnly))
    return 0;
  if (!FHasWritten) {
    // A read-write stream writes into the cell's bytes as they are.
    QString error;
    FWritten = FDataset.ReadRecordInfoData(FColumn, FRow, 0, FDataset.GetRecordInfoDataSize(FColumn, FRow), &error);
    if (!error.isEmpty()) {
      setErrorString(error);
      return -1;
    }
    FHasWritten = true;
  }
  const qint64 position = pos();
  // Writing 2 bytes at position 6 of a 4-byte cell grows it to 8, with bytes 4 and 5 zero; a write
  // that ends inside the cell keeps its length.
  if (FWritten.size() < position + maxSize)
    FWritten.resize(position + maxSize, '\0');
  std::memcpy(FWritten.data() + position, data, size_t(maxSize));
  const QString refused = FDataset.SetRecordInfoData(FColumn, FRow, FWritten);
  if (!refused.isEmpty()) {
    setErrorString(refused);
    return -1;
  }
  FModified = true;
  return maxSize;
}
