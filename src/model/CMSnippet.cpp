/*
 * Copies a snippet's properties into its cache fields and converts its placeholders between core
 * objects and plain location and length pairs. Both range readers end in RangesOf and differ only
 * in where the handles come from: the cached list or a fresh walk of the list property. Writing
 * replaces the whole list but leaves the caches alone, so CachedPlaceholderRanges keeps using the
 * earlier handles until fetchProperties runs again.
 */
#include "model/CMSnippet.h"

#include "model/CMObjectType.h"

namespace {

// One placeholder range object, read or written through a bracket of its own.
class TCMSnippetRangeObject : public TCMObject {
public:
  explicit TCMSnippetRangeObject(TDeverirHandle handle) { setCCHandle(handle); }
};

constexpr int32_t RangeLocationProperty = 0;
constexpr int32_t RangeLengthProperty = 1;

QList<TCMSnippetRange> RangesOf(const QList<TDeverirHandle>& handles)
{
  QList<TCMSnippetRange> ranges;
  for (const TDeverirHandle handle : handles) {
    TCMSnippetRangeObject range(handle);
    // Declared after the wrapper, so it is destroyed first at the end of each pass, while the
    // wrapper it refers to still exists.
    TCMUnsafeAccess access(range);
    ranges.append({range.readInt64(RangeLocationProperty, -1), range.readInt64(RangeLengthProperty, -1)});
  }
  return ranges;
}

} // namespace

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
  // The loop below appends, so without this a second fetch would keep the handles of the first.
  FPlaceholders_Cache.clear();
  const uint32_t count = GetPlaceholdersCount();
  for (uint32_t i = 0; i < count; ++i)
    FPlaceholders_Cache.append(getPlaceholderAtIndex(i));
  FFileSize_Cache = FileSize();
  FPath_Cache = Path();
  FetchFileTimes();
  FetchCloudProperties();
}

QList<TCMSnippetRange> TCMSnippet::CachedPlaceholderRanges() { return RangesOf(FPlaceholders_Cache); }

QList<TCMSnippetRange> TCMSnippet::ReadPlaceholderRanges()
{
  QList<TDeverirHandle> handles;
  const uint32_t count = GetPlaceholdersCount();
  for (uint32_t i = 0; i < count; ++i)
    handles.append(getPlaceholderAtIndex(i));
  return RangesOf(handles);
}

void TCMSnippet::WritePlaceholderRanges(const QList<TCMSnippetRange>& ranges)
{
  removeAllObjects(pnPlaceholders, true);
  for (qsizetype i = 0; i < ranges.size(); ++i) {
    // The list was just emptied, so index i is its current end and the placeholders keep the order
    // of ranges.
    TCMSnippetRangeObject range(insertNewObject(pnPlaceholders, TCMObjectType::Range, i));
    TCMReadWriteAccess access(range);
    range.writeInt64(RangeLocationProperty, ranges[i].Location, -1);
    range.writeInt64(RangeLengthProperty, ranges[i].Length, -1);
  }
}
