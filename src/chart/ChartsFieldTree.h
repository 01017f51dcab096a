// The chart designer's field tree: the fields of the chart's data source (its columns, then its
// custom fields) in the order "ChartsFieldSortType" keeps, grouped under their table (custom
// fields under "Custom Fields") wherever the table changes from one field to the next, each
// pictured by its type and each group by its kind of dataset, with a search box (Ctrl+F) that
// hides the fields whose name lacks its text. Its menu's "Item Order" chooses that order for the
// workspace. A field is dragged onto the shelves (the drag's data is the shelves' own, naming the
// field's handle) or double-clicked, which puts it where the core library finds room for it. The
// fields are read on a worker; an answer for a tree that is gone or was asked again since is
// dropped.
//
// Main thread only, except the read.
#pragma once

#include "DeverirAbi.h"

#include <QTreeWidget>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QLineEdit;
class QMenu;
class TDeverirCollectionFrame;

class TChartsFieldTree : public QTreeWidget {
  Q_OBJECT
public:
  // frame: the shelves the fields are dragged to; insert: what a double-click asks for.
  TChartsFieldTree(QWidget* parent, std::function<TDeverirCollectionFrame*()> frame,
                   std::function<void(TDeverirHandle field)> insert);

  // The box above the tree whose text filters the fields.
  QLineEdit* SearchEdit() const { return FSearch; }
  // The right-click menu with its "Item Order" entries.
  QMenu* Menu() const { return FMenu; }
  // Reads the data source's fields on a worker and shows them, "Loading..." meanwhile; nil
  // empties the tree. A read that fails leaves the loading row.
  void Fetch(TDeverirHandle service, TDeverirHandle dataSource);
  // The tree emptied but for one row that says the fields are being read.
  QTreeWidgetItem* ShowFieldTreeLoading();
  // The handle of a field's row.
  static TDeverirHandle FieldOf(const QTreeWidgetItem* item);
  // A drag of the selected field: the drop targets are switched for it (OnFieldDrag) before the
  // drag's data is made, and back when it has ended, whatever became of it.
  void PrepareFieldDrag();
  void EndFieldDrag();
  // Told true when a drag of a field starts, false when it has ended.
  std::function<void(bool dragging)> OnFieldDrag;

signals:
  // The fields are shown (after Fetch), or could not be read.
  void Fetched(bool read);

protected:
  void keyPressEvent(QKeyEvent* event) override;
  QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
  void startDrag(Qt::DropActions supportedActions) override;

private:
  struct TField {
    TDeverirHandle Handle = 0;
    QString Name;
    QString TableName;
    int DatasetType = 0; // TCMChartsDataSourceDatasetType of the field's table
    int FieldType = 0;   // TCMChartsFieldType
  };
  void CreateMenu();
  void Show(const QList<TField>& fields);
  void Filter(const QString& text);

  std::function<TDeverirCollectionFrame*()> FFrame;
  std::function<void(TDeverirHandle)> FInsert;
  QLineEdit* FSearch;
  QMenu* FMenu = nullptr;
  std::array<QAction*, 3> FSortActions{};
  // The workspace's form service of the last fetch; the order is chosen for it.
  TDeverirHandle FService = 0;
  // Bumped by every fetch: an older answer is dropped.
  std::shared_ptr<int> FGeneration;
};
