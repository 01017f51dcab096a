// "Preview Data": a window that shows the rows of one table, view or MongoDB collection behind a data source, a page at a time and read-only, through a table-view form
// service of the core library. The data source designer opens it from its source tree; the window
// frees itself when closed and keeps its place and size per user. While a page is being read it
// cannot be closed.
//
// Main thread only. Workers capture the form service; their steps come back only while the
// window lives (its form identity).
#pragma once

#include "forms/WindowBaseForm.h"

#include <functional>

class QMenu;
class TDataEditFrame;

// The object a preview window shows, as its caption names it: "name @catalog.schema (server) -
// kind", the parts it lacks left out. A table or (materialized) view is found by its schema and
// name on the server; a collection by its object.
struct TPreviewObject {
  enum TKind { Table, View, MaterializedView, Collection };
  TKind Kind = Table;
  TDeverirHandle Server = 0;
  TDeverirHandle Object = 0;
  QString ServerName;
  QString Catalog;
  QString Schema;
  QString Name;
};

class TChartsDataSourcePreviewDataForm : public TWindowBaseForm {
  Q_OBJECT
public:
  explicit TChartsDataSourcePreviewDataForm(QWidget* owner = nullptr);

  // Binds the window to the object and starts reading its first page.
  void PrepareShow(TCCConnType connType, const TPreviewObject& object);
  // The caption's end: "View", "Materialized View", "Collection" or "Table".
  static QString ObjectTypeName(TPreviewObject::TKind kind);
  // Where the object lies, as the caption says it: " @catalog.schema", " @catalog" or " @schema",
  // then " (server)" when the server is named; empty for none of them.
  static QString ObjectLocation(const TPreviewObject& object);
  // The window's icon resource: "QICON_VIEW", "QICON_MVIEW" or "QICON_TABLE".
  static QString WindowIconName(TPreviewObject::TKind kind);

  TDataEditFrame* Frame() const { return FFrame; }
  // The grid's context menu: the data editor's copy entries, a separator and its zoom.
  QMenu* GridMenu() const { return FGridMenu; }
  // The registry key of the window's place.
  static QString PositionKey();

signals:
  // A page was read (error empty) or could not be (its reason).
  void PageShown(const QString& error);

protected:
  // The grid takes the focus as the window shows.
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Ctrl+F opens the find bar (no replace row: the rows are read-only), F3 finds the next match.
  void keyPressEvent(QKeyEvent* event) override;

private:
  // Runs work on a worker and then takes the form service's dataset on the main thread.
  void RefreshDatasetAction(std::function<void()> work, bool fetch);
  // Shows the dataset read; answers why nothing could be shown, empty when it was.
  QString TakeDataset(TDeverirHandle dataset);
  // SQLite's row identifier of a table is not shown.
  void HideRowIDColumn();

  TDataEditFrame* FFrame = nullptr;
  QMenu* FGridMenu = nullptr;
  QString FName;
  TPreviewObject::TKind FKind = TPreviewObject::Table;
};
