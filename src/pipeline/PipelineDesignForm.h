// The pipeline designer window: the design frame on its "Pipeline" page, the pipeline's script
// on its "Script Preview" page, and its commands: Save (Ctrl+S) and Save As (Ctrl+Shift+S),
// Preview All, Stop (Ctrl+T), Import Query (a shell script from a .js file in UTF-8 or marked
// UTF-16, its stages inserted or replacing the pipeline's) and Export Query (the script as
// UTF-8), Copy and Paste in the text box that has the keyboard, Find (Ctrl+F), Find Next (F3) and
// Replace in a stage's script, Code Snippet, the snippet pane beside the design area, Help (F1:
// the manual) and Online Documentation (Ctrl+F1: the MongoDB manual). New, Export Result, Run
// (Ctrl+R) and Explain stand in the menus without an effect of their own here. Its menu bar holds
// them; its tool bar shows Save, Import Query or Export Query (by the page), Preview All with
// its drop-down list, Run, Explain and Stop. It keeps its panes' layout values under a key of
// the data source of the workspace file. It runs its own pipeline form service of the core
// library, bound to a pipeline data source of a workspace by its host. Main thread only.
#pragma once

#include "forms/WindowBaseForm.h"
#include "pipeline/OfficialDocLinks.h"
#include "pipeline/PipelineStageScript.h"

#include <functional>

class QAction;
class QKeyEvent;
class QKeySequence;
class QPlainTextEdit;
class QTabWidget;
class QToolBar;
class QVBoxLayout;
class TAggregationPipelineDesignFrame;

// The settings key of the layout of a pipeline node's designer: one per workspace file, data
// source and node, each a level of its own; empty for a pipeline not yet a node.
QString PipelineLayoutKey(const QString& workspaceHash, const QString& dataSource, const QString& node);

// What a host that embeds the designer window does for its Save and Save As (the window's own
// saving into the data source otherwise).
class TPipelineDesignerHost {
public:
  virtual ~TPipelineDesignerHost() = default;
  virtual void SaveObject(bool saveAs) = 0;
};

class TAggregationPipelineMONGODBForm : public TWindowBaseForm {
  Q_OBJECT
public:
  // A stage's script editor comes from editorFactory (a plain text box without one).
  explicit TAggregationPipelineMONGODBForm(QWidget* owner = nullptr, const TQueryTextEditorFactory& editorFactory = {});

  // Opens the form service over the pipeline node of the workspace's data source and loads its
  // pipeline (with no node named, an empty one over the data source's folder); false and the
  // reason when it cannot.
  bool PrepareShowDataSource(TDeverirHandle chartsFormService, TDeverirHandle dataSource, const QString& node,
                             QString& error);
  // Run with the form service once it is made, before it opens; nil for nothing.
  std::function<void(TDeverirHandle formService)> FProcBeforeOpenFormService;
  // The data source's documents changed under the pipeline (its connection names another folder,
  // or its data was refreshed): the collections are listed again and a preview on show is run
  // again over the documents as they are now, with the stages as the user left them.
  void RereadSource();
  // The pipeline object the form service edits; nil before PrepareShowDataSource.
  TDeverirHandle PipelineFileHandle() const { return FPipelineFileHandle; }
  // Writes the collection and the switched-on stages back into the data source.
  bool SaveToDataSource(QString& error);
  // Save (Ctrl+S, also where a host hides the entry and the menu bar) and Save As (Ctrl+Shift+S):
  // the host's when one is set; else Save writes into the data source (a refusal is named in an
  // error box) and Save As asks a name and adds the pipeline to the data source as a node of that
  // name, which the window edits from then on.
  void SetHost(TPipelineDesignerHost* host) { FHost = host; }
  void SaveObject(bool saveAs);
  // Asks the name of a copy ("Save As"), offered as the data source's next free one and asked
  // again, after saying so, while it is taken or empty; false when the user cancelled.
  bool AskSaveAsName(QString& name) const;
  // The pipeline was added under that name: the window edits that node.
  void SavedAsNode(const QString& name);
  // Makes Import Aggregation Pipeline show in the tool bar and call back.
  void SetImportAggregationPipelineCallback(std::function<void()> callback);
  // After a save made elsewhere (on a worker): nothing is left to lose on closing.
  void MarkSaved();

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
  QAction* NewAction() const { return FNew; }
  QAction* SaveAction() const { return FSave; }
  QAction* SaveAsAction() const { return FSaveAs; }
  QAction* ExportResultAction() const { return FExportAggrPipeline; }
  // Copy and Paste act on the text box that has the keyboard.
  QAction* CopyAction() const { return FCopy; }
  QAction* PasteAction() const { return FPaste; }
  QAction* RunAction() const { return FRun; }
  QAction* ExplainAction() const { return FExplain; }
  QAction* HelpAction() const { return FHelp; }
  QAction* ImportAggregationPipelineAction() const { return FImportAggregationPipeline; }
  QAction* ExportOneResultAction() const { return FExportOneResult; }
  QAction* PreviewAllAction() const { return FPreviewAll; }
  // The drop-down list of Preview All: Preview All with Reload reads the source anew.
  QAction* PreviewAllWithRefreshAction() const { return FPreviewAllWithRefresh; }
  QAction* StopAction() const { return FStop; }
  QAction* ImportQueryAction() const { return FImportQuery; }
  QAction* ExportQueryAction() const { return FExportQuery; }
  QAction* OfficialDocAction() const { return FOfficialDoc; }
  // Find (Ctrl+F), Find Next (F3) and Replace in a stage's script; enabled while it shows.
  QAction* FindAction() const { return FFind; }
  QAction* FindNextAction() const { return FFindNext; }
  QAction* ReplaceAction() const { return FReplace; }

  // Code Snippet ("acCodeSnippet", View menu): shows or hides the snippet pane beside the design
  // area and keeps the choice in the option ShowSnippet.
  QAction* CodeSnippetAction() const { return FCodeSnippet; }
  // The snippet pane as the option ShowSnippet says (it has none without a script editor that
  // has snippets); HidePanelSnippet hides it until a stage's text shows.
  void ApplyShowSnippet();
  void HidePanelSnippet();
  // A host that shows the snippet pane in a place of its own takes it: the panel beside the
  // design area stays hidden from then on.
  void ReleaseSnippetPane();

  // The settings key of the edited data source's layout values; empty for none.
  QString RegKey() const { return FRegKey; }
  void SetRegKey(const QString& key) { FRegKey = key; }
  // Reads the layout values under the key (absent ones keep the frame's defaults) and writes
  // them back: the diagram's height and the sample preview's width in milli-points, and the
  // panes' width ratios of a stage in thousandths.
  void LoadLayout();
  void SaveLayout();

signals:
  // The pipeline was changed in the window.
  void ControlChange();

protected:
  // The tool bar's pictures from the 16-pixel collection, drawn for the theme, with the captions
  // beside them unless the option ShowToolbarCaption is off.
  void ApplyTheme() override;
  // A theme switched later draws the pictures again.
  void changeEvent(QEvent* event) override;
  // Unsaved changes ask "Do you want to save your changes to the Aggregation Pipeline?" first:
  // Save writes them into the data source (a failed save keeps the window, its reason shown),
  // Don't Save drops them, Cancel keeps the window.
  void closeEvent(QCloseEvent* event) override;
  // Ctrl+S and Ctrl+Shift+S are the window's before any control's.
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  QAction* NewCommand(const QString& name, const QString& caption, const QKeySequence& shortcut = {});
  void CreateCommands();
  // Save or Save As for the key; nil for any other key.
  QAction* SaveKeyCommand(const QKeyEvent* event) const;
  void SaveAsNode();
  void EditFocusedControl(const char* command);
  bool AskSaveBeforeClose();
  // The window's own menu bar: File, Edit, View, Pipeline, Window and Help, with the commands that
  // act in this window; a host that embeds the window hides it.
  void CreateMainMenu(QVBoxLayout* layout);
  void CodeSnippetExecute();
  // A stage's text shows: the snippet pane comes with it when the option says so.
  void PipelineFrameShowEditorClick();
  void PageChanged();
  // Zoom In (1), Zoom Out (-1) and Reset (0) of the Script Preview page ("acZoomIn", "acZoomOut",
  // "acZoomReset" of the window, under View ▸ Zoom), acting only while that page shows.
  void CreateZoomActions();
  void ZoomScriptPreview(int step);
  void UpdateActions();
  void UpdateFindActions();
  void UpdateToolBarImages();
  bool StageScriptShown() const;

  TAggregationPipelineDesignFrame* FFrame = nullptr;
  QTabWidget* FPages = nullptr;
  QPlainTextEdit* FScriptPreviewMemo = nullptr;
  // Steps the Script Preview page is zoomed by.
  int FScriptPreviewZoom = 0;
  QToolBar* FToolBar = nullptr;
  QAction* FNew = nullptr;
  QAction* FSave = nullptr;
  QAction* FSaveAs = nullptr;
  QAction* FExportAggrPipeline = nullptr;
  QAction* FCopy = nullptr;
  QAction* FPaste = nullptr;
  QAction* FRun = nullptr;
  QAction* FExplain = nullptr;
  QAction* FHelp = nullptr;
  QAction* FImportAggregationPipeline = nullptr;
  QAction* FExportOneResult = nullptr;
  QAction* FExportOneResultSeparator = nullptr;
  std::function<void()> FImportAggregationPipelineCallback;
  TPipelineDesignerHost* FHost = nullptr;
  TDeverirHandle FChartsFormService = 0;
  TDeverirHandle FDataSource = 0;
  QAction* FPreviewAll = nullptr;
  QAction* FPreviewAllWithRefresh = nullptr;
  QAction* FStop = nullptr;
  QAction* FImportQuery = nullptr;
  QAction* FExportQuery = nullptr;
  QAction* FOfficialDoc = nullptr;
  QAction* FFind = nullptr;
  QAction* FFindNext = nullptr;
  QAction* FReplace = nullptr;
  QAction* FCodeSnippet = nullptr;
  bool FSnippetPaneReleased = false;
  QString FRegKey;
  TDeverirHandle FPipelineFileHandle = 0;
};
