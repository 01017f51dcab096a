/*
 * Builds hover results as plain C records for callers and keeps the memory behind them alive until
 * they are released. MakeHoveredInfo copies issues and identifiers into one heap store, points the
 * record at those copies and registers the store under the record's address. ReleaseHoveredInfo
 * takes that same address to find and free everything at once. The table of live stores is shared
 * and guarded by a mutex.
 */
#include "EEHover.h"

#include "CompletionRecords.h"

#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace Ee {

namespace {

// One identifier's texts and the arrays of pointers the record hands out.
struct THoverIdentifierStore {
  THoverIdentifier Source;
  std::vector<const char*> Names;
  std::vector<const char*> Types;
  std::vector<TDeverirHandle> Refs;
  TEEIdentifier Record{};
};

// A record with everything it points to; deques keep the addresses of their items.
struct THoverRecordStore {
  TEEHoveredInfo Info{};
  std::vector<TEEInfoVariant> Variants;
  std::deque<THoverIssue> IssueTexts;
  std::deque<TEEIssue> Issues;
  std::deque<THoverIdentifierStore> Identifiers;
};

struct THoverRecords {
  std::mutex Lock;
  std::unordered_map<const TEEHoveredInfo*, std::unique_ptr<THoverRecordStore>> Live;
};

THoverRecords& LiveHoverRecords()
{
  static THoverRecords records;
  return records;
}

// Expects Source to be filled and the item to be at its final address, since the record points
// into both. Call it once per item: the arrays are appended to, not cleared.
void FillIdentifierRecord(THoverIdentifierStore& store)
{
  const THoverIdentifier& source = store.Source;
  for (const THoverPathEntry& entry : source.Path) {
    store.Names.push_back(entry.Name.constData());
    store.Types.push_back(entry.Type.constData());
    store.Refs.push_back(entry.Ref);
  }
  store.Record.start = source.Start;
  store.Record.length = source.Length;
  store.Record.name_tmp = source.Name.constData();
  store.Record.type_tmp = source.Type.constData();
  store.Record.comment_tmp = source.Comment.constData();
  store.Record.pathCount = int64_t(source.Path.size());
  // Taken only after the loop, because push_back may move the arrays.
  store.Record.pathNames_tmp = store.Names.data();
  store.Record.pathTypes_tmp = store.Types.data();
  store.Record.pathRefs = store.Refs.data();
}

} // namespace

const TEEHoveredInfo* MakeHoveredInfo(int64_t textPos, const std::vector<THoverIssue>& issues,
                                      const std::vector<THoverIdentifier>& identifiers)
{
  if (issues.empty() && identifiers.empty())
    return nullptr;
  auto store = std::make_unique<THoverRecordStore>();
  for (const THoverIssue& issue : issues) {
    // The message pointer must come from this stored copy, not from the caller's issue, which may
    // be gone before the record is.
    const THoverIssue& text = store->IssueTexts.emplace_back(issue);
    store->Issues.push_back(
      {text.Level, 0, text.Start, text.Length, text.StatementStart, text.StatementLength, text.Message.constData()});
    store->Variants.push_back({eevtIssue, 0, &store->Issues.back(), nullptr});
  }
  for (const THoverIdentifier& identifier : identifiers) {
    THoverIdentifierStore& item = store->Identifiers.emplace_back();
    item.Source = identifier;
    FillIdentifierRecord(item);
    store->Variants.push_back({eevtIdentifier, 0, nullptr, &item.Record});
  }
  // Variants is complete here, so its data pointer stays valid. Two issues and one identifier give
  // a count of 3, issues first.
  store->Info = {textPos, int64_t(store->Variants.size()), store->Variants.data()};
  const TEEHoveredInfo* info = &store->Info;
  THoverRecords& records = LiveHoverRecords();
  std::lock_guard guard(records.Lock);
  records.Live.emplace(info, std::move(store));
  return info;
}

void ReleaseHoveredInfo(const TEEHoveredInfo* info)
{
  // Declared before the guard so that it is destroyed after it: the store is freed with the lock
  // already released.
  std::unique_ptr<THoverRecordStore> released;
  THoverRecords& records = LiveHoverRecords();
  std::lock_guard guard(records.Lock);
  const auto found = records.Live.find(info);
  // Null or an unknown pointer matches no entry and is ignored.
  if (found != records.Live.end()) {
    released = std::move(found->second);
    records.Live.erase(found);
  }
}

QByteArray HoverTypeOfWordType(int32_t wordType)
{
  switch (wordType) {
  case cwtCatalog:
    return "CATALOG ID";
  case cwtSchema:
    return "SCHEMA ID";
  case cwtTable:
    return "TABLE ID";
  case cwtView:
    return "VIEW ID";
  case cwtField:
    return "COLUMN ID";
  // Other word types give an empty text.
  default:
    return {};
  }
}

} // namespace Ee
