/*
 * Lists the columns of the data preview as a tree of check boxes, grouped by node, and shows or
 * hides the grid's columns to match. FillFromPreview reads the dataset's fields, OrderedFields
 * arranges them and FillColumnsTree builds the rows; from then on a changed box goes through
 * ItemChanged to the grid. FDatasetFieldUUIDs stays in dataset order whatever order the tree has,
 * because a field's position in it is its column index. FHiddenFieldUUIDs outlives the rows, so
 * hidden fields stay hidden when the tree is rebuilt. FSyncingGroup keeps a group and its fields
 * from setting each other in turn.
 */
#include "datasource/DataSourceColumnsPane.h"

#include "core/DeverirTheme.h"
#include "core/Localization.h"
#include "dataeditor/DataEditFrame.h"
#include "dataset/CCDataset.h"
#include "engine/CMChartsTypes.h"
#include "forms/VTFilterFrame.h"
#include "grid/DeverirGrid.h"
#include "icons/ImageCollections.h"
#include "widgets/ChartsObjectImages.h"
#include "widgets/ChartsFieldSortType.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QScrollBar>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The bare name is kept apart from the display text, since a first-level caption also carries
// counts.
constexpr int NameRole = Qt::UserRole + 1;
constexpr int FieldUUIDRole = Qt::UserRole + 2;
constexpr int TableNameRole = Qt::UserRole + 3;
constexpr int FieldTypeRole = Qt::UserRole + 4;

// Group rows never get a UUID, so an empty one tells a group from a field; a null item counts as
// no field.
bool IsFieldNode(const QStandardItem* item) { return item && !item->data(FieldUUIDRole).toString().isEmpty(); }

// The list: a first-level node reads its name followed by how many of its fields are shown and
// how many it has.
class TColumnsModel final : public QStandardItemModel {
public:
  using QStandardItemModel::QStandardItemModel;

  // The caption is worked out at each read and stored nowhere, so a view repaints it only when
  // dataChanged is emitted for the group, as ItemChanged does. With two of five boxes checked, a
  // node "Orders" reads "Orders (2/5)".
  QVariant data(const QModelIndex& index, int role) const override
  {
    const QStandardItem* node = role == Qt::DisplayRole && !index.parent().isValid() ? itemFromIndex(index) : nullptr;
    if (!node)
      return QStandardItemModel::data(index, role);
    int checked = 0;
    for (int row = 0; row < node->rowCount(); ++row)
      checked += node->child(row)->checkState() == Qt::Checked;
    return u"%1 (%2/%3)"_s.arg(node->data(NameRole).toString()).arg(checked).arg(node->rowCount());
  }
};

// The charts field type of a preview column's dataset type.
int ChartsFieldTypeOf(TCMDatasetFieldType type)
{
  if (type == DatasetFieldTypeBool)
    return ChartsFieldTypeBit;
  // Relies on both enumerations listing these types in the same order without gaps, the charts one
  // a step lower. A type added inside the range on one side needs its match on the other. Types
  // outside it, apart from Bool, become strings.
  if (type >= DatasetFieldTypeInt && type <= DatasetFieldTypeFile)
    return int(type) - 1;
  return ChartsFieldTypeString;
}

} // namespace

TDataSourceColumnsPane::TDataSourceColumnsPane(QWidget* parent, TDataEditFrame* frame, TDeverirHandle formService)
    : QWidget(parent), FFrame(frame), FFormService(formService)
{
  setObjectName(u"plColumns"_s);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FTree = new TVTFilterFrame(this);
  FTree->setObjectName(u"vtColumns"_s);
  layout->addWidget(FTree);
  FModel = new TColumnsModel(FTree);
  FTree->VTree->setModel(FModel);
  FTree->VTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FTree->VTree->setContextMenuPolicy(Qt::CustomContextMenu);
  // Matches the bare name, not the caption, so typing a digit does not find a group by its counts.
  FTree->OnTextFilterQueryVisible = [this](TVTFilterFrame*, const QModelIndex& node, const QString& filterTextUpper) {
    if (filterTextUpper.isEmpty())
      return tvfVisible;
    const QString name = node.data(NameRole).toString();
    return name.toUpper().contains(filterTextUpper, Qt::CaseInsensitive) ? tvfVisible : tvfNotVisible;
  };
  // Connected once for the model's lifetime: clear() in FillColumnsTree empties the model but
  // keeps the connection.
  connect(FModel, &QStandardItemModel::itemChanged, this, &TDataSourceColumnsPane::ItemChanged);
  connect(FTree->VTree, &QTreeView::doubleClicked, this, &TDataSourceColumnsPane::ColumnActivated);
  // The position comes in viewport coordinates, which is what indexAt expects and why the
  // viewport, not the tree, maps it to the screen.
  connect(FTree->VTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    ColumnsMenu(FTree->VTree->indexAt(pos))->popup(FTree->VTree->viewport()->mapToGlobal(pos));
  });
  // WidgetShortcut limits Ctrl+F to the time the tree itself has the focus, leaving the key free
  // elsewhere in the window.
  auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), FTree->VTree, nullptr, nullptr, Qt::WidgetShortcut);
  connect(find, &QShortcut::activated, FTree, &TVTFilterFrame::ShowTextFilter);

  FMenu = new QMenu(this);
  FMenu->setObjectName(u"PopupMenuColumns"_s);
  FSelectItems = FMenu->addAction(Translate(u"Select Item"_s), this, [this] { CheckSelected(true); });
  FSelectItems->setObjectName(u"acSelectItems"_s);
  FUnselectItems = FMenu->addAction(Translate(u"Unselect Item"_s), this, [this] { CheckSelected(false); });
  FUnselectItems->setObjectName(u"acUnselectItems"_s);
  FMenu->addSeparator();
  FMenu->addAction(Translate(u"Select All"_s), this, [this] { CheckAll(true); })->setObjectName(u"acSelectAll2"_s);
  FMenu->addAction(Translate(u"Unselect All"_s), this, [this] { CheckAll(false); })
    ->setObjectName(u"acUnselectAll2"_s);
  FMenu->addSeparator();
  QMenu* order = FMenu->addMenu(Translate(u"Item Order"_s));
  order->setObjectName(u"miSort2"_s);
  // The group is exclusive, so checking one order unchecks the others; OrderedFields depends on
  // that when it reads the order from the actions.
  auto* group = new QActionGroup(order);
  const std::pair<const char16_t*, const char16_t*> sorts[] = {{u"acColumnsSortByDefault2", u"Default"},
                                                               {u"acColumnsSortByAsc2", u"Ascending"},
                                                               {u"acColumnsSortByDesc2", u"Descending"}};
  // The index doubles as the order number passed to SortBy: 0 default, 1 ascending, 2 descending.
  // The array's sequence must not change without OrderedFields and SortBy.
  for (int each = 0; each < 3; ++each) {
    FSortActions[each] = order->addAction(Translate(QString::fromUtf16(sorts[each].second)), this,
                                          [this, each] { SortBy(each); });
    FSortActions[each]->setObjectName(QString::fromUtf16(sorts[each].first));
    FSortActions[each]->setCheckable(true);
    group->addAction(FSortActions[each]);
  }
  FSortActions[0]->setChecked(true);
  LoadChartsFieldSortTypeActions(FSortActions[0], FSortActions[1], FSortActions[2]);
}

void TDataSourceColumnsPane::FillFromPreview(const QStringList& nodes, const QList<int>& nodeImages,
                                             const QStringList& customFields)
{
  const TCCDataset* dataset = FFrame->CCDatasetForDisplay();
  QStringList uuids;
  std::vector<TDataSourceColumn> fields;
  // Without a dataset the loop runs over an empty list, which leaves the tree empty.
  for (const TFieldInfo& info : dataset ? dataset->FieldInfos() : QList<TFieldInfo>()) {
    TDataSourceColumn field{info.FieldName, {}, info.FieldName, ChartsFieldTypeOf(info.FieldType), -1};
    // Joined nodes name their columns "node.column"; a lone node's columns are its own.
    qsizetype node = nodes.size() == 1 ? 0 : -1;
    for (qsizetype each = 0; node < 0 && each < nodes.size(); ++each)
      if (info.FieldName.startsWith(nodes[each] + u'.'))
        node = each;
    // A custom field belongs to no node.
    if (node >= 0 && !customFields.contains(info.FieldName)) {
      // With the nodes "Orders" and "Items", the column "Items.Qty" gets the table "Items" and the
      // name "Qty", the 1 skipping the dot. Its UUID remains the full "Items.Qty", so equal names
      // in two nodes stay distinct.
      field.TableName = nodes[node];
      field.GroupImageIndex = nodeImages.value(node, -1);
      if (nodes.size() > 1)
        field.Name = info.FieldName.mid(nodes[node].size() + 1);
    }
    uuids << info.FieldName;
    fields.push_back(std::move(field));
  }
  // Both lists must be in place before the tree is filled: hiding a column looks up its index in
  // FDatasetFieldUUIDs.
  FDatasetFieldUUIDs = uuids;
  FFields = std::move(fields);
  FillColumnsTree(OrderedFields(), true);
}

std::vector<TDataSourceColumn> TDataSourceColumnsPane::OrderedFields() const
{
  std::vector<TDataSourceColumn> fields = FFields;
  const int order = FSortActions[1]->isChecked() ? 1 : FSortActions[2]->isChecked() ? 2 : 0;
  if (order == 0)
    return fields;
  // Fields stay with their node; within it they follow their names.
  std::vector<QString> tables;
  // Collects the tables by first appearance, which becomes their rank. Descending order therefore
  // turns round the names within a node, but not the nodes.
  for (const TDataSourceColumn& field : fields)
    if (std::find(tables.begin(), tables.end(), field.TableName) == tables.end())
      tables.push_back(field.TableName);
  const auto rank = [&tables](const TDataSourceColumn& field) {
    return std::find(tables.begin(), tables.end(), field.TableName) - tables.begin();
  };
  // Ascending, a.y, b.x, a.X becomes a.X, a.y, b.x. Names that differ only in case compare equal
  // and keep their dataset order, as the sort is stable.
  std::stable_sort(fields.begin(), fields.end(), [&](const TDataSourceColumn& a, const TDataSourceColumn& b) {
    if (rank(a) != rank(b))
      return rank(a) < rank(b);
    const int compared = a.Name.compare(b.Name, Qt::CaseInsensitive);
    return order == 1 ? compared < 0 : compared > 0;
  });
  return fields;
}

// applyHidden also hides the columns in the grid, which a new preview needs; a mere change of
// order passes false, since the grid's columns are not touched by it. The boxes follow
// FHiddenFieldUUIDs either way.
void TDataSourceColumnsPane::FillColumnsTree(const std::vector<TDataSourceColumn>& fields, bool applyHidden)
{
  // Fields get their boxes before they join the list: only the groups' states are announced.
  FModel->clear();
  QStandardItem* group = nullptr;
  QString table;
  // Captures group by reference, so it acts on whichever group is current. A group's state can
  // only be told once its fields are in, hence a call at each change of table and one more after
  // the loop for the last group.
  const auto closeGroup = [this, &group] {
    if (group)
      UpdateGroupState(group);
  };
  for (const TDataSourceColumn& field : fields) {
    // Only neighbouring fields share a group: tables a, a, b make two groups, but a, b, a would
    // make three. The sorted orders bring the fields of a table together first.
    if (field.TableName != table) {
      closeGroup();
      table = field.TableName;
      const bool custom = table.isEmpty();
      group = new QStandardItem(SmallCollectionIcon(custom ? ChartsCustomFieldGroupImageIndex() : field.GroupImageIndex),
                                QString());
      group->setData(custom ? Translate(u"Custom Fields"_s) : table, NameRole);
      group->setCheckable(true);
      FModel->appendRow(group);
    }
    auto* item = new QStandardItem(SmallCollectionIcon(ImageIndex16x16::OV_Field), field.Name);
    item->setData(field.Name, NameRole);
    item->setData(field.FieldUUID, FieldUUIDRole);
    item->setData(field.TableName, TableNameRole);
    item->setData(field.FieldType, FieldTypeRole);
    item->setCheckable(true);
    const bool hidden = FHiddenFieldUUIDs.contains(field.FieldUUID);
    item->setCheckState(hidden ? Qt::Unchecked : Qt::Checked);
    if (hidden && applyHidden)
      FFrame->HideField(ObtainColumnIndexOfFieldUUID(field.FieldUUID));
    (group ? group : FModel->invisibleRootItem())->appendRow(item);
  }
  closeGroup();
  FTree->VTree->expandAll();
  FTree->beTextFilterChange();
}

int TDataSourceColumnsPane::RowsWidth() const
{
  // The view's own measure of the rows, with their indentation, boxes and pictures.
  const QAbstractItemView* tree = FTree->VTree;
  const int scrollBar =
    tree->verticalScrollBar()->isVisible() ? 0 : tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree);
  // Width less viewport is the space taken by frames and a visible scroll bar; a hidden bar is
  // added, so the result is the same either way. With a bar of 16 and rows of 150, a width of 200
  // gives 200 - 190 + 16 + 150 = 176 while it is hidden and 200 - 174 + 0 + 150 = 176 while it
  // shows.
  return width() - tree->viewport()->width() + scrollBar + tree->sizeHintForColumn(0);
}

// Derives the group's box from its fields; a group without fields comes out unchecked.
void TDataSourceColumnsPane::UpdateGroupState(QStandardItem* group)
{
  int checked = 0;
  for (int row = 0; row < group->rowCount(); ++row)
    checked += group->child(row)->checkState() == Qt::Checked;
  const Qt::CheckState state = checked == 0                   ? Qt::Unchecked
                               : checked == group->rowCount() ? Qt::Checked
                                                              : Qt::PartiallyChecked;
  // setCheckState calls ItemChanged at once, and the flag stops it from passing the state down to
  // the fields. The flag ends as false, not as its former value, so this must not be called while
  // a sync is running.
  FSyncingGroup = true;
  group->setCheckState(state);
  FSyncingGroup = false;
}

void TDataSourceColumnsPane::ItemChanged(QStandardItem* item)
{
  if (IsFieldNode(item)) {
    const QString uuid = item->data(FieldUUIDRole).toString();
    if (item->checkState() == Qt::Checked)
      ShowColumnOfFieldUUID(uuid);
    else
      HideColumnOfFieldUUID(uuid);
    // Skipped while a group is setting its fields. Otherwise the first of three fields checked
    // would turn the group mixed, and the loop below, which reads the group's state at each step,
    // would hand that mixed state to the other two.
    if (!FSyncingGroup && item->parent())
      UpdateGroupState(item->parent());
    // The group's caption counts its shown fields.
    if (QStandardItem* parent = item->parent())
      emit FModel->dataChanged(parent->index(), parent->index(), {Qt::DisplayRole});
    return;
  }
  // A group's box sets its fields; a mixed state is only ever shown.
  if (FSyncingGroup || item->checkState() == Qt::PartiallyChecked)
    return;
  FSyncingGroup = true;
  for (int row = 0; row < item->rowCount(); ++row)
    item->child(row)->setCheckState(item->checkState());
  FSyncingGroup = false;
}

// Returns -1 for an unknown UUID, and also when the dataset or the grid has fewer columns than the
// list, as the index would then point past their end.
int TDataSourceColumnsPane::ObtainColumnIndexOfFieldUUID(const QString& uuid) const
{
  const qsizetype field = FDatasetFieldUUIDs.indexOf(uuid);
  const TCCDataset* dataset = FFrame->CCDatasetForDisplay();
  const QAbstractItemModel* grid = FFrame->NGrid()->model();
  if (field < 0 || !dataset || !grid || field >= dataset->FieldCount() || field >= grid->columnCount())
    return -1;
  return int(field);
}

void TDataSourceColumnsPane::ShowColumnOfFieldUUID(const QString& uuid)
{
  const int column = ObtainColumnIndexOfFieldUUID(uuid);
  if (column < 0)
    return;
  FFrame->ShowField(column);
  FHiddenFieldUUIDs.removeAll(uuid);
}

// The contains test keeps each UUID in the list once, as this can run again for a field already
// hidden. If the column can't be found, neither the grid nor the list changes.
void TDataSourceColumnsPane::HideColumnOfFieldUUID(const QString& uuid)
{
  const int column = ObtainColumnIndexOfFieldUUID(uuid);
  if (column < 0)
    return;
  FFrame->HideField(column);
  if (!FHiddenFieldUUIDs.contains(uuid))
    FHiddenFieldUUIDs.append(uuid);
}

void TDataSourceColumnsPane::HideColumn()
{
  const int column = FFrame->NGrid()->currentIndex().column();
  if (!FFrame->CCDatasetForDisplay() || column < 0)
    return;
  // The column is hidden and listed before the box is touched. Unchecking the box then leads
  // through ItemChanged to HideColumnOfFieldUUID, which finds the UUID listed and adds no second
  // entry.
  FFrame->HideField(column);
  const QString uuid = FDatasetFieldUUIDs.value(column);
  if (uuid.isEmpty() || FHiddenFieldUUIDs.contains(uuid))
    return;
  FHiddenFieldUUIDs.append(uuid);
  // The search must be recursive because fields are normally children of a group, and one hit is
  // enough.
  const QModelIndexList found =
    FModel->match(FModel->index(0, 0), FieldUUIDRole, uuid, 1, Qt::MatchExactly | Qt::MatchRecursive);
  if (!found.isEmpty())
    FModel->itemFromIndex(found.first())->setCheckState(Qt::Unchecked);
}

void TDataSourceColumnsPane::CheckItems(const std::vector<QStandardItem*>& items, bool checked)
{
  const Qt::CheckState state = checked ? Qt::Checked : Qt::Unchecked;
  // The state is compared before it is set; afterwards it would be equal for every item, and each
  // changed field would be handled twice.
  for (QStandardItem* item : items) {
    // A box already so set announces nothing, yet its column follows it all the same.
    if (item->checkState() == state && IsFieldNode(item))
      ItemChanged(item);
    item->setCheckState(state);
  }
}

void TDataSourceColumnsPane::CheckAll(bool checked)
{
  std::vector<QStandardItem*> items;
  for (int row = 0; row < FModel->rowCount(); ++row) {
    QStandardItem* node = FModel->item(row);
    // Groups go in along with their fields. A group already in the wanted state announces nothing,
    // so it is the fields' own entries that bring their columns into line.
    items.push_back(node);
    for (int child = 0; child < node->rowCount(); ++child)
      items.push_back(node->child(child));
  }
  CheckItems(items, checked);
}

void TDataSourceColumnsPane::CheckSelected(bool checked)
{
  std::vector<QStandardItem*> items;
  for (const QModelIndex& index : FTree->VTree->selectionModel()->selectedRows())
    items.push_back(FModel->itemFromIndex(index));
  CheckItems(items, checked);
}

// Only a field whose box is checked can be gone to; groups and hidden columns are ignored.
void TDataSourceColumnsPane::ColumnActivated(const QModelIndex& index)
{
  const QStandardItem* item = FModel->itemFromIndex(index);
  if (!IsFieldNode(item) || item->checkState() != Qt::Checked)
    return;
  const int column = ObtainColumnIndexOfFieldUUID(item->data(FieldUUIDRole).toString());
  if (column >= 0)
    FFrame->GoToColumn(column);
}

QMenu* TDataSourceColumnsPane::ColumnsMenu(const QModelIndex& node)
{
  // Sent before the captions are set, with the clicked field's UUID, or an empty string for a
  // group or the empty area below the rows.
  emit MenuOpening(node.data(FieldUUIDRole).toString());
  const qsizetype selected = FTree->VTree->selectionModel()->selectedRows().size();
  // The number goes in after translation, so one text serves all counts: three selected rows give
  // "Select 3 Items". Selected groups count as rows too, and with nothing selected both entries
  // are hidden.
  FSelectItems->setText(selected > 1 ? Translate(u"Select %s Items"_s).replace(u"%s"_s, QString::number(selected))
                                     : Translate(u"Select Item"_s));
  FUnselectItems->setText(selected > 1
                            ? Translate(u"Unselect %s Items"_s).replace(u"%s"_s, QString::number(selected))
                            : Translate(u"Unselect Item"_s));
  FSelectItems->setVisible(selected > 0);
  FUnselectItems->setVisible(selected > 0);
  return FMenu;
}

void TDataSourceColumnsPane::SortBy(int order)
{
  if (order == 0)
    ColumnsSortByDefaultExecute(FSortActions[0], FSortActions[1], FSortActions[2], FFormService);
  else if (order == 1)
    ColumnsSortByAscExecute(FSortActions[0], FSortActions[1], FSortActions[2], FFormService);
  else
    ColumnsSortByDescExecute(FSortActions[0], FSortActions[1], FSortActions[2], FFormService);
  // Must come before the refill, because OrderedFields takes the order from the checked action and
  // not from the argument.
  FSortActions[order]->setChecked(true);
  FillColumnsTree(OrderedFields(), false);
}

// Takes the order from the actions as the load leaves them and rebuilds the rows, without running
// the sort commands that SortBy does.
void TDataSourceColumnsPane::ReloadItemOrder()
{
  LoadChartsFieldSortTypeActions(FSortActions[0], FSortActions[1], FSortActions[2]);
  FillColumnsTree(OrderedFields(), false);
}
