/*
 * Carries projection items between a core-library handle and the list's nodes, and keeps the list
 * of known field names. Loading reads a handle into STProjectionItem values and makes nodes of
 * them; saving makes items of the nodes again and writes them to the handle. The projected fields
 * are a snapshot that only CollectProjectedFields renews, so IsProjected answers for its last
 * call.
 */
#include "widgets/ProjectionNestedList.h"

#include "model/CMProjections.h"
#include "widgets/NestedListItems.h"

#include <algorithm>

using namespace Qt::StringLiterals;

// ---- Items ----

void TProjectionNestedListDataNode::LoadFromProjectionItem(const STProjectionItem& item)
{
  Enable = item.Enable;
  FieldName = item.FieldName;
  IsCustom = item.IsCustom;
}

QList<STProjectionItem> ReadProjectionItems(TDeverirHandle projectionsHandle)
{
  return ReadNestedItems<TCMProjections, TCMProjection, STProjectionItem>(
    projectionsHandle, &TCMProjections::ProjectionsCount, &TCMProjections::GetProjection,
    [](TCMProjection& projection) {
      // The values are matched by position, so they must follow the member order of
      // STProjectionItem.
      return STProjectionItem{projection.readBool(TCMProjection::pnEnable, -1),
                              projection.readString(TCMProjection::pnFieldName, -1),
                              projection.readBool(TCMProjection::pnIsCustom, -1)};
    });
}

void WriteProjectionItems(TDeverirHandle projectionsHandle, const QList<STProjectionItem>& items)
{
  WriteNestedItems<TCMProjections, TCMProjection>(
    projectionsHandle, items, &TCMProjections::removeAllProjection, &TCMProjections::insertProjection,
    [](TCMProjection& projection, const STProjectionItem& item) {
      projection.writeBool(TCMProjection::pnEnable, item.Enable, -1);
      projection.writeString(TCMProjection::pnFieldName, item.FieldName, -1);
      projection.writeBool(TCMProjection::pnIsCustom, item.IsCustom, -1);
    });
}

// ---- Rows ----

TProjectionNestedListRow::TProjectionNestedListRow(TProjectionNestedList* list, TProjectionRowType rowType)
  : TFieldItemNestedListRow(list, rowType, tr("Click \"+\" to add projection criteria"), false, 1)
{
}

// ---- The list ----

TProjectionNestedList::TProjectionNestedList(QWidget* parent) : TFieldItemNestedList(parent)
{
  InitRootNode();
  setObjectName(u"ProjectionNestedList"_s);
  ApplyTheme();
}

void TProjectionNestedList::SetFieldList(const QStringList& fields, bool clearExisting)
{
  // ConnType has to be set before this, as it decides both the "_id" skip and the sort. Each
  // append is seen by the next check, so duplicates within fields are dropped too and the first
  // spelling stays: with "Name" held, "name", "Age" and "AGE" add just "Age".
  if (clearExisting)
    FFieldList.clear();
  for (const QString& field : fields) {
    if ((ConnType == ccMONGODB && field == u"_id"_s) || FFieldList.contains(field, Qt::CaseInsensitive))
      continue;
    FFieldList.append(field);
  }
  SortMongoFields();
}

void TProjectionNestedList::SortMongoFields()
{
  // For other connections the order the caller gave stays. The sort is stable, so names that
  // differ only in case, which a rename can produce, keep their relative order.
  if (ConnType == ccMONGODB)
    std::stable_sort(FFieldList.begin(), FFieldList.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}

void TProjectionNestedList::LoadItems(TDeverirHandle projectionsHandle)
{
  ShowItems(ReadProjectionItems(projectionsHandle), &TProjectionNestedListDataNode::LoadFromProjectionItem);
}

void TProjectionNestedList::LoadListData()
{
  // Items from the list's own handle are no edit, so the changed state is cleared after they are
  // shown. LoadListDataWithHandle reports a change instead, because its items may come from a
  // handle other than the one SaveListData writes to.
  LoadItems(ProjectionHandle);
  ClearNestedListChanged();
}

void TProjectionNestedList::LoadListDataWithHandle(TDeverirHandle projectionsHandle)
{
  LoadItems(projectionsHandle);
  NotifyNestedListChanged();
}

QList<STProjectionItem> TProjectionNestedList::ProjectionItems() const
{
  return SavedItems(ItemNodes(), &TProjectionNestedListDataNode::SaveAsProjectionItem);
}

void TProjectionNestedList::SaveListData() { SaveChangedNodes(ProjectionHandle); }

void TProjectionNestedList::CollectProjectedFields()
{
  // Rebuilt from the current nodes, saved or not. Enabled "a", enabled "A" and disabled "b" give
  // just "a".
  FProjectedFields.clear();
  for (const STProjectionItem& item : ProjectionItems())
    if (item.Enable && !FProjectedFields.contains(item.FieldName, Qt::CaseInsensitive))
      FProjectedFields << item.FieldName;
}

void TProjectionNestedList::RenameListFields(const QHash<QString, QString>& renames)
{
  // Each name is looked up once and stays when it has no entry, so a swap of "a" and "b" works.
  // New names can break the MongoDB order, hence the sort afterwards.
  for (QString& field : FFieldList)
    field = renames.value(field, field);
  SortMongoFields();
}

int32_t TProjectionNestedList::DetachedListType() const { return int32_t(TCMObjectType::Projections); }

void TProjectionNestedList::WriteNodes(TDeverirHandle projectionsHandle,
                                       const QList<const TFieldItemDataNode*>& nodes) const
{
  WriteProjectionItems(projectionsHandle, SavedItems(nodes, &TProjectionNestedListDataNode::SaveAsProjectionItem));
}
