#include "cloud/CloudUsagePersonalProfile.h"

#include "core/Localization.h"
#include "model/CMCloud.h"
#include "theme/ThemePalette.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QCheckBox* NewToggle(QWidget* parent, QVBoxLayout* column, const QString& name, const QString& caption)
{
  auto* toggle = new QCheckBox(caption, parent);
  toggle->setObjectName(name);
  column->addWidget(toggle);
  return toggle;
}

} // namespace

TPersonalProfileManageDialog::TPersonalProfileManageDialog(TCMCloud* cloud, QWidget* owner)
    : TBaseForm(owner), FCloud(cloud)
{
  setWindowTitle(Translate(u"Manage Sync"_s));
  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(Translate(u"Personal Profile"_s), this);
  QFont font = title->font();
  font.setPointSize(font.pointSize() + 3);
  title->setFont(font);
  column->addWidget(title);
  column->addWidget(new QLabel(Translate(u"Manage what to sync on this device"_s) + u':', this));
  imgConnectionProfile = NewToggle(this, column, u"imgConnectionProfile"_s, Translate(u"Connection Profile"_s));
  imgTableProfile = NewToggle(this, column, u"imgTableProfile"_s, Translate(u"Table Profile"_s));
  imgConnectionColor = NewToggle(this, column, u"imgConnectionColor"_s, Translate(u"Connection Color"_s));
  imgStarredConnection = NewToggle(this, column, u"imgStarredConnection"_s, Translate(u"Starred Connection"_s));
  imgHiddenConnection = NewToggle(this, column, u"imgHiddenConnection"_s, Translate(u"Hidden Connection"_s));
  column->addSpacing(ScaleValue(this, 24));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btOK = new QPushButton(Translate(u"OK"_s), this);
  btCancel = new QPushButton(Translate(u"Cancel"_s), this);
  buttons->addWidget(btOK);
  buttons->addWidget(btCancel);
  column->addLayout(buttons);
  connect(btOK, &QPushButton::clicked, this, &TPersonalProfileManageDialog::WriteSettings);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  setFixedWidth(ScaleValue(this, 400));
}

void TPersonalProfileManageDialog::PrepareShow()
{
  TCMReading<TCMCloudPersonalProfileSettings> settings(FCloud->FCloudPersonalProfileSettings_Cache);
  const bool inForce = settings.EnableSyncSetting();
  imgConnectionProfile->setChecked(inForce && settings.SyncServerProfile());
  imgTableProfile->setChecked(inForce && settings.SyncTableProfile());
  imgConnectionColor->setChecked(inForce && settings.SyncServerColor());
  imgStarredConnection->setChecked(inForce && settings.SyncServerIsStarred());
  imgHiddenConnection->setChecked(inForce && settings.SyncServerIsHidden());
  btCancel->setFocus();
}

void TPersonalProfileManageDialog::WriteSettings()
{
  {
    TCMWriting<TCMCloudPersonalProfileSettings> settings(FCloud->FCloudPersonalProfileSettings_Cache);
    settings.SetEnableSyncSetting(true);
    settings.SetSyncServerProfile(imgConnectionProfile->isChecked());
    settings.SetSyncTableProfile(imgTableProfile->isChecked());
    settings.SetSyncServerIsStarred(imgStarredConnection->isChecked());
    settings.SetSyncServerIsHidden(imgHiddenConnection->isChecked());
    settings.SetSyncServerColor(imgConnectionColor->isChecked());
  }
  accept();
}
