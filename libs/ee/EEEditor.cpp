/*
 * Wraps a Scintilla widget in an editor object reached by handle, and does its colouring,
 * searching, marking, comparing, breakpoints and reformatting. FindEditor turns a handle into a
 * living editor, whose methods send Scintilla messages; many test FSci first because the widget
 * can go before the object does. In the other direction, signals connected in the constructor
 * update the completion session, the comparison and the identifier marks, and reach the program
 * through Deliver as numbered events. Language, font and colours are kept in the editor and put
 * back by ApplyLexer and ApplyColors. Features share one current indicator, so a feature must
 * select its own before it fills or clears.
 */
#include "EEEditor.h"

#include "EECallbacks.h"
#include "EEClipboardStack.h"
#include "EESqlText.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexer.h>

#include <QDropEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <regex>

namespace Ee {

namespace {

constexpr int PlaceholderIndicator = 8;
constexpr int FindIndicator = 9;
// Highlight colours take their numbers on demand from 10 to 23 and range styles from 24 to 31. The
// ranges must not overlap, or clearing one feature's marks would wipe another's.
constexpr int FirstHighlightIndicator = 10;
constexpr int IssueIndicator = 7;
constexpr int FirstStyleIndicator = 24;
constexpr int LastIndicator = 31;
constexpr int MatchedIdentifierIndicator = 5;
constexpr int SelectedIdentifierIndicator = 6;
constexpr int CompareCharIndicator = 4;
constexpr int CompareRowMarker = 20;
// The breakpoint margin and its marks: one per breakpoint type from 1 (normal) to 4 (disabled),
// and the executing line's arrow and band.
constexpr int BreakPointMargin = 1;
constexpr int BreakPointMarginWidth = 16;
constexpr int FirstBreakPointMarker = 10;
constexpr int BreakPointTypes = 4;
constexpr int ExecutingArrowMarker = 14;
constexpr int ExecutingLineMarker = 15;
// Four types from marker 10 give bits 10 to 13: (1 << 4) - 1 is 15, shifted by 10 is 0x3C00. The
// arrow, marker 14, is not part of it, so a search for breakpoints does not stop at the executing
// line.
constexpr int BreakPointMarkerMask = ((1 << BreakPointTypes) - 1) << FirstBreakPointMarker;
// How long the mouse rests before the library reports what lies under it; the program adds its
// own delay before it shows anything.
constexpr int HoverDwellMs = 100;

// Scintilla takes colours as 0xBBGGRR.
long ScintillaColor(const QColor& color) { return color.red() | (color.green() << 8) | (color.blue() << 16); }

} // namespace

TDeverirHandle NextHandle()
{
  // Counting starts at 1 because 0 stands for no handle, as in EditorHandleOf and a cleared
  // comparison partner. The counter is atomic, so two threads cannot draw the same number.
  static std::atomic<TDeverirHandle> next{1};
  return next++;
}

// ---- The widget ----

TScintilla::TScintilla(QWidget* parent) : QsciScintilla(parent)
{
  setUtf8(true);
  setFrameStyle(QFrame::NoFrame);
  setGeometry(parent->rect());
  // The parent's resize events arrive in eventFilter, which keeps the widget as large as the
  // parent; no layout does it. Focus given to the parent goes to the widget through the proxy.
  parent->installEventFilter(this);
  parent->setFocusProxy(this);
  // The breakpoint margin starts closed; SetDebuggingEnabled opens it.
  SendScintilla(QsciScintillaBase::SCI_SETMARGINWIDTHN, 1, 0L);
  SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, PlaceholderIndicator, QsciScintillaBase::INDIC_ROUNDBOX);
  SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, PlaceholderIndicator, ScintillaColor(QColor(0x4a, 0x86, 0xe8)));
  SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, IssueIndicator, QsciScintillaBase::INDIC_SQUIGGLE);
  SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, IssueIndicator, ScintillaColor(QColor(0xe0, 0x30, 0x30)));
  SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, FindIndicator, QsciScintillaBase::INDIC_STRAIGHTBOX);
  SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, FindIndicator, ScintillaColor(QColor(0xff, 0xc8, 0x00)));
  SendScintilla(QsciScintillaBase::SCI_INDICSETALPHA, FindIndicator, 90);
  SendScintilla(QsciScintillaBase::SCI_ANNOTATIONSETVISIBLE, QsciScintillaBase::ANNOTATION_STANDARD);
  WatchEditorCopies();
  show();
}

QMimeData* TScintilla::toMimeData(const QByteArray& text, bool rectangular) const
{
  QMimeData* data = QsciScintilla::toMimeData(text, rectangular);
  MarkEditorCopy(*data);
  return data;
}

void TScintilla::dropEvent(QDropEvent* event)
{
  // A private drop is reported only when the data carries the format, the program's drag format is
  // not 0 and it has a callback for the snippet. Anything else is left to the base class alone.
  const TProcessCallbacks callbacks = ProcessCallbacks();
  const QMimeData* data = event->mimeData();
  const bool privateDrop = data && data->hasFormat(QStringLiteral(EE_PRIVATE_DRAG_FORMAT)) && callbacks.DragFormat &&
                           callbacks.DragFormat() != 0 && callbacks.DropSnippet;
  const QPoint at = event->position().toPoint();
  // The position is taken before the base class handles the drop, since the drop may change the
  // text under the mouse.
  const long position = privateDrop ? Send(SCI_POSITIONFROMPOINT, at.x(), at.y()) : 0;
  QsciScintilla::dropEvent(event);
  if (!privateDrop || !event->isAccepted())
    return;
  const QByteArray block = data->data(QStringLiteral(EE_PRIVATE_DRAG_FORMAT));
  callbacks.DropSnippet(Key, reinterpret_cast<const uint8_t*>(block.constData()), block.size(), position);
}

bool TScintilla::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == parent() && event->type() == QEvent::Resize)
    setGeometry(parentWidget()->rect());
  return QsciScintilla::eventFilter(watched, event);
}

void TScintilla::paintEvent(QPaintEvent* event)
{
  QsciScintilla::paintEvent(event);
  // The hint is painted over the finished, empty page and vanishes with the first byte of text. It
  // starts at the x of position 0, so it stands right of the margins.
  if (TextPlaceholder.isEmpty() || SendScintilla(QsciScintillaBase::SCI_GETLENGTH) != 0)
    return;
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::PlaceholderText));
  const int left = static_cast<int>(SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, 0L));
  painter.drawText(viewport()->rect().adjusted(left, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   TextPlaceholder);
}

void TScintilla::keyPressEvent(QKeyEvent* event)
{
  if (SingleLine && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    // An ignored key event travels on to the parent widget, so a surrounding dialog can still
    // react to Return in a single-line editor.
    event->ignore();
    return;
  }
  if (CommentKeyEnabled && event->key() == Qt::Key_Slash && event->modifiers() == Qt::ControlModifier) {
    CommentLines(true, true);
    return;
  }
  QsciScintilla::keyPressEvent(event);
}

// Adds or removes the line comment on the lines the selection touches. A toggle comments when at
// least one non-blank line lacks the prefix. With the prefix "-- ", the lines "-- a" and "b"
// become "-- -- a" and "-- b"; the next toggle removes one prefix from each and restores them.
void TScintilla::CommentLines(bool comment, bool toggle)
{
  if (LineComment.isEmpty() || isReadOnly())
    return;
  const long first =
    SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART));
  long last =
    SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND));
  if (last > first && SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND) ==
                        SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, last))
    --last;
  const QByteArray bare = LineComment.trimmed();
  // Copies the line, because Scintilla's character pointer holds only until the text changes, and
  // the loop below changes it.
  auto lineText = [this](long line) {
    const long start = SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    const long end = SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
    return QByteArray(static_cast<const char*>(SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER)) +
                        start,
                      end - start);
  };
  if (toggle) {
    comment = false;
    for (long line = first; line <= last; ++line) {
      const QByteArray text = lineText(line).trimmed();
      if (!text.isEmpty() && !text.startsWith(bare))
        comment = true;
    }
  }
  // The whole block becomes one undo step.
  SendScintilla(QsciScintillaBase::SCI_BEGINUNDOACTION);
  for (long line = last; line >= first; --line) {
    const QByteArray text = lineText(line);
    const long start = SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    if (comment) {
      if (!text.trimmed().isEmpty())
        SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, start, LineComment.constData());
      continue;
    }
    // Only a prefix with nothing but blanks before it is removed, so a comment behind code on the
    // same line stays.
    const qsizetype at = text.indexOf(bare);
    if (at < 0 || !text.left(at).trimmed().isEmpty())
      continue;
    // The blank that belongs to the prefix goes with it when it is there: with "-- ", "-- a" loses
    // three bytes and "--a" two.
    const qsizetype length = text.mid(at).startsWith(LineComment) ? LineComment.size() : bare.size();
    SendScintilla(QsciScintillaBase::SCI_DELETERANGE, start + at, static_cast<long>(length));
  }
  SendScintilla(QsciScintillaBase::SCI_ENDUNDOACTION);
}

// ---- Tables ----

THandleTable<QPointer<TScintilla>>& Scintillas()
{
  static THandleTable<QPointer<TScintilla>> table;
  return table;
}

THandleTable<TEditor>& Editors()
{
  static THandleTable<TEditor> table;
  return table;
}

// Editors keep just the handles of their callbacks and Deliver looks them up here for each event,
// so removing an entry silences it for the editors that still list it.
THandleTable<TEventCallback>& EventCallbacks()
{
  static THandleTable<TEventCallback> table;
  return table;
}

// An editor can stay in the table after its widget has been destroyed; it is then treated as not
// found, so callers need no check of their own for that.
std::shared_ptr<TEditor> FindEditor(TDeverirHandle editor)
{
  std::shared_ptr<TEditor> found = Editors().Find(editor);
  return found && found->Alive() ? found : nullptr;
}

namespace {

// Keyed by address, so ForgetEditorHandle must run before an editor's memory is reused; otherwise
// a new editor at the same address would answer to the old handle.
std::map<const TEditor*, TDeverirHandle>& EditorHandles()
{
  static std::map<const TEditor*, TDeverirHandle> handles;
  return handles;
}

} // namespace

TDeverirHandle EditorHandleOf(const TEditor* editor)
{
  const auto found = EditorHandles().find(editor);
  return found == EditorHandles().end() ? 0 : found->second;
}

void RememberEditorHandle(const TEditor* editor, TDeverirHandle handle) { EditorHandles()[editor] = handle; }

void ForgetEditorHandle(const TEditor* editor) { EditorHandles().erase(editor); }

// ---- The editor object ----

TEditor::TEditor(TScintilla* scintilla) : FSci(scintilla)
{
  // Indexed by colour type, so the order must follow that enumeration. Colours and font are set
  // before ApplyLexer, which hands them to the lexer.
  FColors = {QColor(0x1e, 0x1e, 0x1e), QColor(0x6a, 0x99, 0x55), QColor(0x09, 0x86, 0x58), QColor(0xa3, 0x15, 0x15),
             QColor(0x00, 0x00, 0xff), QColor(0x79, 0x5e, 0x26), QColor(0x00, 0x10, 0x80)};
  FFont = QFont(QStringLiteral("Monospace"));
  FFont.setStyleHint(QFont::Monospace);
  FFont.setPointSize(10);
  ApplyLexer();
  const QColor breakPointColors[BreakPointTypes] = {QColor(0xd0, 0x30, 0x30), QColor(0x30, 0xa0, 0x40),
                                                    QColor(0xe0, 0x80, 0x20), QColor(0x90, 0x90, 0x90)};
  for (int type = 0; type < BreakPointTypes; ++type) {
    scintilla->Send(QsciScintillaBase::SCI_MARKERDEFINE, FirstBreakPointMarker + type, QsciScintillaBase::SC_MARK_CIRCLE);
    scintilla->Send(QsciScintillaBase::SCI_MARKERSETBACK, FirstBreakPointMarker + type,
                    ScintillaColor(breakPointColors[type]));
    scintilla->Send(QsciScintillaBase::SCI_MARKERSETFORE, FirstBreakPointMarker + type,
                    ScintillaColor(breakPointColors[type]));
  }
  scintilla->Send(QsciScintillaBase::SCI_MARKERDEFINE, ExecutingArrowMarker, QsciScintillaBase::SC_MARK_SHORTARROW);
  scintilla->Send(QsciScintillaBase::SCI_MARKERSETBACK, ExecutingArrowMarker, ScintillaColor(QColor(0xf0, 0xc0, 0x20)));
  scintilla->Send(QsciScintillaBase::SCI_MARKERDEFINE, ExecutingLineMarker, QsciScintillaBase::SC_MARK_BACKGROUND);
  scintilla->Send(QsciScintillaBase::SCI_MARKERSETBACK, ExecutingLineMarker, ScintillaColor(QColor(0xff, 0xf2, 0xb0)));
  scintilla->Send(QsciScintillaBase::SCI_SETMARGINTYPEN, BreakPointMargin, QsciScintillaBase::SC_MARGIN_SYMBOL);
  // This margin shows the breakpoint circles and the arrow. The markers for the executing band and
  // the compared rows stay out of the mask, since they colour the line and not the margin.
  scintilla->Send(QsciScintillaBase::SCI_SETMARGINMASKN, BreakPointMargin,
                  BreakPointMarkerMask | (1 << ExecutingArrowMarker));
  // Without this Scintilla reports no clicks in the margin, and events 7 and 8 would not come.
  scintilla->Send(QsciScintillaBase::SCI_SETMARGINSENSITIVEN, BreakPointMargin, 1);
  const auto reportClick = [this](int event, int margin, int line) {
    if (margin != BreakPointMargin)
      return;
    const TEEBreakPointEventData data{line, BreakPoint(line)};
    Deliver(event, &data);
  };
  connect(scintilla, &QsciScintilla::marginClicked, this,
          [reportClick](int margin, int line, Qt::KeyboardModifiers) { reportClick(7, margin, line); });
  connect(scintilla, &QsciScintilla::marginRightClicked, this,
          [reportClick](int margin, int line, Qt::KeyboardModifiers) { reportClick(8, margin, line); });
  connect(scintilla, &QsciScintillaBase::SCN_MODIFIED, this,
          [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
            // Scintilla sends this notification for styling, markers and indicators as well; only
            // real text changes may move the change mark or stir the comparison.
            if (!(type & (QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT)))
              return;
            // Keeps the lowest position changed since the mark was cleared, a negative value
            // meaning none: changes at 40, 12 and 90 leave 12.
            FChangedFrom = FChangedFrom < 0 ? position : std::min<int64_t>(FChangedFrom, position);
            // A deletion leaves the caret at its position once it is done.
            if (FSession.Open && (type & QsciScintillaBase::SC_MOD_DELETETEXT))
              RefreshCompletion(position);
            const TEERangeEventData data{position, length};
            Deliver(11, &data);
            // A replace-all raises many modifications; the flag lets them share one posted
            // refresh. The refresh runs after the notification is over, and the guarded pointer
            // covers an editor deleted in between.
            if (FComparePartner && !FCompareQueued) {
              FCompareQueued = true;
              PostToMain([self = QPointer<TEditor>(this)] {
                if (self)
                  self->RefreshCompare();
              });
            }
          });
  connect(scintilla, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
    if (!(updated & QsciScintillaBase::SC_UPDATE_SELECTION) || !FSci)
      return;
    const long start = FSci->Send(QsciScintillaBase::SCI_GETSELECTIONSTART);
    // A plain caret is reported as well, with length 0.
    const TEERangeEventData data{start, FSci->Send(QsciScintillaBase::SCI_GETSELECTIONEND) - start};
    Deliver(10, &data);
  });
  connect(scintilla, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
    // Scrolling counts too, because identifiers are marked just on the lines shown and new lines
    // come into view.
    constexpr int marksMove = QsciScintillaBase::SC_UPDATE_SELECTION | QsciScintillaBase::SC_UPDATE_CONTENT |
                              QsciScintillaBase::SC_UPDATE_V_SCROLL;
    if ((updated & marksMove) && (FMarkMatchedIdentifier || FMarkSelectedIdentifier))
      RefreshIdentifierMarks();
  });
  connect(scintilla, &QsciScintillaBase::SCN_FOCUSIN, this, [this] { Deliver(12, nullptr); });
  connect(scintilla, &QsciScintillaBase::SCN_FOCUSOUT, this, [this] {
    // The box is closed before the program hears of the lost focus, so events 3 and 1 come ahead
    // of 13.
    CloseCompletion();
    Deliver(13, nullptr);
  });
  connect(scintilla, &QsciScintillaBase::SCN_CHARADDED, this, [this](int character) { CharAdded(character); });
  connect(scintilla, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
    // Moving the caret out of the word ends the session: the refresh finds a byte that is no word
    // byte, or a caret before the start.
    if (FSession.Open && (updated & QsciScintillaBase::SC_UPDATE_SELECTION))
      RefreshCompletion();
  });
  connect(scintilla, &QsciScintillaBase::SCN_DWELLSTART, this, [this](int position, int, int) {
    if (position >= 0)
      HoverAt(position);
  });
  scintilla->Send(QsciScintillaBase::SCI_SETMOUSEDWELLTIME, HoverDwellMs);
  // Keys arrive at the widget and mouse events at its viewport, so eventFilter has to watch both.
  scintilla->installEventFilter(this);
  scintilla->viewport()->installEventFilter(this);
}

// The partner outlives this editor, so its marks and its link to it are taken away here. Removing
// the entry list also ends the texts the program's box may still point to.
TEditor::~TEditor()
{
  StopCompare();
  CompletionLists().Remove(FSession.EntryList);
}

void TEditor::AttachCallback(TDeverirHandle callback)
{
  // A handle attached twice is kept once, so an event does not reach the same callback twice.
  if (std::find(FCallbacks.begin(), FCallbacks.end(), callback) == FCallbacks.end())
    FCallbacks.push_back(callback);
}

// Calls the attached callbacks in the order they were attached. This editor may be gone when it
// returns, so a caller that goes on to use members must hold a QPointer to itself, as
// StartCompletion and CloseCompletion do.
void TEditor::Deliver(int32_t event, const void* data)
{
  // A callback may close the editor's window: each one is looked up again.
  const QPointer<TScintilla> guard = FSci;
  // The handles are copied because a callback may attach another and so move the vector being
  // walked. The shared pointer below likewise keeps a callback's entry alive while it runs.
  const std::vector<TDeverirHandle> callbacks = FCallbacks;
  for (const TDeverirHandle handle : callbacks) {
    const std::shared_ptr<TEventCallback> callback = EventCallbacks().Find(handle);
    if (!guard)
      return;
    if (callback && callback->Callback)
      callback->Callback(callback->UserData, event, data);
  }
}

void TEditor::SetLanguage(int language)
{
  FLanguage = language >= 0 && language < langCount ? language : langNone;
  ApplyLexer();
  LoadLanguageKeywords();
}

void TEditor::SetHighlightingSize(int64_t megabytes)
{
  constexpr int64_t BytesPerMegabyte = 1048576;
  // The limit is kept in bytes: 2 becomes 2097152. Zero or less means no limit.
  FHighlightingSize = megabytes * BytesPerMegabyte;
  ApplyLexer();
}

void TEditor::SetUseHighlighting(bool use)
{
  FUseHighlighting = use;
  ApplyLexer();
}

// Chooses the lexer anew from language, switch and size, then puts back everything a fresh lexer
// lacks: keyword sets, font and colours. It must run again whenever one of its inputs changes, as
// the setters and SetBytes do.
void TEditor::ApplyLexer()
{
  if (!FSci)
    return;
  const bool tooLarge = FHighlightingSize > 0 && Length() > FHighlightingSize;
  QsciLexer* old = FSci->lexer();
  QsciLexer* lexer = FUseHighlighting && !tooLarge ? CreateLexer(FLanguage, FSci) : nullptr;
  if (!lexer && !old)
    return;
  // The new lexer is set before the old one is deleted, so the widget does not hold a pointer to a
  // dead one.
  FSci->setLexer(lexer);
  delete old;
  FSci->LineComment = LineCommentPrefix(FLanguage);
  ApplyLexerKeywords();
  ApplyColors();
}

void TEditor::ApplyColors()
{
  if (!FSci)
    return;
  if (QsciLexer* lexer = FSci->lexer()) {
    lexer->setDefaultFont(FFont);
    lexer->setFont(FFont, -1);
    lexer->setPaper(FBackground, -1);
    lexer->setDefaultPaper(FBackground);
    // Styles the lexer has no description for are unused and keep their colour.
    for (int style = 0; style < 128; ++style)
      if (!lexer->description(style).isEmpty())
        lexer->setColor(FColors[ColorTypeOfStyle(FLanguage, lexer, style)], style);
  } else {
    FSci->setFont(FFont);
    // The temporary font name lives until the end of this statement, which is long enough since
    // the message is handled before Send returns.
    FSci->Send(QsciScintillaBase::SCI_STYLESETFONT, QsciScintillaBase::STYLE_DEFAULT,
               reinterpret_cast<long>(FFont.family().toUtf8().constData()));
    FSci->Send(QsciScintillaBase::SCI_STYLESETSIZE, QsciScintillaBase::STYLE_DEFAULT, FFont.pointSize());
    FSci->Send(QsciScintillaBase::SCI_STYLESETFORE, QsciScintillaBase::STYLE_DEFAULT,
               ScintillaColor(FColors[ctDefault]));
    FSci->Send(QsciScintillaBase::SCI_STYLESETBACK, QsciScintillaBase::STYLE_DEFAULT, ScintillaColor(FBackground));
    // Copies the default style to all the others, so it must come after the font, size and colours
    // above.
    FSci->Send(QsciScintillaBase::SCI_STYLECLEARALL);
  }
  FSci->setPaper(FBackground);
  FSci->setCaretForegroundColor(FColors[ctDefault]);
  FSci->setMarginsBackgroundColor(FBackground);
  FSci->setFoldMarginColors(FBackground, FBackground);
  FSci->setMarginsForegroundColor(FColors[ctComment]);
}

void TEditor::SetColor(int colorType, const QColor& color)
{
  if (colorType < 0 || colorType >= ctCount)
    return;
  FColors[colorType] = color;
  ApplyColors();
}

void TEditor::SetBackground(const QColor& color)
{
  FBackground = color;
  ApplyColors();
  // A switch between a light and a dark background changes the comparison's colours.
  if (FComparePartner)
    RefreshCompare();
}

void TEditor::SetFont(const QString& family, int pointSize)
{
  // An empty family or a size of zero or less keeps the present one, so either can be changed
  // alone.
  if (!family.isEmpty())
    FFont.setFamily(family);
  if (pointSize > 0)
    FFont.setPointSize(pointSize);
  ApplyColors();
}

TEEColorType TEditor::ColorTypeAt(int64_t position)
{
  if (!FSci || !FSci->lexer() || position < 0 || position >= Length())
    return ctDefault;
  // Scintilla styles text as it is shown; without this a position further down would give a style
  // not yet computed.
  FSci->Send(QsciScintillaBase::SCI_COLOURISE, 0, -1);
  return ColorTypeOfStyle(FLanguage, FSci->lexer(),
                          static_cast<int>(FSci->Send(QsciScintillaBase::SCI_GETSTYLEAT, position)));
}

int64_t TEditor::Length() const { return FSci ? FSci->Send(QsciScintillaBase::SCI_GETLENGTH) : 0; }

// Copies a part of the text, cut to what exists: from a text of 10 bytes, Bytes(8, 5) gives the
// last 2. Positions outside the text therefore give an empty result instead of reading past the
// end.
QByteArray TEditor::Bytes(int64_t start, int64_t length) const
{
  const int64_t total = Length();
  start = std::clamp<int64_t>(start, 0, total);
  length = std::clamp<int64_t>(length, 0, total - start);
  if (!FSci || length == 0)
    return {};
  const auto* text = static_cast<const char*>(FSci->SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
  return QByteArray(text + start, length);
}

void TEditor::SetBytes(const char* text, int64_t length)
{
  if (!FSci)
    return;
  // Scintilla refuses changes to a read-only document, so the state is lifted for the change and
  // put back afterwards.
  const bool readOnly = FSci->isReadOnly();
  FSci->setReadOnly(false);
  FSci->Send(QsciScintillaBase::SCI_CLEARALL);
  if (text && length > 0)
    FSci->Send(QsciScintillaBase::SCI_APPENDTEXT, length, reinterpret_cast<long>(text));
  FSci->setReadOnly(readOnly);
  // The new text may lie on the other side of the size limit, so the choice of lexer is made
  // again.
  if (FHighlightingSize > 0)
    ApplyLexer();
}

bool TEditor::Editable() const { return FSci && !FSci->isReadOnly(); }

// ---- Find and replace ----

void TEditor::SetRangeFromSelection()
{
  if (!FSci)
    return;
  // The range is kept as byte positions and does not follow later typing. Replacing all within it
  // moves its end along.
  FRangeStart = FSci->Send(QsciScintillaBase::SCI_GETSELECTIONSTART);
  FRangeEnd = FSci->Send(QsciScintillaBase::SCI_GETSELECTIONEND);
}

bool TEditor::ValidPattern(const QByteArray& text, int flags)
{
  if (!(flags & QsciScintillaBase::SCFIND_REGEXP))
    return true;
  try {
    // The pattern is compiled only to see whether it is valid, so that the user gets a message.
    // Plain searches need no check.
    std::regex pattern(text.constData(), text.size(), std::regex::ECMAScript);
    return true;
  } catch (const std::regex_error&) {
    ReportError(QStringLiteral("The regular expression \"%1\" is not valid.").arg(QString::fromUtf8(text)));
    return false;
  }
}

// Searches from one position to another, backwards when from is larger than to, and returns the
// match's start or a negative number. The match stays Scintilla's target, which the replacement in
// Replace relies on. The caller must have checked FSci.
int64_t TEditor::SearchIn(const QByteArray& text, int flags, int64_t from, int64_t to, int64_t* matchEnd)
{
  FSci->Send(QsciScintillaBase::SCI_SETSEARCHFLAGS, flags);
  FSci->Send(QsciScintillaBase::SCI_SETTARGETRANGE, from, to);
  const int64_t found =
    FSci->Send(QsciScintillaBase::SCI_SEARCHINTARGET, text.size(), reinterpret_cast<long>(text.constData()));
  if (found >= 0 && matchEnd)
    *matchEnd = FSci->Send(QsciScintillaBase::SCI_GETTARGETEND);
  return found;
}

std::vector<TRange> TEditor::FindAll(const QByteArray& text, int flags, int64_t start, int64_t end)
{
  std::vector<TRange> ranges;
  if (!FSci || text.isEmpty())
    return ranges;
  end = end < 0 ? Length() : std::min(end, Length());
  int64_t from = std::max<int64_t>(start, 0);
  // Searching at the end itself is allowed, since an expression may match the empty text there.
  while (from <= end) {
    int64_t matchEnd = 0;
    const int64_t found = SearchIn(text, flags, from, end, &matchEnd);
    if (found < 0)
      break;
    ranges.push_back({found, matchEnd - found});
    // An empty match moves on by one byte; otherwise the same spot would be found for ever.
    from = matchEnd > found ? matchEnd : found + 1;
  }
  return ranges;
}

bool TEditor::Find(const QByteArray& text, int flags, bool highlightAll, bool backwards, bool inRange, bool wrap)
{
  if (!FSci || text.isEmpty() || !ValidPattern(text, flags))
    return false;
  const int64_t rangeStart = inRange ? FRangeStart : 0;
  const int64_t rangeEnd = inRange && FRangeEnd >= 0 ? std::min(FRangeEnd, Length()) : Length();
  // The selection is drawn into the range first, so a search in a range cannot start outside it.
  const int64_t selStart =
    std::clamp<int64_t>(FSci->Send(QsciScintillaBase::SCI_GETSELECTIONSTART), rangeStart, rangeEnd);
  const int64_t selEnd = std::clamp<int64_t>(FSci->Send(QsciScintillaBase::SCI_GETSELECTIONEND), rangeStart, rangeEnd);
  int64_t matchEnd = 0;
  // A backward search runs from the selection's start towards the range's start.
  int64_t found = backwards ? SearchIn(text, flags, selStart, rangeStart, &matchEnd)
                            : SearchIn(text, flags, selEnd, rangeEnd, &matchEnd);
  // Scintilla answers -2 for an expression it cannot take itself; wrapping round would not help
  // then.
  if (found == -2)
    return false;
  // The second search runs past the start of the first and takes in the selection, so a single
  // match that is already selected is found again. In "ab ab" with the second "ab" selected,
  // nothing follows 5 and the search from 0 to 5 finds 0.
  if (found < 0 && wrap)
    found = backwards ? SearchIn(text, flags, rangeEnd, selStart, &matchEnd)
                      : SearchIn(text, flags, rangeStart, selEnd, &matchEnd);
  // Highlighting searches the range again and moves Scintilla's target, but the match to select is
  // already held in found and matchEnd.
  if (highlightAll) {
    ClearFindHighlight();
    FSci->Send(QsciScintillaBase::SCI_SETINDICATORCURRENT, FindIndicator);
    for (const TRange& range : FindAll(text, flags, rangeStart, rangeEnd))
      FSci->Send(QsciScintillaBase::SCI_INDICATORFILLRANGE, range.Start, range.Length);
  }
  if (found < 0)
    return false;
  FSci->Send(QsciScintillaBase::SCI_SETSEL, found, matchEnd);
  FSci->Send(QsciScintillaBase::SCI_SCROLLCARET);
  return true;
}

int TEditor::Replace(const QByteArray& text, const QByteArray& replacement, int flags, bool all, bool inRange,
                     bool wrap)
{
  if (!FSci || text.isEmpty() || !Editable() || !ValidPattern(text, flags))
    return 0;
  const bool regex = flags & QsciScintillaBase::SCFIND_REGEXP;
  // The regular expression form puts the groups of the last search into the replacement, so it
  // must follow directly on the search that found the match.
  const unsigned int replaceMessage =
    regex ? QsciScintillaBase::SCI_REPLACETARGETRE : QsciScintillaBase::SCI_REPLACETARGET;
  const auto replaceTarget = [&] {
    return FSci->Send(replaceMessage, replacement.size(), reinterpret_cast<long>(replacement.constData()));
  };
  if (!all) {
    // The selected match is replaced, then the next one is selected.
    const int64_t selStart = FSci->Send(QsciScintillaBase::SCI_GETSELECTIONSTART);
    const int64_t selEnd = FSci->Send(QsciScintillaBase::SCI_GETSELECTIONEND);
    int64_t matchEnd = 0;
    int replaced = 0;
    // The selection is replaced only when it is exactly one match. Otherwise the call just finds
    // the next match and returns 0, so a first press shows what a second one will replace.
    if (selEnd > selStart && SearchIn(text, flags, selStart, selEnd, &matchEnd) == selStart && matchEnd == selEnd) {
      FSci->Send(QsciScintillaBase::SCI_SETTARGETRANGE, selStart, selEnd);
      const int64_t written = replaceTarget();
      // The caret goes behind the written text so that the following search does not find the
      // replacement itself.
      FSci->Send(QsciScintillaBase::SCI_SETSEL, selStart + written, selStart + written);
      replaced = 1;
    }
    Find(text, flags, false, false, inRange, wrap);
    return replaced;
  }
  const int64_t rangeStart = inRange ? FRangeStart : 0;
  int64_t rangeEnd = inRange && FRangeEnd >= 0 ? std::min(FRangeEnd, Length()) : Length();
  int count = 0;
  int64_t from = rangeStart;
  FSci->Send(QsciScintillaBase::SCI_BEGINUNDOACTION);
  while (from <= rangeEnd) {
    int64_t matchEnd = 0;
    const int64_t found = SearchIn(text, flags, from, rangeEnd, &matchEnd);
    if (found < 0)
      break;
    const int64_t written = replaceTarget();
    // The range grows or shrinks with the text: replacing 3 bytes with 5 moves an end at 20 to 22,
    // so the last matches are not missed and nothing beyond is touched.
    rangeEnd += written - (matchEnd - found);
    // Going on behind the written text keeps a replacement that holds the search text, such as "a"
    // by "aa", from being replaced again without end. After an empty match one more byte is
    // skipped.
    from = found + written + (matchEnd == found ? 1 : 0);
    ++count;
  }
  FSci->Send(QsciScintillaBase::SCI_ENDUNDOACTION);
  if (inRange)
    FRangeEnd = rangeEnd;
  return count;
}

void TEditor::ClearFindHighlight()
{
  if (!FSci)
    return;
  FSci->Send(QsciScintillaBase::SCI_SETINDICATORCURRENT, FindIndicator);
  FSci->Send(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0, Length());
}

// ---- Placeholders, highlighting, range styles ----

void TEditor::SetPlaceholder(int64_t start, int64_t length, bool on)
{
  if (!FSci || length <= 0)
    return;
  FSci->Send(QsciScintillaBase::SCI_SETINDICATORCURRENT, PlaceholderIndicator);
  FSci->Send(on ? QsciScintillaBase::SCI_INDICATORFILLRANGE : QsciScintillaBase::SCI_INDICATORCLEARRANGE, start,
             length);
}

// Reads the placeholders back from the indicator itself, so they follow the user's edits without a
// list of their own. The walk goes from one run to the next, marked or not; two placeholders that
// touch form one run and come back as one.
std::vector<TRange> TEditor::Placeholders() const
{
  std::vector<TRange> ranges;
  if (!FSci)
    return ranges;
  const int64_t length = Length();
  int64_t position = 0;
  while (position < length) {
    const int64_t end = FSci->Send(QsciScintillaBase::SCI_INDICATOREND, PlaceholderIndicator, position);
    if (FSci->Send(QsciScintillaBase::SCI_INDICATORVALUEAT, PlaceholderIndicator, position))
      ranges.push_back({position, end - position});
    // An end that does not advance would keep the loop at the same position for ever.
    if (end <= position)
      break;
    position = end;
  }
  return ranges;
}

bool TEditor::GotoNextPlaceholder()
{
  const std::vector<TRange> ranges = Placeholders();
  if (!FSci || ranges.empty())
    return false;
  const int64_t caret = FSci->Send(QsciScintillaBase::SCI_GETCURRENTPOS);
  const int64_t anchor = FSci->Send(QsciScintillaBase::SCI_GETANCHOR);
  // A placeholder that is already selected as a whole counts as passed.
  auto next = std::find_if(ranges.begin(), ranges.end(), [&](const TRange& range) {
    const bool selected =
      std::min(caret, anchor) == range.Start && std::max(caret, anchor) == range.Start + range.Length;
    return range.Start >= std::min(caret, anchor) && !selected;
  });
  // Behind the last placeholder the walk starts over. With 4 to 7 and 12 to 15, a caret at 7 goes
  // to 12; with 12 to 15 selected, the next is 4 again.
  const TRange& target = next == ranges.end() ? ranges.front() : *next;
  FSci->Send(QsciScintillaBase::SCI_SETSEL, target.Start, target.Start + target.Length);
  FSci->Send(QsciScintillaBase::SCI_SCROLLCARET);
  return true;
}

// Gives a colour ID its indicator on first use, counting up from 10, and returns -1 once 23 is
// taken, which callers must check. The number comes from the map's size, so an entry erased from
// the map would let a number be given out twice.
int TEditor::IndicatorOf(int64_t colorID)
{
  const auto found = FHighlightIndicators.find(colorID);
  if (found != FHighlightIndicators.end())
    return found->second;
  const int indicator = FirstHighlightIndicator + static_cast<int>(FHighlightIndicators.size());
  if (indicator >= FirstStyleIndicator)
    return -1;
  FHighlightIndicators[colorID] = indicator;
  FSci->Send(QsciScintillaBase::SCI_INDICSETSTYLE, indicator, QsciScintillaBase::INDIC_STRAIGHTBOX);
  FSci->Send(QsciScintillaBase::SCI_INDICSETALPHA, indicator, 110);
  return indicator;
}

void TEditor::SetHighlightColor(int64_t colorID, const QColor& color)
{
  if (!FSci)
    return;
  const int indicator = IndicatorOf(colorID);
  if (indicator >= 0)
    FSci->Send(QsciScintillaBase::SCI_INDICSETFORE, indicator, ScintillaColor(color));
}

void TEditor::HighlightRanges(int64_t colorID, const std::vector<TRange>& ranges, bool replace)
{
  if (!FSci)
    return;
  const int indicator = IndicatorOf(colorID);
  if (indicator < 0)
    return;
  FSci->Send(QsciScintillaBase::SCI_SETINDICATORCURRENT, indicator);
  // Without replace the new ranges join those already shown in this colour.
  if (replace)
    FSci->Send(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0, Length());
  for (const TRange& range : ranges)
    FSci->Send(QsciScintillaBase::SCI_INDICATORFILLRANGE, range.Start, range.Length);
}

void TEditor::SetStyleIDColor(const QByteArray& styleID, const QColor& color)
{
  int indicator = -1;
  if (styleID == "qp2:id.matched") {
    // Setting a colour is also what switches the marking on; the flag is kept even when there is
    // no widget to colour. Other style IDs have no effect.
    indicator = MatchedIdentifierIndicator;
    FMarkMatchedIdentifier = true;
  } else if (styleID == "qp2:id.selection") {
    indicator = SelectedIdentifierIndicator;
    FMarkSelectedIdentifier = true;
  }
  if (!FSci || indicator < 0)
    return;
  FSci->Send(QsciScintillaBase::SCI_INDICSETSTYLE, indicator, QsciScintillaBase::INDIC_STRAIGHTBOX);
  FSci->Send(QsciScintillaBase::SCI_INDICSETFORE, indicator, ScintillaColor(color));
  FSci->Send(QsciScintillaBase::SCI_INDICSETALPHA, indicator, color.alpha());
  FSci->Send(QsciScintillaBase::SCI_INDICSETOUTLINEALPHA, indicator, color.alpha());
  FSci->Send(QsciScintillaBase::SCI_INDICSETUNDER, indicator, 1);
  RefreshIdentifierMarks();
}

// Marks the identifier at the caret, or the selected one, where else it occurs on screen: only
// the lines shown are searched, so a long script costs no more than a short one.
void TEditor::RefreshIdentifierMarks()
{
  if (!FSci)
    return;
  // Both kinds are cleared, because the caret may just have become a selection or the other way
  // round.
  for (const int indicator : {MatchedIdentifierIndicator, SelectedIdentifierIndicator}) {
    FSci->Send(QsciScintillaBase::SCI_SETINDICATORCURRENT, indicator);
    FSci->Send(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0, Length());
  }
  const int64_t selStart = FSci->Send(QsciScintillaBase::SCI_GETSELECTIONSTART);
  const int64_t selEnd = FSci->Send(QsciScintillaBase::SCI_GETSELECTIONEND);
  const bool selected = selStart != selEnd;
  if (!(selected ? FMarkSelectedIdentifier : FMarkMatchedIdentifier))
    return;
  const int64_t wordStart = FSci->Send(QsciScintillaBase::SCI_WORDSTARTPOSITION, selStart, 1);
  const int64_t wordEnd = FSci->Send(QsciScintillaBase::SCI_WORDENDPOSITION, selStart, 1);
  // A selection counts when it is one whole word.
  if (wordEnd <= wordStart || (selected && (wordStart != selStart || wordEnd != selEnd)))
    return;
  const QByteArray word = Bytes(wordStart, wordEnd - wordStart);
  // A word that begins with a digit is a number and no identifier.
  if (std::isdigit(static_cast<unsigned char>(word.front())))
    return;
  const int64_t firstShown = FSci->Send(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
  const int64_t shown = FSci->Send(QsciScintillaBase::SCI_LINESONSCREEN);
  const int64_t firstLine = FSci->Send(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE, firstShown);
  // Folded or wrapped lines and the comparison's filler lines make display lines differ from
  // document lines, hence the conversion. One line more takes in a last line that is partly shown.
  const int64_t lastLine = FSci->Send(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE, firstShown + shown + 1);
  // No case flag is given, so the word is found in any mix of capitals.
  std::vector<TRange> ranges =
    FindAll(word, QsciScintillaBase::SCFIND_WHOLEWORD, FSci->Send(QsciScintillaBase::SCI_POSITIONFROMLINE, firstLine),
            FSci->Send(QsciScintillaBase::SCI_GETLINEENDPOSITION, lastLine));
  // The selected word itself needs no mark. At a plain caret a single hit is the word under the
  // caret alone, and nothing is marked.
  if (selected)
    std::erase_if(ranges, [&](const TRange& range) { return range.Start == selStart; });
  else if (ranges.size() < 2)
    return;
  FSci->Send(QsciScintillaBase::SCI_SETINDICATORCURRENT,
             selected ? SelectedIdentifierIndicator : MatchedIdentifierIndicator);
  for (const TRange& range : ranges)
    FSci->Send(QsciScintillaBase::SCI_INDICATORFILLRANGE, range.Start, range.Length);
}

void TEditor::ClearHighlight(int64_t colorID)
{
  const auto found = FHighlightIndicators.find(colorID);
  if (!FSci || found == FHighlightIndicators.end())
    return;
  // The ranges go, but the ID keeps its indicator and colour for the next highlighting.
  FSci->Send(QsciScintillaBase::SCI_SETINDICATORCURRENT, found->second);
  FSci->Send(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0, Length());
}

void TEditor::RegisterRangeStyles(const std::vector<TRangeStyle>& styles)
{
  if (!FSci)
    return;
  FStyleIndicators.clear();
  int indicator = FirstStyleIndicator;
  for (const TRangeStyle& style : styles) {
    // There are eight indicators for styles, 24 to 31; styles after the eighth are left out and
    // StyleRange does not know them.
    if (indicator > LastIndicator)
      break;
    FStyleIndicators[style.Id] = indicator;
    // A style with a text colour recolours the letters; a negative one means there is none, and
    // the back colour is drawn as a box.
    const bool foreground = style.ForeColor >= 0;
    FSci->Send(QsciScintillaBase::SCI_INDICSETSTYLE, indicator,
               foreground ? QsciScintillaBase::INDIC_TEXTFORE : QsciScintillaBase::INDIC_STRAIGHTBOX);
    FSci->Send(QsciScintillaBase::SCI_INDICSETFORE, indicator, foreground ? style.ForeColor : style.BackColor);
    ++indicator;
  }
}

void TEditor::StyleRange(int64_t start, int64_t length, int styleID)
{
  if (!FSci)
    return;
  // A range carries one registered style at a time: its indicator is filled and the others are
  // cleared. An ID that is not registered therefore removes the styles from the range.
  for (const auto& [id, indicator] : FStyleIndicators) {
    FSci->Send(QsciScintillaBase::SCI_SETINDICATORCURRENT, indicator);
    FSci->Send(id == styleID ? QsciScintillaBase::SCI_INDICATORFILLRANGE : QsciScintillaBase::SCI_INDICATORCLEARRANGE,
               start, length);
  }
}

// ---- Comparison ----

namespace {

// Deleted occurs on the left side and Added on the right; Changed lines come in pairs, one on each
// side.
enum class TLineMark { Same, Added, Deleted, Changed };

struct TSideMarks {
  std::vector<TLineMark> Marks;
  std::vector<int> FillersAfter; // per line: blank lines shown under it to keep both sides level
  std::vector<qsizetype> Partner; // per changed line: the other side's line it pairs with
};

// Lines of the two texts matched by their longest common subsequence; a run of lines that
// differ on both sides pairs up as changed lines, the longer side's rest faces filler lines.
std::pair<TSideMarks, TSideMarks> CompareLines(const QList<QByteArray>& left, const QList<QByteArray>& right)
{
  const qsizetype n = left.size(), m = right.size();
  // Equal lines at both ends are set aside first, which keeps the table below small when a long
  // text has few changes.
  qsizetype prefix = 0;
  while (prefix < n && prefix < m && left[prefix] == right[prefix])
    ++prefix;
  qsizetype suffix = 0;
  // The suffix stops where the prefix ended, so no line is counted twice: for A A against A the
  // prefix takes one and the suffix none.
  while (suffix < n - prefix && suffix < m - prefix && left[n - 1 - suffix] == right[m - 1 - suffix])
    ++suffix;
  const qsizetype a = n - prefix - suffix, b = m - prefix - suffix;
  // Pairs (i, j) of the middle part that match; too large a middle is compared as one block.
  std::vector<std::pair<qsizetype, qsizetype>> matches;
  // The table needs a cell for each pair of lines; the limit is reached at 2000 by 2000. Beyond it
  // the middle has no matches and is paired line by line.
  if (a > 0 && b > 0 && a * b <= 4'000'000) {
    // A cell holds how many lines can still be matched from that pair to the end. It is filled
    // backwards, so the walk below can go forwards and step to the side that keeps more; on a tie
    // it skips the left line.
    std::vector<std::vector<int>> lcs(a + 1, std::vector<int>(b + 1, 0));
    for (qsizetype i = a - 1; i >= 0; --i)
      for (qsizetype j = b - 1; j >= 0; --j)
        lcs[i][j] =
          left[prefix + i] == right[prefix + j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    for (qsizetype i = 0, j = 0; i < a && j < b;) {
      if (left[prefix + i] == right[prefix + j]) {
        matches.emplace_back(i, j);
        ++i, ++j;
      } else if (lcs[i + 1][j] >= lcs[i][j + 1]) {
        ++i;
      } else {
        ++j;
      }
    }
  }
  // A closing pair just behind the middle makes the loop below handle the lines after the last
  // match, or the whole middle when nothing matched.
  matches.emplace_back(a, b);
  TSideMarks l{std::vector<TLineMark>(n, TLineMark::Same), std::vector<int>(n, 0), std::vector<qsizetype>(n, -1)};
  TSideMarks r{std::vector<TLineMark>(m, TLineMark::Same), std::vector<int>(m, 0), std::vector<qsizetype>(m, -1)};
  qsizetype i = 0, j = 0;
  for (const auto& [mi, mj] : matches) {
    // The block before each match has dl lines on the left and dr on the right; as many as both
    // have are paired as changed.
    const qsizetype dl = mi - i, dr = mj - j, paired = std::min(dl, dr);
    for (qsizetype k = 0; k < dl; ++k)
      l.Marks[prefix + i + k] = k < paired ? TLineMark::Changed : TLineMark::Deleted;
    for (qsizetype k = 0; k < dr; ++k)
      r.Marks[prefix + j + k] = k < paired ? TLineMark::Changed : TLineMark::Added;
    for (qsizetype k = 0; k < paired; ++k) {
      l.Partner[prefix + i + k] = prefix + j + k;
      r.Partner[prefix + j + k] = prefix + i + k;
    }
    // The shorter side shows filler lines under its last line before the block.
    TSideMarks& shorter = dl < dr ? l : r;
    const qsizetype at = (dl < dr ? prefix + i + dl : prefix + j + dr) - 1;
    if (dl != dr && !shorter.FillersAfter.empty())
      shorter.FillersAfter[std::max<qsizetype>(at, 0)] += static_cast<int>(std::abs(dl - dr));
    // Steps over the matched pair itself, which stays marked as the same.
    i = mi + 1, j = mj + 1;
  }
  return {l, r};
}

QList<QByteArray> LinesOf(const QByteArray& text)
{
  // A final line feed gives an empty last line, as Scintilla counts it, so indexes here are its
  // line numbers. Dropping the carriage return makes texts that differ only in their line ends
  // compare as equal.
  QList<QByteArray> lines = text.split('\n');
  for (QByteArray& line : lines)
    if (line.endsWith('\r'))
      line.chop(1);
  return lines;
}

// The bytes of line that differ from other: what lies between their common start and end, cut
// back to whole UTF-8 characters.
TRange DifferingBytes(const QByteArray& line, const QByteArray& other)
{
  qsizetype head = 0;
  while (head < line.size() && head < other.size() && line[head] == other[head])
    ++head;
  // Bytes of the form 10xxxxxx continue a character. "né" and "nè" share the bytes 6E C3 and
  // differ in the third, so head goes back from 2 to 1 and the range becomes {1, 2}, the whole
  // letter.
  while (head > 0 && head < line.size() && (static_cast<uchar>(line[head]) & 0xC0) == 0x80)
    --head;
  qsizetype tail = 0;
  // The common end may not reach into the common start: "aa" against "aaa" has a start of 2 and an
  // end of 0, which leaves nothing to mark in the shorter line.
  while (tail < line.size() - head && tail < other.size() - head &&
         line[line.size() - 1 - tail] == other[other.size() - 1 - tail])
    ++tail;
  while (tail > 0 && (static_cast<uchar>(line[line.size() - tail]) & 0xC0) == 0x80)
    --tail;
  return {head, line.size() - head - tail};
}

// One side's marks: its differing rows in the side's row colour, within each changed row the
// differing characters in its character colour, and the filler lines.
void ApplyMarks(TScintilla* sci, const TSideMarks& side, const QList<QByteArray>& lines,
                const QList<QByteArray>& otherLines, const QColor& rowColor, const QColor& charColor)
{
  // Defined anew on every run, since the colours depend on the background and may have been
  // changed since the last one.
  sci->Send(QsciScintillaBase::SCI_MARKERDEFINE, CompareRowMarker, QsciScintillaBase::SC_MARK_BACKGROUND);
  sci->Send(QsciScintillaBase::SCI_MARKERSETBACK, CompareRowMarker, ScintillaColor(rowColor));
  sci->Send(QsciScintillaBase::SCI_INDICSETSTYLE, CompareCharIndicator, QsciScintillaBase::INDIC_FULLBOX);
  sci->Send(QsciScintillaBase::SCI_INDICSETFORE, CompareCharIndicator, ScintillaColor(charColor));
  sci->Send(QsciScintillaBase::SCI_INDICSETALPHA, CompareCharIndicator, 255);
  sci->Send(QsciScintillaBase::SCI_INDICSETOUTLINEALPHA, CompareCharIndicator, 255);
  sci->Send(QsciScintillaBase::SCI_INDICSETUNDER, CompareCharIndicator, 1);
  // The marks of the previous run are removed first; rows that have become equal would otherwise
  // stay coloured.
  sci->Send(QsciScintillaBase::SCI_SETINDICATORCURRENT, CompareCharIndicator);
  sci->Send(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0, sci->Send(QsciScintillaBase::SCI_GETLENGTH));
  sci->Send(QsciScintillaBase::SCI_MARKERDELETEALL, CompareRowMarker);
  sci->Send(QsciScintillaBase::SCI_ANNOTATIONCLEARALL);
  sci->Send(QsciScintillaBase::SCI_ANNOTATIONSETVISIBLE, QsciScintillaBase::ANNOTATION_STANDARD);
  for (size_t line = 0; line < side.Marks.size(); ++line) {
    if (side.Marks[line] != TLineMark::Same)
      sci->Send(QsciScintillaBase::SCI_MARKERADD, line, CompareRowMarker);
    if (const qsizetype partner = side.Partner[line]; partner >= 0) {
      // The line lists must be the ones the marks were made from, and the text unchanged since, or
      // the indexes and byte offsets would point elsewhere.
      const TRange differing = DifferingBytes(lines[qsizetype(line)], otherLines[partner]);
      if (differing.Length > 0)
        sci->Send(QsciScintillaBase::SCI_INDICATORFILLRANGE,
                  sci->Send(QsciScintillaBase::SCI_POSITIONFROMLINE, line) + differing.Start, differing.Length);
    }
    if (side.FillersAfter[line] > 0) {
      // An annotation has one line more than it has line feeds, so 3 filler lines take 2.
      const QByteArray blank(side.FillersAfter[line] - 1, '\n');
      sci->Send(QsciScintillaBase::SCI_ANNOTATIONSETTEXT, line, reinterpret_cast<long>(blank.constData()));
      sci->Send(QsciScintillaBase::SCI_ANNOTATIONSETSTYLE, line, QsciScintillaBase::STYLE_DEFAULT);
    }
  }
}

} // namespace

bool TCompareColors::SetNamed(const QByteArray& name, const QColor& color)
{
  // Pairs the names with pointers to the members, so one loop can set any of the colours. An
  // unknown name changes nothing and returns false.
  const std::pair<const char*, QColor TCompareColors::*> names[] = {
    {"srcRow", &TCompareColors::SrcRow},         {"trgRow", &TCompareColors::TrgRow},
    {"srcChar", &TCompareColors::SrcChar},       {"trgChar", &TCompareColors::TrgChar},
    {"srcRowDark", &TCompareColors::SrcRowDark}, {"trgRowDark", &TCompareColors::TrgRowDark},
    {"srcCharDark", &TCompareColors::SrcCharDark}, {"trgCharDark", &TCompareColors::TrgCharDark},
  };
  for (const auto& [named, member] : names)
    if (name == named) {
      this->*member = color;
      return true;
    }
  return false;
}

void TEditor::SetCompareColor(const QByteArray& name, const QColor& color)
{
  if (!FCompareColors.SetNamed(name, color))
    return;
  // From now on the colours handed to CompareWith no longer replace this editor's own.
  FOwnCompareColors = true;
  if (FComparePartner)
    RefreshCompare();
}

void TEditor::CompareWith(TDeverirHandle other, const TCompareColors& colors)
{
  const std::shared_ptr<TEditor> partner = FindEditor(other);
  if (!partner || partner.get() == this)
    return;
  FComparePartner = other;
  // The two sides refer to each other by handle, not by pointer, so either can go without leaving
  // the other a dead one. The own handle is the one RememberEditorHandle stored.
  partner->FComparePartner = EditorHandleOf(this);
  for (TEditor* side : {this, partner.get()})
    if (!side->FOwnCompareColors)
      side->FCompareColors = colors;
  RefreshCompare();
}

void TEditor::RefreshCompare()
{
  // Reset before the work, and for the partner as well below, because one run renews both sides;
  // later changes on either can then queue a new one.
  FCompareQueued = false;
  const std::shared_ptr<TEditor> partner = FindEditor(FComparePartner);
  if (!FSci || !partner || !partner->FSci)
    return;
  partner->FCompareQueued = false;
  // The lead's text is the left side.
  TEditor* left = FCompareLead || !partner->FCompareLead ? this : partner.get();
  // When neither editor is the lead, or both are, the one being refreshed is the left side.
  TEditor* right = left == this ? partner.get() : this;
  const QList<QByteArray> leftLines = LinesOf(left->Bytes(0, left->Length()));
  const QList<QByteArray> rightLines = LinesOf(right->Bytes(0, right->Length()));
  const auto [leftMarks, rightMarks] = CompareLines(leftLines, rightLines);
  const TCompareColors& lc = left->FCompareColors;
  const TCompareColors& rc = right->FCompareColors;
  // Each side chooses by its own background: a lightness of 30, as of 0x1e1e1e, is dark and 255 is
  // light.
  const bool leftDark = left->FBackground.lightness() < 128, rightDark = right->FBackground.lightness() < 128;
  ApplyMarks(left->FSci, leftMarks, leftLines, rightLines, leftDark ? lc.SrcRowDark : lc.SrcRow,
             leftDark ? lc.SrcCharDark : lc.SrcChar);
  ApplyMarks(right->FSci, rightMarks, rightLines, leftLines, rightDark ? rc.TrgRowDark : rc.TrgRow,
             rightDark ? rc.TrgCharDark : rc.TrgChar);
}

void TEditor::SetDebuggingEnabled(bool enabled)
{
  // The margin's width is the only record of the state; DebuggingEnabled reads it back.
  if (FSci)
    FSci->Send(QsciScintillaBase::SCI_SETMARGINWIDTHN, BreakPointMargin, enabled ? BreakPointMarginWidth : 0);
}

bool TEditor::DebuggingEnabled() const
{
  return FSci && FSci->Send(QsciScintillaBase::SCI_GETMARGINWIDTHN, BreakPointMargin) > 0;
}

int32_t TEditor::BreakPoint(int64_t line) const
{
  const int64_t marks = FSci ? FSci->Send(QsciScintillaBase::SCI_MARKERGET, line) : 0;
  // Marker 10 is type 1, so bit 11 gives 2. If a line carried several marks, the lowest type would
  // be reported.
  for (int type = 0; type < BreakPointTypes; ++type)
    if (marks & (int64_t(1) << (FirstBreakPointMarker + type)))
      return type + 1;
  return 0;
}

void TEditor::SetBreakPoint(int64_t line, int32_t type)
{
  if (!FSci)
    return;
  // The old state is read before the marks go, so that setting the same type again raises no
  // event. All types are removed first to leave one mark at most; a type outside 1 to 4 thus just
  // removes the breakpoint.
  const int32_t before = BreakPoint(line);
  for (int marker = FirstBreakPointMarker; marker < FirstBreakPointMarker + BreakPointTypes; ++marker)
    FSci->Send(QsciScintillaBase::SCI_MARKERDELETE, line, marker);
  if (type >= 1 && type <= BreakPointTypes)
    FSci->Send(QsciScintillaBase::SCI_MARKERADD, line, FirstBreakPointMarker + type - 1);
  ReportBreakPointChange(line, before);
}

void TEditor::RemoveAllBreakPoints()
{
  if (!FSci)
    return;
  // The lines are collected before the marks are deleted, as they could not be found afterwards.
  // The events follow when all are gone, so a callback sees the final state.
  std::vector<int64_t> lines;
  for (int64_t line = FSci->Send(QsciScintillaBase::SCI_MARKERNEXT, 0, BreakPointMarkerMask); line >= 0;
       line = FSci->Send(QsciScintillaBase::SCI_MARKERNEXT, line + 1, BreakPointMarkerMask))
    lines.push_back(line);
  for (int marker = FirstBreakPointMarker; marker < FirstBreakPointMarker + BreakPointTypes; ++marker)
    FSci->Send(QsciScintillaBase::SCI_MARKERDELETEALL, marker);
  const QPointer<TEditor> self(this);
  for (const int64_t line : lines)
    if (self)
      ReportBreakPointChange(line, -1);
}

// Event 9: a line's breakpoint became another (or none), with the line and its new mark.
void TEditor::ReportBreakPointChange(int64_t line, int32_t before)
{
  const TEEBreakPointEventData data{line, BreakPoint(line)};
  if (data.state != before)
    Deliver(9, &data);
}

void TEditor::SetExecutingLine(int64_t line)
{
  // Only one line is executing at a time, so the former one loses its arrow and band.
  UnsetExecutingLine();
  if (!FSci)
    return;
  FSci->Send(QsciScintillaBase::SCI_MARKERADD, line, ExecutingArrowMarker);
  FSci->Send(QsciScintillaBase::SCI_MARKERADD, line, ExecutingLineMarker);
}

void TEditor::UnsetExecutingLine()
{
  if (!FSci)
    return;
  FSci->Send(QsciScintillaBase::SCI_MARKERDELETEALL, ExecutingArrowMarker);
  FSci->Send(QsciScintillaBase::SCI_MARKERDELETEALL, ExecutingLineMarker);
}

void TEditor::ClearCompareMarks()
{
  if (!FSci)
    return;
  FSci->Send(QsciScintillaBase::SCI_MARKERDELETEALL, CompareRowMarker);
  FSci->Send(QsciScintillaBase::SCI_ANNOTATIONCLEARALL);
  FSci->Send(QsciScintillaBase::SCI_SETINDICATORCURRENT, CompareCharIndicator);
  FSci->Send(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0, Length());
}

void TEditor::StopCompare()
{
  // The link is cut on both sides, so neither refreshes the comparison on its next change. A
  // partner already gone is skipped, and the own marks are removed all the same.
  if (const std::shared_ptr<TEditor> partner = FindEditor(FComparePartner)) {
    partner->FComparePartner = 0;
    partner->ClearCompareMarks();
  }
  FComparePartner = 0;
  ClearCompareMarks();
}

// ---- Reformatting ----

void TEditor::ReplaceAllBytes(const QByteArray& text)
{
  // Equal text is left alone, so formatting what is already formatted adds no undo step and
  // reports no change. Replacing through the target, unlike SetBytes, works as a normal edit the
  // user can undo in one step. Callers check FSci.
  if (text == Bytes(0, Length()))
    return;
  FSci->Send(QsciScintillaBase::SCI_BEGINUNDOACTION);
  FSci->Send(QsciScintillaBase::SCI_SETTARGETRANGE, 0, Length());
  FSci->Send(QsciScintillaBase::SCI_REPLACETARGET, text.size(), reinterpret_cast<long>(text.constData()));
  FSci->Send(QsciScintillaBase::SCI_ENDUNDOACTION);
}

void TEditor::Reformat(bool minify, int shortBraceLength, bool uppercase)
{
  if (!FSci)
    return;
  const QByteArray text = Bytes(0, Length());
  // JSON and SQL have formatters of their own, and a text without a language is treated as SQL.
  // The other languages are merely indented by their brackets, and minifying leaves them
  // unchanged.
  if (FLanguage == langJson)
    ReplaceAllBytes(minify ? MinifyJson(text) : BeautifyJson(text));
  else if (IsSqlLanguage(FLanguage) || FLanguage == langNone)
    ReplaceAllBytes(minify ? MinifySql(text, uppercase, UsesMySqlQuoting(FLanguage))
                           : BeautifySql(text, shortBraceLength, uppercase, UsesMySqlQuoting(FLanguage)));
  else if (!minify)
    AutoIndent();
}

void TEditor::AutoIndent()
{
  if (!FSci)
    return;
  const int width = static_cast<int>(FSci->Send(QsciScintillaBase::SCI_GETTABWIDTH));
  // A tab width of 0 still gives one blank, so a level of indentation is never empty.
  const QByteArray unit =
    FSci->Send(QsciScintillaBase::SCI_GETUSETABS) ? QByteArray("\t") : QByteArray(std::max(width, 1), ' ');
  ReplaceAllBytes(IndentByBrackets(Bytes(0, Length()), unit));
}

void TEditor::DisableKeyAction(int action)
{
  if (!FSci)
    return;
  // The action number is the index into this table, so its order is part of the interface. Actions
  // 9 and 10, the comment key and the back tab, are handled apart.
  static const QsciCommand::Command commands[] = {
    QsciCommand::SelectionCut,  QsciCommand::DeleteWordLeft,     QsciCommand::DeleteLineLeft,
    QsciCommand::LineCut,       QsciCommand::LineCopy,           QsciCommand::LineDelete,
    QsciCommand::LineTranspose, QsciCommand::SelectionUpperCase, QsciCommand::SelectionLowerCase};
  if (action == 9) {
    FSci->CommentKeyEnabled = false;
  } else if (action == 10) {
    if (QsciCommand* command = FSci->standardCommands()->find(QsciCommand::Backtab))
      command->setKey(0);
  } else if (action >= 0 && action < 9) {
    if (QsciCommand* command = FSci->standardCommands()->find(commands[action])) {
      command->setKey(0);
      command->setAlternateKey(0);
    }
  }
}

void TEditor::SetDynamicList(int64_t listID, std::vector<TKeyword> keywords)
{
  FDynamicLists[listID] = std::move(keywords);
  // A list that feeds a keyword set changes the colouring too; for other lists the recolouring of
  // the whole text is spared.
  if (FLexerKeywordLists.count(listID))
    ApplyLexerKeywords();
  // A list that answers while its session shows its rows, or while a session after a dot waits
  // for them, joins them; one set while the session starts is offered by its first filtering.
  if (!FSession.Starting && (FSession.EntryList || FSession.AfterDot))
    RefreshCompletion(-1, true);
}

void TEditor::DiscardDynamicList(int64_t listID)
{
  FDynamicLists.erase(listID);
  // The list's link to its keyword set remains, so the set is written again with the language's
  // own words, and a list set later under this ID joins it once more.
  if (FLexerKeywordLists.count(listID))
    ApplyLexerKeywords();
}

void TEditor::SetListAsLexerKeywords(int64_t listID, int keywordSet)
{
  // Scintilla's lexers know nine keyword sets.
  constexpr int KeywordSetCount = 9;
  if (keywordSet < 0 || keywordSet >= KeywordSetCount)
    return;
  // The link may be made before the list exists; SetDynamicList applies it when the list arrives.
  FLexerKeywordLists[listID] = keywordSet;
  ApplyLexerKeywords();
}

// Each keyword set that lists join is the language's own words followed by the lists' names;
// a lexer that ignores case matches the lower-case form, and a name holding a space or nothing
// cannot be one word of the text.
void TEditor::ApplyLexerKeywords()
{
  QsciLexer* lexer = FSci ? FSci->lexer() : nullptr;
  if (!lexer)
    return;
  // SQL's lexer lowers a word before it looks it up, whatever the lexer object says of case.
  const bool matchesLowerCase = IsSqlLanguage(FLanguage) || !lexer->caseSensitive();
  std::map<int, QByteArray> sets;
  for (const auto& [listID, keywordSet] : FLexerKeywordLists) {
    QByteArray& words = sets[keywordSet];
    // Null means the set has not been started, so lists that share one set add to the same words.
    // Sets count from 0 here and from 1 in the lexer: set 0 begins with keywords(1).
    if (words.isNull())
      words = QByteArray(lexer->keywords(keywordSet + 1));
    const auto list = FDynamicLists.find(listID);
    if (list == FDynamicLists.end())
      continue;
    for (const TKeyword& keyword : list->second) {
      if (keyword.Name.isEmpty() || keyword.Name.contains(' '))
        continue;
      words += ' ';
      words += matchesLowerCase ? keyword.Name.toLower() : keyword.Name;
    }
  }
  for (const auto& [keywordSet, words] : sets)
    FSci->Send(QsciScintillaBase::SCI_SETKEYWORDS, keywordSet, reinterpret_cast<long>(words.constData()));
  // New keyword sets alone do not recolour text that is already styled.
  FSci->Send(QsciScintillaBase::SCI_COLOURISE, 0, -1);
}

// Null tells a missing list from an empty one. The pointer holds until the list is set again or
// discarded.
const std::vector<TKeyword>* TEditor::DynamicList(int64_t listID) const
{
  const auto found = FDynamicLists.find(listID);
  return found == FDynamicLists.end() ? nullptr : &found->second;
}

// Underlines the issues of a parse result; they belong to the text the parser saw, so an issue
// past the end of the text now is left out.
void TEditor::ShowParseIssues(const TParseResultView* result)
{
  if (!FSci)
    return;
  const int64_t length = Length();
  FSci->Send(QsciScintillaBase::SCI_SETINDICATORCURRENT, IssueIndicator);
  FSci->Send(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0, length);
  FIssues.clear();
  for (int64_t i = 0; result && i < result->issueCount; ++i) {
    const TParseIssue& issue = result->issues[i];
    // Every issue is kept with a copy of its message, since the result belongs to the caller; this
    // includes those that get no underline below.
    THoverIssue& kept = FIssues.emplace_back();
    kept.Start = issue.position;
    kept.Length = issue.length;
    kept.Message = issue.message ? QByteArray(issue.message) : QByteArray();
    // An issue without a length gets one byte so that it can be seen: position 7 and length 0
    // underline 7 to 8. One that runs past the end of the text is cut there.
    const int64_t end = std::min(length, issue.position + std::max<int64_t>(issue.length, 1));
    if (issue.position >= 0 && issue.position < end)
      FSci->Send(QsciScintillaBase::SCI_INDICATORFILLRANGE, issue.position, end - issue.position);
  }
}

} // namespace Ee
