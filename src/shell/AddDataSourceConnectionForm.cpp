/*
 * Runs the dialog that gives a charts workspace a new data source, adds connections to one it has,
 * or edits a connection there. PrepareShow takes the handles and fills the first page; Next leads
 * to the connection page or to the embedded file import wizard. OK, the connection dialog's Saved
 * and the wizard's finish then lead to FinishWithResult, which emits DataSourceAdded and accepts.
 * The engine's prepare, add and update calls go through RunWorker, which locks the controls until
 * they return. A prepared server or import session is held by handle until the workspace takes it
 * or closing the form cancels it.
 */
#include "shell/AddDataSourceConnectionForm.h"

#include "shell/CheckableConnectionsModel.h"
#include "shell/ConnectionPickerDelegate.h"
#include "shell/ConnectionEditorHost.h"
#include "shell/ListConnectionsForm.h"
#include "shell/VexmoreMainForm.h"

#include "core/DeverirThreadCenter.h"
#include "core/DeverirTheme.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "core/MessageBoxes.h"
#include "editor/ScriptQueryTextEditor.h"
#include "engine/CCDeverir.h"
#include "forms/FormPlacement.h"
#include "forms/ShownPageStack.h"
#include "icons/ImageCollections.h"
#include "import/ImportWizardFrame.h"
#include "model/CMChartsFileServer.h"
#include "model/CMCloud.h"
#include "model/CMContext.h"
#include "model/CMProject.h"
#include "model/CMServer.h"
#include "model/CMShownName.h"
#include "model/ConnectionKinds.h"
#include "model/ConnectionTreeModel.h"
#include "model/CONotificationCenter.h"
#include "theme/NotificationBar.h"
#include "theme/ThemePalette.h"
#include "widgets/WizardButtonBand.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTreeView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

// The handler names must stay the same as the strings PrepareShow passes to addObserver.
DEVERIR_NOTIFICATION_TABLE(TChartsAddDataSourceConnectionForm, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TChartsAddDataSourceConnectionForm, OnCloudObjectListFetched),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsAddDataSourceConnectionForm, OnProjectObjectListFetched))

namespace {

// Item data roles of the trees and lists on the first page. NodeTypeRole tells a connection kind
// (ntServer) from a vendor heading, and the code checks it before it reads ConnTypeRole or
// ServiceProviderRole, which a heading does not set.
constexpr int NodeTypeRole = Qt::UserRole + 1;
constexpr int ConnTypeRole = Qt::UserRole + 2;
constexpr int ServiceProviderRole = Qt::UserRole + 3;
constexpr int ServerHandleRole = Qt::UserRole + 4;
constexpr int ImportTypeRole = Qt::UserRole + 5;
constexpr int32_t MiscImportTypeList = 640;
constexpr int NewDataSourceImageIndex = 146;
constexpr int AddConnectionImageIndex = 128;
// One turn of the loading picture takes 20 frames of 40 ms, 800 ms in all.
constexpr int LoadingFrames = 20;
constexpr int LoadingTickMs = 40;

// The colon is added after translation, so the lookup key is the bare caption. InformationValue
// compares label texts built by this same function.
QString Colon(const QString& text) { return Translate(text) + u":"_s; }

// The kinds whose dialog offers to load another saved connection's settings.
bool OffersLoadSettings(TCCConnType type)
{
  return type == ccMYSQL || type == ccPGSQL || type == ccORA || type == ccSQLITE || type == ccMSSQL ||
         type == ccMARIADB || type == ccMONGODB || type == ccSNOWFLAKE;
}

QString DashesIfEmpty(const QString& value) { return value.isEmpty() ? u"--"_s : value; }

} // namespace

// One block of captions and values beside the list of connections. CaptionTexts, Captions and
// Values share their row numbers, and CaptionTexts keeps the untranslated keys so that
// SetLocalization can write the labels again. The widgets belong to their Qt parents; the struct
// just points at them.
struct TChartsAddDataSourceConnectionForm::TInfoPanel {
  QWidget* Panel = nullptr;
  QString TitleText;
  QLabel* Title = nullptr;
  QWidget* Separator = nullptr;
  QFormLayout* Rows = nullptr;
  QStringList CaptionTexts;
  QList<QLabel*> Captions;
  QList<QLabel*> Values;
};

TChartsAddDataSourceConnectionForm::TChartsAddDataSourceConnectionForm(TConnectionEditorFactory& editors,
                                                                       QWidget* owner)
    : TBaseForm(owner), FEditors(editors)
{
  // BuildLayout has to run before SetLocalization, which writes into the labels, category rows and
  // information panels made there.
  SetFitsScreenOnShow(true);
  BuildLayout();
  SetLocalization();
  // Placed once their captions are known: Next stands where the embedded import wizard has its own.
  PlaceWizardButtons(static_cast<QBoxLayout*>(plBottom->layout()),
                     {nullptr, btBack, btNext, nullptr, {btOK}, {btCancel}});
  resize(GetScaledValue(800), GetScaledValue(680));
  setMinimumSize(size());
}

// Both close calls do nothing when reject or closeEvent has run them already, because the handles
// they look at are zero by then.
TChartsAddDataSourceConnectionForm::~TChartsAddDataSourceConnectionForm()
{
  // The notification centre may be gone before the form at shutdown, hence the test. Observers go
  // first, so that no notification is sent to a form that is being taken down.
  if (CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
  CloseConnectionForm();
  CloseFileImport();
}

// Creates the widgets, the chain of models and the connections, without texts: SetLocalization
// fills those in. Nothing here reads the workspace, since its handles arrive later with
// PrepareShow.
void TChartsAddDataSourceConnectionForm::BuildLayout()
{
  auto* layout = new QVBoxLayout(this);
  plTop = new QWidget(this);
  auto* top = new QHBoxLayout(plTop);
  laDataSourceName = new QLabel(plTop);
  edDataSourceName = new QLineEdit(plTop);
  top->addWidget(laDataSourceName);
  top->addWidget(edDataSourceName, 1);
  layout->addWidget(plTop);

  // The pages scroll on a screen too small for them, keeping the buttons on it; only the page
  // shown counts, so a short page shows no scroll bar for a tall one behind it.
  plMain = new TShownPageStack(this);
  auto* mainScroll = new QScrollArea(this);
  mainScroll->setObjectName(u"sbMain"_s);
  mainScroll->setFrameShape(QFrame::NoFrame);
  mainScroll->setWidgetResizable(true);
  mainScroll->setWidget(plMain);
  layout->addWidget(mainScroll, 1);

  // The first page: categories on the left, the list of the chosen one on the right.
  plClient = new QWidget(plMain);
  auto* client = new QHBoxLayout(plClient);
  vtType = new QListWidget(plClient);
  vtType->setFixedWidth(GetScaledValue(300));
  // The categories read as headings: a larger type on rows 30 pixels high. The category shown is
  // marked in a selection colour of its own, which its text stands out from in either theme also
  // while the focus is in the list beside it.
  QFont categoryFont = vtType->font();
  categoryFont.setPointSize(12);
  vtType->setFont(categoryFont);
  BindThemeColor(vtType, QPalette::Highlight, TThemeColor::ConnectionCategorySelection);
  // A row's number is also its page index in plCategoryPages, as the currentRowChanged handler
  // below passes it straight on. The three pages must therefore be added in the order of
  // ctDatabase, ctImportFile and ctUsedServers.
  for (int row = 0; row < 3; ++row) {
    auto* item = new QListWidgetItem();
    item->setSizeHint(QSize(0, GetScaledValue(30)));
    vtType->addItem(item);
  }
  client->addWidget(vtType);
  plCategoryPages = new QStackedWidget(plClient);
  client->addWidget(plCategoryPages, 1);

  auto* serverTypes = new QWidget(plCategoryPages);
  auto* serverTypesLayout = new QVBoxLayout(serverTypes);
  laSelectConnectionType = new QLabel(serverTypes);
  edServerTypesFilter = new QLineEdit(serverTypes);
  edServerTypesFilter->setClearButtonEnabled(true);
  vtServerTypes = new QTreeWidget(serverTypes);
  vtServerTypes->setHeaderHidden(true);
  vtServerTypes->setIndentation(GetScaledValue(14));
  serverTypesLayout->addWidget(laSelectConnectionType);
  serverTypesLayout->addWidget(edServerTypesFilter);
  serverTypesLayout->addWidget(vtServerTypes, 1);
  plCategoryPages->addWidget(serverTypes);

  auto* importFile = new QWidget(plCategoryPages);
  auto* importFileLayout = new QVBoxLayout(importFile);
  laSelectFileFormat = new QLabel(importFile);
  vtImportFile = new QListWidget(importFile);
  importFileLayout->addWidget(laSelectFileFormat);
  importFileLayout->addWidget(vtImportFile, 1);
  connect(vtImportFile, &QListWidget::itemDoubleClicked, this, &TChartsAddDataSourceConnectionForm::Next);
  plCategoryPages->addWidget(importFile);

  auto* usedServers = new QWidget(plCategoryPages);
  auto* usedServersLayout = new QVBoxLayout(usedServers);
  laSelectExistingConnections = new QLabel(usedServers);
  vtUsedServers = new QTreeWidget(usedServers);
  vtUsedServers->setHeaderHidden(true);
  vtUsedServers->setRootIsDecorated(false);
  usedServersLayout->addWidget(laSelectExistingConnections);
  usedServersLayout->addWidget(vtUsedServers, 1);
  plCategoryPages->addWidget(usedServers);
  plMain->addWidget(plClient);

  // The connection page: saved connections to link, or the embedded connection dialog.
  plServers = new QWidget(plMain);
  auto* servers = new QVBoxLayout(plServers);
  auto* choice = new QHBoxLayout();
  rbLinkServer = new QRadioButton(plServers);
  rbNewServer = new QRadioButton(plServers);
  FServerChoice = new QButtonGroup(this);
  FServerChoice->addButton(rbLinkServer);
  FServerChoice->addButton(rbNewServer);
  rbLinkServer->setChecked(true);
  choice->addWidget(rbLinkServer);
  choice->addWidget(rbNewServer);
  choice->addStretch();
  servers->addLayout(choice);
  plLinkServers = new QWidget(plServers);
  auto* link = new QHBoxLayout(plLinkServers);
  auto* linkList = new QVBoxLayout();
  edLinkServersFilter = new QLineEdit(plLinkServers);
  edLinkServersFilter->setClearButtonEnabled(true);
  vtLinkServers = new QTreeView(plLinkServers);
  vtLinkServers->setHeaderHidden(true);
  // The view reads through three models: FLinkTree holds clouds, projects and connections,
  // FLinkChecks adds the check boxes, FLinkFilter applies the search text. An index from the view
  // needs one mapToSource to reach FLinkChecks and a second one to reach FLinkTree; an index of
  // the wrong model must not be passed on.
  FLinkTree = new TConnectionTreeModel(this);
  FLinkChecks = new TCheckableConnectionsModel(true, this);
  FLinkChecks->setSourceModel(FLinkTree);
  FLinkFilter = new QSortFilterProxyModel(this);
  FLinkFilter->setSourceModel(FLinkChecks);
  // Without recursive filtering a connection that matches the search would vanish together with
  // its project or cloud row whenever that row's own name does not match.
  FLinkFilter->setRecursiveFilteringEnabled(true);
  FLinkFilter->setFilterCaseSensitivity(Qt::CaseInsensitive);
  vtLinkServers->setItemDelegate(new TConnectionPickerDelegate(vtLinkServers));
  vtLinkServers->setModel(FLinkFilter);
  // Makes Qt emit customContextMenuRequested, which the handler below needs to decide whether the
  // Refresh menu opens.
  vtLinkServers->setContextMenuPolicy(Qt::CustomContextMenu);
  PopupLinkServers = new QMenu(vtLinkServers);
  PopupLinkServers->setObjectName(u"PopupLinkServers"_s);
  acLinkServersRefresh = PopupLinkServers->addAction(QString());
  acLinkServersRefresh->setObjectName(u"acLinkServersRefresh"_s);
  tiLinkServersLoadingAnimation = new QTimer(this);
  tiLinkServersLoadingAnimation->setInterval(LoadingTickMs);
  linkList->addWidget(edLinkServersFilter);
  linkList->addWidget(vtLinkServers, 1);
  link->addLayout(linkList, 1);
  plObjectInformation = new QWidget(plLinkServers);
  plObjectInformation->setFixedWidth(GetScaledValue(320));
  auto* information = new QVBoxLayout(plObjectInformation);
  information->setContentsMargins(0, 0, 0, 0);
  // UpdateObjectInformation hands over its values in this order and addresses captions by
  // position: row 3, the host, becomes the data source for ODBC, and row 9, the UUID, shows for
  // cloud objects. A caption added or moved here must be matched there and in
  // ClearObjectInformation.
  plConnectionInformation =
    &AddInfoPanel(u"Connection Information"_s,
                  {u"Connection Type"_s, u"Connection Name"_s, u"Server Version"_s, u"Host"_s, u"Port"_s,
                   u"User Name"_s, u"Encoding"_s, u"SSH Host"_s, u"HTTP Tunnel URL"_s, u"Cloud Object UUID"_s});
  plProjectInformation =
    &AddInfoPanel(u"Project Information"_s, {u"Project Name"_s, u"Project Owner"_s, u"Cloud Object UUID"_s});
  plCloudInformation = &AddInfoPanel(u"Cloud Information"_s, {u"On-Prem Server Name"_s, u"Host"_s, u"Port"_s});
  information->addStretch(1);
  link->addWidget(plObjectInformation);
  servers->addWidget(plLinkServers, 1);
  plImportServer = new QWidget(plServers);
  auto* importServer = new QVBoxLayout(plImportServer);
  importServer->setContentsMargins(0, 0, 0, 0);
  servers->addWidget(plImportServer, 1);
  FNotificationBar = new TNotificationBar(plServers);
  FNotificationBar->setObjectName(u"plNotificationBar"_s);
  FNotificationBar->SetStyle(nbsWarning);
  FNotificationBar->SetWordWrap(true);
  // The bar does not hide by its own choice: the dismissal is recorded first, then
  // ShowProjectBaseWarning sets the visibility from that state.
  FNotificationBar->OnDismiss = [this] {
    FProjectBaseWarning.Dismissed();
    ShowProjectBaseWarning();
  };
  FNotificationBar->hide();
  servers->addWidget(FNotificationBar);
  plMain->addWidget(plServers);

  plBottom = new QWidget(this);
  // The buttons take their places once their captions are known (the constructor).
  new QHBoxLayout(plBottom);
  btBack = new QPushButton(plBottom);
  btNext = new QPushButton(plBottom);
  btOK = new QPushButton(plBottom);
  btCancel = new QPushButton(plBottom);
  layout->addWidget(plBottom);

  // The row is -1 while the list has no current row; the page then stays as it is and just the
  // buttons are brought up to date.
  connect(vtType, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0)
      plCategoryPages->setCurrentIndex(row);
    UpdateButtons();
  });
  // Hides rows instead of removing them, so a selection and its data survive a search. A heading
  // stays when one of its children matches or its own text does; a kind outside the vendor groups
  // has no children and is judged by its text. An empty search text is contained in every string,
  // so clearing the field shows the whole tree again.
  connect(edServerTypesFilter, &QLineEdit::textChanged, this, [this](const QString& text) {
    for (int row = 0; row < vtServerTypes->topLevelItemCount(); ++row) {
      QTreeWidgetItem* top = vtServerTypes->topLevelItem(row);
      bool anyChild = false;
      for (int child = 0; child < top->childCount(); ++child) {
        const bool shown = top->child(child)->text(0).contains(text, Qt::CaseInsensitive);
        top->child(child)->setHidden(!shown);
        anyChild |= shown;
      }
      top->setHidden(!anyChild && !top->text(0).contains(text, Qt::CaseInsensitive));
    }
  });
  connect(edLinkServersFilter, &QLineEdit::textChanged, FLinkFilter, &QSortFilterProxyModel::setFilterFixedString);
  // A double click on a vendor heading must not move on, since a heading names no connection kind.
  connect(vtServerTypes, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    if (item->data(0, NodeTypeRole).toInt() == ntServer)
      Next();
  });
  // OK collects connections by their check state, so the row is checked before the call. Disabled
  // rows are connections that were handed to PrepareShow as already checked, and are passed over.
  connect(vtUsedServers, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    if (item->flags().testFlag(Qt::ItemIsEnabled)) {
      item->setCheckState(0, Qt::Checked);
      OK();
    }
  });
  // The selection model comes into being with setModel, so this connection has to stay after that
  // call. A later setModel would bring another selection model and leave the panel without
  // updates.
  connect(vtLinkServers->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { UpdateObjectInformation(); });
  // For a scroll area such as a tree view, Qt gives this position in the viewport's coordinates,
  // hence the mapping through viewport().
  connect(vtLinkServers, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (FHasLinkServersPopup)
      PopupLinkServers->popup(vtLinkServers->viewport()->mapToGlobal(at));
  });
  connect(acLinkServersRefresh, &QAction::triggered, this, &TChartsAddDataSourceConnectionForm::SyncCloudInLinkServersTree);
  connect(tiLinkServersLoadingAnimation, &QTimer::timeout, this,
          &TChartsAddDataSourceConnectionForm::LinkServersLoadingAnimationTick);
  // Rows a refresh brings show opened, as the filled tree does.
  connect(FLinkFilter, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first, int last) {
    for (int row = first; row <= last; ++row)
      vtLinkServers->expandRecursively(FLinkFilter->index(row, 0, parent));
  });
  // The index is mapped once, to FLinkChecks, which knows both the check state and which rows are
  // enabled. LinkedAtOnce is called before the check is set, because a dataChanged from setData
  // runs ChecksChanged on the same warning state.
  connect(vtLinkServers, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
    const QModelIndex at = FLinkFilter->mapToSource(index);
    if (!FLinkChecks->IsConnection(at) || !(FLinkChecks->flags(at) & Qt::ItemIsEnabled))
      return;
    FProjectBaseWarning.LinkedAtOnce();
    FLinkChecks->setData(at, Qt::Checked, Qt::CheckStateRole);
    OK();
  });
  // In the tree of every cloud, the first connection checked keeps the others to its project.
  connect(FLinkChecks, &TCheckableConnectionsModel::CheckedChanged, this, [this](TDeverirHandle server) {
    if (!FShowFullCloudConnectionsTree)
      return;
    // With none checked the limit is lifted by passing 0; with one checked that connection's
    // project becomes the limit. With two or more the limit was set by the first, so nothing is
    // done: going from one to two returns early and keeps the project.
    const qsizetype checked = FLinkChecks->Checked().size();
    if (checked > 1)
      return;
    const TCMProject* project = checked == 1 ? FLinkTree->ProjectOf(FLinkTree->IndexOf(server)) : nullptr;
    FLinkChecks->SetOnlyProject(project ? project->FCCHandle : 0);
  });
  // Qt sends an empty role list when any role may have changed, so that counts as a possible
  // change of checks. Other changes, such as an icon's, are skipped by the role test.
  connect(FLinkChecks, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
            if (!roles.isEmpty() && !roles.contains(Qt::CheckStateRole))
              return;
            FProjectBaseWarning.ChecksChanged(!FLinkChecks->Checked().isEmpty());
            ShowProjectBaseWarning();
          });
  // The signal is clicked, which comes from the user and not from setChecked. ShowServersPage and
  // PrepareConnectionForm set these buttons themselves, and toggled would call back into
  // ShowServersPage from there.
  connect(rbLinkServer, &QRadioButton::clicked, this, [this] { ShowServersPage(true); });
  connect(rbNewServer, &QRadioButton::clicked, this, [this] { ShowServersPage(true); });
  connect(btNext, &QPushButton::clicked, this, &TChartsAddDataSourceConnectionForm::Next);
  connect(btOK, &QPushButton::clicked, this, &TChartsAddDataSourceConnectionForm::OK);
  // Back changes the page and keeps the prepared server and its dialog. Next finds them again when
  // the same kind is chosen, with what was typed so far.
  connect(btBack, &QPushButton::clicked, this, [this] { ShowServersPage(false); });
  connect(btCancel, &QPushButton::clicked, this, &TChartsAddDataSourceConnectionForm::reject);
}

// Can run again on the same widgets, since the texts are looked up anew from their keys.
void TChartsAddDataSourceConnectionForm::SetLocalization()
{
  laDataSourceName->setText(Colon(u"Data Source Name"_s));
  vtType->item(ctDatabase)->setText(Translate(u"Database"_s));
  vtType->item(ctImportFile)->setText(Translate(u"File/ODBC"_s));
  vtType->item(ctUsedServers)->setText(Translate(u"Recent Connections"_s));
  laSelectConnectionType->setText(Colon(u"Select Connection Type"_s));
  laSelectFileFormat->setText(Colon(u"Select File Format"_s));
  laSelectExistingConnections->setText(Colon(u"Select Connections"_s));
  edServerTypesFilter->setPlaceholderText(Translate(u"Search"_s));
  edLinkServersFilter->setPlaceholderText(Translate(u"Search"_s));
  btNext->setText(Translate(u"Next"_s));
  btOK->setText(Translate(u"OK"_s));
  btCancel->setText(Translate(u"Cancel"_s));
  btBack->setText(Translate(u"Back"_s));
  rbLinkServer->setText(Translate(u"Use connection from project"_s));
  rbNewServer->setText(Translate(u"New connection in workspace"_s));
  acLinkServersRefresh->setText(Translate(u"Refresh"_s));
  // Captions that UpdateObjectInformation replaced for the picked object, such as Data Source in
  // place of Host, return to their defaults here.
  for (const auto& panel : FInfoPanels) {
    panel->Title->setText(Translate(panel->TitleText));
    for (qsizetype row = 0; row < panel->Captions.size(); ++row)
      panel->Captions[row]->setText(Colon(panel->CaptionTexts[row]));
  }
  // The values may belong to a caption that was just reset, so they go back to dashes with the
  // connection panel in front.
  ClearObjectInformation();
}

// Sets up the form for one of its tasks, before it is shown. A zero dataSource means a new data
// source; a dataSource without a server means adding connections; both together mean editing that
// server, which may be a database connection or an imported file. The connections in
// checkedServers show as checked and locked. A zero linkProject opens the list to the projects of
// every signed-in cloud.
void TChartsAddDataSourceConnectionForm::PrepareShow(TDeverirHandle workspaceDesignForm, TDeverirHandle workspace,
                                                     TDeverirHandle dataSource, TDeverirHandle server,
                                                     const QList<TDeverirHandle>& checkedServers,
                                                     TDeverirHandle linkProject)
{
  FWorkspaceDesignFormHandle = workspaceDesignForm;
  FWorkspaceHandle = workspace;
  FDataSourceHandle = dataSource;
  FServerHandle = server;
  FLinkProject = linkProject;
  FShowFullCloudConnectionsTree = !linkProject;
  FOldCheckedServersList.insert(checkedServers.begin(), checkedServers.end());
  if (CONotificationCenter) {
    // Removed before being added, so that a second PrepareShow does not leave the form registered
    // twice and refreshing twice per notification.
    CONotificationCenter->removeAllObserver(this);
    CONotificationCenter->addObserver(this, this, u"OnCloudObjectListFetched"_s, u"CloudObjectListFetched"_s, 0,
                                      nullptr);
    CONotificationCenter->addObserver(this, this, u"OnProjectObjectListFetched"_s, u"ProjectObjectListFetched"_s, 0,
                                      nullptr);
  }
  // Read before PrepareControls, whose UpdateTitle already needs the edited file's name and
  // whether a file is being edited.
  ReadEditedFileServer();
  PrepareControls();
  // A data source's connection is edited on the connection page straight away.
  if (IsEditingServer())
    PrepareConnectionForm();
  // Measured once the first page is filled: on a screen lower than the dialog it is as tall as that.
  FitHeightToLayoutOnLowScreen(this);
  // The file formats the workspace imports and, for a new data source, a name not yet taken.
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  // The worker gets copies of the handles and two shared results. It must not read the form's
  // fields, as the form can be closed while the engine answers; the shared pointers keep the
  // results alive in that case.
  const TDeverirHandle workspaceHandle = FWorkspaceHandle;
  const bool newSource = !FDataSourceHandle;
  auto name = std::make_shared<QString>();
  auto importTypes = std::make_shared<TStringItems>();
  RunWorker(
    [service, workspaceHandle, newSource, name, importTypes] {
      CCDeverir->obtainMiscList(workspaceHandle, MiscImportTypeList, nullptr, true, false, importTypes.get());
      // Asked for when a data source is being made; otherwise the name field is hidden and the
      // name stays empty.
      if (newSource)
        *name = CCDeverir->chartsWorkspaceFormObtainNewDataSourceName(service);
      return true;
    },
    [this, newSource, name, importTypes](bool) {
      // The formats have to be in the list before UpdateTitle and the loop below, as both look up
      // the edited file's type among its rows.
      FillImportFileTree(*importTypes);
      UpdateTitle();
      // A file connection is imported again from its file, on the file page straight away.
      if (FEditingFileServer) {
        // The category is chosen first, so that the wizard's way back leads to the file list with
        // the edited file's format selected.
        SelectCategory(ctImportFile);
        for (int row = 0; row < vtImportFile->count(); ++row)
          if (vtImportFile->item(row)->data(ImportTypeRole).toInt() == FEditedFileType)
            vtImportFile->setCurrentRow(row);
        PrepareForImportFile(FEditedFileType, FEditedSourceFile);
      }
      if (!newSource)
        return;
      // The suggestion is written and selected in one go, so that typing replaces it.
      edDataSourceName->setText(*name);
      FocusDataSourceName();
    });
}

// Puts the form into its first state. The trees are filled before a category is chosen, and the
// title comes last because it depends on the page shown.
void TChartsAddDataSourceConnectionForm::PrepareControls()
{
  // An existing data source already has its name, so the name field appears for a new one.
  plTop->setVisible(!FDataSourceHandle);
  FillServerTypesTree();
  FillUsedServersTree();
  vtType->setCurrentRow(ctDatabase);
  ShowServersPage(false);
  UpdateTitle();
}

// One row per import type in the core library's order; Text chosen when offered.
void TChartsAddDataSourceConnectionForm::FillImportFileTree(const TStringItems& importTypes)
{
  vtImportFile->clear();
  for (const TStringItem& type : importTypes) {
    auto* item = new QListWidgetItem(SmallCollectionIcon(GetFileTypeImageIndex(int32_t(type.Object))), type.Text, vtImportFile);
    item->setData(ImportTypeRole, qlonglong(type.Object));
    if (type.Object == ImportTypeText)
      vtImportFile->setCurrentItem(item);
  }
}

// Lists the kinds the product supports for a new BI connection: plain kinds at the top level with
// provider 0, then one heading per service vendor with its providers below. Kind and provider
// together identify a row, since one kind can appear under several providers.
void TChartsAddDataSourceConnectionForm::FillServerTypesTree()
{
  constexpr TCMAppFeatureConnUseCase useCase = AppFeatureConnUseCaseNewBIConnection;
  vtServerTypes->clear();
  const auto addServer = [this](QTreeWidgetItem* parent, TCCConnType type, int32_t provider) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(vtServerTypes);
    item->setText(0, GetServiceProviderDisplayName(type, provider, QString()));
    item->setIcon(0, SmallCollectionIcon(GetServerImageIndex(type, provider, true)));
    item->setData(0, NodeTypeRole, int(ntServer));
    item->setData(0, ConnTypeRole, int(type));
    item->setData(0, ServiceProviderRole, provider);
  };
  QList<TCCConnType> types = ObtainSupportedConnTypes(useCase);
  // Left out here even when the supported kinds include it.
  types.removeAll(ccDAMENG);
  for (const TCCConnType type : types)
    addServer(nullptr, type, 0);
  for (const TServiceVendor vendor : ObtainSupportedServiceVendors({}, useCase)) {
    auto* group = new QTreeWidgetItem(vtServerTypes);
    group->setText(0, GetServiceVendorName(vendor));
    group->setData(0, NodeTypeRole, int(ntServiceProvider));
    // The heading cannot be selected, though it can still be the current item;
    // SelectedServerTypeItem therefore checks the node type as well.
    group->setFlags(group->flags() & ~Qt::ItemIsSelectable);
    for (const TServiceProviderInfo& info : ObtainSupportedServiceProviders({}, {vendor}, useCase))
      addServer(group, info.ConnType, info.ServiceProvider);
  }
  // Gives Next a kind to work with when the user picks none.
  if (vtServerTypes->topLevelItemCount() > 0)
    vtServerTypes->setCurrentItem(vtServerTypes->topLevelItem(0));
}

// Lists the connections already in use in the workspace. Those the data source has from the start
// are checked and disabled, so they can be neither unchecked nor chosen by a double click, and
// ObtainCheckedServers(true) drops them again.
void TChartsAddDataSourceConnectionForm::FillUsedServersTree()
{
  vtUsedServers->clear();
  const std::vector<TCMServer*> servers = WorkspaceServersInUse(FWorkspaceDesignFormHandle);
  for (TCMServer* server : servers) {
    auto* item = new QTreeWidgetItem(vtUsedServers);
    item->setText(0, ShownName(*server));
    item->setIcon(0, SmallCollectionIcon(server->ImageIndexOpened()));
    item->setData(0, ServerHandleRole, QVariant::fromValue(server->FCCHandle));
    const bool old = FOldCheckedServersList.contains(server->FCCHandle);
    item->setCheckState(0, old ? Qt::Checked : Qt::Unchecked);
    if (old)
      item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
  }
  // With no connection in use the category is hidden, not removed: removing its row would break
  // the match between rows and pages.
  vtType->item(ctUsedServers)->setHidden(vtUsedServers->topLevelItemCount() == 0);
}

// Returns null for a vendor heading as well as for no current row, so a caller may read the kind
// and provider from what it gets.
QTreeWidgetItem* TChartsAddDataSourceConnectionForm::SelectedServerTypeItem() const
{
  QTreeWidgetItem* item = vtServerTypes->currentItem();
  return item && item->data(0, NodeTypeRole).toInt() == ntServer ? item : nullptr;
}

// Walks the nested rows too, and needs kind and provider to match. When nothing matches it returns
// false and leaves the current row alone.
bool TChartsAddDataSourceConnectionForm::SelectServerType(TCCConnType type, int32_t provider)
{
  for (QTreeWidgetItemIterator it(vtServerTypes); *it; ++it)
    if ((*it)->data(0, NodeTypeRole).toInt() == ntServer && (*it)->data(0, ConnTypeRole).toInt() == type &&
        (*it)->data(0, ServiceProviderRole).toInt() == provider) {
      vtServerTypes->setCurrentItem(*it);
      return true;
    }
  return false;
}

void TChartsAddDataSourceConnectionForm::SelectCategory(TCategory category) { vtType->setCurrentRow(category); }

// Derives the buttons from the page and category shown, so it has to be called after either
// changes. The first page offers Next for Database and File/ODBC and OK for Recent Connections;
// the connection page offers Back, and OK while the list of saved connections is the chosen half.
void TChartsAddDataSourceConnectionForm::UpdateButtons()
{
  const bool firstPage = plMain->currentWidget() == plClient;
  const int category = vtType->currentRow();
  btNext->setVisible(firstPage && (category == ctDatabase || category == ctImportFile));
  // isVisibleTo asks whether the list would show if its page did, so the answer is right even
  // before the window is on screen.
  btOK->setVisible((firstPage && category == ctUsedServers) || (!firstPage && plLinkServers->isVisibleTo(plServers)));
  btBack->setVisible(!firstPage);
  // The import wizard brings its own buttons.
  if (FImportFrame)
    plBottom->setVisible(plMain->currentWidget() != FImportFrame);
  btNext->setDefault(btNext->isVisible());
  btOK->setDefault(btOK->isVisible());
}

// Composes caption and icon from the task, the page and the kind in preparation. It has to run
// again once the kind is known or the page changes.
void TChartsAddDataSourceConnectionForm::UpdateTitle()
{
  // A data source's connection being edited: its name and its kind.
  if (FServerHandle && FDataSourceHandle) {
    QString kind;
    // Stays -1 while the kind is not known yet, and the window then keeps the icon it has.
    int image = -1;
    if (FEditingFileServer) {
      for (int row = 0; row < vtImportFile->count(); ++row)
        if (vtImportFile->item(row)->data(ImportTypeRole).toInt() == FEditedFileType)
          kind = vtImportFile->item(row)->text();
      image = GetFileTypeImageIndex(FEditedFileType);
    } else if (FPreparedConnType != ccUnknown) {
      kind = GetServiceProviderDisplayName(FPreparedConnType, FPreparedServiceProvider, QString());
      image = GetServerImageIndex(FPreparedConnType, FPreparedServiceProvider, true);
    }
    // For a connection named Sales of the kind MySQL this gives "Sales - Edit Connection (MySQL)";
    // until the kind is known the part in brackets is left off.
    setWindowTitle(FEditedServerName + u" - "_s + Translate(u"Edit Connection"_s) +
                   (kind.isEmpty() ? QString() : u" ("_s + kind + u")"_s));
    if (image >= 0)
      setWindowIcon(SmallCollectionIcon(image));
    // The wizard keeps its own copy of the caption, which would otherwise stay at the text from
    // before the kind was known.
    if (FImportFrame)
      FImportFrame->SetTitleCaption(windowTitle());
    return;
  }
  QString caption = Translate(FDataSourceHandle ? u"Add Connection"_s : u"New Data Source"_s);
  int image = FDataSourceHandle ? AddConnectionImageIndex : NewDataSourceImageIndex;
  // The kind is named on the connection page alone, as in "New Data Source (PostgreSQL)": on the
  // first page the user may still pick another. A new data source keeps its own icon, while an
  // added connection takes that of its kind.
  if (plMain->currentWidget() == plServers && FPreparedConnType != ccUnknown) {
    caption += u" ("_s + GetServiceProviderDisplayName(FPreparedConnType, FPreparedServiceProvider, QString()) + u")"_s;
    if (FDataSourceHandle)
      image = GetServerImageIndex(FPreparedConnType, FPreparedServiceProvider, true);
  }
  setWindowTitle(caption);
  setWindowIcon(SmallCollectionIcon(image));
}

// Brings the user back to the name, with its text selected for overwriting. It is called both for
// the first suggestion and after a name or an engine call was refused.
void TChartsAddDataSourceConnectionForm::FocusDataSourceName()
{
  if (!plTop->isVisible() && !isVisible())
    return;
  edDataSourceName->setFocus();
  edDataSourceName->selectAll();
}

// Calls nest: FBusy counts the workers under way, and the same counter makes Next and OK return
// early.
void TChartsAddDataSourceConnectionForm::DisableControls()
{
  ++FBusy;
  plTop->setEnabled(false);
  plMain->setEnabled(false);
  plBottom->setEnabled(false);
  setCursor(Qt::WaitCursor);
}

void TChartsAddDataSourceConnectionForm::EnableControls()
{
  // Controls come back when the last worker ends: with two running, the first return takes FBusy
  // from 2 to 1 and leaves them locked, the second takes it to 0 and goes on. A call at 0 does not
  // push the counter below zero.
  if (FBusy > 0 && --FBusy > 0)
    return;
  plTop->setEnabled(true);
  plMain->setEnabled(true);
  plBottom->setEnabled(true);
  unsetCursor();
}

// Runs work on another thread and hands its result to done, with the controls locked in between.
// Work must not touch the form or its widgets and should capture copies. If the form is gone when
// work ends, done is skipped and orphaned is called instead; pass one when work creates something
// that has to be released, and capture no form pointer in it.
void TChartsAddDataSourceConnectionForm::RunWorker(std::function<bool()> work, std::function<void(bool)> done,
                                                   std::function<void(bool)> orphaned)
{
  DisableControls();
  // The ID is taken while the form surely exists. The captured this pointer may dangle later, so
  // the queued part compares the ID before it uses the pointer.
  const uint32_t formID = FormID();
  DeverirThreadCenter->StartThread([formID, this, work = std::move(work), done = std::move(done),
                                    orphaned = std::move(orphaned)] {
    const bool result = work();
    DeverirThreadCenter->Queue([formID, this, result, done, orphaned] {
      if (!IsFormIDAlive(formID)) {
        if (orphaned)
          orphaned(result);
        return;
      }
      // Unlocked before done runs, because done may set the focus, which a disabled field does not
      // take, or start another worker, which locks the controls again.
      EnableControls();
      done(result);
    });
  });
}

// Leaves the first page, from the button or from a double click on a kind or a file format.
void TChartsAddDataSourceConnectionForm::Next()
{
  if (FBusy)
    return;
  // A new data source needs a free name before either way is taken. The check is skipped when the
  // form was opened for an existing data source.
  if (!FDataSourceHandle &&
      !CCDeverir->chartsWorkspaceFormIsDataSourceNameAvailable(FWorkspaceDesignFormHandle, edDataSourceName->text())) {
    FocusDataSourceName();
    return;
  }
  if (vtType->currentRow() == ctImportFile) {
    StartFileImport();
    return;
  }
  if (vtType->currentRow() != ctDatabase)
    return;
  QTreeWidgetItem* item = SelectedServerTypeItem();
  if (!item)
    return;
  const auto type = TCCConnType(item->data(0, ConnTypeRole).toInt());
  const int32_t provider = item->data(0, ServiceProviderRole).toInt();
  // Another kind cannot use the open dialog, so that one is closed and its prepared server
  // cancelled. With the same kind the dialog stays, and PrepareConnectionForm just shows it again.
  if (FConnectionForm && (type != FPreparedConnType || provider != FPreparedServiceProvider))
    CloseConnectionForm();
  FPreparedConnType = type;
  FPreparedServiceProvider = provider;
  PrepareConnectionForm();
}

// Shows the connection page for the kind in FPreparedConnType and FPreparedServiceProvider. The
// first time it also fills the list of saved connections and has the engine prepare a server for
// the new connection dialog. The page appears at once, with its controls locked, and the dialog is
// put in when the worker returns.
void TChartsAddDataSourceConnectionForm::PrepareConnectionForm()
{
  if (!FConnectionForm && !FImportServerHandle) {
    // The kind of an edited connection comes from the connection itself and must be read before
    // the list is filled and the values below are copied.
    if (IsEditingServer())
      ReadEditedServerKind();
    FillLinkServersTree(FPreparedConnType, FPreparedServiceProvider);
    rbLinkServer->setEnabled(true);
    const TDeverirHandle service = FWorkspaceDesignFormHandle;
    const TCCConnType type = FPreparedConnType;
    const int32_t provider = FPreparedServiceProvider;
    const TDeverirHandle edited = IsEditingServer() ? FServerHandle : 0;
    // Starts as the edited handle, or as 0 for the engine to fill in. The shared pointer carries
    // the new handle from the worker to the window's thread.
    auto server = std::make_shared<TDeverirHandle>(edited);
    RunWorker(
      [service, type, provider, server, edited] {
        if (edited)
          CCDeverir->chartsWorkspaceFormPrepareImportServer(service, edited);
        else
          CCDeverir->chartsWorkspaceFormPrepareImportServer(service, type, provider, *server);
        return *server != 0;
      },
      [this, server, type, provider, edited](bool prepared) {
        // The kind in the form is compared with the one the worker started from. A server prepared
        // for a kind that is no longer wanted is cancelled here, as no field holds its handle yet;
        // an edited one belongs to the data source and is left alone.
        if (!prepared || type != FPreparedConnType || provider != FPreparedServiceProvider) {
          if (prepared && !edited)
            CCDeverir->chartsWorkspaceFormCancelImportServer(FWorkspaceDesignFormHandle, *server);
          // With nothing prepared and nothing to link, the connection page would be empty, so the
          // form goes back to the choice of kinds.
          if (!prepared && FIsLinkServerListEmpty)
            ShowServersPage(false);
          return;
        }
        // FImportServerHandle stays 0 for an edited connection. CloseConnectionForm cancels
        // whatever that field holds, which must not be the data source's own connection.
        if (!edited)
          FImportServerHandle = *server;
        ShowConnectionEditor(*server, type, provider);
      });
  }
  // With nothing to link and no cloud behind the workspace, only a new connection is left. A cloud
  // project's workspace keeps the choice: its tree shows the project and fetches the cloud again.
  if (FIsLinkServerListEmpty && !HasCloudBehindWorkspace())
    rbLinkServer->setEnabled(false);
  // Linking is preferred when there is something to link. The worker started above has disabled
  // plMain, so isEnabled would be false for both buttons; isEnabledTo(plMain) leaves that lock out
  // and sees the button's own state.
  if (FIsLinkServerListEmpty)
    rbNewServer->setChecked(true);
  else if (rbLinkServer->isEnabledTo(plMain))
    rbLinkServer->setChecked(true);
  else
    rbNewServer->setChecked(true);
  ShowServersPage(true);
}

// True for a workspace tied to a cloud project, where an empty list may still fill up after a
// refresh.
bool TChartsAddDataSourceConnectionForm::HasCloudBehindWorkspace() const
{
  return !FShowFullCloudConnectionsTree && FLinkTree->CloudOf(FLinkTree->IndexOf(FLinkProject)) != nullptr;
}

// Finds out whether the edited connection is an imported file and remembers its name, type and
// source path for the title and the wizard. The object's class decides, and for anything else the
// flag is cleared and the other fields stay untouched.
void TChartsAddDataSourceConnectionForm::ReadEditedFileServer()
{
  auto* file = FServerHandle && FDataSourceHandle
                 ? dynamic_cast<TCMChartsFileServer*>(ObtainCMBase(FServerHandle, true))
                 : nullptr;
  FEditingFileServer = file != nullptr;
  if (!file)
    return;
  const TCMReadAccess access(*file);
  // Fetched first, since the lines below read the object's cached copies; the read access covers
  // the fetch and the reads together.
  file->fetchProperties();
  FEditedServerName = file->FName_Cache;
  FEditedFileType = file->FFileType_Cache;
  FEditedSourceFile = file->FSourceFile_Cache;
}

// Counterpart of ReadEditedFileServer for database connections. It overwrites the kind in
// preparation, which otherwise comes from the row picked in Next; if the handle names no server,
// the earlier values stand.
void TChartsAddDataSourceConnectionForm::ReadEditedServerKind()
{
  auto* server = dynamic_cast<TCMServer*>(ObtainCMBase(FServerHandle, true));
  if (!server)
    return;
  const TCMReadAccess access(*server);
  server->fetchProperties();
  FEditedServerName = server->FName_Cache;
  FPreparedConnType = server->GetConnType();
  FPreparedServiceProvider = server->GetServiceProvider();
}

// The dialog on the connection page; an edited connection offers no Back and no settings of
// another connection, since it stays the data source's own.
void TChartsAddDataSourceConnectionForm::ShowConnectionEditor(TDeverirHandle server, TCCConnType type,
                                                              int32_t provider)
{
  const bool editing = IsEditingServer();
  TConnectionEditorSetup setup;
  setup.ConnType = type;
  setup.ServiceProvider = provider;
  setup.Object = server;
  setup.ShowBack = !editing;
  setup.ShowLoadSettings = !editing && OffersLoadSettings(type);
  // CanSave captures copies of the handles and not the form, so the dialog can call it without
  // depending on the form's fields.
  const TDeverirHandle formService = FWorkspaceDesignFormHandle;
  const TDeverirHandle source = FDataSourceHandle;
  setup.CanSave = [formService, source](TDeverirHandle saved) {
    return CCDeverir->chartsWorkspaceFormValidateAndAssignImportServerUUID(formService, source, saved);
  };
  FConnectionForm = FEditors.CreateEditor(plImportServer, setup);
  // When no dialog can be made for the kind, the server prepared for it is cancelled and the
  // handle cleared, so that a later Next prepares afresh.
  if (!FConnectionForm) {
    if (FImportServerHandle)
      CCDeverir->chartsWorkspaceFormCancelImportServer(FWorkspaceDesignFormHandle, FImportServerHandle);
    FImportServerHandle = 0;
    return;
  }
  plImportServer->layout()->addWidget(FConnectionForm);
  connect(FConnectionForm, &TConnectionEditor::Saved, this, &TChartsAddDataSourceConnectionForm::FinishImportServer);
  connect(FConnectionForm, &TConnectionEditor::Cancelled, this,
          &TChartsAddDataSourceConnectionForm::ConnectionFormCancelled);
  connect(FConnectionForm, &TConnectionEditor::BackRequested, this, [this] { ShowServersPage(false); });
  connect(FConnectionForm, &TConnectionEditor::LoadSettingsRequested, this,
          &TChartsAddDataSourceConnectionForm::ImportFromDeverir);
  // Keeps the user on the page they are on, which may be the first one again, and brings
  // visibility, buttons and title up to date with the new dialog.
  ShowServersPage(plMain->currentWidget() == plServers);
  // The dialog comes once the wizard shows: the wizard stays inside the screen with it, its pages
  // scrolling where they do not fit.
  if (isVisible()) {
    // The layout is activated by hand because Qt would otherwise recompute it at a later event,
    // and the window would be fitted to the sizes from before the dialog was added.
    layout()->activate();
    FitWindowToScreen(this);
  }
}

// Fills the list from scratch for one kind, unlike RefreshLinkServersTree, which keeps the limit
// of the checked project. It also sets FIsLinkServerListEmpty, which PrepareConnectionForm reads
// right after.
void TChartsAddDataSourceConnectionForm::FillLinkServersTree(TCCConnType type, int32_t provider)
{
  // Stopped while the rows still exist, so the loading picture is taken off before the tree is
  // read anew.
  StopLinkServersAnimations();
  ReadLinkServers(type, provider);
  // The data source's present connections stay locked, and no project limits the choice until a
  // connection is checked.
  FLinkChecks->SetLocked(FOldCheckedServersList);
  FLinkChecks->SetOnlyProject(0);
  FIsLinkServerListEmpty = FLinkChecks->HasNoConnections();
  // Refresh asks a cloud; the local project's list has none behind it.
  FHasLinkServersPopup = FShowFullCloudConnectionsTree || !FLinkChecks->FlatRoot().isValid();
  // With a valid FlatRoot the view shows that row's children directly, without the row above them.
  // An invalid one maps to an invalid index, which makes the view show the whole tree.
  vtLinkServers->setRootIndex(FLinkFilter->mapFromSource(FLinkChecks->FlatRoot()));
  vtLinkServers->expandAll();
  FProjectBaseWarning.Filled(FShowFullCloudConnectionsTree, !FLinkChecks->Checked().isEmpty());
  ShowProjectBaseWarning();
  UpdateObjectInformation();
}

void TChartsAddDataSourceConnectionForm::ReadLinkServers(TCCConnType type, int32_t provider)
{
  TConnectionTreeModel::TFilter filter;
  filter.ShowVirtualGroups = false;
  filter.ConnType = type;
  filter.ServiceProvider = provider;
  // A workspace of a project links that project's connections; one of no project yet may link
  // those of any signed-in cloud's project, one project at a time.
  TCMContext* context = VexmoreMainForm() ? VexmoreMainForm()->CMContext() : nullptr;
  if (FShowFullCloudConnectionsTree && context) {
    FLinkTree->Refresh(*context, false, filter);
    // Projects go before clouds: a cloud whose two projects have no connection of this kind still
    // has two rows, and becomes empty once both are removed.
    FLinkTree->RemoveEmptyProjectNodes();
    FLinkTree->RemoveEmptyCloudNodes();
  } else {
    FLinkTree->RefreshUnderCloud(FLinkProject, filter);
  }
}

// True while the saved connections are what the user sees on the connection page. Refreshing,
// syncing and the loading picture all depend on it.
bool TChartsAddDataSourceConnectionForm::IsLinkServersListShown() const
{
  return plMain->currentWidget() == plServers && plLinkServers->isVisibleTo(plServers);
}

void TChartsAddDataSourceConnectionForm::OnCloudObjectListFetched(void*, const QString&, TDeverirHandle, void*, void*)
{
  // Any thread: the tree is read on the window's thread, and not at all once the window is gone.
  QMetaObject::invokeMethod(this, &TChartsAddDataSourceConnectionForm::RefreshLinkServersTree, Qt::QueuedConnection);
}

void TChartsAddDataSourceConnectionForm::OnProjectObjectListFetched(void*, const QString&, TDeverirHandle, void*,
                                                                    void*)
{
  QMetaObject::invokeMethod(this, &TChartsAddDataSourceConnectionForm::RefreshLinkServersTree, Qt::QueuedConnection);
}

// The rows that stay keep their checks; in the tree of every cloud the first connection checked
// still keeps the others to its project.
void TChartsAddDataSourceConnectionForm::RefreshLinkServersTree()
{
  // A notification that arrives while the list is hidden leaves the tree as it is.
  if (!IsLinkServersListShown())
    return;
  ReadLinkServers(FPreparedConnType, FPreparedServiceProvider);
  if (FShowFullCloudConnectionsTree) {
    const QList<TDeverirHandle> checked = FLinkChecks->Checked();
    // One checked connection is enough to find the project, since the limit keeps the others to
    // the same one. With none checked, 0 lifts the limit again.
    const TCMProject* project = checked.isEmpty() ? nullptr : FLinkTree->ProjectOf(FLinkTree->IndexOf(checked.first()));
    FLinkChecks->SetOnlyProject(project ? project->FCCHandle : 0);
  }
  // Connections may have come or gone with the refresh, so the flag that PrepareConnectionForm
  // goes by is set again.
  FIsLinkServerListEmpty = FLinkChecks->HasNoConnections();
  UpdateObjectInformation();
}

// Fetches again the cloud that holds the current row. This does not go through RunWorker, so the
// form stays usable during the sync and the turning row is the sign of progress.
void TChartsAddDataSourceConnectionForm::SyncCloudInLinkServersTree()
{
  if (!IsLinkServersListShown())
    return;
  // Two steps back through the filter and the check model. With no current row the index stays
  // invalid, no cloud is found and the call ends.
  const QModelIndex picked = FLinkChecks->mapToSource(FLinkFilter->mapToSource(vtLinkServers->currentIndex()));
  const TCMCloud* cloud = picked.isValid() ? FLinkTree->CloudOf(picked) : nullptr;
  if (!cloud)
    return;
  // The thread gets the handle and not the object, which may be replaced by the time the sync
  // ends.
  const TDeverirHandle handle = cloud->FCCHandle;
  StartNodeLoadingAnimation(handle);
  const uint32_t formID = FormID();
  DeverirThreadCenter->StartThread([this, formID, handle] {
    const bool synced = CCDeverir->deverirSyncBigSync(handle, true, false, false, nullptr);
    const QString message =
      synced ? QString() : CCDeverir->qwsRetrieveErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket());
    // What the cloud sent arrives through its lists' notifications.
    DeverirThreadCenter->Queue([this, formID, handle, message] {
      if (!IsFormIDAlive(formID))
        return;
      // The row stops turning before a message box can hold things up.
      StopNodeLoadingAnimation(handle);
      if (!message.isEmpty())
        ShowErrorBox(message);
    });
  });
}

void TChartsAddDataSourceConnectionForm::StartNodeLoadingAnimation(TDeverirHandle node)
{
  // A node is listed once, because StopNodeLoadingAnimation removes one entry: a second one would
  // keep the row turning after its sync ended.
  if (!FLinkServersLoadingAnimationNodes.contains(node))
    FLinkServersLoadingAnimationNodes.append(node);
  // A further node joins the running timer and shows the current frame from the next tick on.
  if (tiLinkServersLoadingAnimation->isActive())
    return;
  FLinkServersLoadingTicks = 0;
  tiLinkServersLoadingAnimation->start();
  // Shows a first frame at once instead of 40 ms later; it is frame 1, as the tick counts up from
  // 0 before drawing.
  LinkServersLoadingAnimationTick();
}

void TChartsAddDataSourceConnectionForm::StopNodeLoadingAnimation(TDeverirHandle node)
{
  // The node is already gone from the list when the page was left during the sync and
  // StopLinkServersAnimations cleared it.
  if (!FLinkServersLoadingAnimationNodes.removeOne(node))
    return;
  // A frame of -1 stands for no loading picture.
  FLinkChecks->SetLoadingFrame(node, -1);
  if (FLinkServersLoadingAnimationNodes.isEmpty())
    tiLinkServersLoadingAnimation->stop();
}

void TChartsAddDataSourceConnectionForm::StopLinkServersAnimations()
{
  tiLinkServersLoadingAnimation->stop();
  // The list is emptied before the loop, which then works on its own copy.
  for (const TDeverirHandle node : std::exchange(FLinkServersLoadingAnimationNodes, {}))
    FLinkChecks->SetLoadingFrame(node, -1);
}

void TChartsAddDataSourceConnectionForm::LinkServersLoadingAnimationTick()
{
  ++FLinkServersLoadingTicks;
  // The tick count wraps into the frames 0 to 19: tick 19 gives frame 19, tick 20 gives frame 0
  // again.
  for (const TDeverirHandle node : std::as_const(FLinkServersLoadingAnimationNodes))
    FLinkChecks->SetLoadingFrame(node, FLinkServersLoadingTicks % LoadingFrames);
}

bool TChartsAddDataSourceConnectionForm::IsLinkServersAnimating() const
{
  return tiLinkServersLoadingAnimation->isActive();
}

// Visibility comes from FProjectBaseWarning alone, so code that changes that state calls this
// afterwards.
void TChartsAddDataSourceConnectionForm::ShowProjectBaseWarning()
{
  FNotificationBar->SetMessage(
    Translate(u"Workspace is project based, it is only allowed to use connections within the same project."_s));
  FNotificationBar->setVisible(FProjectBaseWarning.Visible());
}

// Switches between the first page and the connection page and settles what depends on it: which
// half shows, who supplies the buttons, the warning and the loading picture. It is safe to call
// again for the page already shown, and is used that way when the radio buttons are clicked or the
// dialog arrives.
void TChartsAddDataSourceConnectionForm::ShowServersPage(bool show)
{
  plMain->setCurrentWidget(show ? plServers : plClient);
  if (show) {
    // An edited connection can be neither swapped for a saved one nor linked, so the choice is
    // fixed before it is read below.
    if (IsEditingServer()) {
      rbNewServer->setChecked(true);
      rbLinkServer->setEnabled(false);
      rbNewServer->setEnabled(false);
    }
    const bool link = rbLinkServer->isChecked();
    if (link)
      FProjectBaseWarning.SwitchedToLinking();
    else
      FProjectBaseWarning.SwitchedToNewConnection();
    ShowProjectBaseWarning();
    plLinkServers->setVisible(link);
    plImportServer->setVisible(!link);
    // With a new connection the embedded dialog's own buttons act.
    plBottom->setVisible(link);
    // Picks the first row when none is current, so that the information panel has an object to
    // show. The row is taken below the view's root, which need not be the top of the model.
    const QModelIndex root = vtLinkServers->rootIndex();
    if (link && !vtLinkServers->currentIndex().isValid() && FLinkFilter->rowCount(root) > 0)
      vtLinkServers->setCurrentIndex(FLinkFilter->index(0, 0, root));
  } else {
    // The bottom buttons are shown again here because the new connection half hides them.
    FProjectBaseWarning.PageLeft();
    plBottom->setVisible(true);
  }
  // Rows turn only while the tree shows; the sync itself runs on.
  if (!IsLinkServersListShown())
    StopLinkServersAnimations();
  // Both read the page and the half shown, so they come after the changes above.
  UpdateButtons();
  UpdateTitle();
}

// Collects the checked connections of whichever list is on screen, and gives an empty list on
// other pages. With leaveOutOld the connections the data source already has are dropped: with A
// from before and A and B checked, true gives B, false gives A and B.
QList<TDeverirHandle> TChartsAddDataSourceConnectionForm::ObtainCheckedServers(bool leaveOutOld) const
{
  QList<TDeverirHandle> handles;
  if (plMain->currentWidget() == plServers && plLinkServers->isVisibleTo(plServers)) {
    handles = FLinkChecks->Checked();
  } else if (plMain->currentWidget() == plClient && vtType->currentRow() == ctUsedServers) {
    for (int row = 0; row < vtUsedServers->topLevelItemCount(); ++row)
      if (vtUsedServers->topLevelItem(row)->checkState(0) == Qt::Checked)
        handles.append(vtUsedServers->topLevelItem(row)->data(0, ServerHandleRole).value<TDeverirHandle>());
  }
  if (leaveOutOld)
    handles.removeIf([this](TDeverirHandle handle) { return FOldCheckedServersList.contains(handle); });
  return handles;
}

// Serves both lists, the saved connections and the recent ones. When adding to an existing data
// source the old connections do not count as a choice, so OK with just those checked reports that
// nothing is selected.
void TChartsAddDataSourceConnectionForm::OK()
{
  if (FBusy)
    return;
  // Nothing chosen makes no data source: say so and keep the dialog as it is.
  if (ObtainCheckedServers(FDataSourceHandle != 0).isEmpty()) {
    ShowErrorBox(Translate(u"Select at least one connection."_s));
    return;
  }
  if (FDataSourceHandle)
    AddLinkServerToDataSource();
  else
    AddDataSourceWithLinkServer();
}

void TChartsAddDataSourceConnectionForm::AddDataSourceWithLinkServer()
{
  // Next has checked the name too, but Recent Connections reaches this point without Next, and the
  // name field stays editable on the connection page.
  if (!FDataSourceHandle &&
      !CCDeverir->chartsWorkspaceFormIsDataSourceNameAvailable(FWorkspaceDesignFormHandle, edDataSourceName->text())) {
    FocusDataSourceName();
    return;
  }
  const QList<TDeverirHandle> servers = ObtainCheckedServers(false);
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const QString name = edDataSourceName->text();
  auto source = std::make_shared<TDeverirHandle>(0);
  RunWorker(
    [service, name, servers, source] {
      // The engine returns a diagram handle as well, which is not used here.
      TDeverirHandle diagram = 0;
      return CCDeverir->chartsWorkspaceFormAddDataSourceWithLinkServers(service, name, servers, *source, diagram);
    },
    [this, source](bool added) { FinishWithResult(added, *source); });
}

void TChartsAddDataSourceConnectionForm::AddLinkServerToDataSource()
{
  // Leaves out the connections the data source has already, so they are not handed over a second
  // time.
  const QList<TDeverirHandle> servers = ObtainCheckedServers(true);
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle source = FDataSourceHandle;
  RunWorker([service, source,
             servers] { return CCDeverir->chartsWorkspaceFormAddLinkServersToDataSource(service, source, servers); },
            [this, source](bool added) { FinishWithResult(added, source); });
}

// Common end of the ways to add or edit. On failure the dialog stays open with its input. On
// success the caller must have cleared the handles the workspace took, or CloseConnectionForm here
// would cancel the server just added.
void TChartsAddDataSourceConnectionForm::FinishWithResult(bool succeeded, TDeverirHandle dataSource)
{
  if (!succeeded) {
    FocusDataSourceName();
    return;
  }
  CloseConnectionForm();
  // Sent before accept, so that listeners learn the data source while the dialog is still open.
  emit DataSourceAdded(dataSource);
  accept();
}

// The workspace takes the imported server: into the data source the form was opened for, else
// into a new data source of the typed name. Taken reports that the workspace now holds it.
void TChartsAddDataSourceConnectionForm::AddImportedServer(TDeverirHandle server, std::function<void()> taken)
{
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle source = FDataSourceHandle;
  const QString name = edDataSourceName->text();
  // Starts as the form's data source and is overwritten when a new one is made, so the result
  // handler can report it the same way in both cases.
  auto added = std::make_shared<TDeverirHandle>(source);
  RunWorker(
    [service, source, server, name, added] {
      if (source)
        return CCDeverir->chartsWorkspaceFormAddImportServerToDataSource(service, source, server);
      TDeverirHandle diagram = 0;
      return CCDeverir->chartsWorkspaceFormAddDataSourceWithImportServer(service, name, server, *added, diagram);
    },
    [this, added, taken = std::move(taken)](bool succeeded) {
      // Has to come before FinishWithResult: taken clears the form's handle, and the clean-up
      // there cancels whatever handle is left.
      if (succeeded)
        taken();
      FinishWithResult(succeeded, *added);
    });
}

void TChartsAddDataSourceConnectionForm::FinishImportServer()
{
  // An edited connection is already part of the data source, so the engine applies the edit to it
  // and there is no prepared server to hand over.
  if (IsEditingServer()) {
    const TDeverirHandle service = FWorkspaceDesignFormHandle;
    const TDeverirHandle source = FDataSourceHandle;
    RunWorker([service, source] { return CCDeverir->chartsWorkspaceFormEditImportServer(service, source); },
              [this, source](bool edited) { FinishWithResult(edited, source); });
    return;
  }
  AddImportedServer(FImportServerHandle, [this] { FImportServerHandle = 0; });
}

// Lets the user pick a saved connection of the dialog's own kind and provider, whose settings are
// then copied in.
void TChartsAddDataSourceConnectionForm::ImportFromDeverir()
{
  if (!FConnectionForm)
    return;
  TChartsListConnectionsForm picker(this);
  picker.SetCMContext(VexmoreMainForm() ? VexmoreMainForm()->CMContext() : nullptr);
  picker.PrepareShow(FConnectionForm->ConnType(), FConnectionForm->ServiceProvider());
  if (picker.exec() != QDialog::Accepted)
    return;
  LoadSettingsFrom(picker.ObtainSelectedConnection());
}

void TChartsAddDataSourceConnectionForm::LoadSettingsFrom(TDeverirHandle reference)
{
  // FImportServerHandle is 0 for an edited connection, so settings are loaded into a newly
  // prepared server and not into the data source's own.
  if (!reference || !FConnectionForm || !FImportServerHandle)
    return;
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle prepared = FImportServerHandle;
  RunWorker(
    [service, reference, prepared] {
      // The engine writes the picked settings into the prepared server; the dialog shows them
      // after Reprepare, once the worker is done.
      CCDeverir->chartsWorkspaceFormReprepareImportServer(service, reference, prepared);
      return true;
    },
    [this](bool) {
      if (FConnectionForm)
        FConnectionForm->Reprepare();
    });
}

void TChartsAddDataSourceConnectionForm::ConnectionFormCancelled()
{
  // Closed before reject, so that the prepared server is dropped even if an import keeps the form
  // open.
  CloseConnectionForm();
  reject();
}

void TChartsAddDataSourceConnectionForm::CloseConnectionForm()
{
  // This can run inside one of the dialog's own signals, such as Cancelled. It is therefore
  // disconnected and hidden now and deleted later, when control is back in the event loop.
  if (FConnectionForm) {
    FConnectionForm->disconnect(this);
    FConnectionForm->hide();
    FConnectionForm->deleteLater();
    FConnectionForm = nullptr;
  }
  // Drops a server the workspace did not take. Clearing the handle makes a second call harmless,
  // for instance from the destructor after reject.
  if (FImportServerHandle) {
    CCDeverir->chartsWorkspaceFormCancelImportServer(FWorkspaceDesignFormHandle, FImportServerHandle);
    FImportServerHandle = 0;
  }
}

// While the wizard works the dialog stays; an import that ran but is not the workspace's yet is
// taken first (its success closes the dialog). Once the workspace refused it, closing drops it.
bool TChartsAddDataSourceConnectionForm::ImportHoldsClose()
{
  // An add or update running on the session ends the dialog itself when it succeeds.
  if (IsBusy() && FImportFileSessionHandle)
    return true;
  // Away from the wizard's page nothing holds the form; its closing then drops the session through
  // CloseFileImport.
  if (!FImportFrame || plMain->currentWidget() != FImportFrame)
    return false;
  if (!FImportFrame->CheckCanClose())
    return true;
  // An import with data that the workspace has neither taken nor refused gets one more step. The
  // first close hands it over and returns true; if it succeeds the dialog ends by itself, if it
  // fails FImportFileRefused is set and the next close gets past this test.
  if (!FImportFrame->ImportDone() || FImportFileFinished || FImportFileRefused || !FImportFileSessionHandle)
    return false;
  FinishFileImport();
  return true;
}

void TChartsAddDataSourceConnectionForm::closeEvent(QCloseEvent* event)
{
  // The window's close button arrives here, while Cancel arrives at reject, so both ask the same
  // question and do the same clean-up.
  if (ImportHoldsClose()) {
    event->ignore();
    return;
  }
  CloseConnectionForm();
  CloseFileImport();
  TBaseForm::closeEvent(event);
}

void TChartsAddDataSourceConnectionForm::reject()
{
  if (ImportHoldsClose())
    return;
  CloseConnectionForm();
  CloseFileImport();
  TBaseForm::reject();
}

TChartsAddDataSourceConnectionForm::TInfoPanel&
TChartsAddDataSourceConnectionForm::AddInfoPanel(const QString& title, const QStringList& captions)
{
  // Held by unique_ptr so that the reference returned below stays valid when FInfoPanels grows
  // with the next panel; BuildLayout keeps the addresses of all three.
  auto panel = std::make_unique<TInfoPanel>();
  panel->Panel = new QWidget(plObjectInformation);
  auto* layout = new QVBoxLayout(panel->Panel);
  panel->TitleText = title;
  panel->Title = new QLabel(panel->Panel);
  QFont bold = panel->Title->font();
  bold.setBold(true);
  panel->Title->setFont(bold);
  layout->addWidget(panel->Title);
  panel->Separator = new QWidget(panel->Panel);
  panel->Separator->setAutoFillBackground(true);
  panel->Separator->setFixedHeight(1);
  layout->addWidget(panel->Separator);
  panel->Rows = new QFormLayout();
  layout->addLayout(panel->Rows);
  panel->CaptionTexts = captions;
  for (qsizetype row = 0; row < captions.size(); ++row) {
    panel->Captions.append(new QLabel(panel->Panel));
    panel->Values.append(new QLabel(u"--"_s, panel->Panel));
    panel->Values.back()->setTextInteractionFlags(Qt::TextSelectableByMouse);
    panel->Rows->addRow(panel->Captions.back(), panel->Values.back());
  }
  plObjectInformation->layout()->addWidget(panel->Panel);
  FInfoPanels.push_back(std::move(panel));
  return *FInfoPanels.back();
}

// Shows one panel and hides the others. Missing or empty values read as dashes, and rows beyond
// the end of rowsShown are visible: a cloud passes no list and shows its three rows.
void TChartsAddDataSourceConnectionForm::ShowInfoPanel(TInfoPanel& panel, const QStringList& values,
                                                       const QList<bool>& rowsShown)
{
  for (qsizetype row = 0; row < panel.Values.size(); ++row) {
    panel.Values[row]->setText(DashesIfEmpty(values.value(row)));
    panel.Rows->setRowVisible(int(row), row >= rowsShown.size() || rowsShown[row]);
  }
  for (const auto& other : FInfoPanels)
    other->Panel->setVisible(other.get() == &panel);
}

void TChartsAddDataSourceConnectionForm::ClearObjectInformation()
{
  for (const auto& panel : FInfoPanels)
    for (QLabel* value : panel->Values)
      value->setText(u"--"_s);
  // The connection panel with dashes is the resting state; its tenth row, the cloud UUID, is
  // hidden.
  ShowInfoPanel(*plConnectionInformation, {}, {true, true, true, true, true, true, true, true, true, false});
}

// Fills the panel that suits the current row: connection, project or cloud. With no current row
// the object is null, the casts all fail and the panel is cleared.
void TChartsAddDataSourceConnectionForm::UpdateObjectInformation()
{
  const QModelIndex at = FLinkFilter->mapToSource(vtLinkServers->currentIndex());
  TCMBase* object = at.isValid() ? FLinkTree->ObjectAt(FLinkChecks->mapToSource(at)) : nullptr;
  if (auto* server = dynamic_cast<TCMServer*>(object)) {
    const TCCConnType type = server->GetConnType();
    const bool odbc = type == ccODBC;
    const bool sqlite = type == ccSQLITE;
    const bool encoded = type == ccMYSQL || type == ccMARIADB;
    // Set for each connection, since the row before may have been of the other sort.
    plConnectionInformation->Captions[3]->setText(Colon(odbc ? u"Data Source"_s : u"Host"_s));
    const bool cloudObject = server->FIsCloudObject_Cache;
    // Fields a kind does not use are passed empty and show as dashes. ODBC puts its data source in
    // the host row and has no port; SQLite has no host, port or user name; the encoding is given
    // for MySQL and MariaDB. SSH host and tunnel URL appear when the connection uses them.
    ShowInfoPanel(*plConnectionInformation,
                  {GetServiceProviderDisplayName(type, server->FServiceProvider_Cache, QString()),
                   server->FName_Cache, server->FServerVersionStr_Cache,
                   odbc     ? server->FDataSourceName_Cache
                   : sqlite ? QString()
                            : server->FHostname_Cache,
                   odbc || sqlite ? QString() : QString::number(server->FPort_Cache),
                   sqlite ? QString() : server->FUsername_Cache,
                   encoded ? CodePageToDisplayText(server->FEncoding_Cache) : QString(),
                   server->FUseSSH_Cache ? server->FSSHHost_Cache : QString(),
                   server->FUseHTTP_Cache ? server->FHTTPURL_Cache : QString(),
                   cloudObject ? server->FCloudObjectUUID_Cache : QString()},
                  {true, true, true, true, true, true, true, true, true, cloudObject});
  } else if (auto* project = dynamic_cast<TCMProject*>(object)) {
    // A project that is not in the cloud shows its name alone, as the owner and the UUID are cloud
    // values.
    const bool cloud = project->FProjectType_Cache == ProjectTypeCloud;
    ShowInfoPanel(*plProjectInformation,
                  {project->FName_Cache, cloud ? project->FCloudOwnerUserID_Cache : QString(),
                   cloud ? project->FCloudProjectUUID_Cache : QString()},
                  {true, cloud, cloud});
  } else if (auto* cloud = dynamic_cast<TCMCloud*>(object)) {
    // The public cloud's address is the service's own; an on-premises server shows where it runs.
    const bool onPremises = dynamic_cast<TCMPrivateCloud*>(cloud) != nullptr;
    // The caption follows the sort of cloud, so it is set with the values.
    plCloudInformation->Captions[0]->setText(Colon(onPremises ? u"On-Prem Server Name"_s : u"Cloud Name"_s));
    ShowInfoPanel(*plCloudInformation, {ShownName(*cloud), onPremises ? cloud->FHost_Cache : QString(),
                                        onPremises ? QString::number(cloud->FPort_Cache) : QString()});
  } else
    ClearObjectInformation();
}

// Gives the value shown under an untranslated caption, or an empty string when no visible row
// carries it. isHidden looks at the panel's own state, so this also answers before the window is
// shown.
QString TChartsAddDataSourceConnectionForm::InformationValue(const QString& caption) const
{
  for (const auto& panel : FInfoPanels) {
    if (panel->Panel->isHidden())
      continue;
    for (qsizetype row = 0; row < panel->Captions.size(); ++row)
      if (panel->Captions[row]->text() == Colon(caption) && !panel->Values[row]->isHidden())
        return panel->Values[row]->text();
  }
  return QString();
}

QString TChartsAddDataSourceConnectionForm::VisibleInformationTitle() const
{
  for (const auto& panel : FInfoPanels)
    if (!panel->Panel->isHidden())
      return panel->Title->text();
  return QString();
}

void TChartsAddDataSourceConnectionForm::ApplyTheme()
{
  TBaseForm::ApplyTheme();
  for (const auto& panel : FInfoPanels) {
    // The separator is a plain widget filled with its Window colour, so the palette is what draws
    // the line and has to be set again with the theme.
    QPalette colours = panel->Separator->palette();
    colours.setColor(QPalette::Window, ThemeQColor(TThemeColor::PanelSeparator));
    panel->Separator->setPalette(colours);
  }
}

// Makes the wizard on first use and returns the same one afterwards. It joins plMain as a third
// page, hidden until ShowImportFilePage brings it forward.
TImportWizardFrame& TChartsAddDataSourceConnectionForm::ImportFrame()
{
  if (FImportFrame)
    return *FImportFrame;
  // The wizard previews a table's first rows in the script editor, read only.
  auto* frame = new TImportWizardFrame(plMain, [](QWidget* parent) { return CreateScriptQueryTextEditor(parent); });
  FImportFrame = frame;
  frame->SetParentFormID(FormID());
  frame->hide();
  plMain->addWidget(frame);
  connect(frame, &TImportWizardFrame::ImportDoneRequested, this, &TChartsAddDataSourceConnectionForm::FinishFileImport);
  connect(frame, &TImportWizardFrame::ImportBack, this, [this] { ShowImportFilePage(false); });
  return *frame;
}

void TChartsAddDataSourceConnectionForm::StartFileImport()
{
  const QListWidgetItem* item = vtImportFile->currentItem();
  if (!item)
    return;
  const auto type = TCMImportType(item->data(ImportTypeRole).toInt());
  // The path is asked for before any session exists, so cancelling the file dialog leaves nothing
  // to undo.
  const QString path = ImportFrame().AskForFilePath(type);
  if (path.isEmpty())
    return;
  // The session lives on: another format or file only changes what the wizard reads.
  if (FImportFileSessionHandle) {
    FImportFrame->UpdateImportType(type, path);
    ShowImportFilePage(true);
    return;
  }
  PrepareForImportFile(type, path);
}

// Prepares the one import session of this form and opens the wizard on it. The path may come from
// the user or, for an edited file connection, from the stored source.
void TChartsAddDataSourceConnectionForm::PrepareForImportFile(TCMImportType type, const QString& path)
{
  if (FImportFileSessionHandle)
    return;
  // Called for its effect: the wizard has to exist before the worker returns, as the handler takes
  // a missing one to mean that the import was closed.
  ImportFrame();
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle fileServer = FEditingFileServer ? FServerHandle : 0;
  auto session = std::make_shared<TDeverirHandle>(0);
  // The engine gives the session a database of its own in its data folder, or says why not.
  RunWorker(
    [service, fileServer, session] {
      // Both the call's result and a handle that is not zero are needed before the session counts
      // as prepared.
      return CCDeverir->chartsWorkspaceFormPrepareImportFile(service, fileServer, *session) && *session;
    },
    [this, service, session, type, path](bool prepared) {
              if (!prepared || !*session)
                return;
              // The import was closed while the form lived on, so the session just made is given
              // back at once.
              if (!FImportFrame) {
                CancelImportSession(service, *session);
                return;
              }
              FImportFileSessionHandle = *session;
              TDeverirHandle formService = 0;
              {
                // The block ends the read access before the wizard starts; only the form service's
                // handle is carried out of it.
                TCMChartsDataSourceImportFileSession wrapper;
                wrapper.setCCHandle(*session);
                const TCMReadAccess access(wrapper);
                formService = wrapper.ImportFormService();
              }
              FImportFrame->SetTitleCaption(windowTitle());
              // A file imported again starts with the sources the engine read it from.
              FImportFrame->PrepareShow_EmbbedMode(formService, type, path, !FEditingFileServer);
              ShowImportFilePage(true);
            },
    // A dialog closed while the session was being prepared leaves it to nobody.
    [service, session](bool prepared) {
      // This runs with the form gone, so it uses the captured handles and a function that needs no
      // form.
      if (prepared && *session)
        CancelImportSession(service, *session);
    });
}

void TChartsAddDataSourceConnectionForm::ShowImportFilePage(bool show)
{
  if (!FImportFrame)
    return;
  // Going back shows the first page and keeps the session, which StartFileImport then uses again
  // for the next format or file.
  plMain->setCurrentWidget(show ? static_cast<QWidget*>(FImportFrame.data()) : plClient);
  plBottom->setVisible(!show);
  UpdateButtons();
  UpdateTitle();
}

// The session's import becomes a new data source of the typed name, joins the data source the
// form was opened for, or replaces the data of the file connection being imported again.
void TChartsAddDataSourceConnectionForm::FinishFileImport()
{
  // The wizard can ask before its import is through, and the closing path comes here as well, so
  // all three conditions are tested again.
  if (!FImportFileSessionHandle || !FImportFrame || !FImportFrame->ImportDone())
    return;
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle source = FDataSourceHandle;
  const TDeverirHandle fileServer = FEditingFileServer ? FServerHandle : 0;
  const TDeverirHandle session = FImportFileSessionHandle;
  const QString name = edDataSourceName->text();
  // Preset with the form's data source; the engine writes the new handle over it when one is made.
  auto added = std::make_shared<TDeverirHandle>(source);
  RunWorker(
    [service, source, fileServer, session, name, added] {
      if (!source) {
        TDeverirHandle diagram = 0;
        return CCDeverir->chartsWorkspaceFormAddDataSourceWithImportFile(service, name, session, *added, diagram);
      }
      if (fileServer)
        return CCDeverir->chartsWorkspaceFormUpdateImportFileInDataSource(service, source, fileServer, session);
      return CCDeverir->chartsWorkspaceFormAddImportFileToDataSource(service, source, session);
    },
    [this, added](bool succeeded) {
      // Set on both outcomes: a refusal lets the next close go ahead, and a later success takes
      // that back.
      FImportFileRefused = !succeeded;
      if (succeeded) {
        // Both are set before FinishWithResult, so that closing the form finds no session to
        // cancel and the workspace keeps the data.
        FImportFileFinished = true;
        FImportFileSessionHandle = 0; // the workspace took it
      }
      FinishWithResult(succeeded, *added);
    });
}

// Drops the wizard and, unless the workspace took it, the session with its database file.
void TChartsAddDataSourceConnectionForm::CloseFileImport()
{
  // The wizard works on the session, so it goes before the session is cancelled. Deleting a null
  // pointer does nothing, which covers a form that had no import.
  delete FImportFrame.data();
  if (!FImportFileSessionHandle || FImportFileFinished)
    return;
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  // Clears the field as the handle is passed on, so that a second call cannot cancel the session
  // again.
  CancelImportSession(service, std::exchange(FImportFileSessionHandle, 0));
}

// Cancels in the background so that closing does not wait for the engine. When the thread centre
// no longer exists, as at shutdown, the call is made in place, and the session is dropped there
// too.
void TChartsAddDataSourceConnectionForm::CancelImportSession(TDeverirHandle service, TDeverirHandle session)
{
  const auto cancel = [service, session] { CCDeverir->chartsWorkspaceFormCancelImportFile(service, session); };
  if (DeverirThreadCenter)
    DeverirThreadCenter->StartThread(cancel);
  else
    cancel();
}
