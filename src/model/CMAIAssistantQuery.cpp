/*
 * Carries a saved action's properties from the core library into caches, and its two set
 * properties both ways between lists of numbers and bit masks.
 */
#include "model/CMAIAssistantQuery.h"

TCMAIAssistantQuery::TCMAIAssistantQuery()
{
  FOldNamePropertyIndex = 0;
  FNamePropertyIndex = 1;
  FDisplayNamePropertyIndex = 2;
  FVirtualGroupPropertyIndex = 3;
  FFileSizePropertyIndex = 4;
  FCreateTimePropertyIndex = 5;
  FModifyTimePropertyIndex = 6;
  FAccessTimePropertyIndex = 7;
  FPathPropertyIndex = 8;
}

// Entry n becomes bit n, so a list of 1 and 3 gives 2 + 8 = 10; duplicates collapse, and negative
// or too large entries are dropped before the shift.
uint32_t TCMAIAssistantQuery::ReadSet(int32_t property, int storage)
{
  uint32_t bits = 0;
  const uint32_t count = readListCount(property);
  for (uint32_t i = 0; i < count; ++i)
    if (const int32_t number = readInt(property, i); number >= 0 && number < storage)
      bits |= 1u << number;
  return bits;
}

void TCMAIAssistantQuery::WriteSet(int32_t property, uint32_t bits, int count)
{
  // Without emptying the list first, members no longer in bits would survive the write.
  removeAllInts(property);
  for (int bit = 0; bit < count; ++bit)
    if (bits & (1u << bit))
      insertInt(property, bit, -1);
}

void TCMAIAssistantQuery::fetchProperties()
{
  TCMBase::fetchProperties();
  FName_Cache = GetName();
  FFileSize_Cache = FileSize();
  FPath_Cache = Path();
  FetchFileTimes();
  FRequest_Cache = Request();
  FPinned_Cache = Pinned();
  FQueryType_Cache = QueryType();
  FResultType_Cache = ResultType();
  FUseCases_Cache = UseCases();
  FInputTypes_Cache = InputTypes();
  FExtraInfo_Cache = ExtraInfo();
}
