// The table viewer's form service and its statement history. TCMTableViewForm is the form's
// own wrapper (TCMForm); the history wrappers are made by the table viewer for the handles it
// reads from HistoryItems and GetHistoryItem. Every getter and setter runs inside a bracket
// that the caller holds.
#pragma once

#include "PropertyNumbers.h"
#include "model/CMForm.h"
#include "model/CMObject.h"

#include <QStringList>

class TCMTableViewForm : public TCMForm {
public:
  // The table viewer's property numbers.
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/tableview/TableViewForm.tbl"
#include "PropertyEnumerators.inc"
  };

  int32_t GetPage() { return GetIntProperty(Page); }
  void SetPage(int32_t value) { SetIntProperty(Page, value); }
  int32_t GetLimit() { return GetIntProperty(Limit); }
  void SetLimit(int32_t value) { SetIntProperty(Limit, value); }
  int32_t GetLimitCache() { return GetIntProperty(LimitCache); }
  void SetLimitCache(int32_t value) { SetIntProperty(LimitCache, value); }
  int32_t GetSelectedRow() { return GetIntProperty(SelectedRow); }
  void SetSelectedRow(int32_t value) { SetIntProperty(SelectedRow, value); }
  bool GetUseLimit() { return GetBoolProperty(UseLimit); }
  void SetUseLimit(bool value) { SetBoolProperty(UseLimit, value); }
  bool GetUseLimitCache() { return GetBoolProperty(UseLimitCache); }
  void SetUseLimitCache(bool value) { SetBoolProperty(UseLimitCache, value); }
  TDeverirHandle GetObjectPath() { return GetObjectProperty(ObjectPath); }
  TDeverirHandle GetDataset() { return GetObjectProperty(Dataset); }
  bool GetIsStopped() { return GetBoolProperty(IsStopped); }
  void SetIsStopped(bool value) { SetBoolProperty(IsStopped, value); }
  TDeverirHandle GetSorts() { return GetObjectProperty(Sorts); }
  QString GetSortsScript() { return GetStringProperty(SortsScript); }
  void SetSortsScript(const QString& value) { SetStringProperty(SortsScript, value); }
  bool GetIsFilterApplied() { return GetBoolProperty(IsFilterApplied); }
  void SetIsFilterApplied(bool value) { SetBoolProperty(IsFilterApplied, value); }
  // Every element, in order; empty (never nil) without filter profiles.
  QStringList GetFilterProfileNameList() { return StringListProperty(FilterProfileNameList); }
  QString GetCurrentProfileName() { return GetStringProperty(CurrentProfileName); }
  void SetCurrentProfileName(const QString& value) { SetStringProperty(CurrentProfileName, value); }
  TDeverirHandle GetFilters() { return GetObjectProperty(Filters); }
  QString GetFiltersScript() { return GetStringProperty(FiltersScript); }
  void SetFiltersScript(const QString& value) { SetStringProperty(FiltersScript, value); }
  bool GetIsAutoCommit() { return GetBoolProperty(IsAutoCommit); }
  bool GetStartedTransaction() { return GetBoolProperty(StartedTransaction); }
  bool GetSupportTransaction() { return GetBoolProperty(SupportTransaction); }
  bool GetHasPrimaryKey() { return GetBoolProperty(HasPrimaryKey); }
  bool isFieldHavingForeignKey(int64_t columnIndex) { return readBool(FieldHavingForeignKey, columnIndex); }
  bool GetRawMode() { return GetBoolProperty(RawMode); }
  uint64_t GetFetchedRows() { return GetUInt64Property(FetchedRows); }
  QString GetCurrentDatasetSQL() { return GetStringProperty(CurrentDatasetSQL); }
  int64_t GetCurrentDatasetRefreshTime() { return GetInt64Property(CurrentDatasetRefreshTime); }
  bool GetAddToRecent() { return GetBoolProperty(AddToRecent); }
  void SetAddToRecent(bool value) { SetBoolProperty(AddToRecent, value); }
  bool GetDataProfilingMode() { return GetBoolProperty(DataProfilingMode); }
  TDeverirHandle GetProfile() { return GetObjectProperty(Profile); }
  void SetProfile(TDeverirHandle value) { SetObjectProperty(Profile, value); }
  TDeverirHandle GetColumns() { return GetObjectProperty(Columns); }
  bool GetQuickMode() { return GetBoolProperty(QuickMode); }
  bool GetNoLockMode() { return GetBoolProperty(NoLockMode); }
  bool GetFilterSortTextMode() { return GetBoolProperty(FilterSortTextMode); }
  void SetFilterSortTextMode(bool value) { SetBoolProperty(FilterSortTextMode, value); }
  QStringList GetAppliedFilterFields() { return StringListProperty(AppliedFilterFields); }
  TDeverirHandle GetNavigationColumns() { return GetObjectProperty(NavigationColumns); }
  TDeverirHandle GetHistoryItems() { return GetObjectProperty(HistoryItems); }
  TDeverirHandle GetShortcutVariant() { return readVariantRef(ShortcutVariant); }

private:
  QStringList StringListProperty(int32_t propertyEnum);
};

// What a statement of the history did.
enum TCMTableViewHistoryQueryType : int32_t {
  hqtUnknown = 0,
  hqtSelect = 1,
  hqtInsert = 2,
  hqtUpdate = 3,
  hqtDelete = 4,
};

class TCMTableViewHistoryItems : public TCMObject {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/tableview/TableViewHistoryItems.tbl"
#include "PropertyEnumerators.inc"
  };

  uint32_t GetHistoryItemsCount() { return readListCount(Items); }
  TDeverirHandle GetHistoryItem(int64_t Index) { return readObject(Items, Index); }
};

class TCMTableViewHistoryItem : public TCMObject {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/tableview/TableViewHistoryItem.tbl"
#include "PropertyEnumerators.inc"
  };

  QString GetQuery() { return GetStringProperty(Query); }
  TCMTableViewHistoryQueryType GetQueryType()
  {
    return static_cast<TCMTableViewHistoryQueryType>(GetIntProperty(QueryType));
  }
  QString GetMessage() { return GetStringProperty(Message); }
  bool GetIsError() { return GetBoolProperty(IsError); }
  QString GetTimestamp() { return GetStringProperty(Timestamp); }
};
