// The pick lists of a dataset's ENUM and SET columns, read from the database on workers.
#include "dataeditor/DataEditFrame.h"

#include "core/DeverirThreadCenter.h"
#include "engine/CCDeverirConventions.h"
#include "core/TextRoutines.h"
#include "dataeditor/DataEditFormView.h"
#include "dataset/CCDataset.h"
#include "grid/DeverirGrid.h"
#include "model/CMBase.h"
#include "model/DeverirRoutinesLibCC.h"

#include "ccrecords.h"

#include <QPointer>

#include <memory>

// What the workers of one SetEnumLists share: the binding they were started for and how many of
// them have not answered yet.
struct TDataEditFrame::TEnumJob {
  uint64_t Binding = 0;
  int Outstanding = 0;
};

void TDataEditFrame::SetEnumLists()
{
  // A list still on its way belongs to the dataset shown before: it is dropped when it comes.
  ++FEnumBinding;
  FGrid->ClearPickLists();
  if (!FDataset || !FCMBase)
    return;
  const TCCConnType kind = FDataset->ConnType();
  if (kind != ccMYSQL && kind != ccPGSQL && kind != ccMARIADB)
    return;
  const TDeverirHandle dataset = FDataset->CCHandle();
  const TDeverirHandle holder = FCMBase->GetCCHolder();
  if (!dataset || !holder)
    return;
  QList<int> columns;
  const QList<TFieldInfo>& infos = FDataset->FieldInfos();
  for (int i = 0; i < infos.size(); ++i)
    if (infos.at(i).FieldType == DatasetFieldTypeEnum || infos.at(i).FieldType == DatasetFieldTypeSet)
      columns.append(i);
  if (columns.isEmpty())
    return;
  auto job = std::make_shared<TEnumJob>();
  job->Binding = FEnumBinding;
  job->Outstanding = int(columns.size());
  const uint32_t formID = FParentFormID;
  for (const int column : columns)
    DeverirThreadCenter->StartThread(
      [frame = QPointer<TDataEditFrame>(this), job, dataset, holder, column, formID, name = infos.at(column).FieldName] {
        const STMiscTableViewColumnEnumValuesParams params{dataset, column};
        ObtainMiscListForEnumGroupForThread(
          holder, MiscTableViewColumnEnumValues, &params, false, false, formID,
          [frame, job, column, name](bool, const TStringItems& items) {
            if (frame)
              frame->EnumListArrived(*job, column, name, items);
          });
      });
}

void TDataEditFrame::EnumListArrived(TEnumJob& job, int column, const QString& name, const TStringItems& items)
{
  --job.Outstanding;
  if (job.Binding != FEnumBinding || !FDataset)
    return;
  const QList<TFieldInfo>& infos = FDataset->FieldInfos();
  if (column >= infos.size() || infos.at(column).FieldName != name)
    return;
  QStringList values;
  for (const TStringItem& item : items)
    values.append(UnescapeQuotedString(item.Text));
  FGrid->SetColumnPickList(column, values);
  // The form's editors are made with their pick lists: once every list is in, they are made anew.
  if (job.Outstanding == 0 && FFormView)
    FFormView->Rebuild();
}
