// The new-project dialog of a cloud account: the user types the name, OK creates the project on
// the service on a worker while the caption counts dots, and the dialog closes with OK once the
// service created it. A name of blanks only is refused before anything is sent; every other
// refusal (a name the client refuses, the plan's project quota, a fault of the service) is told
// in one box and leaves the dialog open with the name selected for another try.
#pragma once

#include "cloud/CloudProjectRights.h"
#include "cloud/CloudQuotaNotice.h"
#include "forms/BaseForm.h"
#include "model/NotificationHandlers.h"

#include <QTimer>

class QLabel;
class QLineEdit;
class QPushButton;

class TDeverirSyncManageProjectForm : public TBaseForm, public TNotificationTarget {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TDeverirSyncManageProjectForm)
public:
  explicit TDeverirSyncManageProjectForm(QWidget* owner = nullptr);
  ~TDeverirSyncManageProjectForm() override;

  // Lays the dialog out for the cloud and listens for its project quota notice.
  void PrepareShow(TDeverirHandle hCloud);
  // The project created; empty until the service created it.
  const std::optional<TCloudProjectInfo>& NewProject() const { return FNewProject; }

  QLineEdit* edProjectName = nullptr;
  QLabel* laProjectName = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

  void OnDeverirCloudSaveProjectQuotaExceeded(void* observer, const QString& notificationName, TDeverirHandle subject,
                                              void* ccUserInfo, void* uiUserInfo);

protected:
  // Closing while the project is being added stops the request, whose answer is then dropped.
  void done(int result) override;

private:
  void btOKClick();
  void StartProgress();
  void StopProgress();
  void ProgressTimerTimer();
  void CompleteAdd(const std::optional<TCloudProjectInfo>& project, const QString& message);

  TDeverirHandle FCMCloud = 0;
  std::optional<TCloudProjectInfo> FNewProject;
  QTimer FProgressTimer;
  int FProgressLoopAddingProject = 0;
  // While the add runs; its failure is told once.
  TCloudQuotaNotice FQuotaNotice;
};
