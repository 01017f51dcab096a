// The modal dialog in which the user decides how one table or view enters a data source: which
// of its fields are taken (a tree of check boxes, dotted names nested under their parents),
// fields added back by name, a row filter, and a read-only preview of the rows the setting
// gives. The core library keeps the setting and recomputes the preview on the dialog's workers
// after every structural change; checking a field only shows or hides its preview column.
//
// The data source designer makes it, calls PrepareShowLibCC, shows it modally, and applies and
// dismisses the setting afterwards; the dialog never does either. It refuses to close while a
// worker runs. Main thread only.
#pragma once

#include "engine/CMChartsTypes.h"
#include "forms/WindowBaseForm.h"
#include "widgets/HintPopover.h"

#include <QPointer>

#include <memory>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TCMChartsDataStructureSetting;
class TDataEditFrame;
class TFilterNestedListFrame;
class TFilterSortFrame;
class TFilterBuilderHost;
class THintPopoverManager;
class QSplitter;

class TChartsDataStructureSettingForm final : public TWindowBaseForm {
  Q_OBJECT
public:
  explicit TChartsDataStructureSettingForm(QWidget* owner = nullptr);
  ~TChartsDataStructureSettingForm() override;

  // The opener's one-time hints, to which the filter's value editor adds its own; set before
  // PrepareShowLibCC. Nil shows none.
  void SetHintPopoverManager(THintPopoverManager* manager) { FHintPopoverManager = manager; }
  THintPopoverManager* HintPopoverManager() const { return FHintPopoverManager; }
  // Binds the dialog to the setting and starts loading; once, before exec.
  void PrepareShowLibCC(TDeverirHandle workspaceDesignForm, TDeverirHandle dataSource, TDeverirHandle setting,
                        TCMChartsDataSourceDatasetType datasetType);

  // The title: table name, " @" and the catalog and schema that exist, " (server)" when there
  // is one, " - " and the type name.
  static QString TitleOf(const QString& table, const QString& catalog, const QString& schema, const QString& server,
                         const QString& typeName);
  // The parent path and the display name of a dotted field name (split at the last ".").
  static std::pair<QString, QString> SplitFieldName(const QString& fieldName);

  // The menu's entries, for the user and for tests.
  enum TMenuEntry {
    meAddField, meRemoveField, meDefault, meUnwindArray, meArrayToSize, meArrayToIndex, meFirstElement, meLastElement,
    meSelectAll, meUnselectAll, meCollapseAll, meExpandAll, meRefresh, meCount
  };
  QAction* MenuAction(TMenuEntry entry) const { return FActions[entry]; }
  QMenu* FieldMenu() const { return FMenu; }
  // Updates the menu's entries for the selected field, as opening the menu does.
  void PrepareFieldMenu();

  QTreeWidget* FieldTree() const { return FTree; }
  QLineEdit* FieldSearch() const { return FSearch; }
  TDataEditFrame* PreviewFrame() const { return FFrame; }
  TFilterNestedListFrame* FilterBar() const { return FFilterBar; }
  TFilterSortFrame* FilterSortBar() const { return FFilterSortBar; }
  QWidget* TopPanel() const { return FTopPanel; }
  // The splitter below the filter bar; it moves only while the bar is unfolded.
  QWidget* FilterSplitterHandle() const;
  QWidget* LeftPanel() const { return FLeftPanel; }
  QPushButton* OKButton() const { return FOK; }
  QPushButton* CancelButton() const { return FCancel; }
  // The tree's item of the field, nil for none.
  QTreeWidgetItem* FieldItem(const QString& fieldName) const;

  void ApplyTheme() override;

signals:
  // A worker's results have been shown: the preview and the tree are current.
  void Refreshed();

protected:
  void BuildTitleCaption() override;
  void PrepareShowCompleted() override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  struct TFieldData;
  void CreateMenu();
  void RunRefresh(bool first);
  void UpdateDataStructureSetting() { RunRefresh(false); }
  void SetControlsEnabled(bool enabled);
  void FillFieldTree();
  void FieldChecked(QTreeWidgetItem* item);
  void SetAllFieldsChecked(bool checked);
  void SetFieldAction(TCMChartsDataStructureFieldActionType action);
  void AddField();
  void RemoveField();
  void ShowSettingPreview();
  void ApplyColumnVisibility();
  void HideRowIdColumns();
  void SetupFilterBar();
  void UpdateFilterStatus();
  void FollowFilterBarFolding();
  void ApplyTreeFilter();
  void GoToFieldColumn(QTreeWidgetItem* item);

  TDataEditFrame* FFrame = nullptr;
  TFilterSortFrame* FFilterSortBar = nullptr;
  // The filter builder of the bar.
  TFilterNestedListFrame* FFilterBar = nullptr;
  std::unique_ptr<TFilterBuilderHost> FFilterBuilderHost;
  QPointer<THintPopoverManager> FHintPopoverManager;
  QSplitter* FVerticalSplitter = nullptr;
  // The top pane's height while the bar is unfolded, given back when it unfolds again.
  int FUnfoldedTopHeight = 0;
  QWidget* FTopPanel = nullptr;
  QWidget* FLeftPanel = nullptr;
  QLineEdit* FSearch = nullptr;
  QTreeWidget* FTree = nullptr;
  QMenu* FMenu = nullptr;
  QAction* FActions[meCount] = {};
  QPushButton* FOK = nullptr;
  QPushButton* FCancel = nullptr;
  TCMChartsDataSourceDatasetType FDatasetType = ChartsDataSourceDatasetTypeNone;
  TDeverirHandle FHolderHandle = 0;
  TDeverirHandle FWorkspaceDesignFormHandle = 0;
  TDeverirHandle FDataSourceHandle = 0;
  std::unique_ptr<TCMChartsDataStructureSetting> FCMDataStructureSetting;
  bool FFillingTree = false;
};
