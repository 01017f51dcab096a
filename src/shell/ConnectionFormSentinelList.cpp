/*
 * Keeps a check box and a two-column list of Redis sentinels in step with the settings and with a
 * background read. CreatePage builds the widgets the other methods use without a null check, so it
 * must run first. Ticking the box runs Refresh, which saves the pages, starts a worker and queues
 * the answer back to Arrived. Load and Arrived derive the tick from the row count, while Save and
 * UpdateControls take it from the box.
 */
#include "shell/ConnectionFormSentinelList.h"

#include "shell/ConnectionSentinelMastersForm.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "model/CMServerSettings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TConnectionFormSentinelList::TConnectionFormSentinelList(TConnectionFormSentinelListHost& host, QObject* parent)
    : QObject(parent), FHost(host)
{}

QWidget* TConnectionFormSentinelList::CreatePage(int hostColumnWidth)
{
  // The page is made without a parent, so the caller must place or own it; the layouts make the
  // other widgets its children.
  auto* page = new QWidget;
  page->setObjectName(u"plSentinels"_s);
  auto* layout = new QVBoxLayout(page);
  ckUseExtraSentinels = new QCheckBox(Translate(u"Use extra sentinels"_s));
  ckUseExtraSentinels->setObjectName(u"ckUseExtraSentinels"_s);
  lvSentinels = new QTreeWidget;
  lvSentinels->setObjectName(u"lvSentinels"_s);
  lvSentinels->setRootIsDecorated(false);
  lvSentinels->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvSentinels->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvSentinels->setHeaderLabels({Translate(u"Host"_s), Translate(u"Port"_s)});
  lvSentinels->header()->resizeSection(0, hostColumnWidth);
  btRefreshSentinels = new QPushButton(Translate(u"Refresh"_s));
  btRefreshSentinels->setObjectName(u"btRefreshSentinels"_s);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btRefreshSentinels);
  layout->addWidget(ckUseExtraSentinels);
  layout->addWidget(lvSentinels, 1);
  layout->addLayout(buttons);
  // clicked, unlike toggled, stays silent on setChecked, so Load and Arrived can set the box
  // without marking a change or starting another read.
  connect(ckUseExtraSentinels, &QCheckBox::clicked, this, &TConnectionFormSentinelList::UseClicked);
  connect(btRefreshSentinels, &QPushButton::clicked, this, &TConnectionFormSentinelList::Refresh);
  UpdateControls();
  return page;
}

void TConnectionFormSentinelList::Load(TCMServerSettings& settings)
{
  lvSentinels->clear();
  for (uint32_t i = 0; i < settings.GetSentinelAddressCount(); ++i) {
    const auto [host, port] = settings.GetSentinelAddressAtIndex(i);
    new QTreeWidgetItem(lvSentinels, {host, QString::number(port)});
  }
  ckUseExtraSentinels->setChecked(lvSentinels->topLevelItemCount() > 0);
  UpdateControls();
}

void TConnectionFormSentinelList::Save(TCMServerSettings& settings) const
{
  settings.ClearSentinelAddressList();
  // With the box off the loop never starts, and the list just emptied stays empty.
  for (int i = 0; ckUseExtraSentinels->isChecked() && i < lvSentinels->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = lvSentinels->topLevelItem(i);
    settings.AddSentinelAddress(row->text(0), row->text(1).toUInt());
  }
}

void TConnectionFormSentinelList::Discard()
{
  ckUseExtraSentinels->setChecked(false);
  // setChecked emits no clicked, so the handler is called by hand to report the change and empty
  // the rows.
  UseClicked();
}

void TConnectionFormSentinelList::UpdateControls()
{
  const bool use = ckUseExtraSentinels->isChecked();
  lvSentinels->setEnabled(use);
  btRefreshSentinels->setEnabled(use);
}

void TConnectionFormSentinelList::UseClicked()
{
  emit Changed();
  UpdateControls();
  // If the host refuses the read, the box stays ticked and the rows stay as they are.
  if (ckUseExtraSentinels->isChecked())
    Refresh();
  else
    lvSentinels->clear();
}

void TConnectionFormSentinelList::Refresh()
{
  if (!FHost.SentinelsCanBeAsked())
    return;
  const QString group = FHost.SentinelsGroupName().trimmed();
  // Saved before the worker starts, so that the read finds the values now in the dialog. The
  // handle also tells Arrived which settings the answer is for.
  const TDeverirHandle settings = FHost.SaveSentinelsSettings();
  FHost.SentinelsReadStarted();

  const uint32_t formID = FHost.SentinelsFormID();
  // The worker merely carries this pointer; it is followed on the queued call, after the form's id
  // is checked, so an answer to a closed dialog is dropped.
  const QPointer<TConnectionFormSentinelList> target(this);
  const TDeverirHandle service = FHost.SentinelsFormService();
  DeverirThreadCenter->StartThread([target, formID, service, settings, group] {
    const std::vector<TSentinelRow> rows = DiscoverRedisSentinels(service, settings, group);
    DeverirThreadCenter->Queue([target, formID, settings, rows] {
      if (TConnectionFormSentinelList* list = IsFormIDAlive(formID) ? target.data() : nullptr)
        list->Arrived(settings, rows);
    });
  });
}

void TConnectionFormSentinelList::Arrived(TDeverirHandle settings, const std::vector<TSentinelRow>& rows)
{
  FHost.SentinelsReadEnded();
  // The rows belong to the settings they were asked with; another profile may show now.
  if (FHost.SentinelsShownSettings() == settings) {
    FHost.ClearSettingsSentinels();
    lvSentinels->clear();
    for (const TSentinelRow& row : rows)
      new QTreeWidgetItem(lvSentinels, {row.Ip, row.Port});
    // An empty answer unticks the box: three rows leave it on, none turns it off.
    ckUseExtraSentinels->setChecked(lvSentinels->topLevelItemCount() > 0);
  }
  // Runs for a stale answer too, and Refreshed then counts the rows already listed.
  UpdateControls();
  emit Refreshed(lvSentinels->topLevelItemCount());
}
