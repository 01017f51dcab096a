/*
 * Shows the value of one dataset cell, or of a value source set in its place, as text, JSON, hex,
 * picture or web page, and writes edits back. A new cell or source marks the editors as not
 * loaded, and LoadKind then fills only the showing one; the others follow when they are shown.
 * Typing is written after a short pause, or earlier by FlushTextEdit when the focus, the cell or
 * the source changes or the pane hides. After a write the other editors count as not loaded, so
 * they read the new value. The widgets are built on the first showing or the first request for one
 * of them, so code that may run earlier has to check its pointers.
 */
#include "dataeditor/SideEditorPane.h"

#include "dataeditor/HexView.h"
#include "dataeditor/ImageSideEditor.h"
#include "dataeditor/WebPreview.h"
#include "dataset/CCDataset.h"
#include "forms/WDialogs.h"
#include "grid/GridRules.h"
#include "theme/UnderlineTabControl.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPalette>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QTextCursor>
#include <QStyle>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The kinds in the order the head selects the showing one.
constexpr TAssistantEditorType SyncOrder[] = {aetColumnStat, aetText, aetJson, aetHex, aetImage, aetWeb, aetHistory};

// Pages that ask only for the showing page's least height: a hidden editor's scroll bars must not
// hold the pane taller than the page it shows (in a short window the grid above gives that room).
class TShowingPageStack : public QStackedWidget
{
public:
  explicit TShowingPageStack(QWidget* parent) : QStackedWidget(parent)
  {
    // A layout keeps the size hints it was given, so it has to be told to ask again when another
    // page, with another least size, comes to the front.
    connect(this, &QStackedWidget::currentChanged, this, &QWidget::updateGeometry);
  }

  QSize minimumSizeHint() const override
  {
    const QWidget* page = currentWidget();
    if (!page)
      return QStackedWidget::minimumSizeHint();
    const QSize hint = page->minimumSizeHint();
    // Width and height are decided separately: a minimum set on the page wins, else its hint
    // counts. A page with minimum height 0 and a hint of 60 asks for 60.
    return {page->minimumWidth() > 0 ? page->minimumWidth() : hint.width(),
            page->minimumHeight() > 0 ? page->minimumHeight() : hint.height()};
  }
};

} // namespace

// Colours the text side editor's text in its language: the keys, strings, numbers and literals of
// JSON; the tags, attributes and comments of HTML and XML; the selectors, properties and comments
// of CSS. Plain text keeps no colour. The colours are the palette's link and placeholder roles, so
// they follow the theme.
class TTextLexerHighlighter : public QSyntaxHighlighter {
public:
  explicit TTextLexerHighlighter(QPlainTextEdit* editor);

  TTextLexer Lexer() const { return FLexer; }
  // Colours the whole text anew in the language.
  void SetLexer(TTextLexer lexer);

protected:
  void highlightBlock(const QString& text) override;
  // A theme switch gives the editor another palette: the colours follow it.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct TRule {
    QRegularExpression Pattern;
    QTextCharFormat Format;
  };
  void BuildRules();

  QPlainTextEdit* FEditor = nullptr;
  TTextLexer FLexer = TTextLexer::None;
  QList<TRule> FRules;
};

// The highlighter belongs to the editor's document and goes with it. The filter on the editor is
// what lets it see palette changes.
TTextLexerHighlighter::TTextLexerHighlighter(QPlainTextEdit* editor)
  : QSyntaxHighlighter(editor->document()), FEditor(editor)
{
  editor->installEventFilter(this);
}

bool TTextLexerHighlighter::eventFilter(QObject* watched, QEvent* event)
{
  // The formats hold fixed colours taken from the old palette, so the rules are rebuilt before the
  // text is coloured again. Without rules the text has no colours to renew.
  if (watched == FEditor && event->type() == QEvent::PaletteChange && !FRules.isEmpty()) {
    BuildRules();
    rehighlight();
  }
  return QSyntaxHighlighter::eventFilter(watched, event);
}

void TTextLexerHighlighter::SetLexer(TTextLexer lexer)
{
  FLexer = lexer;
  BuildRules();
  rehighlight();
}

void TTextLexerHighlighter::BuildRules()
{
  const QPalette palette = FEditor->palette();
  QTextCharFormat name;
  name.setForeground(palette.color(QPalette::Link));
  name.setFontWeight(QFont::Bold);
  QTextCharFormat value;
  value.setForeground(palette.color(QPalette::LinkVisited));
  QTextCharFormat literal;
  literal.setForeground(palette.color(QPalette::Link));
  QTextCharFormat comment;
  comment.setForeground(palette.color(QPalette::PlaceholderText));
  comment.setFontItalic(true);
  const auto rule = [](const QString& pattern, const QTextCharFormat& format) {
    return TRule{QRegularExpression(pattern), format};
  };
  switch (FLexer) {
  case TTextLexer::JSON:
  case TTextLexer::MongoDB:
    // Later rules win: a string followed by a colon is a key.
    FRules = {rule(u"\\b(true|false|null)\\b|-?\\b\\d+(\\.\\d+)?([eE][-+]?\\d+)?\\b"_s, literal),
              rule(u"\"(\\\\.|[^\"\\\\])*\""_s, value), rule(u"\"(\\\\.|[^\"\\\\])*\"(?=\\s*:)"_s, name)};
    break;
  case TTextLexer::HTML:
  case TTextLexer::XML:
    FRules = {rule(u"</?[A-Za-z_][-\\w:.]*|/?>|<\\?[-\\w:]+|\\?>"_s, name), rule(u"\\b[-\\w:]+(?=\\s*=)"_s, literal),
              rule(u"\"[^\"]*\"|'[^']*'"_s, value), rule(u"<!--.*?-->"_s, comment)};
    break;
  case TTextLexer::CSS:
    // In p { color: red } the first rule takes p, up to the brace, and the second takes color,
    // because a colon follows it.
    FRules = {rule(u"^[^{}:;]+(?=\\{)"_s, name), rule(u"[-\\w]+(?=\\s*:)"_s, literal),
              rule(u"\"[^\"]*\"|'[^']*'"_s, value), rule(u"/\\*.*?\\*/"_s, comment)};
    break;
  case TTextLexer::None:
    FRules.clear();
    break;
  }
}

// Runs for one line at a time and carries no state to the next, so a rule matches only what begins
// and ends on the same line.
void TTextLexerHighlighter::highlightBlock(const QString& text)
{
  for (const TRule& each : FRules)
    for (auto matches = each.Pattern.globalMatch(text); matches.hasNext();) {
      const QRegularExpressionMatch match = matches.next();
      // A later format replaces an earlier one on the same characters. In {"id": "12"} the number
      // rule colours 12 first, the string rule then covers "12" with its quotes, and the key rule
      // recolours "id" last.
      setFormat(int(match.capturedStart()), int(match.capturedLength()), each.Format);
    }
}

TSideEditorPane::TSideEditorPane(QWidget* parent) : QWidget(parent)
{
  setObjectName(u"PanelEditor"_s);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Each change of the text starts the timer again, so a run of typing is written once, 100 ms
  // after its last change.
  FApplyTimer.setSingleShot(true);
  FApplyTimer.setInterval(100);
  connect(&FApplyTimer, &QTimer::timeout, this, &TSideEditorPane::FlushTextEdit);
  ChooseFileToLoad = [this] { return QFileDialog::getOpenFileName(window()); };
  ChooseFileToSave = [this](const QString& proposed) { return QFileDialog::getSaveFileName(window(), {}, proposed); };
  // Hidden on its own account, so showing the parent does not bring the pane up. isHidden is true
  // from here on, which keeps SetEditor from loading, and no editor is built yet.
  setVisible(false);
}

TSideEditorPane::~TSideEditorPane() = default;

// FHead doubles as the mark that the contents exist. BuildHead sets it first, so a second call
// returns at once.
void TSideEditorPane::BuildContents()
{
  if (FHead)
    return;
  BuildHead();
  BuildPages();
  auto* column = static_cast<QVBoxLayout*>(layout());
  column->addWidget(FHead);
  column->addWidget(FPages, 1);
  FTabs->SetTabVisible(aetColumnStat, false);
  FTabs->SetTabVisible(aetHistory, false);
  FTabs->SetTabIndex(aetText);
  // Connected after the starting tab is chosen, so that the choice above cannot reach
  // SetShowActiveEditor and show the pane. Tab numbers are editor kinds, which is why the cast
  // works.
  connect(FTabs, &TUnderlineTabControl::TabChanged, this, [this](int tab) {
    if (IsSideEditorKind(tab))
      SetShowActiveEditor(TAssistantEditorType(tab));
  });
}

// show() comes through here as well, so the contents exist before the pane first appears, whoever
// shows it.
void TSideEditorPane::setVisible(bool visible)
{
  if (visible)
    BuildContents();
  QWidget::setVisible(visible);
}

TUnderlineTabControl* TSideEditorPane::TabControl()
{
  BuildContents();
  return FTabs;
}

QWidget* TSideEditorPane::Head()
{
  BuildContents();
  return FHead;
}

QToolButton* TSideEditorPane::HideButton()
{
  BuildContents();
  return FHideButton;
}

QToolButton* TSideEditorPane::ExpandCollapseButton()
{
  BuildContents();
  return FExpandButton;
}

QPlainTextEdit* TSideEditorPane::TextEditor()
{
  BuildContents();
  return FText;
}

QMenu* TSideEditorPane::PopupRightClick()
{
  BuildContents();
  return FPopupRightClick;
}

void TSideEditorPane::BuildHead()
{
  FHead = new QWidget(this);
  FHead->setObjectName(u"PanelEditorTab"_s);
  auto* layout = new QHBoxLayout(FHead);
  layout->setContentsMargins(0, 0, 2, 0);
  layout->setSpacing(0);
  FTabs = new TUnderlineTabControl(FHead);
  for (int tab = 0; tab < SideEditorTabCount; ++tab)
    FTabs->AddTab(SideEditorTabText(tab));
  layout->addWidget(FTabs);
  layout->addStretch();
  const auto button = [this](const QString& hint, QStyle::StandardPixmap icon) {
    auto* made = new QToolButton(FHead);
    made->setAutoRaise(true);
    made->setFixedSize(24, 24);
    made->setToolTip(hint);
    made->setIcon(style()->standardIcon(icon));
    return made;
  };
  FExpandButton = button(u"Expand"_s, QStyle::SP_TitleBarMaxButton);
  FHideButton = button(u"Hide Panel"_s, QStyle::SP_TitleBarCloseButton);
  layout->addWidget(FExpandButton);
  layout->addWidget(FHideButton);
  connect(FExpandButton, &QToolButton::clicked, this, &TSideEditorPane::ToggleExpandCollapse);
  // The close button also takes the history and column statistics tabs off the strip; Escape calls
  // HideByUser alone and leaves them there.
  connect(FHideButton, &QToolButton::clicked, this, [this] {
    SetTabShown(aetHistory, false);
    SetTabShown(aetColumnStat, false);
    HideByUser();
  });
}

QPlainTextEdit* TSideEditorPane::MakeTextEditor(const QString& name)
{
  auto* editor = new QPlainTextEdit(FPages);
  editor->setObjectName(name);
  editor->setFrameShape(QFrame::NoFrame);
  editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  editor->installEventFilter(this);
  editor->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(editor, &QPlainTextEdit::customContextMenuRequested, this, [this, editor](const QPoint& at) {
    PopupRightClickPopup(editor);
    FPopupRightClick->popup(editor->viewport()->mapToGlobal(at));
  });
  // FLoading is set while LoadKind fills an editor, so that loaded text is not taken for typing
  // and written back. FEditedText remembers which of the two text editors the pending edit is in.
  connect(editor, &QPlainTextEdit::textChanged, this, [this, editor] {
    if (FLoading || !FDataset)
      return;
    FEditedText = editor;
    FApplyTimer.start();
  });
  return editor;
}

void TSideEditorPane::BuildPages()
{
  FPages = new TShowingPageStack(this);
  FText = MakeTextEditor(u"meEditor"_s);
  FHighlighter = new TTextLexerHighlighter(FText);
  // Has to follow the text editor and its highlighter, because building the menu ends in
  // SetEditorLexer, which uses both.
  BuildPopupRightClick();
  FPageOf[aetColumnStat] = new QWidget(FPages);
  FPageOf[aetColumnStat]->setObjectName(u"PanelColumnStat"_s);
  FPageOf[aetText] = FText;
  FPageOf[aetHistory] = new QWidget(FPages);
  FPageOf[aetHistory]->setObjectName(u"PanelHistory"_s);
  // Only the text, history and column statistics pages exist at this point; the empty places are
  // filled by ShownPage.
  for (QWidget* page : FPageOf)
    if (page)
      FPages->addWidget(page);
}

QWidget* TSideEditorPane::ShownPage(TAssistantEditorType kind)
{
  if (FPageOf[kind])
    return FPageOf[kind];
  // The JSON, hex, image and web editors are made the first time their kind shows: most panes
  // never show them, and the image editor's buttons load their pictures.
  if (kind == aetJson) {
    FJson = MakeTextEditor(u"JsonEditor"_s);
    FPageOf[kind] = FJson;
  } else if (kind == aetHex) {
    FHex = new THexView(FPages);
    FHex->setObjectName(u"hexEditor"_s);
    connect(FHex, &THexView::Changed, this, &TSideEditorPane::HexEdited);
    FPageOf[kind] = FHex;
  } else if (kind == aetImage) {
    FImage = new TImageSideEditor(FPages);
    connect(FImage, &TImageSideEditor::LoadRequested, this, &TSideEditorPane::LoadFile);
    connect(FImage, &TImageSideEditor::SaveRequested, this, &TSideEditorPane::SaveFile);
    connect(FImage, &TImageSideEditor::ClearRequested, this, &TSideEditorPane::ClearCell);
    FPageOf[kind] = FImage;
  } else if (kind == aetWeb) {
    FWeb = new TWebPreview(FPages);
    FPageOf[kind] = FWeb;
  }
  FPages->addWidget(FPageOf[kind]);
  return FPageOf[kind];
}

// Null for an editor whose kind has not been shown yet: asking for a page does not make it,
// ShownPage does.
QWidget* TSideEditorPane::Page(TAssistantEditorType kind)
{
  BuildContents();
  return kind < SideEditorTabCount ? FPageOf[kind] : nullptr;
}

void TSideEditorPane::SetDataset(TCCDataset* dataset)
{
  // The timer is stopped, not flushed, and the cell becomes -1, -1, so text still waiting cannot
  // land in the new dataset. SetCurrentCell has to name a cell before one is shown.
  FApplyTimer.stop();
  FDataset = dataset;
  FColumn = -1;
  FRow = -1;
  SetEditor(true);
}

void TSideEditorPane::SetCurrentCell(int column, int64_t row)
{
  // The flush comes before the cell changes; the other way round, text typed for the old cell
  // would be written into the new one.
  FlushTextEdit();
  FColumn = column;
  FRow = row;
  SetEditor(false);
}

void TSideEditorPane::SetValueSource(std::optional<TValueSource> source)
{
  FlushTextEdit();
  FSource = std::move(source);
  // Forced, because the column and row may be the same as before while the value now comes from
  // elsewhere.
  SetEditor(true);
}

bool TSideEditorPane::HasCell() const
{
  // A value source stands for a cell by itself and goes before the dataset in reading and writing.
  // Without one, the column and row must lie inside an active dataset, so the starting -1 fails.
  if (FSource)
    return true;
  return FDataset && FDataset->Active() && FColumn >= 0 && FColumn < FDataset->FieldCount() && FRow >= 0 &&
         FRow < FDataset->RecordCount();
}

bool TSideEditorPane::CellReadOnly() const
{
  if (FSource)
    return FSource->ReadOnly();
  return !HasCell() || !FDataset->CellIsEditable(FColumn, FRow);
}

// Returns the reason for a refusal, empty when written; a source gives no reason. Without a source
// the dataset is used unchecked, so callers first make sure that there is a cell.
QString TSideEditorPane::WriteBytes(const QByteArray& bytes)
{
  if (!FSource)
    return FDataset->SetRecordInfoData(FColumn, FRow, bytes);
  FSource->Write(bytes);
  return {};
}

QByteArray TSideEditorPane::CellBytes() const
{
  if (FSource)
    return FSource->Bytes();
  if (!HasCell())
    return {};
  const int64_t size = FDataset->GetRecordInfoDataSize(FColumn, FRow);
  return size > 0 ? FDataset->ReadRecordInfoData(FColumn, FRow, 0, size) : QByteArray();
}

// A NULL cell and a missing one both give empty text. A source's bytes are read as UTF-8, the
// encoding in which FlushTextEdit writes them back.
QString TSideEditorPane::CellText() const
{
  if (FSource)
    return QString::fromUtf8(FSource->Bytes());
  if (!HasCell() || FDataset->CellIsNull(FColumn, FRow))
    return {};
  return FDataset->StringData(FColumn, FRow);
}

void TSideEditorPane::SetEditor(bool compulsory)
{
  if (!FDataset)
    return;
  // The same cell again leaves the loaded marks alone, so an editor that already shows it keeps
  // its text and caret. Without a dataset nothing loads, even when a source is set.
  if (compulsory || FRow != FOldRow || FColumn != FOldColumn) {
    FLoaded.fill(false);
    FOldRow = FRow;
    FOldColumn = FColumn;
  }
  // A hidden pane reads no value while the user moves through the grid; the cleared marks make the
  // next SetShowActiveEditor load it.
  if (isHidden())
    return;
  LoadKind(FShown);
}

// Expects the editor of the kind to exist, which SetShowActiveEditor ensures by calling ShownPage
// before it sets FShown. Kinds without a value to show, such as the history, fall to the default
// and load nothing.
void TSideEditorPane::LoadKind(TAssistantEditorType kind)
{
  // True once per value and editor: going from text to hex and back reads the cell once for each,
  // and the second visit to the text finds it loaded.
  const auto once = [this](TLoaded loaded) {
    if (FLoaded[loaded])
      return false;
    FLoaded[loaded] = true;
    return true;
  };
  FLoading = true;
  switch (kind) {
  case aetText:
    if (once(ldText)) {
      LoadText(FText, CellText());
      // Comes after the text is in the editor, because automatic detection reads it from there.
      SetEditorLexer();
    }
    break;
  case aetJson:
    if (once(ldJson))
      LoadText(FJson, JsonBeautify(CellText()));
    break;
  case aetHex:
    if (once(ldHex)) {
      FHex->SetBytes(CellBytes());
      FHex->SetReadOnly(CellReadOnly());
    }
    break;
  case aetImage:
    if (once(ldImage))
      FImage->SetBytes(CellBytes());
    break;
  case aetWeb:
    if (once(ldWeb))
      FWeb->SetBytes(CellBytes());
    break;
  default:
    break;
  }
  FLoading = false;
}

void TSideEditorPane::LoadText(QPlainTextEdit* editor, const QString& text)
{
  // A pending write of this editor would otherwise fire after its text was replaced. The modified
  // mark cleared below makes a later flush find nothing to write.
  if (FEditedText == editor)
    FApplyTimer.stop();
  editor->setPlainText(text);
  editor->document()->clearUndoRedoStacks();
  editor->document()->setModified(false);
  editor->setReadOnly(CellReadOnly());
}

void TSideEditorPane::SetShowActiveEditor(TAssistantEditorType kind)
{
  if (kind != aetNone && !IsSideEditorKind(kind))
    return;
  if (kind == aetNone) {
    // Flushed while the cell is still the edited one. FActiveEditorType is left as it is, so
    // FocusActiveEditor can bring the same editor back.
    FlushTextEdit();
    FShown = aetNone;
    setVisible(false);
  } else {
    BuildContents();
    FPages->setCurrentWidget(ShownPage(kind));
    FShown = kind;
    setVisible(true);
    // The editors are sized before they load: a picture's mode depends on the room it has.
    if (QWidget* parent = parentWidget(); parent && parent->layout())
      parent->layout()->activate();
    layout()->activate();
    FActiveEditorType = kind;
    emit AssistantEditorChanged(kind);
    // Loads last, once the pane is shown and laid out; not forced, so an editor that already holds
    // this value is left as it is.
    SetEditor(false);
  }
  SyncSidePaneTabs();
}

bool TSideEditorPane::IsShowing(TAssistantEditorType kind) const
{
  // isHidden tells only whether the pane itself was hidden, so it counts as showing even while its
  // window is not on screen. FShown drops to aetNone on hiding, while FActiveEditorType keeps the
  // last kind.
  return !isHidden() && FShown == kind && FActiveEditorType == kind;
}

void TSideEditorPane::SetTabShown(TAssistantEditorType kind, bool shown)
{
  if (!IsSideEditorKind(kind))
    return;
  BuildContents();
  FTabs->SetTabVisible(kind, shown);
  SyncSidePaneTabs();
}

bool TSideEditorPane::TabShown(TAssistantEditorType kind) const
{
  if (!IsSideEditorKind(kind))
    return false;
  // Before the strip is made, the tabs stand as it starts: all but the owners' two.
  return FTabs ? FTabs->TabVisible(kind) : kind != aetColumnStat && kind != aetHistory;
}

void TSideEditorPane::SyncSidePaneTabs()
{
  if (!FHead)
    return;
  bool anyTab = false;
  for (const TAssistantEditorType kind : SyncOrder)
    anyTab = anyTab || FTabs->TabVisible(kind);
  // With no tab left the whole head goes, its two buttons included; the page below stays.
  FHead->setVisible(anyTab);
  for (const TAssistantEditorType kind : SyncOrder)
    if (IsShowing(kind)) {
      FTabs->SetTabIndex(kind);
      break;
    }
}

// The pane does not resize itself: it works out the height and leaves it to whoever receives the
// signal to apply it.
void TSideEditorPane::ToggleExpandCollapse()
{
  if (const QWidget* parent = parentWidget())
    emit HeightRequested(ToggleSidePaneHeight(FRatios, height(), parent->height()));
}

void TSideEditorPane::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  UpdateExpandButton();
}

void TSideEditorPane::UpdateExpandButton()
{
  if (!FExpandButton)
    return;
  const QWidget* parent = parentWidget();
  const bool collapse = parent && SidePaneOffersCollapse(height(), parent->height());
  const QString hint = collapse ? u"Collapse"_s : u"Expand"_s;
  // The hint is also the state that ShowHeadIcons reads, so the word "Collapse" has to stay the
  // same in both places. Most resizes do not change it and end here.
  if (FExpandButton->toolTip() == hint)
    return;
  FExpandButton->setToolTip(hint);
  ShowHeadIcons();
}

void TSideEditorPane::ShowHeadIcons()
{
  const bool collapse = FExpandButton->toolTip() == u"Collapse"_s;
  FExpandButton->setIcon(style()->standardIcon(collapse ? QStyle::SP_TitleBarNormalButton
                                                        : QStyle::SP_TitleBarMaxButton));
  FHideButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
}

void TSideEditorPane::changeEvent(QEvent* event)
{
  // A theme switched later draws the head's buttons in its colours.
  if (event->type() == QEvent::StyleChange && FExpandButton)
    ShowHeadIcons();
  QWidget::changeEvent(event);
}

// The Hidden signal is for hiding by the user alone; a caller of SetShowActiveEditor(aetNone) does
// not set it off.
void TSideEditorPane::HideByUser()
{
  SetShowActiveEditor(aetNone);
  emit Hidden();
}

bool TSideEditorPane::eventFilter(QObject* watched, QEvent* event)
{
  if (watched != FText && watched != FJson)
    return QWidget::eventFilter(watched, event);
  // Leaving the editor writes at once, without waiting for the timer; the event then goes on to
  // its usual handling.
  if (event->type() == QEvent::FocusOut)
    FlushTextEdit();
  if (event->type() != QEvent::KeyPress)
    return QWidget::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  // Escape does not discard the typing, since hiding flushes it first. The key is consumed here,
  // so nothing further up acts on it.
  if (key->key() == Qt::Key_Escape) {
    HideByUser();
    return true;
  }
  // The modifiers must be Ctrl exactly, apart from the keypad flag; Ctrl+Shift+C goes on to the
  // editor.
  if (key->key() == Qt::Key_C && modifiers == Qt::ControlModifier && FDataset) {
    CopyEditorSelection();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TSideEditorPane::CopyEditorSelection()
{
  const QPlainTextEdit* editor = IsShowing(aetJson) ? FJson : FText;
  if (!editor)
    return;
  // The editor parts lines with the paragraph separator; the copy carries line feeds.
  const QString text = editor->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
  // With nothing selected the clipboard keeps what it had.
  if (text.isEmpty())
    return;
  auto* mime = new QMimeData;
  // The selection goes out twice: as a grid block of one line with one value, and as plain text
  // for other programs. The clipboard takes over the mime object.
  mime->setData(GridCopyMimeType, GridCopyBlock({TGridCopyLine{text}}));
  mime->setText(text);
  QApplication::clipboard()->setMimeData(mime);
}

void TSideEditorPane::FocusActiveEditor()
{
  SetShowActiveEditor(IsSideEditorKind(FActiveEditorType) ? FActiveEditorType : aetText);
  if (QWidget* page = Page(FActiveEditorType))
    page->setFocus();
}

void TSideEditorPane::FlushTextEdit()
{
  if (!FApplyTimer.isActive() && !FEditedText)
    return;
  FApplyTimer.stop();
  QPlainTextEdit* editor = FEditedText;
  // Cleared before the write, so that a second call arriving during it, from a focus change or a
  // listener, finds nothing to do.
  FEditedText = nullptr;
  // Text that was typed and then undone back to the loaded state is no longer modified, so it is
  // not written.
  if (!editor || !HasCell() || !editor->document()->isModified())
    return;
  const QString refused = FSource ? WriteBytes(editor->toPlainText().toUtf8())
                                  : FDataset->SetCellText(FColumn, FRow, editor->toPlainText());
  // A refused text stays in the editor, still marked modified; it is tried again after the next
  // change, not by a further flush.
  if (!refused.isEmpty()) {
    QApplication::beep();
    return;
  }
  editor->document()->setModified(false);
  Written(editor == FJson ? ldJson : ldText);
}

// Hex edits are written at once, with no timer, so no hex edit is pending when the cell changes.
void TSideEditorPane::HexEdited()
{
  if (FLoading || !HasCell())
    return;
  if (!WriteBytes(FHex->Bytes()).isEmpty()) {
    QApplication::beep();
    return;
  }
  Written(ldHex);
}

void TSideEditorPane::Written(TLoaded keep)
{
  // Only the editor that made the change stays loaded, so its caret does not jump. After an edit
  // in the text, opening the JSON page reads the cell again. The marks are set before the signals,
  // so a listener that selects the same cell again reloads nothing here.
  FLoaded.fill(false);
  FLoaded[keep] = true;
  // A source is not a cell of the dataset, so there is no cell change to announce.
  if (FSource)
    return;
  emit FDataset->CellChanged(FColumn, FRow);
  emit CellWritten(FColumn, FRow);
}

void TSideEditorPane::LoadFile()
{
  // This is also true when there is no cell, so it covers both cases.
  if (CellReadOnly())
    return;
  const QString name = ChooseFileToLoad();
  if (name.isEmpty())
    return;
  const QFileInfo info(name);
  // The size is checked before the file is opened, so a file over the limit is never read into
  // memory.
  if (info.size() > SideEditorMaxLoadBytes) {
    WShowWarning(FileTooLargeMessage(name, info.size()));
    return;
  }
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) {
    WShowWarning(u"The file \"%1\" could not be read: %2"_s.arg(info.fileName(), file.errorString()));
    return;
  }
  const QByteArray bytes = file.readAll();
  if (const QString refused = WriteBytes(bytes); !refused.isEmpty()) {
    WShowWarning(refused);
    return;
  }
  FImage->SetBytes(bytes);
  Written(ldImage);
}

void TSideEditorPane::SaveFile()
{
  // Saving needs a cell but not an editable one, so the value of a read-only cell can be saved
  // too.
  if (!HasCell())
    return;
  const QString name = ChooseFileToSave(QString());
  if (name.isEmpty())
    return;
  // QSaveFile writes beside the target and replaces it only in commit, so a failed write leaves an
  // existing file as it was.
  QSaveFile file(name);
  if (!file.open(QIODevice::WriteOnly) || file.write(CellBytes()) < 0 || !file.commit())
    WShowWarning(u"The file \"%1\" could not be written: %2"_s.arg(QFileInfo(name).fileName(), file.errorString()));
}

void TSideEditorPane::ClearCell()
{
  if (CellReadOnly())
    return;
  // A source has no NULL and gets zero bytes instead; a dataset cell becomes NULL, which is not
  // the same as an empty value.
  if (const QString refused = FSource ? WriteBytes({}) : FDataset->SetCellNull(FColumn, FRow);
      !refused.isEmpty()) {
    WShowWarning(refused);
    return;
  }
  FImage->SetBytes({});
  // Set after SetBytes, so that this text is the one left standing.
  FImage->SizeLabel()->setText(u"Size : 0 Bytes"_s);
  Written(ldImage);
}

void TSideEditorPane::BuildPopupRightClick()
{
  FPopupRightClick = new QMenu(this);
  FPopupRightClick->setObjectName(u"PopupRightClick"_s);
  // One menu serves both text editors, so each action asks MenuEditor at the moment of the click
  // instead of holding on to an editor.
  FPopupRightClick->addAction(u"Undo"_s, this, [this] { MenuEditor()->undo(); });
  FPopupRightClick->addSeparator();
  FPopupRightClick->addAction(u"Cut"_s, this, [this] { MenuEditor()->cut(); });
  FPopupRightClick->addAction(u"Copy"_s, this, [this] {
    if (FDataset)
      CopyEditorSelection();
    else
      MenuEditor()->copy();
  });
  FPopupRightClick->addAction(u"Paste"_s, this, [this] { MenuEditor()->paste(); });
  FPopupRightClick->addSeparator();
  FPopupRightClick->addAction(u"Select All"_s, this, [this] { MenuEditor()->selectAll(); });
  FPopupRightClick->addSeparator();
  QMenu* language = FPopupRightClick->addMenu(u"Language"_s);
  FLanguageAction = language->menuAction();
  FLexerAutoAction = language->addAction(u"Auto Detect"_s, this, [this] {
    FAutoLexer = !FAutoLexer;
    SetEditorLexer();
  });
  FLexerAutoAction->setCheckable(true);
  language->addSeparator();
  // JSON has to stay first, because PopupRightClickPopup renames the first entry to MongoDB for a
  // collection.
  const std::pair<TTextLexer, QString> lexers[] = {{TTextLexer::JSON, u"JSON"_s},
                                                   {TTextLexer::HTML, u"HTML"_s},
                                                   {TTextLexer::XML, u"XML"_s},
                                                   {TTextLexer::CSS, u"CSS"_s},
                                                   {TTextLexer::None, u"Text"_s}};
  for (const auto& [lexer, caption] : lexers) {
    QAction* action = language->addAction(caption, this, [this, lexer] { ChooseLexer(lexer); });
    action->setCheckable(true);
    FLexerActions.append({lexer, action});
  }
  FBeautifyAction = FPopupRightClick->addAction(u"Beautify"_s, this, &TSideEditorPane::BeautifyJson);
  SetEditorLexer();
}

QPlainTextEdit* TSideEditorPane::MenuEditor() const { return IsShowing(aetJson) && FJson ? FJson : FText; }

TTextLexer TSideEditorPane::Lexer() const { return FHighlighter ? FHighlighter->Lexer() : TTextLexer::None; }

// The language choice belongs to the plain text editor, whose highlighter it drives, and Beautify
// to the JSON editor.
void TSideEditorPane::PopupRightClickPopup(QPlainTextEdit* editor)
{
  const bool text = editor == FText;
  FLanguageAction->setVisible(text);
  FBeautifyAction->setVisible(!text);
  const bool collection = FDataset && FDataset->ConnType() == ccMONGODB;
  FLexerActions.front().second->setText(collection ? u"MongoDB"_s : u"JSON"_s);
}

// A choice by hand turns automatic detection off and holds for the cells that follow, until Auto
// Detect is ticked again.
void TSideEditorPane::ChooseLexer(TTextLexer lexer)
{
  FAutoLexer = false;
  FLexer = lexer;
  SetEditorLexer();
}

void TSideEditorPane::SetEditorLexer()
{
  const bool collection = FDataset && FDataset->ConnType() == ccMONGODB;
  TTextLexer lexer = FAutoLexer ? DetectTextLexer(FText->toPlainText(), collection) : FLexer;
  // The JSON item stands for a collection's documents where the values are documents.
  if (!FAutoLexer && lexer == TTextLexer::JSON && collection)
    lexer = TTextLexer::MongoDB;
  FHighlighter->SetLexer(lexer);
  FLexerAutoAction->setChecked(FAutoLexer);
  // MongoDB has no entry of its own, so the JSON one is ticked for it. Choosing JSON on a
  // collection sets the MongoDB colours and still ticks that entry.
  for (const auto& [item, action] : FLexerActions)
    action->setChecked(item == lexer || (item == TTextLexer::JSON && lexer == TTextLexer::MongoDB));
}

void TSideEditorPane::BeautifyJson()
{
  if (!FJson)
    return;
  const QString laidOut = JsonBeautify(FJson->toPlainText());
  // Text already laid out is left alone, so it gains no empty undo step and causes no write.
  if (laidOut == FJson->toPlainText())
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // One step of the editor's undo, written into the cell as typing would be; a cell that takes no
  // value keeps it, the text only laid out.
  const QScopedValueRollback loading(FLoading, FLoading || CellReadOnly());
  // A cursor edits the document directly, which works in a read-only editor too, and insertText
  // replaces what the cursor has selected, here the whole text.
  QTextCursor all(FJson->document());
  all.select(QTextCursor::Document);
  all.insertText(laidOut);
  QApplication::restoreOverrideCursor();
}
