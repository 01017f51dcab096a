/*
 * Runs a sentinel discovery through the core library on a worker thread and offers the result in a
 * picker dialog. PrepareShow locks the list and OK and starts the worker; a password question on
 * the way blocks that worker until the main thread has answered. The rows come back by a queued
 * call to MastersArrived, which fills the list, picks a row and unlocks the dialog. The handles
 * must be set before PrepareShow, which copies them for the worker, while FMasterName is read only
 * when the rows arrive.
 */
#include "shell/ConnectionSentinelMastersForm.h"

#include "core/DeverirThreadCenter.h"
#include "core/DeverirTheme.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "forms/AskPasswordDialogForm.h"
#include "icons/ImageCollections.h"
#include "model/CMServer.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int MastersWidth = 800;
constexpr int MastersHeight = 450;

QString PickerCaption() { return Translate(u"Select Redis Instance Group"_s); }

} // namespace

uint8_t AskPasswordFromWorker(TDeverirHandle generalInfo, TDeverirHandle passwordInfos)
{
  bool confirmed = false;
  // Synchronize has to wait for the lambda: it writes to confirmed on this stack frame, and the
  // next statement reads the answer.
  DeverirThreadCenter->Synchronize([&] {
    confirmed = AskPasswordCallback(reinterpret_cast<PSTAskPasswordDialogGeneralInfo>(generalInfo), passwordInfos);
  });
  return confirmed ? 1 : 0;
}

std::vector<TSentinelRow> DiscoverRedisSentinels(TDeverirHandle formService, TDeverirHandle profile,
                                                 const std::optional<QString>& master)
{
  // The UTF-8 bytes of the master's name live in a temporary that lasts until the end of this
  // statement, so the pointer is valid for the length of the call and no longer.
  const TDeverirHandle list =
    master ? CCDeverir->redisConnFormDiscoverSentinelsInMaster(formService, profile, master->toUtf8().constData(),
                                                               AskPasswordFromWorker)
           : CCDeverir->redisConnFormDiscoverSentinelMasters(formService, profile, AskPasswordFromWorker);
  std::vector<TSentinelRow> rows;
  // A null list gives the same empty result as a list without entries; callers cannot tell the two
  // apart here.
  if (!list)
    return rows;
  for (int64_t i = 0; i < CCDeverir->variantListSize(list); ++i) {
    const TDeverirHandle map = CCDeverir->variantListGetMap(list, i);
    rows.push_back({CCDeverir->variantMapGetString(map, u"name"_s), CCDeverir->variantMapGetString(map, u"ip"_s),
                    CCDeverir->variantMapGetString(map, u"port"_s)});
  }
  // Released after the loop, since the maps read above are taken out of this list. The early
  // return has no list to release.
  CCDeverir->variantListDelete(list);
  return rows;
}

TConnectionSentinelMastersREDISForm::TConnectionSentinelMastersREDISForm(QWidget* owner) : TBaseForm(owner)
{
  setObjectName(u"TConnectionSentinelMastersREDISForm"_s);
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint);
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  auto* plMasters = new QFrame(this);
  plMasters->setObjectName(u"plMasters"_s);
  plMasters->setFrameShape(QFrame::StyledPanel);
  auto* frame = new QVBoxLayout(plMasters);
  frame->setContentsMargins(1, 1, 1, 1);
  lvMasters = new QTreeWidget(plMasters);
  lvMasters->setObjectName(u"lvMasters"_s);
  lvMasters->setRootIsDecorated(false);
  lvMasters->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvMasters->setSelectionMode(QAbstractItemView::SingleSelection);
  lvMasters->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvMasters->setFrameShape(QFrame::NoFrame);
  lvMasters->setHeaderLabels({Translate(u"Name"_s), Translate(u"Host"_s), Translate(u"Port"_s)});
  for (const auto& [column, width] : {std::pair{0, 300}, {1, 300}, {2, 100}})
    lvMasters->header()->resizeSection(column, GetScaledValue(width));
  frame->addWidget(lvMasters);
  layout->addWidget(plMasters, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btOK = new QPushButton(Translate(u"OK"_s), this);
  btOK->setObjectName(u"btOK"_s);
  btOK->setDefault(true);
  btCancel = new QPushButton(Translate(u"Cancel"_s), this);
  btCancel->setObjectName(u"btCancel"_s);
  buttons->addWidget(btOK);
  buttons->addWidget(btCancel);
  layout->addLayout(buttons);
  resize(GetScaledValue(MastersWidth), GetScaledValue(MastersHeight));
  setWindowTitle(PickerCaption());

  connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Clearing and refilling the list also changes the selection, so the handler checks FDiscovering
  // as well: a selection alone must not enable OK while a worker is still out.
  connect(lvMasters, &QTreeWidget::itemSelectionChanged, this,
          [this] { btOK->setEnabled(!FDiscovering && !lvMasters->selectedItems().isEmpty()); });
  // Goes through the button rather than calling accept, so a double click is subject to the same
  // conditions as OK.
  connect(lvMasters, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (btOK->isEnabled())
      btOK->click();
  });
}

void TConnectionSentinelMastersREDISForm::UpdateCaption(const QString& status)
{
  setWindowTitle(status.isEmpty() ? PickerCaption() : status + u" - "_s + PickerCaption());
}

void TConnectionSentinelMastersREDISForm::PrepareShow()
{
  // Without a server the index is -1, and an index outside the collection is skipped too; the
  // window then keeps the icon it has.
  if (const int image = FCMServer ? FCMServer->ImageIndexOpened() : -1;
      ImageCollection16x16 && image >= 0 && image < ImageCollection16x16->Count())
    setWindowIcon(ImageCollection16x16->Icon(image, IsDarkTheme()));
  UpdateCaption(Translate(u"Discovering"_s));
  FDiscovering = true;
  lvMasters->setEnabled(false);
  btOK->setEnabled(false);

  // The form may be closed while the worker runs, so the worker gets copies of the ID and the
  // handles and a QPointer, but no plain pointer to the form.
  const uint32_t formID = FormID();
  const QPointer<TConnectionSentinelMastersREDISForm> target(this);
  const TDeverirHandle service = FCSFormHandle, settings = FCMServerSettingsHandle;
  DeverirThreadCenter->StartThread([target, formID, service, settings] {
    const std::vector<TSentinelRow> rows = DiscoverRedisSentinels(service, settings, std::nullopt);
    DeverirThreadCenter->Queue([target, formID, rows] {
      // Checked inside the queued call, right before use: a check on the worker could be out of
      // date by the time the rows are delivered. If the form is gone the rows are dropped.
      if (TConnectionSentinelMastersREDISForm* form = IsFormIDAlive(formID) ? target.data() : nullptr)
        form->MastersArrived(rows);
    });
  });
}

void TConnectionSentinelMastersREDISForm::MastersArrived(const std::vector<TSentinelRow>& rows)
{
  // Reset before the list is touched, so that the selection handler set off by setCurrentItem
  // below already sees the discovery as finished.
  FDiscovering = false;
  lvMasters->clear();
  for (const TSentinelRow& row : rows)
    new QTreeWidgetItem(lvMasters, {row.Name, row.Ip, row.Port});
  UpdateCaption({});
  lvMasters->setEnabled(true);
  if (lvMasters->topLevelItemCount() > 0) {
    QTreeWidgetItem* chosen = nullptr;
    if (!FMasterName.isEmpty()) {
      // MatchFixedString ignores case, so a stored name "MyMaster" also finds "mymaster"; the
      // first match in column 0 wins. With no match, or no stored name, the first row is selected.
      const QList<QTreeWidgetItem*> named = lvMasters->findItems(FMasterName, Qt::MatchFixedString, 0);
      chosen = named.isEmpty() ? nullptr : named.first();
    }
    lvMasters->setCurrentItem(chosen ? chosen : lvMasters->topLevelItem(0));
  }
  // Set explicitly because an empty result may leave the selection unchanged, and then the handler
  // does not run. With no rows OK stays disabled and Cancel is the way out.
  btOK->setEnabled(!lvMasters->selectedItems().isEmpty());
  lvMasters->setFocus();
  emit MastersDiscovered(int(rows.size()));
}

QString TConnectionSentinelMastersREDISForm::MasterName() const
{
  const QList<QTreeWidgetItem*> selected = lvMasters->selectedItems();
  return selected.isEmpty() ? QString() : selected.first()->text(0);
}
