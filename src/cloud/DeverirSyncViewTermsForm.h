// The cloud service's current terms of service, downloaded from the cloud instance's address on
// a worker when the window shows (through the program's HTTP client, with its proxy and
// certificate settings) and shown as formatted text; Agree accepts them, Cancel or Escape does
// not. When the document cannot be had the window says so and only Cancel is left. A window
// closed while the download runs drops its result.
#pragma once

#include "forms/BaseForm.h"

#include <QTimer>

class QLabel;
class QPushButton;
class QTextBrowser;

class TDeverirSyncViewTermsForm : public TBaseForm {
  Q_OBJECT
public:
  explicit TDeverirSyncViewTermsForm(const QString& cloudInstanceUUID, QWidget* owner = nullptr);

  bool DownloadActive() const { return FDownloadActive; }

  QLabel* laGetting;
  QWidget* plTerms;
  QTextBrowser* reTerms;
  QPushButton* btAgree;
  QPushButton* btCancel;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void StartTermsDownload();
  void TermsDownloaded(bool success, const QByteArray& document);
  void TimerTick();

  QString FCloudInstanceUUID;
  QTimer tiGetDeverirTerms;
  int FTimeCount = 0;
  bool FDownloadActive = false;
};
