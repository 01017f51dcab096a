// The Databases page of the connection dialog (ConnectionFormDatabases.h).
#include "shell/ConnectionFormDatabases.h"

#include "shell/AttachDatabaseForm.h"
#include "shell/ConnectionSentinelMastersForm.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "core/MessageBoxes.h"
#include "engine/CCDeverir.h"
#include "forms/InputBox.h"
#include "forms/WDialogs.h"
#include "model/CMServer.h"
#include "model/CMServerSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// An attached database's row: the entry it was loaded from or saved to, and the password of a
// file attached since, kept until its entry is made.
constexpr int AttachedEntryRole = Qt::UserRole;
constexpr int AttachedPasswordRole = Qt::UserRole + 1;

} // namespace

// As a child of the dialog this object is deleted with it. The host is used for as long as the
// page lives, so it must not go away earlier.
TConnectionFormDatabases::TConnectionFormDatabases(TConnectionFormDatabasesHost& host, QWidget* dialog)
    : QObject(dialog), FHost(host), FDialog(dialog)
{
  CreatePage();
}

void TConnectionFormDatabases::CreatePage()
{
  // Made without a parent: the dialog has to place the page in its own widgets, which then own it.
  FPage = new QWidget;
  FPage->setObjectName(u"PanelCustomDatabase"_s);
  auto* layout = new QVBoxLayout(FPage);
  ckAdvDatabase = new QCheckBox(Translate(u"Use custom database list"_s));
  ckAdvDatabase->setObjectName(u"ckAdvDatabase"_s);
  FCustomList = new QTreeWidget;
  FCustomList->setObjectName(u"lvCustomDatabase"_s);
  FCustomList->setRootIsDecorated(false);
  FCustomList->setHeaderLabels({Translate(u"Database"_s), Translate(u"Auto Open"_s)});
  // With this policy the actions added to the list are its context menu.
  FCustomList->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* miSelectAll = new QAction(Translate(u"Select All"_s), FCustomList);
  auto* miUnselectAll = new QAction(Translate(u"Unselect All"_s), FCustomList);
  FCustomList->addActions({miSelectAll, miUnselectAll});
  connect(miSelectAll, &QAction::triggered, this, [this] { SelectAll(true); });
  connect(miUnselectAll, &QAction::triggered, this, [this] { SelectAll(false); });
  FAttachedList = new QTreeWidget;
  FAttachedList->setObjectName(u"lvAttachDatabase"_s);
  FAttachedList->setRootIsDecorated(false);
  FAttachedList->setHeaderLabels({Translate(u"Name"_s), Translate(u"File"_s), Translate(u"Encrypted"_s)});
  auto* buttons = new QHBoxLayout;
  btAddDB = new QPushButton(Translate(u"Add Database to List"_s));
  btAddDB->setObjectName(u"btAddDB"_s);
  btRemoveDB = new QPushButton(Translate(u"Remove Database from List"_s));
  btRemoveDB->setObjectName(u"btRemoveDB"_s);
  btAttachDatabase = new QPushButton(Translate(u"Attach Database"_s));
  btAttachDatabase->setObjectName(u"btAttachDatabase"_s);
  btDetachDatabase = new QPushButton(Translate(u"Detach Database"_s));
  btDetachDatabase->setObjectName(u"btDetachDatabase"_s);
  for (QPushButton* button : {btAddDB, btRemoveDB, btAttachDatabase, btDetachDatabase})
    buttons->addWidget(button);
  buttons->addStretch();
  layout->addWidget(ckAdvDatabase);
  layout->addWidget(FCustomList, 1);
  layout->addWidget(FAttachedList, 1);
  layout->addLayout(buttons);
  // toggled also fires when code sets the box, clicked just when the user does. The controls must
  // follow both, but a load that ticks the box must not start a read from the server.
  connect(ckAdvDatabase, &QCheckBox::toggled, this, &TConnectionFormDatabases::UpdateControls);
  connect(ckAdvDatabase, &QCheckBox::clicked, this, [this](bool checked) {
    if (checked)
      FetchServerDatabases();
  });
  connect(FCustomList, &QTreeWidget::currentItemChanged, this, &TConnectionFormDatabases::UpdateControls);
  // A box the user clicked: the name's state changes and the other box follows.
  connect(FCustomList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    // itemChanged comes for any change of a row, so the box is compared with what the state would
    // show. Unticking the name of a Listed row gives unchecked against an expected checked, which
    // counts as a click; equal values mean there is nothing to do.
    const TCustomDbState state = CustomDatabaseState(item);
    const bool shown = column == 0 ? state != TCustomDbState::Known : state == TCustomDbState::AutoOpen;
    if (column > 1 || (item->checkState(column) == Qt::Checked) == shown)
      return;
    SetCustomDatabaseState(item, CustomDbStateAfterClick(state, column));
  });
  connect(btAddDB, &QPushButton::clicked, this, [this] {
    QString name;
    if (WInputQuery(Translate(u"Database Name"_s), Translate(u"Enter database name"_s), name) == mrOk)
      AddCustomDatabase(name, TCustomDbState::Listed);
  });
  // Deleting an item takes it out of the tree, and with no current item the delete of a null
  // pointer does nothing.
  connect(btRemoveDB, &QPushButton::clicked, this, [this] { delete FCustomList->currentItem(); });
  connect(btAttachDatabase, &QPushButton::clicked, this, &TConnectionFormDatabases::AttachDatabaseClick);
  // The detached file's entry goes when the settings are next saved.
  connect(btDetachDatabase, &QPushButton::clicked, this, [this] { delete FAttachedList->currentItem(); });
  UpdateControls();
}

// Both lists live on the one page and the kind decides which set of controls is visible. The
// hidden list keeps its rows.
void TConnectionFormDatabases::ShowKind(bool sqlite)
{
  for (QWidget* custom : std::initializer_list<QWidget*>{ckAdvDatabase, FCustomList, btAddDB, btRemoveDB})
    custom->setVisible(!sqlite);
  for (QWidget* attached : std::initializer_list<QWidget*>{FAttachedList, btAttachDatabase, btDetachDatabase})
    attached->setVisible(sqlite);
}

bool TConnectionFormDatabases::UsesCustomList() const { return ckAdvDatabase->isChecked(); }

void TConnectionFormDatabases::SetUsesCustomList(bool use) { ckAdvDatabase->setChecked(use); }

bool TConnectionFormDatabases::AddCustomDatabase(const QString& name, TCustomDbState state)
{
  QStringList names;
  for (int i = 0; i < FCustomList->topLevelItemCount(); ++i)
    names.append(FCustomList->topLevelItem(i)->text(0));
  // AddCustomDatabaseName gives the place of the new name, or a negative number when it does not
  // take it. The row goes in at that same index, so the tree and the list of names keep one order.
  const qsizetype index = AddCustomDatabaseName(names, name);
  if (index < 0)
    return false;
  auto* item = new QTreeWidgetItem({names[index]});
  // The boxes can be ticked, but the name cannot be edited in place, which would get around the
  // check in AddCustomDatabaseName.
  item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
  FCustomList->insertTopLevelItem(int(index), item);
  SetCustomDatabaseState(item, state);
  FCustomList->setCurrentItem(item);
  FCustomList->scrollToItem(item);
  return true;
}

TCustomDbState TConnectionFormDatabases::CustomDatabaseState(const QTreeWidgetItem* item)
{
  return TCustomDbState(item->data(0, Qt::UserRole).toInt());
}

void TConnectionFormDatabases::SetCustomDatabaseState(QTreeWidgetItem* item, TCustomDbState state)
{
  // The two boxes change one after the other. Without the blocker the first change would call the
  // itemChanged handler while the second box still shows the old state.
  const QSignalBlocker blocker(FCustomList);
  item->setData(0, Qt::UserRole, int(state));
  // Known shows no tick, Listed a tick on the name, and AutoOpen a tick in both columns.
  item->setCheckState(0, state == TCustomDbState::Known ? Qt::Unchecked : Qt::Checked);
  item->setCheckState(1, state == TCustomDbState::AutoOpen ? Qt::Checked : Qt::Unchecked);
  FCustomList->viewport()->update();
}

// Selecting raises just the Known rows to Listed, so rows set to open automatically stay so.
// Unselecting takes each row back to Known, and its auto open goes with it.
void TConnectionFormDatabases::SelectAll(bool select)
{
  for (int i = 0; i < FCustomList->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = FCustomList->topLevelItem(i);
    if (!select)
      SetCustomDatabaseState(item, TCustomDbState::Known);
    else if (CustomDatabaseState(item) == TCustomDbState::Known)
      SetCustomDatabaseState(item, TCustomDbState::Listed);
  }
}

void TConnectionFormDatabases::UpdateControls()
{
  // While a read is running the list and even its check box are off, so the user cannot change
  // what the arriving names are merged into.
  const bool custom = ckAdvDatabase->isChecked() && !FFetching;
  ckAdvDatabase->setEnabled(!FFetching);
  FCustomList->setEnabled(custom);
  btAddDB->setEnabled(custom);
  btRemoveDB->setEnabled(custom && FCustomList->currentItem());
}

// Reads the database names on a worker thread. It saves the controls, marks the page as fetching
// and returns; DatabasesArrived finishes the job later.
void TConnectionFormDatabases::FetchServerDatabases()
{
  TCMServerSettings* wrapper = FHost.DatabasesSettings();
  if (FHost.DatabasesBusy() || FFetching || !wrapper || !wrapper->FCCHandle)
    return;
  // The read connects with the settings, so what was typed has to be there first.
  FHost.SaveControlsToSettings();
  // The plain handle goes along with the job, and DatabasesArrived compares it with the settings
  // shown by then.
  const TDeverirHandle settings = wrapper->FCCHandle;
  {
    const TCMReadWriteAccess access(*wrapper);
    // The save just above wrote the ticked box as true. The flag is taken back until the names
    // have arrived, and the block ends the write access before the worker starts.
    wrapper->SetBool(skUseCustomDbList, false);
  }
  // The read uses the form service's connection like a test does: neither may start meanwhile.
  FFetching = true;
  UpdateControls();
  emit FetchRunning(true);

  const uint32_t formID = FHost.DatabasesFormID();
  // The dialog can be closed during the read. The worker gets copies and a QPointer and leaves the
  // widgets alone; the queued part checks that the form and the page still exist before it uses
  // them.
  const QPointer<TConnectionFormDatabases> target(this);
  const TDeverirHandle service = FHost.DatabasesFormService();
  DeverirThreadCenter->StartThread([target, formID, service, settings] {
    QStringList names;
    QString error;
    const bool read = CCDeverir->connFormObtainDatabaseList(service, AskPasswordFromWorker, settings, names, error);
    DeverirThreadCenter->Queue([target, formID, settings, read, names, error] {
      if (TConnectionFormDatabases* page = IsFormIDAlive(formID) ? target.data() : nullptr)
        page->DatabasesArrived(settings, read, names, error);
    });
  });
}

void TConnectionFormDatabases::DatabasesArrived(TDeverirHandle settings, bool read, const QStringList& names,
                                                const QString& error)
{
  // Cleared first and whatever the outcome, since the controls would otherwise stay off after a
  // failed read or a change of profile.
  FFetching = false;
  emit FetchRunning(false);
  // Settings of another profile are shown now: the list belongs to them.
  if (TCMServerSettings* wrapper = FHost.DatabasesSettings(); wrapper->FCCHandle == settings) {
    if (read) {
      // The server's names join unlisted; names already there keep their place and state.
      for (const QString& name : names)
        AddCustomDatabase(name, TCustomDbState::Known);
      // Set just after a successful read of these same settings; this restores the flag
      // FetchServerDatabases took back.
      const TCMReadWriteAccess access(*wrapper);
      wrapper->SetBool(skUseCustomDbList, true);
    } else {
      // A failed read unticks the box. This fires toggled but not clicked, so it does not start
      // another read.
      ckAdvDatabase->setChecked(false);
    }
  }
  // The page is usable again before the error is shown, and FetchFinished comes after the message.
  UpdateControls();
  if (!read)
    WShowMessage(error, StockIconError);
  emit FetchFinished(read);
}

void TConnectionFormDatabases::Load()
{
  // The old rows go first, so files attached since the last save are dropped, and so are names
  // known just from the server.
  FCustomList->clear();
  FAttachedList->clear();
  LoadCustomList();
  LoadAttachedList();
  UpdateControls();
}

void TConnectionFormDatabases::LoadCustomList()
{
  TCMServerSettings& settings = *FHost.DatabasesSettings();
  const TCMReadAccess access(settings);
  for (uint32_t i = 0; i < settings.GetCustomDatabaseCount(); ++i) {
    TCMReading<TCMServerSettingsCustomDbEntry> entry(settings.GetCustomDatabases(i));
    // A stored entry is at least Listed, since SaveCustomList never writes a Known name.
    AddCustomDatabase(entry.GetName(), entry.readBool(TCMServerSettingsCustomDbEntry::pnAutoOpen, -1)
                                         ? TCustomDbState::AutoOpen
                                         : TCustomDbState::Listed);
  }
}

void TConnectionFormDatabases::LoadAttachedList()
{
  TCMServerSettings& settings = *FHost.DatabasesSettings();
  const TCMReadAccess access(settings);
  for (uint32_t i = 0; i < settings.GetAttachedDatabaseCount(); ++i) {
    TCMReading<TCMServerSettingsAttachedDbEntry> entry(settings.GetAttachedDatabases(i));
    auto* row = new QTreeWidgetItem(FAttachedList);
    row->setText(0, entry.GetName());
    row->setText(1, entry.readString(TCMServerSettingsAttachedDbEntry::pnPath, -1));
    if (entry.readBool(TCMServerSettingsAttachedDbEntry::pnIsEncrypted, -1))
      row->setText(2, Translate(u"Encrypted"_s));
    // The entry's handle ties the row to the settings: SaveAttachedList keeps the entries whose
    // handle it finds on a row.
    row->setData(0, AttachedEntryRole, QVariant::fromValue<qulonglong>(entry.FCCHandle));
  }
}

// Asks for a file to attach; the row it adds becomes an entry when the settings are next saved.
void TConnectionFormDatabases::AttachDatabaseClick()
{
  // The dialog runs modally, and cancelling it leaves the list as it was.
  TAttachDatabaseForm dialog(FDialog);
  dialog.SetCMServer(FHost.DatabasesServer());
  dialog.PrepareShow();
  if (dialog.exec() != QDialog::Accepted)
    return;
  // The new row gets no entry handle; its absence is how SaveAttachedList knows that an entry is
  // still to be made.
  auto* row = new QTreeWidgetItem(FAttachedList);
  row->setText(0, dialog.DatabaseName());
  row->setText(1, dialog.edFileName->text());
  if (dialog.ckEncrypted->isChecked()) {
    // This text is more than a label: SaveAttachedList takes a non-empty third column as the sign
    // that the file is encrypted.
    row->setText(2, Translate(u"Encrypted"_s));
    row->setData(0, AttachedPasswordRole, dialog.edPassword->text());
  }
  FAttachedList->setCurrentItem(row);
}

// One list is written and the other's stored entries are not touched.
void TConnectionFormDatabases::Save(bool sqlite)
{
  if (sqlite)
    SaveAttachedList();
  else
    SaveCustomList();
}

// Entries whose rows were detached go; each row added since gets its entry and then holds it, so
// a test and a save do not attach a file twice. Loaded entries are not rewritten.
void TConnectionFormDatabases::SaveAttachedList()
{
  TCMServerSettings& settings = *FHost.DatabasesSettings();
  const TCMReadWriteAccess access(settings);
  // A row without an entry yields 0 here, which just adds a value that stands for no entry.
  QSet<TDeverirHandle> kept;
  for (int i = 0; i < FAttachedList->topLevelItemCount(); ++i)
    kept.insert(FAttachedList->topLevelItem(i)->data(0, AttachedEntryRole).toULongLong());
  // Runs from the end, so a removal does not shift the entries still to be looked at. With entries
  // A, B and C and B's row gone, C is kept, B removed and A kept.
  for (uint32_t count = settings.GetAttachedDatabaseCount(); count > 0; --count)
    if (const TDeverirHandle entry = settings.GetAttachedDatabases(count - 1); !kept.contains(entry))
      settings.RemoveAttachedDatabase(entry);
  for (int i = 0; i < FAttachedList->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = FAttachedList->topLevelItem(i);
    if (row->data(0, AttachedEntryRole).isValid())
      continue;
    TCMWriting<TCMServerSettingsAttachedDbEntry> entry(settings.AddAttachedDatabase());
    entry.SetName(row->text(0));
    entry.writeString(TCMServerSettingsAttachedDbEntry::pnPath, row->text(1), -1);
    if (!row->text(2).isEmpty()) {
      entry.SetEncryptPassword(row->data(0, AttachedPasswordRole).toString());
      entry.writeBool(TCMServerSettingsAttachedDbEntry::pnIsEncrypted, true, -1);
    }
    // From now on the row counts as saved: the next save finds the handle, keeps the entry and
    // skips the row. The password has reached the entry, so the row gives it up.
    row->setData(0, AttachedEntryRole, QVariant::fromValue<qulonglong>(entry.FCCHandle));
    row->setData(0, AttachedPasswordRole, QVariant());
  }
}

// The list is written anew: the old entries go, one entry per non-empty name comes.
void TConnectionFormDatabases::SaveCustomList()
{
  TCMServerSettings& settings = *FHost.DatabasesSettings();
  const TCMReadWriteAccess access(settings);
  // Taking the last entry each time keeps the index valid while the count shrinks.
  for (uint32_t count = settings.GetCustomDatabaseCount(); count > 0; --count)
    settings.RemoveCustomDatabase(settings.GetCustomDatabases(count - 1));
  // Only names in the list are kept; the others are merely known from the server.
  for (int i = 0; i < FCustomList->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = FCustomList->topLevelItem(i);
    const QString name = item->text(0).trimmed();
    const TCustomDbState state = CustomDatabaseState(item);
    // Rows "a" Listed, "b" Known and "c" AutoOpen give two entries, a and c, in the order of the
    // rows, with auto open set for c.
    if (name.isEmpty() || state == TCustomDbState::Known)
      continue;
    TCMWriting<TCMServerSettingsCustomDbEntry> entry(settings.AddCustomDatabase());
    entry.SetName(name);
    entry.writeBool(TCMServerSettingsCustomDbEntry::pnAutoOpen, state == TCustomDbState::AutoOpen, -1);
  }
}
