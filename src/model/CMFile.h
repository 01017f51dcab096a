// Objects that the core library keeps as files (saved queries, profiles, charts workspaces,
// pipelines, snippets, user folders): the file's path, size and times and, for a file of a
// cloud project, the cloud copy's bookkeeping. The concrete kinds set the property numbers; a
// kind without a number reads the default (empty, 0; true for CloudExistInServer) and ignores
// writes.
//
// Also the rules by which a file object shows itself in object lists, shared by the file kinds:
// the effective times and user texts, which read only the caches.
#pragma once

#include "DateTimeFormat.h"
#include "model/CMBase.h"

#include <array>

class TCMFile : public TCMBase {
public:
  // The columns that every file list shows, whichever number each kind gives them.
  enum class TFileColumn { Other, Group, UpdateTime, CreateTime, FileSize, ModifiedUser, CreatedUser };
  // The file column of a list column, given the kind's columns for group, update time, create
  // time, file size, modified user and created user in that order.
  static TFileColumn FileColumnOf(TLvMainColumn column, const std::array<TLvMainColumn, 6>& kindColumns);

  QString FPath_Cache;
  int64_t FFileSize_Cache = 0;
  TDateTime FCreateTime_Cache = 0;
  TDateTime FModifyTime_Cache = 0;
  TDateTime FAccessTime_Cache = 0;
  QString FCloudCreatedUser_Cache;
  QString FCloudModifiedUser_Cache;
  QString FCloudModifiedUserUUID_Cache;
  int64_t FCloudCreatedUnixTimestamp_Cache = 0; // seconds since 1970-01-01 UTC
  int64_t FCloudModifiedUnixTimestamp_Cache = 0;
  int64_t FCloudFileSizeInByte_Cache = 0;
  bool FCloudExistInServer_Cache = true;
  QString FCloudObjectUUID_Cache;

  int32_t FFileSizePropertyIndex = -1;
  int32_t FCreateTimePropertyIndex = -1;
  int32_t FModifyTimePropertyIndex = -1;
  int32_t FAccessTimePropertyIndex = -1;
  int32_t FPathPropertyIndex = -1;
  int32_t FCloudCreatedUserPropertyIndex = -1;
  int32_t FCloudModifiedUserPropertyIndex = -1;
  int32_t FCloudModifiedUserUUIDPropertyIndex = -1;
  int32_t FCloudCreatedUnixTimestampPropertyIndex = -1;
  int32_t FCloudModifiedUnixTimestampPropertyIndex = -1;
  int32_t FCloudFileSizeInBytePropertyIndex = -1;
  int32_t FCloudExistInServerPropertyIndex = -1;
  int32_t FCloudObjectUUIDPropertyIndex = -1;

  // Read inside a bracket held by the caller; times as "yyyy-mm-dd hh:nn:ss" texts.
  int64_t FileSize() { return readInt64(FFileSizePropertyIndex, -1); }
  void SetFileSize(int64_t value) { writeInt64(FFileSizePropertyIndex, value, -1); }
  QString CreateTime() { return readString(FCreateTimePropertyIndex, -1); }
  void SetCreateTime(const QString& value) { writeString(FCreateTimePropertyIndex, value, -1); }
  QString ModifyTime() { return readString(FModifyTimePropertyIndex, -1); }
  void SetModifyTime(const QString& value) { writeString(FModifyTimePropertyIndex, value, -1); }
  QString AccessTime() { return readString(FAccessTimePropertyIndex, -1); }
  void SetAccessTime(const QString& value) { writeString(FAccessTimePropertyIndex, value, -1); }
  QString Path() { return readString(FPathPropertyIndex, -1); }
  void SetPath(const QString& value) { writeString(FPathPropertyIndex, value, -1); }
  QString CloudCreatedUser() { return readString(FCloudCreatedUserPropertyIndex, -1); }
  QString CloudModifiedUser() { return readString(FCloudModifiedUserPropertyIndex, -1); }
  QString CloudModifiedUserUUID() { return readString(FCloudModifiedUserUUIDPropertyIndex, -1); }
  int64_t CloudCreatedUnixTimestamp() { return readInt64(FCloudCreatedUnixTimestampPropertyIndex, -1); }
  int64_t CloudModifiedUnixTimestamp() { return readInt64(FCloudModifiedUnixTimestampPropertyIndex, -1); }
  int64_t CloudFileSizeInByte() { return readInt64(FCloudFileSizeInBytePropertyIndex, -1); }
  bool CloudExistInServer();
  QString CloudObjectUUID() { return readString(FCloudObjectUUIDPropertyIndex, -1); }

  // The full name of the user signed in to the object's cloud: the cached one of the registered
  // wrapper of the nearest cloud ancestor; empty when there is none.
  QString ObtainCloudUserFullName();

  // Keys of the information pane of file objects, the core library's numbers of a file's size
  // and times in most kinds.
  static constexpr int32_t FileSizeInfoKey = 4;
  static constexpr int32_t CreateTimeInfoKey = 5;
  static constexpr int32_t ModifyTimeInfoKey = 6;

protected:
  // Takes the property numbers from the kind's own TProperty enumeration: the name, path and
  // cloud numbers every file kind has, and the virtual group, size and times where the kind
  // numbers them.
  template <typename TKind>
  void UseFilePropertyNumbers();

  // The information pane's texts of a file: the size with its byte count (key 4), the effective
  // create (5) and modify (6) times of the date-time that objectPointer addresses; false for any
  // other key.
  bool FormatFileInfo(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString);

  // Fills the caches of the kind's numbers, in the order the kinds read them.
  void FetchFileTimes();
  void FetchCloudProperties();
  // Name, display name, virtual group, size, path and the three times.
  void FetchFileListProperties();
  // The information pane's fields of a file: path, size, create time and creator, modify time
  // and modifier, cloud UUID, under the kind's numbers.
  void RegisterFileInfoFields();

  QString FileColumnText(TFileColumn column);
  // Texts in natural order. A local object compares the local times of both sides; a cloud
  // object each side's own effective time.
  int32_t CompareFileColumn(TCMFile& other, TFileColumn column);

  // The list icon by cloud state: local for a local object, else conflict, pending or synced.
  int32_t CloudStateImageIndex(int32_t local, int32_t conflict, int32_t pending, int32_t synced) const;

  // A cloud object whose sync state is pending or conflicting.
  bool IsPendingOrConflict() const;
  // The cloud's time for a synchronised cloud object, else the local one (for the modify time,
  // when the object is not pending or conflicting and has a cloud time).
  TDateTime EffectiveModifyTime(TDateTime local) const;
  TDateTime EffectiveCreateTime(TDateTime local) const;
  // Empty for a local object; cloudUserName (the signed-in user) when pending or conflicting;
  // else the cloud copy's modifier.
  QString ModifiedUserText(const QString& cloudUserName) const;
  // Empty for a local object; else the cloud copy's creator, or cloudUserName without one.
  QString CreatedUserText(const QString& cloudUserName) const;
};

template <typename TKind>
void TCMFile::UseFilePropertyNumbers()
{
  FOldNamePropertyIndex = TKind::pnOldName;
  FNamePropertyIndex = TKind::pnName;
  FDisplayNamePropertyIndex = TKind::pnDisplayName;
  if constexpr (requires { TKind::pnVirtualGroup; })
    FVirtualGroupPropertyIndex = TKind::pnVirtualGroup;
  if constexpr (requires { TKind::pnFileSize; })
    FFileSizePropertyIndex = TKind::pnFileSize;
  if constexpr (requires { TKind::pnCreateTime; })
    FCreateTimePropertyIndex = TKind::pnCreateTime;
  if constexpr (requires { TKind::pnModifyTime; })
    FModifyTimePropertyIndex = TKind::pnModifyTime;
  if constexpr (requires { TKind::pnAccessTime; })
    FAccessTimePropertyIndex = TKind::pnAccessTime;
  FPathPropertyIndex = TKind::pnPath;
  FIsCloudObjectPropertyIndex = TKind::pnIsCloudObject;
  FCloudCreatedUserPropertyIndex = TKind::pnCloudCreatedUser;
  FCloudModifiedUserPropertyIndex = TKind::pnCloudModifiedUser;
  FCloudCreatedUnixTimestampPropertyIndex = TKind::pnCloudCreatedUnixTimestamp;
  FCloudModifiedUnixTimestampPropertyIndex = TKind::pnCloudModifiedUnixTimestamp;
  FCloudFileSizeInBytePropertyIndex = TKind::pnCloudFileSizeInByte;
  FCloudObjectUUIDPropertyIndex = TKind::pnCloudObjectUUID;
  FCloudModifiedUserUUIDPropertyIndex = TKind::pnCloudModifiedUserUUID;
  FCloudExistInServerPropertyIndex = TKind::pnCloudExistInServer;
  FCloudSyncStatusPropertyIndex = TKind::pnCloudSyncStatus;
}

// Seconds since 1970-01-01 UTC as a local date-time; 0 stays 0.
TDateTime CloudTimeToLocal(int64_t seconds);
