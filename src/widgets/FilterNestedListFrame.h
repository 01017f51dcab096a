// The filter builder that hosts embed: an optional title bar, the filter builder list (or, in
// text mode, a text editor in which the filter is written in the database's syntax) and a
// bottom bar with move buttons and an Apply button.
//
// How a host uses it:
//   1. Make the frame, set ParentFormID, FilterMode, ConnType, OnlyUpDown, AlwaysApply,
//      SupportTextMode, HasApply and the host services (SetHost: value checks, conversions, sample
//      values), and, for a script editor, TextEditorFactory before SetupControls.
//   2. SetupControls, optionally EnableFilterTitle, then PrepareShow(filters handle) and the lists
//      of choices (SetFieldNameList, SetFilterCriteriaList, …; the host fetches them with
//      obtainMiscList on a worker and hands them over on the main thread).
//   3. Listen to FilterFrameChanged (the user changed something), Applied (Apply wrote the rows
//      into the filter list: re-run the data, whose statement binds every value),
//      EditModeToggled (convert between rows and text: write FiltersScript, or rebuild the filter
//      list from the text and LoadListData; then clear FilterTextModified), CollapseClicked and
//      ProfileActionRequested.
// The frame also appends the conditions the core library announces for its filter list with the
// notification "CMFiltersAddCondition".
//
// Main thread only; the notification handler runs on the posting thread and only copies what it
// carries.
#pragma once

#include "engine/CCDeverirConventions.h"
#include "model/NotificationHandlers.h"
#include "widgets/BuilderFrame.h"
#include "widgets/FilterNestedList.h"
#include "widgets/QueryTextEditor.h"

#include <functional>
#include <memory>

class QMenu;
class QRadioButton;
class QToolButton;

class TFilterNestedListFrame;

// A misc list of the core library as the builders' choices: each item's text and code.
TFilterChoices FilterChoicesOf(const TStringItems& items);

// The lists of choices a host asks the core library for, besides the criteria, which every
// filter builder takes.
enum class TFilterChoiceLists {
  DynamicDates,        // the criteria with date ranges and custom expressions, the ranges' lists
  CollectionTypes,     // the plain criteria, a collection's value and field types
  DynamicDatesAndTypes // a collection's filter with date ranges
};

// Meant for a host's worker: asks the core library for the criteria and the lists that which
// names and, on the main thread while the form formID lives, hands each list to the frames that
// frames gives (called there only, so it may read the form's members).
void ObtainFilterChoiceListsForThread(uint32_t formID, TFilterChoiceLists which,
                                      const std::function<QList<TFilterNestedListFrame*>()>& frames);

class TFilterNestedListFrame : public TBuilderFrame, public TNotificationTarget {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TFilterNestedListFrame)
public:
  explicit TFilterNestedListFrame(QWidget* parent = nullptr);
  ~TFilterNestedListFrame() override;

  uint32_t ParentFormID = 0;
  bool SupportTextMode = false;
  // Text edits do not count as changes.
  bool DisableFilterSortTextChangeState = false;
  // Made in SetupControls; the plain text box unless the host gives its script editor.
  std::function<std::unique_ptr<TQueryTextEditor>(QWidget* parent)> TextEditorFactory;
  // Whether the text of text mode filters anything; without it any character does.
  std::function<bool()> GetFiltered;

  TFilterNestedList* FilterList() const { return FFilterNestedList; }
  TFilterMode FilterMode() const { return FFilterNestedList->FilterMode; }
  void SetFilterMode(TFilterMode mode);
  TCCConnType ConnType() const { return FFilterNestedList->ConnType; }
  void SetConnType(TCCConnType connType) { FFilterNestedList->ConnType = connType; }
  void SetHost(TFilterBuilderHost* host) { FFilterNestedList->SetHost(host); }
  bool IsCollapsed = true;

  void SetupControls();
  void EnableFilterTitle(bool canCollapse);
  void PrepareShow(TDeverirHandle filtersHandle);
  void SetFieldNameList(const TFilterChoices& fields, bool clearExisting);
  void SetFilterCriteriaList(const TFilterChoices& criteria) { FFilterNestedList->UpdateFilterCriteriaList(criteria); }
  void SetFilterValueTypeList(const TFilterChoices& types) { FFilterNestedList->UpdateFilterValueTypeList(types); }
  void SetMongoFieldTypeList(const TFilterChoices& types) { FFilterNestedList->SetMongoFieldTypeList(types); }
  void SetFieldValueTypes(const QHash<QString, TCMFilterValueType>& types) { FFilterNestedList->SetFieldValueTypes(types); }
  void SetDynamicDateTimeList(const TFilterChoices& kinds) { FFilterNestedList->SetDynamicDateTimeList(kinds); }
  void SetDynamicDateTimeUnitList(const TFilterChoices& units) { FFilterNestedList->SetDynamicDateTimeUnitList(units); }
  void SetFeaturedDynamicDateTimeList(const TFilterChoices& presets)
  {
    FFilterNestedList->SetFeaturedDynamicDateTimeList(presets);
  }
  // The extra check box of the sample values in the value editors the list opens.
  void setupValuePickerCustomValueFilter(const QString& name, bool defaultChecked,
                                         const TFilterValuePickerCustomFilterQueryVisible& customValueFilterEvent,
                                         const TFilterValuePickerCustomValueFilterCustomSetup& customSetupEvent,
                                         const TFilterValuePickerCustomValueFilterClicked& customValueFilterClickedEvent)
  {
    FFilterNestedList->setupValuePickerCustomValueFilter(name, defaultChecked, customValueFilterEvent, customSetupEvent,
                                                         customValueFilterClickedEvent);
  }
  void SetProfileNameList(const QStringList& names) { FFilterNestedList->ProfileNameList = names; }

  void SaveFilters(bool markFilteredFields);
  bool Filtered();
  bool IsFieldFiltered(const QString& fieldName);
  bool IsFieldFilteredAndApplied(const QString& fieldName) const;
  void ClearFilters() { FFilterNestedList->ClearAllFilters(); }
  void DisableFilters() { FFilterNestedList->DisableAllRows(); }
  void FocusFilterFrame() { FFilterNestedList->FocusNestedList(); }
  bool IsEmpty() const { return FFilterNestedList->IsEmpty(); }
  void ToggleCollapseExpand();
  // The picture of the fold button beside the title (a named picture of the program's own).
  void SetFilterIconImageName(const QString& name);
  void UpdateUpDownVisibility();
  int ObtainPanelTopHeight() const;
  int ObtainDefaultHeight() const;
  void ApplyTheme();

  // Text mode.
  bool IsTextMode() const;
  void SetIsTextMode(bool value);
  void ToggleEditMode(bool isTextMode);
  QString FiltersScript() const;
  // Sets the text without counting as an edit; FilterTextModified becomes true.
  void SetFiltersScript(const QString& script);
  bool FilterTextModified = false;
  void SetPanelToggleEditModeVisible(bool isVisible);
  QString EditorPlaceholder() const { return FEditorPlaceholder; }
  QWidget* TextEditorWidget() const;
  // The editor's colours and completion for the frame's connection kind, completing the objects
  // of the schema (or the connection) behind the handle while code completion is on; 0 offers
  // none.
  void SetFEEMemoSchema(TDeverirHandle schema);
  void SetFilterEEMemoFocus();
  // The editor's context menu: Undo, Redo, Cut, Copy, Paste and Select All.
  QMenu* FilterTextMenu() const { return PopupMenuFilterText; }

  // Widgets a test or a screenshot reaches.
  QWidget* PanelTop() const { return FPanelTop; }
  QWidget* PanelFilterUpDown() const { return FPanelFilterUpDown; }

  void OnCMFiltersAddCondition(void* observer, const QString& notificationName, TDeverirHandle subject,
                               void* ccUserInfo, void* uiUserInfo);

signals:
  void FilterFrameChanged();
  void CollapseClicked();
  void EditModeToggled(bool isTextMode);
  void ProfileActionRequested(TFilterProfileActionType actionType, const QString& profileName);

protected:
  void wheelEvent(QWheelEvent* event) override;
  void SaveForApply() override { SaveFilters(true); }
  void MoveUp() override { FFilterNestedList->MoveUpNodes(); }
  void MoveDown() override { FFilterNestedList->MoveDownNodes(); }
  bool ColouredApply() const override { return FilterMode() != fmNormalFilter; }

private:
  void ListChanged();
  void TextModified();
  void SetupFilterTextMenu();
  void AppendAnnouncedConditions(const QString& clipboardText);

  TFilterNestedList* FFilterNestedList;
  QWidget* FPanelTop;
  QWidget* FPanelFilterTitle;
  TLabel* laFilterTitle;
  QToolButton* FCollapseButton;
  QWidget* FPanelFilterUpDown;
  QWidget* FPanelToggleEditMode;
  QRadioButton* rbBuilderMode;
  QRadioButton* rbTextMode;
  QWidget* FEEPanel;
  std::unique_ptr<TQueryTextEditor> FEditor;
  QString FEditorPlaceholder;
  QMenu* PopupMenuFilterText = nullptr;
  // The text changes that the frame makes itself are no edits.
  bool FChangingText = false;
};
