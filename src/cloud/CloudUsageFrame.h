// The page of a cloud account while a user is signed in to it: the user's avatar, name and ID
// (for a private cloud also the server's own avatar, name and host), "Manage Account", the plan line, the
// usage bar with its units text, the units per kind of cloud object, and "Sign Out". The account
// data and quota are fetched on a worker; a failed fetch shows "--" and its message in the
// frame's error place. The avatar is changed or removed from its menu; the personal-profile
// section is built but stays hidden.
//
// Main thread only, except the notification handlers, which only read the notice and queue.
#pragma once

#include "cloud/CloudSignInFrame.h"
#include "engine/CCDeverirCloud.h"
#include "model/NotificationHandlers.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class TCloudAvatarView;
class QMenu;
class QAction;
class QPushButton;
class TCMCloud;

// One usage entry: an icon, a title and a grey subtitle. The icon is the named picture, drawn for
// the running theme and the density of what it is painted on.
class TUsageItem : public QWidget {
  Q_OBJECT
public:
  TUsageItem(const QString& iconName, QWidget* parent);
  void SetTitle(const QString& text);
  void SetSubtitle(const QString& text);
  // The small picture right of the title (empty: none).
  void SetSubIcon(const QString& name);
  QString Title() const;
  QString Subtitle() const;
  QString SubIconName() const;
  QWidget* Icon() const { return FIcon; }
  QWidget* SubIcon() const { return FSubIcon; }

private:
  QWidget* FIcon;
  QWidget* FSubIcon;
  QLabel* FTitle;
  QLabel* FSubtitle;
};

class TWaitingDialogForm;
class QGridLayout;

class TCloudUsageFrame : public QWidget, public TNotificationTarget {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TCloudUsageFrame)

public:
  explicit TCloudUsageFrame(QWidget* parent = nullptr);
  ~TCloudUsageFrame() override;

  uint32_t FormID() const { return FFormID; }
  void SetFormID(uint32_t formID) { FFormID = formID; }
  TCMCloud* CMCloud() const { return FCMCloud; }
  void SetCMCloud(TCMCloud* cloud) { FCMCloud = cloud; }
  bool AuthActionInProgress() const { return FAuthActionInProgress; }
  bool UsageActionInProgress() const { return FUsageActionInProgress; }
  // The box shown while signing out waits for the account's upload to complete; nil otherwise.
  TWaitingDialogForm* WaitingDialog() const;
  // Asks for the picture to upload; the platform's file dialog unless set.
  std::function<QString(QWidget*)> ChooseAvatarFile;

  void PrepareShow();
  // Starts the fetch of the account data and quota; nothing while signed out, expired or under
  // maintenance.
  void RefreshUsage();
  void UploadUserAvatar();
  void RemoveUserAvatar();
  void SignOut();
  // Asks what to sync ("Manage Sync"), or, not now, only puts the settings in force; then sends
  // them to the service on a worker.
  void ManageSyncPersonalProfile(bool notNow);

  void OnQwsSignedIn(void*, const QString&, TDeverirHandle, void*, void*);
  void OnQwsSigningOut(void*, const QString&, TDeverirHandle, void*, void*);
  void OnQwsSignedOut(void*, const QString&, TDeverirHandle, void*, void*);
  void OnQwsSignOutCancelled(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*);
  void OnQwsSignInExpired(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*);
  void OnQwsCloudInstanceInfoChanged(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*);
  void OnQwsUserInfoChanged(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*);
  void OnQwsUserInfoFetched(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*);
  void OnQwsUserInfoFetchFailed(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*);
  void OnCloudObjectListCached(void*, const QString&, TDeverirHandle, void*, void*);

  TCloudAvatarView* imgUserAvatar;
  QLabel* laUserName;
  QLabel* laUserID;
  // A private cloud's own avatar (its default picture until that is cached and read), rounded.
  TCloudPicture* imgCloudAvatar;
  QLabel* laCloudServerName;
  QLabel* laHost;
  QLabel* laManageAccount;
  QLabel* laPlanType;
  QLabel* laExpiryDate;
  QWidget* plTotalUnit;
  QWidget* plUsedUnit;
  QLabel* laUnitDescription;
  QLabel* laUsageErrorMessage;
  QLabel* laSignOut;
  QWidget* plUserInfo;
  QWidget* plBottom;
  // The personal-profile section: built and kept up to date, never shown.
  QWidget* plUsagePersonalProfile;
  QWidget* plPersonalProfileSeparator;
  TCloudPicture* imgPersonalProfileSync;
  QLabel* laPersonalProfileSync;
  QPushButton* btPersonalProfileManage;
  QPushButton* btPersonalProfileTurnOnSync;
  QPushButton* btPersonalProfileNotNow;
  QWidget* plPersonalProfileFirstTime;
  TCloudPicture* imgPersonalProfileFirstTime;
  QLabel* laPersonalProfileFirstTime;
  // The section's items: the profile, then what of it is kept in step, each marked on or off.
  TUsageItem* FPersonalProfileItem;
  TUsageItem* FConnectionProfileItem;
  TUsageItem* FTableProfileItem;
  TUsageItem* FConnectionColorItem;
  TUsageItem* FStarredConnectionItem;
  TUsageItem* FHiddenConnectionItem;
  QMenu* PopupMenuAvatar;
  QAction* acChooseAvatar;
  QAction* acRemoveAvatar;
  TUsageItem* FProjectItem;
  TUsageItem* FChartsWorkspaceItem;
  TUsageItem* FConnectionItem;
  TUsageItem* FModelItem;
  TUsageItem* FPipelineItem;
  TUsageItem* FQueryItem;
  TUsageItem* FSnippetItem;
  TUsageItem* FVGroupItem;
  TUsageItem* FPersonalProfileQuotaItem;

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildHeader();
  void BuildSummary();
  void BuildItems();
  void SetLocalization();
  void RefreshUserInfo();
  void RefreshCloudInfo();
  void ShowCloudInfo();
  void ShowCloudAvatar();
  void RefreshPlan();
  void RefreshQuota();
  void TakeFetchedUsage(bool failed);
  int CountOwnedProjects(const QString& userUUID) const;
  void PlaceBar();
  // The items' grid: "Pipelines" stands first in the second row only where the instance offers
  // pipelines; elsewhere it is hidden and the rest of the row moves one column to the left.
  void LayoutUsageItems();
  void BuildPersonalProfile();
  void BuildPersonalProfileFirstTime();
  void RefreshPersonalProfileSync();
  void SetAccountControlsEnabled(bool enabled);
  void RunAvatarRequest(std::function<bool()> request);
  bool IsSignedIn() const;
  bool IsUsable() const;
  QString CloudInstanceUUID() const;
  bool ForThisCloud(void* session) const;
  void QueueStep(std::function<void()> step);
  void LoadAvatar();
  void OpenManageAccount();
  // While the account's upload runs the sign-out waits in a box; Cancel abandons the sign-out.
  void WaitForSync(TDeverirHandle cloud);
  void CloseWaitingDialog();

  uint32_t FFormID = 0;
  TCMCloud* FCMCloud = nullptr;
  bool FAuthActionInProgress = false;
  bool FUsageActionInProgress = false;
  bool FUserInfoFetchFailed = false;
  bool FHasUsage = false;
  QPointer<TWaitingDialogForm> FWaitingDialog;
  TCloudQuotaInfo FQuota;
  QGridLayout* FItemGrid = nullptr;
};
