// The cloud activity log of one cloud project (its members and activities) or of one cloud object
// (its activities), as the start page's information pane shows it. Templates, pages and members
// are fetched on workers through the facade; every result comes back to the main thread and is
// used only while the host form lives and the log still shows the project or object it was asked
// for. Two notifications of the core library keep the log current: "DeverirCloudActivityLogChanged"
// (newer entries, members, title) and "QwsUserAvatarsFetched" (pictures).
#pragma once

#include "cloud/ActivityFetchWorker.h"
#include "engine/CCDeverirCloud.h"
#include "model/CMObjectType.h"
#include "model/NotificationHandlers.h"

#include <QDateTime>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QLoggingCategory>
#include <QPixmap>

#include <array>
#include <functional>
#include <utility>

// What the activity logs fetch and what becomes of each answer (debug messages).
Q_DECLARE_LOGGING_CATEGORY(lcActivity)

class QPlainTextEdit;
class QScrollArea;
class QToolButton;
class QWheelEvent;
class TCMBase;
class TCMCloud;
class TCMProject;
class TDeverirSyncActivityLog;

inline constexpr TCMObjectType NoObjectType = TCMObjectType(-1);
enum class TActivityPageKind { First, Older, Newer };
class TDeverirSyncActivityLogActivityFrame;
class TDeverirSyncActivityLogMemberFrame;
class TDeverirSyncActivityLogObjectFrame;
class TCopyToClipboardButton;

// A label that names a core-library object; carrying one, a click on it reveals that object in
// the navigation pane (the host's RevealObject).
class TRevealLabel : public QLabel {
  Q_OBJECT
public:
  using QLabel::QLabel;
  TDeverirHandle RevealObject() const { return FRevealObject; }
  void SetRevealObject(TDeverirHandle handle) { FRevealObject = handle; }

private:
  TDeverirHandle FRevealObject = 0;
};

// The avatar pictures of one log, decoded once per file and size; a missing or unreadable file
// gives the default user picture.
class TDeverirSyncActivityAvatarPool {
public:
  explicit TDeverirSyncActivityAvatarPool(TDeverirSyncActivityLog* log) : FLog(log) {}
  QPixmap Avatar(const QString& path);
  void SetAvatarSize(int size);
  int AvatarSize() const { return FAvatarSize; }
  // Reads the files named by {"user_uuids": [...]} again; other texts read nothing.
  void ReloadAvatar(const QString& json);
  // The avatar file of a user: the path known, or, while none is known, the one the client has
  // cached by now (empty until the user's avatar has arrived).
  QString AvatarPathOf(const QString& userUUID, const QString& knownPath) const;
  qsizetype Count() const { return FPictures.size(); }

private:
  QPixmap Load(const QString& path) const;

  TDeverirSyncActivityLog* FLog;
  int FAvatarSize = 28;
  QHash<QString, QPixmap> FPictures;
};

class TDeverirSyncActivityLog : public QFrame, public TNotificationTarget {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TDeverirSyncActivityLog)
public:
  explicit TDeverirSyncActivityLog(QWidget* parent = nullptr);
  ~TDeverirSyncActivityLog() override;

  uint32_t ParentFormID() const { return FParentFormID; }
  void SetParentFormID(uint32_t id) { FParentFormID = id; }
  bool ForProjectActivity() const { return FForProjectActivity; }
  void SetForProjectActivity(bool value) { FForProjectActivity = value; }

  void PrepareShow();
  void ApplyTheme();

  void SetProject(TCMProject* project);
  void SetObject(TCMBase* object);
  void SetMultipleObject(const QList<TCMBase*>& objects);
  void SetEmptyProject();
  void SetEmptyObject();
  bool IsShowingProjectLog(const QString& projectUUID) const;
  bool IsShowingProjectLog(TCMProject* project) const;
  bool IsShowingObjectLog(TCMBase* object) const;
  bool IsShowingObjectLogWithSameProjectAndObjectType(const QString& projectUUID, TCMObjectType type) const;
  bool IsShowingObjectLogWithSameProjectAndObject(const QString& projectUUID, const QString& objectUUID) const;
  bool HasObjectActivity(TCMBase* object) const;

  void ReloadActivities();
  void RefreshNewActivities(bool refreshMembers);
  void LoadMoreActivities();
  bool IsCloudSignedIn() const;
  void RefreshTitle();
  // Reads the shown object's title and details again (after a rename or a save), keeping its
  // activities and any fetch of them under way.
  void RefreshObject();
  // A message of up to four lines under the title with an icon of the 16-pixel collection (none
  // for a negative index); an empty text hides it.
  void SetMessage(const QString& msg, int msgImgIndex);
  // The signed-in user of the shown cloud (empty when none).
  QString SignedInUserUUID() const;

  TCMCloud* CMCloud() const { return FCMCloud; }
  TCMProject* CMProject() const { return FCMProject; }
  TCMBase* CMObject() const { return FCMObject; }
  const QString& CloudInstanceUUID() const { return FCloudInstanceUUID; }
  const QString& QSYProjectUUID() const { return FQSYProjectUUID; }
  const QString& CMObjectUUID() const { return FCMObjectUUID; }
  TDeverirSyncActivityAvatarPool& AvatarPool() { return FAvatarPool; }
  const QPixmap& DefaultUserIcon() const { return FDefaultUserIcon; }
  TDeverirSyncActivityLogMemberFrame* MemberFrame() const { return FMemberFrame; }
  TDeverirSyncActivityLogActivityFrame* ProjectActivityFrame() const { return FProjectActivityFrame; }
  TDeverirSyncActivityLogActivityFrame* ObjectActivityFrame() const { return FObjectActivityFrame; }
  TDeverirSyncActivityLogObjectFrame* ObjectFrame() const { return FObjectFrame; }
  TRevealLabel* TitleLabel() const { return laTitle; }
  QLabel* TitleOverlay() const { return TitleImageOverlap; }
  QLabel* ShareLink() const { return laShare; }
  QLabel* ShareImage() const { return imgShare; }
  QPlainTextEdit* MessageMemo() const { return FMessageMemo; }
  QLabel* MessageImage() const { return FMessageImage; }
  QToolButton* TitleCopyButton() const;
  QToolButton* MessageCopyButton() const;
  QLabel* SubtitleLabel() const { return laSubtitle; }
  QLabel* EmptyLabel() const { return plEmpty; }
  QScrollArea* Content() const { return sbContent; }
  bool ShowsEmpty() const;
  // The templates the log holds for its cloud.
  QList<STCloudActivityTemplate> Templates() const;
  // The time the entries' times are told against: the clock's, the system's unless set.
  QDateTime Now() const { return FClock ? FClock() : QDateTime::currentDateTimeUtc(); }
  void SetClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }

  // Events of the entries' links and the member list (cloud instance UUID, project UUID, ...).
  std::function<void(const QString&, const QString&, const QString&)> JumpToServer;
  std::function<void(const QString&, const QString&, const QString&)> OpenChartsWorkspace;
  std::function<void(const QString&, const QString&, const QString&)> OpenModel;
  std::function<void(const QString&, const QString&, const QString&, const QString&, const QString&, const QString&)>
    OpenQuery;
  std::function<void(const QString&, const QString&, const QString&, const QString&, const QString&)> OpenPipeline;
  std::function<void(TDeverirHandle)> AddMember;
  std::function<bool(TDeverirHandle)> RevealObject;
  // Opens the share dialog for what the title shows; the "Share" link is offered only with it.
  std::function<void(TCMBase*)> ShareObject;
  // The object details' cloud actions: upload what is pending, show the last upload's result or
  // the conflicts.
  std::function<void(TCMCloud*)> PendingSyncNow;
  std::function<void(TCMCloud*)> ShowLastUploadResult;
  std::function<void(TCMCloud*)> ShowConflictDetails;

  void OnDeverirCloudActivityLogChanged(void* observer, const QString& notificationName, TDeverirHandle subject,
                                        void* ccUserInfo, void* uiUserInfo);
  void OnQwsUserAvatarsFetched(void* observer, const QString& notificationName, TDeverirHandle subject,
                               void* ccUserInfo, void* uiUserInfo);
  // A shown cloud's counts changed or its upload began or ended: its details are read again.
  void OnCloudSyncStateChanged(void* observer, const QString& notificationName, TDeverirHandle subject,
                               void* ccUserInfo, void* uiUserInfo);

protected:
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  enum class TMode { Empty, Project, Object, Multiple };
  void RefreshPanels();
  void ApplyMode(TMode mode);
  void ContentScroll();
  // What the title shows: the project, the object or nothing.
  TCMBase* TitleTarget() const;
  void ShowTitleReveal(TCMBase* shown);
  void SetTitleText(const QString& text);
  void ShowTitleText();
  void ShowShareLink(TCMBase* shown);
  void ShowMessagePicture();
  // Draws the pictures that follow the palette (avatars, the default user's, the add-member button's
  // and the message's icon); a log that is not visible draws them when it is next shown.
  void RefreshPictures();
  // The message is as high as its wrapped lines, four at most.
  void LayoutMessage();
  void FollowTitleMouse(QEvent* event);
  void FollowMessageMouse(QEvent* event);
  void FollowShareMouse(QEvent* event);
  bool ScrollLinesByWheel(QWheelEvent* event);
  void CloudActivityLogChanged(const QString& objectUUID, const QString& projectUUID, TDeverirHandle subject,
                               const std::array<bool, 7>& flags);
  void FetchProjectMember();
  // One page of the project's (empty object UUID) or the object's activities on the kept worker; the
  // result goes to the list unless the log shows something else by then.
  void FetchActivities(TActivityPageKind kind, int64_t timestamp);
  TDeverirHandle CloudHandle() const;
  // The list of what is shown: the project's in project mode, else the object's.
  TDeverirSyncActivityLogActivityFrame* ActivityFrameShown() const;

  uint32_t FParentFormID = 0;
  bool FForProjectActivity = false;
  bool FPrepared = false;
  // The pictures wait for the log's next show: it was made, prepared or given a new palette while
  // it was not visible.
  bool FPicturesStale = true;
  // The density the pictures were last drawn at.
  qreal FPicturesRatio = 0;
  TMode FMode = TMode::Empty;
  TCMCloud* FCMCloud = nullptr;
  QString FCloudInstanceUUID;
  TCMProject* FCMProject = nullptr;
  QString FQSYProjectUUID;
  TCMBase* FCMObject = nullptr;
  TCMObjectType FCMObjectType = NoObjectType;
  QString FCMObjectUUID;
  // Each switch of what is shown counts up, so that a late result for an earlier one is dropped.
  uint64_t FShownGeneration = 0;
  QHash<TDeverirHandle, QList<STCloudActivityTemplate>> FCloudActivityTemplateDictionary;
  TDeverirSyncActivityAvatarPool FAvatarPool;
  QPixmap FDefaultUserIcon;
  std::function<QDateTime()> FClock;
  // The pages of activities are fetched on one kept worker.
  TActivityFetchQueue FFetchQueue;

  QWidget* plActivity;
  QWidget* plTitle;
  QWidget* plSeperatorTitle;
  QLabel* TitleImage;
  QLabel* TitleImageOverlap;
  TRevealLabel* laTitle;
  QLabel* laSubtitle;
  QWidget* plShare;
  QLabel* imgShare;
  QLabel* laShare;
  TCopyToClipboardButton* FTitleCopyPanel;
  QWidget* FMessagePanel;
  QWidget* FMessageImagePanel;
  QLabel* FMessageImage;
  QPlainTextEdit* FMessageMemo;
  TCopyToClipboardButton* FMessageCopyButton;
  // The whole title; the label shows as much of it as fits.
  QString FTitleText;
  int FMessageLineHeight = 0;
  int FMessageImageIndex = -1;
  // The wheel's turn not yet moved as a line, in eighths of a degree.
  int FWheelRemainder = 0;
  QLabel* plEmpty;
  QScrollArea* sbContent;
  QWidget* plProjectActivity;
  QWidget* plObjectActivity;
  TDeverirSyncActivityLogMemberFrame* FMemberFrame;
  TDeverirSyncActivityLogActivityFrame* FProjectActivityFrame;
  TDeverirSyncActivityLogActivityFrame* FObjectActivityFrame;
  TDeverirSyncActivityLogObjectFrame* FObjectFrame;
};
