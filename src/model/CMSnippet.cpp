#include "model/CMSnippet.h"

TCMSnippet::TCMSnippet() { UseFilePropertyNumbers<TCMSnippet>(); }

uint32_t TCMSnippet::GetPlaceholdersCount() { return readListCount(pnPlaceholders); }

TDeverirHandle TCMSnippet::getPlaceholderAtIndex(int64_t index) { return readObject(pnPlaceholders, index); }

void TCMSnippet::fetchProperties()
{
  FName_Cache = Name();
  FSnippetIsPreset_Cache = SnippetIsPreset();
  FSnippetConnType_Cache = SnippetConnType();
  FSnippetLabel_Cache = SnippetLabel();
  FComment_Cache = Comment();
  FText_Cache = Text();
  FPlaceholders_Cache.clear();
  const uint32_t count = GetPlaceholdersCount();
  for (uint32_t i = 0; i < count; ++i)
    FPlaceholders_Cache.append(getPlaceholderAtIndex(i));
  FFileSize_Cache = FileSize();
  FPath_Cache = Path();
  FetchFileTimes();
  FetchCloudProperties();
}
