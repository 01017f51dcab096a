// The hidden main form: created by the main block once the engine context exists, never shown,
// alive until the message loop has ended. It keeps what every workspace window shares: the two
// context objects with the object model's recent and cloud lists, the callback registries through
// which windows learn of changed lists, properties, status bars and information panes, filtered
// copies of those lists with the workspace columns' comparisons and key texts, and a cache of
// workspace thumbnails. It follows the core library's list notifications and receives the
// command lines that later starts of the program hand over, under its window class name
// "TVexmoreMainForm".
//
// Threads: registries, broadcasts and the thumbnail cache belong to the main thread. The list
// notifications arrive on the core library's threads; the handlers refresh the object model's
// lists on workers and hand every broadcast to the main thread. Lists handed out are copies
// taken under the source list's lock.
#pragma once

#include "forms/BaseForm.h"
#include "model/NotificationHandlers.h"
#include "shell/GroupNames.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPixmap>

#include <functional>
#include <list>
#include <memory>

class TCMBase;
class TCMCloud;
class TCMContext;
class TCMProject;
class TCMHandleList;
class TInstanceChannelServer;

// The workspace columns of the start page and their key texts in its saved settings.
enum TWorkspaceColumn {
  workspaceNone,
  workspaceName,
  workspacePath,
  workspaceCreatedDate,
  workspaceModifiedDate,
  workspaceCreatedUser,
  workspaceModifiedUser
};

struct TSnapshotItem {
  int32_t Width = 0;
  int32_t Height = 0;
  qreal Ratio = 1;
  QPixmap Bitmap;
};

class TVexmoreMainForm : public TBaseForm, public TNotificationTarget {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TVexmoreMainForm)
public:
  using TObjectFilter = std::function<bool(TCMBase*)>;
  using TObjectCompare = std::function<int(TCMBase*, TCMBase*)>;
  using TObjectListChangeCallback = std::function<void(TCMBase* object, TGroupName group)>;
  using TObjectPropertiesChangeCallback = std::function<void(TCMBase* object)>;
  using TNotifyCallback = std::function<void()>;

  // The channel on which this session's running instance takes the command lines of later
  // starts (see SessionChannelName).
  static QString HandOffChannelName();

  // Creates the contexts, registers for the core library's notifications, fills the lists and
  // starts receiving hand-offs, unless another instance already receives them.
  explicit TVexmoreMainForm(QWidget* parent = nullptr);
  ~TVexmoreMainForm() override;

  TCMContext* CMContext() const { return FCMContext.get(); }
  TCMContext* DeverirContext() const { return FDeverirContext.get(); }

  // One entry per window in each registry; a second registration replaces the first.
  void registerObjectListChangeCallback(QObject* form, TObjectListChangeCallback callback);
  void registerObjectPropertiesChangeCallback(QObject* form, TObjectPropertiesChangeCallback callback);
  void registerUpdateStatusBarCallback(QObject* form, TNotifyCallback callback);
  void registerUpdateInformationPaneCallback(QObject* form, TNotifyCallback callback);
  void removeObjectListChangeCallback(QObject* form);
  void removeObjectPropertiesChangeCallback(QObject* form);
  void removeUpdateStatusBarCallback(QObject* form);
  void removeUpdateInformationPaneCallback(QObject* form);

  // Each calls every callback of its registry once, on the calling (main) thread.
  void NotifyObjectListChanged(TCMBase* object, TGroupName group);
  void NotifyObjectPropertiesChanged(TCMBase* object);
  void NotifyUpdateStatusBar();
  void NotifyUpdateInformationPane();
  void DeverirCloudUpdateUserInfo();
  void DeverirCloudObjectPropertiesChanged(TCMBase* object);

  // New lists that the caller owns, of the registered wrappers (not owned by the list); a handle
  // without a wrapper is left out; an empty filter keeps everything. Nil where stated.
  std::unique_ptr<QList<TCMBase*>> getRecentList();
  std::unique_ptr<QList<TCMBase*>> getRecentChartsList(const TObjectFilter& filter);
  std::unique_ptr<QList<TCMBase*>> getCloudList(const TObjectFilter& filter);
  // The projects of a cloud, the servers of a project; nil for an object of another kind.
  std::unique_ptr<QList<TCMBase*>> getProjectList(TCMBase* key, const TObjectFilter& filter);
  std::unique_ptr<QList<TCMBase*>> getServerList(TCMBase* key, const TObjectFilter& filter);
  // The local project's (or any project's) workspaces, then its virtual groups; nil for an
  // object that is no project. Without a filter, workspaces inside a group are left out.
  std::unique_ptr<QList<TCMBase*>> getVirtualGroupAndWorkspaceList(TCMBase* key, const TObjectFilter& filter);
  int getWorkspaceCount(TCMBase* key);
  // The workspaces of a virtual group; nil for an object that is no virtual group.
  std::unique_ptr<QList<TCMBase*>> getWorkspaceList(TCMBase* key, const TObjectFilter& filter);

  static TObjectCompare getWorkspaceColumnCompareFunc(TWorkspaceColumn column, bool isDescending);
  static QString getWorkspaceColumnKey(int column);
  static TWorkspaceColumn getWorkspaceColumn(const QString& key);

  // The cached thumbnail of a workspace or virtual group at that logical size, drawn at the device
  // pixel ratio of the screen it is shown on; nullptr for other objects. The picture belongs to
  // the cache.
  const QPixmap* getSnapshot(TCMBase* base, int32_t width, int32_t height, qreal ratio = 1);

  // Start fetching a cloud's projects, a project's workspaces, on a worker; the results come as
  // notifications, and a fetch the core library refuses is named in an error box.
  void fetchProject(TCMCloud* cloud);
  void fetchWorkspace(TCMProject* project);

  // A full synchronization of every signed-in cloud account, each on a worker.
  void bigSync();

  // Asks every workspace window to close; true when no top-level window is left.
  bool CloseChartsForms();

  // A handed-over command line (the payload of BuildCopyDataPayload): runs it on a worker when
  // the command manager takes it for a command, drops it otherwise. Main thread.
  void WMCopyData(const QByteArray& payload);

  // Drops the cached thumbnails of the object; the entry stays.
  void DropSnapshots(TCMBase* object);
  // Tells the dashboard library the theme shown and drops the thumbnails of the theme before.
  void ApplyTheme() override;

  // Notification handlers, called by the notification center on the posting thread.
  void OnContextObjectListFetched(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                                  void* uiUserInfo);
  void OnRecentListFetched(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                           void* uiUserInfo);
  void OnCloudObjectListFetched(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                                void* uiUserInfo);
  void OnProjectObjectListFetched(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                                  void* uiUserInfo);
  void OnContextObjectListCached(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                                 void* uiUserInfo);
  void OnRecentListCached(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                          void* uiUserInfo);
  void OnCloudObjectListCached(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                               void* uiUserInfo);
  void OnProjectObjectListCached(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                                 void* uiUserInfo);
  // Cloud accounts: the subject is the cloud, or the user information a sign-in session.
  void OnQwsSignedIn(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo, void* uiUserInfo);
  void OnQwsSignedOut(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo, void* uiUserInfo);
  void OnQwsUserInfoChanged(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                            void* uiUserInfo);
  void OnQwsSignInExpired(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                          void* uiUserInfo);
  void OnQwsMaintenance(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                        void* uiUserInfo);
  void OnQwsMaintenanceEnded(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                             void* uiUserInfo);
  void OnDeverirCloudUsageExceedHistoryChanged(void* observer, const QString& name, TDeverirHandle subject,
                                               void* ccUserInfo, void* uiUserInfo);
  // The user information is the new count.
  void OnDeverirCloudNumberOfPendingChanged(void* observer, const QString& name, TDeverirHandle subject,
                                            void* ccUserInfo, void* uiUserInfo);
  void OnDeverirCloudNumberOfConflictChanged(void* observer, const QString& name, TDeverirHandle subject,
                                             void* ccUserInfo, void* uiUserInfo);
  void OnCSOperationBegin(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                          void* uiUserInfo);
  void OnCSOperationEnd(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                        void* uiUserInfo);
  void OnChartsWorkspaceSnapshotted(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                                    void* uiUserInfo);
  void OnJumpOpenFormForObject(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                               void* uiUserInfo);

private:
  void refreshAll();
  // Reads the context's recent workspaces from the core library again: wrappers obtained and
  // fetched, the recent lists refilled under their locks. Any thread.
  void UpdateRecentLists();
  void QueueGuarded(std::function<void()> step);
  void SynchronizeGuarded(std::function<void()> step);
  // Starts a worker that uses the form: the form's end waits for it.
  void StartOwnWorker(std::function<void()> body);
  // Reads a holder's lists of that group from the core library again and refills its handle
  // lists under their locks, wrappers obtained and fetched. Any thread.
  void UpdateGroupObjectLists(TCMBase* holder, TGroupName group);
  // The registered cloud whose instance UUID is that text, found under the cloud list's lock;
  // nil when none matched.
  TCMCloud* CloudOfInstance(const QString& uuid);
  void SetMaintenance(void* session, bool underMaintenance);
  void SetCloudCount(TDeverirHandle subject, void* ccUserInfo, int64_t TCMCloud::*count);

  std::unique_ptr<TCMContext> FCMContext;
  std::unique_ptr<TCMContext> FDeverirContext;
  QHash<QObject*, TObjectListChangeCallback> FObjectListChangeCallbackDict;
  QHash<QObject*, TObjectPropertiesChangeCallback> FObjectPropertiesChangeCallbackDict;
  QHash<QObject*, TNotifyCallback> FUpdateStatusBarCallbackDict;
  QHash<QObject*, TNotifyCallback> FUpdateInformationPaneCallbackDict;
  // Items keep their place while others are added: the pictures handed out stay valid.
  QHash<TCMBase*, std::list<TSnapshotItem>> FSnapshotDict;
  TInstanceChannelServer* FHandOffChannel;
};

// The filtered copy behind every list service: the wrappers of the list's handles in stored
// order, at most maxCount of them (-1: no limit); nil for a nil list.
std::unique_ptr<QList<TCMBase*>> FilterObjectList(TCMHandleList* list, const TVexmoreMainForm::TObjectFilter& filter,
                                                  int maxCount);

// Turns automatic update checks on ("AutoCheckUpdate" = 1 under the program's key) unless the
// user decided already, and answers whether they are on; a program key that is not there stays
// away and answers false.
bool DefaultAutoCheckUpdate();

// The tasks that follow the first workspace window: only for a start without arguments while no
// other instance of the program runs (one answered on the hand-off channel), the silent update
// check (turned on where the user has not decided), and the registration of the program for its
// workspace files and URL schemes, without replacing what is registered. Main thread, once.
void AfterFirstShowStartUp(bool otherInstanceRunning);

// The program's hidden main form while it lives; nil before and after.
TVexmoreMainForm* VexmoreMainForm();
