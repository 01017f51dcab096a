// The connection dialog's settings profiles (ConnectionFormProfiles.h).
#include "shell/ConnectionFormProfiles.h"

#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "model/CMServer.h"
#include "model/CMServerSettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int ProfilePaneWidth = 240;
constexpr int ProfileHandleRole = Qt::UserRole + 1;

TDeverirHandle ProfileHandleOf(const QListWidgetItem* item)
{
  return item ? item->data(ProfileHandleRole).value<TDeverirHandle>() : 0;
}

} // namespace

TConnectionFormProfiles::TConnectionFormProfiles(TConnectionFormProfilesHost& host, QObject* parent)
    : QObject(parent), FHost(host)
{
  CreatePane();
  FNameLabel = new QLabel;
  FNameLabel->setObjectName(u"laProfileName"_s);
  FNameLabel->hide();
  FPaneButton = new QPushButton(Translate(u"Connection Profiles"_s));
  FPaneButton->setObjectName(u"btLeftPanel"_s);
  FPaneButton->setAutoDefault(false);
  FPaneButton->setToolTip(Translate(u"Connection Profile"_s));
  FPaneButton->setCheckable(true);
  FPaneButton->hide();
  connect(FPaneButton, &QPushButton::toggled, FPane, &QWidget::setVisible);
}

void TConnectionFormProfiles::CreatePane()
{
  FPane = new QWidget;
  FPane->setObjectName(u"plLeft"_s);
  FPane->setFixedWidth(ProfilePaneWidth);
  auto* layout = new QVBoxLayout(FPane);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* header = new QHBoxLayout;
  auto* title = new QLabel(Translate(u"Connection Profiles"_s));
  auto* add = new QPushButton(u"+"_s);
  add->setObjectName(u"btNewProfile"_s);
  add->setToolTip(Translate(u"New Connection Profile"_s));
  header->addWidget(title, 1);
  header->addWidget(add);
  FList = new QListWidget;
  FList->setObjectName(u"vtProfile"_s);
  FList->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addLayout(header);
  layout->addWidget(FList, 1);
  FPane->hide();

  connect(add, &QPushButton::clicked, this, [this] { NewProfile(false); });
  connect(FList, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    if (!FFilling && item)
      ShowProfile(ProfileHandleOf(item));
  });
  connect(FList, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { SetActiveProfile(ProfileHandleOf(item)); });
  connect(FList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (FFilling)
      return;
    const TDeverirHandle settings = ProfileHandleOf(item);
    if (!RenameProfile(settings, item->text())) {
      const QSignalBlocker blocker(FList);
      item->setText(ProfileName(settings));
    }
  });
  connect(FList, &QListWidget::customContextMenuRequested, this, &TConnectionFormProfiles::ShowContextMenu);
}

void TConnectionFormProfiles::ShowContextMenu(const QPoint& at)
{
  QListWidgetItem* item = FList->itemAt(at);
  if (!item)
    return;
  const TDeverirHandle settings = ProfileHandleOf(item);
  const bool isMain = FHost.ProfilesServer() && MainSettings() == settings;
  QMenu menu(FList);
  menu.addAction(Translate(u"Set As Active Profile"_s), this, [this, settings] { SetActiveProfile(settings); });
  menu.addSeparator();
  menu.addAction(Translate(u"Duplicate Profile"_s), this, [this] { NewProfile(true); });
  menu.addAction(Translate(u"Delete Profile"_s), this, [this, settings] { DeleteProfile(settings); })
    ->setEnabled(!isMain);
  menu.addSeparator();
  menu.addAction(Translate(u"Rename"_s), this, [this, item] { FList->editItem(item); })->setEnabled(!isMain);
  menu.exec(FList->viewport()->mapToGlobal(at));
}

TDeverirHandle TConnectionFormProfiles::MainSettings() const
{
  TCMServer* server = FHost.ProfilesServer();
  const TCMReadAccess access(*server);
  return server->getDefaultServerSettings();
}

TDeverirHandle TConnectionFormProfiles::ActiveSettings() const
{
  TCMServer* server = FHost.ProfilesServer();
  if (!server || !server->FCCHandle)
    return 0;
  const TCMReadAccess access(*server);
  return server->getServerSettings();
}

QString TConnectionFormProfiles::ProfileName(TDeverirHandle settings) const
{
  if (!FHost.ProfilesServer() || !settings)
    return {};
  if (MainSettings() == settings)
    return Translate(u"Main Profile"_s);
  TCMReading<TCMServerSettings> wrapper(settings);
  return wrapper.GetName();
}

QString TConnectionFormProfiles::NameLabelText() const { return FNameLabel->text(); }

void TConnectionFormProfiles::UpdateNameLabel()
{
  const TDeverirHandle shown = FHost.ShownSettings();
  QString text = Translate(u"Profile Name"_s) + u":  "_s + ProfileName(shown);
  if (shown && shown == ActiveSettings())
    text += u" ("_s + Translate(u"Active"_s) + u")"_s;
  FNameLabel->setText(text);
}

void TConnectionFormProfiles::AddRow(TDeverirHandle settings)
{
  auto* item = new QListWidgetItem(ProfileName(settings));
  item->setData(ProfileHandleRole, QVariant::fromValue(settings));
  const TDeverirHandle main = MainSettings();
  if (settings != main)
    item->setFlags(item->flags() | Qt::ItemIsEditable);
  // The main settings first, the others by name.
  int row = FList->count();
  for (int i = 1; i < FList->count(); ++i)
    if (QString::localeAwareCompare(FList->item(i)->text(), item->text()) > 0) {
      row = i;
      break;
    }
  FList->insertItem(settings == main ? 0 : row, item);
}

void TConnectionFormProfiles::Fill(bool supported, bool newConnection)
{
  FSupported = supported;
  FNewConnection = newConnection;
  const bool shown = supported && !newConnection;
  FPane->setVisible(shown);
  FPaneButton->setVisible(supported);
  FPaneButton->setChecked(shown);
  TCMServer* server = FHost.ProfilesServer();
  if (!supported || !server || !server->FCCHandle)
    return;
  FFilling = true;
  FList->clear();
  QList<TDeverirHandle> profiles;
  {
    const TCMReadAccess access(*server);
    profiles.append(server->getDefaultServerSettings());
    for (uint32_t i = 0; i < server->getServerSettingProfileCount(); ++i)
      profiles.append(server->getServerSettingProfileAtIndex(i));
  }
  for (const TDeverirHandle settings : profiles)
    AddRow(settings);
  const TDeverirHandle active = ActiveSettings();
  for (int i = 0; i < FList->count(); ++i)
    if (ProfileHandleOf(FList->item(i)) == active)
      FList->setCurrentRow(i);
  FFilling = false;
  FNameLabel->setVisible(profiles.size() > 1);
  UpdateNameLabel();
}

void TConnectionFormProfiles::ShowProfile(TDeverirHandle settings)
{
  if (!settings || settings == FHost.ShownSettings())
    return;
  FHost.SaveControlsToSettings();
  FHost.BindSettings(settings);
  FHost.LoadControlsFromSettings();
  emit ShownProfileChanged(settings == MainSettings());
  UpdateNameLabel();
}

TDeverirHandle TConnectionFormProfiles::NewProfile(bool duplicateShown)
{
  TCMServer* server = FHost.ProfilesServer();
  if (!server || !server->FCCHandle)
    return 0;
  FHost.SaveControlsToSettings();
  const TDeverirHandle source = duplicateShown ? FHost.ShownSettings() : MainSettings();
  const TDeverirHandle profile = CCDeverir->connFormDuplicateProfile(FHost.ProfilesFormService(), source);
  // A profile the core library did not make has no row.
  if (!profile)
    return 0;
  FFilling = true;
  AddRow(profile);
  FFilling = false;
  for (int i = 0; i < FList->count(); ++i)
    if (ProfileHandleOf(FList->item(i)) == profile) {
      FList->setCurrentRow(i);
      FList->editItem(FList->item(i));
    }
  FNameLabel->show();
  UpdateNameLabel();
  return profile;
}

bool TConnectionFormProfiles::RenameProfile(TDeverirHandle settings, const QString& name)
{
  if (!settings || !CCDeverir->connFormRenameProfile(FHost.ProfilesFormService(), settings, name))
    return false;
  UpdateNameLabel();
  return true;
}

void TConnectionFormProfiles::DeleteProfile(TDeverirHandle settings)
{
  TCMServer* server = FHost.ProfilesServer();
  if (!server || !settings)
    return;
  {
    const TCMReadWriteAccess access(*server);
    if (settings == server->getDefaultServerSettings())
      return;
    // A deleted active profile hands the connection back to its main settings.
    if (settings == server->getServerSettings())
      server->setActiveServerSettings(server->getDefaultServerSettings());
    server->removeServerSettingProfile(settings);
  }
  if (settings == FHost.ShownSettings())
    FHost.BindSettings(MainSettings());
  Fill(FSupported, FNewConnection);
  FHost.LoadControlsFromSettings();
}

void TConnectionFormProfiles::SetActiveProfile(TDeverirHandle settings)
{
  TCMServer* server = FHost.ProfilesServer();
  if (!settings || !server)
    return;
  FHost.SaveControlsToSettings();
  {
    const TCMReadWriteAccess access(*server);
    server->setActiveServerSettings(settings);
  }
  UpdateNameLabel();
}
