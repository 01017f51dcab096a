// The script editor control: a widget whose editor is the editor library's. Its text crosses
// every operation as UTF-8 bytes, and every position or length is a byte offset into them.
#pragma once

#include "engine/CCConnType.h"
#include "DeverirAbi.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QWidget>
#include <functional>

class QIODevice;
class TCMSnippet;
class TCopyToClipboardButton;

enum TEEBreakPointType : int32_t { bptNone, bptNormal, bptSuccess, bptError, bptDisabled };

enum TEECodeLanguage : int32_t {
  CodeNone,
  CodeMYSQL,
  CodePGSQL,
  CodeORA,
  CodeSQLITE,
  CodeMSSQL,
  CodeMARIADB,
  CodeMONGODB,
  CodeREDIS,
  CodeSNOWFLAKE,
  CodeDAMENG,
  CodeCSS,
  CodeHTML,
  CodeXML,
  CodeJSON,
  CodeJAVA,
  CodeCPP,
  CodeCONCAT
};

enum TEESyntaxColorType : int32_t {
  SyntaxColorTypeDefault,
  SyntaxColorTypeComment,
  SyntaxColorTypeNumber,
  SyntaxColorTypeString,
  SyntaxColorTypeKeyword,
  SyntaxColorTypeFunction,
  SyntaxColorTypeIdentifier
};

enum TEECopyWithLanguage : int32_t {
  CopyWithLanguageOBJC,
  CopyWithLanguageJAVA,
  CopyWithLanguagePHP,
  CopyWithLanguageC,
  CopyWithLanguageDELPHI
};

enum TEEKeyAction : int32_t {
  EEKeyActionCut,
  EEKeyActionBackspaceWord,
  EEKeyActionBackspaceLine,
  EEKeyActionLineCut,
  EEKeyActionLineCopy,
  EEKeyActionLineDelete,
  EEKeyActionLineTranspose,
  EEKeyActionUppercase,
  EEKeyActionLowercase,
  EEKeyActionCommentLine,
  EEKeyActionUnindent
};

struct TEEPlaceholder {
  int64_t StartPos = 0;
  int64_t Length = 0;
  bool operator==(const TEEPlaceholder&) const = default;
};

struct TEEStyle {
  uint16_t id = 0;
  int32_t foreColor = -1; // 0xBBGGRR
  int32_t backColor = -1;
  bool isBold = false;
};

class TEEMemo : public QWidget {
  Q_OBJECT
public:
  TEEMemo();
  ~TEEMemo() override;

  // Places the control in parent, filling it, and makes its editor. Called right after the
  // constructor, before any other operation.
  virtual void InitEditor(QWidget* parent);
  // The background and syntax colours the editor options give for the current theme; the editor
  // takes them again whenever the program switches themes.
  virtual void ApplyThemeColors();
  // The library's key of this editor (what its drop callback names); 0 before InitEditor.
  TDeverirHandle EditorKey() const { return FScintillaHandle; }
  // The widget that takes the keyboard.
  QWidget* EditorWidget() const { return focusProxy(); }

  // Settings.
  bool ReadOnly();
  void SetReadOnly(bool value);
  bool WordWrap();
  void SetWordWrap(bool value);
  int EOLMode();
  void SetEOLMode(int value);
  bool SingleLineMode();
  void SetSingleLineMode(bool value);
  void SetUseTabCharacter(bool value);
  void SetTabWidth(int value);
  bool ShowLineNumber();
  void SetShowLineNumber(bool value);
  bool UseFolding();
  void SetUseFolding(bool value);
  void SetUseBraceHighlight(bool value);
  void SetUseSyntaxHighlight(bool value);
  void SetUseMultipleSelection(bool value);
  bool Modified() const { return FModified; }
  void SetModified(bool value) { FModified = value; }
  // The copy button shows in the top right corner while the mouse is over the editor and copies
  // the whole text; off at first.
  bool CopyFeatureEnabled() const { return FCopyFeatureEnabled; }
  void SetCopyFeatureEnabled(bool value) { FCopyFeatureEnabled = value; }
  TCopyToClipboardButton* CopyToClipboardButton() const { return FCopyToClipboardButton; }
  bool EscapeModalFormFeatureEnabled() const { return FEscapeModalFormFeatureEnabled; }
  void SetEscapeModalFormFeatureEnabled(bool value) { FEscapeModalFormFeatureEnabled = value; }

  // Text.
  int64_t GetTextLength();
  QByteArray GetText();
  QByteArray GetTextInRange(int64_t startPos, int64_t length);
  // Runs proc over the library's own text buffer, the editor read-only meanwhile; the
  // read-only state found before is restored on every path.
  void ExecuteWithDirectBuffer(const std::function<void(const char*)>& proc);
  QByteArray GetSelectedText(int selection = 0);
  void SetText(const QByteArray& text);
  void InsertText(int64_t position, const QByteArray& text);
  void ReplaceText(int64_t startPos, int64_t length, const QByteArray& text);
  void Clear();
  QByteArray ObtainCurrentIdentParentIdent(int parentLevel);
  bool IsLineStart(int64_t startPos, bool ignoreSpaceLeading);
  bool IsLexedAsString(int64_t startPos);
  // The kind of text the lexer sees at a position.
  TEESyntaxColorType ColorTypeAt(int64_t position);

  // Positions and selections.
  int64_t GetCaret();
  int64_t GetCurrentPosition();
  void SetCurrentPosition(int64_t position);
  int64_t GetCurrentWordStartPosition();
  int64_t GetWordStartPosition(int64_t position);
  int GetSelectionCount();
  int64_t GetSelectionStart(int selection);
  int64_t GetSelectionEnd(int selection);
  void SetSelectionStart(int selection, int64_t position);
  void SetSelectionEnd(int selection, int64_t position);
  int64_t GetSelectionLength(int selection);
  void SetSelectionFromPoint(QPoint point);
  QPoint GetPixelPosFromPos(int64_t position);
  int64_t GetPosFromPixelPos(int x, int y, bool eofAsPos, bool roundToGap);
  void SavePos();
  void LoadPos();

  // Lines, scrolling and zoom.
  int64_t GetLineOfPos(int64_t position);
  int64_t GetColumn(int64_t position);
  int64_t GetLineStartPos(int64_t line);
  int64_t GetLineEndPos(int64_t line);
  int GetLinePixelHeight(int64_t line);
  void GotoLine(int64_t line);
  void GotoPosition(int64_t position);
  void GotoPositionInLine(int64_t line, int64_t linePosition);
  void ScrollToDocumentEnd();
  int64_t GetFirstVisibleLine();
  void SetFirstVisibleLine(int64_t line);
  int64_t GetXOffset();
  void SetXOffset(int64_t offset);
  int64_t GetScrollWidth();
  void SetScrollWidth(int64_t pixelWidth);
  void ResetHorizontalScrollWidth() { SetScrollWidth(1); }
  int64_t DocLineFromVisible(int64_t visibleLine);
  int64_t VisibleFromDocLine(int64_t docLine);
  int64_t GetZoom();
  void SetZoom(int64_t zoom);
  void ZoomIn();
  void ZoomOut();
  void ResetZoom();

  // Placeholders.
  void SetPlaceholder(int64_t startPos, int64_t length);
  void RemovePlaceholder(int64_t startPos, int64_t length);
  QList<TEEPlaceholder> GetPlaceholders();
  bool GotoPlaceholder();
  // Marks the snippet's placeholders at position (inserting its code there first when insertText)
  // and selects the first one. Reads the snippet's cached code and placeholder ranges.
  void InsertSnippet(TCMSnippet* snippet, int64_t position, bool insertText);

  // Editing, clipboard and undo.
  void Cut();
  void Copy();
  void Paste();
  bool CanPaste();
  // An earlier text the library's editors cut or copied (the library's own clipboard history).
  void PasteFromClipboardStack();
  bool CanPasteFromClipboardStack();
  bool CanUndo();
  void Undo();
  bool CanRedo();
  void Redo();
  void ClearUndo();
  void SelectAll();
  void MoveLineUp();
  void MoveLineDown();
  void CutLine();
  void CopyLine();
  void DeleteLine();
  void LowercaseSelection();
  void UppercaseSelection();
  void IndentSelectedLine();
  void UnindentSelectedLine();
  void ToggleSelectionLineComment();
  void CommentSelectedLines();
  void UncommentSelectedLines();
  void DisableKeyAction(TEEKeyAction action);

  // Language and appearance.
  TEECodeLanguage GetLanguage();
  void SetLanguage(TEECodeLanguage language);
  void SetLanguageWithConnType(TCCConnType connType);
  void AutoDetectAllLanguage();
  void AutoDetectNonDBLanguage();
  void SetFontName(const QString& fontName);
  void SetFontSize(int fontSize);
  void SetStyleColor(TEESyntaxColorType colorType, QColor color);
  // A named style of the editor library in a colour with alpha; the tag is the library's.
  void SetStyleIDColor(const QByteArray& styleID, QColor color, const QString& tag);
  void SetBackgroundColor(QColor color);
  void SetTextPlaceholder(const QString& placeholder);

  // Range styles.
  void RegisterRangeBasedStyles(const QList<TEEStyle>& styles);
  void SetStyleForRange(int64_t startPos, int64_t length, int styleID);
  void ResetStyleForRange(int64_t startPos, int64_t length);

  // Find and replace.
  void SetFindAndReplaceRange_Selection();
  bool FindText(const QString& searchText, bool matchCase, bool wholeWord, bool regex, bool highlightAll,
                bool backwards, bool inRangeOnly, bool wrapIfNotFound);
  int FindAndReplaceText(const QString& searchText, const QString& newText, bool matchCase, bool wholeWord, bool regex,
                         bool replaceAll, bool inRangeOnly, bool wrapIfNotFound);
  void ClearFindResultHighlight();

  // Highlighting.
  void SetHighlightColor(int r, int g, int b, int64_t colorID);
  void AddHighlightingRange(int64_t startPos, int64_t length, int64_t colorID);
  void SetHighlightingRange(int64_t startPos, int64_t length, int64_t colorID);
  void AddHighlightingLines(int64_t startLine, int64_t endLine, int64_t colorID);
  void SetHighlightingLines(int64_t startLine, int64_t endLine, int64_t colorID);
  void SetHighlightingWordsInRange(const QString& searchText, int64_t startPos, int64_t endPos, int64_t colorID);
  void ClearHighlight(int64_t colorID);

  // Debugging marks: the breakpoint margin (its clicks come as BreakPointClick and
  // BreakPointRightClick), each line's breakpoint and the executing line. Lines count from 0.
  bool IsDebuggingEnabled();
  void SetDebuggingEnabled(bool value);
  void SetDebuggingExecutingLine(int64_t line);
  void UnsetDebuggingExecutingLine();
  TEEBreakPointType GetDebuggingBreakPoint(int64_t line);
  void SetDebuggingBreakPoint(int64_t line, TEEBreakPointType breakPointType);
  void RemoveDebuggingBreakPoint(int64_t line);
  void RemoveAllDebuggingBreakPoints();

  // Comparison with another editor, side by side.
  void CompareText(TEEMemo* other);
  void DisableCompareText(TEEMemo* other);
  bool TextComparatorIsActive();
  // One of this editor's comparison colours by name: "srcRow" and "trgRow" for the rows that
  // differ on the compared (left) and the comparing side, "srcChar" and "trgChar" for the
  // characters that differ within a changed row, each also with "Dark" for a dark background.
  void SetCompareColor(const QByteArray& name, QColor color);

  // Reformatting and quoted copy.
  void Beautify(int shortBraceLength, bool shouldUppercaseKeyword);
  void Minify(bool shouldUppercaseKeyword);
  void AutoIndent();
  void CopyQuotedString(TEECopyWithLanguage language);

  // Files and streams. LoadFile and SaveFile may run on a worker: only their reading or
  // writing step runs there.
  bool LoadFile(const QString& path, QByteArray& errorMessage, int maxByte = -1);
  bool SaveFile(const QString& path, QByteArray& errorMessage);
  void LoadFromStream(QIODevice* stream);

  // Routes one event of the library.
  virtual void DispatchEditorEvent(int eventType, const void* data);

signals:
  void BreakPointClick(int64_t line, TEEBreakPointType state);
  void BreakPointRightClick(int64_t line, TEEBreakPointType state);
  void BreakPointStateChanged(int64_t line, TEEBreakPointType state);
  void SelectionChanged(int64_t position, int64_t length);
  void TextModified(int64_t position, int64_t length);
  void Focused();
  void Unfocused();

protected:
  virtual void DoSelectionChanged(int64_t position, int64_t length);
  virtual void DoTextModified(int64_t position, int64_t length);
  // After the whole text was set or reformatted; the paired memo keeps its partner in step.
  virtual void TextChanged(bool resetScrollWidth) {}
  virtual void ZoomChanged() {}
  // This editor started (comparing) or ended a comparison with other, which it leads.
  virtual void CompareSidesChanged(TEEMemo* other, bool comparing) {}
  // Makes the editor on first use.
  void EnsureEditor();
  TDeverirHandle Handle();
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  // At the top right corner, 4 pixels in.
  void PlaceCopyButton();
  template <typename Work>
  void WithReadOnlyLifted(Work work);
  void SetHighlighting(TDeverirHandle list, int64_t colorID, bool replace);

  TDeverirHandle FEEHandle = 0;
  TDeverirHandle FScintillaHandle = 0;
  TDeverirHandle FEECallbackHandle = 0;
  TDeverirHandle FCompareTextColorInfo_Single = 0;
  int64_t FFirstVisibleLine = 0;
  int64_t FCurrentPosition = 0;
  int64_t FSelStart = 0;
  int64_t FSelLength = 0;
  bool FModified = false;
  bool FEscapeModalFormFeatureEnabled = false;
  bool FCopyFeatureEnabled = false;
  TCopyToClipboardButton* FCopyToClipboardButton = nullptr;
};
