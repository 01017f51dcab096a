/*
 * Shows a data source's fields grouped by table, narrows them by the search box and starts drags
 * that carry one field. Fetch puts up a loading line, reads the fields on a worker thread and
 * queues the result back to Show, which builds the items and applies the search text again. The
 * shared counter FGeneration ties an answer to its request, so that a late one is dropped. A drag
 * runs between PrepareFieldDrag and EndFieldDrag, however it ends.
 */
#include "chart/ChartsFieldTree.h"

#include "chart/CollectionFrame.h"
#include "core/DeverirTheme.h"
#include "core/DeverirThreadCenter.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "icons/ImageCollections.h"
#include "model/CMChartsChartField.h"
#include "widgets/ChartsFieldSortType.h"
#include "widgets/ChartsObjectImages.h"

#include <QActionGroup>
#include <QDrag>
#include <QScopeGuard>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QKeyEvent>

using namespace Qt::StringLiterals;

namespace {

// Holds a field item's handle. Groups and the loading line carry none, which is how the other
// methods tell them from fields.
constexpr int FieldTreeHandleRole = Qt::UserRole + 1;

} // namespace

TChartsFieldTree::TChartsFieldTree(QWidget* parent, std::function<TDeverirCollectionFrame*()> frame,
                                   std::function<void(TDeverirHandle field)> insert)
    : QTreeWidget(parent), FFrame(std::move(frame)), FInsert(std::move(insert)), FSearch(new QLineEdit(parent)),
      FGeneration(std::make_shared<int>(0))
{
  setObjectName(u"vtFields"_s);
  setHeaderHidden(true);
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  FSearch->setPlaceholderText(Translate(u"Search"_s));
  FSearch->setClearButtonEnabled(true);
  connect(FSearch, &QLineEdit::textChanged, this, &TChartsFieldTree::Filter);
  // Double-clicking a group or the loading line gives handle 0 and inserts nothing.
  connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    if (const TDeverirHandle field = FieldOf(item); field && FInsert)
      FInsert(field);
  });
  CreateMenu();
}

void TChartsFieldTree::CreateMenu()
{
  FMenu = new QMenu(this);
  FMenu->setObjectName(u"PopupMenuFields"_s);
  QMenu* order = FMenu->addMenu(Translate(u"Item Order"_s));
  order->menuAction()->setObjectName(u"miColumnsSort"_s);
  // An action group is exclusive by default: checking one order unchecks the others.
  auto* group = new QActionGroup(order);
  const std::pair<const char16_t*, const char16_t*> orders[] = {{u"acColumnsSortByDefault", u"Default"},
                                                                {u"acColumnsSortByAsc", u"Ascending"},
                                                                {u"acColumnsSortByDesc", u"Descending"}};
  for (size_t each = 0; each < FSortActions.size(); ++each) {
    FSortActions[each] = order->addAction(Translate(QString::fromUtf16(orders[each].second)));
    FSortActions[each]->setObjectName(QString::fromUtf16(orders[each].first));
    FSortActions[each]->setCheckable(true);
    group->addAction(FSortActions[each]);
  }
  // The order is the workspace's: the core library is told, and the tab fetches the fields again
  // in it when the core library announces the change.
  using TExecute = void (*)(QAction*, QAction*, QAction*, TDeverirHandle);
  // In the order of FSortActions (default, ascending, descending), as the loop pairs them by
  // index. FService is read when an entry is triggered, so the latest service is used.
  const TExecute executes[] = {ColumnsSortByDefaultExecute, ColumnsSortByAscExecute, ColumnsSortByDescExecute};
  for (size_t each = 0; each < FSortActions.size(); ++each)
    connect(FSortActions[each], &QAction::triggered, this,
            [this, execute = executes[each]] { execute(FSortActions[0], FSortActions[1], FSortActions[2], FService); });
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // The order kept may have been changed elsewhere since.
    FSortActions[0]->setChecked(true);
    LoadChartsFieldSortTypeActions(FSortActions[0], FSortActions[1], FSortActions[2]);
    // Until Fetch has been given a service there is nothing to tell of a new order.
    for (QAction* action : FSortActions)
      action->setEnabled(FService != 0);
    // The position arrives in the viewport's coordinates, not the tree's.
    FMenu->popup(viewport()->mapToGlobal(at));
  });
}

void TChartsFieldTree::keyPressEvent(QKeyEvent* event)
{
  // Ctrl+F in the tree goes to its search box (Ctrl+Alt+F is no search).
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  if (event->key() == Qt::Key_F && (modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier)) {
    FSearch->setFocus(Qt::ShortcutFocusReason);
    FSearch->selectAll();
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

TDeverirHandle TChartsFieldTree::FieldOf(const QTreeWidgetItem* item)
{
  return item ? item->data(0, FieldTreeHandleRole).value<TDeverirHandle>() : 0;
}

QTreeWidgetItem* TChartsFieldTree::ShowFieldTreeLoading()
{
  // An answer asked for before is dropped.
  ++*FGeneration;
  clear();
  auto* loading = new QTreeWidgetItem(QStringList{Translate(u"Loading"_s) + u"..."_s});
  // Enabled only, so the line can be neither selected nor dragged.
  loading->setFlags(Qt::ItemIsEnabled);
  addTopLevelItem(loading);
  return loading;
}

// Remembers the service for the order menu and starts a read. Fetched is emitted once an answer is
// accepted, also for a failed read, but not for a dropped answer or a null data source.
void TChartsFieldTree::Fetch(TDeverirHandle service, TDeverirHandle dataSource)
{
  FService = service;
  if (!dataSource) {
    // An answer still under way must not fill the tree that is emptied here.
    ++*FGeneration;
    clear();
    return;
  }
  ShowFieldTreeLoading();
  // Taken after ShowFieldTreeLoading has raised the counter. If a second Fetch raises it from 5 to
  // 6, the first answer still carries 5 and is dropped.
  const int generation = *FGeneration;
  // Without actions to check, the call serves only to give the kept order.
  const int order = LoadChartsFieldSortTypeActions(nullptr, nullptr, nullptr);
  QPointer<TChartsFieldTree> tree(this);
  // The worker holds the counter weakly, so the tree remains its owner and the counter ends with
  // it.
  const std::weak_ptr<int> alive = FGeneration;
  DeverirThreadCenter->StartThread([tree, alive, generation, service, dataSource, order] {
    QList<TDeverirHandle> handles;
    const bool read =
      CCDeverir->chartsWorkspaceFormFetchDataSourceFields(service, dataSource, TCMChartsFieldSortType(order), handles);
    QList<TField> fields;
    // What Show needs is copied into plain values here, and the worker itself touches no widget.
    for (const TDeverirHandle handle : handles) {
      TCMReading<TCMChartsChartField> wrapper(handle);
      fields.append(
        {handle, wrapper.GetName(), wrapper.TableName(), int(wrapper.DatasetType()), int(wrapper.FieldType())});
    }
    DeverirThreadCenter->Queue([tree, alive, generation, read, fields] {
      const std::shared_ptr<int> current = alive.lock();
      if (!tree || !current || *current != generation)
        return;
      // A failed read leaves the tree as it stands (loading).
      if (read)
        tree->Show(fields);
      emit tree->Fetched(read);
    });
  });
}

// Expects the fields of one table to follow each other, since only a change of name opens a group.
// Tables "", Orders, Orders, "" give a root field, a group Orders with two fields and a group
// "Custom Fields".
void TChartsFieldTree::Show(const QList<TField>& fields)
{
  clear();
  // A change of table opens a group: the table's, pictured by its kind of dataset, or "Custom
  // Fields" for fields of none. Fields of no table before any group stand at the root.
  QTreeWidgetItem* group = nullptr;
  QString groupName;
  for (const TField& field : fields) {
    if (field.TableName != groupName) {
      groupName = field.TableName;
      const bool custom = groupName.isEmpty();
      group = new QTreeWidgetItem(QStringList{custom ? Translate(u"Custom Fields"_s) : groupName});
      group->setIcon(0, SmallCollectionIcon(custom ? ChartsCustomFieldGroupImageIndex()
                                                   : ChartsFieldGroupImageIndex(field.DatasetType)));
      group->setFlags(Qt::ItemIsEnabled);
      // The group has to be in the tree before it is expanded; on an item without a view
      // setExpanded does nothing.
      addTopLevelItem(group);
      group->setExpanded(true);
    }
    auto* item = new QTreeWidgetItem(QStringList{field.Name});
    item->setIcon(0, SmallCollectionIcon(ObtainChartsFieldTypeImageIndex(field.FieldType)));
    item->setData(0, FieldTreeHandleRole, QVariant::fromValue<TDeverirHandle>(field.Handle));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    if (group)
      group->addChild(item);
    else
      addTopLevelItem(item);
  }
  // The new items all start visible, so the search text has to be applied again.
  Filter(FSearch->text());
}

// Hides the fields whose name lacks the text, ignoring case; an empty text shows all. Group names
// are not searched.
void TChartsFieldTree::Filter(const QString& text)
{
  const auto hides = [&text](const QTreeWidgetItem* item) {
    return !text.isEmpty() && !item->text(0).contains(text, Qt::CaseInsensitive);
  };
  for (int i = 0; i < topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = topLevelItem(i);
    if (FieldOf(item)) {
      item->setHidden(hides(item));
      continue;
    }
    // A group shows while one of its fields does.
    bool shown = item->childCount() == 0;
    // An item without children, such as the loading line, starts as shown and stays so. isHidden
    // gives the child's own state, so a group hidden before comes back when a child matches.
    for (int c = 0; c < item->childCount(); ++c) {
      item->child(c)->setHidden(hides(item->child(c)));
      shown = shown || !item->child(c)->isHidden();
    }
    item->setHidden(!shown);
  }
}

QMimeData* TChartsFieldTree::mimeData(const QList<QTreeWidgetItem*>& items) const
{
  // The shelves take one field per drop: the one the user selected last.
  TDeverirCollectionFrame* frame = FFrame ? FFrame() : nullptr;
  // The current item may be outside the selection, for instance after Ctrl+click deselected it;
  // then the last of the items is taken.
  const QTreeWidgetItem* last =
    items.contains(currentItem()) ? currentItem() : (items.isEmpty() ? nullptr : items.last());
  const TDeverirHandle field = FieldOf(last);
  // Null tells startDrag that there is nothing to drag.
  if (!frame || !field)
    return nullptr;
  return frame->BeginDrag(reinterpret_cast<void*>(field), last->text(0));
}

void TChartsFieldTree::startDrag(Qt::DropActions supportedActions)
{
  PrepareFieldDrag();
  // Runs on every return below, so OnFieldDrag(true) is always followed by OnFieldDrag(false).
  const auto ended = qScopeGuard([this] { EndFieldDrag(); });
  QMimeData* data = mimeData(selectedItems());
  TDeverirCollectionFrame* frame = FFrame ? FFrame() : nullptr;
  if (!data || !frame) {
    // Until setMimeData hands it to the drag, the data belongs to this method.
    delete data;
    return;
  }
  // The field shows as a chip in the drag's cursors, as it would stand on a shelf.
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  for (const Qt::DropAction action : {Qt::MoveAction, Qt::CopyAction, Qt::LinkAction, Qt::IgnoreAction})
    drag->setDragCursor(frame->ExternalDragCursor(action), action);
  // One transparent pixel, so that no drag picture shows beside the chip cursors.
  QPixmap nothing(1, 1);
  nothing.fill(Qt::transparent);
  drag->setPixmap(nothing);
  // Copy is added to the offered actions because it is the default one. exec returns only when the
  // drag is over, and the guard runs after that.
  drag->exec(supportedActions | Qt::CopyAction, Qt::CopyAction);
}

void TChartsFieldTree::PrepareFieldDrag()
{
  if (OnFieldDrag)
    OnFieldDrag(true);
}

// Closes the frame's drag before announcing the end, so a listener finds it already ended. The
// frame is asked for anew and may be null.
void TChartsFieldTree::EndFieldDrag()
{
  // The drag loop has returned: the data it carried names nothing any more.
  if (TDeverirCollectionFrame* frame = FFrame ? FFrame() : nullptr)
    frame->EndDrag();
  if (OnFieldDrag)
    OnFieldDrag(false);
}
