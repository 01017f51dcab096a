// The completion entries of the editor library: keyword builders, the editors' dynamic keyword
// lists, the identifier callback of the core library's cache, the change mark and parse results.
#include "EEEditor.h"
#include "ee_engine.h"

namespace Ee {

// Both kinds of range lists live here: the placeholders a caller hands to EeAddKeyword and the
// highlight ranges RefreshCompletion makes for the rows of a box. EeGetHighlightRange reads either
// by handle.
THandleTable<std::vector<TRange>>& RangeLists()
{
  static THandleTable<std::vector<TRange>> table;
  return table;
}

THandleTable<TKeywordBuilder>& KeywordBuilders()
{
  static THandleTable<TKeywordBuilder> table;
  return table;
}

} // namespace Ee

namespace {

QByteArray TextOf(const char* text) { return text ? QByteArray(text) : QByteArray(); }

// The shared pointer keeps the builder alive while it is appended to, even if its handle is
// removed from the table meanwhile. An unknown handle drops the keyword without a word to the
// caller.
void AppendKeyword(TDeverirHandle builder, Ee::TKeyword keyword)
{
  if (const std::shared_ptr<Ee::TKeywordBuilder> found = Ee::KeywordBuilders().Find(builder)) {
    std::lock_guard guard(found->Lock);
    found->Keywords.push_back(std::move(keyword));
  }
}

// The core library's identifiers: userInfo carries the builder's handle.
void ReceiveIdentifier(void* userInfo, int32_t wordType, const char* name, const char* parentName,
                       const char* grandParentName)
{
  if (!name)
    return;
  Ee::TKeyword keyword;
  keyword.WordType = wordType;
  keyword.Name = name;
  keyword.InsertString = name;
  keyword.ParentInfo = TextOf(parentName);
  // The pointer-sized userInfo is the handle itself and not the address of one, so nothing is read
  // through it and nobody has to free it.
  AppendKeyword(reinterpret_cast<TDeverirHandle>(userInfo), std::move(keyword));
}

// Runs work on the living editor behind a handle, holding a shared pointer to it for the whole
// call. An unknown handle, or an editor whose widget is gone, gives the fallback. Calls without a
// result of their own pass 0 and return 0, because the template needs some Result type.
template <typename Result, typename Work>
Result OnCompletionEditor(TDeverirHandle handle, Result fallback, Work work)
{
  const std::shared_ptr<Ee::TEditor> editor = Ee::FindEditor(handle);
  return editor ? work(*editor) : fallback;
}

} // namespace

namespace Engine {

TDeverirHandle EeCreateKeywordBuilder() { return Ee::KeywordBuilders().Add(std::make_shared<Ee::TKeywordBuilder>()); }

void EeAddKeyword(TDeverirHandle builder, int32_t wordType, const char* name, const char* insertString,
                  const char* subInfo, const char* parentInfo, const char* comment, TDeverirHandle tags,
                  TDeverirHandle ranges)
{
  Ee::TKeyword keyword{
    wordType, TextOf(name), TextOf(insertString), TextOf(subInfo), TextOf(parentInfo), TextOf(comment), {}};
  // A keyword without a text of its own to insert inserts its name.
  if (keyword.InsertString.isEmpty())
    keyword.InsertString = keyword.Name;
  // The ranges are copied, so the caller's handle stays in the table and stays the caller's to
  // release. Their offsets count from the start of the inserted text: AcceptCompletion adds the
  // word's position to them.
  if (const auto placeholders = Ee::RangeLists().Find(ranges))
    keyword.Placeholders = *placeholders;
  AppendKeyword(builder, std::move(keyword));
}

void EeReleaseKeywordBuilder(TDeverirHandle builder) { Ee::KeywordBuilders().Remove(builder); }

// Takes the builder over: its handle is removed first and is dead after this call, even when the
// editor is no longer there. A second call with the same handle finds nothing and leaves the list
// as it is.
void EeSetDynamicKeywordList(TDeverirHandle editor, TDeverirHandle builder, int64_t listID)
{
  const std::shared_ptr<Ee::TKeywordBuilder> taken = Ee::KeywordBuilders().Remove(builder);
  if (!taken)
    return;
  std::vector<Ee::TKeyword> keywords;
  {
    // An append that found the builder before its removal may still be running; the lock waits for
    // it before the keywords are moved out.
    std::lock_guard guard(taken->Lock);
    keywords = std::move(taken->Keywords);
  }
  OnCompletionEditor(editor, 0, [&](Ee::TEditor& e) {
    e.SetDynamicList(listID, std::move(keywords));
    return 0;
  });
}

void EeDiscardDynamicKeywordList(TDeverirHandle editor, int64_t listID)
{
  OnCompletionEditor(editor, 0, [&](Ee::TEditor& e) {
    e.DiscardDynamicList(listID);
    return 0;
  });
}

void EeSetKeywordsBecomeLexerKeyword(TDeverirHandle editor, int64_t listID, int32_t keywordSet)
{
  OnCompletionEditor(editor, 0, [&](Ee::TEditor& e) {
    e.SetListAsLexerKeywords(listID, keywordSet);
    return 0;
  });
}

TIdentifierCallback EeGetIdentifierCallback() { return &ReceiveIdentifier; }

int64_t EeGetChangedPosition(TDeverirHandle editor)
{
  return OnCompletionEditor<int64_t>(editor, -1, [](Ee::TEditor& e) { return e.ChangedPosition(); });
}

void EeClearChangedPosition(TDeverirHandle editor)
{
  OnCompletionEditor(editor, 0, [](Ee::TEditor& e) {
    e.ClearChangedPosition();
    return 0;
  });
}

// A null result is allowed and just clears the issues shown before.
void EeSetParseResult(TDeverirHandle editor, const TParseResultView* result)
{
  OnCompletionEditor(editor, 0, [&](Ee::TEditor& e) {
    e.ShowParseIssues(result);
    return 0;
  });
}

void EeSetUseAutoComplete(TDeverirHandle editor, uint8_t value)
{
  OnCompletionEditor(editor, 0, [&](Ee::TEditor& e) {
    e.SetUseAutoComplete(value != 0);
    return 0;
  });
}

// An empty list counts 0, while -1 tells that the list was never set or was discarded, or that the
// editor is gone.
int64_t EeGetDynamicKeywordCount(TDeverirHandle editor, int64_t listID)
{
  return OnCompletionEditor<int64_t>(editor, -1, [&](Ee::TEditor& e) {
    const std::vector<Ee::TKeyword>* list = e.DynamicList(listID);
    return list ? int64_t(list->size()) : int64_t(-1);
  });
}

void EeAddSuggestionList(TDeverirHandle editor, const TCompletionSuggestionList* list)
{
  OnCompletionEditor(editor, 0, [&](Ee::TEditor& e) {
    e.AddSuggestions(list);
    return 0;
  });
}

// The texts in the entry point into the list's own byte arrays, they are not copies. They hold
// only as long as the entry list does: the next filtering in RefreshCompletion replaces that list,
// and CloseCompletion removes it, so the program must copy what it wants to keep.
uint8_t EeGetAutoCompleteEntry(TDeverirHandle entryList, TDeverirHandle extraInfo, int64_t index,
                               TEEAutoCompleteEntry* entry)
{
  const std::shared_ptr<Ee::TCompletionEntryList> list = Ee::CompletionLists().Find(entryList);
  if (!list || !entry || index < 0 || index >= int64_t(list->Keywords.size()))
    return 0;
  const Ee::TKeyword& keyword = list->Keywords[size_t(index)];
  const auto ranges = Ee::RangeLists().Find(list->Matches[size_t(index)]);
  *entry = {keyword.WordType,
            0,
            keyword.Name.constData(),
            keyword.SubInfo.constData(),
            keyword.ParentInfo.constData(),
            keyword.Comment.constData(),
            ranges ? int64_t(ranges->size()) : 0,
            list->Matches[size_t(index)],
            list->Merged[size_t(index)]};
  return 1;
}

// The extra information of a list is the list itself: a row is named by its index.
int32_t EeGetAutoCompleteEntryID(TDeverirHandle extraInfo, int64_t index)
{
  const std::shared_ptr<Ee::TCompletionEntryList> list = Ee::CompletionLists().Find(extraInfo);
  return list && index >= 0 && index < int64_t(list->Keywords.size()) ? int32_t(index) : -1;
}

// Either output pointer may be null when the caller wants just the other value. Nothing is written
// when the handle is unknown or the index is out of range.
uint8_t EeGetHighlightRange(TDeverirHandle ranges, int64_t index, int64_t* startPos, int64_t* length)
{
  const auto found = Ee::RangeLists().Find(ranges);
  if (!found || index < 0 || index >= int64_t(found->size()))
    return 0;
  if (startPos)
    *startPos = (*found)[size_t(index)].Start;
  if (length)
    *length = (*found)[size_t(index)].Length;
  return 1;
}

void EeAcceptAutoComplete(TDeverirHandle editor)
{
  OnCompletionEditor(editor, 0, [](Ee::TEditor& e) {
    e.AcceptChosenCompletion();
    return 0;
  });
}

void EeSetDynamicKeywordListVisibility(TDeverirHandle editor, int64_t listID, uint8_t visible)
{
  OnCompletionEditor(editor, 0, [&](Ee::TEditor& e) {
    e.SetListVisible(listID, visible != 0);
    return 0;
  });
}

void EeSetStaticKeywordListVisibility(TDeverirHandle editor, int64_t listID, uint8_t visible)
{
  // Static and dynamic lists share one set of hidden IDs, which works because their numbers lie
  // apart: the language's keywords are list 1, and the dynamic lists offered start at 100001.
  EeSetDynamicKeywordListVisibility(editor, listID, visible);
}

void EeResetKeywordListVisibility(TDeverirHandle editor)
{
  OnCompletionEditor(editor, 0, [](Ee::TEditor& e) {
    e.ResetListVisibility();
    return 0;
  });
}

// A session that offers an owner's members starts from none: members of an owner offered
// before in the open session are dropped.
void EeStartParentInfoSession(TDeverirHandle editor)
{
  OnCompletionEditor(editor, 0, [](Ee::TEditor& e) {
    e.StartParentMembers();
    return 0;
  });
}

// The members of one owner: the entries of the dynamic lists whose owner is the last part of the
// qualified name.
void EeAddParentInfoMembers(TDeverirHandle editor, const char* parentInfo, int32_t weight)
{
  if (!parentInfo)
    return;
  OnCompletionEditor(editor, 0, [&](Ee::TEditor& e) {
    // For "db.sales.orders" the owner handed on is "orders". A name without a dot splits into one
    // part, so last() has an element there too.
    e.AddParentMembers(QByteArray(parentInfo).split('.').last());
    return 0;
  });
}

void EeReleaseHoveredInfo(const TEEHoveredInfo* info) { Ee::ReleaseHoveredInfo(info); }

uint8_t EeJumpToSource(TDeverirHandle editor, int64_t position)
{
  return OnCompletionEditor<uint8_t>(editor, 0, [&](Ee::TEditor& e) { return e.JumpToDeclaration(position) ? 1 : 0; });
}

} // namespace Engine
