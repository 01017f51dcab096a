/*
 * Runs both naming dialogs over one shared base. PrepareShow stores the service and proposes a
 * name, and has to come before OK because AddWork copies that service. btOKClick gets the add
 * function from the derived form, runs it on a worker and queues the answer back, where success
 * stores the handles and accepts the dialog.
 */
#include "workspace/ChartsNewObjectForms.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "model/GroupObjectLists.h"
#include "theme/ThemePalette.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

// FClient is declared before the label and the edit, so it is already created when they take it as
// their parent.
TChartsNewObjectForm::TChartsNewObjectForm(QWidget* owner, const QString& caption, const QString& nameCaption)
    : TBaseForm(owner), FClient(new QWidget(this)), FNameLabel(new QLabel(FClient)), FName(new QLineEdit(FClient)),
      FOK(new QPushButton(this)), FCancel(new QPushButton(this))
{
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  setWindowTitle(caption);
  auto* client = new QVBoxLayout(FClient);
  client->setContentsMargins(0, 0, 0, 0);
  client->addWidget(FNameLabel);
  client->addWidget(FName);
  FNameLabel->setText(nameCaption + u':');
  FNameLabel->setBuddy(FName);
  FOK->setText(Translate(u"OK"_s));
  FOK->setDefault(true);
  FCancel->setText(Translate(u"Cancel"_s));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(FOK);
  buttons->addWidget(FCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FClient);
  layout->addStretch();
  layout->addLayout(buttons);
  setTabOrder(FName, FOK);
  setTabOrder(FOK, FCancel);
  connect(FOK, &QPushButton::clicked, this, &TChartsNewObjectForm::btOKClick);
  connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TChartsNewObjectForm::btOKClick()
{
  // AddWork and the name are read here, before the thread starts, because widgets may be touched
  // only on the main thread.
  const TAdd add = AddWork();
  const QString name = FName->text();
  // The dialog may be gone when the answer arrives; its id is a plain number that can be checked
  // without touching the object.
  const uint32_t formID = FormID();
  DeverirThreadCenter->StartThread([this, add, name, formID] {
    TDeverirHandle object = 0;
    TDeverirHandle diagram = 0;
    const bool added = add(name, object, diagram);
    DeverirThreadCenter->Queue([this, formID, added, object, diagram] {
      // This check has to stay ahead of every use of a member.
      if (!IsFormIDAlive(formID))
        return;
      if (added) {
        FObject = object;
        FDiagram = diagram;
        accept();
        return;
      }
      FName->selectAll();
      FName->setFocus();
    });
  });
}

QString DataSourceEntryText(const QString& displayName, bool pending)
{
  if (!pending)
    return displayName;
  const QString mark = Translate(u"Pending"_s);
  // With the English mark, "Sales (SQL)" becomes "Sales (SQL, Pending)" and "Sales" becomes "Sales
  // (Pending)".
  return displayName.endsWith(u')') ? displayName.chopped(1) + u", "_s + mark + u')'
                                    : displayName + u" ("_s + mark + u')';
}

TChartsNewChartForm::TChartsNewChartForm(QWidget* owner)
    : TChartsNewObjectForm(owner, Translate(u"New Chart"_s), Translate(u"Chart Name"_s)),
      laDataSource(new QLabel(FClient)), cbDataSource(new QComboBox(FClient))
{
  FClient->layout()->addWidget(laDataSource);
  FClient->layout()->addWidget(cbDataSource);
  laDataSource->setText(Translate(u"Data Source"_s) + u':');
  laDataSource->setBuddy(cbDataSource);
  // Puts the box between the name and OK; the base has already placed Cancel after OK.
  setTabOrder(NameEdit(), cbDataSource);
  setTabOrder(cbDataSource, OKButton());
  resize(ScaleValue(this, 360), ScaleValue(this, 176));
}

void TChartsNewChartForm::PrepareShow(TDeverirHandle designFormService, TDeverirHandle selectedDataSource)
{
  FService = designFormService;
  NameEdit()->setText(CCDeverir->chartsWorkspaceFormObtainNewChartName(designFormService));
  cbDataSource->clear();
  QList<std::pair<QString, TDeverirHandle>> entries;
  for (int32_t i = 0; i < CCDeverir->chartsWorkspaceFormObtainNumberOfDataSources(designFormService, false); ++i) {
    const TDeverirHandle source = CCDeverir->chartsWorkspaceFormObtainDataSource(designFormService, i, false);
    // A position without a handle is left out, so it cannot pass for the empty entry, which also
    // carries 0.
    if (!source)
      continue;
    const bool pending = CCDeverir->chartsWorkspaceFormHasPendingChangesToApply(designFormService, source);
    entries.append({DataSourceEntryText(FetchDisplayNameOfHandle(source), pending), source});
  }
  // Sorted by text; the empty entry (no data source) stands first.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    // Entries with equal texts keep the order in which the library listed them, as the sort is
    // stable.
    return QString::localeAwareCompare(a.first, b.first) < 0;
  });
  // Handles are stored as quint64 here and below, the same type that findData compares and AddWork
  // reads back.
  cbDataSource->addItem(QString(), QVariant::fromValue<quint64>(0));
  for (const auto& [text, source] : entries)
    cbDataSource->addItem(text, QVariant::fromValue<quint64>(source));
  const int selected = selectedDataSource ? cbDataSource->findData(QVariant::fromValue<quint64>(selectedDataSource)) : -1;
  // findData returns -1 for a handle that is not listed, and max turns that into row 0, the empty
  // entry. The second source in sorted order is found at row 2.
  cbDataSource->setCurrentIndex(std::max(selected, 0));
}

TChartsNewObjectForm::TAdd TChartsNewChartForm::AddWork()
{
  const TDeverirHandle service = FService;
  const TDeverirHandle source = cbDataSource->currentIndex() < 0 ? 0 : cbDataSource->currentData().value<quint64>();
  // Captures the two handles by value and not the form, so the worker reads no widget or field of
  // the dialog.
  return [service, source](const QString& name, TDeverirHandle& chart, TDeverirHandle& diagram) {
    return CCDeverir->chartsWorkspaceFormAddChart(service, name, source, chart, diagram);
  };
}

TChartsNewDashboardForm::TChartsNewDashboardForm(QWidget* owner)
    : TChartsNewObjectForm(owner, Translate(u"New Dashboard"_s), Translate(u"Dashboard Name"_s))
{
  resize(ScaleValue(this, 360), ScaleValue(this, 125));
}

void TChartsNewDashboardForm::PrepareShow(TDeverirHandle designFormService)
{
  FService = designFormService;
  // The proposed name replaces whatever the edit held before.
  NameEdit()->setText(CCDeverir->chartsWorkspaceFormObtainNewDashboardName(designFormService));
}

TChartsNewObjectForm::TAdd TChartsNewDashboardForm::AddWork()
{
  const TDeverirHandle service = FService;
  // As for a chart, only a copy of the service goes to the worker; a dashboard has no data source
  // to pass.
  return [service](const QString& name, TDeverirHandle& dashboard, TDeverirHandle& diagram) {
    return CCDeverir->chartsWorkspaceFormAddDashboard(service, name, dashboard, diagram);
  };
}
