// A cloud service for the tests that speaks docs/cloud-protocol.md on a free loopback port, over
// TLS under a certificate authority made for the test run (or plain HTTP). It holds accounts,
// projects, members, objects and activities in memory and serves on a thread of its own, so a
// client may wait on it from the test's thread. The test steers it: accounts that need a
// two-factor code or an agreement, expired accounts, maintenance, a project quota, and faults of
// the next requests of one exact call (500 with an error, malformed or oversized JSON, no answer, a
// dropped connection).
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

#include <memory>

// The throwaway certificate authority and the server certificate it signed for 127.0.0.1 and
// localhost, made once per test process in a temporary folder; a second authority signed nothing.
struct TCloudTestCertificates {
  QString CaFile;
  QString OtherCaFile;
  QByteArray ServerCertificatePem;
  QByteArray ServerKeyPem;
};
const TCloudTestCertificates& CloudTestCertificates();

// A workspace file as another device uploaded it: its SQLite connections name the database beside
// the file by its full path, since nothing lies beside a downloaded copy. Empty when unreadable.
QByteArray CloudWorkspaceContentOf(const QString& workspacePath);

struct TCloudTestAccount {
  QString UserId;
  QString Password;
  QString FirstName = QStringLiteral("Test");
  QString LastName = QStringLiteral("User");
  bool TwoFactor = false;
  QString TwoFactorCode = QStringLiteral("246810");
  bool AgreementPending = false;
  bool Expired = false;
  // The last time the account went past its plan's units: the usage's status then (2 the limit
  // reached, 1 almost full; 0 never), when (unix seconds), and whether the user has seen it.
  int UsageExceedStatus = 0;
  qint64 UsageExceedTime = 0;
  bool UsageExceedRead = true;
  // The sign-in ends asking to verify the e-mail address first (until it is verified).
  bool EmailUnverified = false;
  // The sign-in ends asking for a new password on the web page: "first_time" or "policy"; empty,
  // the default, asks for none.
  QString PasswordChange;
  // Filled by the service.
  // How many times the verification e-mail was asked for again.
  int VerifyEmailsSent = 0;
  QString UserUuid;
  QByteArray AvatarPng;
  int AvatarRevision = 0;
  // The last personal-profile sync settings the client sent.
  QJsonObject ProfileSync;
};

struct TCloudTestMember {
  QString UserUuid;
  QString UserId;
  int Rights = 1;
  bool Registered = true;
};

struct TCloudTestObject {
  QString ObjectUuid;
  QString Kind; // "connection", "chartsWorkspace", "aiAction", ...
  QString Name;
  int Revision = 1;
  QByteArray Content;
  // The project's group the object is in; empty for none.
  QString GroupUuid;
  // Whether the service tells when the object was made, its size and who changed it last (the
  // project's owner), as a service of an older protocol does not.
  bool TellsDetails = true;
};

// A group of a project's objects of one kind.
struct TCloudTestGroup {
  QString GroupUuid;
  QString Name;
  QString Kind = QStringLiteral("chartsWorkspace");
};

struct TCloudTestProject {
  QString ProjectUuid;
  QString Name;
  QString OwnerUuid;
  QList<TCloudTestMember> Members;
  QList<TCloudTestObject> Objects;
  QList<QJsonObject> Activities; // newest first
  QList<TCloudTestGroup> Groups;
};

// What a request of the call a fault is set for meets.
enum class TCloudFault {
  ServerError, // 500 with an error object
  QuotaExceeded, // 403 quota_exceeded: the plan's storage is used up
  Malformed,   // 200 with a body that is not JSON
  Oversized,   // 200 with a JSON object of 5 MiB
  NoAnswer,    // the request is read and never answered
  Dropped,     // the answer's head and part of its body, then the connection closes
};

// What an added activity tells the client's watch besides its project and object.
struct TCloudTestActivityChange {
  QString ObjectKind; // "connection", "chartsWorkspace", "aiAction", "query", "pipeline", "model" or empty
  bool ProjectChanged = false;
  bool MembersChanged = false;
};

// A fault waiting for the next requests of one call: its method, its path under /api/v1 without the
// query ("/projects/<uuid>/members"), and how many of them it takes.
struct TCloudTestFault {
  TCloudFault Fault = TCloudFault::ServerError;
  QString Method;
  QString Path;
  int Count = 1;
};

struct TCloudTestRequest {
  QString Method;
  QString Path; // without /api/v1 and without the query
  bool HasToken = false;
  QByteArray Body;
};

class TCloudTestService {
public:
  explicit TCloudTestService(bool tls = true);
  ~TCloudTestService();
  TCloudTestService(const TCloudTestService&) = delete;
  TCloudTestService& operator=(const TCloudTestService&) = delete;

  // "https://127.0.0.1:<port>" (http without TLS).
  QString Address() const;
  quint16 Port() const { return FPort; }

  // The account as the service keeps it, its user UUID filled in.
  TCloudTestAccount AddAccount(TCloudTestAccount account);
  TCloudTestAccount Account(const QString& userId) const;
  // A project the user owns; its UUID.
  QString AddProject(const QString& ownerUserId, const QString& name);
  void AddMember(const QString& projectUuid, const TCloudTestMember& member);
  // The project goes as its owner deletes it on another device, with its members, objects and
  // activities; nothing is told to the watch.
  void RemoveProject(const QString& projectUuid);
  QString AddObject(const QString& projectUuid, TCloudTestObject object);
  // Objects as another user's device changes them: an object of the UUID given (kept as it is, for
  // tests of UUIDs the client must refuse), a new content under the next revision, a removal.
  void AddObjectAs(const QString& projectUuid, const TCloudTestObject& object);
  void ChangeObject(const QString& projectUuid, const QString& objectUuid, const QByteArray& content);
  void RemoveObject(const QString& projectUuid, const QString& objectUuid);
  // A group of charts workspaces as another device makes it, holding those objects; its UUID.
  QString AddGroup(const QString& projectUuid, const QString& name, const QStringList& objectUuids = {});
  // The group goes as another device deletes it: its objects stay, in no group.
  void RemoveGroup(const QString& projectUuid, const QString& groupUuid);
  // The activity templates a language is answered with (one "object-updated" template unless set).
  void SetActivityTemplates(const QString& language, const QJsonArray& templates);
  // A new activity of the project (an object of docs/cloud-protocol.md's activities): it heads the
  // project's list and the watch of a signed-in member hears of it.
  void AddActivity(const QString& projectUuid, const QJsonObject& activity, const TCloudTestActivityChange& change = {});
  // From now on each accepted upload adds an activity of the template (empty: none, the default)
  // naming the uploading user ("u"), the object ("o") and its kind ("k"), told to the watch with
  // the object's kind.
  void AddUploadActivities(const QString& templateId);
  // The project's activities, newest first, as they were there all along (no change is told).
  void SetActivities(const QString& projectUuid, const QList<QJsonObject>& newestFirst);
  TCloudTestProject Project(const QString& projectUuid) const;
  QList<TCloudTestProject> Projects() const;

  void SetMaintenance(bool on);
  // What the instance information says the service offers ("projects" and "activities" unless set).
  void SetFeatures(const QStringList& features);
  // The names the instance information gives ("Test Cloud" of "Example" unless set).
  void SetInstanceNames(const QString& serverName, const QString& companyName);
  // The instance's own avatar (a PNG; empty, the default, for none), under the next revision.
  void SetInstanceAvatar(const QByteArray& png);
  // The seconds a two-factor step and each new code ask the user to wait before the next (30 unless set).
  void SetResendIntervalSeconds(int seconds);
  // How many projects an account may own; -1 for no limit.
  void SetProjectQuota(int quota);
  // How many members besides the owner a project may have (-1, the default: no limit); an add
  // past it is refused whole with quota_exceeded.
  void SetMembersPerProjectQuota(int quota);
  // The "usage" object of the quota answer (units used and granted, per kind, status, plan, date),
  // answered as it is. Until one is set the service counts the user's own projects: a unit for each
  // object and group, of 100 units granted.
  void SetUsage(const QJsonObject& usage);
  // The session tokens handed out from now on have that many characters (0, the default: a UUID's).
  void SetTokenLength(int characters);
  // The tokens handed out so far stop being accepted.
  void ExpireSessions();
  // The next count requests of exactly this call ("GET", "/user") meet the fault; other calls, and
  // the same path under another method, are served as usual.
  void FailCall(TCloudFault fault, const QString& method, const QString& path, int count = 1);
  // The faults still waiting end: every call is served as usual again.
  void ClearFaults();
  // How many requests of the call the faults set for it still wait for.
  int FaultsLeft(const QString& method, const QString& path) const;
  // The next count requests of exactly this call are read and kept unanswered until ReleaseHeld,
  // which answers them as the service stands then (a slow answer that meets a later change), or
  // with the answer made as each arrived (an answer that arrives after newer ones).
  enum class THeldAnswer { AsReleased, OnArrival };
  void HoldCall(const QString& method, const QString& path, int count = 1, THeldAnswer made = THeldAnswer::AsReleased);
  // From now on every answer is made as its request arrives and written that many milliseconds
  // later (0, the default: at once), as a slow service answers; faults and held calls go as set.
  void StallAnswers(int milliseconds);
  int HeldRequests() const;
  // How many held requests still have their connection open: a client that gave up closed its own.
  int OpenHeldRequests() const;
  // The terms document GET /terms answers (RTF); empty, the default, answers not_found.
  void SetTermsDocument(const QByteArray& rtf);
  void ReleaseHeld();
  // The member IDs that an add answers as failed (not ok) whatever else they are.
  void RefuseMemberIds(const QStringList& userIds);

  // The session tokens the service accepts now.
  QStringList Tokens() const;
  QList<TCloudTestRequest> Requests() const;
  void ClearRequests();

  class TServer;
  struct TState;

private:
  std::shared_ptr<TState> FState;
  QThread FThread;
  TServer* FServer = nullptr;
  bool FTls;
  quint16 FPort = 0;
};
