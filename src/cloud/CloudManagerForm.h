// The modal "Manage Cloud" window: the cloud accounts of a context on the left (the public cloud
// first, then the private clouds by name, or the on-prem server promotion while there is none),
// a red dot on an account that needs attention, and on the right the selected account's panel
// (sign-in or usage) or the promotion page. Its menu makes, edits, removes, renames and copies
// the URI of private clouds, clears an account's cache and switches push synchronization; what
// a signed-in account does not allow is refused with its reason. The core library's requests choose
// a cloud (one made from a URI), with a user name for its sign-in, as soon as its row exists.
//
// Main thread only, except the notification handlers, which only read the notice and queue.
#pragma once

#include "forms/BaseForm.h"
#include "model/CMCloud.h"
#include "model/NotificationHandlers.h"

#include "DeverirAbi.h"

#include <QHash>
#include <QSet>
#include <QTimer>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QStackedWidget;
class TCMContext;
class TCloudPanel;
class TImage;

class TCloudManagerForm : public TBaseForm, public TNotificationTarget {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TCloudManagerForm)

public:
  // The item data roles of a row: the cloud wrapper (nil for the promotion row) and the badge.
  static constexpr int CloudRole = Qt::UserRole + 1;
  static constexpr int BadgeRole = Qt::UserRole + 2;

  explicit TCloudManagerForm(QWidget* owner = nullptr);
  ~TCloudManagerForm() override;

  TCMContext* CMContext() const { return FCMContext; }
  void SetCMContext(TCMContext* context) { FCMContext = context; }
  TDeverirHandle CMCloudHandleDefault() const { return FCMCloudHandleDefault; }
  void SetCMCloudHandleDefault(TDeverirHandle cloud) { FCMCloudHandleDefault = cloud; }
  void SetCloudUsernameDefault(const QString& username) { FCloudUsernameDefault = username; }

  // Fills the list and selects the first account: the one asked for, else the context's default
  // (one that needs attention, else a signed-in one), else the first row.
  void PrepareShow();
  // The panel of a cloud shown so far; nil before it was selected.
  TCloudPanel* PanelOf(TCMCloud* cloud) const { return FCloudPanelDictionary.value(cloud); }
  // Sets the menu for the selected row (or, with links, for the new-cloud links) and answers it.
  QMenu* PreparePopup(bool links);

  void OnContextObjectListCached(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*);
  void OnQwsSigningIn(void*, const QString&, TDeverirHandle subject, void*, void*);
  void OnQwsSignInEnded(void*, const QString&, TDeverirHandle subject, void*, void*);
  void OnQwsSignInStateChanged(void*, const QString&, TDeverirHandle subject, void*, void*);
  void OnQwsSessionStateChanged(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*);
  void OnQwsCloudInstanceInfoChanged(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*);
  void OnRequestOpenCloudManager(void*, const QString&, TDeverirHandle subject, void* ccUserInfo, void*);

  // Where "Learn More" on the on-prem server page leads.
  static const QString LearnMoreAddress;

  QLineEdit* beTextFilter;
  QListWidget* vtCloud;
  QWidget* plNewOnPremServer;
  QLabel* laNewOnPremServer;
  QStackedWidget* plRight;
  QWidget* plPrivateCloudAd;
  TImage* imgPrivateCloudAd;
  QLabel* laPrivateCloudAdMessage;
  QFrame* plPrivateCloudAdLearnMoreContainer;
  QLabel* laPrivateCloudAdLearnMore;
  QLabel* laPrivateCloudAdNewOnPremServer;
  QMenu* PopupMenuCloud;
  QAction* acNewCloud;
  QAction* acNewCloudWithURI;
  QAction* acEditCloud;
  QAction* acRemoveCloud;
  QAction* N1;
  QAction* acCopyCloudURI;
  QAction* N2;
  QAction* acRenameCloud;
  QAction* N3;
  QAction* acClearCache;
  QAction* N4;
  QAction* acEnablePushSync;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void done(int result) override;
  void showEvent(QShowEvent* event) override;
  void ApplyTheme() override;

private:
  void SetLocalization();
  void LayoutPrivateCloudAd();
  void RefreshCloudList();
  void ShowCloudPanel(QListWidgetItem* item);
  void TakeWaitingSelection(TCMCloud* cloud, TCloudPanel* panel);
  void SortRows();
  QListWidgetItem* FindRowByCloudHandle(TDeverirHandle handle) const;
  QListWidgetItem* FindRowByCloudInstanceUUID(const QString& uuid) const;
  bool SelectCloudByHandle(TDeverirHandle handle);
  void RefreshCloudNode(QListWidgetItem* item);
  void FocusShownPanel(TCMCloud* cloud);
  void SetAnimated(TDeverirHandle cloud, bool animated);
  void AnimationStep();
  TCMCloud* SelectedCloud() const;
  // The cloud whose panel the right side shows; nil for the promotion page or none.
  TCMCloud* ShownCloud() const;
  // Marks the cloud's usage-exceeded history as read on a worker, then repaints its row.
  void SetUsageExceedHistoryAsRead(TCMCloud* cloud);
  // Selects the next (1) or previous (-1) row shown, when there is one.
  void MoveSelection(int step);
  TCMCloud* SelectedPrivateCloud() const;
  bool RefuseWhileSignedIn(TCMCloud* cloud, const QString& message) const;
  void FilterRows(const QString& text);
  void QueueStep(std::function<void()> step);
  static void RefetchCloud(TCMCloud* cloud);

  void NewOrEditPrivateCloud(TCMCloud* cloud);
  void NewCloudWithURI();
  void RemoveSelectedCloud();
  void RenameSelectedCloud();
  void CopySelectedCloudURI();
  void ClearCacheForSelectedCloud();
  void UpdatePushSyncForSelectedCloud();

  TCMContext* FCMContext = nullptr;
  TDeverirHandle FCMCloudHandleDefault = 0;
  TDeverirHandle FCMCloudHandleToBeSelected = 0;
  QString FCloudUsernameDefault;
  // The user name for the sign-in of the cloud waiting to be selected.
  QString FCloudUsernameToBeSet;
  QHash<TCMCloud*, TCloudPanel*> FCloudPanelDictionary;
  QSet<TDeverirHandle> FLoadingAnimation;
  QTimer tiLoadingAnimation;
  int FAnimationTick = 0;
};
