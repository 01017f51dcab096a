/*
 * Moves sort items between a core-library sort list, the nodes of the list widget and the rows
 * that show them. STSortItem is the common form: ReadSortItems and WriteSortItems convert it to
 * and from the library, LoadFromSortItem and SaveAsSortItem to and from a node. The list also
 * keeps the selectable fields with a parallel list of sub-information, and a snapshot of the
 * sorted fields that CollectSortedFields has to refresh before it is asked about.
 */
#include "widgets/SortNestedList.h"

#include "model/CMSorts.h"
#include "widgets/NestedListItems.h"

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

// ---- Items ----

void TSortNestedListDataNode::LoadFromSortItem(const STSortItem& item)
{
  FieldName = item.FieldName;
  SortType = item.SortType;
  Enable = item.Enable;
  SubInfo = item.SubInfo;
  // The text is derived from SortType only here, so a change of direction has to go through this
  // method or the row shows the old one.
  SortTypeString = SortType == cstAscending ? u"ASC"_s : SortType == cstDescending ? u"DESC"_s : QString();
}

STSortItem TSortNestedListDataNode::SaveAsSortItem() const { return {FieldName, SortType, Enable, SubInfo}; }

QList<STSortItem> ReadSortItems(TDeverirHandle sortsHandle)
{
  return ReadNestedItems<TCMSorts, TCMSort, STSortItem>(
    sortsHandle, &TCMSorts::SortsCount, &TCMSorts::GetSort, [](TCMSort& sort) {
      // Takes the same four properties that WriteSortItems stores; one added to STSortItem has to
      // be added in both, and in the node's load and save, or it gets lost on the way.
      return STSortItem{sort.readString(TCMSort::pnFieldName, -1), sort.SortType(),
                        sort.readBool(TCMSort::pnEnable, -1), sort.readString(TCMSort::pnSubInfo, -1)};
    });
}

void WriteSortItems(TDeverirHandle sortsHandle, const QList<STSortItem>& items)
{
  WriteNestedItems<TCMSorts, TCMSort>(sortsHandle, items, &TCMSorts::removeAllSort, &TCMSorts::insertSort,
                                      [](TCMSort& sort, const STSortItem& item) {
                                        sort.writeBool(TCMSort::pnEnable, item.Enable, -1);
                                        sort.writeString(TCMSort::pnFieldName, item.FieldName, -1);
                                        sort.SetSortType(item.SortType);
                                        sort.writeString(TCMSort::pnSubInfo, item.SubInfo, -1);
                                      });
}

// ---- Rows ----

TSortNestedListRow::TSortNestedListRow(TSortNestedList* list, TSortRowType rowType)
  : TFieldItemNestedListRow(list, rowType, tr("Click \"+\" to add sort criteria"), true, 2)
{
}

// Keeps SubInfo in step with the field picked in the row; an index outside the list gives an empty
// text.
void TSortNestedListRow::FieldChosen(int fieldIndex)
{
  SortNode()->SubInfo = static_cast<const TSortNestedList*>(ItemList())->FieldSubInfoList().value(fieldIndex);
}

void TSortNestedListRow::ToggleSortType()
{
  TSortNestedListDataNode* node = SortNode();
  if (node->SortType != cstAscending && node->SortType != cstDescending)
    return;
  // Reloads the node from a changed copy of itself so that SortTypeString follows the new
  // direction.
  node->LoadFromSortItem({node->FieldName, node->SortType == cstAscending ? cstDescending : cstAscending, node->Enable,
                          node->SubInfo});
  Changed();
}

// ---- The list ----

TSortNestedList::TSortNestedList(QWidget* parent) : TFieldItemNestedList(parent)
{
  InitRootNode();
  setObjectName(u"SortNestedList"_s);
  ApplyTheme();
}

void TSortNestedList::SetFieldList(const QStringList& fields, bool clearExisting, const QStringList& subInfos)
{
  if (clearExisting) {
    FFieldList.clear();
    FFieldSubInfoList.clear();
  }
  for (int i = 0; i < fields.size(); ++i) {
    // Exact comparison: a repeated name keeps its first entry and sub-information, while "Name"
    // and "name" are two fields.
    if (FFieldList.contains(fields[i]))
      continue;
    FFieldList.append(fields[i]);
    // Appended for each field taken, empty when subInfos is shorter, because both lists are read
    // with the same index.
    FFieldSubInfoList.append(subInfos.value(i));
  }
  if (ConnType != ccMONGODB)
    return;
  // Sorts positions instead of names so that both lists can be rearranged alike: fields b, a with
  // texts x, y give the order 1, 0 and so a, b with y, x. ConnType has to be set before the fields
  // for this to happen.
  QList<int> order(FFieldList.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [this](int a, int b) { return FFieldList[a].compare(FFieldList[b], Qt::CaseInsensitive) < 0; });
  QStringList sortedFields;
  QStringList sortedSubInfos;
  for (const int i : order) {
    sortedFields << FFieldList[i];
    sortedSubInfos << FFieldSubInfoList[i];
  }
  FFieldList = sortedFields;
  FFieldSubInfoList = sortedSubInfos;
}

void TSortNestedList::LoadListData()
{
  LoadItems(ReadSortItems(SortHandle));
  // The items just read are the saved state, so the changed mark is taken off after showing them;
  // LoadListDataWithHandle reports a change instead, as its items come from another list and
  // SortHandle still holds the old ones.
  ClearNestedListChanged();
  KeepEditHistory();
}

void TSortNestedList::LoadListDataWithHandle(TDeverirHandle sortsHandle)
{
  LoadItems(ReadSortItems(sortsHandle));
  NotifyNestedListChanged();
}

QList<STSortItem> TSortNestedList::SortItems() const
{
  return SavedItems(ItemNodes(), &TSortNestedListDataNode::SaveAsSortItem);
}

void TSortNestedList::SaveListData() { SaveChangedNodes(SortHandle); }

void TSortNestedList::CollectSortedFields()
{
  FSortedFields.clear();
  FSortedTypes.clear();
  // Disabled items are left out, and the first enabled item of a field wins regardless of case:
  // Name ascending followed by name descending gives Name ascending alone.
  for (const STSortItem& item : SortItems())
    if (item.Enable && !FSortedFields.contains(item.FieldName, Qt::CaseInsensitive)) {
      FSortedFields << item.FieldName;
      FSortedTypes << item.SortType;
    }
}

bool TSortNestedList::IsFieldSorted(const QString& fieldName) const
{
  return FSortedFields.contains(fieldName, Qt::CaseInsensitive);
}

// Answers from the last CollectSortedFields, not from the present rows; a field not in it gives
// cstDefault.
TCMTableColumnSortType TSortNestedList::ObtainFieldSortType(const QString& fieldName) const
{
  for (int i = 0; i < FSortedFields.size(); ++i)
    if (FSortedFields[i].compare(fieldName, Qt::CaseInsensitive) == 0)
      return FSortedTypes[i];
  return cstDefault;
}

void TSortNestedList::AddSortItem(const STSortItem& item, bool clearExistingSortItems)
{
  if (clearExistingSortItems)
    RootNode()->RemoveAllChildNodes();
  auto node = std::make_unique<TSortNestedListDataNode>();
  node->LoadFromSortItem(item);
  RedrawAndSelect(RootNode()->AddChildNode(std::move(node)));
}

void TSortNestedList::TakeFieldDetails(TFieldItemDataNode& node, int fieldIndex) const
{
  static_cast<TSortNestedListDataNode&>(node).SubInfo = FFieldSubInfoList.value(fieldIndex);
}

void TSortNestedList::RenameListFields(const QHash<QString, QString>& renames)
{
  QStringList fields;
  // A field without an entry in renames keeps its name. If two end up with the same name,
  // SetFieldList keeps the first.
  for (const QString& field : std::as_const(FFieldList))
    fields << renames.value(field, field);
  // The copy is needed because SetFieldList takes its arguments by reference and clears
  // FFieldSubInfoList before reading them; passing the member itself would empty every text.
  const QStringList subInfos = FFieldSubInfoList;
  SetFieldList(fields, true, subInfos);
}

int32_t TSortNestedList::DetachedListType() const { return int32_t(TCMObjectType::Sorts); }

void TSortNestedList::WriteNodes(TDeverirHandle sortsHandle, const QList<const TFieldItemDataNode*>& nodes) const
{
  WriteSortItems(sortsHandle, SavedItems(nodes, &TSortNestedListDataNode::SaveAsSortItem));
}
