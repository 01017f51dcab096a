// The sort builder as designers embed it: the sort list over the whole frame and a bottom bar
// with the move buttons and an optional Apply button.
//
// How a host uses it: make the frame, set ParentFormID, SortMode (smCharts for the data source
// and chart designers), ConnType and AllowCustomFieldName, SetHasApply when the user confirms
// with Apply; PrepareShow(sort list handle), SetFieldList. Then either save on every
// SortFrameChanged (SaveSorts) or wait for Applied, and re-run the data (ORDER BY of the
// switched-on items, names quoted for the kind).
//
// Main thread only.
#pragma once

#include "widgets/BuilderFrame.h"
#include "widgets/SortNestedList.h"

enum TSortMode : int { smNormal = 0, smCharts = 1 };

class TSortNestedListFrame : public TBuilderFrame {
  Q_OBJECT
public:
  explicit TSortNestedListFrame(QWidget* parent = nullptr);

  TSortNestedList* SortList() const { return FSortNestedList; }
  TSortMode SortMode() const { return FSortMode; }
  void SetSortMode(TSortMode mode);
  void SetParentFormID(uint32_t formID) { FSortNestedList->ParentFormID = formID; }

  void PrepareShow(TDeverirHandle sortHandle);
  void SetFieldList(const QStringList& fields, bool clearExisting, const QStringList& subInfos = {})
  {
    FSortNestedList->SetFieldList(fields, clearExisting, subInfos);
  }
  void SaveSorts(bool markFieldsSorted);
  bool Sorted();
  bool IsFieldSorted(const QString& fieldName);
  TCMTableColumnSortType ObtainFieldSortType(const QString& fieldName) const
  {
    return FSortNestedList->ObtainFieldSortType(fieldName);
  }
  // The item replaces every item.
  void AddSortItem(const STSortItem& item) { FSortNestedList->AddSortItem(item, true); }
  void ApplyTheme();

signals:
  void SortFrameChanged();

protected:
  void SaveForApply() override { SaveSorts(true); }
  void MoveUp() override { FSortNestedList->MoveUpNodes(); }
  void MoveDown() override { FSortNestedList->MoveDownNodes(); }
  bool ColouredApply() const override { return FSortMode == smCharts; }

private:
  TSortNestedList* FSortNestedList;
  TSortMode FSortMode = smNormal;
};
