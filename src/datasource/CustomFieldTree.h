// The field tree of the expression editors of custom fields: the fields a custom field may use
// (the data source's columns grouped by the node they come from, then "Custom Fields"), in the
// order "ChartsFieldSortType" keeps, which its menu's "Item Order" changes. A search box hides
// the fields whose names lack its text; a double-clicked field asks for its identifier to be
// put into the expression.
//
// Main thread only; ReadCustomFieldTreeFields is meant for workers.
#pragma once

#include "DeverirAbi.h"

#include <QList>
#include <QString>
#include <QWidget>

class QAction;
class QMenu;
class QStandardItemModel;
class TVTFilterFrame;

struct TCustomFieldTreeField {
  QString Name;
  QString TableName;  // empty for a custom field
  int DatasetType = 0; // TCMChartsDataSourceDatasetType of the node
  int FieldType = 0;   // TCMChartsFieldType
  QString Identifier; // the field as an expression names it
};

// The fields the custom field current (a working field; nil for none) may use, in the order.
QList<TCustomFieldTreeField> ReadCustomFieldTreeFields(TDeverirHandle formService, TDeverirHandle dataSource,
                                                        TDeverirHandle current, int sortType);

class TCustomFieldTree : public QWidget {
  Q_OBJECT
public:
  explicit TCustomFieldTree(QWidget* parent);

  // The form service told of the order chosen in the menu.
  void SetFormService(TDeverirHandle formService) { FFormService = formService; }
  // Shows the fields: a group for each run of fields of one node, "Custom Fields" for a run of
  // fields of none after a node's (such fields before any node's stand at the top level).
  void Fill(const QList<TCustomFieldTreeField>& fields);
  // The order the menu shows as chosen: 0 default, 1 ascending, 2 descending.
  int SortType() const;
  TVTFilterFrame* FilterFrame() const { return FTree; }
  QStandardItemModel* Model() const { return FModel; }
  QMenu* Menu() const { return FMenu; }

signals:
  // A field was double-clicked: its identifier goes into the expression.
  void InsertIdentifier(const QString& identifier);
  // Another order was chosen; the fields are to be read again.
  void SortTypeChanged();

private:
  void Activated(const QModelIndex& index);

  TDeverirHandle FFormService = 0;
  TVTFilterFrame* FTree = nullptr;
  QStandardItemModel* FModel = nullptr;
  QMenu* FMenu = nullptr;
  QAction* FSortActions[3] = {};
};
