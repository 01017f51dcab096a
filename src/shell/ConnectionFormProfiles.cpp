// The connection dialog's settings profiles: the main settings and the further named profiles
// of the connection, one of them active. The pane lists them; choosing one shows its settings
// in the pages (the connection's name belongs to the main settings alone).
#include "shell/ConnectionForm.h"

#include "core/Localization.h"
#include "core/MessageBoxes.h"
#include "engine/CCDeverir.h"
#include "forms/WDialogs.h"
#include "model/CMServer.h"
#include "model/CMServerSettings.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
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

QWidget* TConnectionForm::CreateProfilePane()
{
  plLeft = new QWidget;
  plLeft->setObjectName(u"plLeft"_s);
  plLeft->setFixedWidth(ProfilePaneWidth);
  auto* layout = new QVBoxLayout(plLeft);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* header = new QHBoxLayout;
  auto* title = new QLabel(Translate(u"Connection Profiles"_s));
  auto* add = new QPushButton(u"+"_s);
  add->setObjectName(u"btNewProfile"_s);
  add->setToolTip(Translate(u"New Connection Profile"_s));
  header->addWidget(title, 1);
  header->addWidget(add);
  vtProfile = new QListWidget;
  vtProfile->setObjectName(u"vtProfile"_s);
  vtProfile->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addLayout(header);
  layout->addWidget(vtProfile, 1);
  plLeft->hide();

  connect(add, &QPushButton::clicked, this, [this] { NewProfile(false); });
  connect(vtProfile, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    if (!FFillingProfiles && item)
      ShowProfile(ProfileHandleOf(item));
  });
  connect(vtProfile, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { SetActiveProfile(ProfileHandleOf(item)); });
  connect(vtProfile, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (FFillingProfiles)
      return;
    const TDeverirHandle settings = ProfileHandleOf(item);
    if (!RenameProfile(settings, item->text())) {
      const QSignalBlocker blocker(vtProfile);
      item->setText(ProfileName(settings));
    }
  });
  connect(vtProfile, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QListWidgetItem* item = vtProfile->itemAt(at);
    if (!item)
      return;
    const TDeverirHandle settings = ProfileHandleOf(item);
    const bool isMain = FCMServer && [&] {
      const TCMReadAccess access(*FCMServer);
      return FCMServer->getDefaultServerSettings() == settings;
    }();
    QMenu menu(this);
    menu.addAction(Translate(u"Set As Active Profile"_s), this, [this, settings] { SetActiveProfile(settings); });
    menu.addSeparator();
    menu.addAction(Translate(u"Duplicate Profile"_s), this, [this] { NewProfile(true); });
    menu.addAction(Translate(u"Delete Profile"_s), this, [this, settings] { DeleteProfile(settings); })
      ->setEnabled(!isMain);
    menu.addSeparator();
    menu.addAction(Translate(u"Rename"_s), this, [this, item] { vtProfile->editItem(item); })->setEnabled(!isMain);
    menu.exec(vtProfile->viewport()->mapToGlobal(at));
  });
  return plLeft;
}

TDeverirHandle TConnectionForm::ShownSettings() const { return FCMServerSettings ? FCMServerSettings->FCCHandle : 0; }

TDeverirHandle TConnectionForm::ActiveSettings() const
{
  if (!FCMServer || !FCMServer->FCCHandle)
    return 0;
  const TCMReadAccess access(*FCMServer);
  return FCMServer->getServerSettings();
}

QString TConnectionForm::ProfileName(TDeverirHandle settings) const
{
  if (!FCMServer || !settings)
    return {};
  {
    const TCMReadAccess access(*FCMServer);
    if (FCMServer->getDefaultServerSettings() == settings)
      return Translate(u"Main Profile"_s);
  }
  TCMServerSettings wrapper;
  wrapper.setCCHandle(settings);
  const TCMReadAccess access(wrapper);
  return wrapper.GetName();
}

QString TConnectionForm::ProfileNameLabel() const { return laProfileName ? laProfileName->text() : QString(); }

void TConnectionForm::UpdateProfileNameLabel()
{
  const TDeverirHandle shown = ShownSettings();
  QString text = Translate(u"Profile Name"_s) + u":  "_s + ProfileName(shown);
  if (shown && shown == ActiveSettings())
    text += u" ("_s + Translate(u"Active"_s) + u")"_s;
  laProfileName->setText(text);
}

void TConnectionForm::AddProfileRow(TDeverirHandle settings)
{
  auto* item = new QListWidgetItem(ProfileName(settings));
  item->setData(ProfileHandleRole, QVariant::fromValue(settings));
  TDeverirHandle main = 0;
  {
    const TCMReadAccess access(*FCMServer);
    main = FCMServer->getDefaultServerSettings();
  }
  if (settings != main)
    item->setFlags(item->flags() | Qt::ItemIsEditable);
  // The main settings first, the others by name.
  int row = vtProfile->count();
  for (int i = 1; i < vtProfile->count(); ++i)
    if (QString::localeAwareCompare(vtProfile->item(i)->text(), item->text()) > 0) {
      row = i;
      break;
    }
  vtProfile->insertItem(settings == main ? 0 : row, item);
}

void TConnectionForm::FillProfileTree()
{
  const bool shown = SupportProfile && FMode != cfNewConnection;
  plLeft->setVisible(shown);
  btLeftPanel->setVisible(SupportProfile);
  btLeftPanel->setChecked(shown);
  if (!SupportProfile || !FCMServer || !FCMServer->FCCHandle)
    return;
  FFillingProfiles = true;
  vtProfile->clear();
  QList<TDeverirHandle> profiles;
  {
    const TCMReadAccess access(*FCMServer);
    profiles.append(FCMServer->getDefaultServerSettings());
    for (uint32_t i = 0; i < FCMServer->getServerSettingProfileCount(); ++i)
      profiles.append(FCMServer->getServerSettingProfileAtIndex(i));
  }
  for (const TDeverirHandle settings : profiles)
    AddProfileRow(settings);
  const TDeverirHandle active = ActiveSettings();
  for (int i = 0; i < vtProfile->count(); ++i)
    if (ProfileHandleOf(vtProfile->item(i)) == active)
      vtProfile->setCurrentRow(i);
  FFillingProfiles = false;
  laProfileName->setVisible(profiles.size() > 1);
  UpdateProfileNameLabel();
}

void TConnectionForm::BindSettings(TDeverirHandle settings)
{
  FCMServerSettings->setCCHandle(settings);
  TDeverirHandle ssl = 0, ssh = 0, http = 0, sentinelSsl = 0;
  if (settings) {
    const TCMReadAccess access(*FCMServerSettings);
    ssl = FCMServerSettings->GetSSL();
    sentinelSsl = FCMServerSettings->GetSentinelSSL();
    ssh = FCMServerSettings->GetSSHTunnel();
    http = FCMServerSettings->GetHTTPTunnel();
  }
  FCMSSL->setCCHandle(ssl);
  FCMSentinelSSL->setCCHandle(sentinelSsl);
  FCMSSHTunnel->setCCHandle(ssh);
  FCMHTTPTunnel->setCCHandle(http);
}

void TConnectionForm::ShowProfile(TDeverirHandle settings)
{
  if (!settings || settings == ShownSettings())
    return;
  SaveControlsToSettings();
  BindSettings(settings);
  LoadControlsFromSettings();
  TDeverirHandle main = 0;
  {
    const TCMReadAccess access(*FCMServer);
    main = FCMServer->getDefaultServerSettings();
  }
  // The connection's name and its settings location are the connection's, not a profile's.
  edConnectionName->setEnabled(settings == main);
  edSettingSavePath->setEnabled(settings == main);
  UpdateProfileNameLabel();
}

TDeverirHandle TConnectionForm::NewProfile(bool duplicateShown)
{
  if (!FCMServer || !FCMServer->FCCHandle)
    return 0;
  SaveControlsToSettings();
  TDeverirHandle source = ShownSettings();
  if (!duplicateShown) {
    const TCMReadAccess access(*FCMServer);
    source = FCMServer->getDefaultServerSettings();
  }
  const TDeverirHandle profile = CCDeverir->connFormDuplicateProfile(FCSFormHandle, source);
  // A profile the core library did not make has no row.
  if (!profile)
    return 0;
  FFillingProfiles = true;
  AddProfileRow(profile);
  FFillingProfiles = false;
  for (int i = 0; i < vtProfile->count(); ++i)
    if (ProfileHandleOf(vtProfile->item(i)) == profile) {
      vtProfile->setCurrentRow(i);
      vtProfile->editItem(vtProfile->item(i));
    }
  laProfileName->show();
  UpdateProfileNameLabel();
  return profile;
}

bool TConnectionForm::RenameProfile(TDeverirHandle settings, const QString& name)
{
  if (!settings || !CCDeverir->connFormRenameProfile(FCSFormHandle, settings, name))
    return false;
  UpdateProfileNameLabel();
  return true;
}

void TConnectionForm::DeleteProfile(TDeverirHandle settings)
{
  if (!FCMServer || !settings)
    return;
  {
    const TCMReadWriteAccess access(*FCMServer);
    if (settings == FCMServer->getDefaultServerSettings())
      return;
    // A deleted active profile hands the connection back to its main settings.
    if (settings == FCMServer->getServerSettings())
      FCMServer->setActiveServerSettings(FCMServer->getDefaultServerSettings());
    FCMServer->removeServerSettingProfile(settings);
  }
  if (settings == ShownSettings()) {
    const TCMReadAccess access(*FCMServer);
    BindSettings(FCMServer->getDefaultServerSettings());
  }
  FillProfileTree();
  LoadControlsFromSettings();
}

void TConnectionForm::SetActiveProfile(TDeverirHandle settings)
{
  if (!settings || !FCMServer)
    return;
  SaveControlsToSettings();
  {
    const TCMReadWriteAccess access(*FCMServer);
    FCMServer->setActiveServerSettings(settings);
  }
  UpdateProfileNameLabel();
}
