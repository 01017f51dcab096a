// The frame's side of the pick lists of ENUM and SET columns (DataEditEnumLists.h): the lists
// go into the grid's columns, and the form's editors are made anew once every list is in.
#include "dataeditor/DataEditFrame.h"

#include "dataeditor/DataEditFormView.h"
#include "grid/DeverirGrid.h"
#include "model/CMBase.h"

void TDataEditFrame::SetupEnumLists()
{
  FEnumLists = new TDataEditEnumLists(*this, this);
  connect(FEnumLists, &TDataEditEnumLists::Cleared, FGrid, &TDeverirGrid::ClearPickLists);
  connect(FEnumLists, &TDataEditEnumLists::ListArrived, FGrid, &TDeverirGrid::SetColumnPickList);
  // The form's editors are made with their pick lists.
  connect(FEnumLists, &TDataEditEnumLists::Completed, this, [this] {
    if (FFormView)
      FFormView->Rebuild();
  });
}

TDeverirHandle TDataEditFrame::EnumListsHolder() const { return FCMBase ? FCMBase->GetCCHolder() : 0; }
