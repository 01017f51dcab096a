// The dashboard designer's chart list: the workspace's charts as thumbnails (the chart's snapshot,
// else its type's placeholder, the error picture for a chart that is not valid) with their names,
// a tick on those the dashboard shows, and a search that hides the charts whose names lack the
// text.
//
// The model holds what the form's query gave; a new query result is merged row by row, so that
// views keep their selection of the charts that stay. Main thread only.
#pragma once

#include "DeverirAbi.h"

#include <QAbstractListModel>
#include <QImage>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>

class TDashboardChartListModel : public QAbstractListModel {
  Q_OBJECT
public:
  // The chart's handle, as a qulonglong.
  static constexpr int ChartRole = Qt::UserRole;

  struct TEntry {
    TDeverirHandle Chart = 0;
    QString Name;
    bool Used = false;
    QImage Thumbnail;
  };

  using QAbstractListModel::QAbstractListModel;

  // The rows become the entries, in their order: rows of charts that stay are kept (moved where
  // needed, their data refreshed), the others removed, new charts inserted.
  void SetEntries(const QList<TEntry>& entries);
  TDeverirHandle ChartAt(int row) const { return FEntries.value(row).Chart; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // The tick is the user's ask to put the chart on the dashboard or take it off; the rows show
  // what the dashboard holds once the form has answered with new entries.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
  void UsedToggled(TDeverirHandle chart, bool used);

private:
  int RowOf(TDeverirHandle chart, int from) const;

  QList<TEntry> FEntries;
};

// The search: a chart shows when its name holds the text, in any letter case.
class TDashboardChartListFilter : public QSortFilterProxyModel {
  Q_OBJECT
public:
  explicit TDashboardChartListFilter(QObject* parent = nullptr);
};

// Draws the thumbnail centred above the name, and the "used" tick in the top left corner; a click
// on the tick's place toggles it. An unused chart shows its empty tick box while the pointer is
// over it.
class TDashboardChartListDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The side of the thumbnail's box, at 96 pixels per inch.
  static constexpr int ThumbnailSide = 150;
  // The tick's box inside an item's rectangle: 16 pixels, 4 from the top left corner.
  static QRect TickRect(const QRect& itemRect);
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

// The strip of thumbnails; with no row to show it says why (the text the form gives).
class TDashboardChartListView : public QListView {
  Q_OBJECT
public:
  explicit TDashboardChartListView(QWidget* parent = nullptr);

  void SetEmptyText(const QString& text);
  QString EmptyText() const { return FEmptyText; }
  // The charts of the selected rows, in row order.
  QList<TDeverirHandle> SelectedCharts() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  // A double click on a tick is a second click on it, not a double click of the chart.
  void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
  QString FEmptyText;
};
