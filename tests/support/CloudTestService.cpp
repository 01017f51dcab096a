/*
 * Plays a cloud service for tests over HTTP or HTTPS on the loopback interface, with its accounts,
 * projects and objects kept in memory. TServer takes a request on the service's own thread, logs
 * it, applies a waiting fault or hold, and otherwise lets a TRequestHandler work out the answer,
 * which goes to the socket as raw bytes. The tests set up and inspect the same TState through
 * TCloudTestService from their own thread, so both sides take its Lock first. Pointers into the
 * state's lists hold only under that lock and until the list changes. For HTTPS, the openssl
 * program makes throwaway certificates once per process.
 */
#include "support/CloudTestService.h"
#include "support/ThreadCalls.h"

#include <QAbstractHttpServer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QMutexLocker>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>

#include <algorithm>
#include <optional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Without braces a UUID has 36 characters; Session joins several of them when a longer token is
// asked for.
QString NewUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Runs openssl with folder as its working directory, so the arguments can name files there without
// a path. A program that cannot be started, takes more than 60 seconds, crashes or exits with
// another code than 0 gives false.
bool RunOpenSsl(const QString& folder, const QStringList& arguments)
{
  QProcess openssl;
  openssl.setWorkingDirectory(folder);
  openssl.start(QStringLiteral("openssl"), arguments);
  // The order matters: an exit code means something only after the process has finished, and
  // finished normally.
  return openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
}

// A file that cannot be opened gives an empty array, so a caller cannot tell it from an empty
// file.
QByteArray ReadCloudCredential(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes two authorities and a server certificate signed by the first one. The second authority
// signs nothing here, so a client that trusts only that one has no chain to the server's
// certificate. Throws when a step fails.
TCloudTestCertificates MakeCertificates()
{
  // Static, because the authorities are returned as paths into this folder: with a local folder
  // the files would be gone as soon as the function returned.
  static QTemporaryDir folder;
  const QString dir = folder.path();
  // Elliptic curve keys without a passphrase: openssl has nothing to prompt for, and the
  // constructor can load the server's key from its PEM text alone.
  const QStringList ec = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                          QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
  // One req -x509 call makes both the key and a self-signed certificate. With the name "ca" it
  // leaves ca.key and ca.crt in the folder, which the signing step below reads by those names.
  auto authority = [&](const QString& name, const QString& subject) {
    return RunOpenSsl(dir, QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                             QStringList{QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), subject,
                                         QStringLiteral("-keyout"), name + u".key"_s, QStringLiteral("-out"),
                                         name + u".crt"_s});
  };
  // Clients compare the host they connect to with the certificate's subjectAltName. Address gives
  // the loopback IP, so the IP entry is the one those URLs need; the DNS entry covers the host
  // name localhost.
  QFile extensions(dir + u"/server.ext"_s);
  // The chain stops at the first failure, and its order is needed: signing comes last because it
  // reads ca.crt, ca.key, server.csr and server.ext. The comma expression closes server.ext before
  // that, since text still in QFile's buffer would not be seen by openssl.
  const bool made =
    authority(QStringLiteral("ca"), QStringLiteral("/CN=Cloud Test CA")) &&
    authority(QStringLiteral("other-ca"), QStringLiteral("/CN=Cloud Other CA")) &&
    RunOpenSsl(dir, QStringList{QStringLiteral("req")} + ec +
                      QStringList{QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-keyout"),
                                  QStringLiteral("server.key"), QStringLiteral("-out"), QStringLiteral("server.csr")}) &&
    extensions.open(QIODevice::WriteOnly) &&
    extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n") > 0 && (extensions.close(), true) &&
    RunOpenSsl(dir, {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
                     QStringLiteral("-CA"), QStringLiteral("ca.crt"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                     QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"),
                     QStringLiteral("-extfile"), QStringLiteral("server.ext"), QStringLiteral("-out"),
                     QStringLiteral("server.crt")});
  // Thrown rather than returned, so that a machine without a working openssl shows up here and not
  // later as a failed TLS handshake.
  if (!made)
    throw std::runtime_error("openssl could not make the test certificates");
  // The authorities are handed out as file paths, the server's certificate and key as PEM bytes
  // ready for QSslCertificate and QSslKey.
  return {dir + u"/ca.crt"_s, dir + u"/other-ca.crt"_s, ReadCloudCredential(dir + u"/server.crt"_s), ReadCloudCredential(dir + u"/server.key"_s)};
}

} // namespace

// The static is initialised on the first call, even when several threads arrive together, and is
// shared by the services made later. When MakeCertificates throws, the static stays uninitialised
// and the next call tries again.
const TCloudTestCertificates& CloudTestCertificates()
{
  static const TCloudTestCertificates certificates = MakeCertificates();
  return certificates;
}

// What the service knows, shared by the tests' thread and the service's thread. The methods below
// do not take Lock themselves: their callers hold it already, and a QMutex locked twice by one
// thread would deadlock.
struct TCloudTestService::TState {
  mutable QMutex Lock;
  QList<TCloudTestAccount> Accounts;
  QList<TCloudTestProject> Projects;
  // token -> user UUID
  QMap<QString, QString> Sessions;
  // challenge -> user UUID
  QMap<QString, QString> Challenges;
  // While this is set, Handle answers 503 before it looks at the call or the session.
  bool Maintenance = false;
  // How many characters the session tokens handed out have; 0: a UUID's.
  int TokenLength = 0;
  // How many projects a user may own; a negative number sets no limit, while 0 refuses each new
  // project.
  int ProjectQuota = -1;
  int ResendIntervalSeconds = 30;
  // The usage the quota answers as it is; empty, the default, counts the user's own.
  QJsonObject Usage;
  // The units the plan grants, for a counted usage.
  int UnitsQuota = 100;
  QStringList Features = {QStringLiteral("projects"), QStringLiteral("activities")};
  QString ServerName = QStringLiteral("Test Cloud");
  QString CompanyName = QStringLiteral("Example");
  // While this is empty the instance reports avatar revision 0, whatever the counter below says.
  QByteArray InstanceAvatarPng;
  int InstanceAvatarRevision = 0;
  // User IDs that cannot be added, changed or removed as members through the service's calls. They
  // are compared without regard to case.
  QStringList RefusedMemberIds;
  // How many members besides the owner a project may have; -1 for no limit.
  int MembersPerProjectQuota = -1;
  // Faults still to be served, in the order they were set. An entry leaves the list when its count
  // is used up.
  QList<TCloudTestFault> Faults;
  // The API calls in the order they arrived, including those a fault or a hold then catches.
  QList<TCloudTestRequest> Requests;
  // The calls whose next requests wait for ReleaseHeld, and the requests waiting.
  struct THold {
    QString Method;
    QString Path;
    int Count = 1;
    // Chooses the moment whose state the answer shows: true works it out when the request arrives,
    // false when it is released.
    bool AnsweredOnArrival = false;
  };
  QList<THold> Holds;
  struct THeld {
    // A QPointer turns null when the socket is deleted, so a client that gave up while waiting is
    // skipped on release.
    QPointer<QTcpSocket> Socket;
    QString Method;
    QString Path;
    QUrlQuery Query;
    QJsonObject Body;
    QString Token;
    // The reply made as the request arrived; empty: it is made when released.
    QByteArray Reply;
  };
  QList<THeld> Held;
  // How long every answer waits before it is written, in milliseconds.
  int StallMilliseconds = 0;
  // Activity templates by language, and what changed in the projects, oldest first.
  QMap<QString, QJsonArray> ActivityTemplates;
  QByteArray TermsDocument;
  // An entry's sequence number is its position plus one. Entries are only appended, so the list's
  // size is also the newest sequence number, which the activity-changes call relies on.
  QList<QJsonObject> ActivityChanges;
  // The template of the activity each accepted upload adds; empty: uploads add none.
  QString UploadActivityTemplate;

  // The uploaded object as "o": a link the client opens for the kinds it opens (a workspace, a
  // connection), plain text for the others.
  static QJsonObject ObjectTag(const TCloudTestObject& object)
  {
    QJsonObject tag{{QStringLiteral("type"), QStringLiteral("object")},
                    {QStringLiteral("name"), QStringLiteral("o")},
                    {QStringLiteral("value"), object.Name}};
    if (object.Kind == QStringLiteral("chartsWorkspace"))
      tag.insert(QStringLiteral("action"),
                 QJsonObject{{QStringLiteral("action_type"), 1}, {QStringLiteral("wi"), object.ObjectUuid}});
    else if (object.Kind == QStringLiteral("connection"))
      tag.insert(QStringLiteral("action"),
                 QJsonObject{{QStringLiteral("action_type"), 2}, {QStringLiteral("ci"), object.ObjectUuid}});
    return tag;
  }

  // The activity an accepted upload of the user adds when the service is told to: the user as
  // "u", the object as "o" (its kind as "k"), and the change its watch hears of.
  void NoteUpload(TCloudTestProject& project, const TCloudTestAccount& user, const TCloudTestObject& object)
  {
    // Without a template neither the activity nor its change is recorded, so uploads leave no
    // trace in the activity calls.
    if (UploadActivityTemplate.isEmpty())
      return;
    // The list is kept newest first, so its first entry has the latest time.
    const qint64 newest = project.Activities.isEmpty() ? 0 : project.Activities.first().value(u"time").toInteger();
    // Keeps times strictly rising within a project. With the newest activity at 5000 and the clock
    // still at 5000, this one gets 5001. Equal times would give two activities the same ID, and
    // paging by time would lose one of them.
    const qint64 time = std::max(QDateTime::currentMSecsSinceEpoch(), newest + 1);
    project.Activities.prepend(QJsonObject{
      {QStringLiteral("activityId"), QStringLiteral("upload-%1").arg(time)},
      {QStringLiteral("templateId"), UploadActivityTemplate},
      {QStringLiteral("time"), time},
      {QStringLiteral("objectUuid"), object.ObjectUuid},
      {QStringLiteral("tags"),
       QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("ui")}, {QStringLiteral("name"), QStringLiteral("u")},
                              {QStringLiteral("value"), user.UserUuid}, {QStringLiteral("firstName"), user.FirstName},
                              {QStringLiteral("lastName"), user.LastName}, {QStringLiteral("userId"), user.UserId}},
                  ObjectTag(object),
                  QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("name"), QStringLiteral("k")},
                              {QStringLiteral("value"), object.Kind}}}}});
    // The size is read before the append, so the first change gets number 1.
    ActivityChanges.append(QJsonObject{{QStringLiteral("sequence"), qint64(ActivityChanges.size() + 1)},
                                       {QStringLiteral("projectUuid"), project.ProjectUuid},
                                       {QStringLiteral("objectUuid"), object.ObjectUuid},
                                       {QStringLiteral("objectKind"), object.Kind},
                                       {QStringLiteral("projectChanged"), false},
                                       {QStringLiteral("membersChanged"), false}});
  }

  // The units of the projects the user owns as a service counts them: one for each object and each
  // group, by kind; an object of a kind the usage has no field for counts in the sum alone.
  QJsonObject CountedUsage(const TCloudTestAccount& user) const
  {
    static const QMap<QString, QString> fields = {
      {QStringLiteral("connection"), QStringLiteral("connections")},
      {QStringLiteral("query"), QStringLiteral("queries")},
      {QStringLiteral("pipeline"), QStringLiteral("pipelines")},
      {QStringLiteral("model"), QStringLiteral("modelWorkspaces")},
      {QStringLiteral("chartsWorkspace"), QStringLiteral("chartsWorkspaces")},
      {QStringLiteral("snippet"), QStringLiteral("snippets")}};
    QJsonObject usage;
    int used = 0;
    // A field not yet counted reads as 0, so its first unit stores 1. An empty field name raises
    // only the sum.
    const auto count = [&usage, &used](const QString& field) {
      ++used;
      if (!field.isEmpty())
        usage.insert(field, usage.value(field).toInt() + 1);
    };
    // Only the user's own projects count; those the user merely joined are charged to their
    // owners.
    for (const TCloudTestProject& project : Projects) {
      if (project.OwnerUuid != user.UserUuid)
        continue;
      for (const TCloudTestObject& object : project.Objects)
        count(fields.value(object.Kind));
      for (qsizetype i = 0; i < project.Groups.size(); ++i)
        count(QStringLiteral("virtualGroups"));
    }
    usage.insert(QStringLiteral("used"), used);
    usage.insert(QStringLiteral("total"), UnitsQuota);
    // 2 once the quota is reached, 1 from four fifths of it, else 0. Multiplying keeps the test in
    // whole numbers: with a quota of 100, 79 units compare 395 to 400 and give 0, 80 units compare
    // 400 to 400 and give 1.
    usage.insert(QStringLiteral("status"), used >= UnitsQuota ? 2 : used * 5 >= UnitsQuota * 4 ? 1 : 0);
    return usage;
  }

  // User IDs match without regard to case, so a sign-in may spell one differently. The pointer
  // goes into Accounts and is good until that list changes; null when nobody has the ID.
  TCloudTestAccount* AccountById(const QString& userId)
  {
    for (TCloudTestAccount& account : Accounts)
      if (account.UserId.compare(userId, Qt::CaseInsensitive) == 0)
        return &account;
    return nullptr;
  }
  // UUIDs are compared exactly, unlike user IDs. An empty or unknown UUID of a challenge or
  // project owner ends here as null, which the callers check.
  TCloudTestAccount* AccountByUuid(const QString& uuid)
  {
    for (TCloudTestAccount& account : Accounts)
      if (account.UserUuid == uuid)
        return &account;
    return nullptr;
  }
  // The pointer stays valid until a project is added or removed, so callers use it before they
  // change Projects.
  TCloudTestProject* ProjectByUuid(const QString& uuid)
  {
    for (TCloudTestProject& project : Projects)
      if (project.ProjectUuid == uuid)
        return &project;
    return nullptr;
  }
};

namespace {

// An answer before it is turned into bytes. Handlers that return JSON leave the content type at
// its default; pictures and the terms name their own.
struct TAnswer {
  int Status = 200;
  QByteArray Body;
  QByteArray ContentType = "application/json";
};

// Statuses not listed, 500 among them, get the text of the default branch.
QByteArray StatusText(int status)
{
  switch (status) {
  case 200:
    return "OK";
  case 400:
    return "Bad Request";
  case 401:
    return "Unauthorized";
  case 403:
    return "Forbidden";
  case 404:
    return "Not Found";
  case 409:
    return "Conflict";
  case 501:
    return "Not Implemented";
  case 503:
    return "Service Unavailable";
  default:
    return "Internal Server Error";
  }
}

// The connection is kept alive, so the client finds the end of the body by Content-Length alone:
// length has to be the body's exact size in bytes. Misbehave breaks this rule on purpose to
// imitate a dropped connection.
QByteArray Head(int status, const QByteArray& contentType, qint64 length)
{
  return "HTTP/1.1 " + QByteArray::number(status) + ' ' + StatusText(status) + "\r\nContent-Type: " + contentType +
         "\r\nContent-Length: " + QByteArray::number(length) + "\r\nConnection: keep-alive\r\n\r\n";
}

TAnswer Json(const QJsonObject& object, int status = 200)
{
  return {status, QJsonDocument(object).toJson(QJsonDocument::Compact)};
}

QJsonObject ErrorObject(const QString& code, const QString& message)
{
  return {{QStringLiteral("code"), code}, {QStringLiteral("message"), message}};
}

// Errors share one shape: {"error": {"code": ..., "message": ...}}. The member calls put the same
// inner object in their per-entry results.
TAnswer Error(int status, const QString& code, const QString& message)
{
  return Json({{QStringLiteral("error"), ErrorObject(code, message)}}, status);
}

// The account's user ID is also given as its e-mail address. The usage history appears only with a
// status above 0, so an account without one has no such field.
QJsonObject UserJson(const TCloudTestAccount& account)
{
  QJsonObject user{{QStringLiteral("userUuid"), account.UserUuid},     {QStringLiteral("userId"), account.UserId},
                   {QStringLiteral("firstName"), account.FirstName},   {QStringLiteral("lastName"), account.LastName},
                   {QStringLiteral("email"), account.UserId},          {QStringLiteral("avatarRevision"), account.AvatarRevision}};
  if (account.UsageExceedStatus > 0)
    user.insert(QStringLiteral("usageExceedHistory"), QJsonObject{{QStringLiteral("status"), account.UsageExceedStatus},
                                                                  {QStringLiteral("time"), account.UsageExceedTime},
                                                                  {QStringLiteral("read"), account.UsageExceedRead}});
  return user;
}

// Every object was made at the same time, and last changed at a later one by the project's owner.
constexpr qint64 ObjectsCreatedAt = 1690000000;
constexpr qint64 ObjectsUpdatedAt = 1700000000;

// Leaves out what does not apply rather than sending it empty: groupUuid for an object outside a
// group, the details for an object not told to give them, and the last editor when the owner has
// no account. The size is that of the raw content, not of its base64 form.
QJsonObject ObjectJson(const TCloudTestObject& object, const TCloudTestAccount* owner)
{
  QJsonObject json{{QStringLiteral("objectUuid"), object.ObjectUuid}, {QStringLiteral("kind"), object.Kind},
                   {QStringLiteral("name"), object.Name}, {QStringLiteral("revision"), object.Revision},
                   {QStringLiteral("updatedAt"), ObjectsUpdatedAt}};
  if (!object.GroupUuid.isEmpty())
    json.insert(QStringLiteral("groupUuid"), object.GroupUuid);
  if (object.TellsDetails) {
    json.insert(QStringLiteral("createdAt"), ObjectsCreatedAt);
    json.insert(QStringLiteral("size"), qint64(object.Content.size()));
    if (owner) {
      json.insert(QStringLiteral("updatedBy"), owner->UserId);
      json.insert(QStringLiteral("updatedByUuid"), owner->UserUuid);
    }
  }
  return json;
}

QJsonObject GroupJson(const TCloudTestGroup& group)
{
  return {{QStringLiteral("groupUuid"), group.GroupUuid}, {QStringLiteral("name"), group.Name},
          {QStringLiteral("kind"), group.Kind}};
}

// One request's handling under the state's lock: the signed-in user (when the token names one)
// and the request's parts.
class TRequestHandler {
public:
  // User stays null for an empty or unknown token, and Handle then refuses the calls that need
  // one. The caller must hold the state's lock for as long as the handler is used, because S and
  // User refer into the state.
  TRequestHandler(TCloudTestService::TState& state, const QString& method, const QStringList& path,
                  const QUrlQuery& query, const QJsonObject& body, const QString& token)
    : S(state), Method(method), Path(path), Query(query), Body(body)
  {
    if (S.Sessions.contains(token))
      User = S.AccountByUuid(S.Sessions.value(token));
  }

  // Routes by the first part of the path. The order is a rule: maintenance stops everything, then
  // come the calls open to anyone, then the session check, and behind it the calls that use User
  // without testing it for null.
  TAnswer Handle()
  {
    if (S.Maintenance)
      return Error(503, QStringLiteral("maintenance"), QStringLiteral("The service is under maintenance."));
    // value() gives an empty string past the end of the list, so short paths need no length check
    // here or in the handlers below.
    const QString first = Path.value(0);
    // Has to come before the plain instance call, whose test would match instance/avatar as well.
    if (first == u"instance" && Method == u"GET" && Path.value(1) == u"avatar")
      return InstanceAvatar();
    if (first == u"instance" && Method == u"GET")
      return Instance();
    if (first == u"sign-in" && Method == u"POST")
      return SignInStep();
    if (first == u"terms" && Method == u"GET")
      return Terms();
    // From here on User is set. A call moved above this line must not touch it.
    if (!User)
      return Error(401, QStringLiteral("session_expired"), QStringLiteral("The session has expired; sign in again."));
    if (first == u"sign-out" && Method == u"POST")
      return SignOut();
    if (first == u"user")
      return UserCall();
    if (first == u"projects")
      return ProjectCall();
    if (first == u"activity-templates")
      return ActivityTemplates();
    if (first == u"activity-changes")
      return ActivityChanges();
    return Error(404, QStringLiteral("not_found"), QStringLiteral("No such call."));
  }

private:
  // The maintenance field can be a fixed false, since Handle answers 503 before it gets here while
  // maintenance is on.
  TAnswer Instance()
  {
    return Json({{QStringLiteral("name"), S.ServerName},
                 {QStringLiteral("company"), S.CompanyName},
                 {QStringLiteral("maintenance"), false},
                 {QStringLiteral("features"), QJsonArray::fromStringList(S.Features)},
                 {QStringLiteral("webUrl"), QStringLiteral("https://example.com/")},
                 {QStringLiteral("forgotPasswordUrl"), QStringLiteral("https://example.com/forgot")},
                 {QStringLiteral("twoFactorHelpUrl"), QStringLiteral("https://example.com/two-factor")},
                 {QStringLiteral("upgradePlanUrl"), QStringLiteral("https://example.com/upgrade")},
                 {QStringLiteral("avatarRevision"), S.InstanceAvatarPng.isEmpty() ? 0 : S.InstanceAvatarRevision}});
  }

  TAnswer InstanceAvatar()
  {
    if (S.InstanceAvatarPng.isEmpty())
      return Error(404, QStringLiteral("not_found"), QStringLiteral("The instance has no avatar."));
    return {200, S.InstanceAvatarPng, "image/png"};
  }

  // Starts a further session for the account; its earlier ones stay valid, so one user can be
  // signed in from several clients.
  TAnswer Session(TCloudTestAccount& account)
  {
    QString token = NewUuid();
    // Whole UUIDs are added until the token is long enough, then it is cut to size. For a length
    // of 100 it grows from 36 to 72 to 108 characters and is cut to 100; for 10 the first UUID is
    // cut at once.
    while (token.size() < S.TokenLength)
      token += NewUuid();
    if (S.TokenLength > 0)
      token.truncate(S.TokenLength);
    S.Sessions.insert(token, account.UserUuid);
    return Json({{QStringLiteral("token"), token}, {QStringLiteral("user"), UserJson(account)}});
  }

  // The next step of the account's sign-in: a two-factor code, then the agreement, then a session.
  TAnswer NextStep(TCloudTestAccount& account, const QString& done)
  {
    // These three refusals come before a challenge exists, so the sign-in cannot be carried on
    // from them and has to start again once the account has changed.
    if (account.Expired)
      return Error(403, QStringLiteral("account_expired"), QStringLiteral("The account's subscription has ended."));
    if (account.EmailUnverified)
      return Json({{QStringLiteral("step"), QStringLiteral("verify_email")}});
    if (!account.PasswordChange.isEmpty())
      return Json({{QStringLiteral("step"), QStringLiteral("set_password")},
                   {QStringLiteral("reason"), account.PasswordChange},
                   {QStringLiteral("passwordUrl"), QStringLiteral("https://example.com/password")}});
    // Registered before it is known whether a step will need it; when none does, it is taken out
    // again further down.
    const QString challenge = NewUuid();
    S.Challenges.insert(challenge, account.UserUuid);
    // A non-empty done says the code was already accepted. An account with both steps therefore
    // goes from password to two_factor, then with a new challenge to agreement, and then to its
    // session.
    if (account.TwoFactor && done.isEmpty())
      return Json({{QStringLiteral("step"), QStringLiteral("two_factor")}, {QStringLiteral("challenge"), challenge},
                   {QStringLiteral("method"), 2}, {QStringLiteral("maskedInfo"), QStringLiteral("u***@example.com")},
                   {QStringLiteral("resendIntervalSeconds"), S.ResendIntervalSeconds}});
    if (account.AgreementPending)
      return Json({{QStringLiteral("step"), QStringLiteral("agreement")}, {QStringLiteral("challenge"), challenge},
                   {QStringLiteral("agreementUrl"), QStringLiteral("https://example.com/agreement")}});
    // Neither step was needed, so the challenge must not stay behind as a key to later sign-in
    // steps.
    S.Challenges.remove(challenge);
    return Session(account);
  }

  // A path of just sign-in carries the user ID and password. The later steps name the account only
  // by the challenge they were given, so they check the challenge instead of the password.
  TAnswer SignInStep()
  {
    const QString step = Path.value(1);
    if (step.isEmpty()) {
      // An unknown user ID and a wrong password get the same answer, so a client cannot tell them
      // apart.
      TCloudTestAccount* account = S.AccountById(Body.value(u"userId").toString());
      if (!account || account->Password != Body.value(u"password").toString())
        return Error(401, QStringLiteral("invalid_credentials"), QStringLiteral("The user ID or password is wrong."));
      return NextStep(*account, QString());
    }
    if (step == u"identity-provider")
      return Error(501, QStringLiteral("not_available"), QStringLiteral("Not available."));
    // Looked at before the challenge, because an account with an unverified address was never
    // given one; the user ID in the body names it instead.
    if (step == u"verify-email" && Path.value(2) == u"resend")
      return ResendVerifyEmail();
    const QString challenge = Body.value(u"challenge").toString();
    // An unknown or used challenge yields an empty UUID, which finds no account and ends the
    // sign-in with 400.
    TCloudTestAccount* account = S.AccountByUuid(S.Challenges.value(challenge));
    if (!account)
      return Error(400, QStringLiteral("invalid_request"), QStringLiteral("The sign-in has ended; start it again."));
    // Must precede the plain two-factor step, which would otherwise take the resend for an attempt
    // without a code. The challenge remains usable after it.
    if (step == u"two-factor" && Path.value(2) == u"resend")
      return Json({{QStringLiteral("resendIntervalSeconds"), S.ResendIntervalSeconds}});
    if (step == u"two-factor") {
      // A wrong code leaves the challenge in place, so the client can try again with the same one.
      if (Body.value(u"code").toString() != account->TwoFactorCode)
        return Error(401, QStringLiteral("wrong_code"), QStringLiteral("The verification code is wrong."));
      // Used up by the right code; NextStep makes a new one if the agreement is still open.
      S.Challenges.remove(challenge);
      return NextStep(*account, QStringLiteral("two_factor"));
    }
    if (step == u"agreement") {
      // The challenge ends whichever way the user decides. A body without accept reads as false
      // and so declines.
      S.Challenges.remove(challenge);
      if (!Body.value(u"accept").toBool())
        return Json({{QStringLiteral("step"), QStringLiteral("declined")}});
      // Remembered in the account, so its next sign-in does not ask again. Declining leaves it
      // pending.
      account->AgreementPending = false;
      return Session(*account);
    }
    return Error(404, QStringLiteral("not_found"), QStringLiteral("No such call."));
  }

  TAnswer ResendVerifyEmail()
  {
    TCloudTestAccount* account = S.AccountById(Body.value(u"userId").toString());
    if (!account)
      return Error(404, QStringLiteral("not_found"), QStringLiteral("No account has this user ID."));
    if (!account->EmailUnverified)
      return Error(400, QStringLiteral("invalid_request"), QStringLiteral("The e-mail address is verified already."));
    // Nothing is sent; the counter is what a test can read back through Account.
    ++account->VerifyEmailsSent;
    return Json({});
  }

  // Ends each session of the user, not just the one whose token came with the call, so other
  // clients of that user get 401 on their next one.
  TAnswer SignOut()
  {
    // erase returns the entry after the removed one, so the loop steps forward itself only when it
    // keeps an entry.
    for (auto session = S.Sessions.begin(); session != S.Sessions.end();)
      session = session.value() == User->UserUuid ? S.Sessions.erase(session) : std::next(session);
    return Json({});
  }

  // Calls about the signed-in user. Tests of a longer path stand before those of its shorter form,
  // as avatar/delete before avatar.
  TAnswer UserCall()
  {
    const QString what = Path.value(1);
    if (what.isEmpty())
      return Json(UserJson(*User));
    if (what == u"quota") {
      int owned = 0;
      // The comparison adds 1 for a project the user owns and 0 for another.
      for (const TCloudTestProject& project : S.Projects)
        owned += project.OwnerUuid == User->UserUuid;
      return Json({{QStringLiteral("plan"), QStringLiteral("Team")},
                   {QStringLiteral("storageUsedBytes"), 1048576},
                   {QStringLiteral("storageQuotaBytes"), 10485760},
                   {QStringLiteral("projectsUsed"), owned},
                   {QStringLiteral("projectsQuota"), S.ProjectQuota},
                   {QStringLiteral("membersPerProjectQuota"), S.MembersPerProjectQuota},
                   {QStringLiteral("usage"), S.Usage.isEmpty() ? S.CountedUsage(*User) : S.Usage}});
    }
    if (what == u"usage-exceed-history" && Path.value(2) == u"read" && Method == u"POST") {
      User->UsageExceedRead = true;
      return Json({});
    }
    if (what == u"personal-profile-settings" && Method == u"POST") {
      // The body is stored as it came, replacing the earlier settings whole rather than merging
      // with them.
      User->ProfileSync = Body;
      return Json({});
    }
    // Checked before the upload below, which would take this call for a picture without data. The
    // revision rises on a delete too, so a picture cached under the old number no longer matches.
    if (what == u"avatar" && Path.value(2) == u"delete") {
      User->AvatarPng.clear();
      return Json({{QStringLiteral("avatarRevision"), ++User->AvatarRevision}});
    }
    if (what == u"avatar" && Method == u"POST") {
      // A missing or empty imagePng leaves the user without an avatar, and reading it then gives
      // 404.
      User->AvatarPng = QByteArray::fromBase64(Body.value(u"imagePng").toString().toLatin1());
      return Json({{QStringLiteral("avatarRevision"), ++User->AvatarRevision}});
    }
    if (what == u"avatar") {
      // With userUuid the call reads another user's picture, without it the signed-in user's. An
      // unknown UUID and a user without a picture both give 404.
      const TCloudTestAccount* whose =
        Query.hasQueryItem(QStringLiteral("userUuid")) ? S.AccountByUuid(Query.queryItemValue(QStringLiteral("userUuid")))
                                                       : User;
      if (!whose || whose->AvatarPng.isEmpty())
        return Error(404, QStringLiteral("not_found"), QStringLiteral("The user has no avatar."));
      return {200, whose->AvatarPng, "image/png"};
    }
    return Error(404, QStringLiteral("not_found"), QStringLiteral("No such call."));
  }

  // The user's rights as a number: 4 for the owner, the stored value for a member, 0 for anyone
  // else. Callers compare it with thresholds: below 2 objects and groups cannot be changed, below
  // 3 the members cannot.
  int RightsIn(const TCloudTestProject& project) const
  {
    if (project.OwnerUuid == User->UserUuid)
      return 4;
    for (const TCloudTestMember& member : project.Members)
      if (member.UserUuid == User->UserUuid)
        return member.Rights;
    return 0;
  }

  // The rights are those of the user who asks, so two members can read different values for the
  // same project.
  QJsonObject ProjectJson(const TCloudTestProject& project) const
  {
    return {{QStringLiteral("projectUuid"), project.ProjectUuid}, {QStringLiteral("name"), project.Name},
            {QStringLiteral("rights"), RightsIn(project)}, {QStringLiteral("ownerUuid"), project.OwnerUuid}};
  }

  // The account's present name and ID win over what was stored with the member. A member without
  // an account keeps the stored ID, has empty names and is shown as not registered.
  QJsonObject MemberJson(const TCloudTestMember& member)
  {
    const TCloudTestAccount* account = S.AccountByUuid(member.UserUuid);
    return {{QStringLiteral("userUuid"), member.UserUuid},
            {QStringLiteral("userId"), account ? account->UserId : member.UserId},
            {QStringLiteral("firstName"), account ? account->FirstName : QString()},
            {QStringLiteral("lastName"), account ? account->LastName : QString()},
            {QStringLiteral("rights"), member.Rights},
            {QStringLiteral("registered"), account != nullptr}};
  }

  // Routes the calls below projects. After the list and the new project, the path's second part
  // names a project the user must have rights in; the third chooses the action.
  TAnswer ProjectCall()
  {
    if (Path.size() == 1 && Method == u"GET") {
      QJsonArray projects;
      for (const TCloudTestProject& project : S.Projects)
        if (RightsIn(project) > 0)
          projects.append(ProjectJson(project));
      return Json({{QStringLiteral("projects"), projects}});
    }
    if (Path.size() == 1)
      return AddProject();
    TCloudTestProject* project = S.ProjectByUuid(Path.value(1));
    // A project the user has no rights in is answered like one that does not exist, so its
    // existence is not told.
    if (!project || RightsIn(*project) == 0)
      return Error(404, QStringLiteral("not_found"), QStringLiteral("No such project."));
    const QString what = Path.value(2);
    if (what == u"quit") {
      // Only the member list is touched: the owner, kept in OwnerUuid, remains the owner.
      project->Members.removeIf([&](const TCloudTestMember& member) { return member.UserUuid == User->UserUuid; });
      return Json({});
    }
    // The project is gone from the list after this call, so nothing may use the pointer
    // afterwards.
    if (what == u"delete")
      return DeleteProject(*project);
    if (what == u"rename")
      return RenameProject(*project);
    if (what == u"candidates")
      return Candidates(*project);
    if (what == u"members")
      return MemberCall(*project);
    // The length check keeps this to the plain list; longer paths under objects are told apart
    // below.
    if (what == u"objects" && Path.size() == 3) {
      QJsonArray objects;
      for (const TCloudTestObject& object : project->Objects)
        objects.append(ObjectJson(object, S.AccountByUuid(project->OwnerUuid)));
      QJsonArray groups;
      for (const TCloudTestGroup& group : project->Groups)
        groups.append(GroupJson(group));
      return Json({{QStringLiteral("objects"), objects}, {QStringLiteral("groups"), groups}});
    }
    if (what == u"groups" && Method == u"POST")
      return GroupCall(*project);
    if (what == u"conflicts")
      return Conflicts(*project);
    // The fourth part is either the word upload or an object's UUID, so the word is tried before
    // the UUID.
    if (what == u"objects" && Path.value(3) == u"upload")
      return Upload(*project);
    if (what == u"objects" && Path.value(4) == u"resolve")
      return Resolve(*project, Path.value(3));
    if (what == u"objects" && Path.value(4) == u"delete" && Method == u"POST")
      return DeleteObject(*project, Path.value(3));
    // One object with its content in base64. When no UUID matches, the code runs on to the final
    // 404.
    if (what == u"objects" && Path.size() == 4)
      for (const TCloudTestObject& object : project->Objects)
        if (object.ObjectUuid == Path.value(3))
          return Json({{QStringLiteral("object"), ObjectJson(object, S.AccountByUuid(project->OwnerUuid))},
                       {QStringLiteral("content"), QString::fromLatin1(object.Content.toBase64())}});
    // Serves both forms: projects/P/activities gives the whole project's,
    // projects/P/objects/O/activities only those of object O. An empty UUID stands for no filter.
    if (what == u"activities" || Path.value(4) == u"activities")
      return Activities(*project, Path.value(4) == u"activities" ? Path.value(3) : QString());
    return Error(404, QStringLiteral("not_found"), QStringLiteral("No such call."));
  }

  // The groups of the project's charts workspaces: new, moves into and out of them, a new name, a
  // delete (the group's objects stay in the project). A member who may only read changes none.
  TAnswer GroupCall(TCloudTestProject& project)
  {
    if (RightsIn(project) < 2)
      return Error(403, QStringLiteral("forbidden"), QStringLiteral("A member who may only read cannot change groups."));
    const QString which = Path.value(3);
    if (Path.size() == 3)
      return AddGroup(project);
    // The word move stands where the other calls have a group's UUID, so it must be tested before
    // the lookup.
    if (which == u"move" && Path.size() == 4)
      return MoveToGroup(project);
    auto group = std::find_if(project.Groups.begin(), project.Groups.end(),
                              [&](const TCloudTestGroup& g) { return g.GroupUuid == which; });
    if (group == project.Groups.end())
      return Error(404, QStringLiteral("not_found"), QStringLiteral("The group is no longer in the project."));
    if (Path.value(4) == u"rename") {
      const QString name = Body.value(u"name").toString();
      // The group's own UUID is passed as the exception. Otherwise renaming "Sales" to "SALES"
      // would be refused, because names are compared without regard to case.
      if (const std::optional<TAnswer> refused = GroupNameRefusal(project, name, group->GroupUuid))
        return *refused;
      group->Name = name;
      return Json({});
    }
    if (Path.value(4) == u"delete") {
      // The group's objects lose only the reference to it. Without this they would go on naming a
      // group the project no longer has.
      for (TCloudTestObject& object : project.Objects)
        if (object.GroupUuid == which)
          object.GroupUuid.clear();
      project.Groups.erase(group);
      return Json({});
    }
    return Error(404, QStringLiteral("not_found"), QStringLiteral("No such call."));
  }

  // No value means the name may be used. The length limit applies to the name as given, not
  // trimmed, and an empty except, as for a new group, leaves no group out of the comparison.
  static std::optional<TAnswer> GroupNameRefusal(const TCloudTestProject& project, const QString& name,
                                                 const QString& except = QString())
  {
    if (name.trimmed().isEmpty() || name.size() > 255)
      return Error(400, QStringLiteral("invalid_request"), QStringLiteral("A group needs a name of 1 to 255 characters."));
    for (const TCloudTestGroup& other : project.Groups)
      if (other.GroupUuid != except && other.Name.compare(name, Qt::CaseInsensitive) == 0)
        return Error(409, QStringLiteral("name_taken"),
                     QStringLiteral("The project already has a group named \"%1\".").arg(name));
    return std::nullopt;
  }

  TAnswer AddGroup(TCloudTestProject& project)
  {
    const QString name = Body.value(u"name").toString();
    if (Body.value(u"kind").toString() != u"chartsWorkspace")
      return Error(400, QStringLiteral("invalid_request"), QStringLiteral("Groups hold charts workspaces only."));
    if (const std::optional<TAnswer> refused = GroupNameRefusal(project, name))
      return *refused;
    project.Groups.append({NewUuid(), name});
    return Json({{QStringLiteral("group"), GroupJson(project.Groups.last())}});
  }

  // Every object named goes, or none does.
  TAnswer MoveToGroup(TCloudTestProject& project)
  {
    // An empty target takes the objects out of their groups, so only a non-empty one has to exist.
    const QString target = Body.value(u"groupUuid").toString();
    if (!target.isEmpty() && std::none_of(project.Groups.begin(), project.Groups.end(),
                                          [&](const TCloudTestGroup& g) { return g.GroupUuid == target; }))
      return Error(404, QStringLiteral("not_found"), QStringLiteral("The group is no longer in the project."));
    // The objects are gathered first and changed afterwards. With three UUIDs of which the last is
    // unknown, the call ends in 404 and the first two keep their groups. The pointers hold because
    // Objects is not resized in between.
    QList<TCloudTestObject*> moved;
    for (const QJsonValue value : Body.value(u"objectUuids").toArray()) {
      auto object = std::find_if(project.Objects.begin(), project.Objects.end(),
                                 [&](const TCloudTestObject& o) { return o.ObjectUuid == value.toString(); });
      if (object == project.Objects.end())
        return Error(404, QStringLiteral("not_found"), QStringLiteral("The object is no longer in the project."));
      moved.append(&*object);
    }
    for (TCloudTestObject* object : moved)
      object->GroupUuid = target;
    return Json({});
  }

  TAnswer AddProject()
  {
    const QString name = Body.value(u"name").toString();
    if (name.trimmed().isEmpty() || name.size() > 255)
      return Error(400, QStringLiteral("invalid_request"), QStringLiteral("A project needs a name of 1 to 255 characters."));
    int owned = 0;
    for (const TCloudTestProject& project : S.Projects)
      owned += project.OwnerUuid == User->UserUuid;
    // Only owned projects count, not joined ones. With a quota of 2, a user who owns 2 is refused
    // a third.
    if (S.ProjectQuota >= 0 && owned >= S.ProjectQuota)
      return Error(403, QStringLiteral("quota_exceeded"),
                   QStringLiteral("The plan allows %1 projects.").arg(S.ProjectQuota));
    S.Projects.append({NewUuid(), name, User->UserUuid, {}, {}, {}});
    return Json({{QStringLiteral("project"), ProjectJson(S.Projects.last())}});
  }

  TAnswer DeleteProject(const TCloudTestProject& project)
  {
    if (project.OwnerUuid != User->UserUuid)
      return Error(403, QStringLiteral("forbidden"), QStringLiteral("Only the project's owner may delete it."));
    // Copied, because project refers to an element of the very list that removeIf rearranges while
    // it still compares.
    const QString uuid = project.ProjectUuid;
    S.Projects.removeIf([&uuid](const TCloudTestProject& candidate) { return candidate.ProjectUuid == uuid; });
    return Json({});
  }

  TAnswer RenameProject(TCloudTestProject& project)
  {
    // Tested by ownership and not by RightsIn, so that a member cannot rename the project,
    // whatever rights are stored.
    if (project.OwnerUuid != User->UserUuid)
      return Error(403, QStringLiteral("forbidden"), QStringLiteral("Only the project's owner may rename it."));
    const QString name = Body.value(u"name").toString();
    if (name.trimmed().isEmpty() || name.size() > 255)
      return Error(400, QStringLiteral("invalid_request"), QStringLiteral("A project needs a name of 1 to 255 characters."));
    project.Name = name;
    return Json({});
  }

  // The accounts that could still be invited, in the order they were added: neither the owner nor
  // a present member. A missing limit reads as 0 and gives an empty list.
  TAnswer Candidates(const TCloudTestProject& project)
  {
    const int limit = Query.queryItemValue(QStringLiteral("limit")).toInt();
    QJsonArray candidates;
    for (const TCloudTestAccount& account : S.Accounts) {
      const bool member = account.UserUuid == project.OwnerUuid ||
                          std::any_of(project.Members.begin(), project.Members.end(),
                                      [&](const TCloudTestMember& m) { return m.UserUuid == account.UserUuid; });
      if (member || candidates.size() >= limit)
        continue;
      candidates.append(QJsonObject{{QStringLiteral("userUuid"), account.UserUuid},
                                    {QStringLiteral("userId"), account.UserId},
                                    {QStringLiteral("firstName"), account.FirstName},
                                    {QStringLiteral("lastName"), account.LastName}});
    }
    return Json({{QStringLiteral("candidates"), candidates}});
  }

  TAnswer MemberCall(TCloudTestProject& project)
  {
    const QString what = Path.value(3);
    if (what.isEmpty()) {
      QJsonArray members;
      // The owner is not kept in Members, so a row with rights 4 is made up for the start of the
      // list.
      if (const TCloudTestAccount* owner = S.AccountByUuid(project.OwnerUuid))
        members.append(MemberJson({owner->UserUuid, owner->UserId, 4, true}));
      for (const TCloudTestMember& member : project.Members)
        members.append(MemberJson(member));
      return Json({{QStringLiteral("members"), members}});
    }
    // Stands after the listing, which anyone with rights in the project may read.
    if (RightsIn(project) < 3)
      return Error(403, QStringLiteral("forbidden"), QStringLiteral("Only managers change the members."));
    // Decided before the first entry is added, so a refused call leaves the member list as it was.
    if (what == u"add")
      if (const std::optional<TAnswer> refusal = MemberQuotaRefusal(project))
        return *refusal;
    // One result per entry, in the order sent. An entry that fails does not stop the others, and
    // the call as a whole still answers 200.
    QJsonArray results;
    if (what == u"add")
      for (const QJsonValue entry : Body.value(u"entries").toArray())
        results.append(AddMember(project, entry.toObject()));
    else if (what == u"update")
      for (const QJsonValue entry : Body.value(u"entries").toArray())
        results.append(UpdateMember(project, entry.toObject()));
    else if (what == u"remove")
      for (const QJsonValue uuid : Body.value(u"userUuids").toArray())
        results.append(RemoveMember(project, uuid.toString()));
    else
      return Error(404, QStringLiteral("not_found"), QStringLiteral("No such call."));
    return Json({{QStringLiteral("results"), results}});
  }

  // An add that would take the project past the plan's members is refused whole.
  std::optional<TAnswer> MemberQuotaRefusal(const TCloudTestProject& project) const
  {
    const qsizetype adding = Body.value(u"entries").toArray().size();
    // The owner does not count. With a quota of 3 and 2 members, adding one gives 3 and passes,
    // adding two gives 4 and is refused. Each entry sent counts, even one whose ID would then be
    // refused.
    if (S.MembersPerProjectQuota < 0 || project.Members.size() + adding <= S.MembersPerProjectQuota)
      return std::nullopt;
    return Error(403, QStringLiteral("quota_exceeded"),
                 QStringLiteral("The plan allows %1 members per project.").arg(S.MembersPerProjectQuota));
  }

  QJsonObject AddMember(TCloudTestProject& project, const QJsonObject& entry)
  {
    const QString userId = entry.value(u"userId").toString();
    if (S.RefusedMemberIds.contains(userId, Qt::CaseInsensitive))
      return {{QStringLiteral("ok"), false}, {QStringLiteral("userId"), userId},
              {QStringLiteral("error"), ErrorObject(QStringLiteral("forbidden"), QStringLiteral("%1 may not join.").arg(userId))}};
    const TCloudTestAccount* account = S.AccountById(userId);
    // An ID without an account gets a UUID of its own and is marked as not registered, so the
    // member can still be updated and removed by UUID.
    TCloudTestMember member{account ? account->UserUuid : NewUuid(), userId, entry.value(u"rights").toInt(),
                            account != nullptr};
    project.Members.append(member);
    return {{QStringLiteral("ok"), true}, {QStringLiteral("userId"), userId}, {QStringLiteral("member"), MemberJson(member)}};
  }

  // A member on the refused list is skipped like a missing one, so both cases report not_found.
  QJsonObject UpdateMember(TCloudTestProject& project, const QJsonObject& entry)
  {
    const QString uuid = entry.value(u"userUuid").toString();
    for (TCloudTestMember& member : project.Members)
      if (member.UserUuid == uuid && !S.RefusedMemberIds.contains(member.UserId, Qt::CaseInsensitive)) {
        member.Rights = entry.value(u"rights").toInt();
        return {{QStringLiteral("ok"), true}, {QStringLiteral("userUuid"), uuid}, {QStringLiteral("rights"), member.Rights}};
      }
    return {{QStringLiteral("ok"), false}, {QStringLiteral("userUuid"), uuid},
            {QStringLiteral("error"), ErrorObject(QStringLiteral("not_found"), QStringLiteral("No such member."))}};
  }

  QJsonObject RemoveMember(TCloudTestProject& project, const QString& uuid)
  {
    const auto refused = [&](const TCloudTestMember& member) {
      return S.RefusedMemberIds.contains(member.UserId, Qt::CaseInsensitive);
    };
    // The refusal is part of the condition: a refused member is not removed and the count stays 0,
    // which gives the same error as an unknown UUID.
    const qsizetype removed = project.Members.removeIf(
      [&](const TCloudTestMember& member) { return member.UserUuid == uuid && !refused(member); });
    if (removed == 0)
      return {{QStringLiteral("ok"), false}, {QStringLiteral("userUuid"), uuid},
              {QStringLiteral("error"), ErrorObject(QStringLiteral("not_found"), QStringLiteral("No such member."))}};
    return {{QStringLiteral("ok"), true}, {QStringLiteral("userUuid"), uuid}};
  }

  // The objects asked for whose revision on the service is not the one the client's copy was made from.
  TAnswer Conflicts(const TCloudTestProject& project)
  {
    // The two lists pair up by position: the second objectUuid goes with the second localRevision.
    // A missing revision reads as 0. Objects no longer in the project are passed over, not
    // reported as conflicts.
    const QStringList uuids = Query.allQueryItemValues(QStringLiteral("objectUuid"));
    const QStringList revisions = Query.allQueryItemValues(QStringLiteral("localRevision"));
    const TCloudTestAccount* owner = S.AccountByUuid(project.OwnerUuid);
    QJsonArray conflicts;
    for (qsizetype i = 0; i < uuids.size(); ++i)
      for (const TCloudTestObject& object : project.Objects)
        if (object.ObjectUuid == uuids[i] && object.Revision != revisions.value(i).toInt())
          conflicts.append(QJsonObject{{QStringLiteral("objectUuid"), object.ObjectUuid},
                                       {QStringLiteral("name"), object.Name},
                                       {QStringLiteral("serverRevision"), object.Revision},
                                       {QStringLiteral("updatedAt"), ObjectsUpdatedAt},
                                       {QStringLiteral("updatedBy"), owner ? owner->UserId : QString()},
                                       {QStringLiteral("updatedByUuid"), project.OwnerUuid}});
    return Json({{QStringLiteral("conflicts"), conflicts}});
  }

  // Changes of the project's objects; a member who may only read changes none.
  TAnswer Upload(TCloudTestProject& project)
  {
    if (RightsIn(project) < 2)
      return Error(403, QStringLiteral("forbidden"), QStringLiteral("A member who may only read cannot change objects."));
    // Changes are applied one by one and not undone when a later one fails. The client matches the
    // results to its changes by position, so each change adds exactly one.
    QJsonArray results;
    for (const QJsonValue value : Body.value(u"changes").toArray()) {
      const QJsonObject change = value.toObject();
      const QString uuid = change.value(u"objectUuid").toString();
      const QByteArray content = QByteArray::fromBase64(change.value(u"content").toString().toLatin1());
      auto object = std::find_if(project.Objects.begin(), project.Objects.end(),
                                 [&](const TCloudTestObject& o) { return o.ObjectUuid == uuid; });
      // An empty UUID asks for a new object, which starts at revision 1. The iterator found above
      // is not used in this branch, where the append may move the list's elements.
      if (uuid.isEmpty()) {
        project.Objects.append({NewUuid(), change.value(u"kind").toString(), change.value(u"name").toString(), 1, content});
        S.NoteUpload(project, *User, project.Objects.last());
        results.append(QJsonObject{{QStringLiteral("ok"), true},
                                   {QStringLiteral("objectUuid"), project.Objects.last().ObjectUuid},
                                   {QStringLiteral("revision"), 1}});
      } else if (object == project.Objects.end()) {
        results.append(QJsonObject{
          {QStringLiteral("ok"), false}, {QStringLiteral("objectUuid"), uuid},
          {QStringLiteral("error"), ErrorObject(QStringLiteral("not_found"), QStringLiteral("The object is no longer in the project."))}});
      } else if (object->Revision != change.value(u"baseRevision").toInt()) {
        results.append(QJsonObject{
          {QStringLiteral("ok"), false}, {QStringLiteral("objectUuid"), uuid},
          {QStringLiteral("error"), ErrorObject(QStringLiteral("conflict"), QStringLiteral("The object changed on the service."))}});
      } else {
        // A change without content renames the object and keeps its content.
        if (change.contains(u"content"))
          object->Content = content;
        // A missing or empty name keeps the present one, so a change may carry content alone.
        if (const QString name = change.value(u"name").toString(); !name.isEmpty())
          object->Name = name;
        // Copies made from the earlier revision are out of date from here on: a change based on 3
        // takes the object to 4, and a second change based on 3 is then answered with conflict.
        ++object->Revision;
        S.NoteUpload(project, *User, *object);
        results.append(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("objectUuid"), uuid},
                                   {QStringLiteral("revision"), object->Revision}});
      }
    }
    return Json({{QStringLiteral("results"), results}});
  }

  // A conflict's resolution: the server's copy stays, the local one goes over it when its base is
  // the server's revision, or becomes a new object of the new name.
  TAnswer Resolve(TCloudTestProject& project, const QString& uuid)
  {
    const TCloudTestAccount* owner = S.AccountByUuid(project.OwnerUuid);
    auto object = std::find_if(project.Objects.begin(), project.Objects.end(),
                               [&](const TCloudTestObject& o) { return o.ObjectUuid == uuid; });
    if (object == project.Objects.end())
      return Error(404, QStringLiteral("not_found"), QStringLiteral("The object is no longer in the project."));
    const QString keep = Body.value(u"keep").toString();
    const QByteArray content = QByteArray::fromBase64(Body.value(u"content").toString().toLatin1());
    // Nothing changes on the service; the client gets the object's present state to take over.
    if (keep == u"server")
      return Json({{QStringLiteral("object"), ObjectJson(*object, owner)}});
    if (keep == u"local") {
      // The object may have changed again since the conflict was shown. The local copy then must
      // not go over a revision the user has not seen, so the client has to resolve anew.
      if (object->Revision != Body.value(u"baseRevision").toInt())
        return Error(409, QStringLiteral("conflict"), QStringLiteral("The object changed on the service."));
      if (Body.contains(u"content"))
        object->Content = content;
      // The present name is the default, so a body without a name keeps it.
      object->Name = Body.value(u"name").toString(object->Name);
      ++object->Revision;
      return Json({{QStringLiteral("object"), ObjectJson(*object, owner)}});
    }
    const QString name = Body.value(u"newName").toString();
    // Catches both an unknown choice and a "both" without a usable name, before the list is
    // touched.
    if (keep != u"both" || name.trimmed().isEmpty())
      return Error(400, QStringLiteral("invalid_request"), QStringLiteral("Keep server, local or both with a new name."));
    // Built before the append, which may move the list's elements and leave the iterator object
    // pointing nowhere.
    const QJsonObject kept = ObjectJson(*object, owner);
    // Without content in the body the new object copies the service's. The argument is complete
    // before the append begins, so reading through the iterator is still fine here.
    project.Objects.append({NewUuid(), object->Kind, name, 1, Body.contains(u"content") ? content : object->Content});
    return Json({{QStringLiteral("object"), kept}, {QStringLiteral("newObject"), ObjectJson(project.Objects.last(), owner)}});
  }

  // An object leaves the project when the client's copy was made from the service's revision; a
  // member who may only read cannot remove it.
  TAnswer DeleteObject(TCloudTestProject& project, const QString& uuid)
  {
    if (RightsIn(project) < 2)
      return Error(403, QStringLiteral("forbidden"),
                   QStringLiteral("A member who may only read cannot delete objects."));
    auto object = std::find_if(project.Objects.begin(), project.Objects.end(),
                               [&](const TCloudTestObject& o) { return o.ObjectUuid == uuid; });
    if (object == project.Objects.end())
      return Error(404, QStringLiteral("not_found"), QStringLiteral("The object is no longer in the project."));
    // A body without baseRevision reads as 0 and so cannot remove an object at revision 1 or
    // later. The message needs the object's name, so it is made while the object is still there.
    if (object->Revision != Body.value(u"baseRevision").toInt())
      return Error(409, QStringLiteral("conflict"),
                   QStringLiteral("\"%1\" changed on the service since it was read.").arg(object->Name));
    project.Objects.erase(object);
    return Json({});
  }

  TAnswer Terms() const
  {
    if (S.TermsDocument.isEmpty())
      return Error(404, QStringLiteral("not_found"), QStringLiteral("The service has no terms of service."));
    return {200, S.TermsDocument, "application/rtf"};
  }

  // A language without templates of its own gets a single built-in one. Its [u] and [o] are the
  // names of the tags that NoteUpload puts into an activity.
  TAnswer ActivityTemplates()
  {
    const QString language = Query.queryItemValue(QStringLiteral("language"));
    if (S.ActivityTemplates.contains(language))
      return Json({{QStringLiteral("templates"), S.ActivityTemplates.value(language)}});
    return Json({{QStringLiteral("templates"),
                  QJsonArray{QJsonObject{{QStringLiteral("templateId"), QStringLiteral("object-updated")},
                                         {QStringLiteral("content"), QStringLiteral("[u] updated [o]")}}}}});
  }

  // The changes of the projects the user is a member of after the sequence number asked for.
  TAnswer ActivityChanges()
  {
    // With five changes recorded, after=3 returns numbers 4 and 5 together with sequence 5. A
    // negative number returns no changes but still the newest sequence, which gives a client its
    // starting point.
    const qint64 after = Query.queryItemValue(QStringLiteral("after")).toLongLong();
    QJsonArray changes;
    for (const QJsonObject& change : S.ActivityChanges) {
      const TCloudTestProject* project = S.ProjectByUuid(change.value(u"projectUuid").toString());
      // A change of a project since removed finds no project and is left out, as are those of
      // projects the user does not belong to.
      if (after >= 0 && change.value(u"sequence").toInteger() > after && project && IsMember(*project))
        changes.append(change);
    }
    return Json({{QStringLiteral("sequence"), qint64(S.ActivityChanges.size())}, {QStringLiteral("changes"), changes}});
  }

  // Asks about membership alone, so a member stored with rights 0 counts here although RightsIn
  // would shut them out.
  bool IsMember(const TCloudTestProject& project) const
  {
    if (project.OwnerUuid == User->UserUuid)
      return true;
    return std::any_of(project.Members.begin(), project.Members.end(),
                       [&](const TCloudTestMember& member) { return member.UserUuid == User->UserUuid; });
  }

  // One page of a project's activities, newest first, optionally of a single object. The project's
  // list has to be in that order already; it is not sorted here.
  TAnswer Activities(const TCloudTestProject& project, const QString& objectUuid)
  {
    // At least 1 and at most 200 per page; a missing limit reads as 0 and becomes 1.
    const int limit = std::clamp(Query.queryItemValue(QStringLiteral("limit")).toInt(), 1, 200);
    const bool before = Query.hasQueryItem(QStringLiteral("before"));
    const bool after = Query.hasQueryItem(QStringLiteral("after"));
    // One stamp serves both directions, so a request is expected to carry either before or after.
    const qint64 stamp = Query.queryItemValue(before ? QStringLiteral("before") : QStringLiteral("after")).toLongLong();
    QJsonArray page;
    bool more = false;
    for (const QJsonObject& activity : project.Activities) {
      if (!objectUuid.isEmpty() && activity.value(u"objectUuid").toString() != objectUuid)
        continue;
      const qint64 time = activity.value(u"time").toInteger();
      // Both bounds leave out the activity at the stamp itself, so a client can pass the time of
      // its last entry without getting it twice. A negative before sets no bound and gives the
      // newest page.
      if ((before && stamp >= 0 && time >= stamp) || (after && time <= stamp))
        continue;
      // Reached only when a further match turns up after the page is full. With a limit of 2, two
      // matches leave more false, while a third sets it.
      if (page.size() == limit) {
        more = true;
        break;
      }
      page.append(activity);
    }
    return Json({{QStringLiteral("activities"), page}, {QStringLiteral("noMore"), !more}});
  }

  // A reference to the shared state, not a copy: what a handler changes is seen by the next
  // request and by the tests.
  TCloudTestService::TState& S;
  QString Method;
  // The parts after the API prefix: /projects/P/rename arrives as projects, P, rename.
  QStringList Path;
  QUrlQuery Query;
  QJsonObject Body;
  TCloudTestAccount* User = nullptr;
};

} // namespace

// Leaves the reading of requests to QAbstractHttpServer and writes the replies to the socket
// itself, which is what lets it send broken, late or missing ones. It lives on the service's
// thread, and its sockets are used there.
class TCloudTestService::TServer : public QAbstractHttpServer {
public:
  explicit TServer(std::shared_ptr<TState> state) : FState(std::move(state)) {}

protected:
  // Returns true on each path, also for a request left unanswered for now: false would tell the
  // base class that nobody took it and send it to missingHandler.
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override
  {
    const QString method = request.method() == QHttpServerRequest::Method::Get ? QStringLiteral("GET")
                                                                                 : QStringLiteral("POST");
    QString path = request.url().path();
    if (!path.startsWith(u"/api/v1/")) {
      Write(socket, Error(404, QStringLiteral("not_found"), QStringLiteral("No such call.")));
      return true;
    }
    // Cuts the prefix but keeps the slash, so /api/v1/projects becomes /projects. Faults and holds
    // are compared with this form, without the query.
    path = path.mid(7);
    const QByteArray authorization = request.value("authorization");
    // An authorization of another kind leaves the token empty, so the request counts as not signed
    // in.
    const QString token = authorization.startsWith("Bearer ") ? QString::fromLatin1(authorization.mid(7)) : QString();
    // Held from the log entry until the answer is worked out, so a test's change falls wholly
    // before or after a request and not into the middle of it.
    QMutexLocker lock(&FState->Lock);
    FState->Requests.append({method, path, !token.isEmpty(), request.body()});
    // Faults go before holds. A call with both waiting uses up a fault first and leaves the hold
    // for a later request.
    if (const std::optional<TCloudFault> fault = TakeFault(method, path)) {
      lock.unlock();
      Misbehave(socket, *fault);
      return true;
    }
    const QJsonObject body = QJsonDocument::fromJson(request.body()).object();
    // Three outcomes: no value means the call goes on as usual, false keeps the request to be
    // worked out on release, true works it out now and keeps the finished reply.
    const std::optional<bool> hold = TakeHold(method, path);
    if (hold && !*hold) {
      FState->Held.append({socket, method, path, QUrlQuery(request.url()), body, token});
      return true;
    }
    const QByteArray reply = Bytes(TRequestHandler(*FState, method, path.mid(1).split(u'/', Qt::SkipEmptyParts),
                                                   QUrlQuery(request.url()), body, token)
                                     .Handle());
    if (hold) {
      FState->Held.append({socket, method, path, QUrlQuery(request.url()), body, token, reply});
      return true;
    }
    if (const int stall = FState->StallMilliseconds; stall > 0) {
      // The timer belongs to the server and dies with it. The socket can go while the answer
      // waits, so it is held through a QPointer and tested before writing.
      QTimer::singleShot(stall, this, [socket = QPointer(socket), reply] {
        if (socket)
          socket->write(reply);
      });
      return true;
    }
    // The reply is a finished copy by now, so the write needs nothing from the state and the tests
    // need not wait for it.
    lock.unlock();
    socket->write(reply);
    return true;
  }

public:
  // Answers the held requests as the service stands now, on the service's thread.
  void AnswerHeld()
  {
    QMutexLocker lock(&FState->Lock);
    // Takes the whole list and leaves an empty one, so a request is answered once and later ones
    // start a new list.
    const QList<TState::THeld> held = std::exchange(FState->Held, {});
    for (const TState::THeld& request : held) {
      // A reply made on arrival includes its head and so is not empty, which makes emptiness a
      // usable mark. The others are handled now with their token looked up anew: a session that
      // ended while the request waited gives 401.
      const QByteArray reply =
        !request.Reply.isEmpty() ? request.Reply
                                 : Bytes(TRequestHandler(*FState, request.Method,
                                                         request.Path.mid(1).split(u'/', Qt::SkipEmptyParts),
                                                         request.Query, request.Body, request.Token)
                                           .Handle());
      if (request.Socket)
        request.Socket->write(reply);
    }
  }

protected:

  void missingHandler(const QHttpServerRequest&, QTcpSocket* socket) override
  {
    Write(socket, Error(404, QStringLiteral("not_found"), QStringLiteral("No such call.")));
  }

private:
  // The fault waiting for exactly this call, counted down; the first one set goes first.
  std::optional<TCloudFault> TakeFault(const QString& method, const QString& path)
  {
    for (qsizetype i = 0; i < FState->Faults.size(); ++i) {
      TCloudTestFault& waiting = FState->Faults[i];
      if (waiting.Method != method || waiting.Path != path)
        continue;
      // Copied before the count, because removing the entry ends the reference waiting.
      const TCloudFault fault = waiting.Fault;
      // An entry with count 2 serves two requests: the first leaves 1, the second brings it to 0
      // and removes it.
      if (--waiting.Count <= 0)
        FState->Faults.removeAt(i);
      return fault;
    }
    return std::nullopt;
  }

  // Whether the call is held, and then whether its answer is made on arrival; counted down.
  std::optional<bool> TakeHold(const QString& method, const QString& path)
  {
    // Works as TakeFault does, with an exact match of method and path and the first entry set
    // going first.
    for (qsizetype i = 0; i < FState->Holds.size(); ++i) {
      TState::THold& hold = FState->Holds[i];
      if (hold.Method != method || hold.Path != path)
        continue;
      const bool onArrival = hold.AnsweredOnArrival;
      if (--hold.Count <= 0)
        FState->Holds.removeAt(i);
      return onArrival;
    }
    return std::nullopt;
  }

  static QByteArray Bytes(const TAnswer& answer)
  {
    return Head(answer.Status, answer.ContentType, answer.Body.size()) + answer.Body;
  }

  static void Write(QTcpSocket* socket, const TAnswer& answer) { socket->write(Bytes(answer)); }

  // Plays one failure on the socket. It runs without the state's lock and must not read the state.
  static void Misbehave(QTcpSocket* socket, TCloudFault fault)
  {
    switch (fault) {
    case TCloudFault::ServerError:
      Write(socket, Error(500, QStringLiteral("internal"), QStringLiteral("The project store is not reachable.")));
      break;
    case TCloudFault::QuotaExceeded:
      Write(socket, Error(403, QStringLiteral("quota_exceeded"), QStringLiteral("The plan's storage is used up.")));
      break;
    case TCloudFault::Malformed:
      // JSON that breaks off, under a correct Content-Length: the transfer succeeds and the
      // failure appears only when the client parses the body.
      Write(socket, {200, "{\"projects\": [ {\"name\": "});
      break;
    case TCloudFault::Oversized:
      // Well-formed JSON with 5242880 characters of padding, so only its size can be the reason to
      // reject it.
      Write(socket, {200, "{\"padding\": \"" + QByteArray(5 * 1024 * 1024, 'x') + "\"}"});
      break;
    case TCloudFault::NoAnswer:
      // The request stays unanswered; the socket goes when the client gives up.
      break;
    case TCloudFault::Dropped:
      // Promises 4096 bytes but sends 14 of them, then closes, so the client sees the connection
      // end inside the body.
      socket->write(Head(200, "application/json", 4096) + "{\"projects\": [");
      socket->flush();
      socket->disconnectFromHost();
      break;
    }
  }

  // Shared with the TCloudTestService that made the server, so both work on one state.
  std::shared_ptr<TState> FState;
};

TCloudTestService::TCloudTestService(bool tls) : FState(std::make_shared<TState>()), FTls(tls)
{
  // Made here, before the thread starts, so that a failing openssl throws to the test that asked
  // for TLS and leaves no running thread behind.
  if (tls)
    (void)CloudTestCertificates();
  FThread.start();
  // The server is made, and listens, on the service's thread.
  RunOnThreadAndWait(FThread, [this] {
    // A QObject belongs to the thread that creates it. Made on the caller's thread, the server
    // would have its events and timers handled there.
    FServer = new TServer(FState);
    if (FTls) {
      const TCloudTestCertificates& certificates = CloudTestCertificates();
      FServer->sslSetup(QSslCertificate(certificates.ServerCertificatePem),
                        QSslKey(certificates.ServerKeyPem, QSsl::Ec));
    }
    // Port 0 lets the system choose a free port, so several services can run side by side; listen
    // returns the one chosen.
    FPort = FServer->listen(QHostAddress::LocalHost, 0);
  });
}

TCloudTestService::~TCloudTestService()
{
  // The server goes on its own thread, as it came.
  RunOnThreadAndWait(FThread, [this] { delete FServer; });
  // The server was deleted while the thread still ran its event loop. The thread is waited for
  // because a QThread destroyed while running aborts the program.
  FThread.quit();
  FThread.wait();
}

// Holds only the scheme, host and port; clients add the API path. The port is known once the
// constructor has returned.
QString TCloudTestService::Address() const
{
  return QStringLiteral("%1://127.0.0.1:%2").arg(FTls ? QStringLiteral("https") : QStringLiteral("http")).arg(FPort);
}

// Gives the account a new UUID over any the caller set, and returns a copy with it. What the
// service changes later is seen through Account, not in that copy.
TCloudTestAccount TCloudTestService::AddAccount(TCloudTestAccount account)
{
  QMutexLocker lock(&FState->Lock);
  account.UserUuid = NewUuid();
  FState->Accounts.append(account);
  return account;
}

// A copy made under the lock, so a test can look at it while the service goes on. An unknown user
// ID gives a default-made account.
TCloudTestAccount TCloudTestService::Account(const QString& userId) const
{
  QMutexLocker lock(&FState->Lock);
  const TCloudTestAccount* account = FState->AccountById(userId);
  return account ? *account : TCloudTestAccount{};
}

// Puts the project in place without the quota and name checks of the service's own call. An owner
// ID without an account leaves the owner's UUID empty.
QString TCloudTestService::AddProject(const QString& ownerUserId, const QString& name)
{
  QMutexLocker lock(&FState->Lock);
  const TCloudTestAccount* owner = FState->AccountById(ownerUserId);
  FState->Projects.append({NewUuid(), name, owner ? owner->UserUuid : QString(), {}, {}, {}});
  return FState->Projects.last().ProjectUuid;
}

void TCloudTestService::SetTermsDocument(const QByteArray& rtf)
{
  QMutexLocker lock(&FState->Lock);
  FState->TermsDocument = rtf;
}

void TCloudTestService::SetActivityTemplates(const QString& language, const QJsonArray& templates)
{
  QMutexLocker lock(&FState->Lock);
  FState->ActivityTemplates.insert(language, templates);
}

// Puts the activity first in the project, so activities have to be added from oldest to newest for
// paging to work. It also records a change with the next sequence number, which clients watching
// activity-changes receive. An unknown project changes neither list.
void TCloudTestService::AddActivity(const QString& projectUuid, const QJsonObject& activity,
                                    const TCloudTestActivityChange& change)
{
  QMutexLocker lock(&FState->Lock);
  TCloudTestProject* project = FState->ProjectByUuid(projectUuid);
  if (!project)
    return;
  project->Activities.prepend(activity);
  FState->ActivityChanges.append(QJsonObject{{QStringLiteral("sequence"), qint64(FState->ActivityChanges.size() + 1)},
                                             {QStringLiteral("projectUuid"), projectUuid},
                                             {QStringLiteral("objectUuid"), activity.value(u"objectUuid").toString()},
                                             {QStringLiteral("objectKind"), change.ObjectKind},
                                             {QStringLiteral("projectChanged"), change.ProjectChanged},
                                             {QStringLiteral("membersChanged"), change.MembersChanged}});
}

void TCloudTestService::AddUploadActivities(const QString& templateId)
{
  QMutexLocker lock(&FState->Lock);
  FState->UploadActivityTemplate = templateId;
}

// Replaces the project's list and records no change, so a watching client hears nothing of it. The
// order is taken on trust from the caller: paging and NoteUpload both expect newest first.
void TCloudTestService::SetActivities(const QString& projectUuid, const QList<QJsonObject>& newestFirst)
{
  QMutexLocker lock(&FState->Lock);
  if (TCloudTestProject* project = FState->ProjectByUuid(projectUuid))
    project->Activities = newestFirst;
}

// Goes past the member quota and the refused IDs, which bind only the calls that come in over
// HTTP.
void TCloudTestService::AddMember(const QString& projectUuid, const TCloudTestMember& member)
{
  QMutexLocker lock(&FState->Lock);
  if (TCloudTestProject* project = FState->ProjectByUuid(projectUuid))
    project->Members.append(member);
}

// The object gets a new UUID over the given one; AddObjectAs is for a test that needs to choose
// it.
QString TCloudTestService::AddObject(const QString& projectUuid, TCloudTestObject object)
{
  QMutexLocker lock(&FState->Lock);
  object.ObjectUuid = NewUuid();
  if (TCloudTestProject* project = FState->ProjectByUuid(projectUuid))
    project->Objects.append(object);
  return object.ObjectUuid;
}

// Keeps the given UUID, so the same object can be put back after a removal or placed in a second
// project.
void TCloudTestService::AddObjectAs(const QString& projectUuid, const TCloudTestObject& object)
{
  QMutexLocker lock(&FState->Lock);
  if (TCloudTestProject* project = FState->ProjectByUuid(projectUuid))
    project->Objects.append(object);
}

// Plays a change by someone else: the revision rises, so uploads and deletes based on the earlier
// one end in a conflict. No activity is recorded for it.
void TCloudTestService::ChangeObject(const QString& projectUuid, const QString& objectUuid, const QByteArray& content)
{
  QMutexLocker lock(&FState->Lock);
  if (TCloudTestProject* project = FState->ProjectByUuid(projectUuid))
    for (TCloudTestObject& object : project->Objects)
      if (object.ObjectUuid == objectUuid) {
        object.Content = content;
        ++object.Revision;
      }
}

// Listed objects move into the new group even from another one, and UUIDs not in the project are
// passed over. An unknown project returns an empty string.
QString TCloudTestService::AddGroup(const QString& projectUuid, const QString& name, const QStringList& objectUuids)
{
  QMutexLocker lock(&FState->Lock);
  TCloudTestProject* project = FState->ProjectByUuid(projectUuid);
  if (!project)
    return QString();
  project->Groups.append({NewUuid(), name});
  for (TCloudTestObject& object : project->Objects)
    if (objectUuids.contains(object.ObjectUuid))
      object.GroupUuid = project->Groups.last().GroupUuid;
  return project->Groups.last().GroupUuid;
}

// Removes the project without asking who owns it, so clients still showing it get not_found on
// their next call.
void TCloudTestService::RemoveProject(const QString& projectUuid)
{
  QMutexLocker lock(&FState->Lock);
  FState->Projects.removeIf([&](const TCloudTestProject& project) { return project.ProjectUuid == projectUuid; });
}

// Clears the references as the service's own delete does, so no object is left naming a missing
// group.
void TCloudTestService::RemoveGroup(const QString& projectUuid, const QString& groupUuid)
{
  QMutexLocker lock(&FState->Lock);
  TCloudTestProject* project = FState->ProjectByUuid(projectUuid);
  if (!project)
    return;
  project->Groups.removeIf([&](const TCloudTestGroup& group) { return group.GroupUuid == groupUuid; });
  for (TCloudTestObject& object : project->Objects)
    if (object.GroupUuid == groupUuid)
      object.GroupUuid.clear();
}

void TCloudTestService::RemoveObject(const QString& projectUuid, const QString& objectUuid)
{
  QMutexLocker lock(&FState->Lock);
  if (TCloudTestProject* project = FState->ProjectByUuid(projectUuid))
    project->Objects.removeIf([&](const TCloudTestObject& object) { return object.ObjectUuid == objectUuid; });
}

TCloudTestProject TCloudTestService::Project(const QString& projectUuid) const
{
  QMutexLocker lock(&FState->Lock);
  const TCloudTestProject* project = FState->ProjectByUuid(projectUuid);
  return project ? *project : TCloudTestProject{};
}

QList<TCloudTestProject> TCloudTestService::Projects() const
{
  QMutexLocker lock(&FState->Lock);
  return FState->Projects;
}

// Sessions and data stay as they are, so clients can go on with their tokens once it is turned
// off. Faults and holds are looked at first and still work meanwhile.
void TCloudTestService::SetMaintenance(bool on)
{
  QMutexLocker lock(&FState->Lock);
  FState->Maintenance = on;
}

void TCloudTestService::SetFeatures(const QStringList& features)
{
  const QMutexLocker lock(&FState->Lock);
  FState->Features = features;
}

void TCloudTestService::SetInstanceNames(const QString& serverName, const QString& companyName)
{
  const QMutexLocker lock(&FState->Lock);
  FState->ServerName = serverName;
  FState->CompanyName = companyName;
}

// The revision rises with each call, also when the picture is taken away with an empty array, so a
// later picture gets a number not used before.
void TCloudTestService::SetInstanceAvatar(const QByteArray& png)
{
  const QMutexLocker lock(&FState->Lock);
  FState->InstanceAvatarPng = png;
  ++FState->InstanceAvatarRevision;
}

// An object with fields replaces the counted usage as it stands, whatever the user owns; an empty
// one goes back to counting.
void TCloudTestService::SetUsage(const QJsonObject& usage)
{
  const QMutexLocker lock(&FState->Lock);
  FState->Usage = usage;
}

void TCloudTestService::SetMembersPerProjectQuota(int quota)
{
  const QMutexLocker lock(&FState->Lock);
  FState->MembersPerProjectQuota = quota;
}

void TCloudTestService::SetResendIntervalSeconds(int seconds)
{
  QMutexLocker lock(&FState->Lock);
  FState->ResendIntervalSeconds = seconds;
}

void TCloudTestService::SetProjectQuota(int quota)
{
  QMutexLocker lock(&FState->Lock);
  FState->ProjectQuota = quota;
}

// Applies to sessions started afterwards; tokens already handed out keep their length and stay
// valid.
void TCloudTestService::SetTokenLength(int characters)
{
  QMutexLocker lock(&FState->Lock);
  FState->TokenLength = characters;
}

// Forgets the tokens but not the accounts, so the next signed-in call gets session_expired and
// signing in again works. Challenges of unfinished sign-ins remain valid.
void TCloudTestService::ExpireSessions()
{
  QMutexLocker lock(&FState->Lock);
  FState->Sessions.clear();
}

// The path is written without the API prefix and without a query, as /projects, and has to match
// exactly. Several faults for one call are served in the order they were set; a count of 0 or less
// sets none.
void TCloudTestService::FailCall(TCloudFault fault, const QString& method, const QString& path, int count)
{
  QMutexLocker lock(&FState->Lock);
  if (count > 0)
    FState->Faults.append({fault, method, path, count});
}

void TCloudTestService::ClearFaults()
{
  QMutexLocker lock(&FState->Lock);
  FState->Faults.clear();
}

// Catches the next count requests of exactly this call, as FailCall does. They wait until
// ReleaseHeld, and made decides whether the answer shows the state at arrival or at release.
void TCloudTestService::HoldCall(const QString& method, const QString& path, int count, THeldAnswer made)
{
  QMutexLocker lock(&FState->Lock);
  if (count > 0)
    FState->Holds.append({method, path, count, made == THeldAnswer::OnArrival});
}

// Affects requests handled from now on; answers already waiting keep their delay. Faults and
// released requests are written without it, and a negative time counts as 0.
void TCloudTestService::StallAnswers(int milliseconds)
{
  QMutexLocker lock(&FState->Lock);
  FState->StallMilliseconds = std::max(milliseconds, 0);
}

// Counts requests still waiting, also those whose client has already hung up; OpenHeldRequests
// leaves the latter out.
int TCloudTestService::HeldRequests() const
{
  QMutexLocker lock(&FState->Lock);
  return int(FState->Held.size());
}

int TCloudTestService::OpenHeldRequests() const
{
  int open = 0;
  // A socket's state may be read only on the thread it lives on, so the count runs there while
  // this thread waits, which also keeps the reference to open valid. Called from the service's own
  // thread, this would deadlock.
  QMetaObject::invokeMethod(
    FServer,
    [this, &open] {
      // Taken inside the call, on the service's thread. Locked by the waiting caller instead, it
      // would block that thread for good.
      QMutexLocker lock(&FState->Lock);
      for (const TState::THeld& request : std::as_const(FState->Held))
        open += request.Socket && request.Socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
    },
    Qt::BlockingQueuedConnection);
  return open;
}

// Returns when the replies have been handed to their sockets. The caller must not hold the state's
// lock, which AnswerHeld takes on the other thread. Holds not yet met stay set and catch later
// requests.
void TCloudTestService::ReleaseHeld()
{
  QMetaObject::invokeMethod(FServer, [server = FServer] { server->AnswerHeld(); }, Qt::BlockingQueuedConnection);
}

// Adds up the remaining counts: entries of 2 and 1 for the same call give 3. A result of 0 tells a
// test that the faults it set for the call have been served or cleared.
int TCloudTestService::FaultsLeft(const QString& method, const QString& path) const
{
  QMutexLocker lock(&FState->Lock);
  int left = 0;
  for (const TCloudTestFault& waiting : FState->Faults)
    if (waiting.Method == method && waiting.Path == path)
      left += waiting.Count;
  return left;
}

// Replaces the earlier list; an empty one refuses nobody. Members already in a project stay there,
// but can no longer be changed or removed through the service's calls.
void TCloudTestService::RefuseMemberIds(const QStringList& userIds)
{
  QMutexLocker lock(&FState->Lock);
  FState->RefusedMemberIds = userIds;
}

// The tokens come in the map's key order, not in the order of the sign-ins.
QStringList TCloudTestService::Tokens() const
{
  QMutexLocker lock(&FState->Lock);
  return FState->Sessions.keys();
}

QList<TCloudTestRequest> TCloudTestService::Requests() const
{
  QMutexLocker lock(&FState->Lock);
  return FState->Requests;
}

void TCloudTestService::ClearRequests()
{
  QMutexLocker lock(&FState->Lock);
  FState->Requests.clear();
}

QByteArray CloudWorkspaceContentOf(const QString& workspacePath)
{
  QFile sample(workspacePath);
  if (!sample.open(QIODevice::ReadOnly))
    return {};
  QJsonObject document = QJsonDocument::fromJson(sample.readAll()).object();
  QJsonArray connections = document.value(QStringLiteral("connections")).toArray();
  // The reference writes into the array, but toObject gives a copy, so the changed connection has
  // to be assigned back at the end of each round.
  for (QJsonValueRef value : connections) {
    QJsonObject connection = value.toObject();
    if (connection.value(QStringLiteral("kind")).toString() == QStringLiteral("sqlite"))
      connection.insert(QStringLiteral("database"),
                        QFileInfo(workspacePath).dir().filePath(QStringLiteral("Sales.sqlite")));
    value = connection;
  }
  // The array is a copy as well; without this insert the document would keep its old connections.
  document.insert(QStringLiteral("connections"), connections);
  return QJsonDocument(document).toJson();
}
