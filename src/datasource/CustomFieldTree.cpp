/*
 * Reads the fields an expression may use into plain records and shows them in a searchable,
 * grouped tree. The reader asks the core library for handles in a given order and copies out what
 * the tree needs; Fill turns that list into groups and rows. Each field row carries its
 * identifier, which a double click emits. Choosing another order in the context menu only runs
 * that order's action and emits a signal: the tree does not reread anything, so its owner has to
 * read the fields and call Fill again.
 */
#include "datasource/CustomFieldTree.h"

#include "core/DeverirTheme.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "forms/VTFilterFrame.h"
#include "icons/ImageCollections.h"
#include "model/CMChartsChartField.h"
#include "model/CMObject.h"
#include "widgets/ChartsFieldSortType.h"
#include "widgets/ChartsObjectImages.h"

#include <QAction>
#include <QActionGroup>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The filter compares this role on groups and fields alike, so both kinds of row must set it.
constexpr int TreeFieldNameRole = Qt::UserRole + 1;
// Set on field rows only; its absence is what marks a group.
constexpr int TreeFieldIdentifierRole = Qt::UserRole + 2;

} // namespace

// The records hold no handles, so the result can be passed from a worker to the main thread.
// sortType is cast straight to the core enum, so the numbers SortType returns must stay in step
// with it.
QList<TCustomFieldTreeField> ReadCustomFieldTreeFields(TDeverirHandle formService, TDeverirHandle dataSource,
                                                        TDeverirHandle current, int sortType)
{
  QList<TDeverirHandle> handles;
  QList<TCustomFieldTreeField> fields;
  // A failed call gives an empty list, which the caller cannot tell from a data source without
  // usable fields.
  if (!CCDeverir->chartsWorkspaceFormObtainAllDataSourceFields(formService, dataSource, current,
                                                                TCMChartsFieldSortType(sortType), handles))
    return fields;
  for (const TDeverirHandle handle : handles) {
    TCustomFieldTreeField field;
    {
      // The inner block ends this reading before the core library is asked for the identifier
      // below.
      TCMReading<TCMChartsChartField> wrapper(handle);
      field.Name = wrapper.GetName();
      field.TableName = wrapper.TableName();
      field.DatasetType = wrapper.DatasetType();
      field.FieldType = wrapper.FieldType();
    }
    field.Identifier = CCDeverir->chartsWorkspaceFormObtainChartFieldIdentifier(formService, dataSource, handle);
    fields.append(field);
  }
  return fields;
}

TCustomFieldTree::TCustomFieldTree(QWidget* parent) : QWidget(parent)
{
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FTree = new TVTFilterFrame(this);
  FTree->setObjectName(u"vtFields"_s);
  FTree->SetAlwaysShowTextFilter(true);
  FTree->beTextFilter->setPlaceholderText(Translate(u"Search"_s));
  layout->addWidget(FTree);
  FModel = new QStandardItemModel(FTree);
  FTree->VTree->setModel(FModel);
  FTree->VTree->setHeaderHidden(true);
  FTree->VTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FTree->VTree->setContextMenuPolicy(Qt::CustomContextMenu);
  // A node, field or group, shows when its name holds the search text.
  FTree->OnTextFilterQueryVisible = [](TVTFilterFrame*, const QModelIndex& node, const QString& filterTextUpper) {
    // An empty search shows every node. Otherwise the text arrives in upper case, so the name is
    // raised too and the match ignores case.
    if (filterTextUpper.isEmpty())
      return tvfVisible;
    return node.data(TreeFieldNameRole).toString().toUpper().contains(filterTextUpper) ? tvfVisible : tvfNotVisible;
  };
  connect(FTree->VTree, &QTreeView::doubleClicked, this, &TCustomFieldTree::Activated);
  // The widget context limits Ctrl+F to the time the tree itself has the focus, leaving the key
  // free for the editor around it.
  auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), FTree->VTree, nullptr, nullptr, Qt::WidgetShortcut);
  connect(find, &QShortcut::activated, FTree, &TVTFilterFrame::ShowTextFilter);

  FMenu = new QMenu(this);
  FMenu->setObjectName(u"PopupMenuFields"_s);
  QMenu* order = FMenu->addMenu(Translate(u"Item Order"_s));
  order->setObjectName(u"miSort"_s);
  auto* group = new QActionGroup(order);
  const std::pair<const char16_t*, const char16_t*> sorts[] = {
    {u"acColumnsSortByDefault", u"Default"}, {u"acColumnsSortByAsc", u"Ascending"}, {u"acColumnsSortByDesc", u"Descending"}};
  for (int each = 0; each < 3; ++each) {
    FSortActions[each] = order->addAction(Translate(QString::fromUtf16(sorts[each].second)));
    FSortActions[each]->setObjectName(QString::fromUtf16(sorts[each].first));
    FSortActions[each]->setCheckable(true);
    // An action group is exclusive by default, so checking one order unchecks the others; SortType
    // relies on that.
    group->addAction(FSortActions[each]);
  }
  // Checked before the kept order is loaded, so that one item is marked even if the load changes
  // nothing.
  FSortActions[0]->setChecked(true);
  LoadChartsFieldSortTypeActions(FSortActions[0], FSortActions[1], FSortActions[2]);
  using TExecute = void (*)(QAction*, QAction*, QAction*, TDeverirHandle);
  const TExecute executes[] = {ColumnsSortByDefaultExecute, ColumnsSortByAscExecute, ColumnsSortByDescExecute};
  for (int each = 0; each < 3; ++each)
    connect(FSortActions[each], &QAction::triggered, this, [this, execute = executes[each]] {
      // The form service is read at the click, so it may be set after construction. The order is
      // applied before the signal goes out, so receivers that read again come after the change.
      execute(FSortActions[0], FSortActions[1], FSortActions[2], FFormService);
      emit SortTypeChanged();
    });
  connect(FTree->VTree, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { FMenu->popup(FTree->VTree->viewport()->mapToGlobal(pos)); });
}

// Default is the fallback: it is the answer whenever neither of the other two is checked.
int TCustomFieldTree::SortType() const
{
  return FSortActions[2]->isChecked() ? 2 : FSortActions[1]->isChecked() ? 1 : 0;
}

void TCustomFieldTree::Fill(const QList<TCustomFieldTreeField>& fields)
{
  FModel->clear();
  QStandardItem* group = nullptr;
  QString table;
  for (const TCustomFieldTreeField& field : fields) {
    // Only a change of table name opens a group. Names "", "A", "A", "" give one top-level field,
    // a group "A" of two, then "Custom Fields" with one. A table that returns after another gets a
    // second group, so the input must keep a node's fields together.
    if (field.TableName != table) {
      table = field.TableName;
      const QString name = table.isEmpty() ? Translate(u"Custom Fields"_s) : table;
      // The icon follows the dataset type of the run's first field; custom fields come from no
      // node, so 0 is passed for them.
      group =
        new QStandardItem(SmallCollectionIcon(ChartsFieldGroupImageIndex(table.isEmpty() ? 0 : field.DatasetType)), name);
      group->setData(name, TreeFieldNameRole);
      FModel->appendRow(group);
    }
    auto* item = new QStandardItem(SmallCollectionIcon(ObtainChartsFieldTypeImageIndex(field.FieldType)), field.Name);
    item->setData(field.Name, TreeFieldNameRole);
    item->setData(field.Identifier, TreeFieldIdentifierRole);
    (group ? group : FModel->invisibleRootItem())->appendRow(item);
  }
  FTree->VTree->expandAll();
  // Called once all rows exist, so that search text still in the box counts for the new rows as
  // well.
  FTree->beTextFilterChange();
}

void TCustomFieldTree::Activated(const QModelIndex& index)
{
  // A group has no identifier, so the role reads as an empty string and a double click on it emits
  // nothing.
  const QString identifier = index.data(TreeFieldIdentifierRole).toString();
  if (!identifier.isEmpty())
    emit InsertIdentifier(identifier);
}
