#include "cloud/EngineCloudActivities.h"

#include "cloud/EngineCloudAccounts.h"
#include "cloud/EngineCloudObjects.h"
#include "cloud/EngineCloudPending.h"
#include "cloud/EngineCloudSync.h"
#include "store/EngineNotifications.h"

#include "ccrecords.h"

#include <QJsonObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// The service's names of a tag's members and the entry's.
constexpr std::pair<const char16_t*, const char16_t*> TagMembers[] = {
  {u"type", u"t"},           {u"name", u"tn"},          {u"value", u"v"},
  {u"rights", u"rights"},    {u"firstName", u"first_name"}, {u"lastName", u"last_name"},
  {u"userId", u"user_id"},   {u"action", u"ap"},
};

QJsonObject EntryTag(const QJsonObject& tag, const std::function<QString(const QString&)>& avatarPath)
{
  QJsonObject entry;
  for (const auto& [from, to] : TagMembers)
    if (tag.contains(QStringView(from)))
      entry.insert(QStringView(to), tag.value(QStringView(from)));
  if (tag.value(u"type").toString() == u"ui"_s && tag.value(u"value").isString())
    entry.insert(u"avatar_image_path"_s, avatarPath(tag.value(u"value").toString()));
  return entry;
}

QJsonObject Entry(const QJsonObject& activity, const QJsonValue& newest, const QJsonValue& oldest,
                  const std::function<QString(const QString&)>& avatarPath)
{
  QJsonObject entry{{u"newest_timestamp"_s, newest}, {u"oldest_timestamp"_s, oldest}};
  for (const auto& [from, to] : {std::pair{u"templateId", u"ti"}, {u"time", u"ts"}, {u"connType", u"conn_type"},
                                 {u"activityId", u"activity_id"}, {u"objectUuid", u"object_uuid"}})
    if (activity.contains(QStringView(from)))
      entry.insert(QStringView(to), activity.value(QStringView(from)));
  const QJsonValue tags = activity.value(u"tags");
  if (!tags.isArray())
    return entry;
  QJsonArray entryTags;
  for (const QJsonValue tag : tags.toArray())
    entryTags.append(tag.isObject() ? QJsonValue(EntryTag(tag.toObject(), avatarPath)) : tag);
  entry.insert(u"tg"_s, entryTags);
  return entry;
}

// The object kinds of the change list and the flags they set.
void SetKindFlag(STCloudActivityLogChangedInfo& info, const QString& kind)
{
  info.affectedServer = kind == u"connection"_s;
  info.affectedChartsWorkspace = kind == u"chartsWorkspace"_s;
  info.affectedModel = kind == u"model"_s;
  info.affectedQuery = kind == u"query"_s;
  info.affectedPipeline = kind == u"pipeline"_s;
}

void PostChange(TDeverirHandle context, TDeverirHandle hCloud, const TCloudActivityChange& change)
{
  const QByteArray objectUuid = change.ObjectUuid.toUtf8();
  const QByteArray projectUuid = change.ProjectUuid.toUtf8();
  STCloudActivityLogChangedInfo info{};
  info.objectUUID = objectUuid.constData();
  info.projectUUID = projectUuid.constData();
  info.affectedProject = change.ProjectChanged;
  info.affectedProjectMember = change.MembersChanged;
  SetKindFlag(info, change.ObjectKind);
  NotificationPostToContext(context, "DeverirCloudActivityLogChanged", hCloud, &info);
}

// A workspace changed on the service: the windows that show an older version of it offer to reload.
void TellChangedObject(TDeverirHandle context, const QString& cloudInstanceUuid, const TCloudActivityChange& change)
{
  if (change.ObjectKind == u"chartsWorkspace"_s && !change.ObjectUuid.isEmpty())
    TellOpenCloudWorkspacesOfChange(context, cloudInstanceUuid, change.ProjectUuid, change.ObjectUuid);
}

std::atomic<int32_t> PollMilliseconds = 15000;

// One account's watch: polls while the session it began under lasts and nobody stopped it.
class TWatch {
public:
  TWatch(TDeverirHandle context, TDeverirHandle hCloud, const QString& uuid)
      : FContext(context), FCloud(hCloud), FUuid(uuid), FSession(CloudSessionStamp(uuid)),
        FThread([this] { Run(); })
  {
  }
  ~TWatch()
  {
    Stop();
    FThread.join();
  }
  TWatch(const TWatch&) = delete;
  TWatch& operator=(const TWatch&) = delete;

  bool Running() const { return !FDone; }
  const QByteArray& Session() const { return FSession; }
  void Stop()
  {
    {
      const std::lock_guard lock(FLock);
      FStopped = true;
    }
    FWake.notify_all();
  }

private:
  bool Wait()
  {
    std::unique_lock lock(FLock);
    FWake.wait_for(lock, std::chrono::milliseconds(PollMilliseconds.load()), [this] { return FStopped; });
    return !FStopped && CloudSessionStamp(FUuid) == FSession;
  }
  void Run()
  {
    int64_t sequence = -1;
    do {
      Poll(sequence);
      // The poll may be what meets a session the service no longer accepts: the windows learn
      // of it here as from any of their own requests.
      TellCloudSessionExpiry(FContext, FUuid);
    } while (Wait());
    FDone = true;
  }

  // The changes since sequence, told to the windows; what waits for upload goes along.
  void Poll(int64_t& sequence)
  {
    const std::optional<TCloudActivityChanges> changes = FetchCloudActivityChanges(FUuid, sequence);
    if (!changes)
      return;
    if (sequence >= 0)
      for (const TCloudActivityChange& change : changes->Changes) {
        PostChange(FContext, FCloud, change);
        TellChangedObject(FContext, FUuid, change);
      }
    sequence = changes->Sequence;
    UploadPendingOnPoll();
  }

  // What waits for upload goes with each poll.
  void UploadPendingOnPoll()
  {
    bool warning = false;
    if (!CloudPendingItems(FUuid).isEmpty())
      UploadPendingCloudChanges(FContext, FCloud, warning);
  }

  TDeverirHandle FContext;
  TDeverirHandle FCloud;
  QString FUuid;
  QByteArray FSession;
  std::mutex FLock;
  std::condition_variable FWake;
  bool FStopped = false;
  std::atomic<bool> FDone = false;
  std::thread FThread;
};

struct TWatches {
  std::mutex Lock;
  std::map<QString, std::unique_ptr<TWatch>> ByUuid;
};

TWatches& Watches()
{
  static TWatches watches;
  return watches;
}

} // namespace

QJsonArray CloudActivityEntries(const QJsonArray& activities, const std::function<QString(const QString&)>& avatarPath)
{
  QJsonArray entries;
  if (activities.isEmpty())
    return entries;
  // The page's bounds come from the activities whose times read as numbers: one without a time
  // (or with another kind of value) neither sends the next page back to the newest activities
  // nor makes a refresh take shown ones again.
  QJsonValue newest(-1);
  QJsonValue oldest(-1);
  for (const QJsonValue activity : activities) {
    const QJsonValue time = activity.toObject().value(u"time");
    if (!time.isDouble())
      continue;
    if (newest.toDouble() < 0 || time.toDouble() > newest.toDouble())
      newest = time;
    if (oldest.toDouble() < 0 || time.toDouble() < oldest.toDouble())
      oldest = time;
  }
  for (const QJsonValue activity : activities)
    if (activity.isObject())
      entries.append(Entry(activity.toObject(), newest, oldest, avatarPath));
  return entries;
}

void WatchCloudActivities(TDeverirHandle context, TDeverirHandle hCloud, const QString& cloudInstanceUuid)
{
  if (CloudSessionStamp(cloudInstanceUuid).isEmpty())
    return;
  std::unique_ptr<TWatch> ended;
  const std::lock_guard lock(Watches().Lock);
  auto& watch = Watches().ByUuid[cloudInstanceUuid];
  // A watch of an ended session may still sleep out its poll interval: a new sign-in gets its own.
  if (watch && watch->Running() && watch->Session() == CloudSessionStamp(cloudInstanceUuid))
    return;
  ended = std::move(watch);
  watch = std::make_unique<TWatch>(context, hCloud, cloudInstanceUuid);
}

bool IsCloudActivityWatchRunning(const QString& cloudInstanceUuid)
{
  const std::lock_guard lock(Watches().Lock);
  const auto found = Watches().ByUuid.find(cloudInstanceUuid);
  return found != Watches().ByUuid.end() && found->second->Running();
}

void SetCloudActivityPollMilliseconds(int32_t milliseconds) { PollMilliseconds = std::max(milliseconds, 1); }

void StopCloudActivityWatches()
{
  std::map<QString, std::unique_ptr<TWatch>> watches;
  {
    const std::lock_guard lock(Watches().Lock);
    watches.swap(Watches().ByUuid);
  }
  for (auto& [uuid, watch] : watches)
    watch->Stop();
}

} // namespace Engine
