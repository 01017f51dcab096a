// The script editor of every place where the user writes SQL against a connection: the editor
// control with code completion. Keyword lists live in the editor library; the parser thread keeps
// a parse of the text for context-aware suggestions, and the identifier thread loads the
// identifiers of the connection's scope from the core library's cache. Main thread only.
#pragma once

#include "editor/EEAutoCompleteBox.h"
#include "editor/EEHoverEvents.h"
#include "editor/EEMemo.h"
#include "editor/EEParserThreads.h"

#include "ee.h"

#include <QByteArray>
#include <QList>
#include <QPointer>

#include <functional>
#include <map>
#include <utility>

// One entry of a keyword list; the texts are UTF-8, the placeholders byte ranges inside
// InsertString.
struct TEEAutoCompleteKeyword {
  int32_t WordType = 0;
  QByteArray Name;
  QByteArray InsertString;
  QByteArray SubInfo;
  QByteArray ParentInfo;
  QByteArray Comment;
  QList<QByteArray> Tags;
  QList<TEEPlaceholder> Placeholders;
};

// The dynamic keyword lists of the program.
inline constexpr int64_t EEIdentifierList = 100001;
inline constexpr int64_t EEDotIdentifierList = 100002;
inline constexpr int64_t EESnippetList = 100003;
inline constexpr int64_t EEParameterList = 100004;

class QTimer;
class TEEHoverInfoMainPanel;

class TEEAutoCompleteMemo : public TEEMemo {
  Q_OBJECT

public:
  TEEAutoCompleteMemo();
  ~TEEAutoCompleteMemo() override;

  // Makes the completion popup, then the editor.
  void InitEditor(QWidget* parent) override;
  // The editor's colours, and the completion list and its popup in the same theme.
  void ApplyThemeColors() override;
  void DispatchEditorEvent(int eventType, const void* data) override;

  TEEAutoCompleteBox* AutoCompleteBox() const { return FAutoCompleteBox; }
  TEEAutoCompleteBoxComment* AutoCompleteBoxComment() const { return FAutoCompleteBoxComment; }
  TEEAutoCompleteBoxPopup* AutoCompleteBoxPopup() const { return FAutoCompleteBoxPopup; }
  bool IsAutoCompleteWindowShowing() const;
  bool DarkTheme() const { return FDarkTheme; }
  void SetDarkTheme(bool value);
  void SetShowAutoCompleteComments(bool value);
  void SetAutoCompleteFont(const QFont& font);
  void SetAutoCompleteGetImageIndex(TAutoCompleteGetImageIndexEvent handler);
  // A qualified name (schema, a dot, table) whose members are offered while no parser runs.
  void SetAutoCompleteParentInfo(const QByteArray& parentInfo) { FAutoCompleteParentInfo = parentInfo; }
  // Asked with the trigger text before each session; false refuses it.
  void SetShouldStartAutoCompletePredicate(std::function<bool(const QByteArray&)> predicate)
  {
    FShouldAutoCompleteStart = std::move(predicate);
  }
  void SetOnAutoCompleteSessionStarted(std::function<void(const QByteArray&)> handler)
  {
    FOnAutoCompleteSessionStarted = std::move(handler);
  }
  void SetOnAutoCompleteSessionEnded(std::function<void()> handler)
  {
    FOnAutoCompleteSessionEnded = std::move(handler);
  }
  // The new name of a symbol the library renames: the reply buffer of 512 bytes is written only
  // when the user confirms, cut on a character boundary. Tests replace the question.
  std::function<bool(const QString& current, QString& newName)> AskNewSymbolName;

  // The hover window: shown after the code-insight delay for what the library reports under the
  // mouse, hidden by a click or a key in the editor. Its panels' events go to the host's handler
  // first, then to the default handling.
  TEEHoverInfoMainPanel* HoveredInfoPanel() const;
  void HideHoveredInfoPanel();
  const TEEEventsHandler& EventsHandler() const { return FEventsHandler; }
  void SetEventsHandler(TEEEventsHandler handler) { FEventsHandler = std::move(handler); }
  bool HoveredInfoPanelDDLExpanded() const { return FHoveredInfoPanelDDLExpanded; }
  void SetHoveredInfoPanelDDLExpanded(bool value) { FHoveredInfoPanelDDLExpanded = value; }
  THoveredInfoPanelStyles HoveredInfoPanelStyles() const { return FHoveredInfoPanelStyles; }
  void SetHoveredInfoPanelStyles(THoveredInfoPanelStyles styles) { FHoveredInfoPanelStyles = styles; }
  QTimer* HoveredInfoPanelTimer() const { return FHoveredInfoPanelTimer; }
  bool DispatchHoverPanelEvent(TEEEvent event, void* extraInfo);
  // Moves to where the script declares the name at pos (an alias, a common table expression);
  // false when it declares none.
  bool JumpToSource(int64_t pos);

  // Keyword lists: a dynamic list is replaced as a whole.
  void AddAutoCompleteKeywords(int64_t listID, const QList<TEEAutoCompleteKeyword>& keywords);
  void DiscardDynamicKeywordList(int64_t listID);
  // The names of a dynamic list are highlighted as words of the lexer's keyword set.
  void SetAutoCompleteKeywordsBecomeLexerKeyword(int64_t listID, int32_t keywordSet);
  // The number of entries of a dynamic list; -1 when there is none.
  int64_t DynamicKeywordCount(int64_t listID);
  void ClearIdentifiers();

  void SetUseAutoComplete(bool value);
  bool UseAutoComplete() const { return FAutoCompleteEnabled; }

  // The parser thread: made on request while completion is on, paused and resumed by its form.
  // Its connection kind and target may be set before it starts.
  void StartParserThread();
  void PauseParserThread();
  void ResumeParserThread();
  void SetParserConnType(TCCConnType connType);
  void SetParserCurrentTargetRef(TDeverirHandle schemaOrObject);
  TParserThread* ParserThread() const { return FParserThread; }

  // Loads the identifiers of a scope (a connection, database or schema) into list 100001 on a
  // worker; onFetchComplete hears whether the fetch completed (false: replaced or stopped), and
  // nothing when the form closed meanwhile. A fetch of the scope already running is not repeated.
  void FetchIdentifiers_Async(TDeverirHandle scopeHandle, std::function<void(bool)> onFetchComplete);
  void FetchIdentifiers_Async_FormID(TDeverirHandle scopeHandle, std::function<void(bool)> onFetchComplete,
                                     uint32_t parentFormID);
  TDeverirHandle ScopeHolderHandle() const { return FScopeHolderHandle; }
  // The catalog and schema completion starts from; a MongoDB "db." offers the schema's
  // collections.
  void SetAutoCompleteCatalogSchema(const QString& catalog, const QString& schema);
  QByteArray CatalogName() const { return FCatalogName; }
  QByteArray SchemaName() const { return FSchemaName; }
  // Puts the cached identifiers under the parent (a schema, or a table of the current schema)
  // into list 100002 at once; the number the cache gave. When it gave none, a worker reads the
  // parent as a schema into the cache (one worker per scope and parent at a time) and the list
  // is filled again when it answers, unless another list was asked for or the completion session
  // ended meanwhile. Nothing without a scope.
  int32_t FetchDotIdentifiers(const QByteArray& parentName);

  // Called by the workers on the main thread.
  int64_t ChangedPosition();
  void ClearChangedPosition();
  void TakeParseResult(const TParseResult& result);
  void InstallIdentifiers(TDeverirHandle builder, TDeverirHandle scopeHolder);
  void FetchEnded(TFetchIdentifiersThread* thread);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  uint32_t EnclosingFormID() const;
  void WatchEditorInput();
  void HandleOnHoveredInfo(const TEEHoveredInfo* info);
  // A Ctrl+click on a name: its declaration in the script when the options resolve locally,
  // else the main action of its object.
  void HandleOnInfoLinkClicked(const TEEIdentifier* identifier);
  void OnHoveredInfoPanelTimer();
  void ReleaseWaitingHoveredInfo();
  void SessionStarted(TEEAutoCompleteSessionData& session);
  void SessionStartedDefault(const QByteArray& trigger, bool triggerEndsAtCaret);
  void SessionStartedMongoDB(const QByteArray& trigger);
  void SessionStartedRedis(TEEAutoCompleteSessionData& session);
  void SessionEnded();
  void NotifySessionStarted(const QByteArray& trigger);
  void RenameRequested(void* request);
  void FollowChosenEntry();
  // List 100002 from what the cache holds under the parent; the number it gave.
  int32_t ShowDotIdentifiers(const QByteArray& parentName);

  const uint32_t FOwnID;
  bool FDarkTheme = false;
  TEEAutoCompleteBox* FAutoCompleteBox = nullptr;
  TEEAutoCompleteBoxComment* FAutoCompleteBoxComment = nullptr;
  TEEAutoCompleteBoxPopup* FAutoCompleteBoxPopup = nullptr;
  QFont FAutoCompleteFont;
  TAutoCompleteGetImageIndexEvent FAutoCompleteGetImageIndex;
  QByteArray FAutoCompleteParentInfo;
  bool FIsAutoCompleteListFiltered = false;
  QByteArray FCatalogName;
  QByteArray FSchemaName;
  std::function<bool(const QByteArray&)> FShouldAutoCompleteStart;
  std::function<void(const QByteArray&)> FOnAutoCompleteSessionStarted;
  std::function<void()> FOnAutoCompleteSessionEnded;

  TParserThread* FParserThread = nullptr;
  TFetchIdentifiersThread* FFetchIdentifiersThread = nullptr;
  TDeverirHandle FScopeHolderHandle = 0;
  // Counts the lists of names under a parent asked for and the sessions ended: a worker's answer
  // to an older one is dropped.
  uint64_t FDotRequest = 0;
  // The schema reads running, by scope and parent, each with the last request waiting for it.
  using TDotFetch = std::pair<TDeverirHandle, QByteArray>;
  std::map<TDotFetch, uint64_t> FDotFetches;
  bool FAutoCompleteEnabled = false;
  TParseResult FQP2ParseResult;
  // The parser's kind and target, also while no parser thread runs.
  TCCConnType FParserConnType = ccUnknown;
  TDeverirHandle FParserTargetRef = 0;

  QPointer<TEEHoverInfoMainPanel> FHoveredInfoPanel;
  const TEEHoveredInfo* FHoveredInfoPanelData = nullptr;
  QTimer* FHoveredInfoPanelTimer = nullptr;
  bool FHoveredInfoPanelDDLExpanded = false;
  THoveredInfoPanelStyles FHoveredInfoPanelStyles = hipsPathLabelClickable;
  TEEEventsHandler FEventsHandler;
};
