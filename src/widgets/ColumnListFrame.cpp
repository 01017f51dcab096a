/*
 * Shows the tables, views and materialized views of one schema in a filterable tree and puts their
 * identifiers into the editor by double click or drag. UpdateColumnListFrame starts a worker that
 * fetches the object lists, and a queued call fills the model; opening an object starts a second
 * worker for its fields in the same way. Workers get copies of the handles they need and reach the
 * frame only in the queued step, after checking that it still exists. The display options are the
 * check marks of the context menu, read afresh by NodeDetails whenever a row is painted.
 * PrepareShow belongs before the first UpdateColumnListFrame, since it covers the tree with the
 * empty caption.
 */
#include "widgets/ColumnListFrame.h"

#include "core/CustomDropSource.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "engine/CCDeverir.h"
#include "engine/CCDeverirFetchObjects.h"
#include "forms/VTFilterFrame.h"
#include "icons/ImageCollections.h"
#include "model/CMBase.h"
#include "model/CMDbObjects.h"
#include "model/CMServer.h"
#include "model/CONotificationCenter.h"
#include "model/GroupNames.h"
#include "model/GroupObjectLists.h"
#include "platform/DeverirRegistry.h"
#include "theme/ThemedControls.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace Qt::StringLiterals;

DEVERIR_NOTIFICATION_TABLE(TColumnListFrame, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TColumnListFrame, OnSchemaObjectListCached))

namespace {

const QString QueryDisplayKey = u"Software\\Ambervale\\DeverirOrvanta"_s;
constexpr int FieldNameImage = 173;
using TNamedHandles = QList<std::pair<QString, int64_t>>;

// A missing value, or a key that cannot be opened, counts as shown.
bool ReadQueryDisplayOption(const QString& name)
{
  TDeverirRegistry reg;
  if (!reg.OpenKeyReadOnly(QueryDisplayKey))
    return true;
  const std::optional<uint32_t> value = reg.ReadDword(name);
  return !value || *value != 0;
}

// Shown is the default and is stored as no value at all.
void WriteQueryDisplayOption(const QString& name, bool shown)
{
  // If the key cannot be opened the choice is not stored, though the menu item keeps its check
  // mark.
  TDeverirRegistry reg;
  if (!reg.OpenKey(QueryDisplayKey, true))
    return;
  if (shown)
    reg.DeleteValue(name);
  else
    reg.WriteDword(name, 0);
}

bool ListsMaterializedViews(TCCConnType kind) { return kind == ccPGSQL || kind == ccORA || kind == ccDAMENG; }

// Tells whether the fields of a table are listed with handles that ObtainCMBase can turn into
// objects, or as bare names. Kinds outside the list qualify only for the two Snowflake table
// types.
bool FieldsAreWrappers(TCCConnType kind, TCMBase* table)
{
  switch (kind) {
  case ccMYSQL:
  case ccPGSQL:
  case ccORA:
  case ccSQLITE:
  case ccMSSQL:
  case ccMARIADB:
  case ccDAMENG:
    return true;
  default: {
    const TCMObjectType type = table->GetObjectType();
    return type == TCMObjectType::Table_SNOWFLAKE || type == TCMObjectType::TableHybrid_SNOWFLAKE;
  }
  }
}

// Copies the list into plain name and handle pairs, which the workers can pass on to the queued
// step. Without the core library the result is empty, which the callers show as an empty list.
TNamedHandles MiscList(TDeverirHandle holder, TCMMiscInfoGroup group, bool refresh)
{
  TStringItems items;
  if (CCDeverir)
    CCDeverir->obtainMiscListForEnumGroup(holder, group, nullptr, refresh, false, &items);
  TNamedHandles list;
  for (const TStringItem& item : items)
    list.append({item.Text, item.Object});
  return list;
}

bool IsSchemaObject(TCMBase* object)
{
  // A null object fails all three casts, so callers need no null check of their own.
  return dynamic_cast<TCMTable*>(object) || dynamic_cast<TCMView*>(object) ||
         dynamic_cast<TCMMaterializedView*>(object);
}

// A node's name, then its details in the colour of button shadows.
class TColumnListDelegate : public QStyledItemDelegate {
public:
  explicit TColumnListDelegate(TColumnListFrame* frame) : QStyledItemDelegate(frame), FFrame(frame) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    // The base class draws the background, icon and name first; the details are then drawn to the
    // right of the name.
    QStyledItemDelegate::paint(painter, option, index);
    const QString details = FFrame->NodeDetails(index);
    if (details.isEmpty())
      return;
    QStyleOptionViewItem item(option);
    // Fills the copied option with this row's text and icon, without which the text rectangle and
    // the name's width below would be wrong.
    initStyleOption(&item, index);
    const QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
    // With the text starting at 40 and a name 60 pixels wide, the details start at 104. The width
    // is held at zero or more for a column too narrow for them.
    const int left = text.left() + item.fontMetrics.horizontalAdvance(item.text) + 4;
    painter->save();
    painter->setPen(item.palette.color(QPalette::Dark));
    painter->drawText(QRect(left, text.top(), std::max(0, text.right() - left), text.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, details);
    painter->restore();
  }

private:
  TColumnListFrame* FFrame;
};

} // namespace

// Set by the core library's reports (or a fetch that returned) for the schema a worker lists.
struct TColumnListFrame::TListEvents {
  // Guards the schema and the three flags. The frame and its workers share this object through a
  // shared_ptr, so a worker may still wait on it after the frame is gone.
  std::mutex Lock;
  std::condition_variable Changed;
  TDeverirHandle Schema = 0;
  bool Tables = false, Views = false, MViews = false;

  void Reset(TDeverirHandle schema)
  {
    // The schema and the flags change under one lock, so a report is never matched against the new
    // schema with the old flags still standing.
    const std::lock_guard guard(Lock);
    Schema = schema;
    Tables = Views = MViews = false;
  }
  // A report about another schema leaves the events alone.
  void SetFor(TDeverirHandle schema, bool TListEvents::*event)
  {
    {
      const std::lock_guard guard(Lock);
      if (schema != Schema)
        return;
      this->*event = true;
    }
    // Notified after the lock is released, so that the woken worker can take it at once.
    Changed.notify_all();
  }
  void Set(bool TListEvents::*event)
  {
    {
      const std::lock_guard guard(Lock);
      this->*event = true;
    }
    Changed.notify_all();
  }
  // A report that never comes does not stop the lists from being asked for.
  void WaitAll()
  {
    std::unique_lock guard(Lock);
    // The condition is tested before sleeping and after every wake-up, so flags that were set
    // earlier cause no delay. After ten seconds the wait ends whatever the flags say.
    Changed.wait_for(guard, std::chrono::seconds(10), [this] { return Tables && Views && MViews; });
  }
};

TColumnListFrame::TColumnListFrame(QWidget* owner)
    : QFrame(owner), FModel(new QStandardItemModel(this)), FEvents(std::make_shared<TListEvents>()),
      FDropSource(std::make_unique<TCustomDropSource>())
{
  plColumnList = new TPanel(this);
  plColumnList->setContentsMargins(5, 5, 0, 0);
  vtColumnList = new TVTFilterFrame(plColumnList);
  auto* columnLayout = new QGridLayout(plColumnList);
  columnLayout->setContentsMargins(5, 5, 0, 0);
  columnLayout->addWidget(vtColumnList, 0, 0);
  // Shares the layout's only cell with the list and fills its own background, so showing and
  // raising it hides the tree completely.
  plEmpty = new QLabel(this);
  plEmpty->setAlignment(Qt::AlignCenter);
  plEmpty->setAutoFillBackground(true);
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(plColumnList, 0, 0);
  layout->addWidget(plEmpty, 0, 0);

  QTreeView* tree = vtColumnList->VTree;
  tree->setModel(FModel);
  tree->setHeaderHidden(true);
  tree->setFrameShape(QFrame::NoFrame);
  tree->setItemDelegate(new TColumnListDelegate(this));
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  // Mouse events of a tree view arrive at its viewport, so the drag detection in eventFilter has
  // to watch that and not the tree.
  tree->viewport()->installEventFilter(this);
  connect(tree, &QTreeView::expanded, this, &TColumnListFrame::VTreeExpanded);
  connect(tree, &QTreeView::doubleClicked, this, [this] { VtreeDblClick(); });

  FPopupMenu = new QMenu(this);
  FShowTableCommentMenuItem = FPopupMenu->addAction(tr("Show Table Comments"));
  FShowFieldTypeMenuItem = FPopupMenu->addAction(tr("Show Field Type"));
  FShowFieldCommentMenuItem = FPopupMenu->addAction(tr("Show Field Comments"));
  // PrepareShow reads the same value names; a name changed in one place alone would lose the
  // stored choice.
  const std::pair<QAction*, QString> items[] = {{FShowTableCommentMenuItem, u"QueryShowTableComment"_s},
                                                {FShowFieldTypeMenuItem, u"QueryShowFieldType"_s},
                                                {FShowFieldCommentMenuItem, u"QueryShowFieldComment"_s}};
  for (const auto& [item, valueName] : items) {
    item->setCheckable(true);
    // Bound to triggered and not to toggled, because setChecked in PrepareShow emits toggled and
    // would write back the values just read.
    connect(item, &QAction::triggered, this, [this, item, valueName] { MenuItemClick(item, valueName); });
  }
  connect(tree, &QWidget::customContextMenuRequested, this,
          [this, tree](const QPoint& at) { FPopupMenu->popup(tree->viewport()->mapToGlobal(at)); });

  // An empty filter shows every node. Otherwise only nkObject nodes can match, so placeholders and
  // fields known just by name do not. The text is compared as typed, ignoring case, and the
  // upper-case argument is not used.
  vtColumnList->OnTextFilterQueryVisible = [](TVTFilterFrame* sender, const QModelIndex& node,
                                              const QString& filterTextUpper) {
    if (sender->beTextFilter->text().isEmpty())
      return tvfVisible;
    if (node.data(NodeKindRole).toInt() != nkObject)
      return tvfNotVisible;
    return node.data().toString().contains(sender->beTextFilter->text(), Qt::CaseInsensitive) ? tvfVisible
                                                                                              : tvfNotVisible;
  };
  // The handler is given as a string, so renaming the method without changing it here gives no
  // error when building.
  if (CONotificationCenter)
    CONotificationCenter->addObserver(this, this, u"OnSchemaObjectListCached"_s, u"SchemaObjectListCached"_s, 0,
                                      nullptr);
}

TColumnListFrame::~TColumnListFrame()
{
  // Pairs with addObserver in the constructor; the center was given a plain pointer to this frame,
  // which is about to become invalid.
  if (CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
}

void TColumnListFrame::PrepareShow()
{
  QFont font = plEmpty->font();
  font.setPointSize(10);
  plEmpty->setFont(font);
  QPalette palette = plEmpty->palette();
  palette.setColor(QPalette::WindowText, QColor(0xAC, 0xAC, 0xAC));
  plEmpty->setPalette(palette);
  ShowEmpty(tr("No identifiers available."));
  vtColumnList->beTextFilter->setPlaceholderText(tr("Search"));
  vtColumnList->SetAlwaysShowTextFilter(true);
  vtColumnList->UseTextFilter = true;
  vtColumnList->VTree->setIndentation(14);
  FShowTableCommentMenuItem->setChecked(ReadQueryDisplayOption(u"QueryShowTableComment"_s));
  FShowFieldTypeMenuItem->setChecked(ReadQueryDisplayOption(u"QueryShowFieldType"_s));
  FShowFieldCommentMenuItem->setChecked(ReadQueryDisplayOption(u"QueryShowFieldComment"_s));
}

void TColumnListFrame::MenuItemClick(QAction* item, const QString& valueName)
{
  WriteQueryDisplayOption(valueName, item->isChecked());
  // A repaint is enough, because NodeDetails looks at the check marks on each call; nothing has to
  // be fetched again.
  vtColumnList->VTree->viewport()->update();
}

void TColumnListFrame::ShowEmpty(const QString& caption)
{
  plEmpty->setText(caption);
  plEmpty->show();
  plEmpty->raise();
}

void TColumnListFrame::UpdateColumnListFrame(TCMServer* server, TDeverirHandle schemaHandle)
{
  // A repeated call for the same schema keeps the tree and its open nodes. To force a reload,
  // another pair has to pass through first, for example a null server with schema 0.
  if (server == FCMServer && schemaHandle == FCMSchemaHandle)
    return;
  FCMServer = server;
  FCMSchemaHandle = schemaHandle;
  FConnType = server ? server->GetConnType() : ccUnknown;
  if (server && schemaHandle && FConnType != ccREDIS) {
    ShowSchema();
    return;
  }
  // A worker still running for the previous schema does no harm: its queued step finds another
  // handle in FCMSchemaHandle and drops the list.
  FModel->clear();
  ShowEmpty(tr("No identifiers available."));
}

void TColumnListFrame::ShowSchema()
{
  // The old rows stay in the model under this label until ShowSchemaObjects clears them.
  ShowEmpty(tr("Loading") + u"..."_s);
  const std::shared_ptr<TListEvents> events = FEvents;
  // Has to happen before the worker starts, or the flags of the previous schema could satisfy its
  // wait at once.
  events->Reset(FCMSchemaHandle);
  // The members are copied here because the worker may outlive the frame. OwnerFormID is among
  // them, so it must be set before a schema is shown.
  const QPointer<TColumnListFrame> self(this);
  const uint32_t formID = OwnerFormID;
  const TDeverirHandle schema = FCMSchemaHandle;
  const TCCConnType kind = FConnType;
  DeverirThreadCenter->StartThread([self, events, formID, schema, kind] {
    const bool materialized = ListsMaterializedViews(kind);
    if (CCDeverirFetchObjects) {
      CCDeverirFetchObjects->fetchTables(schema, true);
      // A fetch that has returned counts as the report, so a list for which no notification
      // arrives does not hold up the others.
      events->Set(&TListEvents::Tables);
      CCDeverirFetchObjects->fetchViews(schema, true);
      events->Set(&TListEvents::Views);
      if (materialized)
        CCDeverirFetchObjects->fetchMaterializedViews(schema);
    }
    // Set for every kind of connection; where no materialized views are fetched, WaitAll would
    // otherwise sit out its ten seconds.
    events->Set(&TListEvents::MViews);
    events->WaitAll();
    // The order of these calls is the order in the tree: tables, then views, then materialized
    // views.
    TNamedHandles objects = MiscList(schema, TCMMiscInfoGroup::MiscTable, false);
    objects += MiscList(schema, TCMMiscInfoGroup::MiscView, false);
    if (materialized)
      objects += MiscList(schema, TCMMiscInfoGroup::MiscMaterializedView, false);
    // The checks run inside the queued step, just before the frame is used. If the user moves from
    // schema A to B while A loads, A's list arrives, finds B and is discarded.
    DeverirThreadCenter->Queue([self, formID, schema, objects] {
      if (self && IsFormIDAlive(formID) && self->FCMSchemaHandle == schema)
        self->ShowSchemaObjects(objects);
    });
  });
}

void TColumnListFrame::ShowSchemaObjects(const TNamedHandles& objects)
{
  FModel->clear();
  const bool dark = palette().color(QPalette::Window).lightness() < 128;
  for (const auto& [name, handle] : objects) {
    // The wrapper is made here, where the list first names the object.
    TCMBase* object = ObtainCMBase(TDeverirHandle(handle), true);
    auto* item = new QStandardItem(name);
    item->setEditable(false);
    item->setData(nkObject, NodeKindRole);
    // Only the handle is stored, not the object; VTreeExpanded and NodeDetails look the object up
    // again each time, so the model holds no pointer that could go stale.
    item->setData(QVariant::fromValue<qint64>(handle), NodeHandleRole);
    if (object && ImageCollection16x16)
      item->setIcon(ImageCollection16x16->Icon(object->GetImageIndex(), dark));
    // A child row is what makes the tree offer to open the node before its fields are known.
    // ShowFields replaces it.
    auto* placeholder = new QStandardItem(tr("Loading") + u"..."_s);
    placeholder->setEditable(false);
    placeholder->setData(nkPlaceholder, NodeKindRole);
    item->appendRow(placeholder);
    FModel->appendRow(item);
  }
  vtColumnList->ScrollToSelectedNode();
  plEmpty->setText(tr("No identifiers available."));
  // The label stays only for a schema without objects; its text was changed from the loading
  // caption just before.
  plEmpty->setVisible(FModel->rowCount() == 0);
}

void TColumnListFrame::VTreeExpanded(const QModelIndex& node)
{
  // FExpanding marks the expand call in ShowFields, which would otherwise start another fetch, and
  // so on without end. The parent check is needed because fields with wrappers are nkObject nodes
  // too. Nothing records that a node has been filled, so each opening by the user outside a filter
  // loads the fields anew.
  if (FExpanding || vtColumnList->IsFiltering() || node.data(NodeKindRole).toInt() != nkObject ||
      node.parent().isValid())
    return;
  const TDeverirHandle handle = TDeverirHandle(node.data(NodeHandleRole).toLongLong());
  TCMBase* object = ObtainCMBase(handle, false);
  if (!IsSchemaObject(object))
    return;
  const QPointer<TColumnListFrame> self(this);
  // The model may be cleared while the worker runs. A persistent index then turns invalid, whereas
  // a plain one would point at a row that no longer exists.
  const QPersistentModelIndex target(node);
  const uint32_t formID = OwnerFormID;
  const bool table = dynamic_cast<TCMTable*>(object) != nullptr;
  // Only tables can have field wrappers; the fields of views and materialized views are listed as
  // names for every connection kind.
  const bool wrappers = table && FieldsAreWrappers(FConnType, object);
  const TCMMiscInfoGroup group = table                            ? TCMMiscInfoGroup::MiscTableField
                                 : dynamic_cast<TCMView*>(object) ? TCMMiscInfoGroup::MiscViewField
                                                                  : TCMMiscInfoGroup::MiscMaterializedViewField;
  DeverirThreadCenter->StartThread([self, target, formID, handle, wrappers, group] {
    if (wrappers && CCDeverirFetchObjects) {
      CCDeverirFetchObjects->fetchFields(handle, false);
      CCDeverirFetchObjects->fetchPrimaryKeysComplete(handle, FetchScopeAtContainer, true);
    }
    // The list is asked to refresh only where no fetch went before it; with wrappers, fetchFields
    // has just been called.
    const TNamedHandles fields = MiscList(handle, group, !wrappers);
    DeverirThreadCenter->Queue([self, target, formID, fields, wrappers] {
      // No schema comparison is needed here, because filling in another schema clears the model
      // and makes the target invalid.
      if (self && IsFormIDAlive(formID) && target.isValid())
        self->ShowFields(target, fields, wrappers);
    });
  });
}

void TColumnListFrame::ShowFields(const QModelIndex& node, const TNamedHandles& fields, bool wrappers)
{
  QStandardItem* parent = FModel->itemFromIndex(node);
  const bool dark = palette().color(QPalette::Window).lightness() < 128;
  // Removes the placeholder, or the fields of an earlier opening, which would otherwise appear
  // twice.
  parent->removeRows(0, parent->rowCount());
  for (const auto& [name, handle] : fields) {
    auto* item = new QStandardItem(name);
    item->setEditable(false);
    // A field whose wrapper cannot be obtained falls back to a bare name with the general field
    // icon. It gets no handle, and NodeDetails shows nothing for it.
    TCMBase* field = wrappers ? ObtainCMBase(TDeverirHandle(handle), true) : nullptr;
    item->setData(field ? nkObject : nkName, NodeKindRole);
    if (field)
      item->setData(QVariant::fromValue<qint64>(handle), NodeHandleRole);
    const int image = field ? field->GetImageIndex() : FieldNameImage;
    if (ImageCollection16x16)
      item->setIcon(ImageCollection16x16->Icon(image, dark));
    parent->appendRow(item);
  }
  // Opens the node again if it was closed during the load. The flag stops VTreeExpanded from
  // treating this as the user's action.
  FExpanding = true;
  vtColumnList->VTree->expand(node);
  FExpanding = false;
}

// Gives the text to insert for a node: a field "id" under a table "orders" yields both names,
// formatted for the schema and joined by a dot, while the table alone yields just its name.
// Placeholders yield an empty text.
QString TColumnListFrame::ObtainNodeIdentifier(const QModelIndex& node) const
{
  if (!node.isValid() || node.data(NodeKindRole).toInt() == nkPlaceholder || !CCDeverir)
    return {};
  QString identifier;
  const QModelIndex parent = node.parent();
  if (parent.isValid() && parent.data(NodeKindRole).toInt() == nkObject)
    identifier = CCDeverir->smartFormatIdentifierWithHolder(parent.data().toString(), FCMSchemaHandle) + u'.';
  const QString name = node.data().toString();
  // For MongoDB the node's own name is used exactly as listed.
  return identifier +
         (FConnType == ccMONGODB ? name : CCDeverir->smartFormatIdentifierWithHolder(name, FCMSchemaHandle));
}

// Runs for each row being painted, so it should stay cheap and start no fetch. Rows without a
// wrapper have no details.
QString TColumnListFrame::NodeDetails(const QModelIndex& node) const
{
  if (node.data(NodeKindRole).toInt() != nkObject)
    return {};
  TCMBase* object = ObtainCMBase(TDeverirHandle(node.data(NodeHandleRole).toLongLong()), false);
  if (!object)
    return {};
  QString details;
  QString comment;
  // Stays in scope until the function returns, so it spans all the reads of the object below.
  const TCMReadAccess access(*object);
  if (auto* field = dynamic_cast<TCMTableField*>(object)) {
    if (FShowFieldTypeMenuItem->isChecked() && CCDeverir)
      details = u"  "_s + CCDeverir->obtainFormattedFieldTypeString(object->CCHandle());
    if (FShowFieldCommentMenuItem->isChecked())
      comment = field->Comment();
  } else if (FShowTableCommentMenuItem->isChecked()) {
    // Each of the three object types offers its comment in a different way, hence the separate
    // casts.
    if (auto* table = dynamic_cast<TCMTable*>(object))
      comment = table->Comment();
    else if (auto* view = dynamic_cast<TCMView*>(object))
      comment = view->GetMappedStringProperty(vkComment);
    else if (auto* materialized = dynamic_cast<TCMMaterializedView*>(object))
      comment = materialized->GetComment();
  }
  // A type "int" with the comment "key" gives "  int - key"; with the type switched off only " -
  // key" remains.
  return comment.isEmpty() ? details : details + u" - "_s + comment;
}

void TColumnListFrame::VtreeDblClick()
{
  QWidget* editor = EEMemo ? EEMemo->EditorWidget() : nullptr;
  // An editor that is disabled or cannot take the focus is left unchanged.
  if (!editor || !editor->isEnabled() || editor->focusPolicy() == Qt::NoFocus)
    return;
  const QModelIndexList selected = vtColumnList->VTree->selectionModel()->selectedIndexes();
  if (selected.isEmpty())
    return;
  EEMemo->InsertAtCaret(ObtainNodeIdentifier(selected.first()));
  // Hands the keyboard back to the editor, so typing can go on after the inserted name.
  editor->setFocus();
}

// A press on a node followed by a move of 10 pixels drags the node's identifier.
bool TColumnListFrame::eventFilter(QObject* watched, QEvent* event)
{
  QTreeView* tree = vtColumnList->VTree;
  if (watched != tree->viewport())
    return QFrame::eventFilter(watched, event);
  if (event->type() == QEvent::MouseButtonPress) {
    auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() == Qt::LeftButton) {
      FVtColumnListVTreeDragPoint = press->position().toPoint();
      // Remembers whether the press hit a node, so that a move begun on empty space does not drag
      // the selected one.
      IsNodeArea = tree->indexAt(FVtColumnListVTreeDragPoint).isValid();
    }
  } else if (event->type() == QEvent::MouseMove && IsNodeArea && FVtColumnListVTreeDragPoint.x() >= 0) {
    const QPoint moved = static_cast<QMouseEvent*>(event)->position().toPoint() - FVtColumnListVTreeDragPoint;
    // Scales with the screen: 10 pixels at 96 dpi, 15 at 144 dpi.
    const int distance = 10 * logicalDpiX() / 96;
    if (std::abs(moved.x()) >= distance || std::abs(moved.y()) >= distance) {
      const QModelIndexList selected = tree->selectionModel()->selectedIndexes();
      // The negative point marks the drag as started and fails the test above, so further moves
      // start no second one before the next left press.
      FVtColumnListVTreeDragPoint = QPoint(-1, -1);
      if (!selected.isEmpty()) {
        FDropSource->Text = ObtainNodeIdentifier(selected.first());
        FDropSource->Execute(tree, Qt::CopyAction);
      }
      // The move is consumed even when nothing is selected, so the tree does not act on it as
      // well.
      return true;
    }
  }
  return QFrame::eventFilter(watched, event);
}

// The user info pointer carries the object type as a number and must not be dereferenced. The
// subject is compared with the awaited schema in SetFor, so reports about other schemas have no
// effect.
void TColumnListFrame::OnSchemaObjectListCached(void*, const QString&, TDeverirHandle subject, void* ccUserInfo, void*)
{
  switch (ObjectTypeToGroupName(TCMObjectType(reinterpret_cast<intptr_t>(ccUserInfo)))) {
  case gnTable:
    FEvents->SetFor(subject, &TListEvents::Tables);
    break;
  case gnView:
    FEvents->SetFor(subject, &TListEvents::Views);
    break;
  case gnMView:
    FEvents->SetFor(subject, &TListEvents::MViews);
    break;
  default:
    break;
  }
}
