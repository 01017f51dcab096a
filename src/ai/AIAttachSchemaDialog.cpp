/*
 * Shows clouds, projects, connections, databases and schemas as a lazily filled tree in which
 * schemas, tables and views can be checked for attaching. PrepareShow builds the tree from what
 * the core library already holds; expanding a node goes through OpenNode, which lists its children
 * on a worker and hands them back to SetNodeChildren in a queued call. FOpened and FLoading
 * remember by model index which nodes are filled or under way, so a node is not fetched twice at
 * once. Check marks travel down and up the tree in NodeChanged, and SelectedObjects reduces them
 * to a list of objects.
 */
#include "ai/AIAttachSchemaDialog.h"

#include "ai/AIChatRoutines.h"
#include "core/DeverirTheme.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/TextRoutines.h"
#include "engine/CCDeverir.h"
#include "forms/AskPasswordDialogForm.h"
#include "forms/VTFilterFrame.h"
#include "icons/ImageCollections.h"
#include "model/CMCatalogSchema.h"
#include "model/CMCloud.h"
#include "model/CMContext.h"
#include "model/CMDbObjects.h"
#include "model/CMProject.h"
#include "model/CMServer.h"
#include "model/GroupObjectLists.h"
#include "platform/DeverirRegistry.h"
#include "theme/TextHighlight.h"
#include "theme/ThemePalette.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The values start at 1 because KindOf answers 0 for a missing node or one without a kind, such as
// the invisible root.
enum TSchemaNodeKind { snkHolder = 1, snkGroup = 2, snkObject = 3 };
constexpr int SchemaNodeKindRole = Qt::UserRole + 1;
constexpr int SchemaNodeObjectRole = Qt::UserRole + 2;
constexpr int SchemaNodeGroupRole = Qt::UserRole + 3;
constexpr int SchemaNodeHasChildrenRole = Qt::UserRole + 4;
// The check state the node had when its last change was handled.
constexpr int SchemaNodeHandledCheckRole = Qt::UserRole + 5;
// The owner drawn in grey after the name of a project others shared with the user.
constexpr int SchemaNodeOwnerRole = TAIAssistantAttachSchemaDialog::OwnerRole;
// The frames must be this many consecutive images from OV_Loading_Indicator_01 on, since
// AnimateLoading adds the frame number to that index.
constexpr int SchemaLoadingFrames = 20;

// The object groups of a schema, in the order they are shown, with the kinds that have each.
struct TObjectGroup {
  const char* Label;
  int Image;
  TCMMiscInfoGroup Misc;
  uint32_t Kinds; // a mask of 1 << connection kind; 0: every kind
};
// FillSchemaNode tests Kinds against 1 << connection kind. Kind 3 gives 0x8, which is in both
// 0x307E and 0x200C, so all three groups appear; kind 7 gives 0x80, which is in neither, so only
// Tables remains. A group added here also needs its list chosen in FillSchemaNode, where an
// unnamed group falls through to materialized views.
const TObjectGroup SchemaObjectGroups[] = {
  {"Tables", ImageIndex16x16::OV_Table, TCMMiscInfoGroup::MiscTable, 0},
  {"Views", ImageIndex16x16::OV_View, TCMMiscInfoGroup::MiscView, 0x307E},
  {"Materialized Views", ImageIndex16x16::OV_Materialized_View, TCMMiscInfoGroup::MiscMaterializedView, 0x200C},
};

// Null for a group node, which stores no object. The number must come from a TCMBase pointer, not
// from one of a derived class, because the cast back does not adjust the address.
TCMBase* ObjectOf(const QStandardItem* node)
{
  return node ? reinterpret_cast<TCMBase*>(node->data(SchemaNodeObjectRole).value<quintptr>()) : nullptr;
}

int KindOf(const QStandardItem* node) { return node ? node->data(SchemaNodeKindRole).toInt() : 0; }

// Null when the handle yields no object, so callers test the result before they use it.
TCMBase* Fetched(TDeverirHandle handle)
{
  TCMBase* object = ObtainCMBase(handle, true);
  if (object)
    FetchPropertiesUnderReadAccess(object);
  return object;
}

QString DisplayNameOf(TCMBase* object)
{
  return object->FDisplayName_Cache.isEmpty() ? object->FName_Cache : object->FDisplayName_Cache;
}

// The sort is stable: objects that compare equal keep the order in which the core library listed
// them.
void SortSchemaObjects(QList<TCMBase*>& objects)
{
  std::stable_sort(objects.begin(), objects.end(),
                   [](TCMBase* a, TCMBase* b) { return TAIAssistantAttachSchemaDialog::CompareNodeObjects(a, b) < 0; });
}

// Rows of the tree: a project shared by others names its owner in grey after its name.
class TSchemaNodeDelegate : public TTextHighlightDelegate {
public:
  using TTextHighlightDelegate::TTextHighlightDelegate;

  // The base class paints the whole row first, and the owner is then drawn over the free space to
  // the right of the name. Rows without an owner end after the base painting.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    TTextHighlightDelegate::paint(painter, option, index);
    const QString owner = index.data(SchemaNodeOwnerRole).toString();
    if (owner.isEmpty())
      return;
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QWidget* view = option.widget;
    const QStyle* style = view ? view->style() : QApplication::style();
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, view);
    const QFontMetrics metrics(item.font);
    // The style draws the name inside a margin of the text's rectangle; the owner follows a blank.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    // With a text rectangle 200 wide, a margin of 3 and 120 for the name and its blank, used is
    // 123 and the owner is elided to 77. A name wider than the rectangle leaves a width of 0, not
    // a negative one.
    const int used = margin + metrics.horizontalAdvance(item.text + u' ');
    const bool selected = item.state & QStyle::State_Selected;
    // A grey that still reads on the tree; on a selected row the selection's own ink.
    const QColor grey = selected ? item.palette.color(QPalette::HighlightedText) : ThemeQColor(TThemeColor::ChatOwnerText);
    painter->save();
    painter->setFont(item.font);
    painter->setPen(grey);
    painter->drawText(text.adjusted(used, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      metrics.elidedText(owner, Qt::ElideRight, std::max(text.width() - used, 0)));
    painter->restore();
  }
};

// Connections, databases and schemas take their image from their opened state, so asking again
// after a fetch can give another picture than the one the node started with.
int ImageOf(TCMBase* object)
{
  if (auto* server = dynamic_cast<TCMServer*>(object))
    return server->ImageIndexOpened();
  if (auto* catalog = dynamic_cast<TCMCatalog*>(object))
    return catalog->GetImageIndexOpened();
  if (auto* schema = dynamic_cast<TCMSchema*>(object))
    return schema->ImageIndexOpened();
  return object->GetImageIndex();
}

// The core library's ask-password callback of connections, for the workers of the dialog.
uint8_t AskConnectionPassword(TDeverirHandle generalInfo, TDeverirHandle passwordInfos)
{
  return AskPasswordCallback(reinterpret_cast<PSTAskPasswordDialogGeneralInfo>(generalInfo), passwordInfos) ? 1 : 0;
}

// The order must match the arrays of boxes in LoadIncludeOptions and SaveIncludeOptions, which
// pair names and boxes by position.
const QString SchemaIncludeNames[] = {u"IncludeFieldTypes"_s, u"IncludeForeignKeys"_s, u"IncludePrimaryKeys"_s};

} // namespace

// Negative puts a before b. Two projects, or two connections, are first compared by the model's
// own rule; whatever is still equal falls back to a natural comparison of the shown names.
int TAIAssistantAttachSchemaDialog::CompareNodeObjects(TCMBase* a, TCMBase* b)
{
  int result = 0;
  if (dynamic_cast<TCMProject*>(a) && dynamic_cast<TCMProject*>(b)) {
    result = a->compareWith(b, loNone);
  } else {
    // Public clouds come first and projects last, with other objects between them: a public cloud
    // against a project gives -1 - 1 = -2, a connection against a project 0 - 1 = -1.
    const auto rank = [](TCMBase* object) {
      return dynamic_cast<TCMPublicCloud*>(object) ? -1 : dynamic_cast<TCMProject*>(object) ? 1 : 0;
    };
    result = rank(a) - rank(b);
    if (result == 0 && dynamic_cast<TCMServer*>(a) && dynamic_cast<TCMServer*>(b))
      result = a->compareWith(b, loNone);
  }
  return result != 0 ? result : CompareTextNatural(DisplayNameOf(a), DisplayNameOf(b));
}

// The tree's model: a node shows its expand button before its children are fetched.
class TAIAssistantAttachSchemaDialog::TModel : public QStandardItemModel {
public:
  using QStandardItemModel::QStandardItemModel;

  // Without this the view would offer no expand button on an unfilled node, and the expanded
  // signal that starts the fetch could not come from a click. SetNodeChildren clears the role,
  // after which the real rows decide, so a node that proved empty loses its button.
  bool hasChildren(const QModelIndex& parent) const override
  {
    if (parent.isValid() && parent.data(SchemaNodeHasChildrenRole).toBool())
      return true;
    return QStandardItemModel::hasChildren(parent);
  }
};

TAIAssistantAttachSchemaDialog::TAIAssistantAttachSchemaDialog(QWidget* owner, TCMContext* context)
    : TBaseForm(owner), FContext(context)
{
  setObjectName(u"AIAssistantAttachSchemaDialog"_s);
  setWindowTitle(u"Attach Schema"_s);
  resize(GetScaledValue(600), GetScaledValue(600));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(8);
  FPages = new QTabWidget(this);
  FPages->setObjectName(u"PageControl1"_s);
  FTree = new TVTFilterFrame;
  FTree->setObjectName(u"vtSchema"_s);
  FTree->SetAlwaysShowTextFilter(true);
  FTree->UseCustomFilter = true;
  FTree->beTextFilter->setPlaceholderText(u"Search"_s);
  FModel = new TModel(this);
  FTree->VTree->setModel(FModel);
  // Expanding a node fetches what it holds, once.
  connect(FTree->VTree, &QTreeView::expanded, this,
          [this](const QModelIndex& index) { OpenNode(FModel->itemFromIndex(index), true); });
  FTree->VTree->setHeaderHidden(true);
  FTree->VTree->setIndentation(18);
  FTree->VTree->SetEmptyListMessage(u"No opened schema"_s);
  FTree->VTree->SetNoNodeVisibleMessage(u"No items found"_s);
  FTree->VTree->SetEmptyMessageAlignCenter(true);
  FTree->VTree->SetEmptyMessageFontName(QApplication::font().family());
  FTree->VTree->SetEmptyMessageFontSize(10);
  FTree->VTree->SetEmptyMessageFontColor(QColor(0xAC, 0xAC, 0xAC));
  // The view does not take ownership of a delegate, so the tree is given as its parent. The
  // highlighted text is asked for through a function and thus follows the filter as it changes.
  FTree->VTree->setItemDelegate(new TSchemaNodeDelegate(
    [tree = FTree] { return TTextHighlight{tree->HighlightedText()}; }, FTree->VTree));
  // A group's label does not count as a hit once text is typed: searching for "tab" matches an
  // object whose name contains it, but not the "Tables" node itself.
  FTree->OnTextFilterQueryVisible = [this](TVTFilterFrame*, const QModelIndex& node, const QString& upper) {
    if (KindOf(FModel->itemFromIndex(node)) == snkGroup)
      return upper.isEmpty() ? tvfVisible : tvfNotVisible;
    return TVTFilterFrame::UpperAscii(node.data().toString()).contains(upper) ? tvfVisible : tvfNotVisible;
  };
  FPages->addTab(FTree, u"General"_s);
  auto* advanced = new QWidget;
  advanced->setObjectName(u"plAdvanced"_s);
  auto* options = new QVBoxLayout(advanced);
  options->setContentsMargins(8, 8, 8, 8);
  FFieldTypes = new QCheckBox(u"Include field types"_s, advanced);
  FFieldTypes->setObjectName(u"ckIncludeFieldTypes"_s);
  FForeignKeys = new QCheckBox(u"Include foreign keys"_s, advanced);
  FForeignKeys->setObjectName(u"ckIncludeForeignKeys"_s);
  FPrimaryKeys = new QCheckBox(u"Include primary keys"_s, advanced);
  FPrimaryKeys->setObjectName(u"ckIncludePrimaryKeys"_s);
  for (QCheckBox* box : {FFieldTypes, FForeignKeys, FPrimaryKeys}) {
    box->setMinimumHeight(28);
    options->addWidget(box);
  }
  options->addStretch(1);
  FPages->addTab(advanced, u"Advanced"_s);
  layout->addWidget(FPages, 1);
  FRemark = new QLabel(u"* Results may vary across different AI models"_s, this);
  FRemark->setObjectName(u"laRemark"_s);
  layout->addWidget(FRemark);
  FAttach = new QPushButton(u"Attach"_s, this);
  FAttach->setObjectName(u"btAttach"_s);
  FCancel = new QPushButton(u"Cancel"_s, this);
  FCancel->setObjectName(u"btCancel"_s);
  for (QPushButton* button : {FAttach, FCancel})
    button->setFixedSize(75, 25);
  FAttach->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(FAttach);
  buttons->addWidget(FCancel);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  // The include options are stored only on Attach; Cancel leaves the stored values as they were.
  connect(FAttach, &QPushButton::clicked, this, [this] {
    SaveIncludeOptions();
    accept();
  });
  connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Connected for the life of the model, so programmatic changes to a node arrive in NodeChanged
  // too, not just clicks of the user.
  connect(FModel, &QStandardItemModel::itemChanged, this, &TAIAssistantAttachSchemaDialog::NodeChanged);
  FLoadingTimer = new QTimer(this);
  FLoadingTimer->setInterval(40);
  connect(FLoadingTimer, &QTimer::timeout, this, &TAIAssistantAttachSchemaDialog::AnimateLoading);
}

TAIAssistantAttachSchemaDialog::~TAIAssistantAttachSchemaDialog() = default;

// The boxes are checked before the stored options are read, because LoadIncludeOptions changes
// only those boxes for which a value exists. The button starts disabled, as FillTree creates its
// nodes unchecked.
void TAIAssistantAttachSchemaDialog::PrepareShow()
{
  FPages->setCurrentIndex(0);
  FillTree();
  FAttach->setEnabled(false);
  for (QCheckBox* box : {FFieldTypes, FForeignKeys, FPrimaryKeys})
    box->setChecked(true);
  LoadIncludeOptions();
  // Once the dialog runs, the tree has the focus.
  QTimer::singleShot(0, FTree->VTree, [tree = FTree->VTree] { tree->setFocus(); });
}

// Rebuilds the tree from scratch. Clearing the model invalidates the indexes held in FOpened and
// FLoading, hence both are emptied with it; a worker still under way finds its index invalid and
// drops its result. Without a context the tree stays empty.
void TAIAssistantAttachSchemaDialog::FillTree()
{
  FModel->clear();
  FOpened.clear();
  FLoading.clear();
  if (!FContext)
    return;
  QList<TDeverirHandle> clouds;
  TDeverirHandle local = 0;
  {
    // Only handles are gathered under the read access; the objects behind them are looked up after
    // it has been released.
    const TCMReadAccess access(*FContext);
    for (uint32_t i = 0; i < FContext->CloudsCount(); ++i)
      clouds.append(FContext->GetCloud(i));
    local = FContext->LocalProject();
  }
  QStandardItem* root = FModel->invisibleRootItem();
  // With a signed-in cloud, the clouds and the local project become top nodes. Without one, the
  // local project gets no node of its own and its children stand directly at the root.
  const bool hasCloud = FContext->getCloudLoggedInCount() > 0;
  if (hasCloud) {
    QList<TCMBase*> signedIn;
    for (const TDeverirHandle handle : clouds)
      if (auto* cloud = dynamic_cast<TCMCloud*>(ObtainCMBase(handle, false)); cloud && cloud->GetStatus() == ssOpened)
        signedIn.append(cloud);
    SortSchemaObjects(signedIn);
    for (TCMBase* cloud : std::as_const(signedIn)) {
      QStandardItem* node = AddHolderNode(root, cloud);
      node->setSizeHint(QSize(-1, 30));
      AddHolderChildren(node, static_cast<TCMCloud*>(cloud));
    }
  }
  auto* project = local ? dynamic_cast<TCMProject*>(ObtainCMBase(local, false)) : nullptr;
  if (!project && local)
    project = dynamic_cast<TCMProject*>(Fetched(local));
  if (project) {
    QStandardItem* projectNode = root;
    if (hasCloud) {
      projectNode = AddHolderNode(root, project);
      projectNode->setSizeHint(QSize(-1, 30));
    }
    AddHolderChildren(projectNode, project);
  }
  for (int row = 0; row < root->rowCount(); ++row)
    if (hasCloud)
      FTree->VTree->expand(root->child(row)->index());
  // Opens the second level too, except below the local project: its children can be connections,
  // and expanding one that is not open would make OpenNode start to connect.
  if (hasCloud)
    for (int row = 0; row < root->rowCount(); ++row)
      for (int child = 0; child < root->child(row)->rowCount(); ++child)
        if (ObjectOf(root->child(row)) != project)
          FTree->VTree->expand(root->child(row)->child(child)->index());
  if (FActiveHolderNode.isValid()) {
    auto* holder = dynamic_cast<TCMHolder*>(ObjectOf(FModel->itemFromIndex(FActiveHolderNode)));
    for (QModelIndex up = FActiveHolderNode.parent(); up.isValid(); up = up.parent())
      FTree->VTree->expand(up);
    // A holder that is not open is only scrolled to and made current, since expanding it would
    // send it through OpenNode and could start a connection merely by showing the dialog.
    if (holder && holder->GetStatus() == ssOpened)
      FTree->VTree->expand(FActiveHolderNode);
    FTree->VTree->scrollTo(FActiveHolderNode, QAbstractItemView::PositionAtCenter);
    FTree->VTree->setCurrentIndex(FActiveHolderNode);
  }
}

// Of the holders only a schema gets a check box, and it takes over the mark of its parent when
// that is fully checked. The node is completed before it is appended, so that its setup sends no
// itemChanged to NodeChanged.
QStandardItem* TAIAssistantAttachSchemaDialog::AddHolderNode(QStandardItem* parent, TCMBase* object)
{
  auto* node = new QStandardItem(DisplayNameOf(object));
  node->setEditable(false);
  node->setData(snkHolder, SchemaNodeKindRole);
  node->setData(QVariant::fromValue(reinterpret_cast<quintptr>(object)), SchemaNodeObjectRole);
  node->setData(true, SchemaNodeHasChildrenRole);
  if (auto* project = dynamic_cast<TCMProject*>(object);
      project && project->FCloudProjectIsSharedByOthers_Cache && !project->FCloudOwnerFullName_Cache.isEmpty())
    node->setData(u"("_s + project->FCloudOwnerFullName_Cache + u")"_s, SchemaNodeOwnerRole);
  if (ImageCollection16x16)
    node->setIcon(ImageCollection16x16->Icon(ImageOf(object), IsDarkTheme()));
  if (dynamic_cast<TCMSchema*>(object)) {
    node->setCheckable(true);
    node->setAutoTristate(false);
    node->setUserTristate(false);
    node->setCheckState(parent->checkState() == Qt::Checked ? Qt::Checked : Qt::Unchecked);
  }
  // A node has a valid index only once it belongs to the model, so the active holder can be noted
  // no earlier than here.
  parent->appendRow(node);
  if (object == FActiveHolder)
    FActiveHolderNode = node->index();
  return node;
}

// Fills a node from what the core library holds, without a worker. The handles are copied under
// the read access, then resolved, filtered by connection kind and type, and sorted; clouds that
// are not open are left out. It calls itself for the levels below.
void TAIAssistantAttachSchemaDialog::AddHolderChildren(QStandardItem* parent, TCMHolder* holder)
{
  QList<TDeverirHandle> handles;
  {
    const TCMReadAccess access(*holder);
    for (uint32_t i = 0; i < holder->getChildrenCount(); ++i)
      handles.append(holder->getChildAtIndex(i));
  }
  QList<TCMBase*> children;
  for (const TDeverirHandle handle : std::as_const(handles)) {
    TCMBase* child = Fetched(handle);
    if (!child || !CanAttachSchemaOfConnType(child->GetConnType()))
      continue;
    if (auto* cloud = dynamic_cast<TCMCloud*>(child); cloud && cloud->GetStatus() != ssOpened)
      continue;
    // Only what leads to schemas: clouds, projects, connections, databases, schemas.
    if (!dynamic_cast<TCMCloud*>(child) && !dynamic_cast<TCMProject*>(child) && !dynamic_cast<TCMServer*>(child) &&
        !dynamic_cast<TCMCatalog*>(child) && !dynamic_cast<TCMSchema*>(child))
      continue;
    children.append(child);
  }
  SortSchemaObjects(children);
  for (TCMBase* child : std::as_const(children)) {
    QStandardItem* node = AddHolderNode(parent, child);
    // Must come before the branches below, which look the node up in FOpened to decide whether to
    // go deeper.
    if (auto* childHolder = dynamic_cast<TCMHolder*>(child); childHolder && childHolder->GetStatus() == ssOpened)
      FOpened.insert(node->index());
    // Projects and databases are filled whether open or not, connections only when open. A
    // database that is not open stays out of FOpened, so expanding it still fetches its list, and
    // SetNodeChildren then replaces the rows added here.
    if (dynamic_cast<TCMProject*>(child) || dynamic_cast<TCMCatalog*>(child) ||
        (dynamic_cast<TCMServer*>(child) && FOpened.contains(node->index())))
      AddHolderChildren(node, static_cast<TCMHolder*>(child));
    else if (dynamic_cast<TCMSchema*>(child) && FOpened.contains(node->index()))
      FillSchemaNode(node);
  }
}

// Adds the group nodes that suit the schema's connection kind, and fills each one from the list in
// memory or starts its fetch. A schema that already has rows is left alone, so a second call adds
// no duplicates.
void TAIAssistantAttachSchemaDialog::FillSchemaNode(QStandardItem* node)
{
  auto* schema = dynamic_cast<TCMSchema*>(ObjectOf(node));
  if (!schema || node->rowCount() > 0)
    return;
  const uint32_t kind = 1u << schema->GetConnType();
  for (const TObjectGroup& group : SchemaObjectGroups) {
    if (group.Kinds && !(group.Kinds & kind))
      continue;
    auto* groupNode = new QStandardItem(QString::fromLatin1(group.Label));
    groupNode->setEditable(false);
    groupNode->setData(snkGroup, SchemaNodeKindRole);
    groupNode->setData(int(group.Misc), SchemaNodeGroupRole);
    groupNode->setData(true, SchemaNodeHasChildrenRole);
    groupNode->setCheckable(true);
    groupNode->setCheckState(node->checkState() == Qt::Checked ? Qt::Checked : Qt::Unchecked);
    if (ImageCollection16x16)
      groupNode->setIcon(ImageCollection16x16->Icon(group.Image, IsDarkTheme()));
    // The group must be in the tree before it is filled: OpenNode and SetNodeChildren work with
    // its index, and OpenNode finds the schema through its parent.
    node->appendRow(groupNode);
    // A list the core library already holds is shown; an empty one is fetched without expanding.
    QList<TCMBase*> objects;
    {
      const TCMReadAccess access(*schema);
      const TCMSchemaList list = group.Misc == TCMMiscInfoGroup::MiscTable  ? TCMSchemaList::Table
                                 : group.Misc == TCMMiscInfoGroup::MiscView ? TCMSchemaList::View
                                                                            : TCMSchemaList::MaterializedView;
      for (uint32_t i = 0; i < schema->getCount(list); ++i)
        if (const TDeverirHandle handle = schema->getAtIndex(list, i))
          objects.append(ObtainCMBase(handle, true));
    }
    // A handle may have yielded no object; those nulls have to go before the properties are
    // fetched and the names compared.
    objects.removeAll(nullptr);
    for (TCMBase* object : std::as_const(objects))
      FetchPropertiesUnderReadAccess(object);
    if (objects.isEmpty()) {
      // An empty list may mean that it has not been read yet, so it is asked for on a worker;
      // passing false keeps the group folded when the answer arrives.
      OpenNode(groupNode, false);
    } else {
      FOpened.insert(groupNode->index());
      SetNodeChildren(groupNode, objects, false);
    }
  }
  FOpened.insert(node->index());
}

// Fills a node on first need. A schema gets its groups at once; a connection, a database or a
// group is listed on a worker, with the loading picture shown meanwhile. Nodes that are loading or
// filled are skipped, as are clouds and projects, whose children FillTree has already added.
void TAIAssistantAttachSchemaDialog::OpenNode(QStandardItem* node, bool expand)
{
  if (!node || FLoading.contains(node->index()) || FOpened.contains(node->index()))
    return;
  TCMBase* object = ObjectOf(node);
  if (dynamic_cast<TCMSchema*>(object)) {
    FillSchemaNode(node);
    return;
  }
  TDeverirHandle holder = 0;
  TCMMiscInfoGroup group = TCMMiscInfoGroup::MiscSchema;
  TCMBase* owner = object;
  if (KindOf(node) == snkGroup) {
    // A group has no object of its own, so the schema above it is the holder whose list is asked
    // for.
    owner = ObjectOf(node->parent());
    group = TCMMiscInfoGroup(node->data(SchemaNodeGroupRole).toInt());
  } else if (dynamic_cast<TCMServer*>(object)) {
    // Where the connection kind has databases above schemas, its next level is the databases;
    // otherwise the schemas come directly below it.
    group = ConnTypeHasCatalogAndSchema(object->GetConnType()) ? TCMMiscInfoGroup::MiscCatalog
                                                               : TCMMiscInfoGroup::MiscSchema;
  } else if (!dynamic_cast<TCMCatalog*>(object)) {
    return;
  }
  if (!owner)
    return;
  holder = owner->CCHandle();
  const TDeverirHandle server = dynamic_cast<TCMServer*>(owner) ? holder : owner->GetCCServer();
  const bool isGroup = KindOf(node) == snkGroup;
  StartLoading(node);
  const uint32_t formID = FormID();
  // The worker gets an index and handles, not the node pointer: rows can be replaced while it
  // runs, and a persistent index follows its row or turns invalid when the row is gone.
  const QPersistentModelIndex index = node->index();
  // The worker only talks to the core library. Nodes and widgets are touched in the queued part
  // alone.
  DeverirThreadCenter->StartThread([this, formID, index, server, holder, group, isGroup, expand] {
    bool success = CCDeverir->beginUseConnection(server, true, AskConnectionPassword);
    TStringItems items;
    if (success) {
      const bool listed = CCDeverir->obtainMiscListForEnumGroup(holder, group, nullptr, true, false, &items);
      // A connection or database counts as opened once it could be used; a group once listed.
      success = listed || !isGroup;
    }
    CCDeverir->endUseConnection(server);
    DeverirThreadCenter->Queue([this, formID, index, success, items, expand] {
      // The form's ID is tested first, because this may already be destroyed and FModel must not
      // be read then. An invalid index means that the tree was refilled or the row removed in the
      // meantime.
      if (!IsFormIDAlive(formID) || !index.isValid())
        return;
      QStandardItem* node = FModel->itemFromIndex(index);
      StopLoading(node);
      // A failed node is not entered in FOpened, so expanding it again makes another attempt.
      if (!success)
        return;
      FOpened.insert(index);
      QList<TCMBase*> objects;
      for (const TStringItem& item : items)
        if (TCMBase* object = Fetched(TDeverirHandle(item.Object)))
          objects.append(object);
      SetNodeChildren(node, objects, expand);
    });
  });
}

// Replaces the node's rows with the given objects, sorted. Under a group they become plain
// checkable leaves; under a connection or database they become holder nodes, whose own children
// are fetched when they are expanded.
void TAIAssistantAttachSchemaDialog::SetNodeChildren(QStandardItem* node, const QList<TCMBase*>& objects, bool expand)
{
  node->removeRows(0, node->rowCount());
  node->setData(false, SchemaNodeHasChildrenRole);
  QList<TCMBase*> sorted = objects;
  SortSchemaObjects(sorted);
  const bool group = KindOf(node) == snkGroup;
  for (TCMBase* object : std::as_const(sorted)) {
    if (!group) {
      AddHolderNode(node, object);
      continue;
    }
    auto* child = new QStandardItem(DisplayNameOf(object));
    child->setEditable(false);
    child->setData(snkObject, SchemaNodeKindRole);
    child->setData(QVariant::fromValue(reinterpret_cast<quintptr>(object)), SchemaNodeObjectRole);
    child->setCheckable(true);
    // What arrives under a checked node arrives checked.
    child->setCheckState(node->checkState() == Qt::Checked ? Qt::Checked : Qt::Unchecked);
    if (ImageCollection16x16)
      child->setIcon(ImageCollection16x16->Icon(object->GetImageIndex(), IsDarkTheme()));
    node->appendRow(child);
  }
  if (expand)
    FTree->VTree->expand(node->index());
  // The new rows have not been through the filter yet, so a search in progress is applied again.
  if (!FTree->beTextFilter->text().isEmpty())
    FTree->beTextFilterChange();
}

// One timer serves all loading nodes. The first node gets its picture at once through the direct
// call; one that joins while the timer runs gets it at the next tick, within about 40 ms.
void TAIAssistantAttachSchemaDialog::StartLoading(QStandardItem* node)
{
  FLoading.insert(node->index());
  if (!FLoadingTimer->isActive()) {
    FLoadingFrame = 0;
    FLoadingTimer->start();
    AnimateLoading();
  }
}

// The picture is worked out anew, not restored from a saved one. A group has no object, so its
// image starts at -1 and is looked up in SchemaObjectGroups by the stored number.
void TAIAssistantAttachSchemaDialog::StopLoading(QStandardItem* node)
{
  if (FLoading.remove(node->index())) {
    TCMBase* object = ObjectOf(node);
    int image = object ? ImageOf(object) : -1;
    if (KindOf(node) == snkGroup)
      for (const TObjectGroup& group : SchemaObjectGroups)
        if (int(group.Misc) == node->data(SchemaNodeGroupRole).toInt())
          image = group.Image;
    if (ImageCollection16x16 && image >= 0)
      node->setIcon(ImageCollection16x16->Icon(image, IsDarkTheme()));
  }
  if (FLoading.isEmpty())
    FLoadingTimer->stop();
}

void TAIAssistantAttachSchemaDialog::AnimateLoading()
{
  ++FLoadingFrame;
  if (!ImageCollection16x16)
    return;
  // The remainder keeps the offset between 0 and 19: the first call shows offset 1, frame 19 shows
  // 19 and frame 20 starts over at 0. At 40 ms a frame, one round takes 800 ms.
  const QIcon frame = ImageCollection16x16->Icon(ImageIndex16x16::OV_Loading_Indicator_01 + FLoadingFrame % SchemaLoadingFrames,
                                                 IsDarkTheme());
  for (const QPersistentModelIndex& index : std::as_const(FLoading))
    if (QStandardItem* node = FModel->itemFromIndex(index))
      node->setIcon(frame);
}

// Carries a changed check mark to the nodes below and above. Each mark set on the way sends
// itemChanged and comes back in here; with FChecking set, such a nested call only records the new
// state and returns. The button is updated once, after the whole tree agrees.
void TAIAssistantAttachSchemaDialog::NodeChanged(QStandardItem* node)
{
  // Other changes of a node (its picture while it loads) leave the check marks alone.
  const QVariant handled = node->data(SchemaNodeHandledCheckRole);
  if (!node->isCheckable() || (handled.isValid() && handled.toInt() == node->checkState()))
    return;
  // This write sends itemChanged as well. The nested call finds the recorded state equal to the
  // current one and stops, which keeps it from recursing without end.
  node->setData(int(node->checkState()), SchemaNodeHandledCheckRole);
  if (FChecking)
    return;
  FChecking = true;
  // A partial mark sums up differing children, so pushing it down would wipe out their own marks.
  if (node->checkState() != Qt::PartiallyChecked)
    CheckDescendants(node, node->checkState());
  UpdateAncestors(node);
  FChecking = false;
  UpdateAttachButton();
}

void TAIAssistantAttachSchemaDialog::CheckDescendants(QStandardItem* node, Qt::CheckState state)
{
  for (int row = 0; row < node->rowCount(); ++row) {
    QStandardItem* child = node->child(row);
    if (!child->isCheckable())
      continue;
    child->setCheckState(state);
    CheckDescendants(child, state);
  }
}

// Goes from the nearest parent upwards, since each level is summed from the one below, and ends at
// the first node without a check box, such as the database or connection above a schema.
void TAIAssistantAttachSchemaDialog::UpdateAncestors(QStandardItem* node)
{
  for (QStandardItem* parent = node->parent(); parent && parent->isCheckable(); parent = parent->parent()) {
    int checked = 0, unchecked = 0;
    for (int row = 0; row < parent->rowCount(); ++row) {
      const Qt::CheckState state = parent->child(row)->checkState();
      checked += state == Qt::Checked;
      unchecked += state == Qt::Unchecked;
    }
    const int count = parent->rowCount();
    // With one of three tables checked, checked is 1 and unchecked 2, so Tables turns partial. A
    // partial child adds to neither count, so the schema above turns partial too. The count is at
    // least 1, because the parent holds the node that started the walk.
    parent->setCheckState(checked == count ? Qt::Checked : unchecked == count ? Qt::Unchecked : Qt::PartiallyChecked);
  }
}

void TAIAssistantAttachSchemaDialog::UpdateAttachButton()
{
  bool any = false;
  // A std::function, as the lambda has to call itself. Once any is true, neither the inner nor the
  // outer loops go on, so a mark that was found is not overwritten by a later row. Partial marks
  // do not count.
  const std::function<void(const QStandardItem*)> walk = [&](const QStandardItem* node) {
    for (int row = 0; row < node->rowCount() && !any; ++row) {
      const QStandardItem* child = node->child(row);
      any = child->isCheckable() && child->checkState() == Qt::Checked;
      walk(child);
    }
  };
  walk(FModel->invisibleRootItem());
  FAttach->setEnabled(any);
}

// Lists the checked objects in tree order. A checked schema gives one entry; a schema with only
// its Tables group checked, holding three tables, is partial itself and gives those three. A group
// has no object to add, so the walk passes through it to its rows.
QList<TCMBase*> TAIAssistantAttachSchemaDialog::SelectedObjects() const
{
  QList<TCMBase*> objects;
  const std::function<void(const QStandardItem*)> walk = [&](const QStandardItem* node) {
    for (int row = 0; row < node->rowCount(); ++row) {
      const QStandardItem* child = node->child(row);
      const bool checked = child->isCheckable() && child->checkState() == Qt::Checked;
      const int kind = KindOf(child);
      // A whole schema goes as one object, its tables and views not one by one.
      if (checked && kind != snkGroup) {
        objects.append(ObjectOf(child));
        continue;
      }
      walk(child);
    }
  };
  walk(FModel->invisibleRootItem());
  return objects;
}

bool TAIAssistantAttachSchemaDialog::IncludeFieldTypes() const { return FFieldTypes->isChecked(); }
bool TAIAssistantAttachSchemaDialog::IncludeForeignKeys() const { return FForeignKeys->isChecked(); }
bool TAIAssistantAttachSchemaDialog::IncludePrimaryKeys() const { return FPrimaryKeys->isChecked(); }

// A missing key or value leaves the box as PrepareShow set it, which is checked. A stored 0
// unchecks the box, and other numbers check it.
void TAIAssistantAttachSchemaDialog::LoadIncludeOptions()
{
  TDeverirRegistry registry;
  if (!registry.OpenKeyReadOnly(ObtainAIAssistantRegistryKey()))
    return;
  QCheckBox* boxes[] = {FFieldTypes, FForeignKeys, FPrimaryKeys};
  for (int i = 0; i < 3; ++i)
    if (const std::optional<uint32_t> stored = registry.ReadDword(SchemaIncludeNames[i]))
      boxes[i]->setChecked(*stored != 0);
}

// Writes 1 or 0 for each box. When the key cannot be opened nothing is stored, and the dialog
// still closes as accepted.
void TAIAssistantAttachSchemaDialog::SaveIncludeOptions()
{
  TDeverirRegistry registry;
  if (!registry.OpenKey(ObtainAIAssistantRegistryKey(), true))
    return;
  const QCheckBox* boxes[] = {FFieldTypes, FForeignKeys, FPrimaryKeys};
  for (int i = 0; i < 3; ++i)
    registry.WriteDword(SchemaIncludeNames[i], boxes[i]->isChecked() ? 1 : 0);
}

// Keys typed for the search or the tree must reach the filter frame before the dialog's own
// handling can act on them.
void TAIAssistantAttachSchemaDialog::keyPressEvent(QKeyEvent* event)
{
  if (!FTree->TakesDialogKey(event))
    TBaseForm::keyPressEvent(event);
}
