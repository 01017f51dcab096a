// The columns pane of the data source designer: the data source's fields beside the preview grid,
// grouped by the node (table, view or query) they come from, each with a check box. A checked
// field shows its grid column, an unchecked one hides it; a group's box shows whether all, some
// or none of its fields are shown and sets them all. The pane remembers the fields the author hid
// (by field identity), so that a new page or a re-read preview hides them again. Its menu selects
// and unselects the marked or all fields and orders the list; Ctrl+F filters it by name.
//
// The preview's column names are the fields' identities: "node.column" when the data source
// joins nodes, else the column's own name.
//
// Main thread only.
#pragma once

#include "DeverirAbi.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class QAction;
class QMenu;
class QModelIndex;
class QStandardItem;
class QStandardItemModel;
class TDataEditFrame;
class TVTFilterFrame;

// One field of the list: its name, the node it belongs to (empty for a field of no node), its
// identity, its charts field type, and the image of its node's group.
struct TDataSourceColumn {
  QString Name;
  QString TableName;
  QString FieldUUID;
  int FieldType = 0;
  int GroupImageIndex = -1;
};

class TDataSourceColumnsPane : public QWidget {
  Q_OBJECT
public:
  // frame: the preview's data editor frame, whose grid columns the pane shows and hides.
  // formService: the workspace's form service, told of the chosen item order.
  TDataSourceColumnsPane(QWidget* parent, TDataEditFrame* frame, TDeverirHandle formService);

  // Lists the fields: one group per run of fields of the same node ("Custom Fields" for a run
  // of fields without a node after a node's fields; such fields first in the list stand at the
  // top without a group). A field is checked unless the author hid it; with applyHidden its grid
  // column is hidden again.
  void FillColumnsTree(const std::vector<TDataSourceColumn>& fields, bool applyHidden);
  // The fields of the preview shown now, by the columns of its dataset; nodes are the data
  // source's node names (a column "node.column" belongs to that node when it joins more than one)
  // with their group images; the columns named in customFields are the data source's custom
  // fields, listed under "Custom Fields".
  void FillFromPreview(const QStringList& nodes, const QList<int>& nodeImages, const QStringList& customFields = {});
  // The identity of the grid's field n at entry n - 1.
  void SetDatasetFieldUUIDs(const QStringList& uuids) { FDatasetFieldUUIDs = uuids; }
  // The grid column of the field; -1 when the grid holds no such field.
  int ObtainColumnIndexOfFieldUUID(const QString& uuid) const;
  // Shows (hides) the field's grid column and forgets (remembers) it as hidden; a field without
  // a grid column changes nothing.
  void ShowColumnOfFieldUUID(const QString& uuid);
  void HideColumnOfFieldUUID(const QString& uuid);
  // The grid header's "Hide Column": hides the grid's current column and unticks its field.
  void HideColumn();
  // Checks or unchecks every node of the list, or the marked ones only.
  void CheckAll(bool checked);
  void CheckSelected(bool checked);
  // A double click on a field: its grid column becomes the selected one and the grid gets the
  // focus; an unchecked field does nothing.
  void ColumnActivated(const QModelIndex& index);
  // The list's menu as it opens on the node (invalid: below the rows); tells MenuOpening first.
  QMenu* ColumnsMenu(const QModelIndex& node);
  QMenu* Menu() const { return FMenu; }
  // Lists the fields again in the item order kept for every field list (another list changed it).
  void ReloadItemOrder();

  const QStringList& HiddenFieldUUIDs() const { return FHiddenFieldUUIDs; }
  TVTFilterFrame* ColumnsTree() const { return FTree; }
  // The pane's width for every row of its tree whole, captions and counts with their boxes and
  // pictures, beside the tree's frame and scroll bar.
  int RowsWidth() const;
  QStandardItemModel* ColumnsModel() const { return FModel; }
  QAction* SortAction(int order) const { return FSortActions[order]; }

signals:
  // The menu opens on the field (empty: a group or no node).
  void MenuOpening(const QString& fieldUUID);

private:
  void ItemChanged(QStandardItem* item);
  void UpdateGroupState(QStandardItem* group);
  void CheckItems(const std::vector<QStandardItem*>& items, bool checked);
  void SortBy(int order);
  // The fields in the chosen order: each group's fields by name, else as the preview has them.
  std::vector<TDataSourceColumn> OrderedFields() const;

  TDataEditFrame* const FFrame;
  const TDeverirHandle FFormService;
  TVTFilterFrame* FTree = nullptr;
  QStandardItemModel* FModel = nullptr;
  QMenu* FMenu = nullptr;
  QAction* FSelectItems = nullptr;
  QAction* FUnselectItems = nullptr;
  QAction* FSortActions[3] = {};
  QStringList FHiddenFieldUUIDs;
  QStringList FDatasetFieldUUIDs;
  // The fields as last listed, in the preview's order.
  std::vector<TDataSourceColumn> FFields;
  // A group's box is being set from its fields, or its fields from it.
  bool FSyncingGroup = false;
};
