// A project: the local one ("My Connections") or a cloud project with its owner, the user's
// role and its members. The object-list routines fill the seven handle lists; the project only
// holds them.
#pragma once

#include "PropertyNumbers.h"
#include "model/CMHolder.h"

enum TCMProjectType : int32_t {
  ProjectTypeLocal = 0,
  ProjectTypeCloud = 1,
};

class TCMProject : public TCMHolder {
public:
#define DEVERIR_PROPERTY_TABLE "properties/files/Project.tbl"
#include "model/PropertyMembers.inc"

  TCMProject();

  TCMProjectType FProjectType_Cache = ProjectTypeLocal;
  QString FCloudOwnerUserID_Cache;
  QString FCloudOwnerFullName_Cache;
  QString FCloudOwnerUUID_Cache;
  QString FCloudProjectUUID_Cache;
  bool FCloudProjectIsSharedByOthers_Cache = false;
  QString FCloudProjectRole_Cache;
  int32_t FCloudProjectMembersCount_Cache = 1;
  int64_t FCloudCreatedUnixTimestamp_Cache = 0; // seconds since 1970-01-01 UTC
  int64_t FCloudModifiedUnixTimestamp_Cache = 0;

  TCMHandleList& ModelWorkspaceFileList() { return FModelWorkspaceFileList; }
  TCMHandleList& ChartsWorkspaceList() { return FChartsWorkspaceList; }
  TCMHandleList& ModelVirtualGroupList() { return FModelVirtualGroupList; }
  TCMHandleList& ModelWorkspaceFileVirtualGroupList() { return FModelWorkspaceFileVirtualGroupList; }
  TCMHandleList& ChartsWorkspaceVirtualGroupList() { return FChartsWorkspaceVirtualGroupList; }
  TCMHandleList& SnippetList() { return FSnippetList; }
  TCMHandleList& AIAssistantQueryList() { return FAIAssistantQueryList; }

  // Always opened.
  TCCHolderStatus GetStatus() override;
  // Local 128 / "CONNECTION_64"; a cloud project 396 / "PROJECT_64" with fewer than two members,
  // else 397 / "PROJECT_COLLABORATE_64".
  int32_t GetImageIndex() override;
  QString GetImage64Str() override;
  // "INFO_PANE_PROJECT" and "Project" for a cloud project; empty for the local one.
  QString GetImagePaneStr() override;
  QString GetObjectTypeString() override;
  void fetchProperties() override;
  // The owner as "full name (user ID)" (key 3) and the creation time (key 20).
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  // The user's own projects before those shared by others, then by owner and by name, in natural
  // order; 0 against anything but a project.
  int32_t compareWith(TCMBase* AObject, TLvMainColumn ASortColumn) override;

private:
  bool IsCloud() const { return FProjectType_Cache == ProjectTypeCloud; }

  TCMHandleList FModelWorkspaceFileList;
  TCMHandleList FChartsWorkspaceList;
  TCMHandleList FModelVirtualGroupList;
  TCMHandleList FModelWorkspaceFileVirtualGroupList;
  TCMHandleList FChartsWorkspaceVirtualGroupList;
  TCMHandleList FSnippetList;
  TCMHandleList FAIAssistantQueryList;
};
