// The form services of the connection dialog, one kind per database kind (TCMFormType 13 to 23).
// The dirty object is a whole copy of a connection with its settings, tunnels and profiles,
// standing in no list, so that nothing typed reaches the saved connections before a save: a new
// connection is made from nothing (a second prepare keeps the first copy and what was written
// into it), an edited or duplicated one is copied from the saved connection on fetch. A save
// writes the copy over the saved connection, or adds it to the parent (the project the form
// works under, or the one connFormUpdateParent named) as a new connection; the saved connections'
// file then holds it, its secrets enciphered.
//
// Test Connection connects for real with the copy's settings (EngineConnectionTest.h); progress
// and failures reach the form service's observers. The server's database list is read the same
// way, over the same tunnel and SSL options, for the kinds whose driver is part of this build.
//
// Threads: every member may be called from any thread; a test runs on its caller's thread and
// may be cancelled from another.
#pragma once

#include "sql/EngineConnectionTest.h"
#include "services/EngineFormServices.h"
#include "sql/EngineServers.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

namespace Engine {

inline constexpr int32_t FormTypeConnFormFirst = 13;
inline constexpr int32_t FormTypeConnFormLast = 23;

// The database kind of a connection form type; nothing for any other form type.
std::optional<TServerKind> ConnFormKind(int32_t formType);

// What saving an edited connection of a cloud project does besides keeping it: the cloud wing
// sets the keeper, which takes the change for upload to the project's service.
using TCloudConnectionKeeper = void (*)(TDeverirHandle context, TDeverirHandle server);
void SetCloudConnectionKeeper(TCloudConnectionKeeper keeper);

// Who answers, for every connection test of the process, whether a new SSH host key is to be
// accepted; without one such keys are refused, naming their fingerprint.
void SetConnectionHostKeyQuestion(TSshHostKeyQuestion question);

class TConnFormService final : public TFormService {
public:
  TConnFormService(int32_t formType, TServerKind kind);

  void PrepareNewObject(TDeverirHandle parent, int32_t objectType) override;
  bool Fetch() override;
  int32_t Save(bool saveAs) override;

  // The project a new or duplicated connection is saved into from now on.
  void UpdateParent(TDeverirHandle parent);
  // Tests the profile's settings (nil: the copy's active settings); hFormService is the subject
  // of the notifications.
  TTestConnectionStatus TestConnection(TDeverirHandle hFormService, TCCChartsAskPasswordCallback ask,
                                       TDeverirHandle profile);
  // Ends a running test or database list read.
  void CancelTestConnection();
  // The names of the databases the server of the profile's settings holds, as the user may open
  // them; false and the database's or libssh's own text, or a "not available" one naming the
  // kind, when they cannot be read.
  bool ObtainDatabaseList(TCCChartsAskPasswordCallback ask, TDeverirHandle profile, QStringList& names, QString& error);

  // The settings as a URI of the program's own scheme, or of the database's own form; never
  // with a secret.
  QString ExportToDeverirURI(TDeverirHandle profile);
  QString ExportToURI(TDeverirHandle profile);
  // Settings read from such a URI; false, changing nothing, for a URI that is not one of the kind.
  bool ImportFromDeverirURI(TDeverirHandle profile, const QString& uri);
  bool ImportFromURI(TDeverirHandle profile, const QString& uri);

  // A Redis sentinel set-up as the profile's settings name it: the groups the main sentinel
  // watches (no master given) or the other sentinels of the master, as a variant list of maps
  // with "name", "ip" and "port" texts; nil, with the reason popped up, when the sentinel cannot
  // tell. A password the settings do not save, or one the sentinel demands, is asked once.
  TDeverirHandle DiscoverSentinels(TCCChartsAskPasswordCallback ask, TDeverirHandle profile,
                                   const std::optional<QString>& master);

  // The members of the MongoDB deployment that the active settings' member entries lead to, in
  // place of those entries, each with its status and state; false, with the reason popped up and
  // the entries kept, when no member answers or the settings need what this build cannot do.
  bool DiscoverMembers();

  TDeverirHandle AddProfile();
  TDeverirHandle DuplicateProfile(TDeverirHandle profile);
  bool RenameProfile(TDeverirHandle profile, const QString& name);

private:
  // The settings a member works on: the profile when it belongs to the copy, else the copy's
  // active settings; nil without a copy.
  TDeverirHandle SettingsOf(TDeverirHandle profile);
  TDeverirHandle NewDirtyConnection();
  // Asks for a password the settings do not save; false when the user cancelled the question.
  bool AskProbePassword(TCCChartsAskPasswordCallback ask, TProbeSettings& probe);
  // Runs the probe as the one this service may cancel.
  TProbeResult RunProbe(const TProbeSettings& probe, const TConnectionProbe::TProgress& progress);

  const TServerKind FServerKind;
  std::mutex FLock;
  TDeverirHandle FParent = 0;
  std::shared_ptr<TConnectionProbe> FProbe;
  bool FCancelled = false;
};

} // namespace Engine
