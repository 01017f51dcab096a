// The cloud objects: one per cloud instance, kept for the process, through which the program
// names a cloud account (hCloud). The public cloud's object has the program's type of the public
// cloud, every other one that of a private cloud; both carry the properties the program's cloud
// wrappers read (model/CMCloud.cpp). The private clouds the user keeps are saved in a file of the
// user's configuration folder and listed, after the public cloud, in every context's cloud list.
#pragma once

#include "cc_engine.h"

#include <QString>

#include <optional>
#include <vector>

namespace Engine {

namespace CloudProp {
inline constexpr int32_t Name = 0, CloudInstanceUUID = 2, Host = 4, Port = 5, VerifyServerCertificate = 6,
                         EnablePushSync = 7, Children = 8, LastSyncStatus = 11, LastSyncHasError = 12, UsageExceedStatus = 13, UsageExceedTime = 14,
                         UsageExceedRead = 15, PendingCount = 16, ConflictCount = 17, LastUploadResult = 18,
                         LastUploadResultUnixTimestamp = 19, PersonalProfileSettings = 22;
}

// The cloud's personal-profile sync settings: whether they are in force, then what to sync.
namespace ProfileSyncProp {
inline constexpr int32_t EnableSyncSetting = 0, SyncServerIsStarred = 1, SyncServerIsHidden = 2, SyncServerColor = 3,
                         SyncTableProfile = 4, SyncServerProfile = 5;
}

inline constexpr int32_t PublicCloudObjectType = 721;
inline constexpr int32_t PrivateCloudObjectType = 653;

// Defines the instance (DefineCloudInstance) and gives its cloud object, made on first use; nil
// for a UUID that is empty.
TDeverirHandle DefineCloudObject(const QString& cloudInstanceUuid, const QString& address, bool verifyCertificate);
// The cloud object of an instance; nil before it was defined.
TDeverirHandle CloudObjectOf(const QString& cloudInstanceUuid);
// The instance UUID of a cloud object; empty for a handle that is no cloud object.
QString CloudInstanceUuidOf(TDeverirHandle hCloud);

// What the user gives a private cloud.
struct TPrivateCloudSettings {
  QString Host;
  uint32_t Port = 0;
  bool VerifyCertificate = true;
  bool PushSync = false;
};
// The public cloud, then the saved private clouds in the order they were made; the saved file is
// read on first use.
std::vector<TDeverirHandle> ListedCloudObjects();
// Writes that list into the context object's cloud list.
void ListCloudsInContext(TDeverirHandle contextObject);
// Checks the settings (a host name without spaces or a scheme, a port from 1 to 65535) and saves
// them as a new private cloud (hCloud nil) or over a saved one that is not signed in; nil, with
// the reason as the thread's last cloud error, when refused.
TDeverirHandle SavePrivateCloud(TDeverirHandle hCloud, const TPrivateCloudSettings& settings);
// Refused (false, a reason) while the cloud is signed in or when it is no saved private cloud.
bool RemovePrivateCloud(TDeverirHandle hCloud);
bool RenamePrivateCloud(TDeverirHandle hCloud, const QString& name);
bool SetCloudPushSync(TDeverirHandle hCloud, bool enable);
// "deverir://onpremserver?host=…&port=…&verify=…" for a private cloud; empty for another handle.
QString PrivateCloudUri(TDeverirHandle hCloud);
// Whether the text is a URI of this program that names an on-prem server (its scheme and host).
bool IsPrivateCloudUri(const QString& uri);
// The settings such a URI carries, checked as a new private cloud's are; nothing, and the reason,
// when a part is missing or cannot be taken.
std::optional<TPrivateCloudSettings> PrivateCloudSettingsOfUri(const QString& uri, QString& error);
// The user name such a URI may suggest for the sign-in ("username", trimmed); empty when it names
// none or one with a control character.
QString PrivateCloudUsernameOfUri(const QString& uri);
// Sends the cloud's personal-profile sync settings to its service; false with the reason as the
// thread's last cloud error.
bool PushPersonalProfileSettings(TDeverirHandle hCloud);
// Asks the service at the settings' address for its instance information, as a sign-in would
// reach it; false with the reason as the thread's last cloud error.
bool TestPrivateCloudConnection(const TPrivateCloudSettings& settings);
// Stops the connection tests now running; each fails as cancelled.
void CancelPrivateCloudConnectionTests();
// Writes the account's usage-exceeded history (CloudUsageExceedHistory) into the cloud object's
// properties; whether they changed.
bool WriteCloudUsageExceedHistory(TDeverirHandle hCloud);
// Tells the context, once per expiry (TakeUntoldCloudExpiry), that the account's session ended
// because the service no longer accepted it: "QwsSignInExpired" with the sign-in session, after
// "DeverirCloudUsageExceedHistoryChanged" when the history it held changed with it. Whatever call
// met the refusal, the next one that tells makes the windows show the expired page and badge.
void TellCloudSessionExpiry(TDeverirHandle context, const QString& cloudInstanceUuid);

} // namespace Engine
