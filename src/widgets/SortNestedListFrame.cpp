/*
 * Joins a nested sort list to a bottom bar and passes the list's edits on: a change reported by
 * the list first marks the frame as pending, then goes out as SortFrameChanged. Loading, saving
 * and sort queries are forwarded to the list, which gets its handle in PrepareShow just before it
 * loads.
 */
#include "widgets/SortNestedListFrame.h"

#include "core/FormRoutines.h"
#include "theme/ThemePalette.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TSortNestedListFrame::TSortNestedListFrame(QWidget* parent) : TBuilderFrame(parent)
{
  setObjectName(u"SortNestedListFrame"_s);
  auto* layout = NewColumnLayout(this);
  FSortNestedList = new TSortNestedList(this);
  FSortNestedList->ParentFrame = this;
  layout->addWidget(FSortNestedList, 1);
  layout->addWidget(MakeBottomBar(FSortNestedList));
  connect(FSortNestedList, &TNestedList::NestedListChanged, this, [this] {
    SetPendingChanges(true);
    emit SortFrameChanged();
  });
  ApplyTheme();
}

void TSortNestedListFrame::SetSortMode(TSortMode mode)
{
  if (FSortMode == mode)
    return;
  // Stored before the refresh, since ColouredApply answers from FSortMode.
  FSortMode = mode;
  UpdateApplyButton();
}

void TSortNestedListFrame::PrepareShow(TDeverirHandle sortHandle)
{
  UpdateApplyButton();
  FSortNestedList->SortHandle = sortHandle;
  FSortNestedList->LoadListData();
}

void TSortNestedListFrame::SaveSorts(bool markFieldsSorted)
{
  FSortNestedList->SaveListData();
  if (markFieldsSorted)
    FSortNestedList->CollectSortedFields();
}

bool TSortNestedListFrame::Sorted()
{
  // The fields are collected again first, so the answer does not rest on an earlier collection;
  // ObtainFieldSortType does no such collecting.
  FSortNestedList->CollectSortedFields();
  return FSortNestedList->IsSorted();
}

bool TSortNestedListFrame::IsFieldSorted(const QString& fieldName)
{
  FSortNestedList->CollectSortedFields();
  return FSortNestedList->IsFieldSorted(fieldName);
}

void TSortNestedListFrame::ApplyTheme()
{
  FSortNestedList->ApplyTheme();
  for (QWidget* panel : {static_cast<QWidget*>(this), PanelBottom(), PanelApply()})
    BindThemeColor(panel, QPalette::Window, TThemeColor::Window);
  BindThemeColor(CriteriaEditedMark(), QPalette::WindowText, TThemeColor::FilterHintText);
}
