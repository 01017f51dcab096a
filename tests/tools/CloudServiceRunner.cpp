// The tests' cloud service as a process of its own, for trying the program's cloud windows by hand
// against loopback. It serves TLS under the throwaway certificate authority it prints (a private
// cloud added with the certificate check off, or the public cloud address set to it), holding a
// few accounts, a project with members and a charts workspace of the sample given, until killed.
//   deverir-cloud-test-service SAMPLE.qbi [PORT-FILE]
// The service's address, its authority's file and the accounts are printed on standard output;
// PORT-FILE, when given, receives the address once the service serves.
#include "support/CloudTestService.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSaveFile>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QString Password = u"correct horse battery"_s;

QJsonObject UserTag(const TCloudTestAccount& account)
{
  return {{u"type"_s, u"ui"_s},           {u"name"_s, u"u"_s},
          {u"value"_s, account.UserUuid}, {u"firstName"_s, account.FirstName},
          {u"lastName"_s, account.LastName}, {u"userId"_s, account.UserId}};
}

// "<user> edited Regional Sales", minutes ago.
QList<QJsonObject> Activities(const TCloudTestAccount& editor, const QString& workspace)
{
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  const QJsonObject tag{{u"type"_s, u"object"_s},
                        {u"name"_s, u"w"_s},
                        {u"value"_s, u"Regional Sales"_s},
                        {u"action"_s, QJsonObject{{u"action_type"_s, 1}, {u"wi"_s, workspace}}}};
  QList<QJsonObject> activities;
  for (int i = 1; i <= 8; ++i) {
    const qint64 time = now - qint64(i) * 37 * 60'000;
    activities.append({{u"activityId"_s, QString::number(time)},
                       {u"templateId"_s, u"edited"_s},
                       {u"time"_s, time},
                       {u"objectUuid"_s, workspace},
                       {u"tags"_s, QJsonArray{UserTag(editor), tag}}});
  }
  return activities;
}

void Fill(TCloudTestService& service, const QString& samplePath)
{
  const TCloudTestAccount owner = service.AddAccount({u"user@example.com"_s, Password});
  TCloudTestAccount twoFactor{u"user2@example.com"_s, Password, u"Second"_s, u"User"_s};
  twoFactor.TwoFactor = true;
  service.AddAccount(twoFactor);
  const TCloudTestAccount editor = service.AddAccount({u"editor@example.com"_s, Password, u"Eda"_s, u"Editor"_s});
  const QString project = service.AddProject(owner.UserId, u"Sales Team"_s);
  service.AddMember(project, {editor.UserUuid, editor.UserId, 2});
  service.AddMember(project, {QString(), u"invited@example.com"_s, 1, false});
  const QString workspace =
    service.AddObject(project, {QString(), u"chartsWorkspace"_s, u"Regional Sales"_s, 1, CloudWorkspaceContentOf(samplePath)});
  service.SetActivityTemplates(u"en"_s, {QJsonObject{{u"templateId"_s, u"edited"_s}, {u"content"_s, u"[u] edited [w]"_s}}});
  service.SetActivities(project, Activities(editor, workspace));
  service.AddUploadActivities(u"edited"_s);
}

} // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 2 || !QFileInfo::exists(args.at(1))) {
    std::fprintf(stderr, "usage: deverir-cloud-test-service SAMPLE.qbi [PORT-FILE]\n");
    return 2;
  }
  TCloudTestService service;
  Fill(service, QFileInfo(args.at(1)).absoluteFilePath());
  const QString lines = u"address %1\nca-file %2\npassword %3\n"
                        "accounts user@example.com (owner), user2@example.com (two-factor code 246810), "
                        "editor@example.com\n"_s.arg(service.Address(), CloudTestCertificates().CaFile, Password);
  std::fputs(qPrintable(lines), stdout);
  std::fflush(stdout);
  if (args.size() > 2) {
    QSaveFile portFile(args.at(2));
    if (!portFile.open(QIODevice::WriteOnly) || portFile.write(service.Address().toUtf8()) < 0 || !portFile.commit())
      return 1;
  }
  return app.exec();
}
