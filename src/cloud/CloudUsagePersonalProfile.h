// The "Manage Sync" dialog of a cloud account's personal profile: which of the connection
// profiles, table profiles, connection colours, starred and hidden connections are kept in step
// on all devices. It reads the cloud's settings object when prepared and writes it on OK; the
// usage frame then sends the settings to the service. Main thread only.
#pragma once

#include "forms/BaseForm.h"

class QCheckBox;
class QPushButton;
class TCMCloud;

class TPersonalProfileManageDialog : public TBaseForm {
  Q_OBJECT
public:
  explicit TPersonalProfileManageDialog(TCMCloud* cloud, QWidget* owner = nullptr);

  // The toggles show the settings; all off while the settings are not in force yet.
  void PrepareShow();

  QCheckBox* imgConnectionProfile;
  QCheckBox* imgTableProfile;
  QCheckBox* imgConnectionColor;
  QCheckBox* imgStarredConnection;
  QCheckBox* imgHiddenConnection;
  QPushButton* btOK;
  QPushButton* btCancel;

private:
  // Puts the settings in force with the toggles' states and closes with OK.
  void WriteSettings();

  TCMCloud* FCloud;
};
