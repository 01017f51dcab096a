// The filter and sort bar: the filter builder, a row of sort chips ("Sort By", the first chip the
// primary key), a first-N-records limit, and a bottom row with the "Criteria Edited" mark and the
// Apply button (also Ctrl+R). Edits stay pending until applied; the filter lives in the core
// library's filter list and the sorts in its sort list, whose handles the host gives.
//
// How a host uses it: make the bar, set the Support… and CanCollapse flags, the parent form's
// identity and the Apply caption; SetupControls; the connection kind, FilterHandle and
// SortHandle; SetFieldList; PrepareShow. Listen to FrameStatusChanged (pending or error state
// changed) and FrameItemApply (Apply wrote the lists: read the data again).
//
// Two layouts: stacked rows (filter, sort, records, bottom) or, with IsTabbed and both filter
// and sort, a tab strip at the left that shows one of the two.
//
// Main thread only.
#pragma once

#include "widgets/FilterNestedListFrame.h"
#include "widgets/SortNestedList.h"

#include <QFrame>
#include <QList>
#include <QStringList>

#include <functional>

class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TDeverirCollectionFrame;
class TDeverirCollectionItem;
struct STCollectionItemIndex;

// One sort of the bar: a field and its order.
struct TSortCollectionItem {
  QString FieldName;
  TCMTableColumnSortType SortType = cstAscending;
  bool Enable = true;
};

class TFilterSortFrame : public QFrame {
  Q_OBJECT
public:
  explicit TFilterSortFrame(QWidget* parent = nullptr);
  ~TFilterSortFrame() override;

  // Which areas the bar offers; set before SetupControls.
  bool SupportFilter = true;
  bool SupportSort = true;
  bool SupportRecords = false;
  bool CanCollapse = false;
  TDeverirHandle FilterHandle = 0;
  TDeverirHandle SortHandle = 0;
  // Decides whether the bar counts as sorted; unset: whether it holds a sort.
  std::function<bool()> OnGetSorted;

  void SetParentFormID(uint32_t formID) { FFilterNestedListFrame->ParentFormID = formID; }
  void SetConnType(TCCConnType connType) { FFilterNestedListFrame->SetConnType(connType); }
  // The pickers offer a field name of the user's own beside the listed fields.
  bool AllowCustomFieldName() const { return FAllowCustomFieldName; }
  void SetAllowCustomFieldName(bool value);
  // The builder/text switch is offered; set before SetupControls.
  void SetSupportTextMode(bool value) { FFilterNestedListFrame->SupportTextMode = value; }
  // Edits of the scripts do not count as changes (while a host writes them).
  bool DisableFilterSortTextChangeState() const { return FFilterNestedListFrame->DisableFilterSortTextChangeState; }
  void SetDisableFilterSortTextChangeState(bool value) { FFilterNestedListFrame->DisableFilterSortTextChangeState = value; }
  // The Apply button's caption instead of "Apply Filter && Sort".
  void SetCustomApplyCaption(const QString& caption);
  // The Apply button's hint (its caption and Ctrl+R) on or off.
  void SetShowApplyHint(bool value);
  // The picture of the filter's fold button, which a host uses to show the filter's state.
  void SetFilterIconImageName(const QString& name) { FFilterNestedListFrame->SetFilterIconImageName(name); }
  void SetupControls();
  // Loads the filter and the sorts from their lists; nothing is pending afterwards.
  void PrepareShow();
  // The fields the user may filter and sort on, with their types; a name held already is kept once.
  void SetFieldList(const TFilterChoices& fields, bool clearExisting);

  // Writes the filter and the sorts into their lists; with needRefreshTable the host reads again.
  void Apply(bool needRefreshTable);
  // Write one list alone; nothing stops being pending.
  void ApplyFilter() { FFilterNestedListFrame->Apply(false); }
  void ApplySort();
  bool PendingChanges() const { return FPendingChanges; }
  bool RecordsPendingChanges() const { return FRecordsPendingChanges; }
  bool ApplyErrored() const { return FApplyErrored; }
  void SetApplyErrored(bool value);

  bool IsFiltered() { return FFilterNestedListFrame->Filtered(); }
  // A custom-expression condition holds an expression.
  bool isCustomFiltered() const { return FFilterNestedListFrame->FilterList()->HasCustomFilterExpression(); }
  bool IsFieldFiltered(const QString& fieldName) { return FFilterNestedListFrame->IsFieldFiltered(fieldName); }
  bool IsFieldFilteredAndApplied(const QString& fieldName) const
  {
    return FFilterNestedListFrame->IsFieldFilteredAndApplied(fieldName);
  }
  bool IsSorted() const;
  // The records limit: "First" with its count, or "No Limit".
  bool IsLimited() const;
  int GetFirstRecordsValue() const;
  bool UseFirstRecords() const;
  void SetUseFirstRecords(bool value);
  // The chips, the records row, the bottom row or the filter builder has the focus; the sort text
  // editor does not count.
  bool IsFocused() const;

  // The sorts.
  const QList<TSortCollectionItem>& SortItems() const { return FSortItemList; }
  bool IsFieldSorted(const QString& fieldName) const;
  bool IsFieldSortedAndApplied(const QString& fieldName) const;
  TCMTableColumnSortType ObtainFieldSortType(const QString& fieldName) const;
  TCMTableColumnSortType ObtainAppliedFieldSortType(const QString& fieldName) const;
  // A chip on the first field no sort uses yet (else the first field), after the others.
  void InsertNewSortItem();
  void DeleteSelectedSortItems();
  void RemoveAllSortItems();
  // Every sort replaced by one, not counted as an edit.
  void AddNewSortItem(const QString& targetField, TCMTableColumnSortType order);
  void ChangeSortField(int index, const QString& fieldName);
  void ToggleSortItemOrder(int index);
  void SetSelectedSortOrder(TCMTableColumnSortType order);
  // Moves the selected chips one place left or right (Ctrl+Left, Ctrl+Right); blocked chips stay.
  void MoveSelectedSortItems(bool left);
  // Moves the chips at those indexes, in their order, in front of the chip at target.
  void MoveSortItems(const QList<int>& indexes, int target);
  void CopySelectedSortItems();
  void CopyAllSortItems();
  void PasteSortItems();
  void ClearFilterSort();

  // Layout.
  bool IsTabbed() const { return FIsTabbed; }
  void SetIsTabbed(bool value);
  void ShowTabbedFilter();
  void ShowTabbedSort();
  bool IsCollapsed() const { return FFilterNestedListFrame->IsCollapsed; }
  void Collapse();
  void Expand();
  // The height the bar asks for with the rows it shows.
  int ObtainDefaultHeight() const;
  // Text mode follows the filter builder's switch; the sorts are then written as text.
  bool IsTextMode() const { return FIsTextMode; }
  // The filter builder's mode, which the bar follows.
  bool GetIsTextMode() const { return FFilterNestedListFrame->IsTextMode(); }
  QString FiltersScript() const { return FFilterNestedListFrame->FiltersScript(); }
  void SetFiltersScript(const QString& script) { FFilterNestedListFrame->SetFiltersScript(script); }
  QString SortsScript() const;
  void SetSortsScript(const QString& script);

  // What the user sees and uses, for hosts and tests.
  TFilterNestedListFrame* FilterNestedListFrame() const { return FFilterNestedListFrame; }
  TDeverirCollectionFrame* SortMetricFrame() const { return FSortMetricFrame; }
  QComboBox* RecordsBox() const { return cbRecords; }
  QLineEdit* RecordsEdit() const { return edRecords; }
  QPushButton* ApplyButton() const { return FApplyButton; }
  QWidget* CriteriaEditedMark() const { return PanelCriteriaEdited; }
  QToolButton* FilterTab() const { return imFilter; }
  QToolButton* SortTab() const { return imSort; }
  QWidget* SortPanel() const { return PanelSort; }
  QWidget* SortTitlePanel() const { return PanelSortTitle; }
  QWidget* RecordsPanel() const { return PanelRecords; }
  QWidget* BottomPanel() const { return PanelBottom; }
  QMenu* SortChipMenu() const { return PopupMenuField; }
  QMenu* BlankAreaMenu() const { return PopupMenuBlankArea; }
  QPlainTextEdit* SortTextEditor() const { return FEEMemo; }
  QMenu* SortTextMenu() const { return PopupMenuSortText; }
  QRadioButton* SortTextModeButton() const { return rbSortTextMode; }

signals:
  void FrameStatusChanged();
  void FrameItemApply();
  void FrameApplyButtonClick();
  void CollapseToggled();
  void ToggleFilterSortTextMode();
  void ToggleBuilderToText();
  void ToggleTextToBuilder();

private:
  void BuildChipRow();
  void BuildMenus();
  void BuildSortTextMenu();
  void InitSortChip(TDeverirCollectionItem* item, int itemIndex);
  void PlaceChipButtons(TDeverirCollectionItem* item);
  void PopupFieldListForSort(int index);
  // The free field name typed for a chip's item: an empty one changes nothing.
  void HandleCustomSortFieldNameEdited(int index, const QString& name);
  void LoadSortItems(TDeverirHandle sorts);
  QList<int> SelectedSortIndexes() const;
  void SelectSortItems(const QList<int>& indexes);
  void RefreshSortChips();
  void HandleFilterSortChanged();
  void HandleRecordsChanged();
  void UpdateCriteriaEditedVisibility();
  void UpdateApplyButtonCaption();
  void RefreshShowHide();
  void ToggleEditMode(bool isTextMode);
  void CopySortItems(const QList<TSortCollectionItem>& items);
  bool eventFilter(QObject* watched, QEvent* event) override;

  TFilterNestedListFrame* FFilterNestedListFrame;
  TDeverirCollectionFrame* FSortMetricFrame = nullptr;
  QWidget* PanelLeft;
  QToolButton* imFilter;
  QToolButton* imSort;
  QWidget* PanelFilter;
  QWidget* PanelFilterBorder;
  QWidget* PanelSortTitle;
  QWidget* PanelToggleSortEditMode;
  QRadioButton* rbSortBuilderMode;
  QRadioButton* rbSortTextMode;
  QWidget* PanelSort;
  QWidget* PanelSortBorder;
  QWidget* PanelRecords;
  QComboBox* cbRecords;
  QLineEdit* edRecords;
  QWidget* PanelBottom;
  QWidget* PanelCriteriaEdited;
  QPushButton* FApplyButton;
  QPlainTextEdit* FEEMemo;
  QMenu* PopupMenuField;
  QMenu* PopupMenuBlankArea;
  QMenu* PopupMenuSortText = nullptr;
  QAction* miChangeField = nullptr;
  QAction* miSortAsc = nullptr;
  QAction* miSortDesc = nullptr;
  QAction* miMoveLeft = nullptr;
  QAction* miMoveRight = nullptr;
  QAction* miBlankAreaCopyAllSorts = nullptr;
  QStringList FFieldList;
  QList<TSortCollectionItem> FSortItemList;
  QList<TSortCollectionItem> FAppliedSortedFields;
  QString FCustomApplyCaption;
  bool FIsTabbed = false;
  bool FAllowCustomFieldName = false;
  bool FShowApplyHint = true;
  bool FFilterTabSelected = true;
  bool FIsTextMode = false;
  bool FSortTextModified = false;
  bool FFilterSortBuilderModified = false;
  bool FApplyErrored = false;
  bool FPendingChanges = false;
  bool FRecordsPendingChanges = false;
};
