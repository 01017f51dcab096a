// The import wizard: a frame that a host window places on one of its panels to bring files into a
// database through the core library's import form service (form type 65). The frame owns no
// import logic: it reads and writes the service's model through the import wrappers, asks the
// core library to validate each step and, on a worker, to prepare the next one, and runs the
// import through the service's flow controller with progress, pause, resume and stop.
//
// Steps: sources and their target tables; settings (the source's text and value formatting with
// a read-only preview of the file, and the field mappings); the import mode (when the service
// supports modes); the preview of the rows each selected table would import, converted to its
// fields' types, with the continue-on-error switch (when the service supports the preview). OK
// on the last step starts the run; once it has run, OK ends the wizard.
//
// The host sets the parent form identity (every closure that comes back from a worker checks it)
// and prepares the frame on a form service it owns; the frame never deletes the service.
//
// Main thread only; notification handlers hand over to the main thread.
#pragma once

#include "core/FormIdentities.h"
#include "model/CMImport.h"
#include "model/NotificationHandlers.h"
#include "widgets/QueryTextEditor.h"

#include <QElapsedTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QAction;
class QDropEvent;
class QMenu;
class TControlFrame;
class TDataEditFrame;
class TImportBreakRuler;
class TSourceBadgeDelegate;
struct TStringItem;

class TImportWizardFrame : public QWidget, public TNotificationTarget {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TImportWizardFrame)
public:
  enum TImportStep : int32_t { isFile = 0, isDataMapping = 1, isMode = 2, isPreview = 3 };

  // Makes the read-only editor the source step previews a table's first rows in; the host hands
  // out its script editor, the plain one otherwise.
  using TPreviewEditorFactory = std::function<std::unique_ptr<TQueryTextEditor>(QWidget* parent)>;

  explicit TImportWizardFrame(QWidget* owner = nullptr, const TPreviewEditorFactory& makePreviewEditor = {});
  ~TImportWizardFrame() override;

  void SetParentFormID(uint32_t value);
  QString TitleCaption() const { return FTitleCaption; }
  void SetTitleCaption(const QString& value);
  bool ImportDone() const { return FImportDone; }

  // A source the user chooses for a new import of that type; empty when cancelled.
  QString AskForFilePath(TCMImportType importType);
  // A file chosen in the open dialog, starting at start: the type's files offered first, then
  // every other type's, then all files. Empty when cancelled; for a type without a reader here,
  // after saying so.
  QString BrowseSourceFile(TCMImportType importType, const QString& start = QString());
  // Binds the frame to the host's import form service and starts on path (added as the first
  // source of a new import).
  void PrepareShow_EmbbedMode(TDeverirHandle formService, TCMImportType importType, const QString& path,
                              bool isNewForm);
  void UpdateImportType(TCMImportType importType, const QString& path);
  // The import's first source as the source list names it (a file by its name, an ODBC source by
  // its connection string with the password masked); empty without one.
  QString FirstSourceName();
  // True when no run and no frame work is under way.
  bool CheckCanClose() const { return !FThreadActive && FCanClose; }

  TImportStep CurrentStep() const { return FCurrentStep; }
  const QList<TImportStep>& ImportSteps() const { return FImportSteps; }

  // Steps.
  void NextStep();
  void LastStep();
  void PrevStep();
  void FirstStep();
  // Sources.
  void AddImportSource(const QString& path);
  // Files at the end, in order, on one worker (files dropped on the source list come here).
  void AddImportSources(const QStringList& paths);
  void RemoveSelectedSource();
  // The selected row before its previous (up) or after its next sibling: a source among the
  // sources, a table within its source. Nothing at either end.
  void MoveSelectedSource(bool up);
  // "Edit" on the selected row: a table row picks its source's tables again in the sheet and table
  // picker; a source row asks for its file, web address or ODBC source again and replaces it.
  void EditSelectedRow();
  // The mode step's advanced options dialog.
  void ShowAdvancedOptions();
  // The run.
  void StartImport();
  void RefreshImportProgress();
  void PauseImport();
  void ResumeImport();
  void StopImport();

  void OnCSImportFormStarted(void* observer, const QString& notificationName, TDeverirHandle subject,
                             void* ccUserInfo, void* uiUserInfo);
  void OnCSImportFormCompleted(void* observer, const QString& notificationName, TDeverirHandle subject,
                               void* ccUserInfo, void* uiUserInfo);
  void OnCSImportFormErrorMessagePopup(void* observer, const QString& notificationName, TDeverirHandle subject,
                                       void* ccUserInfo, void* uiUserInfo);

  QLabel* laInfo;
  QStackedWidget* ImportPageControl;
  QWidget* tsFile;
  QWidget* tsDataMapping;
  // The settings page's row of the file's settings and its preview.
  QBoxLayout* FSettingsRow = nullptr;
  // The view the steps scroll in.
  QWidget* FStepsView = nullptr;
  QWidget* tsMode;
  QWidget* tsPreview;
  QWidget* tsProgress;
  // Sources and target tables.
  // A row per source and per table of it: a warning mark, the source or table, its target table and
  // whether the import makes that table.
  enum TSourceColumn : int { scWarning, scSource, scTarget, scNewTable, scCount };
  // The list stands in its panel; an import without tables shows the empty panel instead.
  QWidget* plImportFromSourceTreeMultiple;
  QTreeWidget* vtSourceFile;
  QWidget* plImportFromHintsContainerMultiple;
  QLabel* laImportFromMultipleEmpty;
  // Under the list: the selected row moved up or down, offered while more than one table is
  // ticked and the row has a neighbour that way.
  QToolButton* btOrderMoveUp;
  QToolButton* btOrderMoveDown;
  // The line that marks where a row dragged in the list would go.
  QWidget* FDropMarker;
  // The code page of the import's text sources: a listed one, or a number typed in.
  QLabel* laEncoding;
  QComboBox* cbEncoding;
  QPushButton* btAddSource;
  QPushButton* btRemoveSource;
  QAction* miChangeFile;
  // A source of several tables shows "(ticked/all)" after its name; a click on it picks its
  // tables again. Its rectangle in the list's viewport; empty for other rows.
  QRect SelectionBadgeRect(QTreeWidgetItem* item) const;
  // The "..." button at the right end of a top-level row's source cell while the mouse is over
  // that row: it asks for the row's file, web address or ODBC source again. Its rectangle in the
  // list's viewport; empty for other rows.
  QRect ChangeSourceButtonRect(QTreeWidgetItem* item) const;
  // Beside the list, for the imports that pick their tables: every table of the import, ticked to
  // be imported or not, "Select All", "Unselect All" and, for the sources that take user queries,
  // the buttons that add, modify and delete a query.
  QWidget* plTableSelection;
  QLabel* laTables;
  QListWidget* clTables;
  QPushButton* btSelectAll;
  QPushButton* btUnselectAll;
  QPushButton* btAddQry;
  QPushButton* btDelQry;
  QPushButton* btModQry;
  // The security settings of an MS Access source (TImportAccessSecurityForm).
  QPushButton* btSecurity;
  // Under the list: the selected table's first rows as the source holds them, read only, under
  // "File Preview (name):"; for a source row a hint to pick one of its tables instead.
  QWidget* plFilePreview;
  QLabel* laFilePreview;
  QLabel* laNoOfRows1;
  QWidget* plFilePreviewEmpty;
  QLabel* imFilePreviewEmpty;
  QLabel* laFilePreviewEmpty;
  TQueryTextEditor* FilePreviewMemo() const { return FFilePreviewMemo.get(); }
  // The table list's query buttons.
  void btAddQryClick();
  void btModQryClick();
  void btDelQryClick();
  void btSecurityClick();
  // Settings: the selected table mappings grouped by the source and formatting they read
  // ("Import Files"); a group's context menu copies, pastes and moves its settings, a mapping's
  // merges it into another group of its file, separates it, or moves it within its group.
  QTreeWidget* vtObjects;
  QAction* miCopySetting;
  QAction* miPasteSetting;
  QAction* miMoveGroupUp;
  QAction* miMoveGroupDown;
  QMenu* miMergeTo;
  QAction* miSeparateIntoNewMapping;
  QAction* miMoveUpWithinGroup;
  QAction* miMoveDownWithinGroup;
  // The code page of one group's file, over the import's (0: the import's).
  QComboBox* cbFormatEncoding;
  QLineEdit* edFieldDelimiter;
  QLineEdit* edTextQualifier;
  QSpinBox* edFieldNameRow;
  QSpinBox* edFirstDataRow;
  // Delimited fields, or fixed-width ones split at the breaks set on the ruler.
  QComboBox* cbFieldSeparation;
  // The source's value format (how dates, times, numbers and binary values stand in its texts):
  // the core library's pane, for the sources whose values may come as texts.
  TControlFrame* FFormatControlFrame;
  // "File Preview" of a delimited file, or "Fixed Width" with the break ruler, and the group named.
  QLabel* laResultPreview;
  QPlainTextEdit* meFilePreview;
  TImportBreakRuler* plFormatBreaks;
  QTableWidget* grFieldMapping;
  // The field grid's menu.
  QAction* miSettingSelectAll;
  QAction* miSettingUnselectAll;
  QAction* miSettingReDetectAllFieldTypes;
  QAction* miSettingReDetectFieldType;
  QAction* miSettingCustomField;
  QAction* miSettingRemoveCustomField;
  // The field grid's menu for a table of the target that is there already: its fields matched by
  // name or position, or cleared, a field mapping duplicated (one source field into two fields).
  QAction* miSettingMatchAllByName;
  QAction* miSettingMatchAllByPosition;
  QAction* miSettingClearAllMatches;
  QAction* miSettingDuplicateFieldMapping;
  // "Result Preview:" under the field grid: the rows the mapping would import as its fields now
  // stand (read only), made anew when a field row is committed or the fields are read anew.
  QLabel* laSettingPreviewTitle;
  QLabel* laNoOfRows2;
  TDataEditFrame* FSettingPreviewDataFrame;
  // Over the field grid: "Source:" with the mapping's file; "Target Table:" with its target,
  // marked "(New)" for a table the import makes; "Condition Query:" with the condition the rows
  // are read with ("--" for none) and "..." to edit it, for the sources that take one.
  QWidget* plFieldInfoTop;
  QLabel* laFieldSourceTable;
  QLabel* laFieldSourceTableValue;
  QLabel* laFieldTargetTable;
  QLabel* laFieldTargetTableValue;
  QLabel* laFieldConditionQuery;
  QLabel* laFieldConditionQueryValue;
  QPushButton* btFieldConditionQuery;
  QLabel* laFieldMappings;
  // Mode: a radio button per mode the core library lists, its code as the button's id.
  QLabel* laImportMode;
  QWidget* plModeButtons;
  QButtonGroup* FImportModeGroup;
  QPushButton* btAdvanced;
  // Preview: the selected table mappings by name, the chosen one's rows as the import would write
  // them (read only), or the message that they could not be read.
  QLabel* laPreviewTable;
  QComboBox* cbPreviewTable;
  QWidget* plPreviewDataContainer;
  TDataEditFrame* FPreviewDataFrame;
  QLabel* laMsgPreviewError;
  QCheckBox* ckContinueOnError;
  // Run.
  QLabel* edProgressTables;
  QLabel* edProgressProcessed;
  QLabel* edProgressErrors;
  QLabel* edProgressAdded;
  QLabel* edProgressUpdated;
  QLabel* edProgressDeleted;
  QLabel* edProgressTime;
  QProgressBar* ProgressBarImport;
  QPlainTextEdit* meProgressMsg;
  QLabel* laProgressResult;
  // Buttons.
  QWidget* plButton;
  QPushButton* btFirst;
  QPushButton* btPrev;
  QPushButton* btNext;
  QPushButton* btLast;
  QPushButton* btOK;
  QPushButton* btPause;
  QPushButton* btResume;
  QPushButton* btStop;
  QPushButton* btCancelClose;

  // Field grid columns; length, scale and key are kept in the rows but never shown.
  enum TFieldColumn : int { fcSelected, fcSource, fcTarget, fcType, fcLength, fcScale, fcKey, fcFormat, fcCount };
  // Nodes of the settings tree: the file of a source of several tables, a group, a table mapping.
  enum TDataMappingNodeType : int { dntUnknown = 0, dntSource = 1, dntTarget = 2 };

  // The settings tree's operations (its context menus call them on the selected node).
  void CopySettings();
  void PasteSettings();
  void MoveSelectedGroup(bool down);
  void MoveSelectedMapping(bool down);
  // Merges the selected mapping into the group of that node.
  void MergeSelectedMappingInto(QTreeWidgetItem* group);
  void SeparateSelectedMapping();
  // The other groups of the selected mapping's file, which it may merge into.
  QList<QTreeWidgetItem*> MergeTargets() const;
  // The field grid's operations on the current table mapping and the current row.
  void SelectAllFields(bool selected);
  enum TFieldMatch : int { fmByName, fmByPosition, fmClear };
  void MatchFields(TFieldMatch how);
  void DuplicateFieldMapping();
  // The choices of the source list's target table editor: "(New Table)", then the target's tables.
  QStringList TargetTableChoices();
  // The field names the current mapping's existing target table has; none for a new table.
  QStringList TargetFieldNames() const;
  void ReDetectFieldTypes(bool allFields);
  void EditCustomFieldFormat();
  void RemoveCustomFieldFormat();
  // The condition of the shown table mapping, edited in its dialog; the rows are read anew after OK.
  void EditConditionQuery();
  // What a drop of the selected settings node does: nothing, a mapping moved within its group
  // (before or after the reference node), a group moved (before or after the reference group), a
  // mapping merged into the reference group, or separated into a group of its own.
  enum TSettingDropKind : int { sdNone, sdMoveMapping, sdMoveGroup, sdMerge, sdSeparate };
  struct TSettingDrop {
    TSettingDropKind Kind = sdNone;
    QTreeWidgetItem* Reference = nullptr;
    bool After = false;
  };
  TSettingDrop SettingDropAt(const QPoint& at) const;
  // The field mapping of a row of the grid; nil for none.
  TDeverirHandle FieldMappingOfRow(int row) const;

Q_SIGNALS:
  // OK after the run: the host takes over. Back on the first step of a new import.
  void ImportDoneRequested();
  void ImportBack();
  void Prepared();
  void StepChanged(TImportStep step);
  // Frame work (a step change, a source added, a formatting change) has ended.
  void WorkFinished();
  void ImportStarted();
  void ImportCompleted(bool success);
  // An error of the core library was shown to the user.
  void ErrorShown(const QString& message);

protected:
  // Files dropped on the source list are added as sources (not into an ODBC import).
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void SetupControls(const TPreviewEditorFactory& makePreviewEditor);
  QWidget* MakeFilePage(const TPreviewEditorFactory& makePreviewEditor);
  QWidget* MakeTableSelection(QWidget* page);
  QWidget* MakeFilePreview(QWidget* page, const TPreviewEditorFactory& makePreviewEditor);
  QWidget* MakeDataMappingPage();
  // The file's settings stand beside its preview where the settings page has room for both,
  // else above it.
  void FitSettingsRow();
  QWidget* MakeModePage();
  QWidget* MakePreviewPage();
  QWidget* MakeProgressPage();
  void MakeButtons();

  // Runs action on a worker, then finalize on the main thread while the host lives.
  void PerformActionAsync(std::function<void()> action, std::function<void()> finalize);
  void BeginWork();
  void EndWork();
  void ShowPendingError();
  void DisableUI();
  void EnableUI();
  void UpdateCaption(bool busy);
  // The frame's and its host's identities, taken on the main thread for a worker that comes back.
  struct TAliveCheck {
    uint32_t Frame;
    uint32_t Host;
    bool operator()() const;
  };
  TAliveCheck AliveCheck() const { return {FFrameID, FParentFormID}; }
  // Runs closure on the main thread, waiting, while the frame and its host live.
  static bool OnMainThread(const TAliveCheck& alive, const std::function<void()>& closure);

  void PrepareImportSteps();
  void ChangeStep(TImportStep step);
  void ShowStep(TImportStep step);
  void SaveStep(TImportStep step);
  void LoadStep(TImportStep step);
  bool ValidateStep(TImportStep step);
  // On Last the fields are read as well, and a source whose fields cannot be read stops the walk.
  static bool PrepareForStep(TDeverirHandle form, TImportStep step, bool onLast);
  void UpdateStepInfo(TImportStep step);
  void UpdateStepButtons(TImportStep step);
  TImportStep NeighbourStep(TImportStep step, int delta) const;

  void LoadSourceStep();
  // The rows from the import's table mappings, in their order: a source of one table is one row,
  // a source of several tables a row with a row under it for each table ticked. A source that
  // gave no table keeps a row with the reason. Back from the settings step, the table shown there
  // is selected; else the row selected before, or the first.
  void LoadSourceTree();
  QTreeWidgetItem* AddSourceRow(TDeverirHandle source);
  QTreeWidgetItem* AddMappingRow(QTreeWidgetItem* parent, TDeverirHandle mapping, TDeverirHandle source);
  void ShowSourceOfRow(QTreeWidgetItem* item, TDeverirHandle source);
  // The table mapping a row stands for; a source row's first.
  TDeverirHandle RowMapping(const QTreeWidgetItem* item);
  void UpdateMoveButtons();
  // Mouse over and clicks on a source's badge and on a row's "..." button in the source list;
  // true when the event was taken.
  bool SourceBadgeEvent(QEvent* event);
  // The row under the mouse at at takes the hover (and its badge the hot mark); the row, if any.
  QTreeWidgetItem* HoverSourceRowAt(const QPoint& at, bool pressed);
  // A row dragged within the source list: where it would go, the marker, the move on the drop.
  struct TSourceDrop {
    QTreeWidgetItem* Reference = nullptr;
    bool After = false;
  };
  TSourceDrop SourceDropAt(const QPoint& at) const;
  bool SourceRowDragEvent(QDropEvent* event);
  void ShowDropMarker(const TSourceDrop& drop);
  void ApplySourceDrop(TDeverirHandle moving, TDeverirHandle reference, bool after, bool withinSource);
  // Moves a row's mapping (a source's all of them) before or after another's, then shows the list anew.
  void MoveRowMapping(TDeverirHandle moving, TDeverirHandle reference, bool after, bool withinSource);
  // A path typed into a top-level row: its source replaced by one read from there.
  void SourcePathEdited(const QPersistentModelIndex& row, const QString& path);
  // Replaces a top-level row's source by one read from path (a file, a web address or an ODBC
  // source); a path that cannot be read leaves the row and its source as they were, with the
  // reason shown.
  void UpdateImportSourceWithTableMapping(QTreeWidgetItem* item, const QString& path);
  // The table list from the import's table mappings, in their order; the query buttons follow.
  void LoadTableList();
  // The table list's ticks into the table mappings.
  void SaveTableSelection();
  // The import's source list rewritten from the source tree: the location of each top-level row,
  // in the tree's order.
  void SaveSourceFiles();
  // A tick set in the table list: written and announced, and the source list shows it.
  void TableSelectionChanged();
  void CheckAllTables(bool checked);
  // A table row's tick set in the source list: the table list and its source's badge follow.
  void SourceRowChecked(QTreeWidgetItem* item, int column);
  void UpdateSelectionBadge(QTreeWidgetItem* source);
  void UpdateQueryButtons();
  // Shows the query dialog on the import's files (the first, or the one given, chosen); the name
  // and query typed, or nothing when cancelled or the name is another table's.
  std::optional<std::pair<QString, QString>> AskQuery(const QString& caption, const QString& file, const QString& name,
                                                      const QString& query, QListWidgetItem* except,
                                                      QString* chosenFile);
  QListWidgetItem* SelectedQueryItem();
  QListWidgetItem* QueryItemToChange();
  // After a query operation: the lists from the import, the query named selected in the table list.
  void ReloadAfterQuery(const QString& name);
  // The preview follows the source list's selection.
  void UpdateFilePreview();
  // A target table typed or picked on a table row: written and announced at once, so that the row
  // shows whether the import makes the table or goes into the one the target has.
  void TargetTableEdited(QTreeWidgetItem* item, int column);
  void SetTargetTable(TDeverirHandle mapping, const QString& name);
  void ShowTargetTable(QTreeWidgetItem* item, TDeverirHandle mapping);
  void ShowTargetTable(QTreeWidgetItem* item, const QString& name, bool newTable);
  void SaveSourceStep();
  // Marks the table rows that read the same file into the same target table, and their sources.
  void MarkDuplicateMappings();
  // The sheet and table picker on sources, modal; whether the user confirmed.
  bool PickSheets(const QList<TDeverirHandle>& sources, TDeverirHandle selectMapping);
  // After an insertion: the picker on the inserted sources of several tables; those cancelled or
  // left with no table ticked are taken out again.
  void PickSheetsOfInsertedSources(const QList<TDeverirHandle>& inserted);
  void EditSourceSheetSelection(TDeverirHandle source, TDeverirHandle mapping);
  void ChangeSelectedSource(QTreeWidgetItem* item);
  QList<TDeverirHandle> Mappings(TDeverirHandle source, bool selectedOnly = false);
  void LoadDataMappingStep();
  void RebuildDataMappingTree();
  void SelectDataMappingNodeByHandle(TDeverirHandle handle);
  bool HasMultiTableSource() const;
  void PrepareDataMappingMenu(QTreeWidgetItem* item);
  // Drags inside the settings tree; true when the event was taken.
  bool DataMappingDragEvent(QDropEvent* event);
  void ApplySettingDrop(TSettingDropKind kind, TDeverirHandle moved, TDeverirHandle reference, bool after,
                        TDeverirHandle select, int mergeGroup);
  // After a change of the mappings' groups: their fields are made ready on a worker, then the
  // tree is rebuilt with the node of select selected.
  void RebuildAfterWork(std::function<void()> action, TDeverirHandle select);
  void LoadTableSettings();
  // "Source:", "Target Table:" and the condition row over the grid, for the shown mapping.
  void ShowFieldPaneHeader(TDeverirHandle mapping);
  // The existing target table's fields for the target-field choices, fetched on a worker.
  void FetchTargetFields(TDeverirHandle table);
  // The selected node's settings, then its result preview made anew.
  void ShowDataMappingNodeSettings();
  // The source step's encoding: the chosen code page, or the number typed in (UTF-8 for text).
  void LoadSourceEncoding();
  void SaveSourceEncoding();
  // The widths of the source list's columns, from the list's width.
  void SetupSourceTreeColumns();
  // The user's stored choice whether the import detects the data types of new fields.
  void ReadStoredDetectDataTypes();
  void KeepFieldMappingRowsInView();
  void LoadSourceValueFormat();
  void SaveTableSettings();
  // A committed cell of the field grid: the rows reach the core library at once and the grid is
  // loaded again from it. The guard keeps further commits before that reload from starting
  // another (their values are written all the same); the reload clears it, whether or not the
  // grid could take the focus.
  void FieldRowCommitted();
  void UpdateResultPreview();
  void RefreshSettingPreviewData();
  // Shows dataset read only in view (hidden for nil); a view already showing it is left as it is.
  void ShowPreviewDataset(TDataEditFrame* view, TDeverirHandle dataset);
  void UpdateCustomFieldColumn();
  void PrepareFieldMenu();
  void FormattingChanged();
  // The preview of the selected group's file by its separation type, with its caption.
  void ApplySeparationTypeLayout(bool fixedWidth);
  // Breaks set on the ruler are written at once; the fields are read anew once the clicks pause.
  void BreaksEdited();
  void RereadFieldsAfterBreaks();
  void ShowModeStep();
  void LoadModeStep();
  void SaveModeStep();
  void ShowPreviewStep();
  void LoadPreviewStep();
  void SavePreviewStep();
  // The chosen table's preview; the data view is refreshed only for another dataset than it shows.
  void ShowTablePreview();
  // The selected table mappings into box (nothing for a hidden box): display name and handle.
  void FillTableMappingCombo(QComboBox* box);
  void FillImportModes(const QList<TStringItem>& modes);
  static QString FormatElapsed(qint64 ms);
  TDeverirHandle CurrentTableMapping() const;
  QList<TDeverirHandle> TableMappings(bool selectedOnly);

  void ShowRunButtons(bool running);
  void CloseHostingForm();
  void OKClick();

  std::unique_ptr<TQueryTextEditor> FFilePreviewMemo;
  // The table shown on the settings step when it was left back to the sources: its row is selected.
  TDeverirHandle FReselectMapping = 0;
  // Whether the drag over the source list moves one of its rows.
  bool FSourceFileDragging = false;
  // Paints the source rows' badges; the one under the mouse is its hot row.
  TSourceBadgeDelegate* FBadgeDelegate = nullptr;
  const uint32_t FFrameID = RegisterNewFormID();
  TDeverirHandle FCSFormHandle = 0;
  TDeverirHandle FUsingHolderHandle = 0;
  TDeverirHandle FCSFlowController = 0;
  TCMImportWizardForm FCMForm;
  TCMImport FCMImport;
  TCMImportProgressInfo FCMProgressInfo;
  bool FBound = false;
  uint32_t FParentFormID = 0;
  bool FCanClose = true;
  // Frame works started and not yet come back.
  int FWorkCount = 0;
  bool FThreadActive = false;
  bool FPaused = false;
  bool FImportDone = false;
  bool FRunSucceeded = false;
  bool FRunStarted = false;
  bool FIsEmbbedMode = false;
  bool FIsNewFormInEmbbedMode = false;
  bool FLoading = false;
  TCMImportType FBrowseSourceFileType = ImportTypeCSV;
  // The kind of the data source the import goes into; a document database names its tables
  // collections.
  TCCConnType FCCConnType = ccUnknown;
  // The field types the core library offers for a new field, in its order.
  QStringList FFieldTypes;
  QString FTitleCaption;
  QString FProgressCaption;
  QString FErrorMessage;
  QList<TImportStep> FImportSteps;
  TImportStep FCurrentStep = isFile;
  // The step shown before the last change: the settings step starts on the table picked in the
  // source list when it comes from there.
  TImportStep FOldCurrentStep = isFile;
  TDeverirHandle FSettingsMapping = 0;
  // The table mapping whose formatting "Copy Settings" took; nil until then.
  TDeverirHandle FCMCopiedFormat = 0;
  // Set from a committed row of the field grid until the grid has been loaded again.
  QWidget* FNeedUpdateAndFocusGrid = nullptr;
  QMenu* FGroupMenu;
  QMenu* FMappingMenu;
  QMenu* FFieldMenu;
  QMenu* FFieldMatchMenu;
  QAction* FCustomFieldSeparator;
  QAction* FMatchCustomFieldSeparator;
  // The fields of the current mapping's existing target table, by name; empty for a new table and
  // until they are fetched.
  QList<std::pair<QString, TDeverirHandle>> FTargetFields;
  // Set while those fields are being fetched: saving then leaves each field's match as it is.
  bool FTargetFieldsPending = false;
  QElapsedTimer FProgressStartTime;
  QTimer* ttProgress;
  QTimer* FBreaksReread;
  QList<std::pair<QWidget*, bool>> FDisabled;
};
