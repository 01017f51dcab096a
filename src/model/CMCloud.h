// Cloud accounts: the maker's public cloud and on-premises cloud servers, with their sign-in
// state, sync status and counts, and the per-user cloud settings object. A cloud's status
// follows its sign-in state at each fetch.
#pragma once

#include "model/CMHolder.h"

class TCMCloud : public TCMHolder {
public:
  // The class-local keys of the mapped properties.
  enum TKey : int32_t {
    pkCloudInstanceUUID = 0,
    pkHost = 1,
    pkPort = 2,
    pkVerifyServerCertificate = 3,
    pkEnablePushSync = 4,
    pkLastSuccessfulSyncUnixTimestamp = 5,
    pkLastSyncUnixTimestamp = 6,
    pkLastSyncStatus = 7,
    pkLastSyncHasError = 8,
    pkPendingCount = 9,
    pkConflictCount = 10,
    pkLastUploadResult = 11,
    pkLastUploadResultUnixTimestamp = 12,
    pkUsageExceedHistoryStatus = 13,
    pkUsageExceedHistoryUnixTimestamp = 14,
    pkUsageExceedHistoryRead = 15,
    pkConflictDetailsStr = 16,
    pkCloudPersonalProfileSettings = 17,
  };

  int32_t FCloudInstanceUUIDPropertyIndex = -1;
  int32_t FHostPropertyIndex = -1;
  int32_t FPortPropertyIndex = -1;
  int32_t FVerifyServerCertificatePropertyIndex = -1;
  int32_t FEnablePushSyncPropertyIndex = -1;
  int32_t FLastSuccessfulSyncUnixTimestampPropertyIndex = -1;
  int32_t FLastSyncUnixTimestampPropertyIndex = -1;
  int32_t FLastSyncStatusPropertyIndex = -1;
  int32_t FLastSyncHasErrorPropertyIndex = -1;
  int32_t FPendingCountPropertyIndex = -1;
  int32_t FConflictCountPropertyIndex = -1;
  int32_t FLastUploadResultPropertyIndex = -1;
  int32_t FLastUploadResultUnixTimestampPropertyIndex = -1;
  int32_t FUsageExceedHistoryStatusPropertyIndex = -1;
  int32_t FUsageExceedHistoryUnixTimestampPropertyIndex = -1;
  int32_t FUsageExceedHistoryReadPropertyIndex = -1;
  int32_t FConflictDetailsStrPropertyIndex = -1;
  int32_t FCloudPersonalProfileSettingsPropertyIndex = -1;
  int32_t FConflictDetailsPropertyIndex = -1;

  QString FCloudInstanceUUID_Cache;
  QString FHost_Cache;
  uint32_t FPort_Cache = 0;
  bool FVerifyServerCertificate_Cache = false;
  bool FEnablePushSync_Cache = false;
  QString FUserUUID_Cache;
  QString FUsername_Cache;
  QString FUserFullName_Cache;
  QString FUserAvatarPath_Cache;
  bool FUnderMaintenance_Cache = false; // set by the sign-in code
  bool FSignInExpired_Cache = false;    // set by the sign-in code
  int64_t FLastSuccessfulSyncUnixTimestamp_Cache = 0;
  int64_t FLastSyncUnixTimestamp_Cache = 0;
  QString FLastSyncStatus_Cache;
  bool FLastSyncHasError_Cache = false;
  int64_t FPendingCount_Cache = 0;
  int64_t FConflictCount_Cache = 0;
  QString FLastUploadResult_Cache;
  int64_t FLastUploadResultUnixTimestamp_Cache = 0;
  int32_t FUsageExceedHistoryStatus_Cache = -1;
  int64_t FUsageExceedHistoryUnixTimestamp_Cache = 0;
  bool FUsageExceedHistoryRead_Cache = true;
  TDeverirHandle FCloudPersonalProfileSettings_Cache = 0;

  // The first eighteen property numbers for keys 0 to 17; -1 for other keys.
  int32_t GetPropertyIndex(int32_t key) override;

  // Read inside a bracket held by the caller.
  QString CloudInstanceUUID() { return GetMappedStringProperty(pkCloudInstanceUUID); }
  QString Host() { return GetMappedStringProperty(pkHost); }
  void SetHost(const QString& value) { SetMappedStringProperty(pkHost, value); }
  uint32_t Port() { return GetMappedUIntProperty(pkPort); }
  void SetPort(uint32_t value) { SetMappedUIntProperty(pkPort, value); }
  bool VerifyServerCertificate() { return GetMappedBoolProperty(pkVerifyServerCertificate); }
  void SetVerifyServerCertificate(bool value) { SetMappedBoolProperty(pkVerifyServerCertificate, value); }
  bool EnablePushSync() { return GetMappedBoolProperty(pkEnablePushSync); }
  void SetEnablePushSync(bool value) { SetMappedBoolProperty(pkEnablePushSync, value); }
  int64_t LastSuccessfulSyncUnixTimestamp() { return GetMappedInt64Property(pkLastSuccessfulSyncUnixTimestamp); }
  int64_t LastSyncUnixTimestamp() { return GetMappedInt64Property(pkLastSyncUnixTimestamp); }
  QString LastSyncStatus() { return GetMappedStringProperty(pkLastSyncStatus); }
  bool LastSyncHasError() { return GetMappedBoolProperty(pkLastSyncHasError); }
  // Whether the account's projects could be read at the last try, and why not, read again alone
  // (the rest of the cached state stays as the last full read left it).
  void FetchProjectsReadState();
  int64_t PendingCount() { return GetMappedInt64Property(pkPendingCount); }
  int64_t ConflictCount() { return GetMappedInt64Property(pkConflictCount); }
  QString LastUploadResult() { return GetMappedStringProperty(pkLastUploadResult); }
  int64_t LastUploadResultUnixTimestamp() { return GetMappedInt64Property(pkLastUploadResultUnixTimestamp); }
  int64_t UsageExceedHistoryUnixTimestamp() { return GetMappedInt64Property(pkUsageExceedHistoryUnixTimestamp); }
  bool UsageExceedHistoryRead() { return GetMappedBoolProperty(pkUsageExceedHistoryRead); }
  void SetUsageExceedHistoryRead(bool value) { SetMappedBoolProperty(pkUsageExceedHistoryRead, value); }
  QString ConflictDetailsStr() { return GetMappedStringProperty(pkConflictDetailsStr); }
  TDeverirHandle CloudPersonalProfileSettings() { return GetMappedObjectProperty(pkCloudPersonalProfileSettings); }
  uint32_t ConflictDetailsCount();
  TDeverirHandle GetConflictDetail(int64_t index) { return readObject(FConflictDetailsPropertyIndex, index); }

  // Under maintenance, an expired sign-in or an unread usage-exceed notice.
  bool NeedsAttention() const;

  // 508 when under maintenance, the sign-in expired or the last sync failed; else 127 with
  // conflicts, 372 with pending changes, -1 otherwise.
  int32_t GetImageOverlayIndex() override;
  QString GetImage64OverlayStr() override;
  // Display names in natural order against another cloud; 0 otherwise.
  int32_t compareWith(TCMBase* AObject, TLvMainColumn ASortColumn) override;
  // The pending and conflict counts read "3 Units" / "1 Unit".
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  // The caller holds a read bracket.
  void fetchProperties() override;
  // The synchronization rows of a signed-in account: "Pending File Upload", "Conflict Files" and
  // the last sync's status when there is one.
  void getObjectInfo(TCMInfoLines& AInfo) override;

protected:
  TCMCloud();
  // The property numbers both kinds of cloud share.
  void SetCloudPropertyNumbers();
  // " (Under Maintenance)", " (Sign-In Expired)" or empty.
  QString StateSuffix() const;
};

class TCMPublicCloud : public TCMCloud {
public:
  TCMPublicCloud();
  int32_t GetImageIndex() override;
  QString GetImage64Str() override;
  QString GetImagePaneStr() override;
  QString GetDisplayName() override;
  QString GetObjectTypeString() override;
  // The public cloud sorts before every cloud.
  int32_t compareWith(TCMBase* AObject, TLvMainColumn ASortColumn) override;
  void fetchProperties() override;
};

class TCMPrivateCloud : public TCMCloud {
public:
  TCMPrivateCloud();
  QString FCloudInstanceAvatarImagePath_Cache;
  QString FServerName_Cache;

  int32_t GetImageIndex() override;
  QString GetImage64Str() override;
  QString GetImagePaneStr() override;
  QString GetDisplayName() override;
  QString GetObjectTypeString() override;
  // After the public cloud; among private clouds by display name in natural order.
  int32_t compareWith(TCMBase* AObject, TLvMainColumn ASortColumn) override;
  // The port reads as a decimal number.
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  // One line: the avatar image path "=" the server name.
  void getImageIconInfo(TCMInfoLines& AInfo) override;
  // Its host and port before the account's rows.
  void getObjectInfo(TCMInfoLines& AInfo) override;
  void fetchProperties() override;
};

// The per-user cloud settings of a cloud account.
class TCMCloudPersonalProfileSettings : public TCMObject {
public:
  enum TProperty : int32_t {
    pnEnableSyncSetting = 0,
    pnSyncServerIsStarred = 1,
    pnSyncServerIsHidden = 2,
    pnSyncServerColor = 3,
    pnSyncTableProfile = 4,
    pnSyncServerProfile = 5,
  };
  bool EnableSyncSetting() { return GetBoolProperty(pnEnableSyncSetting); }
  void SetEnableSyncSetting(bool value) { SetBoolProperty(pnEnableSyncSetting, value); }
  bool SyncServerIsStarred() { return GetBoolProperty(pnSyncServerIsStarred); }
  void SetSyncServerIsStarred(bool value) { SetBoolProperty(pnSyncServerIsStarred, value); }
  bool SyncServerIsHidden() { return GetBoolProperty(pnSyncServerIsHidden); }
  void SetSyncServerIsHidden(bool value) { SetBoolProperty(pnSyncServerIsHidden, value); }
  bool SyncServerColor() { return GetBoolProperty(pnSyncServerColor); }
  void SetSyncServerColor(bool value) { SetBoolProperty(pnSyncServerColor, value); }
  bool SyncTableProfile() { return GetBoolProperty(pnSyncTableProfile); }
  void SetSyncTableProfile(bool value) { SetBoolProperty(pnSyncTableProfile, value); }
  bool SyncServerProfile() { return GetBoolProperty(pnSyncServerProfile); }
  void SetSyncServerProfile(bool value) { SetBoolProperty(pnSyncServerProfile, value); }
};
