// The dialog that makes or edits a private cloud: the on-prem server's host and port, whether
// its certificate is verified and whether push synchronization is on. Test Connection asks the
// server at the typed, unsaved address; OK saves. Both run on a worker with the dialog's
// controls disabled; a refusal or failure stays in the dialog, named in its message line.
// Main thread only.
#pragma once

#include "forms/BaseForm.h"

#include "DeverirAbi.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TCMCloud;

class TPrivateCloudDesignForm : public TBaseForm {
  Q_OBJECT
public:
  // cloud: the private cloud to edit; nil for a new one.
  explicit TPrivateCloudDesignForm(TCMCloud* cloud, QWidget* owner = nullptr);

  // The saved cloud's handle after OK.
  TDeverirHandle SavedCloud() const { return FSaved; }

  QLineEdit* edHost;
  QLineEdit* edPort;
  QCheckBox* ckVerifyServerCert;
  QCheckBox* ckEnablePushSync;
  QWidget* Panel1;
  QPushButton* btTestConnection;
  QPushButton* btOK;
  QPushButton* btCancel;
  // "Testing..." while the connection is tested.
  QLabel* laTesting;
  QLabel* laMessage;

protected:
  // Closing while the connection is tested (Cancel stays usable for that) stops the test.
  void done(int result) override;

private:
  void TestConnection();
  void Save();
  int32_t PortValue() const;
  void SetBusy(const QString& status);
  void SetIdle();

  TCMCloud* FCloud;
  TDeverirHandle FSaved = 0;
  QString FTitle;
  bool FTesting = false;
};
