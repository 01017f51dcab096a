// The widget of a tabular-view node: a search box over a table of the node's rows, whose cells
// are nodes of their own (labels, images, check boxes, edits and combo boxes edited in place).
// A header click sorts ascending, then descending, then back to the node's order. Every edit goes
// to the core library at once; focus moves are reported as the node's selection type asks; the
// context menu is the one the node describes.
//
// The choices of combo columns are fetched on workers before the rows are shown; a cell that
// needs choices of its own fetches them when its editor opens. A result acts only while the view
// lives, the rows it was started for are still shown and the cell is still in its row.
//
// Main thread only.
#pragma once

#include "controls/ControlProtocol.h"
#include "controls/ControlTabularModel.h"
#include "theme/ThemedControls.h"

#include <QPointer>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <functional>

class QComboBox;
class QLineEdit;

// Sorts by the cells' sort texts in natural order; no sort column keeps the node's order.
class TControlTabularSortModel : public QSortFilterProxyModel {
  Q_OBJECT
public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

// The table; with no rows it says so.
class TControlTabularTree : public QTreeView {
  Q_OBJECT
public:
  using QTreeView::QTreeView;

protected:
  void paintEvent(QPaintEvent* event) override;
};

class TControlTabularView;

// Combo cells are picked in a combo box that commits a choice at once; search matches are marked.
class TControlTabularDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  explicit TControlTabularDelegate(TControlTabularView* view);
  QString Highlight;

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
  TControlTabularView* FView;
};

class TControlTabularView : public QWidget, public TControlWidget {
  Q_OBJECT
public:
  TControlTabularView(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent);
  ~TControlTabularView() override;

  void objectToControl(bool layoutParent, bool refreshChildList) override;
  // A refresh of one of the view's rows, cells or column headers.
  void RefreshControl(TDeverirHandle handle);
  // The core library asks the view to read its node again once it has fetched it.
  void FetchControl();

  TLabel* DescriptionLabel() const { return FDescriptionLabel; }
  TControlTabularTree* Tree() const { return FTree; }
  QLineEdit* SearchBox() const { return FSearchBox; }
  TControlTabularModel* Table() const { return FTable; }
  TControlTabularSortModel* Sorted() const { return FSorted; }
  // Column -1: the node's order.
  int SortColumn() const { return FSortColumn; }
  Qt::SortOrder SortOrder() const { return FSortOrder; }
  // Column choices still on their way; the rows wait for them.
  int PendingFetches() const { return FPendingFetches; }
  TCMControlGridSelectionType SelectionType() const { return FSelectionType; }
  TCMControlInputDescriptionPosition DescriptionPosition = ControlInputDescriptionPositionLeft;
  TCMControlSizeType VerticalSizeType = ControlSizeTypeNormal;

  // A header click: sort by the column, then the other way, then not at all.
  void ClickHeader(int column);
  // The combo box of a cell being edited: it shows the cell's choices, fetched for it first when
  // it needs its own.
  void FillChoices(QComboBox* editor, const QModelIndex& source);

protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  bool ReadColumns(TCMControlTabularView& node);
  void ReadRows();
  void AdjustColumnWidths();
  void ReleaseHandles();
  void HoldHandles();
  void ReportFocus(const QModelIndex& current);
  // Reads the node's choices on a worker with a service of its own; done runs on the main thread
  // only while this view shows the rows it was started for.
  void StartFetch(TDeverirHandle node, std::function<void(const TControlChoices& choices)> done);

  TLabel* FDescriptionLabel;
  QLineEdit* FSearchBox;
  TControlTabularTree* FTree;
  TControlTabularModel* FTable;
  TControlTabularSortModel* FSorted;
  TControlTabularDelegate* FDelegate;
  QList<TDeverirHandle> FColumnHandles;
  QList<TCMControlSizeType> FColumnSizes;
  QList<TDeverirHandle> FHeldHandles;
  int FSortColumn = -1;
  Qt::SortOrder FSortOrder = Qt::AscendingOrder;
  int FPendingFetches = 0;
  TCMControlGridSelectionType FSelectionType = ControlGridSelectionTypeNo;
};
