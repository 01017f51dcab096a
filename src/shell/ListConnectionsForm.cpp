/*
 * Offers saved connections in a tree and, while a data source's connection is being replaced, a
 * second list of those the workspace already uses. The tree model feeds a row model that knows
 * which rows are connections, and that feeds a filtering proxy, so an index from the view has to
 * be mapped back through the proxy before it can be read. The two lists share one selection and
 * one filter text. A prepare method has to run before the dialog is shown, since the constructor
 * sets no texts and loads no connections.
 */
#include "shell/ListConnectionsForm.h"

#include "shell/CheckableConnectionsModel.h"
#include "shell/ConnectionPickerDelegate.h"

#include "core/DeverirTheme.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "icons/ImageCollections.h"
#include "model/CMServer.h"
#include "model/CMShownName.h"
#include "model/ConnectionTreeModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Keeps the connection's handle on column 0 of a workspace row; ObtainSelectedConnection reads it
// back as the same type.
constexpr int ServerHandleRole = Qt::UserRole + 1;

QIcon ServerIcon(TCMServer& server)
{
  const int index = server.ImageIndexOpened();
  // An index outside the collection would have no picture, so the row gets a null icon and shows
  // its name alone.
  if (!ImageCollection16x16 || index < 0 || index >= ImageCollection16x16->Count())
    return {};
  return ImageCollection16x16->Icon(index, IsDarkTheme());
}

} // namespace

std::vector<TCMServer*> WorkspaceServersInUse(TDeverirHandle service)
{
  std::vector<TCMServer*> servers;
  const int32_t sources = CCDeverir->chartsWorkspaceFormObtainNumberOfDataSources(service, false);
  for (int32_t index = 0; index < sources; ++index) {
    const TDeverirHandle source = CCDeverir->chartsWorkspaceFormObtainDataSource(service, index, false);
    const uint32_t count = CCDeverir->chartsWorkspaceFormObtainNumberOfSourceServers(service, source);
    for (uint32_t at = 0; at < count; ++at) {
      const TDeverirHandle handle = CCDeverir->chartsWorkspaceFormObtainSourceServer(service, source, int32_t(at));
      if (CCDeverir->chartsWorkspaceFormObtainSourceServerOwnership(service, source, handle) ==
          ChartsDataSourceServerOwnershipDangling)
        continue;
      // Two sources may use the same server. Sources holding A, B and B, C give A, B, C: the
      // second B is dropped here, before its properties are fetched again.
      auto* server = dynamic_cast<TCMServer*>(ObtainCMBase(handle, true));
      if (!server || std::ranges::find(servers, server) != servers.end())
        continue;
      {
        // The read access lasts for this block alone, so it is released before the next server is
        // asked for.
        const TCMReadAccess access(*server);
        server->fetchProperties();
      }
      servers.push_back(server);
    }
  }
  // Servers that the tree's order treats as equal are ordered by shown name, because the sort by
  // itself gives equal elements no fixed order.
  std::ranges::sort(servers, [](TCMServer* first, TCMServer* second) {
    const int order = CompareConnectionTreeObjects(first, second);
    return order != 0 ? order < 0 : QString::compare(ShownName(*first), ShownName(*second)) < 0;
  });
  return servers;
}

TChartsListConnectionsForm::TChartsListConnectionsForm(QWidget* owner) : TBaseForm(owner)
{
  auto* layout = new QVBoxLayout(this);
  edFilter = new QLineEdit(this);
  edFilter->setClearButtonEnabled(true);
  // The workspace's connections, shown only when a data source's connection is replaced.
  laWorkspaceConnections = new QLabel(this);
  vtWorkspaceConnections = new QTreeWidget(this);
  vtWorkspaceConnections->setHeaderHidden(true);
  vtWorkspaceConnections->setRootIsDecorated(false);
  laSavedConnections = new QLabel(this);
  for (QWidget* part : std::initializer_list<QWidget*>{laWorkspaceConnections, vtWorkspaceConnections, laSavedConnections})
    part->hide();
  vtConnections = new QTreeView(this);
  vtConnections->setHeaderHidden(true);
  laEmpty = new QLabel(vtConnections->viewport());
  laEmpty->setAlignment(Qt::AlignCenter);
  laEmpty->setStyleSheet(u"color: rgb(172, 172, 172)"_s);
  QFont emptyFont = laEmpty->font();
  emptyFont.setPointSize(10);
  laEmpty->setFont(emptyFont);
  FTree = new TConnectionTreeModel(this);
  FRows = new TCheckableConnectionsModel(false, this);
  FRows->setSourceModel(FTree);
  FFilter = new QSortFilterProxyModel(this);
  FFilter->setSourceModel(FRows);
  // A project or group stays visible while something beneath it matches the text.
  FFilter->setRecursiveFilteringEnabled(true);
  FFilter->setFilterCaseSensitivity(Qt::CaseInsensitive);
  vtConnections->setItemDelegate(new TConnectionPickerDelegate(vtConnections));
  vtConnections->setModel(FFilter);
  layout->addWidget(edFilter);
  layout->addWidget(laWorkspaceConnections);
  layout->addWidget(vtWorkspaceConnections, 1);
  layout->addWidget(laSavedConnections);
  layout->addWidget(vtConnections, 1);
  auto* bottom = new QHBoxLayout();
  bottom->addStretch();
  btOK = new QPushButton(this);
  btCancel = new QPushButton(this);
  btOK->setDefault(true);
  bottom->addWidget(btOK);
  bottom->addWidget(btCancel);
  layout->addLayout(bottom);
  resize(390, 390);

  connect(edFilter, &QLineEdit::textChanged, FFilter, &QSortFilterProxyModel::setFilterFixedString);
  connect(edFilter, &QLineEdit::textChanged, this, &TChartsListConnectionsForm::FilterWorkspaceConnections);
  // One connection is chosen from the two lists: picking in one clears the other.
  connect(vtConnections->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& at) {
    // Clearing the other list makes it signal a change to no item. That handler clears nothing in
    // its turn, because it too tests for a real item first; without the tests the two would wipe
    // out the choice just made.
    if (at.isValid())
      vtWorkspaceConnections->setCurrentItem(nullptr);
    btOK->setEnabled(ObtainSelectedConnection() != 0);
  });
  connect(vtWorkspaceConnections, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (item)
      vtConnections->setCurrentIndex({});
    btOK->setEnabled(ObtainSelectedConnection() != 0);
  });
  // A double click on a row that is no connection yields 0 and leaves the dialog open.
  const auto acceptChosen = [this] {
    if (ObtainSelectedConnection())
      accept();
  };
  connect(vtConnections, &QTreeView::doubleClicked, this, acceptChosen);
  connect(vtWorkspaceConnections, &QTreeWidget::itemDoubleClicked, this, acceptChosen);
  connect(btOK, &QPushButton::clicked, this, &TChartsListConnectionsForm::accept);
  connect(btCancel, &QPushButton::clicked, this, &TChartsListConnectionsForm::reject);
}

void TChartsListConnectionsForm::SetTexts()
{
  setWindowTitle(Translate(u"Import Connection Settings from Project"_s));
  btOK->setText(Translate(u"OK"_s));
  btCancel->setText(Translate(u"Cancel"_s));
  edFilter->setPlaceholderText(Translate(u"Search"_s));
  laEmpty->setText(Translate(u"No Connections Available"_s));
}

void TChartsListConnectionsForm::ShowFilledTree(const QModelIndex& flatRoot)
{
  // An invalid flatRoot maps to an invalid index, and the view then shows the tree from its top.
  vtConnections->setRootIndex(FFilter->mapFromSource(flatRoot));
  vtConnections->expandAll();
  laEmpty->setVisible(FRows->HasNoConnections());
  // The label lies on the viewport outside any layout, so it is sized by hand. Before the first
  // show the viewport can still be tiny: 98 by 28 gives 300 by 200, while 372 by 250 stays as it
  // is.
  laEmpty->resize(vtConnections->viewport()->size().expandedTo(QSize(300, 200)));
  btOK->setEnabled(false);
}

void TChartsListConnectionsForm::PrepareShow(TCCConnType type, int32_t provider)
{
  SetTexts();
  TConnectionTreeModel::TFilter filter;
  filter.ShowVirtualGroups = false;
  filter.ConnType = type;
  filter.ServiceProvider = provider;
  if (FCMContext)
    FTree->Refresh(*FCMContext, true, filter);
  else
    FTree->Refresh(TDeverirHandle(0), filter);
  FTree->RemoveEmptyProjectNodes();
  FTree->RemoveEmptyCloudNodes();
  // The root is asked for after the empty nodes are gone, since an index taken earlier could be
  // stale by now.
  ShowFilledTree(FRows->FlatRoot());
}

void TChartsListConnectionsForm::PrepareShowForReplacing(TDeverirHandle service, TDeverirHandle project,
                                                         TDeverirHandle replaced)
{
  SetTexts();
  FTree->Refresh(project, {.ShowVirtualGroups = false});
  // The project's own connections show flat, under its name.
  ShowFilledTree(FRows->ProjectRow());
  // Replaces the title that SetTexts has just set, so it has to come after that call.
  setWindowTitle(Translate(u"Select Another Connection"_s));
  laWorkspaceConnections->setText(Translate(u"Workspace"_s));
  laSavedConnections->setText(FRows->ProjectRow().data().toString());
  vtWorkspaceConnections->clear();
  for (TCMServer* server : WorkspaceServersInUse(service)) {
    if (server->FCCHandle == replaced)
      continue;
    auto* item = new QTreeWidgetItem(vtWorkspaceConnections);
    item->setText(0, ShownName(*server));
    item->setIcon(0, ServerIcon(*server));
    item->setData(0, ServerHandleRole, QVariant::fromValue(server->FCCHandle));
  }
  for (QWidget* part : std::initializer_list<QWidget*>{laWorkspaceConnections, vtWorkspaceConnections, laSavedConnections})
    part->show();
}

void TChartsListConnectionsForm::FilterWorkspaceConnections(const QString& text)
{
  for (int row = 0; row < vtWorkspaceConnections->topLevelItemCount(); ++row) {
    QTreeWidgetItem* item = vtWorkspaceConnections->topLevelItem(row);
    // An empty text is contained in every name, so clearing the filter shows all rows again.
    item->setHidden(!item->text(0).contains(text, Qt::CaseInsensitive));
  }
}

TDeverirHandle TChartsListConnectionsForm::ObtainSelectedConnection() const
{
  // isHidden tells whether the list itself was hidden, even while the dialog is not yet on screen;
  // isVisible would be false then. In the import use the list stays hidden and the tree decides.
  if (const QTreeWidgetItem* item = vtWorkspaceConnections->currentItem(); item && !vtWorkspaceConnections->isHidden())
    return item->data(0, ServerHandleRole).value<TDeverirHandle>();
  const QModelIndex at = FFilter->mapToSource(vtConnections->currentIndex());
  return at.isValid() && FRows->IsConnection(at) ? FRows->HandleAt(at) : 0;
}
