/*
 * Shows connections, groups, projects and clouds in one tree, with details of the current row
 * beside it and menus that act on it. Dialogs and questions go to the host, changes go to the
 * engine, and a notification then refills the tree; handles remembered meanwhile tell which row to
 * focus or rename. Cloud calls run on a worker while their row shows a turning icon. PrepareShow
 * has to run before the window is shown, and ShowClouds before PrepareShow, because the context
 * decides both what the tree holds and which notices are observed.
 */
#include "shell/ManageConnectionsForm.h"

#include "core/FormRoutines.h"
#include "shell/ManageConnectionsHost.h"

#include "core/DeverirTheme.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "icons/ImageCollections.h"
#include "model/CMCloud.h"
#include "model/CMContext.h"
#include "model/CMProject.h"
#include "model/CMServer.h"
#include "model/CMShownName.h"
#include "model/CMVirtualGroup.h"
#include "model/CONotificationCenter.h"
#include "model/ConnectionKinds.h"
#include "model/ConnectionTreeModel.h"
#include "theme/ThemePalette.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// PrepareShow registers this handler by its name as a string, so the entry here, the method and
// that string have to change together.
DEVERIR_NOTIFICATION_TABLE(TManageConnectionsForm, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TManageConnectionsForm, OnProjectObjectListFetched))

namespace {

constexpr int LocalProjectImage = 128; // OV_Connect

// A filter text keeps the connections whose name holds it in any letter case; projects and
// groups stay only as the parents of such connections.
class TConnectionNameFilter : public QSortFilterProxyModel {
public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

  void SetText(const QString& text)
  {
    // The proxy keeps its earlier verdicts until told otherwise; without invalidateFilter the rows
    // would still follow the old text.
    FText = text;
    invalidateFilter();
  }

protected:
  // Judges each row by itself and accepts connections alone; the recursive filtering turned on by
  // the form brings back their parents. A group named "test" that holds "alpha" and "beta"
  // therefore disappears for the text "test".
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override
  {
    const QString& text = FText;
    if (text.isEmpty())
      return true;
    // The cast is unchecked: this filter works on a TConnectionTreeModel and nothing else, which
    // the form's constructor sets as its source.
    auto* model = static_cast<TConnectionTreeModel*>(sourceModel());
    const QModelIndex index = model->index(sourceRow, 0, sourceParent);
    return dynamic_cast<TCMServer*>(model->ObjectAt(index)) &&
           index.data().toString().contains(text, Qt::CaseInsensitive);
  }

private:
  QString FText;
};

// The icons of the rows: the local project's own, a connection's opened picture, any other
// object's image (a cloud project's is the project picture).
class TConnectionTreeDelegate : public QStyledItemDelegate {
public:
  // Keeps a reference to the filter and calls back for the loading frame, so it must not be asked
  // to paint once the filter or the form behind the callback is gone.
  TConnectionTreeDelegate(const QSortFilterProxyModel& filter, std::function<int(TDeverirHandle)> loadingFrame,
                          QObject* parent)
      : QStyledItemDelegate(parent), FFilter(filter), FLoadingFrame(std::move(loadingFrame))
  {}

protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
  {
    QStyledItemDelegate::initStyleOption(option, index);
    auto* model = static_cast<TConnectionTreeModel*>(FFilter.sourceModel());
    TCMBase* object = model->ObjectAt(FFilter.mapToSource(index));
    if (!object || !ImageCollection16x16)
      return;
    int image = object->GetImageIndex();
    // A loading row's frame wins over its usual picture. Frame 3 picks the image three places
    // after OV_Loading_Indicator_01, so the frames have to lie next to one another in the
    // collection.
    if (const int frame = FLoadingFrame(object->FCCHandle); frame >= 0)
      image = ImageIndex16x16::OV_Loading_Indicator_01 + frame;
    else if (auto* server = dynamic_cast<TCMServer*>(object))
      image = server->ImageIndexOpened();
    else if (auto* project = dynamic_cast<TCMProject*>(object); project && project->FProjectType_Cache == ProjectTypeLocal)
      image = LocalProjectImage;
    // With an image index outside the collection the option stays as the base class filled it.
    if (image < 0 || image >= ImageCollection16x16->Count())
      return;
    option->icon = ImageCollection16x16->Icon(image, IsDarkTheme());
    // The style leaves room for an icon and draws it when this flag is set; setting the icon alone
    // is not enough.
    option->features |= QStyleOptionViewItem::HasDecoration;
    option->decorationSize = QSize(16, 16);
  }

private:
  const QSortFilterProxyModel& FFilter;
  std::function<int(TDeverirHandle)> FLoadingFrame;
};

// 20 frames at 40 ms each make one turn of the icon last 800 ms.
constexpr int LoadingFrames = 20;
constexpr int LoadingTickMs = 40;
// A drag held over a collapsed row this long opens it; near the edges the tree scrolls.
constexpr int DragExpandDelayMs = 1000;
constexpr int DragScrollMargin = 16;

QString ValueOrDashes(const QString& value) { return value.isEmpty() ? u"--"_s : value; }

// AddInfoPane writes captions through this function and InformationValue compares through it, so a
// lookup by caption matches what the label shows in the current language.
QString FieldLabel(const QString& caption) { return Translate(caption) + u':'; }

} // namespace

// Captions and Values run in parallel: entry n of both belongs to row n, and ShowPane indexes them
// together. The widgets are children of Panel, which is why plain pointers are enough here.
struct TManageConnectionsForm::TInfoPane {
  QWidget* Panel = nullptr;
  QLabel* Title = nullptr;
  QWidget* Separator = nullptr;
  QList<QLabel*> Captions;
  QList<QLabel*> Values;
};

// The build steps depend on their order. BuildMenus needs the actions from BuildActions and the
// button and tree from BuildLayout, and SetLocalization writes texts to what all three have made.
TManageConnectionsForm::TManageConnectionsForm(TManageConnectionsHost& host, TDeverirHandle project, QWidget* owner)
    : TBaseForm(owner), FHost(host), FProject(project), FModel(new TConnectionTreeModel(this)),
      FFilter(new TConnectionNameFilter(this))
{
  FModel->SetOrganizable(true);
  FFilter->setSourceModel(FModel);
  FFilter->setRecursiveFilteringEnabled(true);
  BuildLayout();
  BuildActions();
  BuildMenus();
  SetLocalization();
  connect(FModel, &TConnectionTreeModel::RenameRequested, this, &TManageConnectionsForm::RenameObject);
  connect(FModel, &TConnectionTreeModel::MoveRequested, this, &TManageConnectionsForm::MoveConnection);
  // The selection model exists once BuildLayout has set the view's model. Setting another model
  // later would bring a new selection model, and the panes would no longer follow the current row.
  connect(vtConns->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &TManageConnectionsForm::UpdateInformationPanes);
  connect(beTextFilter, &QLineEdit::textChanged, this, [this](const QString& text) {
    static_cast<TConnectionNameFilter*>(FFilter)->SetText(text);
    // Rows that return when the text changes come back collapsed, so matches inside groups would
    // stay out of sight without this.
    vtConns->expandAll();
  });
}

TManageConnectionsForm::~TManageConnectionsForm()
{
  // Ends the observation that PrepareShow began, so that no notice is delivered to a destroyed
  // window.
  if (CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
}

void TManageConnectionsForm::BuildLayout()
{
  setMinimumSize(680, 490);
  resize(680, 490);
  SetFitsScreenOnShow(true);
  setAutoFillBackground(true);
  auto* formLayout = NewColumnLayout(this);

  plMain = new QWidget(this);
  Splitter1 = new QSplitter(Qt::Horizontal, plMain);
  Splitter1->setChildrenCollapsible(false);
  auto* mainLayout = new QHBoxLayout(plMain);
  mainLayout->setContentsMargins(0, 0, 0, 0);
  mainLayout->addWidget(Splitter1);

  auto* plConnectionLeft = new QWidget(Splitter1);
  plConnectionLeft->setMinimumWidth(100);
  auto* leftLayout = new QVBoxLayout(plConnectionLeft);
  leftLayout->setContentsMargins(4, 4, 0, 4);
  beTextFilter = new QLineEdit(plConnectionLeft);
  beTextFilter->setObjectName(u"beTextFilter"_s);
  beTextFilter->setClearButtonEnabled(true);
  beTextFilter->installEventFilter(this);
  vtConns = new QTreeView(plConnectionLeft);
  vtConns->setObjectName(u"vtConns"_s);
  vtConns->setModel(FFilter);
  vtConns->setItemDelegate(new TConnectionTreeDelegate(
    *FFilter, [this](TDeverirHandle handle) { return LoadingFrameOf(handle); }, vtConns));
  vtConns->header()->hide();
  vtConns->setIndentation(14);
  // A click on the selected row or the platform's edit key renames in place. Double click is left
  // out because it opens the connection's dialog instead.
  vtConns->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
  vtConns->setDragDropMode(QAbstractItemView::DragDrop);
  vtConns->setDefaultDropAction(Qt::MoveAction);
  vtConns->setDropIndicatorShown(true);
  vtConns->setAutoScroll(true);
  vtConns->setAutoScrollMargin(DragScrollMargin);
  // Drag events reach the viewport while keys reach the view itself, so both get the event filter.
  vtConns->viewport()->installEventFilter(this);
  FExpandWait = new QTimer(this);
  FExpandWait->setSingleShot(true);
  FExpandWait->setInterval(DragExpandDelayMs);
  connect(FExpandWait, &QTimer::timeout, this, [this] {
    // The row is tested again when the wait ends, since it may have been removed or opened in the
    // meantime.
    if (FNodeWaitingExpand.isValid() && !vtConns->isExpanded(FNodeWaitingExpand))
      vtConns->expand(FNodeWaitingExpand);
    FNodeWaitingExpand = QPersistentModelIndex();
  });
  tiRefreshAnimate = new QTimer(this);
  tiRefreshAnimate->setInterval(LoadingTickMs);
  // One timer and one tick count serve all loading rows, so they turn in step, and just those rows
  // are repainted.
  connect(tiRefreshAnimate, &QTimer::timeout, this, [this] {
    ++FAnimateTicks;
    for (const TDeverirHandle handle : FLoadingAnimationNodes)
      RepaintRowOf(handle);
  });
  vtConns->setContextMenuPolicy(Qt::CustomContextMenu);
  vtConns->installEventFilter(this);
  leftLayout->addWidget(beTextFilter);
  leftLayout->addWidget(vtConns);
  connect(vtConns, &QTreeView::doubleClicked, this, [this] {
    if (!SelectedServerHandle())
      return;
    EditConnection();
    // EditConnection refills the tree, so the selection is read again: the window must not be
    // accepted with no connection for the caller to take.
    if (FDblClickApply && SelectedServerHandle())
      accept();
  });

  plConnectionRight = new QStackedWidget(Splitter1);
  // The order of the captions is a contract with UpdateInformationPanes, which passes its values
  // in the same order and relabels row 3, Host. Row 9, the UUID, is hidden for connections that
  // are not cloud objects.
  plConnInfo =
    &AddInfoPane(u"Connection Information"_s,
                 {u"Connection Type"_s, u"Connection Name"_s, u"Server Version"_s, u"Host"_s, u"Port"_s, u"User Name"_s,
                  u"Encoding"_s, u"SSH Host"_s, u"HTTP Tunnel URL"_s, u"Cloud Object UUID"_s});
  plProjectInfo =
    &AddInfoPane(u"Project Information"_s, {u"Project Name"_s, u"Project Owner"_s, u"Cloud Object UUID"_s});
  plVGroupInfo = &AddInfoPane(u"Virtual Group Information"_s, {u"Virtual Group Name"_s, u"Cloud Object UUID"_s});
  plCloudInfo = &AddInfoPane(u"Cloud Information"_s, {u"Cloud Name"_s, u"Host"_s, u"Port"_s});
  // The two widths add up to the window's initial 680. The stretch factor below gives extra width
  // to the details, so the tree keeps its size when the window grows.
  Splitter1->setSizes({258, 422});
  Splitter1->setStretchFactor(1, 1);

  plBottom = NewNamedPanel(this, u"plBottom"_s);
  plBottom->setFixedHeight(41);
  plBottom->setAutoFillBackground(true);
  // Stays out of the layout; ApplyTheme places it over the panel's top edge.
  PanelSeparator = new QWidget(plBottom);
  PanelSeparator->setAutoFillBackground(true);
  btNew = new QToolButton(plBottom);
  btNew->setPopupMode(QToolButton::MenuButtonPopup);
  btNew->setToolButtonStyle(Qt::ToolButtonTextOnly);
  btNew->setFixedWidth(160);
  laNewConnectionMessage = new QLabel(plBottom);
  laNewConnectionMessage->hide();
  btClose = new QPushButton(plBottom);
  auto* bottomLayout = new QHBoxLayout(plBottom);
  bottomLayout->setContentsMargins(8, 8, 8, 8);
  bottomLayout->addWidget(btNew);
  bottomLayout->addWidget(laNewConnectionMessage);
  bottomLayout->addStretch(1);
  bottomLayout->addWidget(btClose);
  connect(btClose, &QPushButton::clicked, this, &QDialog::reject);

  formLayout->addWidget(plMain, 1);
  formLayout->addWidget(plBottom);
}

// Rows are placed by hand rather than by a layout. FPanes owns the pane through a pointer, so the
// returned reference, which the form keeps in its own fields, stays valid when later panes make
// the list grow.
TManageConnectionsForm::TInfoPane& TManageConnectionsForm::AddInfoPane(const QString& title,
                                                                       const QStringList& captions)
{
  auto pane = std::make_unique<TInfoPane>();
  pane->Panel = new QWidget(plConnectionRight);
  pane->Title = new QLabel(Translate(title), pane->Panel);
  pane->Title->move(24, 24);
  QFont bold = pane->Title->font();
  bold.setBold(true);
  pane->Title->setFont(bold);
  pane->Title->adjustSize();
  pane->Separator = new QWidget(pane->Panel);
  pane->Separator->setAutoFillBackground(true);
  // Wider than the pane is expected to be; the panel clips the rest, and no resize handling is
  // needed.
  pane->Separator->setGeometry(8, 50, 2000, 1);
  for (int row = 0; row < captions.size(); ++row) {
    auto* caption = new QLabel(FieldLabel(captions[row]), pane->Panel);
    // The object name is the untranslated caption, so a row can be found whatever the language of
    // the window.
    caption->setObjectName(captions[row]);
    // Rows are 26 pixels apart below the separator: row 0 starts at 64, row 3 at 64 + 78 = 142.
    caption->setGeometry(24, 64 + 26 * row, 175, 20);
    auto* value = new QLabel(u"--"_s, pane->Panel);
    value->setGeometry(205, 64 + 26 * row, 400, 20);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pane->Captions.append(caption);
    pane->Values.append(value);
  }
  plConnectionRight->addWidget(pane->Panel);
  FPanes.push_back(std::move(pane));
  return *FPanes.back();
}

void TManageConnectionsForm::BuildActions()
{
  // Serves methods without arguments: it names the action, for lookup by object name, and binds
  // the method to its trigger.
  const auto action = [this](const char* name, void (TManageConnectionsForm::*run)()) {
    auto* result = new QAction(this);
    result->setObjectName(QString::fromLatin1(name));
    connect(result, &QAction::triggered, this, run);
    return result;
  };
  acNewConnection = action("acNewConnection", &TManageConnectionsForm::NewConnection);
  acEditConnection = action("acEditConnection", &TManageConnectionsForm::EditConnection);
  acDeleteConnection = action("acDeleteConnection", &TManageConnectionsForm::DeleteConnection);
  acDuplicateConnection = action("acDuplicateConnection", &TManageConnectionsForm::DuplicateConnection);
  // Refreshing asks a cloud to synchronise; the local project has none, so it stays disabled there.
  acRefreshConnections = new QAction(this);
  acRefreshConnections->setObjectName(u"acRefreshConnections"_s);
  acNewVirtualGroup = action("acNewVirtualGroup", &TManageConnectionsForm::NewVirtualGroup);
  acDeleteVirtualGroup = action("acDeleteVirtualGroup", &TManageConnectionsForm::DeleteVirtualGroup);
  acRenameVirtualGroup = action("acRenameVirtualGroup", &TManageConnectionsForm::RenameVirtualGroup);
  acExcludeFromVirtualGroup = action("acExcludeFromVirtualGroup", &TManageConnectionsForm::ExcludeFromVirtualGroup);
  connect(acRefreshConnections, &QAction::triggered, this, &TManageConnectionsForm::SyncCloudConnections);
  acNewProject = action("acNewProject", &TManageConnectionsForm::NewProject);
  acDeleteProject = new QAction(this);
  acDeleteProject->setObjectName(u"acDeleteProject"_s);
  // Deleting and quitting share one method and differ in its flag, which the helper above cannot
  // pass on.
  connect(acDeleteProject, &QAction::triggered, this, [this] { DeleteProject(false); });
  acQuitProject = new QAction(this);
  acQuitProject->setObjectName(u"acQuitProject"_s);
  connect(acQuitProject, &QAction::triggered, this, [this] { DeleteProject(true); });
}

void TManageConnectionsForm::BuildMenus()
{
  PopupRightClick = new QMenu(this);
  PopupRightClick->addActions({acNewConnection, acEditConnection, acDeleteConnection, acDuplicateConnection});
  PopupRightClick->addSeparator();
  PopupRightClick->addActions({acNewVirtualGroup, acDeleteVirtualGroup, acRenameVirtualGroup});
  // The submenus and the entries made here start without text; SetLocalization fills them in.
  miManageGroup = PopupRightClick->addMenu(QString());
  // This is an action of its own, because acNewVirtualGroup is hidden on a connection's row, which
  // is just where this submenu appears.
  miSubNewVirtualGroup = miManageGroup->addAction(QString(), this, &TManageConnectionsForm::NewVirtualGroup);
  miMoveTo = miManageGroup->addMenu(QString());
  miManageGroup->addAction(acExcludeFromVirtualGroup);
  PopupRightClick->addSeparator();
  PopupRightClick->addActions({acNewProject, acDeleteProject, acQuitProject});
  PopupRightClick->addSeparator();
  PopupRightClick->addAction(acRefreshConnections);
  // Visibility and enabling are worked out when the menu is about to open, so nothing has to keep
  // them current while the selection moves.
  connect(PopupRightClick, &QMenu::aboutToShow, this, &TManageConnectionsForm::UpdateRightClickMenu);
  // For a scrolling view Qt gives this point in viewport coordinates, so it has to be mapped from
  // the viewport.
  connect(vtConns, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& point) { PopupRightClick->popup(vtConns->viewport()->mapToGlobal(point)); });

  PopupNew = new QMenu(this);
  miPopupNewNewConnection = PopupNew->addAction(QString(), this, &TManageConnectionsForm::NewConnection);
  PopupNew->addSeparator();
  miPopupNewNewVirtualGroup = PopupNew->addAction(QString(), this, &TManageConnectionsForm::NewVirtualGroup);
  PopupNew->addSeparator();
  miPopupNewNewProject = PopupNew->addAction(QString(), this, &TManageConnectionsForm::NewProject);
  connect(PopupNew, &QMenu::aboutToShow, this, &TManageConnectionsForm::UpdateNewMenu);
  btNew->setMenu(PopupNew);
  // In this popup mode the arrow alone opens the menu; this makes the button's face open it as
  // well.
  connect(btNew, &QToolButton::clicked, btNew, &QToolButton::showMenu);
}

void TManageConnectionsForm::SetLocalization()
{
  beTextFilter->setPlaceholderText(Translate(u"Search"_s));
  btClose->setText(Translate(u"Close"_s));
  btNew->setText(Translate(u"New"_s));
  laNewConnectionMessage->setText(Translate(u"Please create a project before creating connections."_s));
  const auto caption = [](QAction* target, const QString& text, bool dots = false) {
    target->setText(Translate(text) + (dots ? u"..."_s : QString()));
  };
  caption(acNewConnection, u"New Connection"_s);
  caption(acEditConnection, u"Edit Connection"_s, true);
  caption(acDeleteConnection, u"Delete Connection"_s);
  caption(acDuplicateConnection, u"Duplicate Connection"_s, true);
  caption(acRefreshConnections, u"Refresh"_s);
  caption(acNewVirtualGroup, u"New Group"_s);
  caption(acDeleteVirtualGroup, u"Delete Group"_s);
  caption(acRenameVirtualGroup, u"Rename"_s);
  caption(acExcludeFromVirtualGroup, u"Exclude From Group"_s);
  caption(acNewProject, u"New Project"_s, true);
  caption(acDeleteProject, u"Delete Project"_s);
  caption(acQuitProject, u"Quit Project"_s);
  caption(miPopupNewNewProject, u"New Project"_s);
  caption(miSubNewVirtualGroup, u"New Group"_s);
  miManageGroup->setTitle(Translate(u"Manage Group"_s));
  miMoveTo->setTitle(Translate(u"Move To"_s));
  caption(miPopupNewNewConnection, u"New Connection"_s);
  caption(miPopupNewNewVirtualGroup, u"New Group"_s);
  // This also brings the connection pane to the front, so a new window starts there with dashes in
  // its rows.
  ClearInformationPanes();
}

// Can be called again for a window used before: it refills the tree, picks a row and renews the
// observers. The selection comes after the refill, because the row has to exist by then.
void TManageConnectionsForm::PrepareShow(TDeverirHandle handleToSelect, bool dblClickApply,
                                         bool editSelectedServerAfterShow)
{
  laNewConnectionMessage->hide();
  ReloadTree();
  vtConns->expandAll();
  FDblClickApply = dblClickApply;
  SelectNodeByHandle(handleToSelect);
  // SelectNodeByHandle does nothing for handle 0 or one that the tree lacks, so the first row is
  // taken when no row is current.
  if (!vtConns->currentIndex().isValid() && FFilter->rowCount() > 0)
    vtConns->setCurrentIndex(FFilter->index(0, 0));
  vtConns->scrollTo(vtConns->currentIndex());
  FEditSelectedServerAfterShow = editSelectedServerAfterShow;
  if (CONotificationCenter) {
    // Observers from an earlier call go first; otherwise a second PrepareShow would register the
    // window twice and each notice would refill the tree twice.
    CONotificationCenter->removeAllObserver(this);
    // For a single project the notice is tied to its handle. With a context 0 is passed instead,
    // as the tree then spans several projects.
    CONotificationCenter->addObserver(this, this, u"OnProjectObjectListFetched"_s, u"ProjectObjectListFetched"_s,
                                      FContext ? 0 : FProject, nullptr);
    // With the clouds, any list of theirs and any sign-in or sign-out changes the tree.
    if (FContext)
      for (const QString& notice : {u"CloudObjectListFetched"_s, u"QwsSignedIn"_s, u"QwsSignedOut"_s,
                                    u"QwsSignInExpired"_s})
        CONotificationCenter->addObserver(this, this, u"OnProjectObjectListFetched"_s, notice, 0, nullptr);
  }
}

// Stores the pointer without touching the tree, which follows at the next refill. The context has
// to live as long as the window may refill.
void TManageConnectionsForm::ShowClouds(TCMContext* context) { FContext = context; }

void TManageConnectionsForm::DoShow()
{
  // The flag is cleared as it is read, so showing the window again does not open the editor a
  // second time.
  if (!std::exchange(FEditSelectedServerAfterShow, false))
    return;
  // Queued, so that the window finishes showing before the editor opens over it.
  QMetaObject::invokeMethod(this, &TManageConnectionsForm::EditConnection, Qt::QueuedConnection);
}

void TManageConnectionsForm::OnProjectObjectListFetched(void*, const QString&, TDeverirHandle, void*, void*)
{
  // Any thread: the refresh runs on the window's thread, and not at all once the window is gone.
  QMetaObject::invokeMethod(
    this,
    [this] {
      // The refill comes first so that a new row exists before it is looked for, and the panes
      // come last so that they describe the row selected in the end.
      ReloadTree();
      ResolvePendingSelection();
      UpdateInformationPanes();
    },
    Qt::QueuedConnection);
}

void TManageConnectionsForm::ReloadTree()
{
  if (FContext)
    FModel->Refresh(*FContext, true, {});
  else
    FModel->Refresh(FProject, {});
}

void TManageConnectionsForm::ResolvePendingSelection()
{
  // Both handles are taken and cleared together, so a later refill cannot jump back to an old row.
  // A new group comes before a connection, since it opens an editor for its name.
  const TDeverirHandle group = std::exchange(FVGroupHandleToRename, 0);
  const TDeverirHandle server = std::exchange(FServerHandleToFocus, 0);
  if (group && FModel->IndexOf(group).isValid()) {
    SelectNodeByHandle(group);
    vtConns->edit(vtConns->currentIndex());
  } else if (server)
    SelectNodeByHandle(server);
}

// Does nothing when the handle is 0, is not in the model or is filtered out. Collapsed parents are
// opened first, as the row would otherwise stay out of sight.
void TManageConnectionsForm::SelectNodeByHandle(TDeverirHandle handle)
{
  const QModelIndex index = FFilter->mapFromSource(FModel->IndexOf(handle));
  if (!handle || !index.isValid())
    return;
  for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
    vtConns->expand(parent);
  vtConns->setCurrentIndex(index);
  vtConns->scrollTo(index);
  // PrepareShow calls this while the window may still be hidden; focus is taken when the tree is
  // on screen.
  if (vtConns->isVisible())
    vtConns->setFocus();
}

TCMBase* TManageConnectionsForm::SelectedObject() const
{
  // The view's index belongs to the filter, and the model can read it after mapping alone.
  return FModel->ObjectAt(FFilter->mapToSource(vtConns->currentIndex()));
}

// Gives null both when no row is current and when the row is of another kind, so callers test
// presence and kind in one step.
template <class T>
T* TManageConnectionsForm::Selected() const
{
  return dynamic_cast<T*>(SelectedObject());
}

TDeverirHandle TManageConnectionsForm::SelectedServerHandle() const
{
  auto* server = Selected<TCMServer>();
  return server ? server->FCCHandle : 0;
}

TDeverirHandle TManageConnectionsForm::SelectedProjectHandle() const
{
  TCMProject* project = FModel->ProjectOf(FFilter->mapToSource(vtConns->currentIndex()));
  // FProject stands in when the current row has no project above it or nothing is selected.
  return project ? project->FCCHandle : FProject;
}

TCMCloud* TManageConnectionsForm::SelectedCloud() const
{
  return FModel->CloudOf(FFilter->mapToSource(vtConns->currentIndex()));
}

TCMProject* TManageConnectionsForm::ProjectOfHandle(TDeverirHandle handle) const
{
  return FModel->ProjectOf(FModel->IndexOf(handle));
}

// On a group's row this is the group, on a connection's row the group it belongs to, and otherwise
// 0. NewConnection passes it on, so a connection started beside a grouped one is offered the same
// group.
TDeverirHandle TManageConnectionsForm::SelectedGroupHandle() const
{
  if (auto* group = Selected<TCMVirtualGroup>())
    return group->FCCHandle;
  auto* server = Selected<TCMServer>();
  return server ? server->FVirtualGroupHandle_Cache : 0;
}

// Both lists may be shorter than the pane: a missing value shows dashes and a missing flag shows
// the row. On three rows {true, false} hides the second and shows the third. Hidden rows leave
// their gap, as nothing moves the others up.
void TManageConnectionsForm::ShowPane(TInfoPane& pane, const QStringList& values, const QList<bool>& rowsShown)
{
  for (qsizetype row = 0; row < pane.Values.size(); ++row) {
    pane.Values[row]->setText(row < values.size() ? values[row] : u"--"_s);
    const bool shown = row >= rowsShown.size() || rowsShown[row];
    pane.Captions[row]->setVisible(shown);
    pane.Values[row]->setVisible(shown);
  }
  plConnectionRight->setCurrentWidget(pane.Panel);
}

void TManageConnectionsForm::ClearInformationPanes()
{
  for (const auto& pane : FPanes)
    for (QLabel* value : pane->Values)
      value->setText(u"--"_s);
  // No row is current here, so the UUID row is hidden just as it is for a local connection.
  ShowPane(*plConnInfo, {}, {true, true, true, true, true, true, true, true, true, false});
}

void TManageConnectionsForm::UpdateInformationPanes()
{
  laNewConnectionMessage->hide();
  TCMBase* object = SelectedObject();
  if (auto* server = dynamic_cast<TCMServer*>(object)) {
    const TCCConnType type = server->GetConnType();
    const bool odbc = type == ccODBC;
    const bool sqlite = type == ccSQLITE;
    const bool hostless = odbc || sqlite;
    // The pane is shared by all connections, so the caption is set on each visit; the previous one
    // may have been ODBC.
    plConnInfo->Captions[3]->setText(FieldLabel(odbc ? u"Data Source"_s : u"Host"_s));
    // ODBC shows its data source in the host's row and dashes for the port, but keeps the user
    // name. SQLite shows dashes for host, port and user name alike.
    const QString host = odbc     ? ValueOrDashes(server->FDataSourceName_Cache)
                         : sqlite ? u"--"_s
                                  : ValueOrDashes(server->FHostname_Cache);
    // The encoding is shown for MySQL and MariaDB; other kinds show dashes in that row.
    const bool encoded = type == ccMYSQL || type == ccMARIADB;
    ShowPane(*plConnInfo,
             {GetServiceProviderDisplayName(type, server->FServiceProvider_Cache, QString()),
              ValueOrDashes(server->FName_Cache), ValueOrDashes(server->FServerVersionStr_Cache), host,
              hostless ? u"--"_s : QString::number(server->FPort_Cache),
              sqlite ? u"--"_s : ValueOrDashes(server->FUsername_Cache),
              encoded ? ValueOrDashes(CodePageToDisplayText(server->FEncoding_Cache)) : u"--"_s,
              server->FUseSSH_Cache ? ValueOrDashes(server->FSSHHost_Cache) : u"--"_s,
              server->FUseHTTP_Cache ? ValueOrDashes(server->FHTTPURL_Cache) : u"--"_s,
              server->FIsCloudObject_Cache ? ValueOrDashes(server->FCloudObjectUUID_Cache) : u"--"_s},
             {true, true, true, true, true, true, true, true, true, server->FIsCloudObject_Cache});
  } else if (auto* project = dynamic_cast<TCMProject*>(object)) {
    const bool cloud = project->FProjectType_Cache == ProjectTypeCloud;
    ShowPane(*plProjectInfo,
             {project->FName_Cache, cloud ? ValueOrDashes(project->FCloudOwnerUserID_Cache) : u"--"_s,
              cloud ? ValueOrDashes(project->FCloudProjectUUID_Cache) : u"--"_s},
             {true, cloud, cloud});
  } else if (auto* group = dynamic_cast<TCMVirtualGroup*>(object)) {
    ShowPane(*plVGroupInfo,
             {ValueOrDashes(group->FName_Cache),
              group->FIsCloudObject_Cache ? ValueOrDashes(group->FCloudObjectUUID_Cache) : u"--"_s},
             {true, group->FIsCloudObject_Cache});
  } else if (auto* cloud = dynamic_cast<TCMCloud*>(object)) {
    // The public cloud's address is the service's own; an on-premises server shows where it runs.
    const bool onPremises = dynamic_cast<TCMPrivateCloud*>(cloud) != nullptr;
    plCloudInfo->Captions[0]->setText(FieldLabel(onPremises ? u"On-Prem Server Name"_s : u"Cloud Name"_s));
    ShowPane(*plCloudInfo, {ValueOrDashes(ShownName(*cloud)),
                            onPremises ? ValueOrDashes(cloud->FHost_Cache) : u"--"_s,
                            onPremises ? QString::number(cloud->FPort_Cache) : u"--"_s});
  } else
    ClearInformationPanes();
}

// Searches the pane in front for a visible row with this caption, giving an empty string when
// there is none. For an ODBC connection "Data Source" finds row 3 and "Host" finds nothing.
// isHidden also answers correctly while the window itself is not shown.
QString TManageConnectionsForm::InformationValue(const QString& caption) const
{
  for (const auto& pane : FPanes) {
    if (plConnectionRight->currentWidget() != pane->Panel)
      continue;
    for (qsizetype row = 0; row < pane->Captions.size(); ++row)
      if (pane->Captions[row]->text() == FieldLabel(caption) && !pane->Captions[row]->isHidden())
        return pane->Values[row]->text();
  }
  return QString();
}

QString TManageConnectionsForm::VisiblePaneTitle() const
{
  for (const auto& pane : FPanes)
    if (plConnectionRight->currentWidget() == pane->Panel)
      return pane->Title->text();
  return QString();
}

// Entries that do not suit the kind of row are hidden rather than greyed. With nothing selected
// just Refresh stays visible.
void TManageConnectionsForm::UpdateRightClickMenu()
{
  TCMBase* object = SelectedObject();
  auto* server = dynamic_cast<TCMServer*>(object);
  auto* project = dynamic_cast<TCMProject*>(object);
  const bool cloud = dynamic_cast<TCMCloud*>(object) != nullptr;
  const bool cloudProject = project && project->FProjectType_Cache == ProjectTypeCloud;
  const bool group = dynamic_cast<TCMVirtualGroup*>(object) != nullptr;
  const bool holder = project || group;
  acNewConnection->setVisible(object && !cloud);
  for (QAction* onConnection : {acEditConnection, acDeleteConnection, acDuplicateConnection})
    onConnection->setVisible(server != nullptr);
  acNewVirtualGroup->setVisible(holder);
  acDeleteVirtualGroup->setVisible(group);
  acRenameVirtualGroup->setVisible(group);
  miManageGroup->menuAction()->setVisible(server != nullptr);
  acNewProject->setVisible(cloud || cloudProject);
  acDeleteProject->setVisible(cloudProject);
  acQuitProject->setVisible(cloudProject && project->FCloudProjectIsSharedByOthers_Cache);
  acRefreshConnections->setVisible(true);
  // Refresh is greyed instead of hidden when no cloud lies above the row. The loop reaches the top
  // level alone: Move To and Exclude From Group sit in a submenu and are set further down.
  for (QAction* action : PopupRightClick->actions())
    action->setEnabled(action != acRefreshConnections || SelectedCloud());

  // Move To: the groups of the connection's project, the connection's own disabled.
  miMoveTo->clear();
  if (server) {
    // Groups are looked for among the project's direct children; connections found there are
    // passed over.
    const QModelIndex projectIndex = FModel->IndexOf(SelectedProjectHandle());
    for (int row = 0; row < FModel->rowCount(projectIndex); ++row) {
      auto* target = dynamic_cast<TCMVirtualGroup*>(FModel->ObjectAt(FModel->index(row, 0, projectIndex)));
      if (!target)
        continue;
      // The entry keeps handles, not objects, because the tree may be refilled between the menu's
      // opening and the click.
      const TDeverirHandle serverHandle = server->FCCHandle;
      const TDeverirHandle groupHandle = target->FCCHandle;
      QAction* item = miMoveTo->addAction(
        target->FName_Cache, this, [this, serverHandle, groupHandle] { MoveConnection(serverHandle, groupHandle); });
      item->setEnabled(groupHandle != server->FVirtualGroupHandle_Cache);
    }
  }
  // Off a connection's row, or in a project without groups, the submenu was left empty above and
  // is greyed.
  miMoveTo->menuAction()->setEnabled(!miMoveTo->isEmpty());
  acExcludeFromVirtualGroup->setEnabled(server && server->FVirtualGroupHandle_Cache);
}

void TManageConnectionsForm::UpdateNewMenu()
{
  // A project takes connections and groups whatever of it is selected (the local one when nothing
  // is); a cloud takes projects.
  TCMBase* object = SelectedObject();
  const bool cloud = dynamic_cast<TCMCloud*>(object) != nullptr;
  auto* project = dynamic_cast<TCMProject*>(object);
  miPopupNewNewConnection->setEnabled(!cloud);
  miPopupNewNewVirtualGroup->setEnabled(!cloud);
  miPopupNewNewProject->setEnabled(cloud || (project && project->FProjectType_Cache == ProjectTypeCloud));
}

// Brings the entries up to date without opening the menu, for callers that inspect or trigger
// them; on screen the menu does this itself when it is about to show.
QMenu* TManageConnectionsForm::PreparedRightClickMenu()
{
  UpdateRightClickMenu();
  return PopupRightClick;
}

QMenu* TManageConnectionsForm::PreparedNewMenu()
{
  UpdateNewMenu();
  return PopupNew;
}

void TManageConnectionsForm::NewConnection()
{
  // Tested first because SelectedProjectHandle falls back to FProject when a row has no project,
  // and the connection could end up there.
  if (dynamic_cast<TCMCloud*>(SelectedObject()))
    return;
  const TDeverirHandle server = FHost.NewConnection(this, SelectedProjectHandle(), SelectedGroupHandle());
  if (!server)
    return;
  // The refill may already have run while the host's dialog was open, and then the row can be
  // selected at once. Otherwise the handle waits for ResolvePendingSelection after the next
  // refill.
  if (FModel->IndexOf(server).isValid())
    SelectNodeByHandle(server);
  else
    FServerHandleToFocus = server;
}

void TManageConnectionsForm::EditConnection()
{
  auto* server = Selected<TCMServer>();
  if (!server || !FHost.EditConnection(this, server->FCCHandle))
    return;
  {
    // The cached values are fetched anew before the tree and the panes, which read them, are
    // filled again; otherwise they could show the settings from before the edit.
    const TCMReadAccess access(*server);
    server->fetchProperties();
  }
  ReloadTree();
  SelectNodeByHandle(server->FCCHandle);
  UpdateInformationPanes();
}

void TManageConnectionsForm::DuplicateConnection()
{
  auto* server = Selected<TCMServer>();
  if (!server)
    return;
  // Passes the connection's own group along, so the copy is asked for beside the original. The new
  // row is then focused now or after the next refill, as for a new connection.
  const TDeverirHandle copy = FHost.DuplicateConnection(this, server->FCCHandle, server->FVirtualGroupHandle_Cache);
  if (!copy)
    return;
  if (FModel->IndexOf(copy).isValid())
    SelectNodeByHandle(copy);
  else
    FServerHandleToFocus = copy;
}

bool TManageConnectionsForm::AskDelete(const TCMBase& object)
{
  QString question = Translate(u"Are you sure you want to delete \"%s\"?"_s).replace(u"%s"_s, object.FName_Cache);
  // The warning is added for cloud connections alone; a cloud group gets the plain question.
  if (object.FIsCloudObject_Cache && dynamic_cast<const TCMServer*>(&object))
    question += u"\r\n("_s +
                Translate(u"Warning: All queries and virtual groups under this connection will be removed from "
                          u"Deverir Cloud"_s) +
                u')';
  return FHost.ConfirmDelete(this, question);
}

void TManageConnectionsForm::ReportFailure(const QString& message) { FHost.ShowError(this, message); }

// The failure text arrives untranslated, with %1 for the name, and is translated here. After a
// successful deletion the row goes when the notification refills the tree.
template <class T>
void TManageConnectionsForm::DeleteSelected(const QString& failure)
{
  T* object = Selected<T>();
  if (!object || !AskDelete(*object))
    return;
  if (!CCDeverir->deleteObject(object->FCCHandle, false, 0))
    ReportFailure(Translate(failure).arg(object->FName_Cache));
}

void TManageConnectionsForm::DeleteConnection()
{
  DeleteSelected<TCMServer>(u"The connection \"%1\" could not be deleted."_s);
}

void TManageConnectionsForm::NewVirtualGroup()
{
  // As for a new connection, a cloud's row must not fall back to FProject.
  if (dynamic_cast<TCMCloud*>(SelectedObject()))
    return;
  const TDeverirHandle group = CCDeverir->addVirtualGroup(SelectedProjectHandle(), VirtualGroupServer);
  if (!group) {
    ReportFailure(Translate(u"The group could not be created."_s));
    return;
  }
  // The store's notification has usually been queued already: the group is edited once the
  // tree shows it.
  FVGroupHandleToRename = group;
}

void TManageConnectionsForm::DeleteVirtualGroup()
{
  DeleteSelected<TCMVirtualGroup>(u"The group \"%1\" could not be deleted."_s);
}

void TManageConnectionsForm::RenameVirtualGroup()
{
  // This just opens the editor in the row. The name typed there comes back through the model's
  // RenameRequested signal, and RenameObject passes it to the engine.
  if (Selected<TCMVirtualGroup>())
    vtConns->edit(vtConns->currentIndex());
}

void TManageConnectionsForm::ExcludeFromVirtualGroup()
{
  auto* server = Selected<TCMServer>();
  // Naming the project itself as the place is how MoveConnection is told to take a connection out
  // of its group. One that is in no group has nothing to leave.
  if (server && server->FVirtualGroupHandle_Cache)
    MoveConnection(server->FCCHandle, SelectedProjectHandle());
}

// The place is a project or a group. Dropped in another project the connection is copied, after a
// question; dropped on its own project it leaves its group; dropped on a group of its own project
// it joins that group.
void TManageConnectionsForm::MoveConnection(TDeverirHandle server, TDeverirHandle place)
{
  TCMProject* own = ProjectOfHandle(server);
  TCMProject* target = ProjectOfHandle(place);
  if (own && target && own != target) {
    CopyServer(server, place);
    return;
  }
  const bool done = target && place == target->FCCHandle ? CCDeverir->removeObjectFromVirtualGroup(server)
                                                         : CCDeverir->addObjectToVirtualGroup(server, place);
  // The row is still at its old place here, so it is focused after the refill that the change
  // brings.
  if (done)
    FServerHandleToFocus = server;
  else
    ReportFailure(Translate(u"The connection could not be moved."_s));
}

void TManageConnectionsForm::RenameObject(TDeverirHandle object, const QString& name)
{
  if (!CCDeverir->renameObject(object, name))
    ReportFailure(Translate(u"\"%1\" could not be renamed."_s).arg(name));
}

// Runs the call on a worker thread and done back in a queued step, with the row of the handle
// turning in between. The call must not touch widgets or model objects; handing it copied values
// keeps it free of them.
void TManageConnectionsForm::RunOnWorker(std::function<bool()> call,
                                         std::function<void(bool ok, const QString& message)> done,
                                         TDeverirHandle spinning)
{
  // Taken while the window surely exists: the pointer alone could not tell later whether the
  // window is still there.
  const uint32_t formID = FormID();
  StartLoadingAnimation(spinning);
  DeverirThreadCenter->StartThread([this, formID, spinning, call = std::move(call), done = std::move(done)] {
    const bool ok = call();
    // The last error is read right after the call and on the same thread, before anything else
    // done here could replace it.
    const QString message =
      ok ? QString() : CCDeverir->qwsRetrieveErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket());
    DeverirThreadCenter->Queue([this, formID, spinning, ok, message, done] {
      // The window may have been closed during the call, so nothing may use it before this test.
      // The engine's work stands, but done is not run.
      if (!IsFormIDAlive(formID))
        return;
      // The row stops before done runs, because done may open an error message, behind which the
      // icon would go on turning, or start the next call.
      StopLoadingAnimation(spinning);
      done(ok, message);
    });
  });
}

void TManageConnectionsForm::StartLoadingAnimation(TDeverirHandle handle)
{
  if (!handle)
    return;
  // A handle is added once per running call and StopLoadingAnimation removes one entry at a time,
  // so a row with two calls turns until the second has ended.
  FLoadingAnimationNodes.append(handle);
  // The count restarts when nothing was turning; resetting it at each start would make the rows
  // already turning jump back.
  if (!tiRefreshAnimate->isActive()) {
    FAnimateTicks = 0;
    tiRefreshAnimate->start();
  }
  RepaintRowOf(handle);
}

void TManageConnectionsForm::StopLoadingAnimation(TDeverirHandle handle)
{
  if (!handle || !FLoadingAnimationNodes.removeOne(handle))
    return;
  // The handle is off the list by now, so this repaint brings back the row's usual icon.
  RepaintRowOf(handle);
  if (FLoadingAnimationNodes.isEmpty())
    tiRefreshAnimate->stop();
}

// Gives -1 for a row that is not loading, which the delegate takes as a sign to draw the usual
// icon. At tick 23 a loading row shows frame 23 % 20 = 3.
int TManageConnectionsForm::LoadingFrameOf(TDeverirHandle handle) const
{
  return handle && FLoadingAnimationNodes.contains(handle) ? FAnimateTicks % LoadingFrames : -1;
}

bool TManageConnectionsForm::IsAnimating() const { return tiRefreshAnimate->isActive(); }

void TManageConnectionsForm::RepaintRowOf(TDeverirHandle handle)
{
  // A row that is filtered out or no longer in the tree maps to an invalid index and needs no
  // repaint.
  if (const QModelIndex row = FFilter->mapFromSource(FModel->IndexOf(handle)); row.isValid())
    vtConns->update(row);
}

// A failure is shown when the user asked for the refresh. Calls that follow a new, deleted or
// copied object pass false, so that a failed refresh does not look like a failure of the change
// itself.
void TManageConnectionsForm::ResyncCloud(TDeverirHandle cloud, bool report)
{
  RunOnWorker([cloud] { return CCDeverir->deverirSyncBigSync(cloud, true, false, false, nullptr); },
              [this, report](bool ok, const QString& message) {
                if (!ok && report)
                  ReportFailure(message);
              },
              cloud);
}

void TManageConnectionsForm::SyncCloudConnections()
{
  if (TCMCloud* cloud = SelectedCloud())
    ResyncCloud(cloud->FCCHandle, true);
}

void TManageConnectionsForm::NewProject()
{
  TCMCloud* cloud = SelectedCloud();
  if (cloud && FHost.NewProject(this, cloud->FCCHandle))
    ResyncCloud(cloud->FCCHandle, false);
}

void TManageConnectionsForm::DeleteProject(bool quit)
{
  auto* project = Selected<TCMProject>();
  TCMCloud* cloud = SelectedCloud();
  // The project's own row has to be selected; a connection inside it is not enough. Local projects
  // can be neither deleted nor quit here.
  if (!project || !cloud || project->FProjectType_Cache != ProjectTypeCloud)
    return;
  const QString question =
    quit ? Translate(u"Are you sure to quit the project?"_s)
         : Translate(u"Are you sure you want to delete \"%s\"?"_s).replace(u"%s"_s, project->FName_Cache);
  if (!FHost.ConfirmDelete(this, question))
    return;
  // Copied before the call starts, so the worker touches no model object and a refill in the
  // meantime does it no harm.
  const TDeverirHandle cloudHandle = cloud->FCCHandle;
  const QString uuid = project->FCloudProjectUUID_Cache;
  RunOnWorker(
    [cloudHandle, uuid, quit] {
      return quit ? CCDeverir->deverirSyncProjectQuit(cloudHandle, uuid, nullptr)
                  : CCDeverir->deverirSyncProjectDelete(cloudHandle, uuid, nullptr);
    },
    [this, cloudHandle](bool ok, const QString& message) {
      // Success starts a second worker call, which turns the cloud's row while the project list is
      // fetched again.
      if (ok)
        ResyncCloud(cloudHandle, false);
      else
        ReportFailure(message);
    },
    project->FCCHandle);
}

// The place may be a project or a group: the question names the place itself, while a cloud upload
// goes to the project that holds it.
void TManageConnectionsForm::CopyServer(TDeverirHandle server, TDeverirHandle place)
{
  TCMBase* source = FModel->ObjectAt(FModel->IndexOf(server));
  TCMBase* target = FModel->ObjectAt(FModel->IndexOf(place));
  TCMProject* project = ProjectOfHandle(place);
  if (!source || !target || !project)
    return;
  // The two names go in in turn, so that a "%s" in the first is not taken for the second.
  QString question = Translate(u"Are you sure you want to copy connection \"%s\" to project \"%s\"?"_s);
  // In the English text the first "%s" is at 42. A name such as "db%s" is 4 characters long, so
  // the second search starts at 46, behind the "%s" inside the name.
  const qsizetype first = question.indexOf(u"%s"_s);
  question.replace(first, 2, source->FName_Cache);
  question.replace(question.indexOf(u"%s"_s, first + source->FName_Cache.size()), 2, target->FName_Cache);
  bool includeSubObjects = true;
  if (!FHost.ConfirmCopy(this, question, includeSubObjects))
    return;
  // Copying into a local project goes through the engine alone and honours the choice about
  // sub-objects; the upload to a cloud project below does not take that choice.
  if (project->FProjectType_Cache != ProjectTypeCloud) {
    // The name is copied for the error message, as the source object should not be relied on once
    // the call has ended.
    RunOnWorker([server, place, includeSubObjects] { return CCDeverir->copyServer(server, place, false, includeSubObjects); },
                [this, name = source->FName_Cache](bool ok, const QString&) {
                  if (!ok)
                    ReportFailure(Translate(u"The connection \"%1\" could not be copied."_s).arg(name));
                },
                server);
    return;
  }
  // Into a cloud project the service takes the connection's settings (no secret); the project's
  // lists then show the copy.
  TCMCloud* cloud = FModel->CloudOf(FModel->IndexOf(place));
  if (!cloud)
    return;
  const TDeverirHandle cloudHandle = cloud->FCCHandle;
  const QString uuid = project->FCloudProjectUUID_Cache;
  RunOnWorker(
    [cloudHandle, uuid, server] {
      QString objectUuid;
      return CCDeverir->deverirSyncUploadConnectionToProject(cloudHandle, uuid, server, objectUuid);
    },
    [this, cloudHandle](bool ok, const QString& message) {
      if (ok)
        ResyncCloud(cloudHandle, false);
      else
        ReportFailure(message);
    },
    server);
}

// Held over another row the wait begins anew; a row that is open, or has nothing to open, waits
// for nothing.
void TManageConnectionsForm::DragHeldOver(const QPoint& point)
{
  const QModelIndex row = vtConns->indexAt(point);
  // Drag moves keep arriving while the pointer rests on one row. Returning here lets the running
  // wait go on; restarting it each time would keep the row from ever opening.
  if (row == FNodeWaitingExpand)
    return;
  FNodeWaitingExpand = QPersistentModelIndex();
  FExpandWait->stop();
  if (!row.isValid() || vtConns->isExpanded(row) || !vtConns->model()->hasChildren(row))
    return;
  FNodeWaitingExpand = row;
  FExpandWait->start();
}

// Watches three widgets: the tree's viewport for drags, the filter box for Escape, and the tree
// for its keys. Returning true consumes the key; the rest goes on to the base form.
bool TManageConnectionsForm::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == vtConns->viewport()) {
    if (event->type() == QEvent::DragMove)
      DragHeldOver(static_cast<QDragMoveEvent*>(event)->position().toPoint());
    else if (event->type() == QEvent::DragLeave || event->type() == QEvent::Drop) {
      // The drag has ended or left the tree, so a row must not open by itself a second later. The
      // event still goes on, so the view handles the drop.
      FNodeWaitingExpand = QPersistentModelIndex();
      FExpandWait->stop();
    }
    return TBaseForm::eventFilter(watched, event);
  }
  if (event->type() != QEvent::KeyPress)
    return TBaseForm::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  // Escape in the filter clears it instead of closing the window.
  if (watched == beTextFilter && key == Qt::Key_Escape && !beTextFilter->text().isEmpty()) {
    beTextFilter->clear();
    return true;
  }
  // An editor in place takes its own keys: only the tree's reach here.
  if (watched != vtConns)
    return TBaseForm::eventFilter(watched, event);
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && SelectedServerHandle()) {
    EditConnection();
    // Consuming the key keeps it from the dialog, where Enter could press a button and close the
    // window.
    return true;
  }
  if (key == Qt::Key_Delete && SelectedServerHandle()) {
    DeleteConnection();
    return true;
  }
  // Delete works on connections and groups; on a project or cloud the key goes on to the base
  // form, and projects are deleted through the menu.
  if (key == Qt::Key_Delete && Selected<TCMVirtualGroup>()) {
    DeleteVirtualGroup();
    return true;
  }
  return TBaseForm::eventFilter(watched, event);
}

void TManageConnectionsForm::ApplyTheme()
{
  TBaseForm::ApplyTheme();
  const QColor separator = ThemeQColor(TThemeColor::PanelSeparator);
  // The colour shows because these widgets fill their background by themselves, as set where they
  // are made; without that, a changed Window colour would not be painted.
  const auto paint = [](QWidget* widget, const QColor& colour) {
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, colour);
    widget->setPalette(colours);
  };
  for (const auto& pane : FPanes)
    paint(pane->Separator, separator);
  paint(PanelSeparator, separator);
  paint(plBottom, ThemeQColor(TThemeColor::Form));
  // Far wider than the panel, which clips it, so the line needs no adjusting when the window is
  // resized.
  PanelSeparator->setGeometry(0, 0, 4000, 1);
}
