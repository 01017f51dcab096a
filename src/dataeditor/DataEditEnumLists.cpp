/*
 * Fetches the allowed values of ENUM and SET columns with one worker per column and passes them on
 * as signals. Read raises FBinding and hands its workers a shared TJob stamped with that number;
 * Arrived compares the two to tell a current answer from a stale one.
 */
#include "dataeditor/DataEditEnumLists.h"

#include "core/DeverirThreadCenter.h"
#include "core/TextRoutines.h"
#include "dataset/CCDataset.h"
#include "engine/CCDeverirConventions.h"
#include "model/DeverirRoutinesLibCC.h"

#include "ccrecords.h"

#include <QPointer>

#include <memory>

// What the workers of one Read share: the binding they were started for and how many of them have
// not answered yet.
struct TDataEditEnumLists::TJob {
  uint64_t Binding = 0;
  // A plain int without a lock, so the answers have to arrive on one thread.
  int Outstanding = 0;
};

TDataEditEnumLists::TDataEditEnumLists(TDataEditEnumListsHost& host, QObject* parent) : QObject(parent), FHost(host)
{}

void TDataEditEnumLists::Read()
{
  // A list still on its way belongs to the dataset shown before: it is dropped when it comes.
  ++FBinding;
  // Sent before the early returns below, so that a dataset without such columns does not keep the
  // previous lists.
  emit Cleared();
  const TCCDataset* dataset = FHost.EnumListsDataset();
  if (!dataset)
    return;
  const TCCConnType kind = dataset->ConnType();
  if (kind != ccMYSQL && kind != ccPGSQL && kind != ccMARIADB)
    return;
  const TDeverirHandle holder = FHost.EnumListsHolder();
  const TDeverirHandle datasetHandle = dataset->CCHandle();
  if (!datasetHandle || !holder)
    return;
  QList<int> columns;
  const QList<TFieldInfo>& infos = dataset->FieldInfos();
  for (int i = 0; i < infos.size(); ++i)
    if (infos.at(i).FieldType == DatasetFieldTypeEnum || infos.at(i).FieldType == DatasetFieldTypeSet)
      columns.append(i);
  if (columns.isEmpty())
    return;
  auto job = std::make_shared<TJob>();
  job->Binding = FBinding;
  // The full count is set before the first worker starts. With 3 columns, a quick first answer
  // brings it to 2 and not to 0.
  job->Outstanding = int(columns.size());
  const uint32_t formID = FHost.EnumListsFormID();
  for (const int column : columns)
    DeverirThreadCenter->StartThread([lists = QPointer<TDataEditEnumLists>(this), job, datasetHandle, holder, column,
                                      formID, name = infos.at(column).FieldName] {
      const STMiscTableViewColumnEnumValuesParams params{datasetHandle, column};
      ObtainMiscListForEnumGroupForThread(holder, MiscTableViewColumnEnumValues, &params, false, false, formID,
                                          [lists, job, column, name](bool, const TStringItems& items) {
                                            if (lists)
                                              lists->Arrived(*job, column, name, items);
                                          });
    });
}

void TDataEditEnumLists::Arrived(TJob& job, int column, const QString& name, const TStringItems& items)
{
  // Counted before the checks, so a list dropped for its column still counts as answered.
  --job.Outstanding;
  const TCCDataset* dataset = FHost.EnumListsDataset();
  if (job.Binding != FBinding || !dataset)
    return;
  const QList<TFieldInfo>& infos = dataset->FieldInfos();
  // The position alone is not enough: if column 2 was "status" when asked, it must still exist and
  // bear that name, or the values would go to another column.
  if (column >= infos.size() || infos.at(column).FieldName != name)
    return;
  QStringList values;
  // The items come as quoted strings; listeners get the unescaped values.
  for (const TStringItem& item : items)
    values.append(UnescapeQuotedString(item.Text));
  emit ListArrived(column, values);
  if (job.Outstanding == 0)
    emit Completed();
}
