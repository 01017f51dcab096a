// The entries of the editor library over the editor objects.
#include "EECallbacks.h"
#include "EEClipboardStack.h"
#include "EEEditor.h"
#include "EESqlText.h"
#include "ee_engine.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <cstring>

using Ee::RangeLists;
using Ee::TEditor;
using Ee::TScintilla;
using Sci = QsciScintillaBase;

namespace {

// Runs work on a live editor; the fallback answers for a stale or unknown handle.
template <typename Result, typename Work>
Result OnEditor(TDeverirHandle handle, Result fallback, Work work)
{
  // The shared pointer keeps the editor object alive until work returns, even when a callback that
  // runs meanwhile releases the handle.
  const std::shared_ptr<TEditor> editor = Ee::FindEditor(handle);
  return editor ? work(*editor, *editor->Sci()) : fallback;
}

// The form for work without a result: a stale or unknown handle makes the call do nothing.
template <typename Work>
void OnEditor(TDeverirHandle handle, Work work)
{
  if (const std::shared_ptr<TEditor> editor = Ee::FindEditor(handle))
    work(*editor, *editor->Sci());
}

// Sends one message to an editor and answers its result.
int64_t Send(TDeverirHandle editor, unsigned int message, unsigned long wParam = 0, long lParam = 0)
{
  // An unknown editor answers 0, which the caller cannot tell from a message whose result is 0.
  return OnEditor<int64_t>(editor, 0, [&](TEditor&, TScintilla& sci) { return sci.Send(message, wParam, lParam); });
}

// Each channel keeps its low eight bits, so the int values of the highlight colours stay within
// QColor's range: 256 becomes 0.
QColor Rgb(int r, int g, int b) { return QColor(r & 0xff, g & 0xff, b & 0xff); }

// Copies text into a caller's buffer of capacity bytes: at most capacity - 1 bytes, cut on a
// UTF-8 character boundary, then a NUL.
void CopyCut(const QByteArray& text, char* buffer, qsizetype capacity)
{
  // With capacity 4 and the four bytes 61 62 C3 A9, length starts at 3. The byte there, A9,
  // continues a character, so length drops to 2 and "ab" is copied. Text that fits whole is not
  // cut, because length then equals its size.
  qsizetype length = std::min(text.size(), capacity - 1);
  while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
    --length;
  std::memcpy(buffer, text.constData(), length);
  buffer[length] = '\0';
}

// Makes a copy with malloc that the program owns and gives back through EeFreeString, which calls
// free. The extra byte copied is the NUL that QByteArray keeps after its data.
char* NewString(const QByteArray& text)
{
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(copy, text.constData(), text.size() + 1);
  return copy;
}

int SearchFlags(bool matchCase, bool wholeWord, bool regex)
{
  // A regular expression search sets both flags, so that Scintilla uses the C++ standard library's
  // regular expressions instead of its own simpler ones.
  return (matchCase ? Sci::SCFIND_MATCHCASE : 0) | (wholeWord ? Sci::SCFIND_WHOLEWORD : 0) |
         (regex ? Sci::SCFIND_REGEXP | Sci::SCFIND_CXX11REGEX : 0);
}

Ee::THandleTable<std::vector<Ee::TRangeStyle>>& StyleLists()
{
  // The table is made at the first call, so it does not depend on the order in which static
  // objects of different source files are built.
  static Ee::THandleTable<std::vector<Ee::TRangeStyle>> table;
  return table;
}

Ee::THandleTable<Ee::TCompareColors>& CompareColorInfos()
{
  static Ee::THandleTable<Ee::TCompareColors> table;
  return table;
}

// A file being loaded or saved: made on the main thread, read or written on the caller's,
// finished on the main thread.
struct TFileTransfer {
  QString Path;
  // A negative value sets no limit.
  int64_t MaxBytes = -1;
  QByteArray Text; // UTF-8: what was read, or what is to be written
};

Ee::THandleTable<TFileTransfer>& FileTransfers()
{
  static Ee::THandleTable<TFileTransfer> table;
  return table;
}

// The file's bytes as UTF-8: a byte-order mark picks UTF-8 or UTF-16; without one, bytes that
// are not UTF-8 are read as Latin-1. NUL bytes stay.
QByteArray DecodedFileBytes(const QByteArray& bytes)
{
  // The mark's three bytes are dropped, so they do not become part of the text.
  if (bytes.startsWith("\xEF\xBB\xBF"))
    return bytes.mid(3);
  const bool littleEndian = bytes.startsWith("\xFF\xFE");
  if (littleEndian || bytes.startsWith("\xFE\xFF")) {
    QString text;
    // Two bytes of mark come off, and the rest counts in pairs. An odd last byte is left out by
    // the integer division.
    text.resize((bytes.size() - 2) / 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
      // For FF FE 41 00 the low byte is at index 2 and the high byte at index 3, which gives 0x41.
      // For FE FF 00 41 the two indexes change places and the result is the same.
      const auto low = static_cast<unsigned char>(bytes[2 + 2 * i + (littleEndian ? 0 : 1)]);
      const auto high = static_cast<unsigned char>(bytes[2 + 2 * i + (littleEndian ? 1 : 0)]);
      text[i] = QChar(static_cast<char16_t>(low | (high << 8)));
    }
    return text.toUtf8();
  }
  // Stateless makes a character cut off at the end of the bytes count as an error, instead of
  // being kept for a next call.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder.decode(bytes);
  // Latin-1 has a character for each byte value, so this fallback cannot fail: a lone E9 becomes
  // the two bytes C3 A9. Valid UTF-8 is returned as it came.
  return decoder.hasError() ? QString::fromLatin1(bytes).toUtf8() : bytes;
}

// The size the loader and saver assume for the program's message buffer, its final NUL included. A
// smaller buffer would be overrun by a long message.
constexpr qsizetype FileMessageCapacity = 1024;

} // namespace

namespace Engine {

// ---- Life cycle ----

TDeverirHandle EeScintillaFromWindow(void* window)
{
  if (!window)
    return 0;
  // The parent widget owns the new widget in Qt's way and may delete it first. The table therefore
  // holds a QPointer, which turns null when that happens.
  auto* scintilla = new TScintilla(static_cast<QWidget*>(window));
  scintilla->Key = Ee::Scintillas().Add(std::make_shared<QPointer<TScintilla>>(scintilla));
  return scintilla->Key;
}

void EeReleaseScintilla(TDeverirHandle scintilla)
{
  // Removing the handle comes first, so a second release finds nothing. If the parent has already
  // deleted the widget, the QPointer is null and the delete does nothing.
  if (const auto found = Ee::Scintillas().Remove(scintilla))
    delete found->data();
}

TDeverirHandle EeCreateEditor(TDeverirHandle scintilla)
{
  // Two things can be missing: the handle may be unknown, or it may be known while its widget is
  // already gone.
  const auto found = Ee::Scintillas().Find(scintilla);
  if (!found || !*found)
    return 0;
  auto editor = std::make_shared<TEditor>(found->data());
  const TDeverirHandle handle = Ee::Editors().Add(editor);
  // The object is tied to its handle so that EditorHandleOf can get from the editor back to the
  // handle the program knows.
  Ee::RememberEditorHandle(editor.get(), handle);
  return handle;
}

void EeReleaseEditor(TDeverirHandle editor)
{
  // found still holds the editor here, so its address is valid as the key to forget. The editor is
  // destroyed when the last shared pointer to it goes, at the latest after work that is still
  // running on it.
  if (const std::shared_ptr<TEditor> found = Ee::Editors().Remove(editor))
    Ee::ForgetEditorHandle(found.get());
}

TDeverirHandle EeCreateEventCallback(TEEEventCallback callback, void* userData)
{
  // A null function gets no record and answers 0. The record keeps userData as a bare pointer, so
  // what it points to stays the program's to keep alive.
  return callback
           ? Ee::EventCallbacks().Add(std::make_shared<Ee::TEventCallback>(Ee::TEventCallback{callback, userData}))
           : 0;
}

// Editors keep the callback's handle and not the record, so a release needs no walk through the
// editors it was attached to.
void EeReleaseEventCallback(TDeverirHandle callback) { Ee::EventCallbacks().Remove(callback); }

void EeAttachEventCallback(TDeverirHandle editor, TDeverirHandle callback)
{
  OnEditor(editor, [&](TEditor& e, TScintilla&) { e.AttachCallback(callback); });
}

void EeAttachCompletionCallback(TDeverirHandle editor, TDeverirHandle callback)
{
  // Completion callbacks join the same list as event callbacks, so one attached here is not
  // limited to completion events.
  OnEditor(editor, [&](TEditor& e, TScintilla&) { e.AttachCallback(callback); });
}

// Qt scales the widget itself; the factor needs no further work here.
void EeSetScaleFactor(TDeverirHandle scintilla, double factor) {}

TDeverirHandle EeCreateCompareColorInfo() { return CompareColorInfos().Add(std::make_shared<Ee::TCompareColors>()); }

void EeReleaseCompareColorInfo(TDeverirHandle info) { CompareColorInfos().Remove(info); }

void EeFreeString(char* text) { std::free(text); }

int64_t EeSendMessage(TDeverirHandle scintilla, uint32_t message, uint64_t wParam, int64_t lParam)
{
  // The handle is that of the widget, not of an editor object, so messages can be sent before an
  // editor has been created on it.
  const auto found = Ee::Scintillas().Find(scintilla);
  return found && *found ? (*found)->Send(message, wParam, lParam) : 0;
}

// ---- Settings ----

void EeSetSyntaxHighlightingSize(TDeverirHandle editor, int64_t size)
{
  // The size is in megabytes; SetHighlightingSize turns it into bytes, and 0 sets no limit.
  OnEditor(editor, [&](TEditor& e, TScintilla&) { e.SetHighlightingSize(size); });
}

void EeSetEditable(TDeverirHandle editor, uint8_t editable)
{
  OnEditor(editor, [&](TEditor&, TScintilla& sci) { sci.setReadOnly(!editable); });
}

uint8_t EeIsEditable(TDeverirHandle editor)
{
  return OnEditor<uint8_t>(editor, 0, [](TEditor& e, TScintilla&) { return e.Editable(); });
}

uint8_t EeIsWordWrap(TDeverirHandle editor) { return Send(editor, Sci::SCI_GETWRAPMODE) != Sci::SC_WRAP_NONE; }

void EeSetWordWrap(TDeverirHandle editor, uint8_t value)
{
  Send(editor, Sci::SCI_SETWRAPMODE, value ? Sci::SC_WRAP_WORD : Sci::SC_WRAP_NONE);
}

int32_t EeGetEOLMode(TDeverirHandle editor) { return static_cast<int32_t>(Send(editor, Sci::SCI_GETEOLMODE)); }

// Scintilla uses the mode for line ends entered from now on; those already in the text stay as
// they are.
void EeSetEOLMode(TDeverirHandle editor, int32_t value) { Send(editor, Sci::SCI_SETEOLMODE, value); }

uint8_t EeIsSingleLineMode(TDeverirHandle editor)
{
  return OnEditor<uint8_t>(editor, 0, [](TEditor&, TScintilla& sci) { return sci.SingleLine; });
}

void EeSetSingleLineMode(TDeverirHandle editor, uint8_t value)
{
  OnEditor(editor, [&](TEditor&, TScintilla& sci) {
    // The flag is what the widget's own key handling reads. The policy set next keeps a vertical
    // scroll bar from taking room in a one-line field.
    sci.SingleLine = value;
    sci.setVerticalScrollBarPolicy(value ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  });
}

// This changes how later indentation is written. Tabs and spaces already in the text are not
// converted.
void EeSetUseTabCharacter(TDeverirHandle editor, uint8_t value) { Send(editor, Sci::SCI_SETUSETABS, value); }

// A width below 1 is raised to 1, so 0 or a negative number cannot reach Scintilla.
void EeSetTabWidth(TDeverirHandle editor, int32_t value) { Send(editor, Sci::SCI_SETTABWIDTH, std::max(value, 1)); }

void EeSetDebuggingEnabled(TDeverirHandle editor, uint8_t value)
{
  OnEditor(editor, [&](TEditor& e, TScintilla&) { e.SetDebuggingEnabled(value != 0); });
}

uint8_t EeIsDebuggingEnabled(TDeverirHandle editor)
{
  return OnEditor<uint8_t>(editor, 0, [](TEditor& e, TScintilla&) { return e.DebuggingEnabled(); });
}

void EeSetDebuggingExecutingLine(TDeverirHandle editor, int64_t line)
{
  OnEditor(editor, [&](TEditor& e, TScintilla&) { e.SetExecutingLine(line); });
}

void EeUnsetDebuggingExecutingLine(TDeverirHandle editor)
{
  OnEditor(editor, [](TEditor& e, TScintilla&) { e.UnsetExecutingLine(); });
}

int32_t EeGetDebuggingBreakPoint(TDeverirHandle editor, int64_t line)
{
  return OnEditor<int32_t>(editor, 0, [&](TEditor& e, TScintilla&) { return e.BreakPoint(line); });
}

void EeSetDebuggingBreakPoint(TDeverirHandle editor, int64_t line, int32_t breakPointType)
{
  OnEditor(editor, [&](TEditor& e, TScintilla&) { e.SetBreakPoint(line, breakPointType); });
}

void EeRemoveDebuggingBreakPoint(TDeverirHandle editor, int64_t line)
{
  // Type 0 stands for no breakpoint, so removal runs through the same method as setting and is
  // reported by it in the same way.
  OnEditor(editor, [&](TEditor& e, TScintilla&) { e.SetBreakPoint(line, 0); });
}

void EeRemoveAllDebuggingBreakPoints(TDeverirHandle editor)
{
  OnEditor(editor, [](TEditor& e, TScintilla&) { e.RemoveAllBreakPoints(); });
}

// No flag is kept: the numbers count as shown while margin 0 has a width.
uint8_t EeIsShowLineNumber(TDeverirHandle editor) { return Send(editor, Sci::SCI_GETMARGINWIDTHN, 0) > 0; }

void EeSetShowLineNumber(TDeverirHandle editor, uint8_t value)
{
  OnEditor(editor, [&](TEditor&, TScintilla& sci) {
    sci.setMarginType(0, QsciScintilla::NumberMargin);
    // The margin becomes as wide as this sample text in the margin's font, which leaves room for
    // five digits and a little space.
    sci.setMarginWidth(0, value ? QStringLiteral("_99999") : QString());
    // The width is set to 0 pixels outright, because EeIsShowLineNumber takes any width above 0 as
    // shown.
    if (!value)
      sci.setMarginWidth(0, 0);
  });
}

uint8_t EeIsUseFolding(TDeverirHandle editor)
{
  return OnEditor<uint8_t>(editor, 0,
                           [](TEditor&, TScintilla& sci) { return sci.folding() != QsciScintilla::NoFoldStyle; });
}

void EeSetUseFolding(TDeverirHandle editor, uint8_t value)
{
  OnEditor(editor, [&](TEditor&, TScintilla& sci) {
    // The fold marks go into margin 2; margin 0 holds the line numbers.
    sci.setFolding(value ? QsciScintilla::BoxedTreeFoldStyle : QsciScintilla::NoFoldStyle, 2);
  });
}

void EeSetUseBraceHighlight(TDeverirHandle editor, uint8_t value)
{
  OnEditor(editor, [&](TEditor&, TScintilla& sci) {
    sci.setBraceMatching(value ? QsciScintilla::SloppyBraceMatch : QsciScintilla::NoBraceMatch);
  });
}

void EeSetUseSyntaxHighlight(TDeverirHandle editor, uint8_t value)
{
  OnEditor(editor, [&](TEditor& e, TScintilla&) { e.SetUseHighlighting(value); });
}

void EeSetUseMultipleSelection(TDeverirHandle editor, uint8_t value)
{
  // Multiple selection alone would let typed text go to the main selection; the second message
  // makes it go to each of them.
  Send(editor, Sci::SCI_SETMULTIPLESELECTION, value);
  Send(editor, Sci::SCI_SETADDITIONALSELECTIONTYPING, value);
}

// ---- Text ----

int64_t EeGetTextLength(TDeverirHandle editor)
{
  return OnEditor<int64_t>(editor, 0, [](TEditor& e, TScintilla&) { return e.Length(); });
}

void EeGetTextCopy(TDeverirHandle editor, char* buffer)
{
  if (!buffer)
    return;
  OnEditor(editor, [&](TEditor& e, TScintilla&) {
    const QByteArray text = e.Bytes(0, e.Length());
    // Copies the NUL that follows the text as well, so the buffer must hold EeGetTextLength plus
    // one bytes. The length must be asked again after an edit.
    std::memcpy(buffer, text.constData(), text.size() + 1);
  });
}

void EeGetTextInRange(TDeverirHandle editor, char* buffer, int64_t startPos, int64_t length)
{
  if (!buffer)
    return;
  OnEditor(editor, [&](TEditor& e, TScintilla&) {
    const QByteArray text = e.Bytes(startPos, length);
    // The size of what was really read decides how much is copied and where the NUL goes. The
    // buffer needs one byte more than that.
    std::memcpy(buffer, text.constData(), text.size());
    buffer[text.size()] = '\0';
  });
}

const char* EeGetTextPointer(TDeverirHandle editor)
{
  return OnEditor<const char*>(editor, nullptr, [](TEditor&, TScintilla& sci) {
    // The pointer leads into Scintilla's own buffer, so the program must not free it, and an edit
    // may move the text or make the pointer invalid. EeGetTextCopy gives a copy that lasts.
    return static_cast<const char*>(sci.SendScintillaPtrResult(Sci::SCI_GETCHARACTERPOINTER));
  });
}

void EeSetText(TDeverirHandle editor, const char* text, int64_t length)
{
  OnEditor(editor, [&](TEditor& e, TScintilla&) { e.SetBytes(text, length); });
}

void EeInsertText(TDeverirHandle editor, int64_t position, const char* text)
{
  // The text ends at its first NUL. Scintilla takes position -1 as the caret's position.
  if (text)
    Send(editor, Sci::SCI_INSERTTEXT, position, reinterpret_cast<long>(text));
}

void EeAppendBytes(TDeverirHandle editor, const char* bytes, int64_t length)
{
  // The length is given, so the bytes may include NULs, unlike in EeInsertText. Appending does not
  // move the caret or the selection.
  if (bytes && length > 0)
    Send(editor, Sci::SCI_APPENDTEXT, length, reinterpret_cast<long>(bytes));
}

void EeReplaceText(TDeverirHandle editor, int64_t startPos, int64_t length, const char* text)
{
  if (!text)
    return;
  // The removal and the insertion are one edit: one undo step takes both back.
  OnEditor(editor, [&](TEditor&, TScintilla& sci) {
    sci.Send(Sci::SCI_BEGINUNDOACTION);
    // The target is a range apart from the selection, so the replacement does not have to select
    // the old text first.
    sci.Send(Sci::SCI_SETTARGETRANGE, startPos, startPos + length);
    // The length -1 tells Scintilla that the text ends at its NUL. A length of 0 in the call makes
    // the target empty and so turns this into an insertion.
    sci.Send(Sci::SCI_REPLACETARGET, static_cast<unsigned long>(-1), reinterpret_cast<long>(text));
    sci.Send(Sci::SCI_ENDUNDOACTION);
  });
}

void EeClearText(TDeverirHandle editor) { Send(editor, Sci::SCI_CLEARALL); }

char* EeObtainCurrentIdentParentIdent(TDeverirHandle editor, int32_t parentLevel)
{
  return OnEditor<char*>(editor, nullptr, [&](TEditor& e, TScintilla& sci) -> char* {
    const QByteArray parent =
      Ee::IdentifierParent(e.Bytes(0, e.Length()), sci.Send(Sci::SCI_GETCURRENTPOS), parentLevel);
    // Null means that there is no such parent or no such editor. A string that is returned must be
    // freed with EeFreeString.
    return parent.isEmpty() ? nullptr : NewString(parent);
  });
}

uint8_t EeIsLineStart(TDeverirHandle editor, int64_t startPos, uint8_t ignoreSpaceLeading)
{
  return OnEditor<uint8_t>(editor, 0, [&](TEditor& e, TScintilla& sci) {
    const int64_t lineStart = sci.Send(Sci::SCI_POSITIONFROMLINE, sci.Send(Sci::SCI_LINEFROMPOSITION, startPos));
    // With a line that starts at 10 and reads "  SELECT", position 12 counts as a line start when
    // blanks are ignored, because bytes 10 and 11 trim to nothing. Without that option only 10
    // does.
    return startPos == lineStart ||
           (ignoreSpaceLeading && e.Bytes(lineStart, startPos - lineStart).trimmed().isEmpty());
  });
}

uint8_t EeIsLexedAsString(TDeverirHandle editor, int64_t startPos)
{
  return OnEditor<uint8_t>(editor, 0, [&](TEditor& e, TScintilla&) { return e.ColorTypeAt(startPos) == Ee::ctString; });
}

// ---- Positions and selections ----

int64_t EeGetCaret(TDeverirHandle editor) { return Send(editor, Sci::SCI_GETCURRENTPOS); }

int64_t EeGetCurrentPosition(TDeverirHandle editor) { return Send(editor, Sci::SCI_GETCURRENTPOS); }

void EeSetCurrentPosition(TDeverirHandle editor, int64_t position)
{
  // Drops the present selection and places the caret without scrolling to it. EeGotoPosition also
  // brings the caret into view.
  Send(editor, Sci::SCI_SETEMPTYSELECTION, position);
}

int64_t EeGetCurrentWordStartPosition(TDeverirHandle editor)
{
  // The last argument, 1, limits the search to word characters. A caret that does not follow one
  // gets its own position back.
  return Send(editor, Sci::SCI_WORDSTARTPOSITION, Send(editor, Sci::SCI_GETCURRENTPOS), 1);
}

int64_t EeGetWordStartPosition(TDeverirHandle editor, int64_t position)
{
  return Send(editor, Sci::SCI_WORDSTARTPOSITION, position, 1);
}

int32_t EeGetSelectionCount(TDeverirHandle editor)
{
  return static_cast<int32_t>(Send(editor, Sci::SCI_GETSELECTIONS));
}

int64_t EeGetSelectionStart(TDeverirHandle editor, int32_t selection)
{
  // The start reported is the anchor, where the selection was begun. For text selected backwards
  // it is greater than the end, which is the caret.
  return Send(editor, Sci::SCI_GETSELECTIONNANCHOR, selection);
}

int64_t EeGetSelectionEnd(TDeverirHandle editor, int32_t selection)
{
  return Send(editor, Sci::SCI_GETSELECTIONNCARET, selection);
}

void EeSetSelectionStart(TDeverirHandle editor, int32_t selection, int64_t position)
{
  Send(editor, Sci::SCI_SETSELECTIONNANCHOR, selection, position);
}

void EeSetSelectionEnd(TDeverirHandle editor, int32_t selection, int64_t position)
{
  Send(editor, Sci::SCI_SETSELECTIONNCARET, selection, position);
}

void EeSetSelectionFromPoint(TDeverirHandle editor, int32_t x, int32_t y)
{
  // This message answers the nearest position even for a point beyond the text, so a click in the
  // empty area still places the caret.
  Send(editor, Sci::SCI_SETEMPTYSELECTION, Send(editor, Sci::SCI_POSITIONFROMPOINT, x, y));
}

int64_t EeGetPixelPosFromPos(TDeverirHandle editor, int64_t position)
{
  // x fills the low 32 bits and y the high 32 bits: x 5 and y 2 give 8589934597. The casts to
  // uint32_t keep the sign bits of a negative x from spilling into y's half.
  const auto x = static_cast<uint32_t>(Send(editor, Sci::SCI_POINTXFROMPOSITION, 0, position));
  const auto y = static_cast<uint32_t>(Send(editor, Sci::SCI_POINTYFROMPOSITION, 0, position));
  return static_cast<int64_t>(x | (static_cast<uint64_t>(y) << 32));
}

int64_t EeGetPosFromPixelPos(TDeverirHandle editor, int32_t x, int32_t y, uint8_t eofAsPos, uint8_t roundToGap)
{
  // roundToGap picks the gap between characters nearest to the point, otherwise the character
  // under the point is meant. With eofAsPos off, the CLOSE messages answer -1 for a point that is
  // not near text.
  const unsigned int message = roundToGap
                                 ? (eofAsPos ? Sci::SCI_POSITIONFROMPOINT : Sci::SCI_POSITIONFROMPOINTCLOSE)
                                 : (eofAsPos ? Sci::SCI_CHARPOSITIONFROMPOINT : Sci::SCI_CHARPOSITIONFROMPOINTCLOSE);
  return Send(editor, message, x, y);
}

// ---- Lines, scrolling and zoom ----

int64_t EeGetLineOfPos(TDeverirHandle editor, int64_t position)
{
  return Send(editor, Sci::SCI_LINEFROMPOSITION, position);
}

int64_t EeGetColumn(TDeverirHandle editor, int64_t position)
{
  // The column counts bytes from 0: a tab counts as one, and a character that takes two bytes in
  // UTF-8 counts as two.
  return position - Send(editor, Sci::SCI_POSITIONFROMLINE, Send(editor, Sci::SCI_LINEFROMPOSITION, position));
}

int64_t EeGetLineStartPos(TDeverirHandle editor, int64_t line) { return Send(editor, Sci::SCI_POSITIONFROMLINE, line); }

// The end lies before the line's end characters. For a line "ab" that starts at 10 and ends with
// CR LF this is 12, while the next line starts at 14.
int64_t EeGetLineEndPos(TDeverirHandle editor, int64_t line) { return Send(editor, Sci::SCI_GETLINEENDPOSITION, line); }

int32_t EeGetLinePixelHeight(TDeverirHandle editor, int64_t line)
{
  return static_cast<int32_t>(Send(editor, Sci::SCI_TEXTHEIGHT, line));
}

void EeGotoLine(TDeverirHandle editor, int64_t line) { Send(editor, Sci::SCI_GOTOLINE, line); }

void EeGotoPosition(TDeverirHandle editor, int64_t position) { Send(editor, Sci::SCI_GOTOPOS, position); }

// The caret moves to the end of the document and the view follows it.
void EeScrollToDocumentEnd(TDeverirHandle editor) { Send(editor, Sci::SCI_DOCUMENTEND); }

int64_t EeGetFirstVisibleLine(TDeverirHandle editor) { return Send(editor, Sci::SCI_GETFIRSTVISIBLELINE); }

void EeSetFirstVisibleLine(TDeverirHandle editor, int64_t line) { Send(editor, Sci::SCI_SETFIRSTVISIBLELINE, line); }

void EeZoomIn(TDeverirHandle editor) { Send(editor, Sci::SCI_ZOOMIN); }

void EeZoomOut(TDeverirHandle editor) { Send(editor, Sci::SCI_ZOOMOUT); }

// Zoom is counted in points added to the font size, so 0 is the normal size.
void EeResetZoom(TDeverirHandle editor) { Send(editor, Sci::SCI_SETZOOM, 0); }

// ---- Placeholders ----

void EeSetPlaceholder(TDeverirHandle editor, int64_t startPos, int64_t length)
{
  OnEditor(editor, [&](TEditor& e, TScintilla&) { e.SetPlaceholder(startPos, length, true); });
}

void EeRemovePlaceholder(TDeverirHandle editor, int64_t startPos, int64_t length)
{
  OnEditor(editor, [&](TEditor& e, TScintilla&) { e.SetPlaceholder(startPos, length, false); });
}

int64_t EeGetPlaceholders(TDeverirHandle editor, TDeverirHandle* list)
{
  if (!list)
    return 0;
  // The ranges are a copy taken now, so later edits do not move them. An unknown editor gives an
  // empty list, which still gets a handle for the program to release.
  auto ranges = std::make_shared<std::vector<Ee::TRange>>(
    OnEditor<std::vector<Ee::TRange>>(editor, {}, [](TEditor& e, TScintilla&) { return e.Placeholders(); }));
  // The count is read before the move below, which leaves ranges null.
  const auto count = static_cast<int64_t>(ranges->size());
  *list = RangeLists().Add(std::move(ranges));
  return count;
}

uint8_t EeGetRangeListItem(TDeverirHandle list, int64_t index, int64_t* startPos, int64_t* length)
{
  const auto ranges = RangeLists().Find(list);
  // A list of three ranges takes the indexes 0 to 2. On a refusal neither output is written, so
  // the caller must look at the result first.
  if (!ranges || index < 0 || index >= static_cast<int64_t>(ranges->size()) || !startPos || !length)
    return 0;
  *startPos = (*ranges)[index].Start;
  *length = (*ranges)[index].Length;
  return 1;
}

// Releases lists from EeGetPlaceholders, EeCreateRangeList and EeFindAllOccurrences alike, since
// they share one table.
void EeReleaseRangeList(TDeverirHandle list) { RangeLists().Remove(list); }

uint8_t EeGotoPlaceholder(TDeverirHandle editor)
{
  return OnEditor<uint8_t>(editor, 0, [](TEditor& e, TScintilla&) { return e.GotoNextPlaceholder(); });
}

// ---- Editing, clipboard and undo ----

void EeCut(TDeverirHandle editor) { Send(editor, Sci::SCI_CUT); }
void EeCopy(TDeverirHandle editor) { Send(editor, Sci::SCI_COPY); }
void EePaste(TDeverirHandle editor) { Send(editor, Sci::SCI_PASTE); }
uint8_t EeCanPaste(TDeverirHandle editor) { return Send(editor, Sci::SCI_CANPASTE) != 0; }
void EePasteFromClipboardStack(TDeverirHandle editor)
{
  OnEditor(editor, [](TEditor&, TScintilla& sci) { Ee::PasteFromClipboardStack(sci); });
}
uint8_t EeCanPasteFromClipboardStack(TDeverirHandle editor)
{
  return OnEditor<uint8_t>(editor, 0, [](TEditor&, TScintilla& sci) {
    // Both conditions are needed: a read-only editor takes no text, and an empty stack has none to
    // give.
    return !sci.isReadOnly() && !Ee::ClipboardStack().isEmpty();
  });
}
uint8_t EeCanUndo(TDeverirHandle editor) { return Send(editor, Sci::SCI_CANUNDO) != 0; }
void EeUndo(TDeverirHandle editor) { Send(editor, Sci::SCI_UNDO); }
uint8_t EeCanRedo(TDeverirHandle editor) { return Send(editor, Sci::SCI_CANREDO) != 0; }
void EeRedo(TDeverirHandle editor) { Send(editor, Sci::SCI_REDO); }
// Scintilla also sets its save point here, so the text counts as unmodified afterwards.
void EeClearUndo(TDeverirHandle editor) { Send(editor, Sci::SCI_EMPTYUNDOBUFFER); }
void EeSelectAll(TDeverirHandle editor) { Send(editor, Sci::SCI_SELECTALL); }

namespace {

// Puts the caret at position (when it is not there) and runs a line command there.
void AtPosition(TDeverirHandle editor, int64_t position, unsigned int message)
{
  OnEditor(editor, [&](TEditor&, TScintilla& sci) {
    // When the caret is already at position the selection is kept, so a move command carries the
    // whole block of selected lines. Otherwise the selection collapses and the command acts on the
    // one line at position.
    if (sci.Send(Sci::SCI_GETCURRENTPOS) != position)
      sci.Send(Sci::SCI_SETEMPTYSELECTION, position);
    sci.Send(message);
  });
}

} // namespace

void EeMoveLineUp(TDeverirHandle editor, int64_t position)
{
  AtPosition(editor, position, Sci::SCI_MOVESELECTEDLINESUP);
}
void EeMoveLineDown(TDeverirHandle editor, int64_t position)
{
  AtPosition(editor, position, Sci::SCI_MOVESELECTEDLINESDOWN);
}
void EeCutLine(TDeverirHandle editor, int64_t position) { AtPosition(editor, position, Sci::SCI_LINECUT); }
void EeCopyLine(TDeverirHandle editor, int64_t position) { AtPosition(editor, position, Sci::SCI_LINECOPY); }
void EeDeleteLine(TDeverirHandle editor, int64_t position) { AtPosition(editor, position, Sci::SCI_LINEDELETE); }
void EeLowercaseSelection(TDeverirHandle editor) { Send(editor, Sci::SCI_LOWERCASE); }
void EeUppercaseSelection(TDeverirHandle editor) { Send(editor, Sci::SCI_UPPERCASE); }
void EeIndentSelectedLine(TDeverirHandle editor) { Send(editor, Sci::SCI_TAB); }
void EeUnindentSelectedLine(TDeverirHandle editor) { Send(editor, Sci::SCI_BACKTAB); }

void EeToggleSelectionLineComment(TDeverirHandle editor)
{
  // With toggle on, the lines themselves decide whether the prefix is added or taken. The two
  // calls below fix the direction.
  OnEditor(editor, [](TEditor&, TScintilla& sci) { sci.CommentLines(true, true); });
}

void EeCommentSelectedLines(TDeverirHandle editor)
{
  OnEditor(editor, [](TEditor&, TScintilla& sci) { sci.CommentLines(true, false); });
}

void EeUncommentSelectedLines(TDeverirHandle editor)
{
  OnEditor(editor, [](TEditor&, TScintilla& sci) { sci.CommentLines(false, false); });
}

void EeDisableKeyAction(TDeverirHandle editor, int32_t action)
{
  OnEditor(editor, [&](TEditor& e, TScintilla&) { e.DisableKeyAction(action); });
}

// ---- Language and appearance ----

int32_t EeGetLanguage(TDeverirHandle editor)
{
  return OnEditor<int32_t>(editor, 0, [](TEditor& e, TScintilla&) { return e.Language(); });
}

void EeSetLanguage(TDeverirHandle editor, int32_t language)
{
  OnEditor(editor, [&](TEditor& e, TScintilla&) { e.SetLanguage(language); });
}

void EeAutoDetectAllLanguage(TDeverirHandle editor)
{
  OnEditor(editor, [](TEditor& e, TScintilla&) {
    // The second argument says whether database languages may be chosen, and the present language
    // is handed over as the third. SetLanguage is called even when the answer is the same
    // language.
    e.SetLanguage(Ee::DetectLanguage(e.Bytes(0, e.Length()), true, e.Language()));
  });
}

void EeAutoDetectNonDBLanguage(TDeverirHandle editor)
{
  OnEditor(editor, [](TEditor& e, TScintilla&) {
    e.SetLanguage(Ee::DetectLanguage(e.Bytes(0, e.Length()), false, e.Language()));
  });
}

void EeSetFontName(TDeverirHandle editor, const char* fontName)
{
  // Name and size come through separate calls, so this one hands SetFont the size 0, and
  // EeSetFontSize hands it an empty family. A null name is treated as an empty one.
  OnEditor(editor, [&](TEditor& e, TScintilla&) { e.SetFont(QString::fromUtf8(fontName ? fontName : ""), 0); });
}

void EeSetFontSize(TDeverirHandle editor, int32_t fontSize)
{
  OnEditor(editor, [&](TEditor& e, TScintilla&) { e.SetFont({}, fontSize); });
}

void EeSetStyleColor(TDeverirHandle editor, int32_t colorType, uint8_t r, uint8_t g, uint8_t b)
{
  OnEditor(editor, [&](TEditor& e, TScintilla&) { e.SetColor(colorType, Rgb(r, g, b)); });
}

// The colour comes as alpha, red, green and blue, one byte each from the top; the tag names no
// style this editor draws.
void EeSetStyleIDColor(TDeverirHandle editor, const char* styleID, uint32_t color, const char*)
{
  const QByteArray id(styleID ? styleID : "");
  // fromRgba keeps the alpha, which a plain QColor made from the number would drop: 0x80FF0000 is
  // red at alpha 128.
  OnEditor(editor, [&](TEditor& e, TScintilla&) { e.SetStyleIDColor(id, QColor::fromRgba(color)); });
}

void EeSetBackgroundColor(TDeverirHandle editor, uint8_t r, uint8_t g, uint8_t b)
{
  OnEditor(editor, [&](TEditor& e, TScintilla&) { e.SetBackground(Rgb(r, g, b)); });
}

void EeSetTextPlaceholder(TDeverirHandle editor, const char* text)
{
  OnEditor(editor, [&](TEditor&, TScintilla& sci) {
    sci.TextPlaceholder = QString::fromUtf8(text ? text : "");
    // The hint is painted by the widget and is not part of the document, so changing it triggers
    // no repaint by itself.
    sci.viewport()->update();
  });
}

// ---- Range styles ----

TDeverirHandle EeCreateStyleList() { return StyleLists().Add(std::make_shared<std::vector<Ee::TRangeStyle>>()); }

void EeAddStyle(TDeverirHandle list, uint16_t id, int32_t foreColor, int32_t backColor, uint8_t isBold)
{
  // Adding to the list has no effect on an editor until EeRegisterRangeBasedStyles hands the list
  // over.
  if (const auto styles = StyleLists().Find(list))
    styles->push_back({id, foreColor, backColor, isBold != 0});
}

void EeRegisterRangeBasedStyles(TDeverirHandle editor, TDeverirHandle list)
{
  const auto styles = StyleLists().Find(list);
  if (styles)
    OnEditor(editor, [&](TEditor& e, TScintilla&) { e.RegisterRangeStyles(*styles); });
}

void EeReleaseStyleList(TDeverirHandle list) { StyleLists().Remove(list); }

void EeSetStyleForRange(TDeverirHandle editor, int64_t startPos, int64_t length, int32_t styleID)
{
  OnEditor(editor, [&](TEditor& e, TScintilla&) { e.StyleRange(startPos, length, styleID); });
}

void EeResetStyleForRange(TDeverirHandle editor, int64_t startPos, int64_t length)
{
  // Style identifiers are unsigned 16-bit numbers, so -1 cannot be one of them and can stand for
  // taking the style away.
  OnEditor(editor, [&](TEditor& e, TScintilla&) { e.StyleRange(startPos, length, -1); });
}

// ---- Find and replace ----

void EeSetFindAndReplaceRangeSelection(TDeverirHandle editor)
{
  OnEditor(editor, [](TEditor& e, TScintilla&) { e.SetRangeFromSelection(); });
}

uint8_t EeFindText(TDeverirHandle editor, const char* searchText, uint8_t matchCase, uint8_t wholeWord, uint8_t regex,
                   uint8_t highlightAll, uint8_t backwards, uint8_t inRangeOnly, uint8_t wrapIfNotFound)
{
  // A null search text counts as not found, and no earlier highlight is touched.
  if (!searchText)
    return 0;
  return OnEditor<uint8_t>(editor, 0, [&](TEditor& e, TScintilla&) {
    // The search text is turned into a byte array up to its first NUL, so it cannot contain one.
    return e.Find(searchText, SearchFlags(matchCase, wholeWord, regex), highlightAll, backwards, inRangeOnly,
                  wrapIfNotFound);
  });
}

int32_t EeFindAndReplaceText(TDeverirHandle editor, const char* searchText, const char* newText, uint8_t matchCase,
                             uint8_t wholeWord, uint8_t regex, uint8_t replaceAll, uint8_t inRangeOnly,
                             uint8_t wrapIfNotFound)
{
  // Null is refused for both texts, but an empty newText is passed on, which is how matches are
  // deleted. The result 0 also stands for an unknown editor.
  if (!searchText || !newText)
    return 0;
  return OnEditor<int32_t>(editor, 0, [&](TEditor& e, TScintilla&) {
    return e.Replace(searchText, newText, SearchFlags(matchCase, wholeWord, regex), replaceAll, inRangeOnly,
                     wrapIfNotFound);
  });
}

void EeClearFindResultHighlight(TDeverirHandle editor)
{
  OnEditor(editor, [](TEditor& e, TScintilla&) { e.ClearFindHighlight(); });
}

// ---- Highlighting ----

void EeSetHighlightColor(TDeverirHandle editor, int32_t r, int32_t g, int32_t b, int64_t colorID)
{
  OnEditor(editor, [&](TEditor& e, TScintilla&) { e.SetHighlightColor(colorID, Rgb(r, g, b)); });
}

TDeverirHandle EeCreateRangeList() { return RangeLists().Add(std::make_shared<std::vector<Ee::TRange>>()); }

void EeAddRange(TDeverirHandle list, int64_t startPos, int64_t length)
{
  if (const auto ranges = RangeLists().Find(list))
    ranges->push_back({startPos, length});
}

void EeAddHighlightingRanges(TDeverirHandle editor, TDeverirHandle list, int64_t colorID)
{
  // The ranges join those already marked with this colour. EeSetHighlightingRanges passes true and
  // so replaces them.
  if (const auto ranges = RangeLists().Find(list))
    OnEditor(editor, [&](TEditor& e, TScintilla&) { e.HighlightRanges(colorID, *ranges, false); });
}

void EeSetHighlightingRanges(TDeverirHandle editor, TDeverirHandle list, int64_t colorID)
{
  if (const auto ranges = RangeLists().Find(list))
    OnEditor(editor, [&](TEditor& e, TScintilla&) { e.HighlightRanges(colorID, *ranges, true); });
}

namespace {

void HighlightLines(TDeverirHandle editor, int64_t startLine, int64_t endLine, int64_t colorID, bool replace)
{
  OnEditor(editor, [&](TEditor& e, TScintilla& sci) {
    const int64_t start = sci.Send(Sci::SCI_POSITIONFROMLINE, startLine);
    const int64_t end = sci.Send(Sci::SCI_GETLINEENDPOSITION, std::max(startLine, endLine));
    e.HighlightRanges(colorID, {{start, end - start}}, replace);
  });
}

} // namespace

void EeAddHighlightingLines(TDeverirHandle editor, int64_t startLine, int64_t endLine, int64_t colorID)
{
  HighlightLines(editor, startLine, endLine, colorID, false);
}

void EeSetHighlightingLines(TDeverirHandle editor, int64_t startLine, int64_t endLine, int64_t colorID)
{
  HighlightLines(editor, startLine, endLine, colorID, true);
}

void EeFindAllOccurrences(TDeverirHandle editor, const char* searchText, int64_t startPos, int64_t endPos,
                          uint8_t matchCase, uint8_t wholeWord, uint8_t regex, TDeverirHandle* list)
{
  if (!list)
    return;
  // The list is made before the search, so the program gets a valid handle to release even when
  // the text is null, the editor is unknown or nothing matches.
  auto ranges = std::make_shared<std::vector<Ee::TRange>>();
  if (searchText)
    OnEditor(editor, [&](TEditor& e, TScintilla&) {
      *ranges = e.FindAll(searchText, SearchFlags(matchCase, wholeWord, regex), startPos, endPos);
    });
  *list = RangeLists().Add(std::move(ranges));
}

void EeClearHighlight(TDeverirHandle editor, int64_t colorID)
{
  OnEditor(editor, [&](TEditor& e, TScintilla&) { e.ClearHighlight(colorID); });
}

// ---- Comparison, reformatting and quoted copy ----

void EeSetCompareSide(TDeverirHandle editor, int32_t isLead)
{
  OnEditor(editor, [&](TEditor& e, TScintilla&) { e.SetCompareLead(isLead != 0); });
}

void EeCompareText(TDeverirHandle editor, TDeverirHandle other, TDeverirHandle colorInfo)
{
  const auto colors = CompareColorInfos().Find(colorInfo);
  // An unknown or zero colour handle falls back to the default colours of TCompareColors. The
  // partner is passed on as a handle, so it is not looked up here.
  OnEditor(editor, [&](TEditor& e, TScintilla&) { e.CompareWith(other, colors ? *colors : Ee::TCompareColors()); });
}

void EeDisableCompareText(TDeverirHandle editor, TDeverirHandle other)
{
  // An editor has one partner at a time, so its comparison ends whichever editor other names.
  OnEditor(editor, [](TEditor& e, TScintilla&) { e.StopCompare(); });
}

void EeSetCompareColor(TDeverirHandle editor, const char* name, uint8_t r, uint8_t g, uint8_t b, uint8_t flag)
{
  // A flag of 0 leaves the colour as it is.
  if (!name || !flag)
    return;
  OnEditor(editor, [&](TEditor& e, TScintilla&) { e.SetCompareColor(QByteArray(name), QColor(r, g, b)); });
}

uint8_t EeTextComparatorIsActive(TDeverirHandle editor)
{
  return OnEditor<uint8_t>(editor, 0, [](TEditor& e, TScintilla&) { return e.Comparing(); });
}

void EeBeautify(TDeverirHandle editor, int32_t shortBraceLength, uint8_t uppercaseKeywords)
{
  OnEditor(editor, [&](TEditor& e, TScintilla&) { e.Reformat(false, shortBraceLength, uppercaseKeywords); });
}

void EeMinify(TDeverirHandle editor, uint8_t uppercaseKeywords)
{
  // Minifying goes through the same method as EeBeautify; the brace length has no counterpart here
  // and is passed as 0.
  OnEditor(editor, [&](TEditor& e, TScintilla&) { e.Reformat(true, 0, uppercaseKeywords); });
}

void EeAutoIndent(TDeverirHandle editor)
{
  OnEditor(editor, [](TEditor& e, TScintilla&) { e.AutoIndent(); });
}

char* EeCopyQuotedString(TDeverirHandle editor, int32_t language)
{
  return OnEditor<char*>(editor, nullptr, [&](TEditor& e, TScintilla& sci) -> char* {
    // These two messages answer the lower and the upper end, so a selection made backwards gives
    // the same text as one made forwards.
    const int64_t start = sci.Send(Sci::SCI_GETSELECTIONSTART);
    const int64_t end = sci.Send(Sci::SCI_GETSELECTIONEND);
    // The selection when there is one, else the whole text.
    const QByteArray text = end > start ? e.Bytes(start, end - start) : e.Bytes(0, e.Length());
    const QByteArray quoted = Ee::QuotedString(text, language);
    // An empty result is answered as null. Otherwise the program owns the string and frees it with
    // EeFreeString.
    return quoted.isEmpty() ? nullptr : NewString(quoted);
  });
}

// ---- Files ----

TDeverirHandle EeCreateFileLoader(TDeverirHandle editor, const char16_t* path, int32_t maxByte)
{
  // Loading takes three calls: this one on the main thread, EeLoadFile on the caller's thread,
  // then EeFinishFileLoad on the main thread. The path is copied, so the program may free its own
  // at once.
  if (!path || !Ee::FindEditor(editor))
    return 0;
  return FileTransfers().Add(std::make_shared<TFileTransfer>(TFileTransfer{QString::fromUtf16(path), maxByte, {}}));
}

// Reads and decodes the file into the transfer record. The editor is not touched, because this may
// run outside the main thread, where widgets must not be used.
uint8_t EeLoadFile(TDeverirHandle editor, TDeverirHandle loader, char* errorMessage)
{
  const auto transfer = FileTransfers().Find(loader);
  const auto fail = [&](const QString& message) {
    if (errorMessage)
      CopyCut(message.toUtf8(), errorMessage, FileMessageCapacity);
    return uint8_t(0);
  };
  if (!transfer)
    return fail(QStringLiteral("The file was not prepared for loading."));
  QFile file(transfer->Path);
  if (!file.open(QIODevice::ReadOnly))
    return fail(QStringLiteral("Cannot open \"%1\": %2").arg(transfer->Path, file.errorString()));
  // The size is checked before reading, so a file over the limit is not taken into memory. A file
  // of exactly MaxBytes bytes is accepted.
  if (transfer->MaxBytes >= 0 && file.size() > transfer->MaxBytes)
    return fail(QStringLiteral("\"%1\" is larger than %2 bytes.").arg(transfer->Path).arg(transfer->MaxBytes));
  const QByteArray bytes = file.readAll();
  // readAll has no error result of its own and returns what it got so far, so the file's error
  // state tells a broken read from a complete one.
  if (file.error() != QFileDevice::NoError)
    return fail(QStringLiteral("Cannot read \"%1\": %2").arg(transfer->Path, file.errorString()));
  // Text is filled after the checks have passed; a failed load leaves it null.
  transfer->Text = DecodedFileBytes(bytes);
  if (errorMessage)
    errorMessage[0] = '\0';
  return 1;
}

void EeFinishFileLoad(TDeverirHandle editor, TDeverirHandle loader)
{
  // Remove takes the record out of the table, so the transfer ends here whether the load worked or
  // not, and a second call finds nothing.
  const auto transfer = FileTransfers().Remove(loader);
  // After a failed load Text is null and the editor keeps its present text. The size is passed
  // along, so NUL bytes in the file do not cut the text short.
  if (transfer && !transfer->Text.isNull())
    OnEditor(editor, [&](TEditor& e, TScintilla&) { e.SetBytes(transfer->Text.constData(), transfer->Text.size()); });
}

TDeverirHandle EeCreateFileSaver(TDeverirHandle editor, const char16_t* path)
{
  if (!path)
    return 0;
  return OnEditor<TDeverirHandle>(editor, 0, [&](TEditor& e, TScintilla&) {
    // The text is copied now, on the main thread. Edits made while the file is being written do
    // not reach it, and EeSaveFile needs no access to the editor.
    return FileTransfers().Add(
      std::make_shared<TFileTransfer>(TFileTransfer{QString::fromUtf16(path), -1, e.Bytes(0, e.Length())}));
  });
}

uint8_t EeSaveFile(TDeverirHandle editor, TDeverirHandle saver, char* errorMessage)
{
  const auto transfer = FileTransfers().Find(saver);
  const auto fail = [&](const QString& message) {
    if (errorMessage)
      CopyCut(message.toUtf8(), errorMessage, FileMessageCapacity);
    return uint8_t(0);
  };
  if (!transfer)
    return fail(QStringLiteral("The file was not prepared for saving."));
  QSaveFile file(transfer->Path);
  // QSaveFile writes to a temporary file, and commit puts it in the place of the old one. When
  // opening, writing or committing fails, the old file keeps its content. The order matters:
  // commit comes after the full length was written.
  if (!file.open(QIODevice::WriteOnly) || file.write(transfer->Text) != transfer->Text.size() || !file.commit())
    return fail(QStringLiteral("Cannot write \"%1\": %2").arg(transfer->Path, file.errorString()));
  if (errorMessage)
    errorMessage[0] = '\0';
  return 1;
}

// Must be called after a failed save as well, since it is what frees the record and its copy of
// the text.
void EeFinishFileSave(TDeverirHandle editor, TDeverirHandle saver) { FileTransfers().Remove(saver); }

} // namespace Engine

namespace Engine {

int32_t EeGetColorTypeAt(TDeverirHandle editor, int64_t position)
{
  // An unknown editor answers ctDefault, the colour of plain text, rather than an error value.
  return OnEditor<int32_t>(editor, Ee::ctDefault, [&](TEditor& e, TScintilla&) { return e.ColorTypeAt(position); });
}

} // namespace Engine
