// One script editor of the library: the Scintilla widget in the program's parent widget and the
// editor object that drives it. Main thread only.
#pragma once

#include "EEHandles.h"
#include "EEHover.h"
#include "EELexers.h"
#include "ee.h"

#include <mutex>

#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QPointer>
#include <QSet>
#include <array>
#include <map>
#include <vector>

namespace Ee {

// The Scintilla widget: fills its parent, paints the empty editor's hint and keeps the
// library's own keys (line comment, single-line Enter).
class TScintilla : public QsciScintilla {
public:
  explicit TScintilla(QWidget* parent);

  // The handle the program knows this widget by (what the drop callback names).
  TDeverirHandle Key = 0;
  QString TextPlaceholder;
  QByteArray LineComment;
  bool SingleLine = false;
  bool CommentKeyEnabled = true;

  long Send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const
  {
    return SendScintilla(message, wParam, lParam);
  }

  // Puts or takes "-- " (the language's prefix) at the start of each selected line; toggle
  // takes it when every non-blank line has it.
  void CommentLines(bool comment, bool toggle);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Text dropped with the program's private format is inserted as any text, and then the
  // program is told what was dropped where.
  void dropEvent(QDropEvent* event) override;
  // What the editor copies carries the library's mark, so that its clipboard stack takes it.
  QMimeData* toMimeData(const QByteArray& text, bool rectangular) const override;
};

struct TEventCallback {
  TEEEventCallback Callback = nullptr;
  void* UserData = nullptr;
};

struct TRange {
  int64_t Start = 0;
  int64_t Length = 0;
};

// The colours of a comparison: the rows of the source (left) side that the target lacks or
// changed, the target's rows that are new or changed, and within a changed row the characters
// that differ. An editor whose background is dark takes the dark ones.
struct TCompareColors {
  QColor SrcRow{0xf8, 0xd8, 0xd8};
  QColor TrgRow{0xd8, 0xf2, 0xd8};
  QColor SrcChar{0xf0, 0xb0, 0xb0};
  QColor TrgChar{0xa8, 0xe0, 0xa8};
  QColor SrcRowDark{0x4a, 0x30, 0x30};
  QColor TrgRowDark{0x2c, 0x44, 0x2c};
  QColor SrcCharDark{0x70, 0x38, 0x38};
  QColor TrgCharDark{0x2e, 0x5c, 0x2e};
  // Sets the colour the program names ("srcChar", "trgRowDark", ...); false for another name.
  bool SetNamed(const QByteArray& name, const QColor& color);
};

struct TRangeStyle {
  uint16_t Id = 0;
  int32_t ForeColor = -1;
  int32_t BackColor = -1;
  bool Bold = false;
};

// One entry of a keyword list: its kind, the text shown and matched, the text inserted, the
// detail and owner texts, the comment, and the placeholders inside the inserted text.
struct TKeyword {
  int32_t WordType = 0;
  QByteArray Name;
  QByteArray InsertString;
  QByteArray SubInfo;
  QByteArray ParentInfo;
  QByteArray Comment;
  std::vector<TRange> Placeholders;
};

// The entries a builder collects; the identifier callback may fill one on a worker thread.
struct TKeywordBuilder {
  std::mutex Lock;
  std::vector<TKeyword> Keywords;
};

class TEditor : public QObject {
public:
  explicit TEditor(TScintilla* scintilla);
  ~TEditor() override;

  TScintilla* Sci() const { return FSci; }
  bool Alive() const { return FSci; }

  void AttachCallback(TDeverirHandle callback);

  // Language, colours and the size above which highlighting is off.
  int Language() const { return FLanguage; }
  void SetLanguage(int language);
  // Texts longer than this many megabytes (of 1,048,576 bytes) are not highlighted; 0 sets no limit.
  void SetHighlightingSize(int64_t megabytes);
  void SetUseHighlighting(bool use);
  void SetColor(int colorType, const QColor& color);
  void SetBackground(const QColor& color);
  // The breakpoint margin: shown while debugging is on; a click or right-click on it is reported
  // as event 7 or 8 with the line and its mark, and a line whose mark is set, changed or removed
  // as event 9 with its new mark. A line holds at most one breakpoint mark (TEEBreakPointType) and
  // one executing-line mark.
  void SetDebuggingEnabled(bool enabled);
  bool DebuggingEnabled() const;
  int32_t BreakPoint(int64_t line) const;
  void SetBreakPoint(int64_t line, int32_t type);
  void RemoveAllBreakPoints();
  void SetExecutingLine(int64_t line);
  void UnsetExecutingLine();
  void SetFont(const QString& family, int pointSize);
  TEEColorType ColorTypeAt(int64_t position);

  // Text.
  int64_t Length() const;
  QByteArray Bytes(int64_t start, int64_t length) const;
  void SetBytes(const char* text, int64_t length);
  bool Editable() const;

  // Find and replace.
  void SetRangeFromSelection();
  bool Find(const QByteArray& text, int flags, bool highlightAll, bool backwards, bool inRange, bool wrap);
  int Replace(const QByteArray& text, const QByteArray& replacement, int flags, bool all, bool inRange, bool wrap);
  std::vector<TRange> FindAll(const QByteArray& text, int flags, int64_t start, int64_t end);
  void ClearFindHighlight();

  // Placeholders, highlighting and range styles, all as indicators.
  void SetPlaceholder(int64_t start, int64_t length, bool on);
  std::vector<TRange> Placeholders() const;
  bool GotoNextPlaceholder();
  void SetHighlightColor(int64_t colorID, const QColor& color);
  void HighlightRanges(int64_t colorID, const std::vector<TRange>& ranges, bool replace);
  void ClearHighlight(int64_t colorID);
  void RegisterRangeStyles(const std::vector<TRangeStyle>& styles);
  // Colours of the named styles the editor draws itself, with their alpha: "qp2:id.matched"
  // marks, in the lines on screen, every occurrence of the identifier at the caret when it occurs
  // more than once; "qp2:id.selection" every other occurrence of a selected identifier. A style
  // that has no colour yet draws nothing; other names are ignored.
  void SetStyleIDColor(const QByteArray& styleID, const QColor& color);
  void StyleRange(int64_t start, int64_t length, int styleID);

  // Side-by-side comparison with another editor.
  void SetCompareLead(bool lead) { FCompareLead = lead; }
  void CompareWith(TDeverirHandle other, const TCompareColors& colors);
  // One comparison colour of this editor by its name; its own colours then stand in for those
  // a comparison hands it.
  void SetCompareColor(const QByteArray& name, const QColor& color);
  void StopCompare();
  bool Comparing() const { return FComparePartner != 0; }
  void RefreshCompare();

  // Reformatting in the current language.
  void Reformat(bool minify, int shortBraceLength, bool uppercase);
  void AutoIndent();

  void DisableKeyAction(int action);

  // Completion: the dynamic keyword lists by list identifier, the first position changed since
  // the change mark was last cleared (-1: none), and the parser's latest issues. A list set while
  // the completion list is shown is offered in it at once.
  void SetDynamicList(int64_t listID, std::vector<TKeyword> keywords);
  void DiscardDynamicList(int64_t listID);
  // The names of the dynamic list are highlighted as words of the lexer's keyword set (0 is the
  // first), beside the language's own, for as long as the list lives; a new language keeps them.
  void SetListAsLexerKeywords(int64_t listID, int keywordSet);
  const std::vector<TKeyword>* DynamicList(int64_t listID) const;
  int64_t ChangedPosition() const { return FChangedFrom; }
  void ClearChangedPosition() { FChangedFrom = -1; }
  void ShowParseIssues(const TParseResultView* result);
  // Tells the program, with event 15, about the issues and the identifier at a byte position
  // the mouse rests on; nothing when there is nothing to tell.
  void HoverAt(int64_t position);
  bool UseAutoComplete() const { return FUseAutoComplete; }
  void SetUseAutoComplete(bool value);
  // Moves the caret to where the script declares the name at position (a table or column alias,
  // a common table expression) and selects it; false when the statement declares no such name.
  bool JumpToDeclaration(int64_t position);

  // The completion session: opened by typing while completion is on, filtered as the user
  // types, closed by accepting a row, by Escape or by leaving the word.
  bool CompletionOpen() const { return FSession.Open; }
  // The typed part of the open session's word and the handle of its shown list.
  QByteArray CompletionTyped() const;
  TDeverirHandle CompletionList() const { return FSession.EntryList; }
  void AddSuggestions(const TCompletionSuggestionList* list);
  // Offers the entries of the dynamic lists that belong to the owner ahead of the other
  // candidates; StartParentMembers drops the members offered before in the open session.
  void StartParentMembers();
  void AddParentMembers(const QByteArray& owner);
  // Inserts the row the program's box has chosen; nothing when none is chosen.
  void AcceptChosenCompletion();
  void SetListVisible(int64_t listID, bool visible);
  void ResetListVisibility() { FHiddenLists.clear(); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Deliver(int32_t event, const void* data);
  void ReportBreakPointChange(int64_t line, int32_t before);
  void CharAdded(int character);
  void LoadLanguageKeywords();
  void StartCompletion(const QByteArray& trigger, int64_t wordStart);
  // Filters the open session's list by the word typed up to caret (-1: the caret's position);
  // anew also when that word is the one the shown list was filtered by.
  void RefreshCompletion(int64_t caret = -1, bool anew = false);
  void CloseCompletion();
  void AcceptCompletion(int64_t index);
  std::vector<const TKeyword*> CompletionCandidates() const;
  void ApplyLexer();
  void ApplyLexerKeywords();
  void ApplyColors();
  int IndicatorOf(int64_t colorID);
  void RefreshIdentifierMarks();
  void ClearCompareMarks();
  // False, with the error reported, for a regular expression that does not compile.
  static bool ValidPattern(const QByteArray& text, int flags);
  int64_t SearchIn(const QByteArray& text, int flags, int64_t from, int64_t to, int64_t* matchEnd);
  void ReplaceAllBytes(const QByteArray& text);

  QPointer<TScintilla> FSci;
  std::vector<TDeverirHandle> FCallbacks;
  int FLanguage = langNone;
  // In bytes; 0 for no limit.
  int64_t FHighlightingSize = 0;
  bool FUseHighlighting = true;
  std::array<QColor, ctCount> FColors;
  QColor FBackground = Qt::white;
  QFont FFont;
  int64_t FRangeStart = 0;
  int64_t FRangeEnd = -1;
  std::map<int64_t, int> FHighlightIndicators;
  std::map<int, int> FStyleIndicators;
  bool FMarkMatchedIdentifier = false;
  bool FMarkSelectedIdentifier = false;
  TDeverirHandle FComparePartner = 0;
  bool FCompareLead = false;
  TCompareColors FCompareColors;
  bool FOwnCompareColors = false;
  bool FCompareQueued = false;
  std::map<int64_t, std::vector<TKeyword>> FDynamicLists;
  // Dynamic list identifier to the lexer keyword set its names join.
  std::map<int64_t, int> FLexerKeywordLists;
  int64_t FChangedFrom = -1;
  bool FUseAutoComplete = false;
  struct TCompletionSession {
    bool Open = false;
    int64_t WordStart = 0;
    // Opened by a dot: while nothing is typed after it the session stays open with no rows, so
    // that the members a list brings later are shown when they come.
    bool AfterDot = false;
    // While the program's handler of the session's start runs: the lists it sets are offered by
    // the session's first filtering, after it.
    bool Starting = false;
    std::vector<TKeyword> Suggestions;
    // The members of the owner the program named: beside the parser's suggestions, not in their
    // place, so the language's keywords stay offered with them.
    std::vector<TKeyword> Members;
    TDeverirHandle EntryList = 0;
    QByteArray Typed;
  };
  TCompletionSession FSession;
  std::vector<TKeyword> FLanguageKeywords;
  QSet<int64_t> FHiddenLists;
  // The parser's latest issues, for the hover records.
  std::vector<THoverIssue> FIssues;

  std::vector<THoverIssue> IssuesAt(int64_t position) const;
  std::vector<THoverIdentifier> IdentifiersAt(int64_t position) const;
  // The identifier a Ctrl+click at position names: the object the completion lists know, else
  // the plain name (path of one entry); no name when the place holds no identifier.
  THoverIdentifier ClickableIdentifierAt(int64_t position) const;
  // The mouse over the text: with Ctrl held an identifier shows the hand (event 16) and a left
  // click on it is event 17; true when the click was taken.
  bool PointerEvent(QEvent* event);
  bool FHandShown = false;
};

// The rows of one shown completion list, with the ranges of their matched bytes.
struct TCompletionEntryList {
  std::vector<TKeyword> Keywords;
  std::vector<bool> Merged;
  std::vector<TDeverirHandle> Matches; // range lists
  ~TCompletionEntryList();
};

THandleTable<TCompletionEntryList>& CompletionLists();

// The candidates that match the typed text: those that start with it (regardless of case) first,
// then those that hold it elsewhere, each group in candidate order; a name met again is merged
// into its first row. match receives each row's first matched byte.
struct TCompletionMatch {
  const TKeyword* Keyword = nullptr;
  int64_t MatchStart = 0;
  bool Merged = false;
};
std::vector<TCompletionMatch> MatchCompletions(const std::vector<const TKeyword*>& candidates, const QByteArray& typed);

// The tables of the library's objects.
THandleTable<std::vector<TRange>>& RangeLists();
THandleTable<TKeywordBuilder>& KeywordBuilders();
THandleTable<QPointer<TScintilla>>& Scintillas();
THandleTable<TEditor>& Editors();
THandleTable<TEventCallback>& EventCallbacks();

std::shared_ptr<TEditor> FindEditor(TDeverirHandle editor);
// The handle under which the editor object of a widget is known; 0 when none.
TDeverirHandle EditorHandleOf(const TEditor* editor);
void RememberEditorHandle(const TEditor* editor, TDeverirHandle handle);
void ForgetEditorHandle(const TEditor* editor);

} // namespace Ee
