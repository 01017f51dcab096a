// The filter builder list: the nested list made into a filter. Every condition and every bracket
// group is a data node in a tree whose root is itself a group; the list shows one row per
// condition, an opening and a closing row per group, an "add" row in an empty group and one when
// the whole filter is empty. It loads the tree from a core-library filter list, lets the user
// add, insert, delete, group, negate, switch, move, copy and paste conditions and edit their
// parts, and writes the tree back into the same filter list.
//
// Main thread only.
#pragma once

#include "engine/CCConnType.h"
#include "widgets/FilterItem.h"

#include <QHash>
#include <QList>
#include <functional>
#include <optional>
#include <QPointer>
#include <QString>

class QCheckBox;
class QMenu;
class TFilterBuilderHost;
class TFilterNestedList;
class TFilterDynamicDateTimePopupEditForm;
class TFilterValuePopupEditForm;

enum TFilterRowType : int { frtExpression = 0, frtOpenBracket = 1, frtCloseBracket = 2, frtBracketAdd = 3, frtRootAdd = 4 };

// A data source's or table's filter, a chart's data filter, a chart's display filter.
enum TFilterMode : int { fmNormalFilter = 0, fmChartsDataFilter = 1, fmChartsDisplayFilter = 2 };

enum TFilterProfileActionType : int { atLoad = 0, atDelete = 1, atSave = 2, atSaveAs = 3 };

enum TFilterNestedListRowEditValueType : int { EditValueTypeValue1 = 0, EditValueTypeValue2 = 1 };

// What the value editor edits, and what its answer holds: nothing picked, one picked value,
// several picked values, a value typed or built by the pickers.
enum TFilterPopupEditType : int { fetText = 0, fetNumber = 1, fetDate = 2, fetTime = 3, fetDateTime = 4 };
enum TFilterPopupEditValueContent : int { fvcEmpty = 0, fvcSingle = 1, fvcList = 2, fvcCustomized = 3 };

// An entry of a list of choices: its text and the code it stands for (a field's type, a
// criterion's code, a value type).
struct TFilterChoice {
  QString Text;
  int32_t Code = 0;
  bool operator==(const TFilterChoice&) const = default;
};
using TFilterChoices = QList<TFilterChoice>;
// The text of the choice with that code; empty when none has it.
QString FilterChoiceText(const TFilterChoices& choices, int32_t code);

// Whether a sample value stays in the value editor's list, given the state of the list's extra
// check box.
using TFilterValuePickerCustomFilterQueryVisible = std::function<bool(bool extraValueFilterChecked, const QString& value)>;
// Lets a host adjust the value editor's extra check box once the editor has set it up.
using TFilterValuePickerCustomValueFilterCustomSetup =
  std::function<void(TFilterValuePopupEditForm* form, QCheckBox* checkBox)>;
// Tells a host that the user clicked the value editor's extra check box.
using TFilterValuePickerCustomValueFilterClicked = std::function<void(QCheckBox* checkBox)>;

// Writes the condition held by a core filter object as script text; empty when it cannot.
using TObtainFilterScriptEvent = std::function<QString(TDeverirHandle filterHandle)>;
// Reads script text into a new core filter list (createInstanceForLoadingExistingFilterSort) that
// holds the condition, which the caller frees with freeFilterSortInstance; 0 when the text does not
// read as a condition.
using TCreateFilterFromFilterScriptEvent = std::function<TDeverirHandle(const QString& script)>;

// Which parts a row shows, from its node, its kind and the list's settings.
struct TFilterRowParts {
  bool EnableCheckBox = false;
  bool TagGroup = false;
  bool Negate = false;
  bool OpenBracket = false;
  bool CloseBracket = false;
  bool FieldName = false;
  bool Criteria = false;
  bool Value1 = false;
  bool Value2 = false;
  bool ValueSeparator = false;
  bool ValueType = false;
  bool DynamicDateTime = false;
  bool Operator = false;
  bool Warning = false;
  bool AddIcon = false;
  bool BracketIcon = false;
  bool EmptyHint = false;
  bool operator==(const TFilterRowParts&) const = default;
};
TFilterRowParts FilterRowParts(const TFilterNestedListDataNode& node, TFilterRowType rowType, TCCConnType connType,
                               TFilterMode mode);

// The entries of the list's context menu for the selection, a row under the menu or none.
struct TFilterMenuFlags {
  bool MayDeleteBracket = true;
  bool MayDelete = true;
  bool MayGroup = true;
  bool MayNegate = true;
};

// One row of the list: labels and icons of its node's parts, most of them click targets that
// edit that part in place.
class TFilterNestedListRow : public TNestedListWarningStatusRow {
  Q_OBJECT
public:
  TFilterNestedListRow(TFilterNestedList* list, TFilterRowType rowType);

  TFilterRowType RowType() const { return FRowType; }
  TFilterNestedListDataNode* FilterNode() const { return static_cast<TFilterNestedListDataNode*>(DataNode); }
  // The width the row's content needs.
  int ActualWidth() const { return FActualWidth; }
  TFilterRowParts Parts() const { return FParts; }

  bool CanDeleteRow() const override;
  void UpdateUIControls() override;
  void UpdateUIBackground() override;

  // The click actions of the row's parts, also reached by tests.
  void ClickNegate();
  void ClickOperator();
  void ClickAdd(bool group);
  // A field of the list: its name and type. A string field taken in place of a field of another
  // type on a SQL connection starts with the criteria "contains".
  void ChooseField(const TFilterChoice& field);
  // A name typed in the "[Custom]" editor of the field picker.
  void SetCustomFieldName(const QString& name);
  // A criteria of the list. Entering or leaving a type test gives the first value a type name or
  // empties it; entering a custom expression writes the condition as script text there and opens
  // the value editor on it; leaving one reads the script back into the condition.
  void ChooseCriteria(int32_t code);
  void ToggleEnable();
  // A preset range (its code in the list's presets) becomes the condition's dynamic range;
  // "customise" opens the range editor instead.
  void ChooseFeaturedDynamicDateTime(int32_t featured);

  TLabel* FieldNameLabel() const { return FFieldNameLabel; }
  TLabel* CriteriaLabel() const { return FFilterCriteriaLabel; }
  TLabel* Value1Label() const { return FValue1Label; }
  TLabel* Value2Label() const { return FValue2Label; }
  TLabel* OperatorLabel() const { return FFilterOperatorLabel; }
  TLabel* DynamicDateTimeLabel() const { return FDynamicDateTimeLabel; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // A new width lays the row out again: its right-hand icons and shortened labels follow it.
  void resizeEvent(QResizeEvent* event) override;
  // Coming on screen lays the row out again, so that its labels fit before its icons.
  void showEvent(QShowEvent* event) override;

private:
  TLabel* MakeLabel(bool clickable);
  TLabel* MakeIcon(const QString& picture, const QString& hint);
  TFilterNestedList* FilterList() const;
  void ClickLabel(TLabel* label);
  // The filterable list of the fields under the field name ("[Custom]" first where allowed).
  void ShowFieldPicker();
  void ShowCriteriaMenu();
  void ShowMongoTypeMenu();
  // The preset ranges, grouped as to-date, this, last, past and customise.
  void AddFeaturedDynamicDateTimeItems(QMenu* menu);
  void ClickDynamicDateTime();
  void RequestDynamicDateTimeEdit();
  void Changed();
  // The condition as script text through the host; empty without the host's conversion.
  QString ObtainConditionScript() const;
  // Fills the condition from script text through the host; false, with nothing changed, when the
  // host has no conversion or the text does not read as one condition.
  bool LoadConditionFromScript(const QString& script);
  void PlaceLabels(int& x);
  void ShortenLabels();

  TFilterRowType FRowType;
  TFilterRowParts FParts;
  int FActualWidth = 0;
  TNestedListCheckBox* FEnableCheckBox;
  TLabel* FNegateLabel;
  TLabel* FTagGroupLabel;
  TLabel* FOpenBracketLabel;
  TLabel* FCloseBracketLabel;
  TLabel* FFieldNameLabel;
  TLabel* FFilterCriteriaLabel;
  TLabel* FValue1Label;
  TLabel* FValueSeparatorLabel;
  TLabel* FValue2Label;
  TLabel* FDynamicDateTimeLabel;
  TLabel* FFilterValueTypeLabel;
  TLabel* FFilterOperatorLabel;
  TLabel* FEmptyHintsLabel;
  TLabel* FAddImage;
  TLabel* FAddBracketImage;
};

class TFilterNestedList : public TNestedList {
  Q_OBJECT
public:
  explicit TFilterNestedList(QWidget* parent = nullptr);
  ~TFilterNestedList() override;

  TCCConnType ConnType = TCCConnType(0);
  TFilterMode FilterMode = fmNormalFilter;
  TDeverirHandle CMFiltersHandle = 0;
  bool NoTopPadding = false;
  bool SupportProfileAction = true;
  bool AllowCustomFieldName = false;
  // The size the field picker was last left at; it opens at least this large.
  QSize FieldNameFormSize;
  // The sizes the value popup was last left at, without and with its suggested values.
  QSize ValueFormSize;
  QSize ValueFormWithValuePickerSize;
  // The identity of the form holding the list, checked before the custom field name editor
  // opens; unset for none.
  std::function<uint32_t()> ObtainParentFormID;
  // The host's conversions between one condition and script text, used when a condition turns
  // into a custom expression or back; either may be unset.
  TObtainFilterScriptEvent OnObtainFilterScript;
  TCreateFilterFromFilterScriptEvent OnCreateFilterFromFilterScript;
  // Offer "Clear All Filters & Sorts" (ClearFilterSortRequested) beside "Clear All Filters".
  bool CanClearFilterSort = false;
  QStringList ProfileNameList;
  QString CurrentProfileName;
  // Never nil: the default host until a frame gives its own.
  void SetHost(TFilterBuilderHost* host);
  TFilterBuilderHost& Host() const { return *FHost; }

  const TFilterChoices& FieldNameList() const { return FFieldNameList; }
  const TFilterChoices& FilterCriteriaList() const { return FFilterCriteriaList; }
  const TFilterChoices& FilterValueTypeList() const { return FFilterValueTypeList; }
  const TFilterChoices& MongoFieldTypeList() const { return FMongoFieldTypeList; }
  const QStringList& FilteredFields() const { return FFilteredFields; }
  const QStringList& AppliedFilteredFields() const { return FAppliedFilteredFields; }
  QColor KeywordFontColor() const { return FKeywordFontColor; }
  QColor HintsFontColor() const { return FHintsFontColor; }

  // Fields with their type as code; an entry whose name is listed is skipped. MongoDB's list is
  // kept sorted.
  void SetFieldNameList(const TFilterChoices& fields, bool clearExisting);
  // The criteria and value-type texts; every node's texts are recomputed and the rows rebuilt.
  void UpdateFilterCriteriaList(const TFilterChoices& criteria);
  void UpdateFilterValueTypeList(const TFilterChoices& valueTypes);
  void SetMongoFieldTypeList(const TFilterChoices& types) { FMongoFieldTypeList = types; }
  // MongoDB: the type of each field's values where all share one; a value typed for a condition on
  // such a field takes that type.
  void SetFieldValueTypes(const QHash<QString, TCMFilterValueType>& types) { FFieldValueTypes = types; }
  // The kinds and units of the dynamic range editor and the preset ranges of the criteria menu.
  void SetDynamicDateTimeList(const TFilterChoices& kinds) { FDynamicDateTimeList = kinds; }
  void SetDynamicDateTimeUnitList(const TFilterChoices& units) { FDynamicDateTimeUnitList = units; }
  void SetFeaturedDynamicDateTimeList(const TFilterChoices& presets) { FFeaturedDynamicDateTimeList = presets; }
  const TFilterChoices& DynamicDateTimeList() const { return FDynamicDateTimeList; }
  const TFilterChoices& DynamicDateTimeUnitList() const { return FDynamicDateTimeUnitList; }
  const TFilterChoices& FeaturedDynamicDateTimeList() const { return FFeaturedDynamicDateTimeList; }
  // The extra check box of the sample values in every value editor the list opens from now on.
  void setupValuePickerCustomValueFilter(const QString& name, bool defaultChecked,
                                         const TFilterValuePickerCustomFilterQueryVisible& customValueFilterEvent,
                                         const TFilterValuePickerCustomValueFilterCustomSetup& customSetupEvent,
                                         const TFilterValuePickerCustomValueFilterClicked& customValueFilterClickedEvent);

  void LoadListData();
  void LoadListDataWithHandle(TDeverirHandle filtersHandle);
  void SaveListData();
  void CollectFilteredFields();
  bool IsFiltered() const { return !FFilteredFields.isEmpty(); }
  bool IsFieldFiltered(const QString& fieldName) const { return FFilteredFields.contains(fieldName); }
  bool IsFieldFilteredAndApplied(const QString& fieldName) const { return FAppliedFilteredFields.contains(fieldName); }
  void DeleteNodesWithFieldName(const QString& fieldName);
  void AddFilterItem(const TFilterItem& item);
  void AddFilterItems(TDeverirHandle filtersHandle);
  void AddOrSetFirstCustomFilterExpression(const QString& value);
  QString FirstCustomFilterExpression() const;
  // Whether a custom-expression condition holds an expression.
  bool HasCustomFilterExpression() const;
  void UpdateFieldNames(const QHash<QString, QString>& renames);
  void UpdateFieldWarnings(const QStringList& fields, const QStringList& messages, const QList<bool>& warnings);
  void MoveUpNodes();
  void MoveDownNodes();
  int FilterItemCount() const { return int(DisplayRows().size()); }
  void SelectLastRow();
  TFilterNestedListRow* FilterRow(int index) const;

  // What rows call after they change their node.
  void HandleRowEnableDisable(TFilterNestedListRow* row, bool isEnable);
  void HandleRowUIUpdate(TFilterNestedListRow* row);
  void HandleRowContentChange(TFilterNestedListRow* row);
  void UpdateNodeStrings(TFilterNestedListDataNode* node);
  std::unique_ptr<TFilterNestedListDataNode> CreateNewNode(TFilterNestedListDataNode* parent, bool isGroup,
                                                           bool isCustom);
  void AddNewNode(TFilterNestedListDataNode* parent, bool isGroup, bool isCustom, int index);
  // Opens the value editor for one operand of the row at a point of the screen.
  void PopupValueEdit(TFilterNestedListRow* row, TFilterNestedListRowEditValueType editValueType, const QPoint& point);
  TFilterValuePopupEditForm* ValuePopup() const;
  // Opens the dynamic range editor for the row's condition at a point of the screen.
  void PopupDynamicDateTimeEdit(TFilterNestedListRow* row, const QPoint& point);
  TFilterDynamicDateTimePopupEditForm* DynamicDateTimePopup() const;
  // Makes the node a dynamic range condition with that kind, count and unit, and its shown text.
  void SetNodeDynamicDateTime(TFilterNestedListDataNode* node, TCMFilterDynamicDateTime kind, const QString& value,
                              TCMFilterDynamicDateTimeUnit unit);
  // Stores what the range editor answered for the row at rowIndex; a range that does not hold is
  // refused with a message and false, which keeps the editor open.
  bool StoreDynamicDateTime(int rowIndex, TCMFilterDynamicDateTime kind, const QString& value,
                            TCMFilterDynamicDateTimeUnit unit);
  // Gives the condition that value type (MongoDB's way of reading its values) when each of its
  // values reads as that type; otherwise says which value does not and keeps the type. True when
  // the type changed.
  bool ChooseValueType(TFilterNestedListDataNode* node, TCMFilterValueType valueType);
  // MongoDB: the condition, given another field, takes the type that field's values share when
  // its values read as that type; otherwise it keeps its type.
  void TakeFieldValueType(TFilterNestedListDataNode* node);
  // Stores what the value editor answered for the row at rowIndex; false keeps the editor open.
  bool StoreEditedValue(int rowIndex, TFilterNestedListRowEditValueType editValueType, const QString& value,
                        TCMFilterValueType valueType, TFilterPopupEditValueContent content);

  // Commands.
  void ClearAllFilters();
  void GroupSelectedRows();
  void ToggleSelectedRowsNegate();
  void ToggleSelectedRowsEnable();
  void EnableAllRows();
  void DisableAllRows();
  void CopySelectedFilters();
  void CopyAllFilters();
  // False, with nothing changed, when the clipboard holds no copy of filter rows.
  bool PasteFilters();
  void LoadProfile(const QString& name);
  void DeleteProfile(const QString& name);
  TFilterMenuFlags MenuFlags(const TFilterNestedListRow* popupRow) const;
  // The context menu as it opens over the row (nil: below the rows); its entries act on the list.
  void FillContextMenu(QMenu* menu, TFilterNestedListRow* popupRow);

  bool HandleKeyDown(QKeyEvent* event) override;
  void ApplyTheme() override;

signals:
  void ProfileActionRequested(TFilterProfileActionType actionType, const QString& profileName);
  void ClearFilterSortRequested();

protected:
  std::unique_ptr<TNestedListDataNode> CreateRootNode() override;
  void AddRowsForNode(TNestedListDataNode* dataNode) override;
  void AddPlaceholderRows() override;
  int ObtainTopPadding() override;
  bool CanPlaceNode(const TNestedListDataNode* node) const override;
  void InsertNodeBefore(std::unique_ptr<TNestedListDataNode> node, TNestedListDataNode* target) override;
  void InsertNodeAfter(std::unique_ptr<TNestedListDataNode> node, TNestedListDataNode* target) override;
  void FillRowMenu(QMenu* menu, TNestedListRow* row) override
  {
    FillContextMenu(menu, static_cast<TFilterNestedListRow*>(row));
  }
  // The conditions as filter items.
  std::any CaptureNodes() const override;
  void RestoreNodes(const std::any& nodes) override;

private:
  using TFilterItems = std::vector<std::unique_ptr<TFilterItem>>;
  // A node per item (with its children's), added to the root with their shown texts.
  void AddItemNodes(const TFilterItems& items);
  bool ModeAllowsGroups() const { return FilterMode != fmChartsDisplayFilter; }
  void LoadListDataFromHandle(TDeverirHandle filtersHandle);
  void SaveListDataToHandle(TDeverirHandle filtersHandle);
  void UpdateAllNodeStrings();
  void LayoutDisplayRows();
  void RedrawAndSelect(TNestedListDataNode* redrawFrom, const TNestedListDataNode* select);
  QList<TFilterNestedListDataNode*> SelectedNodes(bool conditionAndOpeningOnly) const;
  // Writes items into a temporary filter list and runs work on it; nothing without one.
  template <typename Work> void WithTemporaryFilters(const std::vector<const TFilterNestedListDataNode*>& nodes, Work work);
  void PlaceNode(std::unique_ptr<TNestedListDataNode> node, TNestedListDataNode* target, bool moveUp);
  // The index of the condition row whose node has that serial; -1 when it is gone.
  int ConditionRowIndex(uint64_t serial) const;
  // A MongoDB value type that one of the operands does not read as (a number, a date or an object
  // id from its text; an empty operand waits to be typed) is refused: the message names the
  // operand and the type, then outcome. True when refused.
  bool RefusesValueType(const QStringList& operands, TCMFilterValueType valueType, const QString& outcome) const;
  // The first operand that does not read as that MongoDB value type (a text reads as any).
  std::optional<QString> OperandNotOfType(const QStringList& operands, TCMFilterValueType valueType) const;

  TFilterBuilderHost* FHost;
  TFilterChoices FFieldNameList;
  TFilterChoices FFilterCriteriaList;
  TFilterChoices FMongoFieldTypeList;
  QHash<QString, TCMFilterValueType> FFieldValueTypes;
  TFilterChoices FFilterValueTypeList;
  TFilterChoices FDynamicDateTimeList;
  TFilterChoices FDynamicDateTimeUnitList;
  TFilterChoices FFeaturedDynamicDateTimeList;
  QString FValuePickerCustomValueFilterName;
  bool FValuePickerCustomValueFilterDefaultChecked = false;
  TFilterValuePickerCustomFilterQueryVisible FValuePickerCustomValueFilterEvent;
  TFilterValuePickerCustomValueFilterCustomSetup FValuePickerCustomValueFilterCustomSetupEvent;
  TFilterValuePickerCustomValueFilterClicked FValuePickerCustomValueFilterClickedEvent;
  QStringList FFilteredFields;
  QStringList FAppliedFilteredFields;
  QColor FKeywordFontColor;
  QColor FHintsFontColor;
  QPointer<TFilterValuePopupEditForm> FValuePopup;
  QPointer<TFilterDynamicDateTimePopupEditForm> FDynamicDateTimePopup;
};
