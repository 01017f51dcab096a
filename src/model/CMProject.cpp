/*
 * Copies a project's values from the core library into cache fields and answers icons, texts and
 * ordering from those copies. The constructor hands the children and name numbers to the base
 * class. Until fetchProperties has run, the field defaults make a project look local with one
 * member.
 */
#include "model/CMProject.h"

#include "core/Localization.h"
#include "core/TextRoutines.h"
#include "model/CMTimeTexts.h"

using namespace Qt::StringLiterals;

TCMProject::TCMProject()
{
  FChildrenPropertyIndex = pnChildren;
  FNamePropertyIndex = pnName;
  FDisplayNamePropertyIndex = pnDisplayName;
}

TCCHolderStatus TCMProject::GetStatus() { return ssOpened; }

int32_t TCMProject::GetImageIndex()
{
  if (!IsCloud())
    return 128;
  return FCloudProjectMembersCount_Cache < 2 ? 396 : 397;
}

QString TCMProject::GetImage64Str()
{
  if (!IsCloud())
    return u"CONNECTION_64"_s;
  return FCloudProjectMembersCount_Cache < 2 ? u"PROJECT_64"_s : u"PROJECT_COLLABORATE_64"_s;
}

QString TCMProject::GetImagePaneStr() { return IsCloud() ? u"INFO_PANE_PROJECT"_s : QString(); }

QString TCMProject::GetObjectTypeString() { return IsCloud() ? rsProject : QString(); }

void TCMProject::fetchProperties()
{
  TCMHolder::fetchProperties();
  // The kind is read before the names because IsCloud() tests this cached value, not the core
  // library.
  FProjectType_Cache = ProjectType();
  if (IsCloud()) {
    FName_Cache = GetStringProperty(pnName);
    FDisplayName_Cache = GetStringProperty(pnDisplayName);
  } else {
    // The local project shows a fixed localized name instead of a stored one.
    FName_Cache = rsMyConnections;
    FDisplayName_Cache = rsMyConnections;
  }
  FCloudOwnerUserID_Cache = CloudOwnerUserID();
  FCloudOwnerFullName_Cache = CloudOwnerFullName();
  FCloudOwnerUUID_Cache = CloudOwnerUUID();
  FCloudProjectUUID_Cache = CloudProjectUUID();
  FCloudProjectIsSharedByOthers_Cache = CloudProjectIsSharedByOthers();
  FCloudProjectRole_Cache = CloudProjectRole();
  FCloudProjectMembersCount_Cache = CloudProjectMembersCount();
  FCloudCreatedUnixTimestamp_Cache = CloudCreatedUnixTimestamp();
  FCloudModifiedUnixTimestamp_Cache = CloudModifiedUnixTimestamp();
  // Registers the addresses of the cache fields under their property numbers. formatToStringHandle
  // supplies the text for the owner and the creation time; for the UUID it answers false.
  addObjectInfoDict(pnCloudOwnerUserID, &FCloudOwnerUserID_Cache);
  addObjectInfoDict(pnCloudCreatedUnixTimestamp, &FCloudCreatedUnixTimestamp_Cache);
  addObjectInfoDict(pnCloudProjectUUID, &FCloudProjectUUID_Cache);
}

bool TCMProject::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  switch (objectEnum) {
  case pnCloudOwnerUserID:
    HandledString = FCloudOwnerFullName_Cache + u" ("_s + FCloudOwnerUserID_Cache + u')';
    return true;
  case pnCloudCreatedUnixTimestamp:
    HandledString = UnixTimeText(FCloudCreatedUnixTimestamp_Cache);
    return true;
  default:
    return false;
  }
}

int32_t TCMProject::compareWith(TCMBase* AObject, TLvMainColumn)
{
  const auto* other = dynamic_cast<TCMProject*>(AObject);
  if (other == nullptr)
    return 0;
  // An own project (false) against a shared one (true) gives -1 and so comes first; owner and name
  // are compared when both sides agree on this flag.
  if (FCloudProjectIsSharedByOthers_Cache != other->FCloudProjectIsSharedByOthers_Cache)
    return FCloudProjectIsSharedByOthers_Cache ? 1 : -1;
  if (const int byOwner = CompareTextNatural(FCloudOwnerUserID_Cache, other->FCloudOwnerUserID_Cache); byOwner != 0)
    return byOwner;
  return CompareTextNatural(FDisplayName_Cache, other->FDisplayName_Cache);
}
