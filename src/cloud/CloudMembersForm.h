// The members dialog of a cloud project: the members with their rights, as far as the signed-in
// user's own rights allow them added (typed e-mail addresses on the public cloud, the add-members
// picker on a private cloud), given other rights, removed, the user's own rights changed or the
// project quit. Every request runs on a worker while the dialog's controls rest disabled, and the
// dialog applies only what the service reports done; what it refused is told in one box.
#pragma once

#include "cloud/CloudMembersView.h"
#include "cloud/CloudQuotaNotice.h"
#include "forms/BaseForm.h"
#include "model/NotificationHandlers.h"

#include <QTimer>

class QComboBox;
class QFrame;
class QLabel;
class QListView;
class QPlainTextEdit;
class QWheelEvent;
class TCodeCompleteListBox;
class QPushButton;

enum TManageProjectMembersFormMode { fmDefault, fmAdd, fmEdit, fmLoadingThenAdd };

class TDeverirSyncManageProjectMembersForm : public TBaseForm, public TNotificationTarget {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TDeverirSyncManageProjectMembersForm)
public:
  explicit TDeverirSyncManageProjectMembersForm(QWidget* owner = nullptr);
  ~TDeverirSyncManageProjectMembersForm() override;

  void PrepareShow(TDeverirHandle hCloud, const TCloudProjectInfo& project);
  TManageProjectMembersFormMode Mode() const { return FMode; }
  void SetMode(TManageProjectMembersFormMode mode) { FMode = mode; }

  TCloudMembersModel* Members() const { return FModel; }
  TCloudMembersDelegate* Delegate() const { return FDelegate; }

  QLabel* FTotalMemberLabel = nullptr;
  QLabel* FLoadingLabel = nullptr;
  QListView* MemberFormView = nullptr;
  QLabel* AddMembersLabel = nullptr;
  QFrame* FEEMembersInfoBorder = nullptr;
  QPlainTextEdit* FEEMembersInfo = nullptr;
  QComboBox* cbRights = nullptr;
  QPushButton* btAddMembers = nullptr;
  QPushButton* btApply = nullptr;
  QPushButton* btClose = nullptr;
  // Offers the candidates whose user ID holds the word being typed in the addresses.
  TCodeCompleteListBox* FCodeCompleteListBox = nullptr;

  // Escape works the close button, which leaves edit and add mode before it closes.
  void reject() override;
  void done(int result) override;

  // An add past the plan's members: the service's text in a warning box. Any thread.
  void OnDeverirCloudSaveProjectMemberQuotaExceeded(void* observer, const QString& notificationName,
                                                    TDeverirHandle subject, void* ccUserInfo, void* uiUserInfo);

protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void StartLoading();
  void StopLoading(const QString& text);
  void MembersStep(bool fetched, const QList<STCloudProjectMemberInfo>& members, bool canModify, const QString& message);
  void CandidatesStep(const QList<STCloudProjectMemberCandidateInfo>& candidates);
  // The typed word at the cursor, from the last separator (blank, comma, semicolon) on.
  void FinalStep();
  void UserAvatarsFetched(const QStringList& userUUIDs);
  bool CanModifyMembers() const;
  void UpdateMemberView();
  void PlaceControls();
  void ApplyMembersInfoTheme();
  void ScrollMembers(const QWheelEvent& wheel);

  void btAddMembersClick();
  void btApplyClick();
  void btCloseClick();
  void RemoveClicked(int row);
  void RightsChosen(int row, TCMCloudProjectRights rights);
  void EnterEditMode();

  void UpdateAndRemoveProjectMember(const QList<STCloudProjectMemberUpdateEntry>& updates, const QStringList& removals);
  QString RefusalsByUserID(QString refusals) const;
  void UpdateOwnRights(TCMCloudProjectRights rights);
  void QuitProject();
  void AddProjectMember(const QStringList& userIDs, TCMCloudProjectRights rights);
  void OpenAddProjectMembersForm();

  void ShowAddMembersPanel();
  void HideAddMembersPanel();
  void AddMembersTimerTimer();

  void BeginProcessing();
  void EndProcessing();
  void ProcessingTimerTimer();
  QString BaseCaption() const;

  TManageProjectMembersFormMode FMode = fmDefault;
  bool FFormIsInited = false;
  TDeverirHandle FCMCloud = 0;
  TCloudProjectInfo FProject;
  QString FCloudInstanceUUID;
  QString FUserUUID;
  QList<STCloudProjectMemberInfo> FMemberInfoList;
  TCloudMembersModel* FModel = nullptr;
  TCloudMembersDelegate* FDelegate = nullptr;
  QTimer FLoadingTimer;
  int FLoadingDotLength = 0;
  QTimer FProcessingTimer;
  int FProcessingTimerLoop = 0;
  QTimer tiAddMembers;
  int FAnimationCount = 0;
  bool FCanModify = false;
  // While an add runs; its failure is told once.
  TCloudQuotaNotice FQuotaNotice;
  // Avatars of members that arrived: the rows show them.
  TCloudAvatarNotices FAvatarNotices{*this, [this](const QStringList& userUUIDs) { UserAvatarsFetched(userUUIDs); }};
};
