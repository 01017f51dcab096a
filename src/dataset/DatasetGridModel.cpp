/*
 * Shows a dataset as a Qt table whose rows are read in blocks on worker threads. Drawing a cell
 * asks for its state first; a cell not read yet shows as a placeholder and queues its block, and a
 * zero-interval timer gathers the queued blocks until PostRequests hands them to the thread pool.
 * Each answer returns through the event loop to BlockArrived, which has the block's cells drawn
 * again. The generation taken with a request tells answers for the present rows from those for
 * earlier ones. The model keeps its own row and column counts, which follow the dataset's signals,
 * because Qt must be told before and after they change.
 */
#include "dataset/DatasetGridModel.h"

#include "dataset/CCBlobStream.h"
#include "dataset/KestrField.h"

#include <QCoreApplication>
#include <QImage>
#include <QThreadPool>

using namespace Qt::StringLiterals;

namespace {

// How often the model looks whether the background count has brought more rows.
constexpr int CountPollMs = 250;

// The RowCountState value taken as a finished count: the count timer stops on it and HoldsEveryRow
// requires it.
constexpr int DatasetRowCountComplete = 2;

// Qt numbers rows with int, so a count of 3,000,000,000 is held as 2,147,483,647 instead of
// turning negative.
int ClampedRows(int64_t rows) { return int(std::min<int64_t>(rows, std::numeric_limits<int>::max())); }

// The picture format a blob's first two bytes name; nil for content that is no picture.
const char* PictureFormat(const QByteArray& head)
{
  if (head.startsWith("BM"))
    return "BMP";
  if (head.startsWith("GI"))
    return "GIF";
  if (head.startsWith("\xFF\xD8"))
    return "JPG";
  // P is no hex digit, so the escape ends at 89 and the literal is two bytes.
  if (head.startsWith("\x89P"))
    return "PNG";
  // A match is only a guess from the prefix: a text that starts with BM passes too, and
  // QImage::fromData then gives a null image.
  return nullptr;
}

} // namespace

TDatasetGridModel::TDatasetGridModel(TCCDataset& dataset, QObject* parent)
    : QAbstractTableModel(parent), FDataset(dataset)
{
  // Single shot at interval 0 fires when control is back in the event loop, so the requests made
  // while a view paints go out together.
  FPostTimer.setSingleShot(true);
  FPostTimer.setInterval(0);
  connect(&FPostTimer, &QTimer::timeout, this, &TDatasetGridModel::PostRequests);
  FCountTimer.setInterval(CountPollMs);
  connect(&FCountTimer, &QTimer::timeout, this, [this] {
    // The state is read before the count: a count that completes between the two is then taken
    // at the next tick instead of being missed for good.
    const bool complete = FDataset.RowCountState() == DatasetRowCountComplete;
    FDataset.SyncRowCount();
    if (complete) {
      FCountTimer.stop();
      emit RowCountCompleted();
    }
  });
  connect(&FDataset, &TCCDataset::RowsInserted, this, &TDatasetGridModel::RowsInserted);
  connect(&FDataset, &TCCDataset::RowsRemoved, this, &TDatasetGridModel::RowsRemoved);
  connect(&FDataset, &TCCDataset::DataReset, this, &TDatasetGridModel::Reset);
  // A cell outside the counts the model holds gives an invalid index, and no change is reported
  // for it.
  connect(&FDataset, &TCCDataset::CellChanged, this, [this](int32_t column, int64_t row) {
    const QModelIndex cell = index(int(row), column);
    if (cell.isValid())
      emit dataChanged(cell, cell);
  });
  connect(&FDataset, &TCCDataset::ReadOnlyChanged, this, [this] { AllCellsChanged(); });
  // Run last, when the signals are connected, to take the first counts and start the count timer
  // on an active dataset.
  Reset();
}

TDatasetGridModel::~TDatasetGridModel() = default;

void TDatasetGridModel::Reset()
{
  beginResetModel();
  FRows = ClampedRows(FDataset.RecordCount());
  FColumns = FDataset.FieldCount();
  // Taken together with the counts, and both block sets are emptied: an answer still under way for
  // an older generation is then ignored, and its block can be asked for again.
  FGeneration = FDataset.Generation();
  FRequested.clear();
  FPending.clear();
  endResetModel();
  // One tick at least, even when the count is complete: the rows taken above may predate it.
  if (FDataset.Active())
    FCountTimer.start();
}

int TDatasetGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FRows; }

bool TDatasetGridModel::HoldsEveryRow() const
{
  // Both tests are needed: the background count may be complete while its last rows have not
  // reached FRows yet.
  return FDataset.RowCountState() == DatasetRowCountComplete && FRows == ClampedRows(FDataset.RecordCount());
}

int TDatasetGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FColumns; }

void TDatasetGridModel::AllCellsChanged(const QList<int>& roles)
{
  // Without rows or columns the last index would be built from -1 and be invalid. An empty role
  // list tells the views that every role may have changed.
  if (FRows > 0 && FColumns > 0)
    emit dataChanged(index(0, 0), index(FRows - 1, FColumns - 1), roles);
}

void TDatasetGridModel::SetNullText(const QString& text)
{
  FFormats.NullDisplayStr = text;
  AllCellsChanged({Qt::DisplayRole});
}

void TDatasetGridModel::SetDisplayFormats(const TGridDisplayFormats& formats)
{
  if (formats == FFormats)
    return;
  FFormats = formats;
  AllCellsChanged();
}

QString TDatasetGridModel::ValueText(int column, int row) const
{
  const TFieldInfo& info = FDataset.FieldInfos().at(column);
  const QString text = FDataset.DisplayText(column, row);
  // The mask comes before the memo and format steps, so no display format has a say in how a
  // password field is shown.
  if (const auto* field = dynamic_cast<const TKestrWideStringField*>(FDataset.Field(column)); field && field->Password)
    return GridMaskedText(text);
  if (info.Kind == TFieldKind::Memo && !FFormats.ShowMemo)
    return u"(MEMO)"_s;
  // In MongoDB the values of one field can differ in type from row to row, so the type is asked
  // for each cell; elsewhere the field's own type decides.
  const TCMDatasetValueType valueType =
    FDataset.ConnType() == ccMONGODB ? FDataset.CellValueType(column, row) : DatasetValueTypeDefault;
  return GridValueText(text, GridValueKind(FDataset.ConnType(), info.FieldType, info.Kind, valueType), FFormats);
}

QVariant TDatasetGridModel::CheckState(int column, int row) const
{
  // An empty QVariant means no check box at all, so a null, unread or invalid cell is not mistaken
  // for an unchecked one.
  if (FDataset.FieldInfos().at(column).Kind != TFieldKind::Boolean || !FDataset.CellExists(column, row) ||
      FDataset.CellIsNull(column, row) || !FDataset.CellIsValid(column, row))
    return {};
  return int(GridTextIsTrue(FDataset.StringData(column, row)) ? Qt::Checked : Qt::Unchecked);
}

QVariant TDatasetGridModel::CellImage(int column, int row) const
{
  const TFieldInfo& info = FDataset.FieldInfos().at(column);
  // Binary fields of MySQL and MariaDB are left out here even when their kind is Blob.
  const bool binaryText =
    (FDataset.ConnType() == ccMYSQL || FDataset.ConnType() == ccMARIADB) && info.FieldType == DatasetFieldTypeBinary;
  if (!FFormats.ShowImage || info.Kind != TFieldKind::Blob || binaryText || !FDataset.CellExists(column, row) ||
      FDataset.CellIsNull(column, row) || !FDataset.CellIsValid(column, row))
    return {};
  const std::unique_ptr<TCCBlobStream> stream = FDataset.CreateBlobStream(column, row, QIODevice::ReadOnly);
  const QByteArray bytes = stream && stream->Opened() ? stream->readAll() : QByteArray();
  const char* format = PictureFormat(bytes.left(2));
  // Content that is no picture gives a null QImage, while the tests above give an empty QVariant;
  // a caller has to expect both.
  return format ? QImage::fromData(bytes, format) : QImage();
}

TDatasetGridModel::TCellState TDatasetGridModel::CellStateOf(int column, int row) const
{
  // This test comes first because the ones below ask about a cell that has been read. Though
  // const, the method queues the row's block here, so asking for the text or the state of an
  // unread cell is what loads it.
  if (!FDataset.CellExists(column, row)) {
    // An added row's cells always exist, and a read row's all do: this is a row not read yet.
    RequestRows(row, row);
    return TCellState::Placeholder;
  }
  // This call counts columns and rows from 1: the model's cell (0, 0) is asked as (1, 1).
  if (!FDataset.GetCellDataIsExist(column + 1, int32_t(row + 1)))
    return TCellState::NotAvailable;
  // A null in an added row stands for the default until the cell is changed; once it has been set
  // to null on purpose it counts as Null.
  if (FDataset.CellIsNull(column, row))
    return FDataset.RecordStatus(row) == drsInsert && !FDataset.CellIsChanged(column, row) ? TCellState::Default
                                                                                          : TCellState::Null;
  return FDataset.CellIsValid(column, row) ? TCellState::Value : TCellState::Error;
}

QString TDatasetGridModel::CellText(int column, int row) const
{
  switch (CellStateOf(column, row)) {
  case TCellState::Placeholder:
    return {};
  case TCellState::NotAvailable:
    return u"(N/A)"_s;
  case TCellState::Default:
    return u"(Default)"_s;
  case TCellState::Null:
    // With ShowNull off a null reads the same as a placeholder, as empty text; CellStateRole still
    // tells them apart.
    if (!FFormats.ShowNull)
      return {};
    return FFormats.NullDisplayStr.isEmpty() ? u"(NULL)"_s : FFormats.NullDisplayStr;
  case TCellState::Error:
    return u"(Error)"_s;
  case TCellState::Value:
    break;
  }
  return ValueText(column, row);
}

QVariant TDatasetGridModel::data(const QModelIndex& index, int role) const
{
  if (!checkIndex(index, CheckIndexOption::IndexIsValid))
    return {};
  const int column = index.column();
  const int row = index.row();
  switch (role) {
  case Qt::DisplayRole:
    return CellText(column, row);
  case Qt::EditRole:
    // Null goes out as an empty QVariant, which setData takes back as null, so it stays distinct
    // from an empty string.
    if (!FDataset.CellExists(column, row) || FDataset.CellIsNull(column, row))
      return {};
    return FDataset.StringData(column, row);
  case CellStateRole:
    // The state alone: the value's text is not made for it.
    return QVariant::fromValue(int(CellStateOf(column, row)));
  case RowStatusRole:
    return int(FDataset.RecordStatus(row));
  case CellChangedRole:
    return FDataset.CellIsChanged(column, row);
  case FieldTypeRole:
    return int(FDataset.FieldInfos().at(column).FieldType);
  case Qt::CheckStateRole:
    return CheckState(column, row);
  case CellImageRole:
    return CellImage(column, row);
  case Qt::TextAlignmentRole: {
    const TCMDatasetFieldType type = FDataset.FieldInfos().at(column).FieldType;
    // This goes by the order of the enumerators: any type placed between Int and Float in the enum
    // is aligned right.
    const bool number = type >= DatasetFieldTypeInt && type <= DatasetFieldTypeFloat;
    return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  }
  default:
    return {};
  }
}

bool TDatasetGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
  if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
    return false;
  // The dataset answers with the reason for a refusal, and an empty string means that the cell
  // took the value.
  const QString refused = value.isNull() ? FDataset.SetCellNull(index.column(), index.row())
                                         : FDataset.SetCellText(index.column(), index.row(), value.toString());
  if (!refused.isEmpty()) {
    emit EditRefused(index, refused, value.toString());
    return false;
  }
  // The row's status and its header mark may have changed with the cell.
  emit dataChanged(this->index(index.row(), 0), this->index(index.row(), FColumns - 1));
  emit headerDataChanged(Qt::Vertical, index.row(), index.row());
  return true;
}

Qt::ItemFlags TDatasetGridModel::flags(const QModelIndex& index) const
{
  if (!checkIndex(index, CheckIndexOption::IndexIsValid))
    return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  // FButtonOnlyCell gets the editable flag even where the dataset's cell is not editable, so a
  // view can open an editor on it; a write from there still goes through setData, where the
  // dataset may refuse it.
  if (FDataset.CellIsEditable(index.column(), index.row()) || index == FButtonOnlyCell)
    flags |= Qt::ItemIsEditable;
  return flags;
}

// The second line of a column's header. Signed and unsigned types share a name, as do types with
// and without a time zone.
QString TDatasetGridModel::FieldTypeText(TCMDatasetFieldType type)
{
  switch (type) {
  case DatasetFieldTypeBool:
    return u"Boolean"_s;
  case DatasetFieldTypeInt:
  case DatasetFieldTypeUInt:
    return u"Integer"_s;
  case DatasetFieldTypeInt64:
  case DatasetFieldTypeUInt64:
    return u"Big Integer"_s;
  case DatasetFieldTypeDouble:
  case DatasetFieldTypeFloat:
    return u"Float"_s;
  case DatasetFieldTypeString:
  case DatasetFieldTypeStringBlob:
    return u"Text"_s;
  case DatasetFieldTypeDate:
    return u"Date"_s;
  case DatasetFieldTypeTime:
  case DatasetFieldTypeTimeWithTimeZone:
    return u"Time"_s;
  case DatasetFieldTypeDateTime:
  case DatasetFieldTypeDateTimeWithTimeZone:
    return u"Date Time"_s;
  case DatasetFieldTypeBlob:
  case DatasetFieldTypeBinary:
    return u"Binary"_s;
  case DatasetFieldTypeGUID:
    return u"GUID"_s;
  default:
    return u"Other"_s;
  }
}

QVariant TDatasetGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (role != Qt::DisplayRole || section < 0)
    return QAbstractTableModel::headerData(section, orientation, role);
  if (orientation == Qt::Vertical) {
    if (section >= FRows)
      return {};
    // An added row shows a star, yet its place still counts: with a first number of 1001, section
    // 4 is 1005 whether or not a row above it was added.
    return FDataset.RecordStatus(section) == drsInsert ? u"*"_s : QString::number(FFirstRowNumber + section);
  }
  if (section >= FColumns)
    return {};
  const TFieldInfo& info = FDataset.FieldInfos().at(section);
  return info.UniqueName + u'\n' + FieldTypeText(info.FieldType);
}

void TDatasetGridModel::SetFirstRowNumber(int64_t number)
{
  if (number == FFirstRowNumber)
    return;
  FFirstRowNumber = number;
  if (FRows > 0)
    emit headerDataChanged(Qt::Vertical, 0, FRows - 1);
}

void TDatasetGridModel::RequestRows(int first, int last) const
{
  // Whole blocks are asked for: were BlockRows 100, rows 250 to 420 would need blocks 2, 3 and 4.
  // A block already being loaded is not queued again.
  for (int block = first / BlockRows; block <= last / BlockRows; ++block)
    if (!FPending.contains(block))
      FRequested.insert(block);
  if (!FRequested.isEmpty())
    FPostTimer.start();
}

void TDatasetGridModel::PostRequests()
{
  // The set is emptied as it is taken, so requests made from here on gather for the next timer
  // shot.
  const QSet<int> blocks = std::exchange(FRequested, {});
  for (const int block : blocks) {
    if (FPending.contains(block))
      continue;
    FPending.insert(block);
    const qint64 generation = FGeneration;
    // The model may be gone when the answer comes, so the pointer is tested on the main thread
    // before use. The dataset is passed as a plain pointer and must stay alive until the load has
    // run.
    QPointer<TDatasetGridModel> self(this);
    const TCCDataset* dataset = &FDataset;
    QThreadPool::globalInstance()->start([self, dataset, block, generation] {
      const bool loaded = dataset->LoadRows(int64_t(block) * BlockRows, BlockRows);
      QMetaObject::invokeMethod(
        qApp,
        [self, block, generation, loaded] {
          if (self)
            self->BlockArrived(block, generation, loaded);
        },
        Qt::QueuedConnection);
    });
  }
}

void TDatasetGridModel::BlockArrived(int block, qint64 generation, bool loaded)
{
  // A reply for rows that have since changed under their numbers is dropped; its block was
  // forgotten with them.
  if (generation != FGeneration)
    return;
  // The mark is removed only after the generation test; an outdated answer would otherwise clear
  // the mark of a newer request for the same block.
  FPending.remove(block);
  // With its mark gone the failed block can be requested again, but no cell is reported as
  // changed, so the failure itself does not set off another read.
  if (!loaded) {
    emit ReadFailed(block * BlockRows);
    return;
  }
  // Synced before the range is worked out, since this can change FRows.
  FDataset.SyncRowCount();
  const int first = block * BlockRows;
  // Were BlockRows 100 and FRows 250, block 2 would cover rows 200 to 249. If the rows now end
  // before the block, last falls below first and nothing is reported.
  const int last = std::min(FRows, first + BlockRows) - 1;
  if (last >= first && FColumns > 0)
    emit dataChanged(index(first, 0), index(last, FColumns - 1));
}

void TDatasetGridModel::RowsInserted(int64_t first, int64_t last)
{
  // A first equal to FRows is an append and is fine; a range that does not fit the rows held here
  // means the counts have parted, and everything is taken anew.
  if (first < 0 || first > FRows || last < first)
    return Reset();
  // Limited to what still fits in an int, so that FRows cannot overflow; at the limit nothing is
  // inserted.
  const int count = ClampedRows(std::min<int64_t>(last - first + 1, std::numeric_limits<int>::max() - FRows));
  if (count <= 0)
    return;
  // Qt wants this call before the count changes, with both ends included: 3 rows at 10 are
  // announced as 10 to 12.
  beginInsertRows({}, int(first), int(first) + count - 1);
  FRows += count;
  endInsertRows();
}

void TDatasetGridModel::RowsRemoved(int64_t first, int64_t last)
{
  if (first < 0 || last >= FRows || last < first)
    return Reset();
  beginRemoveRows({}, int(first), int(last));
  // Both ends are included, so removing rows 5 to 7 takes 3 off the count.
  FRows -= int(last - first + 1);
  endRemoveRows();
}
