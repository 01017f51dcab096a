/*
 * Feeds code completion in the SQL editor: it answers the editor library's events by choosing
 * keyword lists, filling them from the identifier cache and the parser's result, and narrowing
 * them per connection kind. A session start goes through DispatchEditorEvent to the handler for
 * the scope's connection kind, and the session's end undoes the filtering. The scope handle and
 * the dot-request counter are shared by sessions and fetches, and decide whether a late answer
 * still counts. InitEditor has to run before anything that uses the library's handle; theme, font
 * and image settings given earlier are kept and applied there.
 */
#include "editor/EEAutoCompleteMemo.h"

#include "core/DeverirTheme.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "engine/CCDeverir.h"
#include "engine/CCMongoScripts.h"
#include "engine/LibEE.h"
#include "forms/BaseForm.h"
#include "forms/InputBox.h"
#include "forms/WDialogs.h"
#include "model/CMDbObjects.h"
#include "model/CMServer.h"

#include <QApplication>
#include <QLayout>
#include <QTimer>

#include <cmath>
#include <memory>
#include <cstring>

namespace {

// The parent-info session ranks members by kind.
constexpr int32_t ParentInfoWeight = 170000;

} // namespace

TEEAutoCompleteMemo::TEEAutoCompleteMemo() : FOwnID(RegisterNewFormID()), FAutoCompleteFont(QApplication::font())
{
  // The dialog starts with the current name filled in, and only OK counts as a confirmation; on
  // false, RenameRequested leaves the library's request untouched.
  AskNewSymbolName = [](const QString& current, QString& newName) {
    newName = current;
    return WInputQuery(tr("Rename Symbol"), tr("New Name") + u':', newName) == mrOk;
  };
  FHoveredInfoPanelTimer = new QTimer(this);
  FHoveredInfoPanelTimer->setSingleShot(true);
  connect(FHoveredInfoPanelTimer, &QTimer::timeout, this, &TEEAutoCompleteMemo::OnHoveredInfoPanelTimer);
}

// The popup, list and comment pane are made first and take over the theme, font and image handler
// stored so far. The base class then makes the editor, so the list can get its handle only after
// that call.
void TEEAutoCompleteMemo::InitEditor(QWidget* parent)
{
  FAutoCompleteBoxPopup = new TEEAutoCompleteBoxPopup(this);
  FAutoCompleteBoxPopup->SetDarkTheme(FDarkTheme);
  FAutoCompleteBox = new TEEAutoCompleteBox(FAutoCompleteBoxPopup);
  FAutoCompleteBox->SetDarkTheme(FDarkTheme);
  FAutoCompleteBox->setFont(FAutoCompleteFont);
  FAutoCompleteBox->SetOnGetImageIndex(FAutoCompleteGetImageIndex);
  FAutoCompleteBox->SetCaretOrigin(this);
  connect(FAutoCompleteBox, &TEEAutoCompleteBox::Changed, this, &TEEAutoCompleteMemo::FollowChosenEntry);
  FAutoCompleteBoxComment = new TEEAutoCompleteBoxComment(FAutoCompleteBoxPopup);
  // The pane starts hidden, so the popup height set below is for the list alone;
  // SetShowAutoCompleteComments adds and removes the pane's height.
  FAutoCompleteBoxComment->hide();
  FAutoCompleteBoxPopup->layout()->addWidget(FAutoCompleteBox);
  FAutoCompleteBoxPopup->layout()->addWidget(FAutoCompleteBoxComment);
  TEEMemo::InitEditor(parent);
  WatchEditorInput();
  FAutoCompleteBox->SetEEHandle(Handle());
  // Sizes are given for 96 dpi and rounded down after scaling: at 144 dpi the scale is 1.5, which
  // makes the popup 600 by 270 and the comment pane 150 high.
  const double scale = logicalDpiX() / 96.0;
  FAutoCompleteBoxPopup->resize(int(std::floor(scale * 400)), int(std::floor(scale * 180)));
  FAutoCompleteBoxComment->setFixedHeight(int(std::floor(scale * 100)));
}

bool TEEAutoCompleteMemo::IsAutoCompleteWindowShowing() const
{
  return FAutoCompleteBoxPopup && FAutoCompleteBoxPopup->isVisible();
}

void TEEAutoCompleteMemo::ApplyThemeColors()
{
  TEEMemo::ApplyThemeColors();
  SetDarkTheme(IsDarkTheme());
}

void TEEAutoCompleteMemo::SetDarkTheme(bool value)
{
  FDarkTheme = value;
  if (FAutoCompleteBox) {
    FAutoCompleteBoxPopup->SetDarkTheme(value);
    FAutoCompleteBox->SetDarkTheme(value);
  }
}

void TEEAutoCompleteMemo::SetShowAutoCompleteComments(bool value)
{
  // Asks whether the pane would show inside the popup, since isVisible is false whenever the popup
  // itself is closed. Leaving when the state already matches also keeps the height from being
  // added or taken away twice.
  if (!FAutoCompleteBoxComment || FAutoCompleteBoxComment->isVisibleTo(FAutoCompleteBoxPopup) == value)
    return;
  FAutoCompleteBoxComment->setVisible(value);
  // At 96 dpi, showing the pane grows a popup of 180 to 280 and hiding it brings back 180, so the
  // list keeps its own height.
  const int change = value ? FAutoCompleteBoxComment->height() : -FAutoCompleteBoxComment->height();
  FAutoCompleteBoxPopup->resize(FAutoCompleteBoxPopup->width(), FAutoCompleteBoxPopup->height() + change);
}

void TEEAutoCompleteMemo::SetAutoCompleteFont(const QFont& font)
{
  FAutoCompleteFont = font;
  if (FAutoCompleteBox)
    FAutoCompleteBox->setFont(font);
}

void TEEAutoCompleteMemo::SetAutoCompleteGetImageIndex(TAutoCompleteGetImageIndexEvent handler)
{
  FAutoCompleteGetImageIndex = std::move(handler);
  if (FAutoCompleteBox)
    FAutoCompleteBox->SetOnGetImageIndex(FAutoCompleteGetImageIndex);
}

// Runs after every change of the current row. A closed list or an entry without a comment empties
// the pane, so the text of the previous row does not linger.
void TEEAutoCompleteMemo::FollowChosenEntry()
{
  if (!FAutoCompleteBoxComment->isVisibleTo(FAutoCompleteBoxPopup))
    return;
  TEEAutoCompleteEntry entry{};
  FAutoCompleteBoxComment->SetComment(
    FAutoCompleteBox->GetSelectedEntry(entry) && entry.comment ? QString::fromUtf8(entry.comment) : QString());
}

// Events 0 and 18 carry a structure that is also the reply, hence the casts that drop const: a
// session start can be refused in it and a rename writes the new name into it. Event 14 is
// swallowed here and does not reach the base class; numbers not listed do.
void TEEAutoCompleteMemo::DispatchEditorEvent(int eventType, const void* data)
{
  switch (eventType) {
  case 0:
    SessionStarted(*static_cast<TEEAutoCompleteSessionData*>(const_cast<void*>(data)));
    break;
  case 1:
    SessionEnded();
    break;
  case 2:
  case 3:
  case 4:
  case 5:
  case 6:
    if (FAutoCompleteBox)
      FAutoCompleteBox->HandleAutoCompleteEvent(eventType, const_cast<void*>(data));
    break;
  case 14:
    break;
  case 15:
    HandleOnHoveredInfo(static_cast<const TEEHoveredInfo*>(data));
    break;
  case 16:
    setCursor(data && *static_cast<const uint8_t*>(data) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    break;
  case 17:
    HandleOnInfoLinkClicked(static_cast<const TEEIdentifier*>(data));
    break;
  case 18:
    RenameRequested(const_cast<void*>(data));
    break;
  default:
    TEEMemo::DispatchEditorEvent(eventType, data);
  }
}

// The host's predicate is asked first, even while completion is off, and its refusal is written
// back into the session. With completion off or no scope the session is not refused; it just gets
// nothing added from here.
void TEEAutoCompleteMemo::SessionStarted(TEEAutoCompleteSessionData& session)
{
  const QByteArray trigger = session.triggerText ? QByteArray(session.triggerText) : QByteArray();
  if (FShouldAutoCompleteStart && !FShouldAutoCompleteStart(trigger)) {
    session.refuse = 1;
    return;
  }
  if (!FAutoCompleteEnabled || !FScopeHolderHandle)
    return;
  switch (TCCDeverir::getConnType(FScopeHolderHandle)) {
  case ccMONGODB:
    SessionStartedMongoDB(trigger);
    break;
  case ccREDIS:
    SessionStartedRedis(session);
    break;
  default:
    SessionStartedDefault(trigger, session.positionFlag == 0);
    break;
  }
}

// With a parser thread, suggestions come from its parse of the text; without one, the members of
// the parent info stand in, if one was set. The host is told in either case, also when no
// suggestions were found.
void TEEAutoCompleteMemo::SessionStartedDefault(const QByteArray& trigger, bool triggerEndsAtCaret)
{
  if (FParserThread) {
    // The position asked about is where the trigger begins. With the caret at 10 and the trigger
    // "." ending there, it is 9; when the trigger does not end at the caret, the caret itself is
    // used.
    const int64_t pos = GetCurrentPosition() - (triggerEndsAtCaret ? trigger.size() : 0);
    const TCompletionSuggestionList* list = nullptr;
    // After a dot, a changed position other than -1 means the text has an edit the last parse may
    // not cover, so an updated result is waited for instead of using the present one.
    if (trigger == "." && ChangedPosition() != -1) {
      // The waits grow and add up to at most 3 seconds, on the main thread. If all three run out,
      // the list stays null and nothing is added.
      for (const int waitMs : {300, 700, 2000}) {
        if (!FParserThread)
          break;
        if (FParserThread->WaitForUpdatedParseResult(waitMs)) {
          list = FParserThread->GetParserResult(pos, true);
          break;
        }
      }
    } else {
      list = FParserThread->GetParserResult(pos, false);
    }
    if (list)
      LibEE::eeAddSuggestionList(Handle(), list);
  } else if (!FAutoCompleteParentInfo.isEmpty()) {
    LibEE::eeStartParentInfoSession(Handle());
    LibEE::eeAddParentInfoMembers(Handle(), FAutoCompleteParentInfo.constData(), ParentInfoWeight);
  }
  NotifySessionStarted(trigger);
}

namespace {

// The library's member list of what a MongoDB expression evaluates to; 0 for none.
int64_t MongoMemberList(int32_t parsedType)
{
  // The list numbers follow the type numbers in two runs with exceptions: type 1 gives 700, 4
  // gives 703 and 12 gives 711, then 14 gives 712 and 34 gives 732. Types 13, 36 and 37 are mapped
  // singly, and others, such as 3 and 35, have no list.
  if (parsedType == 1 || parsedType == 2 || (parsedType >= 4 && parsedType <= 12))
    return 699 + parsedType;
  if (parsedType == 13)
    return 733;
  if (parsedType >= 14 && parsedType <= 34)
    return 698 + parsedType;
  if (parsedType == 36)
    return 735;
  if (parsedType == 37)
    return 734;
  return 0;
}

// The database a script's "db" stands for: the editor's schema, or without one the database of
// the scope the names come from: the holder's own database, a connection's only one (a folder's),
// else the one the shell starts in.
QByteArray ScriptDatabase(const QByteArray& schema, TDeverirHandle scope)
{
  if (!schema.isEmpty() || !scope)
    return schema;
  // Below its connection a holder is a database or stands in one.
  const TDeverirHandle connection = TCCDeverir::getServer(scope);
  if (connection) {
    // When the scope has no schema above it or of its own, the scope is itself taken as the
    // database.
    const TDeverirHandle database = TCCDeverir::getSchema(scope);
    return FetchNameOfHandle(database ? database : scope).toUtf8();
  }
  TDeverirHandle only = 0;
  if (auto* server = dynamic_cast<TCMObject*>(ObtainCMBase(scope, true))) {
    const TCMReadAccess access(*server);
    // Only a single known database is unambiguous; with none or several the result is "test", the
    // database the MongoDB shell opens by default.
    if (server->readListCount(TCMServer_MONGODB::pnDatabases) == 1)
      only = server->readObject(TCMServer_MONGODB::pnDatabases, 0);
  }
  return only ? FetchNameOfHandle(only).toUtf8() : QByteArray("test");
}

} // namespace

// MongoDB scripts complete members after "." from the library's list for what the expression
// before it is (a database's also offers its collections) and operators after "$".
void TEEAutoCompleteMemo::SessionStartedMongoDB(const QByteArray& trigger)
{
  if (trigger == "$") {
    LibEE::eeSetStaticKeywordListVisibility(Handle(), 736, true);
  } else if (trigger == ".") {
    TCCMongoParsedParent parent;
    const QByteArray text = GetText();
    // A script that cannot be read there offers no member list.
    if (!text.isEmpty() && ParseMongoScriptParent(text, GetCurrentPosition(), parent) &&
        parent.ParentType == MongoParsedTypeDB) {
      // A database the expression itself names wins over the editor's schema. If it is identified
      // but its name is empty, there is no fallback, so collections of a different database are
      // not offered.
      const bool named = !parent.DBName.isEmpty() || parent.DBNameIdentified;
      const QByteArray database = named ? parent.DBName : ScriptDatabase(FSchemaName, FScopeHolderHandle);
      if (!database.isEmpty())
        FetchDotIdentifiers(database);
    }
    if (const int64_t list = MongoMemberList(parent.ParentType))
      LibEE::eeSetStaticKeywordListVisibility(Handle(), list, true);
  } else {
    // Any other trigger leaves the lists as they are and is not announced to the host.
    return;
  }
  // Hides the general lists so that only what suits the trigger remains; the dot identifier list
  // is left out of this because it holds the collections just fetched.
  for (const int64_t list : {int64_t(1), int64_t(2)})
    LibEE::eeSetStaticKeywordListVisibility(Handle(), list, false);
  for (const int64_t list : {EEIdentifierList, EESnippetList, EEParameterList})
    LibEE::eeSetDynamicKeywordListVisibility(Handle(), list, false);
  // Tells SessionEnded that visibility was changed and must be reset; without it the hidden lists
  // would stay hidden in later sessions.
  FIsAutoCompleteListFiltered = true;
  NotifySessionStarted(trigger);
}

void TEEAutoCompleteMemo::SetAutoCompleteCatalogSchema(const QString& catalog, const QString& schema)
{
  FCatalogName = catalog.toUtf8();
  FSchemaName = schema.toUtf8();
}

// Replaces the dot list with what the cache holds now and never starts a fetch. The worker's
// answer can therefore call it without looping when the parent turns out to be empty.
int32_t TEEAutoCompleteMemo::ShowDotIdentifiers(const QByteArray& parentName)
{
  const TDeverirHandle builder = LibEE::eeCreateKeywordBuilder();
  const int32_t result =
    CCDeverir->idCacheObtainIdentifiers(FScopeHolderHandle, parentName, {}, {}, 0, LibEE::eeGetIdentifierCallback(),
                                        reinterpret_cast<void*>(builder));
  DiscardDynamicKeywordList(EEDotIdentifierList);
  LibEE::eeSetDynamicKeywordList(Handle(), builder, EEDotIdentifierList);
  return result;
}

int32_t TEEAutoCompleteMemo::FetchDotIdentifiers(const QByteArray& parentName)
{
  // Counted before any early return, so each new request outdates the answers still on their way.
  const uint64_t request = ++FDotRequest;
  if (!FScopeHolderHandle)
    return 0;
  const int32_t result = ShowDotIdentifiers(parentName);
  if (result != 0 || !DeverirThreadCenter)
    return result;
  // The cache holds nothing under the parent: a worker fills it, and its answer is shown while
  // the list it was asked for is still the editor's. A worker already reading that parent is
  // joined rather than doubled.
  const TDotFetch fetch{FScopeHolderHandle, parentName};
  const bool running = FDotFetches.contains(fetch);
  // A joined worker takes over the newest request number. If request 5 asks for "a", 6 for "b" and
  // 7 for "a" again, the first worker's answer counts as 7 and is shown, while the answer for "b"
  // is dropped.
  FDotFetches[fetch] = request;
  if (running)
    return result;
  TDeverirThreadCenter* const center = DeverirThreadCenter;
  center->StartThread([this, center, ownID = FOwnID, fetch] {
    if (const TDeverirHandle holder = CCDeverir->idCacheObtainFetchHolder(fetch.first, true))
      CCDeverir->idCacheFetchSchemaIdentifiers(holder, fetch.second);
    // The editor is reached only on the main thread, and only while it lives.
    center->QueueForForm(ownID, [this, fetch] {
      // The entry is removed even when the answer is dropped; otherwise later requests for this
      // parent would wait for a worker that has already finished.
      const uint64_t asked = FDotFetches.extract(fetch).mapped();
      if (asked == FDotRequest && fetch.first == FScopeHolderHandle)
        ShowDotIdentifiers(fetch.second);
    });
  });
  return result;
}

// Redis commands complete only as the first word of a line.
void TEEAutoCompleteMemo::SessionStartedRedis(TEEAutoCompleteSessionData& session)
{
  const QByteArray trigger = session.triggerText ? QByteArray(session.triggerText) : QByteArray();
  // Looks only at the text before the trigger. In "GET k" with the trigger "k", start is 4 and
  // "GET " precedes it, so the session is refused; with only blanks before the trigger it goes on.
  const int64_t start = GetCaret() - trigger.size();
  const int64_t lineStart = GetLineStartPos(GetLineOfPos(start));
  if (start > lineStart && !GetTextInRange(lineStart, start - lineStart).trimmed().isEmpty())
    session.refuse = 1;
  NotifySessionStarted(trigger);
}

void TEEAutoCompleteMemo::NotifySessionStarted(const QByteArray& trigger)
{
  if (FOnAutoCompleteSessionStarted)
    FOnAutoCompleteSessionStarted(trigger);
}

void TEEAutoCompleteMemo::SessionEnded()
{
  if (!FAutoCompleteEnabled)
    return;
  // A fetch still running for the list that closed is not shown.
  ++FDotRequest;
  if (FIsAutoCompleteListFiltered) {
    DiscardDynamicKeywordList(EEDotIdentifierList);
    LibEE::eeResetKeywordListVisibility(Handle());
    FIsAutoCompleteListFiltered = false;
  }
  if (FOnAutoCompleteSessionEnded)
    FOnAutoCompleteSessionEnded();
}

// The request begins with a pointer to the current name, and the reply buffer follows 8 bytes in.
void TEEAutoCompleteMemo::RenameRequested(void* request)
{
  const char* current = *static_cast<const char* const*>(request);
  char* reply = static_cast<char*>(request) + 8;
  QString newName;
  if (!AskNewSymbolName || !AskNewSymbolName(current ? QString::fromUtf8(current) : QString(), newName))
    return;
  const QByteArray bytes = newName.toUtf8();
  qsizetype length = std::min<qsizetype>(bytes.size(), 511);
  // Steps back while the first byte cut off continues a UTF-8 character. With 510 ASCII bytes and
  // then a three-byte character, the length goes from 511 to 510, so the whole character is left
  // out rather than split.
  while (length > 0 && length < bytes.size() && (static_cast<unsigned char>(bytes[length]) & 0xC0) == 0x80)
    --length;
  std::memcpy(reply, bytes.constData(), size_t(length));
  reply[length] = '\0';
}

TEEAutoCompleteMemo::~TEEAutoCompleteMemo()
{
  // Dropping the identity comes first, so that answers queued for this editor no longer run while
  // the rest is taken down.
  RemoveFormID(FOwnID);
  ReleaseWaitingHoveredInfo();
  if (FParserThread)
    FParserThread->Stop();
  if (FFetchIdentifiersThread)
    FFetchIdentifiersThread->Detach();
}

// The new list is built completely before the old one is discarded. An empty set of keywords still
// installs a list, which differs from having none.
void TEEAutoCompleteMemo::AddAutoCompleteKeywords(int64_t listID, const QList<TEEAutoCompleteKeyword>& keywords)
{
  const TDeverirHandle builder = LibEE::eeCreateKeywordBuilder();
  for (const TEEAutoCompleteKeyword& keyword : keywords) {
    const TDeverirHandle ranges = LibEE::eeCreateRangeList();
    for (const TEEPlaceholder& placeholder : keyword.Placeholders)
      LibEE::eeAddRange(ranges, placeholder.StartPos, placeholder.Length);
    LibEE::eeAddKeyword(builder, keyword.WordType, keyword.Name.constData(), keyword.InsertString.constData(),
                        keyword.SubInfo.constData(), keyword.ParentInfo.constData(), keyword.Comment.constData(), 0,
                        ranges);
    LibEE::eeReleaseRangeList(ranges);
  }
  DiscardDynamicKeywordList(listID);
  LibEE::eeSetDynamicKeywordList(Handle(), builder, listID);
}

void TEEAutoCompleteMemo::DiscardDynamicKeywordList(int64_t listID)
{
  LibEE::eeDiscardDynamicKeywordList(Handle(), listID);
}

void TEEAutoCompleteMemo::SetAutoCompleteKeywordsBecomeLexerKeyword(int64_t listID, int32_t keywordSet)
{
  LibEE::eeSetKeywordsBecomeLexerKeyword(Handle(), listID, keywordSet);
}

int64_t TEEAutoCompleteMemo::DynamicKeywordCount(int64_t listID)
{
  return LibEE::eeGetDynamicKeywordCount(Handle(), listID);
}

// Without a scope, sessions add nothing and dot requests return 0. A dot answer still on its way
// for the old scope no longer matches and is dropped.
void TEEAutoCompleteMemo::ClearIdentifiers()
{
  FScopeHolderHandle = 0;
  DiscardDynamicKeywordList(EEIdentifierList);
}

// Switching off pauses a running parser thread but keeps it. Switching on resumes it, yet does not
// make one: that takes a call of StartParserThread, which does nothing while completion is off.
void TEEAutoCompleteMemo::SetUseAutoComplete(bool value)
{
  LibEE::eeSetUseAutoComplete(Handle(), value);
  FAutoCompleteEnabled = value;
  if (FParserThread)
    FParserThread->SetPause(!value);
}

void TEEAutoCompleteMemo::StartParserThread()
{
  if (!FAutoCompleteEnabled || FParserThread)
    return;
  FParserThread = new TParserThread(this);
  // A kind and target set before the thread existed are its first.
  FParserThread->SetParserConnType(FParserConnType);
  FParserThread->SetParserCurrentTargetRef(FParserTargetRef);
  DeverirThreadCenter->StartThread(FParserThread);
}

void TEEAutoCompleteMemo::PauseParserThread()
{
  if (FParserThread)
    FParserThread->SetPause(true);
}

void TEEAutoCompleteMemo::ResumeParserThread()
{
  if (FParserThread)
    FParserThread->SetPause(false);
}

void TEEAutoCompleteMemo::SetParserConnType(TCCConnType connType)
{
  FParserConnType = connType;
  if (FParserThread)
    FParserThread->SetParserConnType(connType);
}

// The target is remembered without a thread as well. A running parser starts over, because the
// same text can mean other objects under another target.
void TEEAutoCompleteMemo::SetParserCurrentTargetRef(TDeverirHandle schemaOrObject)
{
  FParserTargetRef = schemaOrObject;
  if (!FParserThread)
    return;
  FParserThread->SetParserCurrentTargetRef(schemaOrObject);
  FParserThread->ReparseFromStart();
}

// The identity of the nearest form around the editor; outside any form the editor's own, which
// lives as long as the editor.
uint32_t TEEAutoCompleteMemo::EnclosingFormID() const
{
  for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget())
    if (const auto* form = qobject_cast<TBaseForm*>(widget))
      return form->FormID();
  return FOwnID;
}

// The form is looked up on each call, so an editor that was moved is tied to the form it stands in
// now.
void TEEAutoCompleteMemo::FetchIdentifiers_Async(TDeverirHandle scopeHandle, std::function<void(bool)> onFetchComplete)
{
  FetchIdentifiers_Async_FormID(scopeHandle, std::move(onFetchComplete), EnclosingFormID());
}

void TEEAutoCompleteMemo::FetchIdentifiers_Async_FormID(TDeverirHandle scopeHandle,
                                                        std::function<void(bool)> onFetchComplete,
                                                        uint32_t parentFormID)
{
  if (!FAutoCompleteEnabled)
    return;
  if (FFetchIdentifiersThread) {
    // With a fetch of this scope running, the call ends here and its onFetchComplete is not kept.
    // Once that fetch has ended, the same scope is loaded anew, which makes a refresh possible.
    if (scopeHandle == FScopeHolderHandle)
      return;
    FFetchIdentifiersThread->Detach();
  }
  // Set before the worker answers, so sessions and dot requests already use the new scope while
  // its identifiers load.
  FScopeHolderHandle = scopeHandle;
  FFetchIdentifiersThread = new TFetchIdentifiersThread(this, scopeHandle, parentFormID, std::move(onFetchComplete));
  DeverirThreadCenter->StartThread(FFetchIdentifiersThread);
}

int64_t TEEAutoCompleteMemo::ChangedPosition() { return LibEE::eeGetChangedPosition(Handle()); }

void TEEAutoCompleteMemo::ClearChangedPosition() { LibEE::eeClearChangedPosition(Handle()); }

// The member holds on to the result because the library is given only a raw pointer from it; an
// empty result clears the library's with a null pointer.
void TEEAutoCompleteMemo::TakeParseResult(const TParseResult& result)
{
  FQP2ParseResult = result;
  LibEE::eeSetParseResult(Handle(), result ? result->GetRawObjectWithCaution() : nullptr);
}

// ClearIdentifiers also resets the scope, so the scope has to be set after it; the other way
// round, completion would be left without one.
void TEEAutoCompleteMemo::InstallIdentifiers(TDeverirHandle builder, TDeverirHandle scopeHolder)
{
  ClearIdentifiers();
  LibEE::eeSetDynamicKeywordList(Handle(), builder, EEIdentifierList);
  FScopeHolderHandle = scopeHolder;
}

// A replaced worker may report its end after its successor has started; the comparison keeps it
// from clearing the pointer to the newer thread.
void TEEAutoCompleteMemo::FetchEnded(TFetchIdentifiersThread* thread)
{
  if (FFetchIdentifiersThread == thread)
    FFetchIdentifiersThread = nullptr;
}
