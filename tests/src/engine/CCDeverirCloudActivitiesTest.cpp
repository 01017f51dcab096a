// The activity members of the facade against the tests' cloud service on loopback: pages of
// entries in the form the activity logs read, paging older and newer, what the cache answers
// without a request, and the watch that posts "DeverirCloudActivityLogChanged" for the projects
// the user belongs to.
#include "engine/CCDeverir.h"
#include "engine/LibCC.h"
#include "startup/EngineCallbacks.h"

#include "cloud/EngineCloudAccounts.h"
#include "cloud/EngineCloudActivities.h"

#include "ccrecords.h"
#include "support/CloudTestService.h"
#include "support/FacadeContext.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

const QString ActivityUserId = u"user@example.com"_s;
const QString ActivityPassword = u"correct horse battery"_s;

struct TSeenChange {
  QString ObjectUuid;
  QString ProjectUuid;
  bool Project = false;
  bool Members = false;
  bool Query = false;
  bool Server = false;
};

std::mutex SeenLock;
QList<TSeenChange> Seen;

// The user information lives only during the post: it is copied here.
void RecordChange(void*, void*, const char*, const char*, TDeverirHandle, void* userInfo, void*)
{
  const auto* info = static_cast<const STCloudActivityLogChangedInfo*>(userInfo);
  const std::lock_guard lock(SeenLock);
  Seen.append({QString::fromUtf8(info->objectUUID), QString::fromUtf8(info->projectUUID), info->affectedProject != 0,
               info->affectedProjectMember != 0, info->affectedQuery != 0, info->affectedServer != 0});
}

QList<TSeenChange> SeenChanges()
{
  const std::lock_guard lock(SeenLock);
  return Seen;
}

QJsonObject ServiceActivity(qint64 time, const QJsonArray& tags = {}, const QString& objectUuid = QString())
{
  return {{u"activityId"_s, QString::number(time)}, {u"templateId"_s, u"object-updated"_s},
          {u"time"_s, time},                          {u"objectUuid"_s, objectUuid},
          {u"connType"_s, 2},                         {u"tags"_s, tags}};
}

QJsonArray PageEntries(const QString& page) { return QJsonDocument::fromJson(page.toUtf8()).array(); }

class CCDeverirCloudActivities : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFacade.IsOpen());
    RegisterEngineCallbacks();
    {
      const std::lock_guard lock(SeenLock);
      Seen.clear();
    }
    FCenter = LibCC::notificationCenterCreate(FFacade.Handle(), RecordChange);
    LibCC::notificationCenterAddObserver(FCenter, this, this, "On", "DeverirCloudActivityLogChanged", 0, nullptr);
    Engine::SetCloudActivityPollMilliseconds(20);
    FUuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    FCloud = CCDeverir->deverirSyncDefineCloudInstance(FUuid, FService.Address(), true);
    FService.AddAccount({ActivityUserId, ActivityPassword});
    FProject = FService.AddProject(ActivityUserId, u"Sales Team"_s);
    CCDeverir->deverirSyncSignIn(FCloud, ActivityUserId, ActivityPassword, nullptr);
    ASSERT_TRUE(CCDeverir->deverirSyncIsSignedIn(FUuid));
  }
  void TearDown() override
  {
    Engine::CloudSignOut(FUuid);
    Engine::StopCloudActivityWatches();
    Engine::SetCloudActivityPollMilliseconds(15000);
    LibCC::notificationCenterRemoveAllObserver(FCenter, this);
    LibCC::notificationCenterFree(FCenter);
    TCCDeverir::registerCloudHttpTransport(nullptr);
  }

  TFacadeContext FFacade;
  TCloudTestService FService{false};
  TDeverirHandle FCenter = 0;
  QString FUuid;
  TDeverirHandle FCloud = 0;
  QString FProject;
};

TEST_F(CCDeverirCloudActivities, APageArrivesAsEntriesWithTheirTagsTimesAndThePagesBounds)
{
  const QString user = FService.Account(ActivityUserId).UserUuid;
  const QJsonObject action{{u"action_type"_s, 6}, {u"qi"_s, u"q-1"_s}, {u"cn"_s, u"Sales"_s}};
  FService.SetActivities(
    FProject, {ServiceActivity(3000,
                        {QJsonObject{{u"type"_s, u"ui"_s}, {u"name"_s, u"u"_s}, {u"value"_s, user},
                                     {u"firstName"_s, u"Test"_s}, {u"lastName"_s, u"User"_s}, {u"userId"_s, ActivityUserId}},
                         QJsonObject{{u"type"_s, u"text"_s}, {u"name"_s, u"r"_s}, {u"value"_s, u""_s}, {u"rights"_s, 2}},
                         QJsonObject{{u"type"_s, u"text"_s}, {u"name"_s, u"m"_s}, {u"value"_s, u"<b>Orders</b>"_s},
                                     {u"action"_s, action}},
                         u"not a tag"_s}),
               QJsonObject{{u"templateId"_s, u"object-updated"_s}, {u"time"_s, 2000}, {u"tags"_s, u"not an array"_s}},
               ServiceActivity(1000)});
  QString page;
  bool noMore = false;
  ASSERT_TRUE(CCDeverir->deverirSyncActivityFetchProjectActivitiesOlder(FCloud, FProject, -1, 50, page, noMore));
  EXPECT_TRUE(noMore);
  const QJsonArray entries = PageEntries(page);
  ASSERT_EQ(entries.size(), 3) << page.toStdString();
  for (const QJsonValue entry : entries) {
    EXPECT_EQ(entry[u"newest_timestamp"].toInteger(), 3000);
    EXPECT_EQ(entry[u"oldest_timestamp"].toInteger(), 1000);
    EXPECT_EQ(entry[u"ti"].toString(), u"object-updated"_s);
  }
  const QJsonObject first = entries[0].toObject();
  EXPECT_EQ(first[u"ts"].toInteger(), 3000);
  EXPECT_EQ(first[u"conn_type"].toInt(), 2);
  const QJsonArray tags = first[u"tg"].toArray();
  ASSERT_EQ(tags.size(), 4);
  EXPECT_EQ(tags[0].toObject(), (QJsonObject{{u"t"_s, u"ui"_s},
                                             {u"tn"_s, u"u"_s},
                                             {u"v"_s, user},
                                             {u"first_name"_s, u"Test"_s},
                                             {u"last_name"_s, u"User"_s},
                                             {u"user_id"_s, ActivityUserId},
                                             {u"avatar_image_path"_s, QString()}}));
  EXPECT_EQ(tags[1][u"rights"].toInt(), 2);
  // Values reach the log as the service sent them: the log escapes them.
  EXPECT_EQ(tags[2][u"v"].toString(), u"<b>Orders</b>"_s);
  EXPECT_EQ(tags[2][u"ap"].toObject(), action);
  EXPECT_EQ(tags[3].toString(), u"not a tag"_s);
  // A page member of the wrong kind is left out, not mended.
  EXPECT_FALSE(entries[1].toObject().contains(u"tg"));
}

// A page whose first or last activity has no readable time takes its bounds from the others, so
// that the next page goes on from the oldest time read instead of starting again.
TEST_F(CCDeverirCloudActivities, ThePagesBoundsSkipActivitiesWithoutAReadableTime)
{
  FService.SetActivities(FProject, {QJsonObject{{u"templateId"_s, u"object-updated"_s}, {u"time"_s, u"soon"_s}},
                                    ServiceActivity(3000), ServiceActivity(2000),
                                    QJsonObject{{u"templateId"_s, u"object-updated"_s}}});
  QString page;
  bool noMore = false;
  ASSERT_TRUE(CCDeverir->deverirSyncActivityFetchProjectActivitiesOlder(FCloud, FProject, -1, 50, page, noMore));
  const QJsonArray entries = PageEntries(page);
  ASSERT_EQ(entries.size(), 4) << page.toStdString();
  for (const QJsonValue entry : entries) {
    EXPECT_EQ(entry[u"newest_timestamp"].toInteger(), 3000);
    EXPECT_EQ(entry[u"oldest_timestamp"].toInteger(), 2000);
  }
}

TEST_F(CCDeverirCloudActivities, OlderPagesWalkToTheEndAndNewerOnesHoldOnlyWhatCameSince)
{
  QList<QJsonObject> activities;
  for (qint64 time = 120; time >= 1; --time)
    activities.append(ServiceActivity(time * 1000));
  FService.SetActivities(FProject, activities);
  QList<qsizetype> sizes;
  qint64 before = -1;
  for (bool noMore = false; !noMore;) {
    QString page;
    ASSERT_TRUE(CCDeverir->deverirSyncActivityFetchProjectActivitiesOlder(FCloud, FProject, before, 50, page, noMore));
    const QJsonArray entries = PageEntries(page);
    sizes.append(entries.size());
    ASSERT_FALSE(entries.isEmpty());
    before = entries.last()[u"oldest_timestamp"].toInteger();
    ASSERT_LE(sizes.size(), 3);
  }
  EXPECT_EQ(sizes, (QList<qsizetype>{50, 50, 20}));
  EXPECT_EQ(before, 1000);

  QString newer;
  ASSERT_TRUE(CCDeverir->deverirSyncActivityFetchProjectActivitiesNewer(FCloud, FProject, 120000, -1, newer));
  EXPECT_EQ(newer, u"[]"_s);
  FService.AddActivity(FProject, ServiceActivity(121000));
  FService.AddActivity(FProject, ServiceActivity(122000));
  ASSERT_TRUE(CCDeverir->deverirSyncActivityFetchProjectActivitiesNewer(FCloud, FProject, 120000, -1, newer));
  const QJsonArray entries = PageEntries(newer);
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[0][u"ts"].toInteger(), 122000);

  // An object's activities are those naming it.
  FService.AddActivity(FProject, ServiceActivity(123000, {}, u"o-1"_s));
  QString objectPage;
  bool noMore = false;
  ASSERT_TRUE(
    CCDeverir->deverirSyncActivityFetchObjectActivitiesOlder(FCloud, FProject, u"o-1"_s, -1, 50, objectPage, noMore));
  ASSERT_EQ(PageEntries(objectPage).size(), 1);
  EXPECT_EQ(PageEntries(objectPage)[0][u"ts"].toInteger(), 123000);
}

// The entries of a page alternate between two users: each entry carries its own user's avatar
// (one kept in the cache, one not), and the array a reader takes is the page its text holds.
TEST_F(CCDeverirCloudActivities, EachEntryCarriesItsOwnUsersAvatarInTheArrayAsInTheText)
{
  FService.AddAccount({u"editor@example.com"_s, ActivityPassword, u"Eda"_s, u"Editor"_s});
  const QString user = FService.Account(ActivityUserId).UserUuid;
  const QString editor = FService.Account(u"editor@example.com"_s).UserUuid;
  const QString avatar = Engine::CloudCacheFolder(FUuid) + u"/avatar-%1.png"_s.arg(editor);
  ASSERT_TRUE(QDir().mkpath(Engine::CloudCacheFolder(FUuid)));
  QFile file(avatar);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("png") == 3);
  file.close();
  QList<QJsonObject> activities;
  for (qint64 time = 4; time >= 1; --time)
    activities.append(ServiceActivity(
      time * 1000, {QJsonObject{{u"type"_s, u"ui"_s}, {u"name"_s, u"u"_s}, {u"value"_s, time % 2 ? editor : user}}}));
  FService.SetActivities(FProject, activities);

  QJsonArray entries;
  bool noMore = false;
  ASSERT_TRUE(CCDeverir->deverirSyncActivityFetchEntries(FCloud, FProject, QString(), TCloudActivityPageKind::Older, -1,
                                                         50, entries, &noMore));
  EXPECT_TRUE(noMore);
  ASSERT_EQ(entries.size(), 4);
  for (const QJsonValue entry : entries) {
    const QJsonObject tag = entry[u"tg"][0].toObject();
    EXPECT_EQ(tag[u"avatar_image_path"].toString(), tag[u"v"].toString() == editor ? avatar : QString())
      << entry[u"ts"].toInteger();
  }
  QString page;
  ASSERT_TRUE(CCDeverir->deverirSyncActivityFetchProjectActivitiesOlder(FCloud, FProject, -1, 50, page, noMore));
  EXPECT_EQ(PageEntries(page), entries);
  // A refused page leaves nothing behind from an earlier one.
  Engine::CloudSignOut(FUuid);
  EXPECT_FALSE(CCDeverir->deverirSyncActivityFetchEntries(FCloud, FProject, QString(), TCloudActivityPageKind::Older,
                                                          -1, 50, entries));
  EXPECT_TRUE(entries.isEmpty());
}

TEST_F(CCDeverirCloudActivities, TheCacheAnswersTheLastNewestPageAndTemplatesWithoutARequest)
{
  QString cached;
  QList<STCloudActivityTemplate> templates;
  EXPECT_FALSE(CCDeverir->deverirSyncActivityFetchActivityTemplatesCached(FCloud, templates));
  ASSERT_TRUE(CCDeverir->deverirSyncActivityFetchProjectActivitiesCached(FCloud, FProject, cached));
  EXPECT_EQ(cached, u"[]"_s);

  FService.SetActivityTemplates(u"de"_s, {QJsonObject{{u"templateId"_s, u"t1"_s}, {u"content"_s, u"[u] hat [w] geteilt"_s}}});
  ASSERT_TRUE(CCDeverir->deverirSyncActivityFetchActivityTemplates(FCloud, CloudLanguageGerman, templates));
  FService.SetActivities(FProject, {ServiceActivity(2000), ServiceActivity(1000)});
  QString page;
  bool noMore = false;
  ASSERT_TRUE(CCDeverir->deverirSyncActivityFetchProjectActivitiesOlder(FCloud, FProject, -1, 50, page, noMore));
  // An older page is not the newest: the cache keeps the first page.
  QString older;
  ASSERT_TRUE(CCDeverir->deverirSyncActivityFetchProjectActivitiesOlder(FCloud, FProject, 2000, 50, older, noMore));

  FService.ClearRequests();
  QList<STCloudActivityTemplate> again;
  ASSERT_TRUE(CCDeverir->deverirSyncActivityFetchActivityTemplatesCached(FCloud, again));
  ASSERT_EQ(again.size(), 1);
  EXPECT_EQ(again[0].templateContent, u"[u] hat [w] geteilt"_s);
  ASSERT_TRUE(CCDeverir->deverirSyncActivityFetchProjectActivitiesCached(FCloud, FProject, cached));
  EXPECT_EQ(PageEntries(cached), PageEntries(page));
  // A UUID that could name a file outside the cache folder reads nothing.
  ASSERT_TRUE(CCDeverir->deverirSyncActivityFetchObjectActivitiesCached(FCloud, FProject, u"../x"_s, cached));
  EXPECT_EQ(cached, u"[]"_s);
  // The watch's own poll (started by the fetches above) may come at any time; it is no read.
  for (const TCloudTestRequest& request : FService.Requests())
    if (request.Path != u"/activity-changes"_s)
      EXPECT_FALSE(request.Path.contains(u"activit"_s)) << request.Path.toStdString();
}

TEST_F(CCDeverirCloudActivities, TheWatchTellsTheChangesOfTheUsersProjectsOnly)
{
  FService.AddAccount({u"other@example.com"_s, ActivityPassword});
  const QString foreign = FService.AddProject(u"other@example.com"_s, u"Elsewhere"_s);
  QList<STCloudActivityTemplate> templates;
  ASSERT_TRUE(CCDeverir->deverirSyncActivityFetchActivityTemplates(FCloud, CloudLanguageEnglish, templates));
  // The watch has its first sequence number once it asked; what came before is not told.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (const TCloudTestRequest& request : FService.Requests())
      if (request.Path == u"/activity-changes"_s)
        return true;
    return false;
  }));

  FService.AddActivity(foreign, ServiceActivity(5000, {}, u"o-9"_s), {u"query"_s});
  FService.AddActivity(FProject, ServiceActivity(6000, {}, u"o-1"_s), {u"query"_s});
  FService.AddActivity(FProject, ServiceActivity(7000), {QString(), true, true});
  ASSERT_TRUE(QTest::qWaitFor([] { return SeenChanges().size() >= 2; }));
  const QList<TSeenChange> seen = SeenChanges();
  ASSERT_EQ(seen.size(), 2);
  EXPECT_EQ(seen[0].ProjectUuid, FProject);
  EXPECT_EQ(seen[0].ObjectUuid, u"o-1"_s);
  EXPECT_TRUE(seen[0].Query);
  EXPECT_FALSE(seen[0].Server || seen[0].Project || seen[0].Members);
  EXPECT_EQ(seen[1].ObjectUuid, QString());
  EXPECT_TRUE(seen[1].Project && seen[1].Members);

  // Signed out, the watch ends by itself: a later change is told to nobody.
  Engine::CloudSignOut(FUuid);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Engine::IsCloudActivityWatchRunning(FUuid); }));
  FService.ClearRequests();
  FService.AddActivity(FProject, ServiceActivity(8000), {u"connection"_s});
  EXPECT_EQ(SeenChanges().size(), 2);
  for (const TCloudTestRequest& request : FService.Requests())
    EXPECT_NE(request.Path, u"/activity-changes"_s);
}

// The watch asks while the user signs out; a refusal of the ended session that arrives late must
// not turn the sign-out into an expired session.
TEST_F(CCDeverirCloudActivities, ARefusalArrivingAfterSignOutLeavesTheAccountSignedOutNotExpired)
{
  FService.HoldCall(u"GET"_s, u"/user"_s);
  std::thread late([&] { (void)Engine::FetchCloudUser(FUuid); });
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (const TCloudTestRequest& request : FService.Requests())
      if (request.Path == u"/user"_s)
        return true;
    return false;
  }));
  ASSERT_TRUE(Engine::CloudSignOut(FUuid));
  FService.ReleaseHeld();
  late.join();
  EXPECT_FALSE(CCDeverir->deverirSyncIsSignedIn(FUuid));
  EXPECT_FALSE(CCDeverir->deverirSyncIsExpired(FUuid));
}


// Signed out and in again while the old watch still sleeps out its interval: the new session's
// first fetch starts its own watch at once.
TEST_F(CCDeverirCloudActivities, SigningInAgainStartsAWatchOfTheNewSession)
{
  const auto polled = [this] {
    return std::ranges::any_of(FService.Requests(),
                               [](const TCloudTestRequest& request) { return request.Path == u"/activity-changes"_s; });
  };
  Engine::SetCloudActivityPollMilliseconds(15000);
  QList<STCloudActivityTemplate> templates;
  ASSERT_TRUE(CCDeverir->deverirSyncActivityFetchActivityTemplates(FCloud, CloudLanguageEnglish, templates));
  ASSERT_TRUE(QTest::qWaitFor(polled));
  Engine::CloudSignOut(FUuid);
  CCDeverir->deverirSyncSignIn(FCloud, ActivityUserId, ActivityPassword, nullptr);
  ASSERT_TRUE(CCDeverir->deverirSyncIsSignedIn(FUuid));
  FService.ClearRequests();
  ASSERT_TRUE(CCDeverir->deverirSyncActivityFetchActivityTemplates(FCloud, CloudLanguageEnglish, templates));
  EXPECT_TRUE(QTest::qWaitFor(polled));
  EXPECT_TRUE(Engine::IsCloudActivityWatchRunning(FUuid));
}

} // namespace
