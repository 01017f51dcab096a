#include "shell/ListConnectionsForm.h"

#include "shell/CheckableConnectionsModel.h"

#include "core/Localization.h"
#include "model/ConnectionTreeModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TChartsListConnectionsForm::TChartsListConnectionsForm(QWidget* owner) : TBaseForm(owner)
{
  auto* layout = new QVBoxLayout(this);
  edFilter = new QLineEdit(this);
  edFilter->setClearButtonEnabled(true);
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
  FFilter->setRecursiveFilteringEnabled(true);
  FFilter->setFilterCaseSensitivity(Qt::CaseInsensitive);
  vtConnections->setModel(FFilter);
  layout->addWidget(edFilter);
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
  connect(vtConnections->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { btOK->setEnabled(ObtainSelectedConnection() != 0); });
  connect(vtConnections, &QTreeView::doubleClicked, this, [this] {
    if (ObtainSelectedConnection())
      accept();
  });
  connect(btOK, &QPushButton::clicked, this, &TChartsListConnectionsForm::accept);
  connect(btCancel, &QPushButton::clicked, this, &TChartsListConnectionsForm::reject);
}

void TChartsListConnectionsForm::PrepareShow(TDeverirHandle project, TCCConnType type, int32_t provider)
{
  setWindowTitle(Translate(u"Import Connection Settings from Project"_s));
  btOK->setText(Translate(u"OK"_s));
  btCancel->setText(Translate(u"Cancel"_s));
  edFilter->setPlaceholderText(Translate(u"Search"_s));
  laEmpty->setText(Translate(u"No Connections Available"_s));
  TConnectionTreeModel::TFilter filter;
  filter.ShowVirtualGroups = false;
  filter.ConnType = type;
  filter.ServiceProvider = provider;
  FTree->Refresh(project, filter);
  // The local project's connections show as a flat list.
  vtConnections->setRootIndex(FFilter->mapFromSource(FRows->ProjectRow()));
  laEmpty->setVisible(FRows->HasNoConnections());
  laEmpty->resize(vtConnections->viewport()->size().expandedTo(QSize(300, 200)));
  btOK->setEnabled(false);
}

TDeverirHandle TChartsListConnectionsForm::ObtainSelectedConnection() const
{
  const QModelIndex at = FFilter->mapToSource(vtConnections->currentIndex());
  return at.isValid() && FRows->IsConnection(at) ? FRows->HandleAt(at) : 0;
}
