/*
 * Answers a holder's questions by two routes. Path and key are asked of the core library by
 * handle, while counts and elements of the child lists go through the inherited property readers
 * with the numbers that the concrete kind has set.
 */
#include "model/CMHolder.h"

#include "engine/CCDeverir.h"

TCMHolder::TCMHolder() { FStatusEvent.SetEvent(); }

TCCHolderStatus TCMHolder::GetStatus() { return FStatus; }

QString TCMHolder::GetPath() { return CCDeverir->obtainFilePath(FCCHandle); }

QString TCMHolder::GetKey() { return CCDeverir->obtainRegKey(FCCHandle); }

uint32_t TCMHolder::getChildrenCount() { return readListCount(FChildrenPropertyIndex); }

TDeverirHandle TCMHolder::getChildAtIndex(int64_t index) { return readObject(FChildrenPropertyIndex, index); }

uint32_t TCMHolder::getQueryCount() { return readListCount(FQueriesPropertyIndex); }

TDeverirHandle TCMHolder::getQueryAtIndex(int64_t index) { return readObject(FQueriesPropertyIndex, index); }

uint32_t TCMHolder::getQueryExportProfileCount() { return readListCount(FQueriesExportProfilesPropertyIndex); }

TDeverirHandle TCMHolder::getQueryExportProfileAtIndex(int64_t index)
{
  return readObject(FQueriesExportProfilesPropertyIndex, index);
}

uint32_t TCMHolder::getQueryVGroupCount() { return readListCount(FQueriesVGroupsPropertyIndex); }

TDeverirHandle TCMHolder::getQueryVGroupAtIndex(int64_t index)
{
  return readObject(FQueriesVGroupsPropertyIndex, index);
}

// Path and key are fetched through the virtual getters, so a kind that overrides one of them has
// its own answer cached here.
void TCMHolder::fetchProperties()
{
  FName_Cache = Name();
  FDisplayName_Cache = DisplayName();
  FPath_Cache = GetPath();
  FKey_Cache = GetKey();
}
