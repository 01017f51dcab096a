// The pipeline designer window: the design frame on its "Pipeline" page, the pipeline's script
// on its "Script Preview" page, and the commands Preview All, Stop, Import Query (a shell script
// from a .js file in UTF-8 or marked UTF-16, its stages inserted or replacing the pipeline's) and
// Export Query (the script as UTF-8), and Online Documentation (Ctrl+F1: the MongoDB manual). It
// runs its own pipeline form service of the core library, bound to a pipeline data source of a
// workspace by its host. Main thread only.
#pragma once

#include "forms/WindowBaseForm.h"

class QAction;
class QPlainTextEdit;
class QTabWidget;
class QToolBar;
class TAggregationPipelineDesignFrame;

// The address of a help key's page of a database's online documentation. Only the documentation
// homes of the database kinds are kept ("DEFAULT_" and the kind's name); any other key falls back
// to the home of the first kind it names as one of its "_"-separated parts (MYSQL, PGSQL, ORA,
// SQLITE, MSSQL, MARIADB, MONGODB, REDIS, ...), SQL Server's Azure home for sub-kind 14. Letter
// case does not count; a key naming no kind gives empty text.
QString FindOfficialDocURL(const QString& key, int32_t subKind);

class TAggregationPipelineMONGODBForm : public TWindowBaseForm {
  Q_OBJECT
public:
  explicit TAggregationPipelineMONGODBForm(QWidget* owner = nullptr);

  // Opens the form service over the workspace's pipeline data source and loads its pipeline;
  // false and the reason when it cannot.
  bool PrepareShowDataSource(TDeverirHandle chartsFormService, TDeverirHandle dataSource, QString& error);
  // Writes the collection and the switched-on stages back into the data source.
  bool SaveToDataSource(QString& error);

  // The commands; the file variants skip the file dialog. A script that does not read, or a file
  // that cannot be read or written, is named in an error box and changes nothing.
  void ImportQuery();
  bool ImportScriptFile(const QString& path);
  void ExportQuery();
  bool ExportScriptFile(const QString& path);
  // What Import Query asks with the number of stages a script holds: 1 insert, 0 replace, -1 cancel.
  static int AskImport(int stageCount);

  TAggregationPipelineDesignFrame* Frame() const { return FFrame; }
  QTabWidget* Pages() const { return FPages; }
  QPlainTextEdit* ScriptPreview() const { return FScriptPreviewMemo; }
  QAction* PreviewAllAction() const { return FPreviewAll; }
  QAction* StopAction() const { return FStop; }
  QAction* ImportQueryAction() const { return FImportQuery; }
  QAction* ExportQueryAction() const { return FExportQuery; }
  QAction* OfficialDocAction() const { return FOfficialDoc; }

signals:
  // The pipeline was changed in the window.
  void ControlChange();

private:
  void PageChanged();
  void UpdateActions();

  TAggregationPipelineDesignFrame* FFrame = nullptr;
  QTabWidget* FPages = nullptr;
  QPlainTextEdit* FScriptPreviewMemo = nullptr;
  QToolBar* FToolBar = nullptr;
  QAction* FPreviewAll = nullptr;
  QAction* FStop = nullptr;
  QAction* FImportQuery = nullptr;
  QAction* FExportQuery = nullptr;
  QAction* FOfficialDoc = nullptr;
};
