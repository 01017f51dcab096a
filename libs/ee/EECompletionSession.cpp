// The completion session of an editor: what opens it, the candidates it offers (the parser's
// suggestions, the visible dynamic lists and the language's keywords), their filtering as the
// user types, the program's box driven through events 0 to 6, and the accepted row's insertion.
#include "EEEditor.h"

#include <Qsci/qscilexer.h>

#include <QHash>
#include <QKeyEvent>

#include <algorithm>

#include <memory>

namespace Ee {

namespace {

// Bytes from 0x80 up count as word bytes, so the parts of a multi-byte UTF-8 character do not end
// the word being typed.
bool IsCompletionWordByte(char c)
{
  return static_cast<unsigned char>(c) >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// Dynamic lists with a smaller ID are not offered as candidates of their own. Their entries can
// still reach the box through AddParentMembers, which looks through all the lists.
constexpr int64_t FirstDynamicList = 100001;
constexpr int64_t LanguageKeywordList = 1;

} // namespace

THandleTable<TCompletionEntryList>& CompletionLists()
{
  static THandleTable<TCompletionEntryList> table;
  return table;
}

// Each row owns one highlight range handle, so removing an entry list from its table also frees
// its ranges once the last holder lets go.
TCompletionEntryList::~TCompletionEntryList()
{
  for (const TDeverirHandle ranges : Matches)
    RangeLists().Remove(ranges);
}

// Filters by a case-blind search for the typed text and puts names that start with it before names
// that merely hold it; within a group the candidates' order stays. Typing "na" against "lastName"
// and "Name" gives "Name" at 0 first, then "lastName" at 4.
std::vector<TCompletionMatch> MatchCompletions(const std::vector<const TKeyword*>& candidates, const QByteArray& typed)
{
  const auto sameLetter = [](char a, char b) {
    return a == b || (a >= 'A' && a <= 'Z' && a + ('a' - 'A') == b) || (b >= 'A' && b <= 'Z' && b + ('a' - 'A') == a);
  };
  std::vector<TCompletionMatch> starting, holding;
  QHash<QByteArray, std::pair<bool, size_t>> firstOfName; // starting group?, row
  for (const TKeyword* keyword : candidates) {
    const QByteArray& name = keyword->Name;
    const auto found = std::search(name.begin(), name.end(), typed.begin(), typed.end(), sameLetter);
    // With nothing typed the search succeeds at the beginning, but for an empty name that is also
    // its end, so the end alone does not prove a miss.
    if (found == name.end() && !typed.isEmpty())
      continue;
    // The first candidate of a name wins and a later one just flags it as merged, so the order in
    // CompletionCandidates decides whose insert text is used. The row is remembered by index
    // because the vectors move their elements when they grow.
    const auto first = firstOfName.constFind(name);
    if (first != firstOfName.constEnd()) {
      (first->first ? starting : holding)[first->second].Merged = true;
      continue;
    }
    const int64_t at = found - name.begin();
    std::vector<TCompletionMatch>& group = at == 0 ? starting : holding;
    firstOfName.insert(name, {at == 0, group.size()});
    group.push_back({keyword, at, false});
  }
  starting.insert(starting.end(), holding.begin(), holding.end());
  return starting;
}

void TEditor::LoadLanguageKeywords()
{
  FLanguageKeywords.clear();
  // A temporary lexer without a parent supplies the words, so the list is filled even when the
  // widget has no lexer, as with highlighting off. It must outlive the copy made from words, which
  // points into it.
  const std::unique_ptr<QsciLexer> lexer(CreateLexer(FLanguage, nullptr));
  const char* words = lexer ? lexer->keywords(1) : nullptr;
  if (!words)
    return;
  const bool sql = QByteArray(lexer->language()) == "SQL";
  for (const QByteArray& word : QByteArray(words).split(' '))
    if (!word.isEmpty())
      FLanguageKeywords.push_back({1, sql ? word.toUpper() : word, sql ? word.toUpper() : word, {}, {}, {}, {}});
}

void TEditor::SetUseAutoComplete(bool value)
{
  FUseAutoComplete = value;
  if (!value)
    CloseCompletion();
}

void TEditor::SetListVisible(int64_t listID, bool visible)
{
  if (visible)
    FHiddenLists.remove(listID);
  else
    FHiddenLists.insert(listID);
}

QByteArray TEditor::CompletionTyped() const
{
  const int64_t caret = FSci ? FSci->Send(QsciScintillaBase::SCI_GETCURRENTPOS) : 0;
  return FSession.Open && caret >= FSession.WordStart ? Bytes(FSession.WordStart, caret - FSession.WordStart)
                                                      : QByteArray();
}

// Works from event 0 on, since the session is already open then, and the filtering that follows
// the event shows the rows. It does not refresh the box itself.
void TEditor::AddSuggestions(const TCompletionSuggestionList* list)
{
  if (!FSession.Open || !list)
    return;
  for (int64_t i = 0; i < list->count; ++i) {
    const TCompletionSuggestion& item = list->items[i];
    if (item.name)
      FSession.Suggestions.push_back({item.wordType,
                                      item.name,
                                      item.insertText ? item.insertText : item.name,
                                      {},
                                      item.parentName ? item.parentName : "",
                                      {},
                                      {}});
  }
}

void TEditor::StartParentMembers()
{
  if (FSession.Open)
    FSession.Members.clear();
}

// The members are copied into the session, so they survive a dynamic list being replaced or
// discarded. Hidden lists are searched too.
void TEditor::AddParentMembers(const QByteArray& owner)
{
  if (!FSession.Open)
    return;
  for (const auto& [listID, keywords] : FDynamicLists)
    for (const TKeyword& keyword : keywords)
      if (keyword.ParentInfo == owner)
        FSession.Members.push_back(keyword);
}

// The pointers lead into the session and the editor's lists and hold until one of those changes.
// RefreshCompletion therefore copies the matching rows before it calls the program.
std::vector<const TKeyword*> TEditor::CompletionCandidates() const
{
  std::vector<const TKeyword*> candidates;
  for (const auto* offered : {&FSession.Members, &FSession.Suggestions})
    for (const TKeyword& keyword : *offered)
      candidates.push_back(&keyword);
  for (const auto& [listID, keywords] : FDynamicLists)
    if (listID >= FirstDynamicList && !FHiddenLists.contains(listID))
      for (const TKeyword& keyword : keywords)
        candidates.push_back(&keyword);
  // The parser's suggestions hold the language's keywords already.
  if (FSession.Suggestions.empty() && !FHiddenLists.contains(LanguageKeywordList))
    for (const TKeyword& keyword : FLanguageKeywords)
      candidates.push_back(&keyword);
  return candidates;
}

void TEditor::CharAdded(int character)
{
  if (!FUseAutoComplete || !FSci)
    return;
  // A typed dot is no word byte, so the refresh closes the open session and the code below can
  // open the next. When a letter closes it for lack of matches, this keystroke opens no other.
  if (FSession.Open) {
    RefreshCompletion();
    // A dot ends the session of the word before it and opens the one of the names after it.
    if (FSession.Open || character != '.')
      return;
  }
  const int64_t caret = FSci->Send(QsciScintillaBase::SCI_GETCURRENTPOS);
  if (character == '.') {
    StartCompletion(".", caret);
  } else if (character >= 0x80 || (character > 0 && IsCompletionWordByte(char(character)))) {
    const int64_t start = FSci->Send(QsciScintillaBase::SCI_WORDSTARTPOSITION, caret, 1);
    StartCompletion(Bytes(start, caret - start), start);
  }
}

void TEditor::StartCompletion(const QByteArray& trigger, int64_t wordStart)
{
  // Open is set before event 0 so that the program can add suggestions from within it; Starting
  // keeps SetDynamicList from showing a half-filled box meanwhile.
  FSession = {.Open = true, .WordStart = wordStart, .AfterDot = trigger == ".", .Starting = true};
  TEEAutoCompleteSessionData data{trigger.constData(), 0, 0};
  const QPointer<TEditor> self(this);
  Deliver(0, &data);
  // The program may have destroyed the editor during the event; after that no member may be
  // touched.
  if (!self)
    return;
  FSession.Starting = false;
  if (data.refuse) {
    FSession = {};
    return;
  }
  RefreshCompletion();
}

// Filters again for the text between the word's start and the caret and shows the result through
// event 2. A deletion passes its own caret, since Scintilla has not moved the real one yet; -1
// asks for the current one. With anew the box is rebuilt although the typed text is the same, as
// when a list has arrived.
void TEditor::RefreshCompletion(int64_t caret, bool anew)
{
  if (!FSession.Open || !FSci)
    return;
  if (caret < 0)
    caret = FSci->Send(QsciScintillaBase::SCI_GETCURRENTPOS);
  // A caret before the word's start yields a line feed, which is no word byte, so the check below
  // closes the session.
  const QByteArray typed =
    caret >= FSession.WordStart ? Bytes(FSession.WordStart, caret - FSession.WordStart) : QByteArray("\n");
  // One keystroke arrives both as an added character and as a selection update; the second finds
  // the text unchanged and stops here.
  if (FSession.EntryList && typed == FSession.Typed && !anew)
    return;
  FSession.Typed = typed;
  if (std::any_of(typed.begin(), typed.end(), [](char c) { return !IsCompletionWordByte(c); })) {
    CloseCompletion();
    return;
  }
  const std::vector<TCompletionMatch> matches = MatchCompletions(CompletionCandidates(), typed);
  // After a dot with nothing typed the session stays open without a box, waiting for a dynamic
  // list to answer.
  if (matches.empty() && FSession.AfterDot && typed.isEmpty() && !FSession.EntryList)
    return;
  if (matches.empty()) {
    CloseCompletion();
    return;
  }
  auto list = std::make_shared<TCompletionEntryList>();
  list->Keywords.reserve(matches.size());
  for (const TCompletionMatch& match : matches) {
    list->Keywords.push_back(*match.Keyword);
    list->Merged.push_back(match.Merged);
    // The range marks the typed part within the name: "na" found in "lastName" is {4, 2}.
    list->Matches.push_back(
      RangeLists().Add(std::make_shared<std::vector<TRange>>(std::vector<TRange>{{match.MatchStart, typed.size()}})));
  }
  CompletionLists().Remove(FSession.EntryList);
  FSession.EntryList = CompletionLists().Add(std::move(list));
  const int64_t line = FSci->Send(QsciScintillaBase::SCI_LINEFROMPOSITION, FSession.WordStart);
  const int32_t lineHeight = int32_t(FSci->Send(QsciScintillaBase::SCI_TEXTHEIGHT, line));
  // The box hangs under the word's first character: a line whose top is at 40 and whose height is
  // 18 puts it at 58.
  const TEEAutoCompleteShowData show{
    int32_t(FSci->Send(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, FSession.WordStart)),
    int32_t(FSci->Send(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, FSession.WordStart)) + lineHeight,
    lineHeight,
    0,
    int32_t(matches.size()),
    0,
    FSession.EntryList,
    FSession.EntryList};
  Deliver(2, &show);
}

void TEditor::CloseCompletion()
{
  if (!FSession.Open)
    return;
  CompletionLists().Remove(FSession.EntryList);
  // The session is reset before the events go out, so a callback that closes the completion again
  // returns at once.
  FSession = {};
  const QPointer<TEditor> self(this);
  Deliver(3, nullptr);
  if (self)
    Deliver(1, nullptr);
}

void TEditor::AcceptChosenCompletion()
{
  // The program writes the chosen row through the pointer of event 6; -1 stays when nobody answers
  // or no row is chosen.
  int32_t chosen = -1;
  Deliver(6, &chosen);
  if (chosen >= 0)
    AcceptCompletion(chosen);
}

void TEditor::AcceptCompletion(int64_t index)
{
  const std::shared_ptr<TCompletionEntryList> list = CompletionLists().Find(FSession.EntryList);
  if (!FSci || !list || index < 0 || index >= int64_t(list->Keywords.size()))
    return;
  const TKeyword keyword = list->Keywords[size_t(index)];
  // The word's start must be read before CloseCompletion clears the session. Closing first also
  // keeps the replacement below from filtering the box again through the modification signal.
  const int64_t start = FSession.WordStart;
  const int64_t caret = FSci->Send(QsciScintillaBase::SCI_GETCURRENTPOS);
  CloseCompletion();
  FSci->Send(QsciScintillaBase::SCI_SETTARGETRANGE, start, std::max(start, caret));
  FSci->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, keyword.InsertString.size(),
                      keyword.InsertString.constData());
  FSci->Send(QsciScintillaBase::SCI_GOTOPOS, start + keyword.InsertString.size());
  for (const TRange& placeholder : keyword.Placeholders)
    SetPlaceholder(start + placeholder.Start, placeholder.Length, true);
  if (!keyword.Placeholders.empty()) {
    // Back at the start, GotoNextPlaceholder selects the first placeholder of the inserted text
    // instead of one behind it.
    FSci->Send(QsciScintillaBase::SCI_GOTOPOS, start);
    GotoNextPlaceholder();
  }
}

bool TEditor::eventFilter(QObject* watched, QEvent* event)
{
  // Only mouse moves, presses and key presses matter; the editor widget is not touched for any
  // other event, since those include the ones its own destructor sends, when it is no longer a
  // TScintilla.
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::KeyPress)
    return QObject::eventFilter(watched, event);
  if (FSci && watched == FSci->viewport())
    return PointerEvent(event) || QObject::eventFilter(watched, event);
  if (watched != FSci || event->type() != QEvent::KeyPress || !FSession.Open)
    return QObject::eventFilter(watched, event);
  switch (static_cast<QKeyEvent*>(event)->key()) {
  case Qt::Key_Up:
    Deliver(4, nullptr);
    return true;
  case Qt::Key_Down:
    Deliver(5, nullptr);
    return true;
  case Qt::Key_Escape:
    CloseCompletion();
    return true;
  case Qt::Key_Return:
  case Qt::Key_Enter:
  case Qt::Key_Tab: {
    int32_t chosen = -1;
    Deliver(6, &chosen);
    // Without a chosen row the key is let through, so Return still breaks the line and Tab still
    // indents.
    if (chosen < 0) {
      CloseCompletion();
      return false;
    }
    AcceptCompletion(chosen);
    return true;
  }
  default:
    return QObject::eventFilter(watched, event);
  }
}

} // namespace Ee
