// The object list of a workspace window: its columns and the kinds of listing that show each,
// the order of its rows, and the item model that both views (detail list and icon grid) show.
//
// The model shows rows that the window builds (wrapper, image index); it reads no core-library
// state in data(): every text comes from the wrapper's caches, filled when the list was built.
//
// Main thread only.
#pragma once

#include "core/RelayedRowsModel.h"
#include "theme/SortOrder.h"

#include "DeverirAbi.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class TCMChartsObject;

enum TChartsListViewColumn : uint8_t {
  lcNone = 0,
  lcName = 1,
  lcCategory = 2,
  lcChartType = 3,
  lcUsing = 4,
  lcUsedBy = 5,
  lcCreatedDate = 6,
  lcModifiedDate = 7,
  lcDataRefreshTime = 8,
  lcScope = 9,
  lcDataType = 10,
  lcCurrentValue = 11,
  lcAllowedValueType = 12,
  lcRemarks = 13,
};

enum TChartsListViewColumnType : uint8_t {
  lctDataSource = 0,
  lctChart = 1,
  lctDashboard = 2,
  lctParameter = 3,
  lctUnknown = 4,
  lctMutliType = 5,
};

// A set of TChartsListViewColumnType: bit n for member n.
using TChartsListViewColumnTypeSet = uint8_t;
constexpr TChartsListViewColumnTypeSet ColumnTypeBit(TChartsListViewColumnType type)
{
  return TChartsListViewColumnTypeSet(1u << type);
}

struct TChartsLvMainColumnItem {
  TChartsListViewColumn FLvMainColumn = lcNone;
  TChartsListViewColumnTypeSet FLvMainColumnTypes = 0;
  QString FCaption;
  int FWidth_100 = 0;
  bool FShow = false;
};

// The column catalogue, in the order the window fills it; lcUsing has no entry.
QList<TChartsLvMainColumnItem> BuildLvMainColumnItems();
// The columns shown for a filter mask, in column order.
QList<TChartsListViewColumn> ColumnsForMask(const QList<TChartsLvMainColumnItem>& items,
                                            TChartsListViewColumnTypeSet mask);
// The registry texts of a sort column and order.
QString SortColumnText(TChartsListViewColumn column);
QString SortOrderText(TSortOrder order);

// The text of an object in a column, as the list shows it.
QString ChartsObjectColumnText(TCMChartsObject* object, TChartsListViewColumn column);
// The tip of an item of the icon view: its caption, its kind and its dates, refresh time and
// remarks, one line each ("Name: value"); multi-line remarks start on a line of their own and
// every remarks line is indented by four spaces. Empty without an object.
QString ChartsObjectInfoTip(TCMChartsObject* object);
// The list's order: by the column (lcNone: charts before dashboards), then by name; reversed
// for descending. Negative when a comes first.
int CompareChartsObjects(TCMChartsObject* a, TCMChartsObject* b, TChartsListViewColumn column, TSortOrder order);

struct TChartsObjectRow {
  // The image index a row has until the model's ImageIndexOf is asked for it.
  static constexpr int ImageUnresolved = -2;
  TCMChartsObject* Object = nullptr;
  int ImageIndex = ImageUnresolved;
};

class TChartsObjectListModel : public TRelayedRowsModel<TChartsObjectRow, TDeverirHandle> {
  Q_OBJECT
public:
  // The core-library handle of the row's object.
  static constexpr int HandleRole = Qt::UserRole + 1;
  // The image index of the row's object in the 16-pixel collection.
  static constexpr int ImageIndexRole = Qt::UserRole + 2;
  // The tip of the row's item in the icon view (ChartsObjectInfoTip).
  static constexpr int InfoTipRole = Qt::UserRole + 3;

  explicit TChartsObjectListModel(QObject* parent = nullptr);

  // Replaces every row and column (a new workspace, new columns); the wrappers stay the caller's
  // and must outlive the rows.
  void SetContent(const QList<TChartsObjectRow>& rows, const QList<TChartsListViewColumn>& columns,
                  const QList<TChartsLvMainColumnItem>& catalogue);
  // Moves the list to rows, relaying what changed so that the views keep their selection: a row
  // whose object (by handle) is no longer listed is removed, a newly listed object inserted, a
  // kept object's row takes its new wrapper and image, and the rows then take the new order.
  // The previous wrappers may go once this returns.
  void SetRows(const QList<TChartsObjectRow>& rows);
  void SetDarkImages(bool dark);
  // Gives a row's image index when its row leaves it unresolved: asked the first time the row's
  // image is read (a view draws only the rows it shows), then kept until the rows are set again.
  // Without it an unresolved row has no image.
  void SetImageIndexOf(std::function<int(TCMChartsObject*)> imageIndexOf) { FImageIndexOf = std::move(imageIndexOf); }

  TChartsListViewColumn ColumnAt(int section) const;
  int SectionOf(TChartsListViewColumn column) const { return int(FColumns.indexOf(column)); }

  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
  TDeverirHandle RowKey(const TChartsObjectRow& row) const override;

private:
  int ImageIndexOf(const TChartsObjectRow& row) const;

  QList<TChartsListViewColumn> FColumns;
  QList<QString> FCaptions;
  bool FDark = false;
  std::function<int(TCMChartsObject*)> FImageIndexOf;
  // The image indexes resolved since the rows were set, by the object's handle.
  mutable QHash<TDeverirHandle, int> FResolvedImages;
};
