/*
 * Supplies the columns, texts, order and item model for a list of charts objects. A window takes
 * the catalogue from BuildLvMainColumnItems, narrows it with ColumnsForMask and passes rows and
 * columns to SetContent; later row changes go through SetRows. The model turns a cell into text
 * with ChartsObjectColumnText and a row into a tip with ChartsObjectInfoTip, both of which work
 * from the wrappers' cached fields. CompareChartsObjects sorts by that same column text but isn't
 * called by the model, so rows have to arrive already sorted.
 */
#include "workspace/ChartsObjectList.h"

#include "core/Localization.h"
#include "core/TextRoutines.h"
#include "icons/ImageCollections.h"
#include "model/CMChartsChart.h"
#include "model/CMChartsDashboard.h"
#include "model/CMChartsDataSource.h"
#include "model/CMChartsParameter.h"
#include "model/ChartTypeNames.h"

#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

constexpr TChartsListViewColumnTypeSet D = ColumnTypeBit(lctDataSource);
constexpr TChartsListViewColumnTypeSet C = ColumnTypeBit(lctChart);
constexpr TChartsListViewColumnTypeSet B = ColumnTypeBit(lctDashboard);
constexpr TChartsListViewColumnTypeSet P = ColumnTypeBit(lctParameter);
constexpr TChartsListViewColumnTypeSet U = ColumnTypeBit(lctUnknown);
constexpr TChartsListViewColumnTypeSet M = ColumnTypeBit(lctMutliType);

// The rank orders the kinds when no sort column is chosen. An object of none of the four kinds, or
// a null pointer, gets 0 and so comes first in ascending order.
int KindRank(TCMChartsObject* object)
{
  if (dynamic_cast<TCMChartsDataSource*>(object))
    return 1;
  if (dynamic_cast<TCMChartsChart*>(object))
    return 2;
  if (dynamic_cast<TCMChartsDashboard*>(object))
    return 3;
  if (dynamic_cast<TCMChartsParameter*>(object))
    return 4;
  return 0;
}

} // namespace

QList<TChartsLvMainColumnItem> BuildLvMainColumnItems()
{
  // Captions are translated here and stored, so a catalogue keeps the language it was built in.
  // Entries start with FShow false.
  const auto item = [](TChartsListViewColumn column, TChartsListViewColumnTypeSet kinds, const QString& caption,
                       int width) {
    return TChartsLvMainColumnItem{column, kinds, Translate(caption), width, false};
  };
  // The kinds are bit sets: C | B | P | U is 2 + 4 + 8 + 16 = 30. An entry with 0, such as
  // lcDataRefreshTime, matches no mask and so is not picked by ColumnsForMask.
  return {
    item(lcName, C | B | P | U, u"Name"_s, 320),
    item(lcCategory, M, u"Category"_s, 160),
    item(lcChartType, C, u"Chart Type"_s, 200),
    item(lcUsedBy, C, u"Used By"_s, 200),
    item(lcCreatedDate, C | B, u"Created Date"_s, 160),
    item(lcModifiedDate, C | B, u"Modified Date"_s, 160),
    item(lcDataRefreshTime, 0, u"Data Refresh Time"_s, 160),
    item(lcScope, P, u"Scope"_s, 300),
    item(lcDataType, P, u"Data Type"_s, 160),
    item(lcCurrentValue, P, u"Current value"_s, 160),
    item(lcAllowedValueType, P, u"Allowed Value Type"_s, 160),
    item(lcRemarks, C | B | P, u"Remarks"_s, 160),
  };
}

QList<TChartsListViewColumn> ColumnsForMask(const QList<TChartsLvMainColumnItem>& items,
                                            TChartsListViewColumnTypeSet mask)
{
  QList<TChartsListViewColumn> columns;
  // The outer loop runs over the enum values, so the result follows their order and not that of
  // the catalogue. With the chart bit alone (2) it gives lcName, lcChartType, lcUsedBy,
  // lcCreatedDate, lcModifiedDate and lcRemarks; lcCategory joins them once the lctMutliType bit
  // is set too (2 + 32 = 34).
  for (int value = lcName; value <= lcRemarks; ++value)
    for (const TChartsLvMainColumnItem& item : items)
      if (item.FLvMainColumn == value && (item.FLvMainColumnTypes & mask) != 0)
        columns.append(item.FLvMainColumn);
  return columns;
}

QString SortColumnText(TChartsListViewColumn column)
{
  // These texts are not translated, so they stay the same in any language. The spelling is not
  // uniform ("ChartType" but "Data Type"), so anything that matches them has to use the exact form
  // given here.
  switch (column) {
  case lcName:
    return u"Name"_s;
  case lcCategory:
    return u"Category"_s;
  case lcChartType:
    return u"ChartType"_s;
  case lcUsing:
    return u"Using"_s;
  case lcUsedBy:
    return u"UsedBy"_s;
  case lcCreatedDate:
    return u"CreatedDate"_s;
  case lcModifiedDate:
    return u"ModifiedDate"_s;
  case lcDataRefreshTime:
    return u"DataRefreshTime"_s;
  case lcScope:
    return u"Scope"_s;
  case lcDataType:
    return u"Data Type"_s;
  case lcCurrentValue:
    return u"Current Value"_s;
  case lcAllowedValueType:
    return u"Allowed Value Type"_s;
  case lcRemarks:
    return u"Remarks"_s;
  case lcNone:
    break;
  }
  return {};
}

QString SortOrderText(TSortOrder order)
{
  // sortOrderNone leaves the switch and gives an empty string, as lcNone does in SortColumnText.
  switch (order) {
  case sortOrderAscending:
    return u"Ascending"_s;
  case sortOrderDescending:
    return u"Descending"_s;
  case sortOrderNone:
    break;
  }
  return {};
}

QString ChartsObjectColumnText(TCMChartsObject* object, TChartsListViewColumn column)
{
  auto* chart = dynamic_cast<TCMChartsChart*>(object);
  auto* dashboard = dynamic_cast<TCMChartsDashboard*>(object);
  // Past this check exactly one kind is known to be present, so the cases below can use dashboard
  // without a test whenever chart is null. Other kinds have text in the name column only, and a
  // null object has none.
  if (!chart && !dashboard)
    return column == lcName && object ? object->FName_Cache : QString();
  switch (column) {
  case lcName:
    return object->FName_Cache;
  case lcCategory:
    return chart ? Translate(u"Chart"_s) : Translate(u"Dashboard"_s);
  case lcChartType:
    return chart ? ObtainChartTypeDisplayName(chart->FChartType_Cache) : QString();
  case lcUsedBy:
    return chart ? chart->FUsedByObjects_Cache : dashboard->FUsedByObjects_Cache;
  case lcCreatedDate:
    return chart ? chart->FCreateTime_Cache : dashboard->FCreateTime_Cache;
  case lcModifiedDate:
    return chart ? chart->FModifyTime_Cache : dashboard->FModifyTime_Cache;
  case lcRemarks:
    return chart ? chart->FRemarks_Cache : dashboard->FRemarks_Cache;
  default:
    return {};
  }
}

QString ChartsObjectInfoTip(TCMChartsObject* object)
{
  if (!object)
    return {};
  QStringList lines{object->FName_Cache};
  // Leaves out the whole line when the value is empty, so a tip carries no bare captions.
  const auto add = [&lines](const QString& caption, const QString& value) {
    if (!value.isEmpty())
      lines << Translate(caption) + u": "_s + value;
  };
  // An unknown object brings its own display name for its kind, which is used untranslated, and
  // its tip ends there.
  if (auto* unknown = dynamic_cast<TCMChartsUnknownObject*>(object)) {
    lines << Translate(u"Category"_s) + u": "_s + unknown->FObjectTypeDisplayName_Cache;
    return lines.join(u'\n');
  }
  auto* used = dynamic_cast<TCMChartsUsedObject*>(object);
  auto* chart = dynamic_cast<TCMChartsChart*>(object);
  auto* source = dynamic_cast<TCMChartsDataSource*>(object);
  auto* parameter = dynamic_cast<TCMChartsParameter*>(object);
  // The kind is found by elimination: whatever is not a data source, chart or parameter is
  // labelled a dashboard. A new kind of object needs its own case here.
  const QString kind = source ? u"Data Source"_s : chart ? u"Chart"_s : parameter ? u"Parameter"_s : u"Dashboard"_s;
  lines << Translate(u"Category"_s) + u": "_s + Translate(kind);
  if (chart)
    add(u"Chart Type"_s, ObtainChartTypeDisplayName(chart->FChartType_Cache));
  if (parameter)
    add(u"Scope"_s, parameter->FSupportLevelsDisplayName_Cache);
  if (used) {
    add(u"Created Date"_s, used->FCreateTime_Cache);
    add(u"Modified Date"_s, used->FModifyTime_Cache);
  }
  if (source)
    add(u"Data Refresh Time"_s, source->FDataRefreshTime_Cache);
  QString remarks = used ? used->FRemarks_Cache : parameter ? parameter->FRemarks_Cache : QString();
  if (!remarks.isEmpty()) {
    // The pairs are replaced before the lone carriage returns; the other way round, one "\r\n"
    // would become two breaks and add an empty line. "a\r\nb\rc" ends as the three lines a, b and
    // c.
    remarks.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    QStringList remarkLines = remarks.split(u'\n');
    // The count is of pieces between breaks, so "a" stays beside its caption while "a\n" has two
    // pieces and takes the indented form.
    if (remarkLines.size() == 1) {
      add(u"Remarks"_s, remarkLines.first());
    } else {
      for (QString& line : remarkLines)
        line.prepend(u"    "_s);
      lines << Translate(u"Remarks"_s) + u": "_s + u"\r\n"_s + remarkLines.join(u"\r\n"_s);
    }
  }
  return lines.join(u'\n');
}

// Both objects must be non-null, since their names are read directly when the column doesn't
// decide.
int CompareChartsObjects(TCMChartsObject* a, TCMChartsObject* b, TChartsListViewColumn column, TSortOrder order)
{
  int result = 0;
  switch (column) {
  case lcNone:
    result = CompareVariants(KindRank(a), KindRank(b));
    break;
  case lcCategory:
  case lcChartType:
  case lcUsedBy:
  case lcCreatedDate:
  case lcModifiedDate:
  case lcRemarks:
    // Dates are compared as the text the list shows, because the column text is all this call
    // sees.
    result = CompareVariants(ChartsObjectColumnText(a, column), ChartsObjectColumnText(b, column));
    break;
  // lcName and the remaining columns leave the result at 0, which hands the decision to the name
  // comparison below.
  default:
    break;
  }
  if (result == 0)
    result = CompareVariants(a->FName_Cache, b->FName_Cache);
  // The sign is turned after the name comparison, so descending order also reverses names within a
  // tie: two charts with equal remarks then come Z before A.
  return order == sortOrderDescending ? -result : result;
}

TChartsObjectListModel::TChartsObjectListModel(QObject* parent) : TRelayedRowsModel(parent) {}

void TChartsObjectListModel::SetContent(const QList<TChartsObjectRow>& rows,
                                        const QList<TChartsListViewColumn>& columns,
                                        const QList<TChartsLvMainColumnItem>& catalogue)
{
  beginResetModel();
  FRows = rows;
  FColumns = columns;
  FCaptions.clear();
  // FCaptions is filled in step with FColumns, because headerData looks a caption up by section
  // number. A column without a catalogue entry still gets an empty caption, which keeps the later
  // ones in place.
  for (TChartsListViewColumn column : FColumns) {
    QString caption;
    for (const TChartsLvMainColumnItem& item : catalogue)
      if (item.FLvMainColumn == column)
        caption = item.FCaption;
    FCaptions.append(caption);
  }
  endResetModel();
}

void TChartsObjectListModel::SetRows(const QList<TChartsObjectRow>& rows)
{
  // Cleared before the rows move, so that a view reading an image in the course of the move
  // doesn't get an index resolved for the old rows.
  FResolvedImages.clear();
  MoveRowsTo(rows);
}

int TChartsObjectListModel::ImageIndexOf(const TChartsObjectRow& row) const
{
  // Any value but -2 is taken as final, including -1 for no image.
  if (row.ImageIndex != TChartsObjectRow::ImageUnresolved)
    return row.ImageIndex;
  // This -1 is not remembered, so rows can still get their images once a function has been set.
  if (!FImageIndexOf)
    return -1;
  const TDeverirHandle key = row.Object->CCHandle();
  auto resolved = FResolvedImages.constFind(key);
  // The first read asks the function and stores its answer under the handle; if it gives 7, later
  // reads return 7 without asking. An answer of -1 is stored as well.
  if (resolved == FResolvedImages.cend())
    resolved = FResolvedImages.insert(key, FImageIndexOf(row.Object));
  return *resolved;
}

TDeverirHandle TChartsObjectListModel::RowKey(const TChartsObjectRow& row) const { return row.Object->CCHandle(); }

void TChartsObjectListModel::SetDarkImages(bool dark)
{
  if (FDark == dark)
    return;
  FDark = dark;
  // Only column 0 is reported, which is where ColumnsForMask puts lcName, the one column with an
  // icon, whenever the mask includes it. The emptiness checks keep index() from being asked for
  // row -1.
  if (!FRows.isEmpty() && !FColumns.isEmpty())
    emit dataChanged(index(0, 0), index(int(FRows.size()) - 1, 0), {Qt::DecorationRole});
}

TChartsListViewColumn TChartsObjectListModel::ColumnAt(int section) const
{
  // Out-of-range sections give lcNone, so the -1 that SectionOf returns for an absent column maps
  // back to no column.
  return section >= 0 && section < FColumns.size() ? FColumns[section] : lcNone;
}

int TChartsObjectListModel::columnCount(const QModelIndex& parent) const
{
  // A valid parent has no columns, because the list is flat.
  return parent.isValid() ? 0 : int(FColumns.size());
}

QVariant TChartsObjectListModel::data(const QModelIndex& index, int role) const
{
  // Rejects indexes that are invalid, out of range or nested, which makes the two direct lookups
  // below valid.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  const TChartsObjectRow& row = FRows[index.row()];
  const TChartsListViewColumn column = FColumns[index.column()];
  switch (role) {
  case Qt::DisplayRole:
  case Qt::ToolTipRole:
    return ChartsObjectColumnText(row.Object, column);
  case Qt::DecorationRole:
    if (column != lcName)
      return {};
    if (const int image = ImageIndexOf(row); image >= 0 && ImageCollection16x16)
      return ImageCollection16x16->Icon(image, FDark);
    return {};
  case HandleRole:
    return QVariant::fromValue(quint64(row.Object->CCHandle()));
  case ImageIndexRole:
    return ImageIndexOf(row);
  case InfoTipRole:
    return ChartsObjectInfoTip(row.Object);
  default:
    return {};
  }
}

QVariant TChartsObjectListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= FCaptions.size())
    return {};
  return FCaptions[section];
}

Qt::ItemFlags TChartsObjectListModel::flags(const QModelIndex& index) const
{
  if (!index.isValid())
    return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
