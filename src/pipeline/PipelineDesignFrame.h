// The working area of the pipeline designer. Above, the stage diagram the core library draws in
// a view-library view: the source, one node per stage (its switch turns the stage on or off) and
// the output; a "+" between two nodes adds a stage there, a click selects a node, dragging a stage
// moves it, the right button offers Delete and so does the Delete key. Below, what the selection shows: nothing selected, a guide of three pictured steps; the
// source, its collection, the sample options and the sample's preview; a stage, its operator and
// its editor between the preview of the documents entering it and of those leaving it; the output,
// the pipeline's result. A match, project or sort stage is edited with the filter, projection or
// sort builder or as text, a $limit or $skip stage with a value box or as text (the Builder and
// Text buttons choose; the choice holds across stages); any other stage as text. The core
// library keeps builder and text in step. A text the builder cannot show opens as text.
//
// The core library owns the pipeline and evaluates it: the frame reads and writes the pipeline
// and its stages through short-lived wrappers and the facade's pipeline form members, and runs
// previews on a worker, one at a time; they come back only while the host form lives (its form
// identity). What happens in the diagram reaches the frame as the core library's notifications
// about the form (selection changed, stage inserted, order changed, Delete pressed, changes,
// preview started, a point of it done, preview completed): their user information is copied on
// the posting thread and the work queued to the main thread. A Stop holds for the preview it was
// given for even when it comes before the worker reaches the core library. Main thread only,
// but for the notification handlers.
#pragma once

#include "DeverirAbi.h"
#include "engine/CCDeverirConventions.h"
#include "model/NotificationHandlers.h"
#include "pipeline/PipelineStageScript.h"

#include <QStringList>
#include <QWidget>

#include <atomic>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QToolButton;
class TFilterNestedListFrame;
class TPipelinePreviewPane;
class TPipelineStagePanes;
class TProjectionNestedListFrame;
class TQAPContext;
class TSortNestedListFrame;
class TVFView;

class TAggregationPipelineDesignFrame : public QWidget, public TNotificationTarget {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TAggregationPipelineDesignFrame)
public:
  // Selection codes: nothing (the guide shows), nothing to show (neither the guide nor the lower
  // area), the output, the source; 0 and above a stage's index.
  static constexpr int SelectionNone = -100;
  static constexpr int SelectionNothing = -65536;
  static constexpr int SelectionOutput = -2;
  static constexpr int SelectionSource = -1;

  // The stage's script editor comes from editorFactory (a plain text box without one).
  TAggregationPipelineDesignFrame(uint32_t parentFormID, QWidget* parent = nullptr,
                                  const TQueryTextEditorFactory& editorFactory = {});
  ~TAggregationPipelineDesignFrame() override;

  // Binds the frame to the form service, its diagram and its pipeline, and loads it.
  void PrepareShow(TDeverirHandle formService, TDeverirHandle pipeline);
  // Reloads the diagram, the source options and the selection from the pipeline.
  void ObjectToControl();
  // The procedure that fills the lists of choices from the core library, asked of stakeHolder
  // (the form service): the source's collections and views, the sample modes and the stage
  // operators. The window runs it on a worker; each list reaches its box on the main thread
  // while the window lives (a list that cannot be read leaves its box as it was), the boxes keep
  // showing the pipeline's values, and ChoiceListsLoaded follows the last.
  std::function<void()> ObtainMiscProc(TDeverirHandle stakeHolder);
  // The pipeline takes over what another pipeline object holds and the frame shows it; nothing
  // happens for a nil one.
  void updatePipelineObject(TDeverirHandle pipeline, bool isViewDesign);

  int CurrentSelection() const { return FCurrentSelectedStage; }
  TDeverirHandle FormServiceHandle() const { return FCSFormHandle; }
  TDeverirHandle PipelineHandle() const { return FPipelineHandle; }
  void Select(int code);
  int StageCount() const;

  // A new stage after the selected one (at the end when no stage is selected); it is selected.
  void AddStage(const QString& op, const QString& text);
  // Asks "Are you sure to delete Stage %d?" first; nothing happens for an index that is no stage.
  void DeleteStage(int index);
  // The records follow when the core library reports the new order.
  void MoveStage(int from, int to);
  void SetStageEnabled(int index, bool enabled);

  // The preview of the whole pipeline (through the output) or up to the stage (-1 the sample),
  // after the sample options are confirmed; done runs once it has ended. A second preview while
  // one runs, or a cancelled confirmation, starts nothing. refreshSource reads the source
  // collection anew ("Preview All with Reload").
  void PreviewExecute(std::function<void()> done = {}, bool refreshSource = false);
  void PreviewIndex(int index);
  void StopPreview();
  // Runs the whole pipeline's preview again, the source read anew, when one was shown: one
  // running is stopped and run again once it has ended.
  void RerunShownPreview();
  bool IsProcessing() const { return FIsProcessing; }
  // The project whose snippets the stage's script editor offers; the editor's snippet pane moves
  // into the snippet panel at the frame's right and follows the project's snippet list as the
  // core library reports it cached.
  void SetSnippetProject(TDeverirHandle project);
  // The snippet pane of the script editor (nil for an editor without one) and the panel that
  // holds it, hidden until the window shows it.
  QWidget* SnippetManagerFrame() const;
  QWidget* SnippetPanel() const { return FSnippetPanel; }
  void SetSnippetPanelVisible(bool visible);

  // The controls, for the host and for tests.
  TVFView* DiagramView() const { return FVFView; }
  // The diagram's popup and its Delete, whose data is the stage the right button was over.
  QMenu* DiagramMenu() const { return FDiagramMenu; }
  QAction* DeleteStageAction() const { return FDeleteStageAction; }
  TPipelineStageScript* ScriptEditor() const { return FScriptEditor; }
  QComboBox* OperatorCombo() const { return FStageOptions; }
  QComboBox* SourceCollectionCombo() const { return FSourceColl; }
  QComboBox* SampleModeCombo() const { return FSampleModeBox; }
  QLineEdit* SampleSizeEdit() const { return FSampleSizeEdit; }
  QLabel* TitleLabel() const { return FTitle; }
  QLabel* ParseErrorLabel() const { return FParseError; }
  // The note under a $match stage's text on a condition that compares dates with a text.
  QLabel* TypeNoteLabel() const { return FTypeNote; }
  QStackedWidget* LowerArea() const { return FLowerArea; }
  TPipelinePreviewPane* SourcePreview() const { return FSourcePreview; }
  TPipelinePreviewPane* InputPreview() const { return FInputPreview; }
  TPipelinePreviewPane* OutputPreview() const { return FOutputPreview; }
  TPipelinePreviewPane* ResultPreview() const { return FResultPreview; }
  QPushButton* PreviewButton() const { return FPreviewButton; }
  QToolButton* BuilderButton() const { return FBuilderButton; }
  QToolButton* EditorButton() const { return FEditorButton; }
  // The stage editor showing: the value box, a builder or the script editor.
  QWidget* StageEditor() const;
  QLineEdit* StageValueEdit() const { return FStageValue; }
  QLabel* StageValueLabel() const { return FDescriptor; }
  TFilterNestedListFrame* FilterFrame() const { return FFilterFrame; }
  TProjectionNestedListFrame* ProjectionFrame() const { return FProjectionFrame; }
  TSortNestedListFrame* SortFrame() const { return FSortFrame; }
  // The panes of a stage and their pane and focus buttons.
  TPipelineStagePanes* StagePanes() const { return FPanes; }
  // The pipeline as it stands becomes the saved one; IsAtSavedState tells whether the pipeline
  // reads as it did then (edits undone count as none).
  void KeepSavedState();
  bool IsAtSavedState() const;
  // The builder button was pressed: a stage whose text the builder cannot show stays as text and
  // the reason shows in an error box.
  void ShowBuilderExecute();
  // The text button was pressed: the stage's text in the script editor.
  void ShowEditorExecute();

  // The core library's notifications about the form; each copies its user information and
  // queues its work to the main thread.
  void OnCMAggregationPipelineFormStageSelectionChanged(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*);
  void OnCMAggregationPipelineFormStageInserted(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*);
  void OnCMAggregationPipelineFormStageOrderChanged(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*);
  void OnCMAggregationPipelineFormDeleteKeyPressed(void*, const QString&, TDeverirHandle, void*, void*);
  void OnCMAggregationPipelineFormStageControlUpdated(void*, const QString&, TDeverirHandle, void*, void*);
  void OnCMAggregationPipelineFormStageMQLUpdated(void*, const QString&, TDeverirHandle, void*, void*);
  void OnCMAggregationPipelineFormModified(void*, const QString&, TDeverirHandle, void*, void*);
  // A node's "Preview" button in the diagram: the preview up to that node.
  void OnCMAggregationPipelineFormStagePreviewClicked(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*);
  // A preview has begun in the core library: a Stop already given for it takes effect now.
  void OnCMAggregationPipelineFormPreviewStarted(void*, const QString&, TDeverirHandle, void*, void*);
  // A point of a running preview is done (its index and message, "OK" or the error).
  void OnCMAggregationPipelineFormPreviewStageCompleted(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*);
  // The core library has ended a preview: the panes show what it left and the controls come back.
  void OnCMAggregationPipelineFormPreviewCompleted(void*, const QString&, TDeverirHandle, void*, void*);
  void OnProjectObjectListCached(void*, const QString&, TDeverirHandle, void*, void*);

signals:
  // The pipeline was changed through the frame.
  void ControlChange();
  // A preview has ended and its panes show what it left.
  void PreviewFinished();
  // A preview has started; the panes wait for its end.
  void PreviewStarted();
  // The builders hold the source collection's fields, read on a worker.
  void BuilderFieldsLoaded();
  // The lists of choices of ObtainMiscProc have all come back.
  void ChoiceListsLoaded();
  // A stage's text was loaded into the script editor, which shows.
  void ShowEditorClick();

protected:
  bool event(QEvent* event) override;

private:
  // Moves the split between the diagram and the lower area so that the lower area has the height
  // it needs, taken from the diagram down to a height at which its nodes still show.
  void GiveLowerAreaItsRoom();
  QWidget* CreateGuidePage();
  QWidget* CreateSourcePage();
  QWidget* CreateStagePage();
  QWidget* CreateOutputPage();
  QWidget* CreateDiagram();
  // Zoom In, Zoom Out and Reset of the stage's script ("acZoomIn", "acZoomOut", "acZoomReset"),
  // which act only while a stage's text shows; no menu of this build holds them.
  void CreateZoomActions();
  QWidget* CreateStageEditors(QWidget* parent);
  void BindDiagram();
  // Moves the script editor's snippet pane, once it has one, into the snippet panel.
  void AdoptSnippetPane();
  void Observe(TDeverirHandle formObject);
  // Runs work on the main thread later, while the host form lives.
  void QueueAlive(std::function<void()> work);
  void DiagramRightClick(int32_t stage, const QPoint& at);
  void StageInserted(int index);
  void StagePreviewCompleted(int index, const QString& message);
  void StageOrderChanged(int from, int to);

  // Shows the selection again after the stages changed (the last stage when it is gone).
  void ReloadSelection();
  void ShowSelectedStage();
  void ShowPreviews();
  void StageTextEdited();
  void ShowStageEditor(int index);
  // The editor a button showed takes the keyboard, so that typing and Ctrl+Z act on it at once.
  void FocusStageEditor();
  void LoadStageScript(const QString& text);
  void UpdateStageMarks(int index);
  // Shows the stage's note on conditions that compare dates with a text, or hides it.
  void ShowTypeNote(TDeverirHandle handle);
  // The builder wrote its rows: the stage's text follows.
  void BuilderChanged();
  void StageValueEdited();
  // Hands the source collection's fields to the builders (read on a worker), then loads the
  // selected stage's list into the builder of its kind.
  void RefreshBuilderFieldList();
  // Loads the stage's rows into the builder of its kind, unless it shows them for the stage's
  // text already.
  void PrepareBuilder(int index);
  static QString StageText(TDeverirHandle handle);
  void FetchFilterChoices();
  // The boxes show the pipeline's sample mode and collection, without reporting a change.
  void ShowSampleMode();
  void ShowCollection();
  int32_t PipelineSampleMode() const;
  void AddSourceCollections(const TStringItems& items);
  void SetSampleModes(const TStringItems& items);
  // The operators offered; the box keeps its text.
  void SetStageOperators(const TStringItems& items);
  void OperatorChosen();
  void SourceCollectionChanged(const QString& text);
  void SampleModeChosen();
  void SampleSizeEdited();
  bool ConfirmPreviewOptions();
  void RunPreview(int upToStage, bool refreshSource, std::function<void()> done);
  // The running preview has ended: its previews are fresh and the controls come back.
  void FinishPreview();
  void SetControlsEnabled(bool enabled);
  // The previews from this stage on (and the output's) no longer match the pipeline.
  void MarkOutdatedFrom(int index);
  void UpdateOutdatedMarks();
  // What the previews' record texts add when the sample may hold fewer documents than the
  // collection (its size reached in First or Random mode); empty otherwise.
  QString SampleNote() const;
  // Tells the host of a change; back at the pipeline the previews were read from, they are no
  // longer outdated.
  void Changed();
  // What the pipeline runs and holds, to tell one state of it from another.
  QStringList PipelineState() const;
  TDeverirHandle StageHandle(int index) const;
  // The sample's documents in the pane, or the source's message when taking the sample failed.
  void ShowSample(TPipelinePreviewPane* pane) const;
  bool StageEnabled(int index) const;
  // The output of the nearest switched-on stage before the index, or the sample; nothing for a
  // switched-off stage.
  void ShowStageInput(int index);
  void ShowStageOutput(int index);
  void RepaintDiagram();

  const uint32_t FParentFormID;
  TDeverirHandle FCSFormHandle = 0;
  TDeverirHandle FPipelineHandle = 0;
  int FCurrentSelectedStage = SelectionNone;
  bool FIsProcessing = false;
  bool FHasPreview = false;
  // The number of previews started and the number of the last one a Stop was given for; the
  // handler of the core library's preview-started report reads both on the posting thread.
  std::atomic<uint64_t> FPreviewRun{0};
  std::atomic<uint64_t> FStoppedRun{0};
  int32_t FSampleMode = 0;
  int32_t FSampleSize = 0;
  // Outdated previews: one flag per stage (its output), the sample's and the output's.
  std::vector<bool> FStageOutdated;
  bool FSourceOutdated = false;
  bool FOutputOutdated = false;
  bool FLoading = false;
  TDeverirHandle FSnippetProject = 0;
  // The number of choice-list procedures made; only the latest one's lists are shown.
  uint64_t FChoiceListsRun = 0;
  // The pipeline when it was last saved and when its previews were last read.
  QStringList FSavedState;
  QStringList FPreviewedState;
  // The stage whose rows the builder shows, its kind and the text they stand for.
  TDeverirHandle FBuilderStage = 0;
  int32_t FBuilderStageType = 0;
  QString FBuilderText;

  QWidget* FDiagramPanel = nullptr;
  TQAPContext* FVFContext = nullptr;
  TVFView* FVFView = nullptr;
  QMenu* FDiagramMenu = nullptr;
  QAction* FDeleteStageAction = nullptr;
  QLabel* FTitle = nullptr;
  QPushButton* FPreviewButton = nullptr;
  QWidget* FBottom = nullptr;
  QStackedWidget* FLowerArea = nullptr;
  QSplitter* FMainSplitter = nullptr;
  QWidget* FGuidePage = nullptr;
  QWidget* FSourcePage = nullptr;
  QWidget* FStagePage = nullptr;
  QWidget* FOutputPage = nullptr;
  QComboBox* FSourceColl = nullptr;
  QComboBox* FSampleModeBox = nullptr;
  QLineEdit* FSampleSizeEdit = nullptr;
  QComboBox* FStageOptions = nullptr;
  TPipelineStageScript* FScriptEditor = nullptr;
  const TQueryTextEditorFactory FEditorFactory;
  // The collection whose field names completion offers.
  QString FFieldsCollection;
  QToolButton* FBuilderButton = nullptr;
  QToolButton* FEditorButton = nullptr;
  QStackedWidget* FStageEditors = nullptr;
  QWidget* FValuePanel = nullptr;
  QLabel* FDescriptor = nullptr;
  QLineEdit* FStageValue = nullptr;
  TFilterNestedListFrame* FFilterFrame = nullptr;
  TProjectionNestedListFrame* FProjectionFrame = nullptr;
  TSortNestedListFrame* FSortFrame = nullptr;
  QLabel* FParseError = nullptr;
  QLabel* FTypeNote = nullptr;
  TPipelinePreviewPane* FSourcePreview = nullptr;
  TPipelinePreviewPane* FInputPreview = nullptr;
  TPipelinePreviewPane* FOutputPreview = nullptr;
  TPipelinePreviewPane* FResultPreview = nullptr;
  QWidget* FSnippetPanel = nullptr;
  TPipelineStagePanes* FPanes = nullptr;
};
