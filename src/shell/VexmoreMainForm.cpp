/*
 * Keeps cached lists of clouds, projects, workspaces and recent items in step with the core
 * library, from a main form that stays hidden. A "Fetched" notice refills a list on a worker,
 * which then posts the matching "Cached" notice; that handler queues to the main thread and tells
 * the registered windows, which read the lists through the getters. The refill has to come before
 * the telling, or windows would show old contents. FCMContext holds the lists and FSnapshotDict
 * the thumbnails. The form also runs command lines that arrive over a channel, and the free
 * functions at the end do the start-up tasks.
 */
#include "shell/VexmoreMainForm.h"
#include "model/GroupObjectLists.h"

#include "core/CommandLineRoutines.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/FormRoutines.h"
#include "core/KestrUtils.h"
#include "core/ShellRegistration.h"
#include "core/TextRoutines.h"
#include "cloud/ResolveConflictDialogForm.h"
#include "editor/SnippetCloudCopies.h"
#include "editor/SnippetDesignForm.h"
#include "engine/CCDeverir.h"
#include "engine/CCDeverirFetchObjects.h"
#include "engine/LibDV.h"
#include "core/Localization.h"
#include "forms/WDialogs.h"
#include "forms/WindowBaseForm.h"
#include "model/CMBase.h"
#include "model/CMChartsWorkspace.h"
#include "model/CMCloud.h"
#include "model/CMContext.h"
#include "model/CMObjectType.h"
#include "model/CMProject.h"
#include "model/CMVirtualGroup.h"
#include "model/CONotificationCenter.h"
#include "platform/DeverirRegistry.h"
#include "platform/InstanceChannel.h"
#include "shell/ShellWorkspaceRequests.h"
#include "shell/UpdateDialog.h"
#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"

#include "ThemeImages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QImageReader>
#include <QLoggingCategory>

#include <array>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

// The order in which the core library's list notices are cached and handed to the windows.
Q_LOGGING_CATEGORY(lcObjectLists, "deverir.lists", QtWarningMsg)

DEVERIR_NOTIFICATION_TABLE(TVexmoreMainForm, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TVexmoreMainForm, OnContextObjectListFetched),
                           DEVERIR_NOTIFICATION_HANDLER(TVexmoreMainForm, OnRecentListFetched),
                           DEVERIR_NOTIFICATION_HANDLER(TVexmoreMainForm, OnCloudObjectListFetched),
                           DEVERIR_NOTIFICATION_HANDLER(TVexmoreMainForm, OnProjectObjectListFetched),
                           DEVERIR_NOTIFICATION_HANDLER(TVexmoreMainForm, OnContextObjectListCached),
                           DEVERIR_NOTIFICATION_HANDLER(TVexmoreMainForm, OnRecentListCached),
                           DEVERIR_NOTIFICATION_HANDLER(TVexmoreMainForm, OnCloudObjectListCached),
                           DEVERIR_NOTIFICATION_HANDLER(TVexmoreMainForm, OnProjectObjectListCached),
                           DEVERIR_NOTIFICATION_HANDLER(TVexmoreMainForm, OnQwsSignedIn),
                           DEVERIR_NOTIFICATION_HANDLER(TVexmoreMainForm, OnQwsSignedOut),
                           DEVERIR_NOTIFICATION_HANDLER(TVexmoreMainForm, OnQwsUserInfoChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TVexmoreMainForm, OnQwsSignInExpired),
                           DEVERIR_NOTIFICATION_HANDLER(TVexmoreMainForm, OnQwsMaintenance),
                           DEVERIR_NOTIFICATION_HANDLER(TVexmoreMainForm, OnQwsMaintenanceEnded),
                           DEVERIR_NOTIFICATION_HANDLER(TVexmoreMainForm, OnDeverirCloudUsageExceedHistoryChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TVexmoreMainForm, OnDeverirCloudNumberOfPendingChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TVexmoreMainForm, OnDeverirCloudNumberOfConflictChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TVexmoreMainForm, OnJumpOpenFormForObject),
                           DEVERIR_NOTIFICATION_HANDLER(TVexmoreMainForm, OnCSOperationBegin),
                           DEVERIR_NOTIFICATION_HANDLER(TVexmoreMainForm, OnCSOperationEnd),
                           DEVERIR_NOTIFICATION_HANDLER(TVexmoreMainForm, OnChartsWorkspaceSnapshotted))

namespace {

// Set by the constructor before its first refresh and cleared by the destructor. The free
// functions below test it, since they may run when there is no form.
TVexmoreMainForm* TheMainForm = nullptr;

// Caps what getRecentList returns. The cached list itself keeps all its handles, and
// getRecentChartsList reads without a limit.
constexpr int RecentListLimit = 10;
// How long the form's end waits for its workers (a cloud sync in progress, say) before it goes.
constexpr std::chrono::seconds OwnWorkersEndWait{5};
// TCMObjectType values the handlers tell apart.
constexpr intptr_t ObjectTypeJumpRecent = 547;
constexpr intptr_t ObjectTypePrivateCloud = 653;
constexpr intptr_t ObjectTypePublicCloud = 721;

// The notice carries the type number in the pointer itself, so the pointer is compared as an
// integer and not dereferenced.
bool IsObjectType(void* ccUserInfo, TCMObjectType type)
{
  return reinterpret_cast<intptr_t>(ccUserInfo) == intptr_t(type);
}

// The group whose lists hold objects of a type, for the types whose lists a project keeps
// besides its workspaces.
std::optional<TGroupName> ObjectTypeToGroupName(void* ccUserInfo)
{
  const auto type = reinterpret_cast<intptr_t>(ccUserInfo);
  // Relies on the server types lying together between these two values of TCMObjectType. One
  // placed outside the range would get no group, and its fetched list would not be refilled.
  if (type >= intptr_t(TCMObjectType::Server_MARIADB) && type <= intptr_t(TCMObjectType::Server_UNKNOWN))
    return gnServer;
  if (type == intptr_t(TCMObjectType::Snippet))
    return gnSnippet;
  return std::nullopt;
}

// The position of a key is its column number: getWorkspaceColumn casts the index to
// TWorkspaceColumn and getWorkspaceColumnKey indexes with it, so "Path" stands for column 2. The
// order has to follow the enum.
const std::array<QString, 7> WorkspaceColumnKeys = {
  u"None"_s, u"Name"_s, u"Path"_s, u"CreatedDate"_s, u"ModifiedDate"_s, u"CreatedUser"_s, u"ModifiedUser"_s};

// The notifications the form follows, each with the handler of the same position, in the order
// they are registered.
const std::array<std::pair<const char*, const char*>, 21> Observed = {{
  {"ContextObjectListFetched", "OnContextObjectListFetched"},
  {"OrvantaRecentListFetched", "OnRecentListFetched"},
  {"CloudObjectListFetched", "OnCloudObjectListFetched"},
  {"ProjectObjectListFetched", "OnProjectObjectListFetched"},
  {"ContextObjectListCached", "OnContextObjectListCached"},
  {"RecentListCached", "OnRecentListCached"},
  {"CloudObjectListCached", "OnCloudObjectListCached"},
  {"ProjectObjectListCached", "OnProjectObjectListCached"},
  {"QwsSignedIn", "OnQwsSignedIn"},
  {"QwsSignedOut", "OnQwsSignedOut"},
  {"QwsUserInfoChanged", "OnQwsUserInfoChanged"},
  {"QwsSignInExpired", "OnQwsSignInExpired"},
  {"QwsMaintenance", "OnQwsMaintenance"},
  {"QwsMaintenanceEnded", "OnQwsMaintenanceEnded"},
  {"DeverirCloudUsageExceedHistoryChanged", "OnDeverirCloudUsageExceedHistoryChanged"},
  {"DeverirCloudNumberOfPendingChanged", "OnDeverirCloudNumberOfPendingChanged"},
  {"DeverirCloudNumberOfConflictChanged", "OnDeverirCloudNumberOfConflictChanged"},
  {"JumpOpenFormForObject", "OnJumpOpenFormForObject"},
  {"CSOperationBegin", "OnCSOperationBegin"},
  {"CSOperationEnd", "OnCSOperationEnd"},
  {"ChartsWorkspaceSnapshotted", "OnChartsWorkspaceSnapshotted"},
}};

int VirtualGroupFirstRank(TCMBase* object) { return dynamic_cast<TCMVirtualGroup*>(object) ? -1 : 0; }

// Negative puts a first. A group against a workspace gives -1 - 0 = -1, the reverse gives 0 - (-1)
// = 1, and two of a kind give 0, which leaves the order to the next comparison.
int CompareVirtualGroupFirst(TCMBase* a, TCMBase* b) { return VirtualGroupFirstRank(a) - VirtualGroupFirstRank(b); }

// The column's field of two workspaces after the group rule.
TVexmoreMainForm::TObjectCompare
WorkspaceFieldCompare(std::function<int(TCMChartsWorkspace*, TCMChartsWorkspace*)> compare)
{
  return [compare](TCMBase* a, TCMBase* b) {
    const int groups = CompareVirtualGroupFirst(a, b);
    if (groups != 0)
      return groups;
    auto* left = dynamic_cast<TCMChartsWorkspace*>(a);
    auto* right = dynamic_cast<TCMChartsWorkspace*>(b);
    // Two groups get here with both casts null and count as equal, so a field that only workspaces
    // have does not order them.
    return left && right ? compare(left, right) : 0;
  };
}

void RefreshUnderReadAccess(TCMBase* object)
{
  // The guard needs a name: as a temporary it would be released at the end of its own statement,
  // before fetchProperties runs.
  const TCMReadAccess access(*object);
  object->fetchProperties();
}

// A picture fitted into width by height logical pixels with its aspect kept, drawn at the device
// pixel ratio.
QPixmap FittedPicture(const QImage& image, QSize logical, qreal ratio)
{
  // The aspect can be ignored because the callers have already worked it into the logical size. At
  // ratio 1.5 a logical 200 by 100 becomes 300 by 150 pixels, which the pixmap still reports as
  // 200 by 100 when drawn.
  QImage drawn = image.scaled(logical * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  drawn.setDevicePixelRatio(ratio);
  return QPixmap::fromImage(drawn);
}

QPixmap DefaultResourcePicture(const QString& name, int width, int height, qreal ratio)
{
  const QImage image =
    ThemeImages::ResourceImage(ThemeImages::TImageModule::Program, ThemedResourceName(name), ratio);
  if (image.isNull())
    return {};
  // Only the proportions of the image's size count here. Unlike ScaledPictureFile, this also
  // enlarges a picture smaller than the box.
  return FittedPicture(image, image.size().scaled(width, height, Qt::KeepAspectRatio), ratio);
}

// The picture file shrunk to fit the size with its aspect kept, drawn at the device pixel ratio
// from the file's own pixels; null when it cannot be read.
QPixmap ScaledPictureFile(const QString& path, int width, int height, qreal ratio)
{
  // A workspace kept only on a cloud service has no file and so no picture of its own.
  if (path.isEmpty())
    return {};
  QImageReader reader(path);
  const QImage image = reader.read();
  if (image.isNull())
    return {};
  // A picture is shrunk but not enlarged: 400 by 300 in a box of 200 by 200 becomes 200 by 150,
  // while 120 by 90 stays as it is.
  const QSize logical = image.width() > width || image.height() > height
                          ? image.size().scaled(width, height, Qt::KeepAspectRatio)
                          : image.size();
  return FittedPicture(image, logical, ratio);
}

// The jump record as the core library passes it: the fields the handler reads.
struct TJumpRecord {
  // The handler tests this against null, together with Object, and uses it for nothing else.
  void* Target = nullptr;
  TDeverirHandle Object = 0;
  TDeverirHandle FollowUp = 0;
};

// The fields are copied from fixed offsets 0, 8 and 40, so the record must reach at least one
// handle's size past byte 40. memcpy makes no demand on its alignment, and the result no longer
// depends on the caller's memory.
TJumpRecord ReadJumpRecord(const void* record)
{
  TJumpRecord jump;
  const auto* bytes = static_cast<const char*>(record);
  std::memcpy(&jump.Target, bytes, sizeof(void*));
  std::memcpy(&jump.Object, bytes + 8, sizeof(TDeverirHandle));
  std::memcpy(&jump.FollowUp, bytes + 40, sizeof(TDeverirHandle));
  return jump;
}

} // namespace

// Null before the form is constructed and again after its destructor, so callers have to test it.
TVexmoreMainForm* VexmoreMainForm() { return TheMainForm; }

QString TVexmoreMainForm::HandOffChannelName()
{
  // The class name is part of the channel name, so renaming the class moves the channel. A sender
  // should take the name from here to reach the form.
  return SessionChannelName(QString::fromLatin1(staticMetaObject.className()));
}

TVexmoreMainForm::TVexmoreMainForm(QWidget* parent)
    : TBaseForm(parent), FCMContext(std::make_unique<TCMContext>()), FDeverirContext(std::make_unique<TCMContext>()),
      FHandOffChannel(new TInstanceChannelServer(
        HandOffChannelName(), [this](const QByteArray& payload) { WMCopyData(payload); },
        this))
{
  // Without the core library both contexts keep handle 0, which refreshAll takes as the sign to
  // skip them.
  FCMContext->setCCHandle(CCDeverir ? CCDeverir->getContext() : 0);
  FDeverirContext->setCCHandle(CCDeverir ? CCDeverir->getDeverirContext() : 0);
  // Lends the context without giving up ownership; the destructor takes it back before FCMContext
  // is freed.
  SetSnippetCloudContext(FCMContext.get());
  // The box captures nothing of the form, so it can still be called after the form has gone.
  SetSnippetConflictBox([](QWidget* owner, TDeverirHandle object) {
    TResolveConflictDialogForm box(owner);
    box.PrepareShow(object);
    box.exec();
  });
  // Handlers are registered by name, so a second name in Observed has to match a method in the
  // notification table. This comes before refreshAll, so that a notice following from its fetch
  // finds the observer in place.
  if (CONotificationCenter)
    for (const auto& [notification, handler] : Observed)
      CONotificationCenter->addObserver(this, this, QString::fromLatin1(handler), QString::fromLatin1(notification), 0,
                                        nullptr);
  TheMainForm = this;
  refreshAll();
  // The program's own style from the first window on; forms made earlier get the dark theme too.
  if (IsDarkTheme())
    ApplyDarkStyle(true);
  else
    ApplyLightStyle(false);
  // The form stays hidden, so it is never polished: it takes the theme now and at every switch.
  ApplyTheme();
  connect(&TThemeNotifier::Instance(), &TThemeNotifier::ThemeChanged, this, [this] { ApplyTheme(); });
  // Listening starts last, because an arriving payload runs WMCopyData on this form.
  FHandOffChannel->Listen();
}

TVexmoreMainForm::~TVexmoreMainForm()
{
  // Its workers read the form's lists and context: they end first, while all of it is there.
  if (DeverirThreadCenter)
    DeverirThreadCenter->WaitFormThreads(FormID(), OwnWorkersEndWait);
  if (CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
  // This pointer and the snippet context are reset only while they still hold this form's values,
  // so a later form's settings survive the end of an earlier one.
  if (TheMainForm == this)
    TheMainForm = nullptr;
  if (SnippetCloudContext() == FCMContext.get())
    SetSnippetCloudContext(nullptr);
}

// Registries and broadcasts.

void TVexmoreMainForm::registerObjectListChangeCallback(QObject* form, TObjectListChangeCallback callback)
{
  // The window is only a key here, and its destruction does not drop the entry. It has to call the
  // matching remove method before it goes, as for the other three registries.
  FObjectListChangeCallbackDict.insert(form, std::move(callback));
}

void TVexmoreMainForm::registerObjectPropertiesChangeCallback(QObject* form, TObjectPropertiesChangeCallback callback)
{
  FObjectPropertiesChangeCallbackDict.insert(form, std::move(callback));
}

void TVexmoreMainForm::registerUpdateStatusBarCallback(QObject* form, TNotifyCallback callback)
{
  FUpdateStatusBarCallbackDict.insert(form, std::move(callback));
}

void TVexmoreMainForm::registerUpdateInformationPaneCallback(QObject* form, TNotifyCallback callback)
{
  FUpdateInformationPaneCallbackDict.insert(form, std::move(callback));
}

void TVexmoreMainForm::removeObjectListChangeCallback(QObject* form) { FObjectListChangeCallbackDict.remove(form); }

void TVexmoreMainForm::removeObjectPropertiesChangeCallback(QObject* form)
{
  FObjectPropertiesChangeCallbackDict.remove(form);
}

void TVexmoreMainForm::removeUpdateStatusBarCallback(QObject* form) { FUpdateStatusBarCallbackDict.remove(form); }

void TVexmoreMainForm::removeUpdateInformationPaneCallback(QObject* form)
{
  FUpdateInformationPaneCallbackDict.remove(form);
}

// A callback may remove its own window's entries; the broadcast walks a copy.
void TVexmoreMainForm::NotifyObjectListChanged(TCMBase* object, TGroupName group)
{
  // Because of the copy, a window whose entry is removed by an earlier callback in the same round
  // is still called in that round.
  for (const auto& callback : QList(FObjectListChangeCallbackDict.values()))
    callback(object, group);
}

void TVexmoreMainForm::NotifyObjectPropertiesChanged(TCMBase* object)
{
  for (const auto& callback : QList(FObjectPropertiesChangeCallbackDict.values()))
    callback(object);
}

void TVexmoreMainForm::NotifyUpdateStatusBar()
{
  for (const auto& callback : QList(FUpdateStatusBarCallbackDict.values()))
    callback();
}

void TVexmoreMainForm::NotifyUpdateInformationPane()
{
  for (const auto& callback : QList(FUpdateInformationPaneCallbackDict.values()))
    callback();
}

// User information is told as a change of the whole cloud list, not of one cloud, so windows
// reread the list.
void TVexmoreMainForm::DeverirCloudUpdateUserInfo() { NotifyObjectListChanged(FCMContext.get(), gnCloud); }

void TVexmoreMainForm::DeverirCloudObjectPropertiesChanged(TCMBase* object) { NotifyObjectPropertiesChanged(object); }

// List services.

std::unique_ptr<QList<TCMBase*>> FilterObjectList(TCMHandleList* list, const TVexmoreMainForm::TObjectFilter& filter,
                                                  int maxCount)
{
  // Null says there was no list to read; a list with nothing that matches gives an empty result
  // instead.
  if (!list)
    return nullptr;
  auto result = std::make_unique<QList<TCMBase*>>();
  // The lock is held through the whole walk, the filter's calls included, so a filter should be
  // quick and leave this list alone.
  const auto locked = list->LockList();
  for (const TDeverirHandle handle : locked.Items()) {
    // The limit counts accepted objects, not handles looked at: with maxCount 10, handles that are
    // skipped do not use up places. A negative value means no limit.
    if (maxCount >= 0 && result->size() >= maxCount)
      break;
    // With false no wrapper is made, so a handle whose wrapper does not exist yet is left out of
    // the result.
    TCMBase* object = ObtainCMBase(handle, false);
    if (object && (!filter || filter(object)))
      result->append(object);
  }
  return result;
}

std::unique_ptr<QList<TCMBase*>> TVexmoreMainForm::getRecentList()
{
  return FilterObjectList(&FCMContext->RecentList(), nullptr, RecentListLimit);
}

std::unique_ptr<QList<TCMBase*>> TVexmoreMainForm::getRecentChartsList(const TObjectFilter& filter)
{
  return FilterObjectList(&FCMContext->RecentChartsList(), filter, -1);
}

std::unique_ptr<QList<TCMBase*>> TVexmoreMainForm::getCloudList(const TObjectFilter& filter)
{
  return FilterObjectList(&FCMContext->CloudList(), filter, -1);
}

std::unique_ptr<QList<TCMBase*>> TVexmoreMainForm::getProjectList(TCMBase* key, const TObjectFilter& filter)
{
  auto* cloud = dynamic_cast<TCMCloud*>(key);
  // A key that is no cloud gives null rather than an empty list, so callers have to test the
  // result. The other getters that take a key do the same.
  return cloud ? FilterObjectList(&cloud->ChildList(), filter, -1) : nullptr;
}

std::unique_ptr<QList<TCMBase*>> TVexmoreMainForm::getServerList(TCMBase* key, const TObjectFilter& filter)
{
  auto* project = dynamic_cast<TCMProject*>(key);
  return project ? FilterObjectList(&project->ChildList(), filter, -1) : nullptr;
}

namespace {

// The dashboard library's chart style that goes with the program's theme.
TDVChartThemeStyle ChartThemeStyleOf(TDeverirTheme theme)
{
  return theme == themeDark ? DVChartThemeStyleDark : DVChartThemeStyleDefault;
}

// Runs the fetch on a worker; a fetch the core library refuses would leave the start page's list
// empty without a word, so the user is told, on the main thread, what could not be read (no box
// shows once the program is ending, when the end's cancelling made the fetch fail).
void FetchOrSay(std::function<bool()> fetch, const QString& failure)
{
  // The fetch is moved into the worker's closure and the text copied, so neither depends on the
  // caller after this returns.
  DeverirThreadCenter->StartThread([fetch = std::move(fetch), failure] {
    if (!fetch())
      DeverirThreadCenter->Queue([failure] { WShowError(failure); });
  });
}

} // namespace

void TVexmoreMainForm::fetchProject(TCMCloud* cloud)
{
  if (!cloud || !CCDeverirFetchObjects)
    return;
  const TDeverirHandle handle = cloud->CCHandle();
  // The worker gets only the handle. The name goes into the message here, before the start, so the
  // worker does not read the cloud's wrapper.
  FetchOrSay([handle] { return CCDeverirFetchObjects->fetchCloudChildren(handle); },
             Translate(u"The projects of \"%1\" could not be read."_s).arg(cloud->FDisplayName_Cache));
}

void TVexmoreMainForm::fetchWorkspace(TCMProject* project)
{
  if (!project || !CCDeverirFetchObjects)
    return;
  const TDeverirHandle handle = project->CCHandle();
  FetchOrSay([handle] { return CCDeverirFetchObjects->fetchChartWorkspaces(handle); },
             Translate(u"The workspaces of \"%1\" could not be read."_s).arg(project->FDisplayName_Cache));
}

std::unique_ptr<QList<TCMBase*>> TVexmoreMainForm::getVirtualGroupAndWorkspaceList(TCMBase* key,
                                                                                   const TObjectFilter& filter)
{
  auto* project = dynamic_cast<TCMProject*>(key);
  if (!project)
    return nullptr;
  // Without a filter only workspaces outside a group are wanted, those with group handle 0. A
  // given filter replaces this rule, so workspaces within groups pass too if it accepts them.
  const TObjectFilter workspaces =
    filter ? filter : TObjectFilter([](TCMBase* object) { return object->FVirtualGroupHandle_Cache == 0; });
  auto result = FilterObjectList(&project->ChartsWorkspaceList(), workspaces, -1);
  // Both results can be dereferenced, since FilterObjectList returns null only for a null list and
  // gets an address here. Groups are added after the workspaces; putting them first is left to
  // sorting.
  result->append(*FilterObjectList(&project->ChartsWorkspaceVirtualGroupList(), filter, -1));
  return result;
}

int TVexmoreMainForm::getWorkspaceCount(TCMBase* key)
{
  auto* project = dynamic_cast<TCMProject*>(key);
  // Counts the handles of the project's whole list, workspaces within groups and those without a
  // wrapper included, so it can exceed the length of a filtered list.
  return project ? int(project->ChartsWorkspaceList().Count()) : 0;
}

std::unique_ptr<QList<TCMBase*>> TVexmoreMainForm::getWorkspaceList(TCMBase* key, const TObjectFilter& filter)
{
  auto* group = dynamic_cast<TCMVirtualGroup*>(key);
  if (!group)
    return nullptr;
  // A group is not asked for its members: they are picked from its project's flat list by
  // comparing their cached group handle. A group whose project has no wrapper therefore gives
  // null.
  auto* project = dynamic_cast<TCMProject*>(ObtainCMBase(group->GetCCProject(), false));
  if (!project)
    return nullptr;
  const TDeverirHandle groupHandle = group->CCHandle();
  return FilterObjectList(
    &project->ChartsWorkspaceList(),
    [groupHandle, filter](TCMBase* object) {
      return object->FVirtualGroupHandle_Cache == groupHandle && (!filter || filter(object));
    },
    -1);
}

TVexmoreMainForm::TObjectCompare TVexmoreMainForm::getWorkspaceColumnCompareFunc(TWorkspaceColumn column,
                                                                                 bool isDescending)
{
  TObjectCompare compare;
  switch (column) {
  case workspaceNone:
    // An empty function, also for descending order, so the caller has to test it before sorting.
    return nullptr;
  case workspaceName:
    // The name belongs to groups and workspaces alike, so this column skips the group rule and
    // mixes both by name.
    compare = [](TCMBase* a, TCMBase* b) { return CompareTextNatural(a->FDisplayName_Cache, b->FDisplayName_Cache); };
    break;
  case workspacePath:
    compare = WorkspaceFieldCompare(
      [](TCMChartsWorkspace* a, TCMChartsWorkspace* b) { return CompareTextNatural(a->FPath_Cache, b->FPath_Cache); });
    break;
  case workspaceCreatedDate:
    // The time compared is chosen by the flag handed to compareWith, while the group rule still
    // comes first.
    compare = WorkspaceFieldCompare(
      [](TCMChartsWorkspace* a, TCMChartsWorkspace* b) { return a->compareWith(b, loChartsCreateTime); });
    break;
  case workspaceModifiedDate:
    compare = WorkspaceFieldCompare(
      [](TCMChartsWorkspace* a, TCMChartsWorkspace* b) { return a->compareWith(b, loChartsUpdateTime); });
    break;
  case workspaceCreatedUser:
    compare = WorkspaceFieldCompare([](TCMChartsWorkspace* a, TCMChartsWorkspace* b) {
      return CompareTextNatural(a->FCloudCreatedUser_Cache, b->FCloudCreatedUser_Cache);
    });
    break;
  case workspaceModifiedUser:
    compare = WorkspaceFieldCompare([](TCMChartsWorkspace* a, TCMChartsWorkspace* b) {
      return CompareTextNatural(a->FCloudModifiedUser_Cache, b->FCloudModifiedUser_Cache);
    });
    break;
  }
  if (!isDescending)
    return compare;
  // The whole result is negated, the group rule included: on the columns that use it, -1 for a
  // group against a workspace becomes 1, and groups go last.
  return [compare](TCMBase* a, TCMBase* b) { return -compare(a, b); };
}

QString TVexmoreMainForm::getWorkspaceColumnKey(int column)
{
  // A number outside the table gives an empty key instead of reading past its end.
  return column >= 0 && column < int(WorkspaceColumnKeys.size()) ? WorkspaceColumnKeys[column] : QString();
}

TWorkspaceColumn TVexmoreMainForm::getWorkspaceColumn(const QString& key)
{
  for (size_t column = 0; column < WorkspaceColumnKeys.size(); ++column)
    if (WorkspaceColumnKeys[column] == key)
      return TWorkspaceColumn(column);
  // An unknown key is treated like "None". The comparison is case-sensitive, so "name" ends here
  // as well.
  return workspaceNone;
}

// Thumbnails.

const QPixmap* TVexmoreMainForm::getSnapshot(TCMBase* base, int32_t width, int32_t height, qreal ratio)
{
  auto* workspace = dynamic_cast<TCMChartsWorkspace*>(base);
  const bool group = dynamic_cast<TCMVirtualGroup*>(base) != nullptr;
  if (!workspace && !group)
    return nullptr;
  // Pictures are kept by object in a std::list, whose elements do not move when others are added.
  // The pointer returned stays valid until the list is cleared by DropSnapshots, a theme change or
  // a snapshot notice, so callers should not keep it.
  std::list<TSnapshotItem>& items = FSnapshotDict[base];
  // The same object can have several pictures: 200 by 150 at ratio 1 and at ratio 1.5 are separate
  // entries, because their pixels differ.
  for (const TSnapshotItem& item : items)
    if (item.Width == width && item.Height == height && item.Ratio == ratio)
      return &item.Bitmap;
  QPixmap picture;
  if (workspace && CCDeverir)
    picture = ScaledPictureFile(CCDeverir->obtainSnapshotPath(workspace->CCHandle(), FileSnapshotTypeThumbnail), width,
                                height, ratio);
  if (picture.isNull())
    picture = DefaultResourcePicture(group ? u"DEVERIR_CLOUD_VIRTUAL_GROUP200"_s : u"CHARTS_DEFAULT_IMAGE_WORKSPACE"_s,
                                     width, height, ratio);
  // A default picture is cached like a real one. It stays in use after the workspace gets a
  // snapshot file, until the entry is dropped, which is why the snapshot handlers clear the lists.
  items.push_back({width, height, ratio, picture});
  return &items.back().Bitmap;
}

// The dashboard library draws, and keeps its snapshots, in the theme shown; the thumbnails
// cached so far are pictures of the theme before.
void TVexmoreMainForm::ApplyTheme()
{
  TBaseForm::ApplyTheme();
  // Nil until the library's binding is set up (it loads on first use).
  if (LibDV::dv_setThemeStyle)
    LibDV::dv_setThemeStyle(ChartThemeStyleOf(AppTheme()));
  // The lists are emptied but their keys stay; getSnapshot fills them again on demand in the new
  // theme.
  for (std::list<TSnapshotItem>& items : FSnapshotDict)
    items.clear();
}

void TVexmoreMainForm::DropSnapshots(TCMBase* object)
{
  // Looked up with find, because the index operator would create an entry for an object that has
  // no pictures.
  if (auto found = FSnapshotDict.find(object); found != FSnapshotDict.end())
    found->clear();
}

bool TVexmoreMainForm::CloseChartsForms()
{
  const QWidgetList windows = QApplication::topLevelWidgets();
  for (auto it = windows.crbegin(); it != windows.crend(); ++it)
    if (IsWorkspaceWindow(*it) && !(*it)->testAttribute(Qt::WA_WState_Hidden))
      QCoreApplication::postEvent(*it, new QCloseEvent);
  QCoreApplication::processEvents();
  // The windows are listed anew, since handling the events may have destroyed some. One still
  // visible has not closed, and the caller learns that with false.
  for (QWidget* window : QApplication::topLevelWidgets())
    if (IsWorkspaceWindow(window) && window->isVisible())
      return false;
  return true;
}

// Refreshing the lists.

void TVexmoreMainForm::UpdateRecentLists()
{
  if (!CCDeverir)
    return;
  // Wrappers are made and fetched before the lists are locked, so readers wait only for the final
  // assignment. A handle without a wrapper is left out.
  QList<TDeverirHandle> handles;
  for (const TDeverirHandle handle : CCDeverir->obtainRecentChartsWorkspaces())
    if (TCMBase* object = ObtainCMBase(handle, true)) {
      RefreshUnderReadAccess(object);
      handles.append(handle);
    }
  // Both recent lists get the same handles, each under its own lock. A reader of both can briefly
  // see one new and one old.
  for (TCMHandleList* list : {&FCMContext->RecentChartsList(), &FCMContext->RecentList()}) {
    const auto locked = list->LockList();
    locked.Items() = handles;
  }
}

void TVexmoreMainForm::refreshAll()
{
  // This asks the library for recents on a worker, while the steps below read at once what it
  // already holds. The worker takes the handle only, since it is not one of those the destructor
  // waits for.
  if (CCDeverirFetchObjects) {
    const TDeverirHandle context = FCMContext->CCHandle();
    DeverirThreadCenter->StartThread([context] { CCDeverirFetchObjects->fetchRecents(context); });
  }
  for (TCMContext* context : {FCMContext.get(), FDeverirContext.get()}) {
    if (context->CCHandle() == 0)
      continue;
    {
      // The braces end the read access to the context before the local project is obtained and
      // fetched under its own access.
      const TCMReadAccess access(*context);
      context->fetchProperties();
    }
    if (TCMBase* project = ObtainCMBase(context->FLocalProjectHandle_Cache, true))
      RefreshUnderReadAccess(project);
  }
  UpdateGroupObjectLists(FCMContext.get(), gnRecent);
  // The cloud list is read through the context's handle and so needs one that is not 0. The recent
  // list above makes its own test of the library.
  if (FCMContext->CCHandle() != 0)
    UpdateGroupObjectLists(FCMContext.get(), gnCloud);
}

void TVexmoreMainForm::UpdateGroupObjectLists(TCMBase* holder, TGroupName group)
{
  // Recents come from the library as a whole rather than from a property of the holder, so they
  // take their own path.
  if (holder == FCMContext.get() && group == gnRecent) {
    UpdateRecentLists();
    return;
  }
  // The handles of one list property of the holder, each with its wrapper obtained and fetched.
  const auto readList = [holder](uint32_t (*count)(TCMBase*), TDeverirHandle (*item)(TCMBase*, int64_t)) {
    QList<TDeverirHandle> handles;
    {
      // The count and the items are read under one access, so the indexes match the count. The
      // access ends before the wrappers are obtained and fetched below.
      const TCMReadAccess access(*holder);
      for (uint32_t i = 0, n = count(holder); i < n; ++i)
        handles.append(item(holder, i));
    }
    // A handle without a wrapper stays in the list, unlike in UpdateRecentLists; the getters pass
    // over it when they read.
    for (const TDeverirHandle handle : handles)
      if (TCMBase* object = ObtainCMBase(handle, true))
        RefreshUnderReadAccess(object);
    return handles;
  };
  // The whole list is replaced under its lock, so a reader that locks it sees the old contents or
  // the new, not a half-filled list.
  const auto refill = [](TCMHandleList& list, const QList<TDeverirHandle>& handles) {
    const auto locked = list.LockList();
    locked.Items() = handles;
  };
  // The casts inside the small functions rest on the dynamic_cast in this condition. Those
  // functions capture nothing, because readList takes plain function pointers.
  if (auto* context = dynamic_cast<TCMContext*>(holder); context && group == gnCloud) {
    refill(context->CloudList(),
           readList([](TCMBase* h) { return static_cast<TCMContext*>(h)->CloudsCount(); },
                    [](TCMBase* h, int64_t i) { return static_cast<TCMContext*>(h)->GetCloud(i); }));
  } else if (auto* project = dynamic_cast<TCMProject*>(holder); project && group == gnCharts) {
    // Groups first: a workspace's group is known once its wrapper is fetched.
    refill(project->ChartsWorkspaceVirtualGroupList(),
           readList([](TCMBase* h) { return static_cast<TCMProject*>(h)->ChartsWorkspaceVGroupsCount(); },
                    [](TCMBase* h, int64_t i) { return static_cast<TCMProject*>(h)->GetChartsWorkspaceVGroup(i); }));
    refill(project->ChartsWorkspaceList(),
           readList([](TCMBase* h) { return static_cast<TCMProject*>(h)->ChartsWorkspacesCount(); },
                    [](TCMBase* h, int64_t i) { return static_cast<TCMProject*>(h)->GetChartsWorkspace(i); }));
  } else {
    // A cloud's projects, a project's connections and snippets: the holder's lists of the group.
    ::UpdateGroupObjectLists(holder, group);
  }
}

void TVexmoreMainForm::QueueGuarded(std::function<void()> step)
{
  // Steps queued here capture the form, so they are tied to its ID instead of going through the
  // plain Queue.
  DeverirThreadCenter->QueueForForm(FormID(), std::move(step));
}

void TVexmoreMainForm::StartOwnWorker(std::function<void()> body)
{
  // Workers tied to the form's ID are the ones the destructor waits for, so a body that uses the
  // form's lists belongs here. Workers started with plain StartThread must not capture the form.
  DeverirThreadCenter->StartThreadForForm(FormID(), std::move(body));
}

void TVexmoreMainForm::SynchronizeGuarded(std::function<void()> step)
{
  // The ID is read now and tested where the step runs, since the step captures the form, which may
  // be gone by then.
  const uint32_t formID = FormID();
  DeverirThreadCenter->Synchronize([formID, step = std::move(step)] {
    if (IsFormIDAlive(formID))
      step();
  });
}

// Notification handlers.

void TVexmoreMainForm::OnContextObjectListFetched(void* observer, const QString&, TDeverirHandle subject,
                                                  void* ccUserInfo, void*)
{
  if (observer != this)
    return;
  const auto type = reinterpret_cast<intptr_t>(ccUserInfo);
  // Only the recent and cloud types refill a list, but the cached notice is posted for other types
  // too, after any refill. Posting it earlier would let windows read the old list.
  StartOwnWorker([this, type, subject, ccUserInfo] {
    if (type == ObjectTypeJumpRecent)
      UpdateGroupObjectLists(FCMContext.get(), gnRecent);
    else if (type == ObjectTypePrivateCloud || type == ObjectTypePublicCloud)
      UpdateGroupObjectLists(FCMContext.get(), gnCloud);
    if (CONotificationCenter)
      CONotificationCenter->postNotification(u"ContextObjectListCached"_s, subject, ccUserInfo);
  });
}

void TVexmoreMainForm::OnRecentListFetched(void* observer, const QString&, TDeverirHandle subject, void* ccUserInfo,
                                           void*)
{
  if (observer != this)
    return;
  // The subject and user information are passed on unchanged, so the cached notice describes the
  // same change as the fetched one.
  StartOwnWorker([this, subject, ccUserInfo] {
    UpdateRecentLists();
    if (CONotificationCenter)
      CONotificationCenter->postNotification(u"RecentListCached"_s, subject, ccUserInfo);
  });
}

void TVexmoreMainForm::OnContextObjectListCached(void* observer, const QString&, TDeverirHandle, void* ccUserInfo,
                                                 void*)
{
  if (observer != this)
    return;
  const auto type = reinterpret_cast<intptr_t>(ccUserInfo);
  QueueGuarded([this, type] {
    if (type == ObjectTypeJumpRecent) {
      // Windows first get the list already cached; then the library is asked for recents again.
      // That worker takes the context's handle and nothing of the form.
      NotifyObjectListChanged(FCMContext.get(), gnRecent);
      const TDeverirHandle context = FCMContext->CCHandle();
      if (CCDeverirFetchObjects)
        DeverirThreadCenter->StartThread([context] { CCDeverirFetchObjects->fetchRecents(context); });
    } else if (type == ObjectTypePrivateCloud || type == ObjectTypePublicCloud) {
      NotifyObjectListChanged(FCMContext.get(), gnCloud);
    }
  });
}

void TVexmoreMainForm::OnRecentListCached(void* observer, const QString&, TDeverirHandle, void*, void*)
{
  if (observer != this)
    return;
  QueueGuarded([this] {
    // Thumbnails go before the windows are told: a window that redraws at once then has
    // getSnapshot read the picture file again.
    for (const TDeverirHandle handle : FCMContext->RecentChartsList().Items())
      if (TCMBase* object = ObtainCMBase(handle, false))
        DropSnapshots(object);
    NotifyObjectListChanged(FCMContext.get(), gnCharts);
  });
}

void TVexmoreMainForm::OnCSOperationBegin(void*, const QString&, TDeverirHandle subject, void*, void*)
{
  TCMBase* object = ObtainCMBase(subject, false);
  // The queued step runs for an unknown subject too: both casts of a null object fail, and only
  // the status bar and the information pane are updated.
  QueueGuarded([this, object] {
    NotifyUpdateStatusBar();
    NotifyUpdateInformationPane();
    if (dynamic_cast<TCMCloud*>(object))
      NotifyObjectListChanged(object, gnProject);
    else if (dynamic_cast<TCMProject*>(object))
      NotifyObjectListChanged(object, gnModel);
  });
}

void TVexmoreMainForm::OnCSOperationEnd(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                                        void* uiUserInfo)
{
  // Begin and end are told in the same way, so the callbacks do not learn which it was and have to
  // read the state themselves.
  OnCSOperationBegin(observer, name, subject, ccUserInfo, uiUserInfo);
}

void TVexmoreMainForm::OnChartsWorkspaceSnapshotted(void*, const QString&, TDeverirHandle subject, void* ccUserInfo,
                                                    void*)
{
  // The workspace's handle travels in the user information pointer itself, while the subject says
  // how far the notice reaches.
  const auto workspace = TDeverirHandle(reinterpret_cast<uintptr_t>(ccUserInfo));
  QueueGuarded([this, subject, workspace] {
    // A notice on the context drops the thumbnails of all objects, another one those of the named
    // workspace. Windows are not told here; the new picture appears when they next ask for it.
    if (subject == FCMContext->CCHandle()) {
      for (auto it = FSnapshotDict.begin(); it != FSnapshotDict.end(); ++it)
        it->clear();
    } else if (TCMBase* object = ObtainCMBase(workspace, false)) {
      DropSnapshots(object);
    }
  });
}

void TVexmoreMainForm::OnCloudObjectListFetched(void*, const QString&, TDeverirHandle subject, void* ccUserInfo, void*)
{
  StartOwnWorker([this, subject, ccUserInfo] {
    // Made when missing, as for a project's lists below.
    TCMBase* cloud = ObtainCMBase(subject, true);
    qCDebug(lcObjectLists) << "cloud list fetched" << subject << reinterpret_cast<intptr_t>(ccUserInfo) << cloud;
    if (!cloud)
      return;
    // The cloud keeps whether its projects could be read, which the lists tell.
    if (IsObjectType(ccUserInfo, TCMObjectType::Project)) {
      if (auto* account = dynamic_cast<TCMCloud*>(cloud))
        account->FetchProjectsReadState();
      UpdateGroupObjectLists(cloud, gnProject);
    }
    // Types other than Project get here without a refill. The notice still goes out, and
    // OnCloudObjectListCached ignores such types.
    if (CONotificationCenter)
      CONotificationCenter->postNotification(u"CloudObjectListCached"_s, subject, ccUserInfo);
  });
}

void TVexmoreMainForm::OnProjectObjectListFetched(void*, const QString&, TDeverirHandle subject, void* ccUserInfo,
                                                  void*)
{
  StartOwnWorker([this, subject, ccUserInfo] {
    // The notice may be handled before the cloud's project list made the project's wrapper (the
    // two handlers run on different workers): the wrapper is made here then, or the notice would
    // be lost and the project's lists stay empty until the next fetch.
    TCMBase* project = ObtainCMBase(subject, true);
    qCDebug(lcObjectLists) << "project list fetched" << subject << reinterpret_cast<intptr_t>(ccUserInfo) << project;
    if (!project)
      return;
    // Either type refills both lists, because a workspace's place depends on its group as well. A
    // notice about groups alone therefore also brings the workspaces up to date.
    if (IsObjectType(ccUserInfo, TCMObjectType::ChartsWorkspace) ||
        IsObjectType(ccUserInfo, TCMObjectType::VirtualGroup))
      UpdateGroupObjectLists(project, gnCharts);
    else if (const auto group = ObjectTypeToGroupName(ccUserInfo))
      UpdateGroupObjectLists(project, *group);
    if (auto* holder = dynamic_cast<TCMProject*>(project))
      qCDebug(lcObjectLists) << "project list cached" << subject << reinterpret_cast<intptr_t>(ccUserInfo)
                             << "workspaces" << holder->ChartsWorkspaceList().Count() << "groups"
                             << holder->ChartsWorkspaceVirtualGroupList().Count();
    if (CONotificationCenter)
      CONotificationCenter->postNotification(u"ProjectObjectListCached"_s, subject, ccUserInfo);
  });
}

void TVexmoreMainForm::OnCloudObjectListCached(void*, const QString&, TDeverirHandle subject, void* ccUserInfo, void*)
{
  QueueGuarded([this, subject, ccUserInfo] {
    // The wrapper is looked up again by handle but not made: the fetched handler has already seen
    // to that before it posted the notice.
    TCMBase* cloud = ObtainCMBase(subject, false);
    qCDebug(lcObjectLists) << "cloud list handed out" << subject << reinterpret_cast<intptr_t>(ccUserInfo) << cloud;
    if (cloud && IsObjectType(ccUserInfo, TCMObjectType::Project))
      NotifyObjectListChanged(cloud, gnProject);
  });
}

void TVexmoreMainForm::OnProjectObjectListCached(void*, const QString&, TDeverirHandle subject, void* ccUserInfo, void*)
{
  QueueGuarded([this, subject, ccUserInfo] {
    TCMBase* project = ObtainCMBase(subject, false);
    qCDebug(lcObjectLists) << "project list handed out" << subject << reinterpret_cast<intptr_t>(ccUserInfo) << project;
    if (!project)
      return;
    if (IsObjectType(ccUserInfo, TCMObjectType::ChartsWorkspace)) {
      // Only a notice about workspaces drops the project's thumbnails; one about groups leaves the
      // pictures in place and just tells the windows. Dropping comes first, so a redraw fetches
      // new pictures.
      if (auto* holder = dynamic_cast<TCMProject*>(project))
        for (const TDeverirHandle handle : holder->ChartsWorkspaceList().Items())
          if (TCMBase* workspace = ObtainCMBase(handle, false))
            DropSnapshots(workspace);
      NotifyObjectListChanged(project, gnCharts);
    } else if (IsObjectType(ccUserInfo, TCMObjectType::VirtualGroup)) {
      NotifyObjectListChanged(project, gnCharts);
    } else if (ObjectTypeToGroupName(ccUserInfo) == gnServer) {
      // An empty group compares unequal to gnServer, so unknown types tell nobody. A snippet list
      // is refilled by the fetched handler but is not announced from here.
      NotifyObjectListChanged(project, gnServer);
    }
  });
}

// A new session, or none, ends what the last one was told of maintenance and expiry, wherever the
// user signed in or out: no window keeps asking for attention for it.
namespace {

void ClearSessionState(TCMCloud* cloud)
{
  cloud->FUnderMaintenance_Cache = false;
  cloud->FSignInExpired_Cache = false;
}

} // namespace

void TVexmoreMainForm::OnQwsSignedIn(void*, const QString&, TDeverirHandle subject, void*, void*)
{
  StartOwnWorker([this, subject] {
    auto* cloud = dynamic_cast<TCMCloud*>(ObtainCMBase(subject, false));
    if (!cloud)
      return;
    // The order matters: the cloud's properties are fetched first, so that the first telling
    // already shows the new session. The sync comes after it, because it may take long and the
    // windows should not wait for it.
    RefreshUnderReadAccess(cloud);
    SynchronizeGuarded([this, cloud] {
      ClearSessionState(cloud);
      NotifyObjectListChanged(FCMContext.get(), gnCloud);
    });
    if (CCDeverir)
      CCDeverir->deverirSyncBigSync(cloud->CCHandle(), true, false, true, nullptr);
    // Told a second time after the sync, so that windows also show what it changed.
    SynchronizeGuarded([this] { DeverirCloudUpdateUserInfo(); });
  });
}

void TVexmoreMainForm::OnQwsSignedOut(void*, const QString&, TDeverirHandle subject, void*, void*)
{
  StartOwnWorker([this, subject] {
    auto* cloud = dynamic_cast<TCMCloud*>(ObtainCMBase(subject, false));
    if (!cloud)
      return;
    // As at sign-in, the properties are fetched before the telling; there is no sync, so one
    // telling is enough.
    RefreshUnderReadAccess(cloud);
    SynchronizeGuarded([this, cloud] {
      ClearSessionState(cloud);
      DeverirCloudUpdateUserInfo();
    });
  });
}

// A session that names no cloud instance matches no cloud, also not one whose UUID is unknown.
// The list is locked only while it is searched: what the caller does with the cloud (telling the
// windows, whose account areas count the list's clouds) runs without the lock. A wrapper lives as
// long as the program.
TCMCloud* TVexmoreMainForm::CloudOfInstance(const QString& uuid)
{
  if (uuid.isEmpty())
    return nullptr;
  const auto locked = FCMContext->CloudList().LockList();
  for (const TDeverirHandle handle : locked.Items())
    if (auto* cloud = dynamic_cast<TCMCloud*>(ObtainCMBase(handle, false));
        cloud && cloud->FCloudInstanceUUID_Cache == uuid)
      return cloud;
  return nullptr;
}

void TVexmoreMainForm::OnQwsUserInfoChanged(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  if (!ccUserInfo || !CCDeverir)
    return;
  // Read here, while the session pointer is at hand. The worker gets only the text and does not
  // depend on how long the session lives.
  const QString uuid = CCDeverir->qwsObtainCloudInstanceUUIDOfSignInSession(ccUserInfo);
  StartOwnWorker([this, uuid] {
    TCMCloud* found = CloudOfInstance(uuid);
    if (found)
      RefreshUnderReadAccess(found);
    // Queued after the fetch, so the windows read the new values. When no cloud matches they are
    // still told, with a null object, which their callbacks have to expect.
    QueueGuarded([this, found] { DeverirCloudObjectPropertiesChanged(found); });
  });
}

// The windows are told at once, as of a maintenance: the account area's badge and the start page's
// warning on the cloud show while the session stays expired.
void TVexmoreMainForm::OnQwsSignInExpired(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  if (!ccUserInfo || !CCDeverir)
    return;
  const QString uuid = CCDeverir->qwsObtainCloudInstanceUUIDOfSignInSession(ccUserInfo);
  QueueGuarded([this, uuid] {
    if (TCMCloud* cloud = CloudOfInstance(uuid)) {
      // The flag is written on the main thread, just before the windows that read it are told. A
      // later sign-in or sign-out clears it through ClearSessionState.
      cloud->FSignInExpired_Cache = true;
      DeverirCloudObjectPropertiesChanged(cloud);
    }
  });
}

void TVexmoreMainForm::SetMaintenance(void* session, bool underMaintenance)
{
  if (!session || !CCDeverir)
    return;
  // The session is turned into a UUID before anything is queued, so the queued step does not hold
  // the session pointer. If no cloud matches, the change is dropped without telling the windows.
  const QString uuid = CCDeverir->qwsObtainCloudInstanceUUIDOfSignInSession(session);
  QueueGuarded([this, uuid, underMaintenance] {
    if (TCMCloud* cloud = CloudOfInstance(uuid)) {
      cloud->FUnderMaintenance_Cache = underMaintenance;
      DeverirCloudObjectPropertiesChanged(cloud);
    }
  });
}

void TVexmoreMainForm::OnQwsMaintenance(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  SetMaintenance(ccUserInfo, true);
}

void TVexmoreMainForm::OnQwsMaintenanceEnded(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  SetMaintenance(ccUserInfo, false);
}

void TVexmoreMainForm::OnDeverirCloudUsageExceedHistoryChanged(void*, const QString&, TDeverirHandle subject, void*,
                                                               void*)
{
  StartOwnWorker([this, subject] {
    TCMBase* cloud = ObtainCMBase(subject, false);
    if (!cloud)
      return;
    RefreshUnderReadAccess(cloud);
    // The worker queues this after its fetch, so the windows do not read the old usage values.
    QueueGuarded([this, cloud] { DeverirCloudObjectPropertiesChanged(cloud); });
  });
}

// The count crosses as the user information itself, an unsigned 32-bit number.
void TVexmoreMainForm::SetCloudCount(TDeverirHandle subject, void* ccUserInfo, int64_t TCMCloud::*count)
{
  // The member pointer names the count to set, which lets pending and conflict notices share this
  // code. A cloud without a wrapper is skipped, as it has no cached count to update.
  auto* cloud = dynamic_cast<TCMCloud*>(ObtainCMBase(subject, false));
  if (!cloud)
    return;
  const auto value = uint32_t(reinterpret_cast<uintptr_t>(ccUserInfo));
  QueueGuarded([this, cloud, value, count] {
    // The unsigned value widens into the 64-bit field without turning negative: 0xFFFFFFFF is
    // stored as 4294967295, not -1.
    cloud->*count = value;
    DeverirCloudObjectPropertiesChanged(cloud);
    NotifyUpdateInformationPane();
  });
}

void TVexmoreMainForm::OnDeverirCloudNumberOfPendingChanged(void*, const QString&, TDeverirHandle subject,
                                                            void* ccUserInfo, void*)
{
  SetCloudCount(subject, ccUserInfo, &TCMCloud::FPendingCount_Cache);
}

void TVexmoreMainForm::OnDeverirCloudNumberOfConflictChanged(void*, const QString&, TDeverirHandle subject,
                                                             void* ccUserInfo, void*)
{
  SetCloudCount(subject, ccUserInfo, &TCMCloud::FConflictCount_Cache);
}

// A jump names a workspace object or, through a profile follow-up, a workspace file. One that
// names neither opens nothing: an empty path is no workspace to open.
void TVexmoreMainForm::OnJumpOpenFormForObject(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  if (!ccUserInfo)
    return;
  // Copied before the handler returns, since the worker runs later and the record belongs to the
  // caller.
  const TJumpRecord jump = ReadJumpRecord(ccUserInfo);
  const uint32_t formID = FormID();
  DeverirThreadCenter->StartThread([jump, formID] {
    TWorkspaceRequest request{QString(), 0, jump.FollowUp};
    // An object is used only when Target is set as well. If it turns out not to be a chart
    // workspace, the jump ends here; without an object the request carries just the follow-up
    // handle.
    if (jump.Target && jump.Object) {
      if (!dynamic_cast<TCMChartsWorkspace*>(ObtainCMBase(jump.Object, true)))
        return;
      request.Workspace = jump.Object;
    }
    // The request is handed over on the main thread, and only while the form that received the
    // jump still exists.
    DeverirThreadCenter->Queue([request, formID] {
      if (IsFormIDAlive(formID))
        RequestWorkspace(request);
    });
  });
}

// Command hand-off.

void TVexmoreMainForm::WMCopyData(const QByteArray& payload)
{
  const QStringList arguments = ParseCopyDataPayload(payload);
  // An argument list the core library does not accept is dropped here, before a window is opened
  // or a command started.
  if (!CCDeverir->commandManagerIsValidCommand(&arguments))
    return;
  // A workspace file opens in a workspace window: the core library's command records it but
  // cannot open it.
  if (const QString path = WorkspacePathOfCommandLine(arguments); !path.isEmpty())
    RequestWorkspace({path, 0, 0});
  // The command runs also when a workspace was requested above, so the library can record it. The
  // worker keeps its own copy of the arguments, as the local list ends with this call.
  DeverirThreadCenter->StartThread([arguments] { CCDeverir->commandManagerExecuteCommand(&arguments); });
}

// First-show tasks.

bool DefaultAutoCheckUpdate()
{
  TDeverirRegistry registry;
  if (!registry.OpenKey(u"Software\\Ambervale\\DeverirOrvanta"_s, false))
    return false;
  // A missing value is written as 1, so checking is on until someone turns it off. An existing 0
  // is left alone.
  if (!registry.ValueExists(u"AutoCheckUpdate"_s))
    registry.WriteDword(u"AutoCheckUpdate"_s, 1);
  // A value that cannot be read counts as 0 and so as off; a number other than 0 counts as on.
  const bool autoCheck = registry.ReadDword(u"AutoCheckUpdate"_s).value_or(0) != 0;
  registry.CloseKey();
  return autoCheck;
}

void TVexmoreMainForm::bigSync()
{
  // Only clouds whose status is ssOpened are synced. The result cannot be null, since getCloudList
  // passes the address of the context's own list.
  const auto clouds = getCloudList([](TCMBase* object) {
    auto* cloud = dynamic_cast<TCMCloud*>(object);
    return cloud && cloud->GetStatus() == ssOpened;
  });
  for (TCMBase* cloud : *clouds) {
    const TDeverirHandle handle = cloud->CCHandle();
    // One worker for each cloud, so a slow cloud does not hold up the others. They take just the
    // handle and are not among the workers the form's destructor waits for.
    DeverirThreadCenter->StartThread([handle] {
      if (CCDeverir)
        CCDeverir->deverirSyncBigSync(handle, true, false, true, nullptr);
    });
  }
}

void AfterFirstShowStartUp(bool otherInstanceRunning)
{
  if (TheMainForm)
    TheMainForm->bigSync();
  // The first argument is the program itself, so a size above 1 means it was started with a file
  // or a command. The sync above has then been started, but the update check and the registrations
  // are left out.
  if (QCoreApplication::arguments().size() > 1 || otherInstanceRunning)
    return;
  if (DefaultAutoCheckUpdate())
    ShowUpdateDialog(true, [] {
      // Tested again inside the callback, because the form may have gone by the time the update
      // dialog calls it.
      if (TheMainForm)
        TheMainForm->CloseChartsForms();
    });
  RegisterOpenWithList(false);
  RegisterUrlProtocols(false);
}
