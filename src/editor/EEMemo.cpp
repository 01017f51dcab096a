/*
 * Puts a Scintilla-based text editor, reached through the LibEE functions, inside a Qt widget. The
 * library's editor is created on first need: EnsureEditor makes the handles once, and Handle()
 * calls it before giving out the editor handle, so many methods are thin forwards that work at any
 * time. Methods that pass FEEHandle directly need an earlier call that created the editor. Edits
 * made by code run with the read-only state lifted and then restored, and several changes end in
 * TextChanged. In the other direction, numbered library events become Qt signals in
 * DispatchEditorEvent. Strings and lists obtained from the library are released here after use.
 */
#include "editor/EEMemo.h"

#include "core/DeverirOptions.h"
#include "core/DeverirTheme.h"
#include "editor/EditorCallbacks.h"
#include "engine/LibEE.h"
#include "model/CMSnippet.h"
#include "theme/CopyToClipboardButton.h"
#include "theme/ThemePalette.h"

#include <QClipboard>
#include <QCursor>
#include <QEnterEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QIODevice>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

// The Scintilla messages the control sends to its window itself.
enum : uint32_t {
  // These values go unchanged to Scintilla through eeSendMessage, so they must stay equal to
  // Scintilla's own message numbers.
  SciSetScrollWidth = 2274,
  SciGetScrollWidth = 2275,
  SciVisibleFromDocLine = 2220,
  SciDocLineFromVisible = 2221,
  SciSetZoom = 2373,
  SciGetZoom = 2374,
  SciSetXOffset = 2397,
  SciGetXOffset = 2398
};

// QColor gives each channel as an int from 0 to 255, so the narrowing to the byte the library
// takes loses nothing.
uint8_t Red(QColor color) { return static_cast<uint8_t>(color.red()); }
uint8_t Green(QColor color) { return static_cast<uint8_t>(color.green()); }
uint8_t Blue(QColor color) { return static_cast<uint8_t>(color.blue()); }

// A string the library returned, copied and released.
QByteArray TakeLibraryString(char* text)
{
  // A null pointer gives a null array, while an empty library string gives an empty but non-null
  // one. CopyQuotedString relies on that difference.
  if (!text)
    return {};
  // This constructor copies the bytes up to the first NUL, so the result stays valid once the
  // library's string is freed on the next line.
  QByteArray copy(text);
  LibEE::eeFreeString(text);
  return copy;
}

} // namespace

namespace {

// Button size and inset before scaling; PlaceCopyButton passes both through ScaleValue.
constexpr int CopyButtonSize = 24;
constexpr int CopyButtonInset = 4;

} // namespace

// Sets up the widget, the compare colours and the hidden copy button, but no library editor yet:
// that waits for EnsureEditor. The destructor therefore has to cope with a memo that never got
// one.
TEEMemo::TEEMemo()
{
  setFocusPolicy(Qt::StrongFocus);
  FCompareTextColorInfo_Single = LibEE::eeCreateCompareColorInfo();
  FCopyToClipboardButton = new TCopyToClipboardButton(this);
  // The button gets a function, not a text, so what it copies is the content at the moment the
  // function runs.
  FCopyToClipboardButton->SetRefControl(this, [this] { return QString::fromUtf8(GetText()); });
  FCopyToClipboardButton->SetUseBorder(true);
  FCopyToClipboardButton->SetNormalColor(ThemeQColor(TThemeColor::Window));
  FCopyToClipboardButton->SetBorderColor(ThemeQColor(TThemeColor::BorderFocused));
  FCopyToClipboardButton->hide();
}

// Takes the memo out of the registry first, so it can no longer be found there while its handles
// are being released.
TEEMemo::~TEEMemo()
{
  UnregisterEEMemo(this);
  // EnsureEditor creates all three handles together, so this one test covers them. A memo that was
  // never used skips the block.
  if (FScintillaHandle) {
    if (FEEHandle)
      LibEE::eeDisableCompareText(FEEHandle, 0);
    LibEE::eeReleaseScintilla(FScintillaHandle);
    LibEE::eeReleaseEditor(FEEHandle);
    // The callback was created with this memo as its context and attached to the editor, so it is
    // released after the editor.
    LibEE::eeReleaseEventCallback(FEECallbackHandle);
  }
  // Stands outside the block above because the constructor creates it whether or not an editor
  // follows.
  LibEE::eeReleaseCompareColorInfo(FCompareTextColorInfo_Single);
}

// Places the memo in a parent and makes it ready for use. With a null parent the layout part is
// skipped, and show() then opens the memo as a window of its own.
void TEEMemo::InitEditor(QWidget* parent)
{
  setParent(parent);
  if (parent) {
    QLayout* layout = parent->layout();
    // A parent without a layout gets one without margins, so the memo fills it. An existing layout
    // is kept, and the memo is added to what it already holds.
    if (!layout) {
      layout = new QVBoxLayout(parent);
      layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(this);
  }
  // Has to come before the next line, which uses FEEHandle directly instead of going through
  // Handle().
  EnsureEditor();
  LibEE::eeSetSyntaxHighlightingSize(FEEHandle, DeverirOptions.SyntaxHighlightingSize);
  ApplyThemeColors();
  show();
}

namespace {

// Option colours are stored as 0xBBGGRR.
QColor OptionColor(uint32_t value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

} // namespace

// Reads the light or dark set of option colours and hands them to the library. The setters used
// here go through Handle(), so calling this creates the editor if there is none.
void TEEMemo::ApplyThemeColors()
{
  const TDeverirOptions& options = DeverirOptions;
  const bool dark = IsDarkTheme();
  // The stored order puts red in the low byte: an option value of 0x112233 becomes red 0x33, green
  // 0x22 and blue 0x11.
  const QColor background = OptionColor(dark ? options.EditorBackgroundColorDark : options.EditorBackgroundColor);
  const QColor common = OptionColor(dark ? options.EditorCommonColorDark : options.EditorCommonColor);
  QPalette palette = this->palette();
  // The widget's own window colour follows the editor's background, so areas the widget fills
  // itself do not stand out.
  palette.setColor(QPalette::Window, background);
  setPalette(palette);
  SetBackgroundColor(background);
  SetStyleColor(SyntaxColorTypeDefault, common);
  SetStyleColor(SyntaxColorTypeComment, OptionColor(dark ? options.EditorCommentsColorDark : options.EditorCommentsColor));
  SetStyleColor(SyntaxColorTypeNumber, OptionColor(dark ? options.EditorNumbersColorDark : options.EditorNumbersColor));
  SetStyleColor(SyntaxColorTypeString, OptionColor(dark ? options.EditorStringsColorDark : options.EditorStringsColor));
  SetStyleColor(SyntaxColorTypeKeyword, OptionColor(dark ? options.EditorKeywordsColorDark : options.EditorKeywordsColor));
  // Functions and identifiers have no option of their own here and share the common text colour.
  SetStyleColor(SyntaxColorTypeFunction, common);
  SetStyleColor(SyntaxColorTypeIdentifier, common);
}

void TEEMemo::changeEvent(QEvent* event)
{
  QWidget::changeEvent(event);
  if (event->type() == QEvent::StyleChange) {
    FCopyToClipboardButton->SetBorderColor(ThemeQColor(TThemeColor::BorderFocused));
    // The editor is recoloured only if it exists. Without this test a style change would create
    // one, because the colour setters call Handle().
    if (FEEHandle)
      ApplyThemeColors();
  }
}

void TEEMemo::enterEvent(QEnterEvent* event)
{
  QWidget::enterEvent(event);
  // isHidden() tells whether the button itself was hidden, whatever the state of its parents. A
  // button that is already shown is left as it is.
  if (!FCopyFeatureEnabled || !FCopyToClipboardButton->isHidden())
    return;
  PlaceCopyButton();
  FCopyToClipboardButton->UpdateStatus(false);
  FCopyToClipboardButton->show();
  // The editor's own child widget may lie over the same corner, so the button is brought to the
  // front of its siblings.
  FCopyToClipboardButton->raise();
}

void TEEMemo::leaveEvent(QEvent* event)
{
  QWidget::leaveEvent(event);
  // Moving onto the button keeps it: it lies inside the editor.
  if (FCopyFeatureEnabled && !FCopyToClipboardButton->isHidden() && !rect().contains(mapFromGlobal(QCursor::pos())))
    FCopyToClipboardButton->hide();
}

void TEEMemo::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  PlaceCopyButton();
}

// Keeps the button in the top right corner. With a width of 400 and unscaled sizes it lands at x =
// 400 - 24 - 4 = 372 and y = 4. It runs on each resize and again before the button is shown.
void TEEMemo::PlaceCopyButton()
{
  const int size = ScaleValue(this, CopyButtonSize);
  const int inset = ScaleValue(this, CopyButtonInset);
  FCopyToClipboardButton->setFixedSize(size, size);
  FCopyToClipboardButton->move(width() - size - inset, inset);
}

// Creates the library side once; later calls return at the first test. The order matters: the
// editor is built on the Scintilla handle, and the callbacks need the editor handle to be attached
// to.
void TEEMemo::EnsureEditor()
{
  if (FScintillaHandle)
    return;
  FScintillaHandle = LibEE::eeScintillaFromWindow(static_cast<QWidget*>(this));
  FEEHandle = LibEE::eeCreateEditor(FScintillaHandle);
  // The library keeps a pointer to this memo as the callback's context, so the memo must stay at
  // this address until the destructor releases the callback. The same handle serves both editor
  // events and completion.
  FEECallbackHandle = LibEE::eeCreateEventCallback(DispatchEEMemoEvent, this);
  LibEE::eeAttachEventCallback(FEEHandle, FEECallbackHandle);
  LibEE::eeAttachCompletionCallback(FEEHandle, FEECallbackHandle);
  LibEE::eeSetScaleFactor(FScintillaHandle, devicePixelRatioF());
  RegisterEEMemo(FScintillaHandle, this);
  // Key events go to the widget that takes the focus for this memo, not to the memo itself, so
  // eventFilter has to be installed there to see them.
  if (QWidget* editor = focusProxy())
    editor->installEventFilter(this);
  TextChanged(false);
}

// The usual way to the editor handle. It creates the editor when needed, so callers do not have to
// check for one.
TDeverirHandle TEEMemo::Handle()
{
  EnsureEditor();
  return FEEHandle;
}

// Runs an edit with the editor made editable and then puts back the state found at the start, also
// when the work throws. A memo the user can't type into can thus still be changed by code, and one
// that was editable stays so.
template <typename Work>
void TEEMemo::WithReadOnlyLifted(Work work)
{
  const bool readOnly = ReadOnly();
  SetReadOnly(false);
  try {
    work();
  } catch (...) {
    SetReadOnly(readOnly);
    throw;
  }
  SetReadOnly(readOnly);
}

bool TEEMemo::eventFilter(QObject* watched, QEvent* event)
{
  // Enter and Escape close a dialog around a read-only editor, as they would in a label.
  if (event->type() == QEvent::KeyPress && FEscapeModalFormFeatureEnabled && watched == focusProxy()) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // This is null when the memo's window is not a dialog, and the key then takes its normal path.
    auto* dialog = qobject_cast<QDialog*>(window());
    if (dialog && ReadOnly() && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)) {
      // Escape rejects the dialog, and both Enter keys accept it. Returning true consumes the key,
      // so the editor doesn't receive it as well. In an editable memo these keys keep their
      // editing meaning.
      dialog->done(key == Qt::Key_Escape ? QDialog::Rejected : QDialog::Accepted);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---- Settings ----

bool TEEMemo::ReadOnly() { return !LibEE::eeIsEditable(Handle()); }
void TEEMemo::SetReadOnly(bool value) { LibEE::eeSetEditable(Handle(), !value); }
bool TEEMemo::WordWrap() { return LibEE::eeIsWordWrap(Handle()); }

void TEEMemo::SetWordWrap(bool value)
{
  LibEE::eeSetWordWrap(Handle(), value);
  TextChanged(true);
}

int TEEMemo::EOLMode() { return LibEE::eeGetEOLMode(Handle()); }
void TEEMemo::SetEOLMode(int value) { LibEE::eeSetEOLMode(Handle(), value); }
bool TEEMemo::SingleLineMode() { return LibEE::eeIsSingleLineMode(Handle()); }
void TEEMemo::SetSingleLineMode(bool value) { LibEE::eeSetSingleLineMode(Handle(), value); }
void TEEMemo::SetUseTabCharacter(bool value) { LibEE::eeSetUseTabCharacter(Handle(), value); }
void TEEMemo::SetTabWidth(int value) { LibEE::eeSetTabWidth(Handle(), value); }
bool TEEMemo::ShowLineNumber() { return LibEE::eeIsShowLineNumber(Handle()); }
void TEEMemo::SetShowLineNumber(bool value) { LibEE::eeSetShowLineNumber(Handle(), value); }
bool TEEMemo::UseFolding() { return LibEE::eeIsUseFolding(Handle()); }
void TEEMemo::SetUseFolding(bool value) { LibEE::eeSetUseFolding(Handle(), value); }
void TEEMemo::SetUseBraceHighlight(bool value) { LibEE::eeSetUseBraceHighlight(Handle(), value); }
void TEEMemo::SetUseSyntaxHighlight(bool value) { LibEE::eeSetUseSyntaxHighlight(Handle(), value); }
void TEEMemo::SetUseMultipleSelection(bool value) { LibEE::eeSetUseMultipleSelection(Handle(), value); }

// ---- Text ----

int64_t TEEMemo::GetTextLength() { return LibEE::eeGetTextLength(Handle()); }

QByteArray TEEMemo::GetText()
{
  // The library writes a terminating NUL: an empty array has no buffer of its own to take it.
  const int64_t length = GetTextLength();
  if (length <= 0)
    return {};
  // QByteArray keeps one byte beyond its size for its own terminator, and the library's NUL goes
  // there: a text of 5 bytes writes 6, the last one into that spare place.
  QByteArray text(length, '\0');
  LibEE::eeGetTextCopy(Handle(), text.data());
  return text;
}

// Out-of-range input is clamped, not refused. In a text of 10 bytes, start 8 with length 5 gives
// the last 2 bytes, and start 12 gives an empty array.
QByteArray TEEMemo::GetTextInRange(int64_t startPos, int64_t length)
{
  const int64_t total = GetTextLength();
  // A negative start moves to 0 without shortening the length: start -3 with length 5 gives bytes
  // 0 to 4.
  startPos = std::clamp<int64_t>(startPos, 0, total);
  length = std::clamp<int64_t>(length, 0, total - startPos);
  if (length == 0)
    return {};
  QByteArray text(length, '\0');
  LibEE::eeGetTextInRange(Handle(), text.data(), startPos, length);
  return text;
}

// Lends the editor's own text buffer to proc without copying it. The pointer must not be kept
// after proc returns, since a later edit can move or change the buffer.
void TEEMemo::ExecuteWithDirectBuffer(const std::function<void(const char*)>& proc)
{
  const bool readOnly = ReadOnly();
  // Read-only mode keeps the text still while proc reads it. Methods such as InsertText and Clear
  // lift that mode for their own work, so proc must not call them.
  SetReadOnly(true);
  try {
    proc(LibEE::eeGetTextPointer(Handle()));
  } catch (...) {
    SetReadOnly(readOnly);
    throw;
  }
  SetReadOnly(readOnly);
}

QByteArray TEEMemo::GetSelectedText(int selection)
{
  const int64_t start = GetSelectionStart(selection);
  const int64_t end = GetSelectionEnd(selection);
  // The two ends may come in either order: start 9 and end 4 read 5 bytes from position 4.
  return GetTextInRange(std::min(start, end), std::abs(end - start));
}

void TEEMemo::SetText(const QByteArray& text)
{
  // The size is passed along with the pointer here. InsertText and ReplaceText pass a pointer
  // alone, so their text has to end at its first NUL.
  LibEE::eeSetText(Handle(), text.constData(), text.size());
  TextChanged(true);
}

void TEEMemo::InsertText(int64_t position, const QByteArray& text)
{
  WithReadOnlyLifted([&] { LibEE::eeInsertText(Handle(), position, text.constData()); });
}

void TEEMemo::ReplaceText(int64_t startPos, int64_t length, const QByteArray& text)
{
  WithReadOnlyLifted([&] { LibEE::eeReplaceText(Handle(), startPos, length, text.constData()); });
}

void TEEMemo::Clear()
{
  WithReadOnlyLifted([&] { LibEE::eeClearText(Handle()); });
  TextChanged(true);
}

QByteArray TEEMemo::ObtainCurrentIdentParentIdent(int parentLevel)
{
  return TakeLibraryString(LibEE::eeObtainCurrentIdentParentIdent(Handle(), parentLevel));
}

bool TEEMemo::IsLineStart(int64_t startPos, bool ignoreSpaceLeading)
{
  // Uses the handle as it stands and creates nothing, so the editor must exist before this call.
  // The same holds for IsLexedAsString and the range style methods.
  return LibEE::eeIsLineStart(FEEHandle, startPos, ignoreSpaceLeading);
}

bool TEEMemo::IsLexedAsString(int64_t startPos) { return LibEE::eeIsLexedAsString(FEEHandle, startPos); }

TEESyntaxColorType TEEMemo::ColorTypeAt(int64_t position)
{
  return static_cast<TEESyntaxColorType>(LibEE::eeGetColorTypeAt(Handle(), position));
}

// ---- Positions and selections ----

int64_t TEEMemo::GetCaret() { return LibEE::eeGetCaret(Handle()); }
int64_t TEEMemo::GetCurrentPosition() { return LibEE::eeGetCurrentPosition(Handle()); }
void TEEMemo::SetCurrentPosition(int64_t position) { LibEE::eeSetCurrentPosition(Handle(), position); }
int64_t TEEMemo::GetCurrentWordStartPosition() { return LibEE::eeGetCurrentWordStartPosition(Handle()); }
int64_t TEEMemo::GetWordStartPosition(int64_t position) { return LibEE::eeGetWordStartPosition(Handle(), position); }
int TEEMemo::GetSelectionCount() { return LibEE::eeGetSelectionCount(Handle()); }
int64_t TEEMemo::GetSelectionStart(int selection) { return LibEE::eeGetSelectionStart(Handle(), selection); }
int64_t TEEMemo::GetSelectionEnd(int selection) { return LibEE::eeGetSelectionEnd(Handle(), selection); }

void TEEMemo::SetSelectionStart(int selection, int64_t position)
{
  LibEE::eeSetSelectionStart(Handle(), selection, position);
}

void TEEMemo::SetSelectionEnd(int selection, int64_t position)
{
  LibEE::eeSetSelectionEnd(Handle(), selection, position);
}

int64_t TEEMemo::GetSelectionLength(int selection)
{
  // Taken as an absolute value, so the length is never negative when the end lies before the
  // start.
  return std::abs(GetSelectionEnd(selection) - GetSelectionStart(selection));
}

void TEEMemo::SetSelectionFromPoint(QPoint point) { LibEE::eeSetSelectionFromPoint(Handle(), point.x(), point.y()); }

QPoint TEEMemo::GetPixelPosFromPos(int64_t position)
{
  // Both coordinates come back in one 64-bit value, x in the low half and y in the high half. The
  // casts to int32_t bring back negative values: 0x00000002FFFFFFFF becomes the point (-1, 2).
  const auto packed = static_cast<uint64_t>(LibEE::eeGetPixelPosFromPos(Handle(), position));
  return QPoint(static_cast<int32_t>(packed & 0xFFFFFFFFu), static_cast<int32_t>(packed >> 32));
}

int64_t TEEMemo::GetPosFromPixelPos(int x, int y, bool eofAsPos, bool roundToGap)
{
  return LibEE::eeGetPosFromPixelPos(Handle(), x, y, eofAsPos, roundToGap);
}

// Remembers one view state: scroll line, caret and the first selection. A second call overwrites
// the first, and further selections are not kept.
void TEEMemo::SavePos()
{
  FFirstVisibleLine = GetFirstVisibleLine();
  FCurrentPosition = GetCurrentPosition();
  FSelStart = GetSelectionStart(0);
  FSelLength = GetSelectionLength(0);
}

// Brings back what SavePos stored. The order matters: moving the caret can drop a selection and
// scroll the view, so the selection is set after the caret and the first visible line comes last.
void TEEMemo::LoadPos()
{
  SetCurrentPosition(FCurrentPosition);
  GotoPosition(FCurrentPosition);
  SetSelectionStart(0, FSelStart);
  SetSelectionEnd(0, FSelStart + FSelLength);
  SetFirstVisibleLine(FFirstVisibleLine);
}

// ---- Lines, scrolling and zoom ----

int64_t TEEMemo::GetLineOfPos(int64_t position) { return LibEE::eeGetLineOfPos(Handle(), position); }
int64_t TEEMemo::GetColumn(int64_t position) { return LibEE::eeGetColumn(Handle(), position); }
int64_t TEEMemo::GetLineStartPos(int64_t line) { return LibEE::eeGetLineStartPos(Handle(), line); }
int64_t TEEMemo::GetLineEndPos(int64_t line) { return LibEE::eeGetLineEndPos(Handle(), line); }
int TEEMemo::GetLinePixelHeight(int64_t line) { return LibEE::eeGetLinePixelHeight(Handle(), line); }
void TEEMemo::GotoLine(int64_t line) { LibEE::eeGotoLine(Handle(), line); }
void TEEMemo::GotoPosition(int64_t position) { LibEE::eeGotoPosition(Handle(), position); }

void TEEMemo::GotoPositionInLine(int64_t line, int64_t linePosition)
{
  // The offset is added to the position where GotoLine leaves the caret: if that is 120, a
  // linePosition of 5 leads to 125. Nothing here holds the result inside the line, so a large
  // offset reaches into later ones.
  GotoLine(line);
  GotoPosition(linePosition + GetCurrentPosition());
}

void TEEMemo::ScrollToDocumentEnd() { LibEE::eeScrollToDocumentEnd(Handle()); }
int64_t TEEMemo::GetFirstVisibleLine() { return LibEE::eeGetFirstVisibleLine(Handle()); }
void TEEMemo::SetFirstVisibleLine(int64_t line) { LibEE::eeSetFirstVisibleLine(Handle(), line); }
// Scintilla messages need the Scintilla handle, not the editor handle. Handle() is called in the
// condition so that the editor, and with it FScintillaHandle, exists before that field is read.
// The other eeSendMessage calls follow the same pattern.
int64_t TEEMemo::GetXOffset() { return LibEE::eeSendMessage(Handle() ? FScintillaHandle : 0, SciGetXOffset, 0, 0); }
void TEEMemo::SetXOffset(int64_t offset)
{
  LibEE::eeSendMessage(Handle() ? FScintillaHandle : 0, SciSetXOffset, offset, 0);
}

int64_t TEEMemo::GetScrollWidth()
{
  return LibEE::eeSendMessage(Handle() ? FScintillaHandle : 0, SciGetScrollWidth, 0, 0);
}

void TEEMemo::SetScrollWidth(int64_t pixelWidth)
{
  // A width of 0 or less is sent as 1.
  LibEE::eeSendMessage(Handle() ? FScintillaHandle : 0, SciSetScrollWidth, std::max<int64_t>(pixelWidth, 1), 0);
}

int64_t TEEMemo::DocLineFromVisible(int64_t visibleLine)
{
  return LibEE::eeSendMessage(Handle() ? FScintillaHandle : 0, SciDocLineFromVisible, visibleLine, 0);
}

int64_t TEEMemo::VisibleFromDocLine(int64_t docLine)
{
  return LibEE::eeSendMessage(Handle() ? FScintillaHandle : 0, SciVisibleFromDocLine, docLine, 0);
}

int64_t TEEMemo::GetZoom() { return LibEE::eeSendMessage(Handle() ? FScintillaHandle : 0, SciGetZoom, 0, 0); }
void TEEMemo::SetZoom(int64_t zoom)
{
  LibEE::eeSendMessage(Handle() ? FScintillaHandle : 0, SciSetZoom, zoom, 0);
  // Called after the library has the new value, so code that reads the zoom from there sees the
  // new one. The step and reset methods below keep the same order.
  ZoomChanged();
}

void TEEMemo::ZoomIn()
{
  LibEE::eeZoomIn(Handle());
  ZoomChanged();
}

void TEEMemo::ZoomOut()
{
  LibEE::eeZoomOut(Handle());
  ZoomChanged();
}

void TEEMemo::ResetZoom()
{
  LibEE::eeResetZoom(Handle());
  ZoomChanged();
}

// ---- Placeholders ----

void TEEMemo::SetPlaceholder(int64_t startPos, int64_t length) { LibEE::eeSetPlaceholder(Handle(), startPos, length); }

void TEEMemo::RemovePlaceholder(int64_t startPos, int64_t length)
{
  LibEE::eeRemovePlaceholder(Handle(), startPos, length);
}

// Copies the library's range list into a Qt list, so callers have no handle to release.
QList<TEEPlaceholder> TEEMemo::GetPlaceholders()
{
  QList<TEEPlaceholder> placeholders;
  TDeverirHandle list = 0;
  const int64_t count = LibEE::eeGetPlaceholders(Handle(), &list);
  for (int64_t i = 0; i < count; ++i) {
    TEEPlaceholder placeholder;
    // An item the library can't deliver is skipped, so the result may be shorter than count.
    if (LibEE::eeGetRangeListItem(list, i, &placeholder.StartPos, &placeholder.Length))
      placeholders.append(placeholder);
  }
  LibEE::eeReleaseRangeList(list);
  return placeholders;
}

bool TEEMemo::GotoPlaceholder() { return LibEE::eeGotoPlaceholder(Handle()); }

// Marks a snippet's placeholders in the document and moves to one of them. With insertText false
// the snippet's text must already stand at position, since only the marks are added. A null
// snippet does nothing.
void TEEMemo::InsertSnippet(TCMSnippet* snippet, int64_t position, bool insertText)
{
  if (!snippet)
    return;
  if (insertText)
    InsertText(position, snippet->FText_Cache.toUtf8());
  const QList<TCMSnippetRange> placeholders = snippet->CachedPlaceholderRanges();
  // Locations count from the start of the snippet: with position 100, a placeholder at 7 is marked
  // at 107. The text has to be in place before this loop, as the marks refer to it.
  for (const TCMSnippetRange& placeholder : placeholders)
    SetPlaceholder(position + placeholder.Location, placeholder.Length);
  if (!placeholders.isEmpty()) {
    // Puts the caret at the start of the snippet first, so the jump to a placeholder begins there
    // and not wherever the caret was. A snippet without placeholders causes no jump.
    GotoPosition(position);
    GotoPlaceholder();
  }
}

// ---- Editing, clipboard and undo ----

void TEEMemo::Cut() { LibEE::eeCut(Handle()); }
void TEEMemo::Copy() { LibEE::eeCopy(Handle()); }
void TEEMemo::Paste() { LibEE::eePaste(Handle()); }
bool TEEMemo::CanPaste() { return LibEE::eeCanPaste(Handle()); }
void TEEMemo::PasteFromClipboardStack() { LibEE::eePasteFromClipboardStack(Handle()); }
bool TEEMemo::CanPasteFromClipboardStack() { return LibEE::eeCanPasteFromClipboardStack(Handle()); }
bool TEEMemo::CanUndo() { return LibEE::eeCanUndo(Handle()); }
void TEEMemo::Undo() { LibEE::eeUndo(Handle()); }
bool TEEMemo::CanRedo() { return LibEE::eeCanRedo(Handle()); }
void TEEMemo::Redo() { LibEE::eeRedo(Handle()); }
void TEEMemo::ClearUndo() { LibEE::eeClearUndo(Handle()); }
void TEEMemo::SelectAll() { LibEE::eeSelectAll(Handle()); }
// The line commands from here to DeleteLine pass the current position, so they act at the caret.
void TEEMemo::MoveLineUp() { LibEE::eeMoveLineUp(Handle(), GetCurrentPosition()); }
void TEEMemo::MoveLineDown() { LibEE::eeMoveLineDown(Handle(), GetCurrentPosition()); }
void TEEMemo::CutLine() { LibEE::eeCutLine(Handle(), GetCurrentPosition()); }
void TEEMemo::CopyLine() { LibEE::eeCopyLine(Handle(), GetCurrentPosition()); }
void TEEMemo::DeleteLine() { LibEE::eeDeleteLine(Handle(), GetCurrentPosition()); }
void TEEMemo::LowercaseSelection() { LibEE::eeLowercaseSelection(Handle()); }
void TEEMemo::UppercaseSelection() { LibEE::eeUppercaseSelection(Handle()); }
void TEEMemo::IndentSelectedLine() { LibEE::eeIndentSelectedLine(Handle()); }
void TEEMemo::UnindentSelectedLine() { LibEE::eeUnindentSelectedLine(Handle()); }
void TEEMemo::ToggleSelectionLineComment() { LibEE::eeToggleSelectionLineComment(Handle()); }
void TEEMemo::CommentSelectedLines() { LibEE::eeCommentSelectedLines(Handle()); }
void TEEMemo::UncommentSelectedLines() { LibEE::eeUncommentSelectedLines(Handle()); }
void TEEMemo::DisableKeyAction(TEEKeyAction action) { LibEE::eeDisableKeyAction(FEEHandle, action); }

// ---- Language and appearance ----

TEECodeLanguage TEEMemo::GetLanguage() { return static_cast<TEECodeLanguage>(LibEE::eeGetLanguage(Handle())); }
void TEEMemo::SetLanguage(TEECodeLanguage language) { LibEE::eeSetLanguage(Handle(), language); }

// Chooses the editor language for a kind of connection. The switch has no default, so a compiler
// that checks enum switches can point out a new kind that lacks a case.
void TEEMemo::SetLanguageWithConnType(TCCConnType connType)
{
  EnsureEditor();
  switch (connType) {
  case ccUnknown:
    return SetLanguage(CodeNone);
  case ccMYSQL:
    return SetLanguage(CodeMYSQL);
  case ccPGSQL:
    return SetLanguage(CodePGSQL);
  case ccORA:
    return SetLanguage(CodeORA);
  case ccSQLITE:
    return SetLanguage(CodeSQLITE);
  case ccMSSQL:
    return SetLanguage(CodeMSSQL);
  case ccMARIADB:
    return SetLanguage(CodeMARIADB);
  case ccMONGODB:
    return SetLanguage(CodeMONGODB);
  case ccREDIS:
    return SetLanguage(CodeREDIS);
  case ccSNOWFLAKE:
    return SetLanguage(CodeSNOWFLAKE);
  case ccDAMENG:
    return SetLanguage(CodeDAMENG);
  // These three kinds leave the language as it was, unlike ccUnknown, which resets it to CodeNone.
  case ccODBC:
  case ccConceptual:
  case ccLogical:
    return;
  }
}

void TEEMemo::AutoDetectAllLanguage() { LibEE::eeAutoDetectAllLanguage(Handle()); }
void TEEMemo::AutoDetectNonDBLanguage() { LibEE::eeAutoDetectNonDBLanguage(Handle()); }
// The temporary UTF-8 array lives until the end of the statement, so the pointer is valid for the
// duration of the call. The other calls that pass toUtf8().constData() depend on this too.
void TEEMemo::SetFontName(const QString& fontName) { LibEE::eeSetFontName(Handle(), fontName.toUtf8().constData()); }
void TEEMemo::SetFontSize(int fontSize) { LibEE::eeSetFontSize(Handle(), fontSize); }

void TEEMemo::SetStyleColor(TEESyntaxColorType colorType, QColor color)
{
  // The library takes three separate channels here, so the alpha of the colour is dropped.
  LibEE::eeSetStyleColor(Handle(), colorType, Red(color), Green(color), Blue(color));
}

void TEEMemo::SetStyleIDColor(const QByteArray& styleID, QColor color, const QString& tag)
{
  // rgba() packs the colour as 0xAARRGGBB, so opaque red is 0xFFFF0000. The red and blue bytes are
  // in the opposite order to the stored option colours.
  LibEE::eeSetStyleIDColor(Handle(), styleID.constData(), color.rgba(), tag.toUtf8().constData());
}

// ---- Debugging marks ----

bool TEEMemo::IsDebuggingEnabled() { return LibEE::eeIsDebuggingEnabled(Handle()); }
void TEEMemo::SetDebuggingEnabled(bool value) { LibEE::eeSetDebuggingEnabled(Handle(), value); }
void TEEMemo::SetDebuggingExecutingLine(int64_t line) { LibEE::eeSetDebuggingExecutingLine(Handle(), line); }
void TEEMemo::UnsetDebuggingExecutingLine() { LibEE::eeUnsetDebuggingExecutingLine(Handle()); }

TEEBreakPointType TEEMemo::GetDebuggingBreakPoint(int64_t line)
{
  return static_cast<TEEBreakPointType>(LibEE::eeGetDebuggingBreakPoint(Handle(), line));
}

void TEEMemo::SetDebuggingBreakPoint(int64_t line, TEEBreakPointType breakPointType)
{
  LibEE::eeSetDebuggingBreakPoint(Handle(), line, breakPointType);
}

void TEEMemo::RemoveDebuggingBreakPoint(int64_t line) { LibEE::eeRemoveDebuggingBreakPoint(Handle(), line); }
void TEEMemo::RemoveAllDebuggingBreakPoints() { LibEE::eeRemoveAllDebuggingBreakPoints(Handle()); }

void TEEMemo::SetBackgroundColor(QColor color)
{
  // The button takes the editor's background as its normal colour, so it blends in with the text
  // area.
  FCopyToClipboardButton->SetNormalColor(color);
  LibEE::eeSetBackgroundColor(Handle(), Red(color), Green(color), Blue(color));
}

void TEEMemo::SetTextPlaceholder(const QString& placeholder)
{
  LibEE::eeSetTextPlaceholder(Handle(), placeholder.toUtf8().constData());
}

// ---- Range styles ----

void TEEMemo::RegisterRangeBasedStyles(const QList<TEEStyle>& styles)
{
  // The list is a temporary carrier: it is filled, handed over in one registration and released
  // here. SetStyleForRange later refers to these styles by their id.
  const TDeverirHandle list = LibEE::eeCreateStyleList();
  for (const TEEStyle& style : styles)
    LibEE::eeAddStyle(list, style.id, style.foreColor, style.backColor, style.isBold);
  LibEE::eeRegisterRangeBasedStyles(FEEHandle, list);
  LibEE::eeReleaseStyleList(list);
}

void TEEMemo::SetStyleForRange(int64_t startPos, int64_t length, int styleID)
{
  LibEE::eeSetStyleForRange(FEEHandle, startPos, length, styleID);
}

void TEEMemo::ResetStyleForRange(int64_t startPos, int64_t length)
{
  LibEE::eeResetStyleForRange(FEEHandle, startPos, length);
}

// ---- Find and replace ----

void TEEMemo::SetFindAndReplaceRange_Selection() { LibEE::eeSetFindAndReplaceRangeSelection(Handle()); }

bool TEEMemo::FindText(const QString& searchText, bool matchCase, bool wholeWord, bool regex, bool highlightAll,
                       bool backwards, bool inRangeOnly, bool wrapIfNotFound)
{
  return LibEE::eeFindText(Handle(), searchText.toUtf8().constData(), matchCase, wholeWord, regex, highlightAll,
                           backwards, inRangeOnly, wrapIfNotFound);
}

int TEEMemo::FindAndReplaceText(const QString& searchText, const QString& newText, bool matchCase, bool wholeWord,
                                bool regex, bool replaceAll, bool inRangeOnly, bool wrapIfNotFound)
{
  return LibEE::eeFindAndReplaceText(Handle(), searchText.toUtf8().constData(), newText.toUtf8().constData(), matchCase,
                                     wholeWord, regex, replaceAll, inRangeOnly, wrapIfNotFound);
}

void TEEMemo::ClearFindResultHighlight() { LibEE::eeClearFindResultHighlight(Handle()); }

// ---- Highlighting ----

void TEEMemo::SetHighlightColor(int r, int g, int b, int64_t colorID)
{
  LibEE::eeSetHighlightColor(FEEHandle, r, g, b, colorID);
}

// Takes over the list and releases it, so callers must not use or release it afterwards. With
// replace set, the ranges take the place of those the colour ID had; otherwise they are added to
// them.
void TEEMemo::SetHighlighting(TDeverirHandle list, int64_t colorID, bool replace)
{
  if (replace)
    LibEE::eeSetHighlightingRanges(Handle(), list, colorID);
  else
    LibEE::eeAddHighlightingRanges(Handle(), list, colorID);
  LibEE::eeReleaseRangeList(list);
}

void TEEMemo::AddHighlightingRange(int64_t startPos, int64_t length, int64_t colorID)
{
  const TDeverirHandle list = LibEE::eeCreateRangeList();
  LibEE::eeAddRange(list, startPos, length);
  // The false keeps the ranges already marked with this colour ID. SetHighlightingRange differs
  // only in passing true.
  SetHighlighting(list, colorID, false);
}

void TEEMemo::SetHighlightingRange(int64_t startPos, int64_t length, int64_t colorID)
{
  const TDeverirHandle list = LibEE::eeCreateRangeList();
  LibEE::eeAddRange(list, startPos, length);
  SetHighlighting(list, colorID, true);
}

void TEEMemo::AddHighlightingLines(int64_t startLine, int64_t endLine, int64_t colorID)
{
  LibEE::eeAddHighlightingLines(Handle(), startLine, endLine, colorID);
}

void TEEMemo::SetHighlightingLines(int64_t startLine, int64_t endLine, int64_t colorID)
{
  LibEE::eeSetHighlightingLines(Handle(), startLine, endLine, colorID);
}

void TEEMemo::SetHighlightingWordsInRange(const QString& searchText, int64_t startPos, int64_t endPos, int64_t colorID)
{
  TDeverirHandle list = 0;
  LibEE::eeFindAllOccurrences(Handle(), searchText.toUtf8().constData(), startPos, endPos, true, true, false, &list);
  // The list filled by the search is released inside this call, and its ranges replace the earlier
  // ones of this colour ID.
  SetHighlighting(list, colorID, true);
}

void TEEMemo::ClearHighlight(int64_t colorID) { LibEE::eeClearHighlight(Handle(), colorID); }

// ---- Comparison ----

void TEEMemo::CompareText(TEEMemo* other)
{
  if (!other)
    return;
  // Each editor is told its side before the comparison starts: this memo is side 1 and the other
  // is side 0. Which memo the call is made on therefore matters.
  LibEE::eeSetCompareSide(Handle(), 1);
  LibEE::eeSetCompareSide(other->Handle(), 0);
  LibEE::eeCompareText(Handle(), other->Handle(), FCompareTextColorInfo_Single);
  CompareSidesChanged(other, true);
  // The comparison involves both editors, so both memos are notified, not just the one it was
  // called on.
  TextChanged(true);
  other->TextChanged(true);
}

void TEEMemo::DisableCompareText(TEEMemo* other)
{
  if (!other)
    return;
  LibEE::eeDisableCompareText(Handle(), other->Handle());
  CompareSidesChanged(other, false);
  TextChanged(false);
  other->TextChanged(false);
}

bool TEEMemo::TextComparatorIsActive() { return LibEE::eeTextComparatorIsActive(Handle()); }

void TEEMemo::SetCompareColor(const QByteArray& name, QColor color)
{
  LibEE::eeSetCompareColor(Handle(), name.constData(), uint8_t(color.red()), uint8_t(color.green()),
                           uint8_t(color.blue()), 1);
}

// ---- Reformatting and quoted copy ----

void TEEMemo::Beautify(int shortBraceLength, bool shouldUppercaseKeyword)
{
  WithReadOnlyLifted([&] { LibEE::eeBeautify(Handle(), shortBraceLength, shouldUppercaseKeyword); });
}

void TEEMemo::Minify(bool shouldUppercaseKeyword)
{
  WithReadOnlyLifted([&] { LibEE::eeMinify(Handle(), shouldUppercaseKeyword); });
}

void TEEMemo::AutoIndent()
{
  WithReadOnlyLifted([&] { LibEE::eeAutoIndent(Handle()); });
}

void TEEMemo::CopyQuotedString(TEECopyWithLanguage language)
{
  const QByteArray quoted = TakeLibraryString(LibEE::eeCopyQuotedString(Handle(), language));
  // The test is for null, not for empty: when the library returns no string, the clipboard keeps
  // its content.
  if (!quoted.isNull())
    QGuiApplication::clipboard()->setText(QString::fromUtf8(quoted));
}

// ---- Files and streams ----

namespace {

// The library is given the buffer without its size, so this has to be large enough for the longest
// message it writes, including the NUL.
constexpr int FileMessageCapacity = 1024;

// Cuts the fixed-size buffer at its first NUL. The buffers start out filled with zeros, so one the
// library did not write to gives an empty message.
QByteArray MessageOf(const QByteArray& buffer) { return buffer.left(buffer.indexOf('\0')); }

} // namespace

// Loads in three steps so that it can be called from a worker thread: the loader is created and
// finished on the main thread, while the reading between them runs on the calling thread. The call
// returns when all three are done.
bool TEEMemo::LoadFile(const QString& path, QByteArray& errorMessage, int maxByte)
{
  TDeverirHandle loader = 0;
  // Handle() may have to create the editor, which is work on a widget and belongs on the main
  // thread. The wait also makes sure that loader and FEEHandle are set before the next step, and
  // that path is still alive while its pointer is in use.
  RunOnMainThreadAndWait(
    [&] { loader = LibEE::eeCreateFileLoader(Handle(), reinterpret_cast<const char16_t*>(path.utf16()), maxByte); });
  QByteArray buffer(FileMessageCapacity, '\0');
  const bool loaded = LibEE::eeLoadFile(FEEHandle, loader, buffer.data());
  RunOnMainThreadAndWait([&] {
    // The finishing step runs after a failed load too, while TextChanged is called only when the
    // load succeeded.
    LibEE::eeFinishFileLoad(FEEHandle, loader);
    if (loaded)
      TextChanged(true);
  });
  errorMessage = MessageOf(buffer);
  return loaded;
}

// Follows the same three steps as LoadFile, with the writing done on the calling thread. The
// finishing step runs whether or not the save succeeded.
bool TEEMemo::SaveFile(const QString& path, QByteArray& errorMessage)
{
  TDeverirHandle saver = 0;
  RunOnMainThreadAndWait(
    [&] { saver = LibEE::eeCreateFileSaver(Handle(), reinterpret_cast<const char16_t*>(path.utf16())); });
  QByteArray buffer(FileMessageCapacity, '\0');
  const bool saved = LibEE::eeSaveFile(FEEHandle, saver, buffer.data());
  RunOnMainThreadAndWait([&] { LibEE::eeFinishFileSave(FEEHandle, saver); });
  errorMessage = MessageOf(buffer);
  return saved;
}

// Replaces the text with the rest of the stream. A null stream leaves the text alone, although the
// editor is still created.
void TEEMemo::LoadFromStream(QIODevice* stream)
{
  EnsureEditor();
  if (!stream)
    return;
  // The old text goes before the first read, so a stream that delivers nothing leaves the memo
  // empty.
  Clear();
  // Chunks are appended byte for byte, a NUL byte included, so nothing of the stream is lost.
  constexpr qint64 ChunkSize = 500'000;
  QByteArray chunk(ChunkSize, '\0');
  // One lift covers the whole loop, so the read-only state is switched once and not per chunk.
  WithReadOnlyLifted([&] {
    for (;;) {
      // A read may return less than a full chunk, so the append uses the returned count. A stream
      // of 1,200,000 bytes can arrive as 500,000, 500,000 and 200,000 before a read returns 0. An
      // error returns -1 and also ends the loop, keeping what was already appended.
      const qint64 read = stream->read(chunk.data(), ChunkSize);
      if (read <= 0)
        break;
      LibEE::eeAppendBytes(FEEHandle, chunk.constData(), read);
    }
  });
}

// ---- Events ----

void TEEMemo::DispatchEditorEvent(int eventType, const void* data)
{
  // The event number decides which record data points to. Both casts are made up front, but each
  // pointer may be read only in the cases that belong to its type: breakPoint in 7 to 9, range in
  // 10 and 11.
  const auto* breakPoint = static_cast<const TEEBreakPointEventData*>(data);
  const auto* range = static_cast<const TEERangeEventData*>(data);
  switch (eventType) {
  case 7:
    emit BreakPointClick(breakPoint->line, static_cast<TEEBreakPointType>(breakPoint->state));
    break;
  case 8:
    emit BreakPointRightClick(breakPoint->line, static_cast<TEEBreakPointType>(breakPoint->state));
    break;
  case 9:
    emit BreakPointStateChanged(breakPoint->line, static_cast<TEEBreakPointType>(breakPoint->state));
    break;
  case 10:
    DoSelectionChanged(range->position, range->length);
    break;
  case 11:
    DoTextModified(range->position, range->length);
    break;
  case 12:
    emit Focused();
    break;
  case 13:
    emit Unfocused();
    break;
  case 15:
    // A plain editor shows no hover window: the record goes back at once.
    LibEE::eeReleaseHoveredInfo(static_cast<const TEEHoveredInfo*>(data));
    break;
  // Other event numbers are ignored without touching data.
  default:
    break;
  }
}

void TEEMemo::DoSelectionChanged(int64_t position, int64_t length) { emit SelectionChanged(position, length); }

void TEEMemo::DoTextModified(int64_t position, int64_t length)
{
  // Set before the signal, so a slot that looks at the flag already finds the memo modified.
  FModified = true;
  emit TextModified(position, length);
}
