// The top of the object tree: one context per engine context, with the local project, the
// recent, favourite, continue and start-up lists, the cloud accounts and the schedules. The
// group object-list routines fill the eight handle lists; the context only holds them.
#pragma once

#include "PropertyNumbers.h"
#include "model/CMHolder.h"

class TCMContext : public TCMHolder {
public:
#define DEVERIR_PROPERTY_TABLE "properties/store/Context.tbl"
#include "model/PropertyMembers.inc"

  TDeverirHandle FLocalProjectHandle_Cache = 0;

  TCMHandleList& RecentList() { return FRecentList; }
  TCMHandleList& RecentModelList() { return FRecentModelList; }
  TCMHandleList& RecentChartsList() { return FRecentChartsList; }
  TCMHandleList& FavoriteList() { return FFavoriteList; }
  TCMHandleList& CloudList() { return FCloudList; }
  TCMHandleList& CloudProjectList() { return FCloudProjectList; }
  TCMHandleList& ScheduleList() { return FScheduleList; }
  TCMHandleList& ScheduleVirtualGroupList() { return FScheduleVirtualGroupList; }

  // The cloud list's routines: each walks the list under its lock and skips handles without a
  // registered cloud wrapper. A cloud needs attention when it is under maintenance, its sign-in
  // expired or its usage-exceed notice is unread.
  int32_t getCloudLoggedInCount();
  int32_t getCloudBadgeNumber();
  // The first cloud that needs attention, else the first opened one, else nil.
  TDeverirHandle getCloudHandleDefault();
  // Sets the status of every registered public cloud of the list.
  void setPublicCloudStatus(TCCHolderStatus AStatus);

  // Always opened.
  TCCHolderStatus GetStatus() override;
  // Only the local project; no name, path or key.
  void fetchProperties() override;

private:
  TCMHandleList FRecentList;
  TCMHandleList FRecentModelList;
  TCMHandleList FRecentChartsList;
  TCMHandleList FFavoriteList;
  TCMHandleList FCloudList;
  TCMHandleList FCloudProjectList;
  TCMHandleList FScheduleList;
  TCMHandleList FScheduleVirtualGroupList;
};
