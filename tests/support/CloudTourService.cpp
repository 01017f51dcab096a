/*
 * Fills a test cloud service with one fixed scene through its public calls, so that a person or a
 * test finds the same accounts, project and history. The order matters: accounts come first
 * because the service fills in the user UUIDs that the member and the activity tags carry, and the
 * workspace comes before the activities that point at its UUID. Texts are not stored whole: an
 * activity names a template, and its tags supply the values for the bracketed names there.
 */
#include "support/CloudTourService.h"

#include "support/CloudTestService.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

const QString TourPassword = u"correct horse battery"_s;

QJsonObject TourUserTag(const TCloudTestAccount& account)
{
  return {{u"type"_s, u"ui"_s},           {u"name"_s, u"u"_s},
          {u"value"_s, account.UserUuid}, {u"firstName"_s, account.FirstName},
          {u"lastName"_s, account.LastName}, {u"userId"_s, account.UserId}};
}

// "<user> edited Regional Sales", minutes ago.
QList<QJsonObject> TourActivities(const TCloudTestAccount& editor, const QString& workspace)
{
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  // The name "w" must match "[w]" in the "edited" template, as "u" from TourUserTag matches "[u]".
  const QJsonObject tag{{u"type"_s, u"object"_s},
                        {u"name"_s, u"w"_s},
                        {u"value"_s, u"Regional Sales"_s},
                        {u"action"_s, QJsonObject{{u"action_type"_s, 1}, {u"wi"_s, workspace}}}};
  QList<QJsonObject> activities;
  for (int i = 1; i <= 8; ++i) {
    // Counting back from now keeps the list newest first, as SetActivities expects: 37 minutes ago
    // for i = 1, 296 for i = 8. The distinct times also serve as distinct activity IDs.
    const qint64 time = now - qint64(i) * 37 * 60'000;
    activities.append({{u"activityId"_s, QString::number(time)},
                       {u"templateId"_s, u"edited"_s},
                       {u"time"_s, time},
                       {u"objectUuid"_s, workspace},
                       {u"tags"_s, QJsonArray{TourUserTag(editor), tag}}});
  }
  return activities;
}

} // namespace

QString FillCloudTourService(TCloudTestService& service, const QString& samplePath)
{
  const TCloudTestAccount owner = service.AddAccount({u"user@example.com"_s, TourPassword});
  TCloudTestAccount twoFactor{u"user2@example.com"_s, TourPassword, u"Second"_s, u"User"_s};
  twoFactor.TwoFactor = true;
  service.AddAccount(twoFactor);
  const TCloudTestAccount editor = service.AddAccount({u"editor@example.com"_s, TourPassword, u"Eda"_s, u"Editor"_s});
  const QString project = service.AddProject(owner.UserId, u"Sales Team"_s);
  service.AddMember(project, {editor.UserUuid, editor.UserId, 2});
  // No account stands behind this ID, so the UUID stays empty and Registered is false.
  service.AddMember(project, {QString(), u"invited@example.com"_s, 1, false});
  const QString workspace =
    service.AddObject(project, {QString(), u"chartsWorkspace"_s, u"Regional Sales"_s, 1, CloudWorkspaceContentOf(samplePath)});
  // The activities of the project name the workspace as "w"; an upload's names its object as "o"
  // (TCloudTestService::AddUploadActivities), so it has a template of its own.
  service.SetActivityTemplates(u"en"_s, {QJsonObject{{u"templateId"_s, u"edited"_s}, {u"content"_s, u"[u] edited [w]"_s}},
                                         QJsonObject{{u"templateId"_s, u"updated"_s}, {u"content"_s, u"[u] updated [o]"_s}}});
  service.SetActivities(project, TourActivities(editor, workspace));
  // Must be the ID of a template set above, or uploads would add activities without a text.
  service.AddUploadActivities(u"updated"_s);
  return TourPassword;
}
