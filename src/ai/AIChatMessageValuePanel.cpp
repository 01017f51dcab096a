/*
 * Shows one value of a message, a code block or a text, in an editor or text edit that is put up
 * while the value is needed on screen. The setters mostly record what changed; SetupControls
 * measures the value, sets the rectangles and the panel's size, and then has UpdateValueControl
 * and UpdateButtons bring the controls in line with FNeedShow. FNeedUpdate carries the news of a
 * changed text, font or colour from the setters and the layout to the control. Search marks live
 * in the controls, so FindText puts one up before it searches.
 */
#include "ai/AIChatMessageValuePanel.h"

#include "ai/AIChatRoutines.h"
#include "ai/MarkdownText.h"
#include "core/DeverirOptions.h"
#include "core/FormRoutines.h"
#include "editor/EEMemo.h"
#include "editor/EditorSetup.h"
#include "engine/CCDeverir.h"
#include "theme/ThemePalette.h"
#include "theme/ThemePictureBinding.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QEnterEvent>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QToolButton>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A higher block or text is cut at these heights and scrolls inside its own control.
constexpr int CodeMaxHeight = 480;
constexpr int TextMaxHeight = 8000;
constexpr int MinCodeWidth = 160;
constexpr int ButtonWidth = 23;
constexpr int ButtonHeight = 22;

QColor Themed(TThemeColor role) { return ThemeQColor(role); }

// Round half to even, as the chat's font sizes are rounded.
qreal ZoomedSize(qreal size, int zoom)
{
  const qreal scaled = size * zoom / 100.0;
  // The test finds values lying on a whole or a half, which nearbyint rounds to even: size 10 at
  // zoom 125 is 12.5 and gives 12, size 9 at zoom 150 is 13.5 and gives 14. Anything else takes
  // the nearest whole: 11 at 115 is 12.65 and gives 13.
  return std::nearbyint(scaled * 2) / 2 == scaled ? std::nearbyint(scaled) : std::round(scaled);
}

} // namespace

TAIAssistantChatMessageValuePanel::TAIAssistantChatMessageValuePanel(QWidget* parent) : QWidget(parent)
{
  // Qt does not clear the background of such a widget, so paintEvent has to fill the whole of it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  FCodeBlockButtons = NewNamedPanel(this, u"plCodeBlockButtons"_s);
  FCodeBlockButtons->setAutoFillBackground(true);
  FCodeBlockButtons->hide();
}

TAIAssistantChatMessageValuePanel::~TAIAssistantChatMessageValuePanel()
{
  // While the application closes nothing goes back to the pool; what is still a child of this
  // panel is deleted with it.
  if (QCoreApplication::closingDown())
    return;
  // Handed back here, before the base class deletes its children and the pooled controls with
  // them.
  ReleaseValueControl();
  ReleasePooledChatButton(FCopyButton);
  ReleasePooledChatButton(FCopyToNewQueryButton);
  ReleasePooledChatButton(FNewModelWorkspaceButton);
  ReleasePooledChatButton(FMoreButton);
  ReleasePooledChatButton(FRetryButton);
}

void TAIAssistantChatMessageValuePanel::SetMessageValue(const TAIChatValue& value)
{
  // An equal value keeps the measured size and the parser's verdict, which matters for the values
  // of an arriving answer that no longer change.
  if (value == FValue)
    return;
  FValue = value;
  FNeedUpdate = true;
  FContainsCreateSQL.reset();
}

bool TAIAssistantChatMessageValuePanel::CodeBlockContainsCreateSQL()
{
  if (!FContainsCreateSQL) {
    // The parser is asked once per value: the buttons come back each time the mouse does.
    const TCCConnType connType = ObtainCodeBlockConnType(FValue.Meta);
    // An unknown language or an engine not loaded counts as no, and that is kept until the value
    // changes.
    FContainsCreateSQL = connType != ccUnknown && CCDeverir && CCDeverir->qp2ContainCreateSQL(connType, FValue.Text);
  }
  return *FContainsCreateSQL;
}

void TAIAssistantChatMessageValuePanel::SetRetryEnabled(bool enabled)
{
  FRetryEnabled = enabled;
  // A button made later takes the state from FRetryEnabled in UpdateButtons.
  if (FRetryButton)
    FRetryButton->setEnabled(enabled);
}

bool TAIAssistantChatMessageValuePanel::IsMarkdown() const
{
  // Requests, errors and notes show their marks as typed, even where they look like Markdown.
  return FMessageType == AIAssistantChatMessageTypeResponse && TMarkdownHelper::TextIsMarkdown(FValue.Text);
}

QFont TAIAssistantChatMessageValuePanel::ChatFont() const
{
  QFont font = DeverirOptions.DefaultFont.family().isEmpty() ? QApplication::font() : DeverirOptions.DefaultFont;
  // A font sized in pixels reports a point size of -1 and is left unzoomed.
  if (FZoom != 100 && font.pointSizeF() > 0)
    font.setPointSizeF(ZoomedSize(font.pointSizeF(), FZoom));
  return font;
}

void TAIAssistantChatMessageValuePanel::SetupControls(bool fitSize, bool forceUpdate)
{
  const QFont font = ChatFont();
  // FOldFontSize is the size at which the control was last filled, so a changed zoom or default
  // font leads to a new fill.
  if (font.pointSizeF() != FOldFontSize || forceUpdate)
    FNeedUpdate = true;
  setFont(font);
  // Emptied for each layout because an empty rectangle has a meaning: no FMetaRect tells
  // paintEvent there is no header strip, and no FRetryRect takes no width from the text.
  FMetaRect = FMemoRect = FRetryRect = FValueRect = QRect();
  if (IsCodeBlock())
    LayoutCodeBlock(fitSize);
  else if (FValue.Type == AIAssistantChatMessageValueTypePlainText)
    LayoutText(fitSize);
  // Cleared last, as the layouts reach UpdateValueControl, which reads it to decide on a new fill.
  FNeedUpdate = false;
}

// Stacks a header strip for the language over the code and takes the panel's size from both. With
// fitSize the width shrinks to the code, else it keeps to the panel's present width, 160 at the
// least.
void TAIAssistantChatMessageValuePanel::LayoutCodeBlock(bool fitSize)
{
  const bool request = FMessageType == AIAssistantChatMessageTypeRequest;
  if (request || FMessageType == AIAssistantChatMessageTypeResponse) {
    FPanelColor = Themed(request ? TThemeColor::ChatRequestBlockBack : TThemeColor::ChatResponseBlockBack);
    FMetaBackground = Themed(request ? TThemeColor::ChatRequestBlockHeader : TThemeColor::ChatResponseBlockHeader);
    FMetaFontColor = Themed(TThemeColor::ChatBlockLanguage);
  }
  SetPanelColor(FCodeBlockButtons, QColorToColorRef(FMetaBackground));
  QFont font = this->font();
  // The size stays the zoomed one of the chat font; the family alone comes from the editor's
  // options.
  font.setFamily(DeverirOptions.EditorFont.family().isEmpty() ? u"monospace"_s : DeverirOptions.EditorFont.family());
  setFont(font);
  const int width = std::max(this->width(), MinCodeWidth);
  FMetaRect = QRect(0, 0, width, QFontMetrics(font).boundingRect(u"Wp"_s).height() + 8);
  QFont measureFont = font;
  // Measured a point larger than shown, so that the estimate of the wrapped lines errs towards
  // more room.
  measureFont.setPointSizeF(font.pointSizeF() + 1);
  const QFontMetrics metrics(measureFont);
  const int available = std::max(width - 8 - 20, 1);
  const QRect measured =
    metrics.boundingRect(QRect(0, 0, available, 100000), Qt::TextWordWrap | Qt::TextWrapAnywhere, FValue.Text);
  int memoWidth = width - 8;
  // At width 500 the limit is 492: code measured 300 wide gets 320, and code 100 wide gets the
  // minimum of 160.
  if (fitSize)
    memoWidth = std::min(std::max(measured.width() + 20, MinCodeWidth), width - 8);
  // An empty block still gets the height of one line; code measured 600 high gets 480.
  const int memoHeight = std::min(std::max(measured.height(), metrics.lineSpacing()) + 8, CodeMaxHeight);
  FMemoRect = QRect(8, FMetaRect.bottom() + 1 + 6, memoWidth, memoHeight);
  FValueRect = QRect(0, 0, FMemoRect.right() + 1, FMemoRect.bottom() + 1 + 6);
  // The strip was made for the full width and is cut to the fitted one here, since UpdateButtons
  // lines the buttons up with its right edge.
  FMetaRect.setWidth(FValueRect.width());
  resize(FValueRect.size());
  UpdateValueControl();
  UpdateButtons();
}

// Errors and notes set no code colours because IsMarkdown holds for answers alone. An unlisted
// type keeps the colours of the layout before.
void TAIAssistantChatMessageValuePanel::TextColours()
{
  FIndent = 0;
  switch (FMessageType) {
  case AIAssistantChatMessageTypeError:
    FPanelColor = Themed(TThemeColor::ChatResponseBack);
    FFontColor = Themed(TThemeColor::ChatErrorText);
    break;
  case AIAssistantChatMessageTypeRequest:
    FPanelColor = Themed(FConfigMissing ? TThemeColor::ChatRequestGreyBack : TThemeColor::ChatRequestBack);
    FFontColor = Themed(FConfigMissing ? TThemeColor::ChatRequestGreyText : TThemeColor::ChatRequestText);
    FCodeBackground = Themed(FConfigMissing ? TThemeColor::ChatRequestGreyCodeBack : TThemeColor::ChatRequestCodeBack);
    FCodeColor = FFontColor;
    break;
  case AIAssistantChatMessageTypeResponse:
    FPanelColor = Themed(TThemeColor::ChatResponseBack);
    FFontColor = Themed(TThemeColor::ChatResponseText);
    FCodeBackground = Themed(TThemeColor::ChatResponseCodeBack);
    FCodeColor = Themed(TThemeColor::ChatResponseCodeText);
    break;
  case AIAssistantChatMessageTypeSystemMessage:
    FPanelColor = Themed(TThemeColor::ChatSystemBack);
    FFontColor = Themed(TThemeColor::ChatSystemText);
    FIndent = 20;
    break;
  default:
    break;
  }
}

void TAIAssistantChatMessageValuePanel::LayoutText(bool fitSize)
{
  const QColor oldColor = FPanelColor;
  TextColours();
  // The colours are written into the document's formats, so a new theme or a configuration gone
  // missing needs the text filled in again even if it reads the same.
  if (FPanelColor != oldColor || !FRichEdit)
    FNeedUpdate = true;
  // For now this just reserves the button's width: an error at width 400 has 377 left for its
  // text. The place follows once the text is measured.
  if (FMessageType == AIAssistantChatMessageTypeError)
    FRetryRect = QRect(0, 0, ButtonWidth, ButtonHeight);
  const int available = std::max(width() - FRetryRect.width() - FIndent, 20);
  // An error is fitted so that its button stands right after the text and not at the far edge.
  const bool fit = fitSize || FMessageType == AIAssistantChatMessageTypeError;
  // Laying out a long text is slow, so the last result is kept and used again while text, type,
  // width, font and fit are the same.
  if (FTextMeasure.Text != FValue.Text || FTextMeasure.Type != FMessageType || FTextMeasure.Available != available ||
      FTextMeasure.Font != font() || FTextMeasure.Fit != fit) {
    auto document = std::make_unique<TChatTextDocument>();
    document->setUndoRedoEnabled(false);
    FillTextDocument(*document);
    document->setTextWidth(available);
    int memoWidth = available;
    if (fit) {
      // With 500 available and an ideal width of 211.4 the text gets 213. The document is laid out
      // again at that width, as a note's centred lines depend on it.
      const int ideal = int(std::ceil(document->idealWidth())) + 1;
      if (ideal < available) {
        memoWidth = ideal;
        document->setTextWidth(memoWidth);
      }
    }
    FTextMeasure = {FValue.Text, FMessageType, available, font(), fit, memoWidth,
                    int(std::ceil(document->size().height()))};
    FMeasuredDocument = std::move(document);
  } else if (FNeedUpdate) {
    // The size still holds, but a document left from that measuring may carry old colours. Without
    // it ShowTextEditor fills the edit's own document afresh.
    FMeasuredDocument.reset();
  }
  const int memoWidth = FTextMeasure.Width;
  const int measured = std::min(FTextMeasure.Height, TextMaxHeight);
  // An error of one short line is raised to the button's 22 pixels.
  FMemoRect = QRect(FIndent, 0, memoWidth, std::max(measured, FRetryRect.height()));
  if (!FRetryRect.isEmpty())
    FRetryRect = QRect(FMemoRect.right() + 1, FMemoRect.top(), ButtonWidth, FMemoRect.height());
  FValueRect = QRect(0, 0, std::max(FMemoRect.right(), FRetryRect.isEmpty() ? 0 : FRetryRect.right()) + 1,
                     FMemoRect.height());
  // Resized before UpdateButtons, which tests the mouse against the panel's new rectangle.
  resize(FValueRect.size());
  UpdateValueControl();
  UpdateButtons();
}

// Serves both the measuring and the edit itself; filling them in different ways would give a text
// that does not fit the room measured for it.
void TAIAssistantChatMessageValuePanel::FillTextDocument(QTextDocument& document) const
{
  if (IsMarkdown()) {
    QFont codeFont = font();
    codeFont.setFamily(DeverirOptions.EditorFont.family().isEmpty() ? u"monospace"_s
                                                                      : DeverirOptions.EditorFont.family());
    TMarkdownHelper::FillDocument(document, FValue.Text, {font(), FFontColor, codeFont, FCodeColor, FCodeBackground});
  } else {
    TMarkdownHelper::FillPlainDocument(document, FValue.Text, font(), FFontColor);
  }
  if (FMessageType == AIAssistantChatMessageTypeSystemMessage) {
    QTextCursor cursor(&document);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // Merging, unlike setting, leaves the other properties of the format as the fill made them.
    cursor.mergeBlockFormat(centred);
    // A note that leads to another chat looks like a link.
    if (FLeadsAway) {
      QTextCharFormat link;
      link.setFontUnderline(true);
      cursor.mergeCharFormat(link);
    }
  }
}

// Gives the control now in use. A code editor outlives its release with its holder hidden, so
// having one is not enough.
QWidget* TAIAssistantChatMessageValuePanel::ValueControl() const
{
  if (FRichEdit)
    return FRichEdit.data();
  if (FEditor && FEditorHolder && !FEditorHolder->isHidden())
    return FEditor;
  return nullptr;
}

void TAIAssistantChatMessageValuePanel::SetNeedShow(bool value)
{
  // Releasing the control would take the keyboard focus from the user, or drop the match from
  // which the next search step starts, so such a panel stays shown.
  if (value == FNeedShow || (!value && HoldsFocusOrMatch()))
    return;
  FNeedShow = value;
  UpdateValueControl();
  UpdateButtons();
}

bool TAIAssistantChatMessageValuePanel::HoldsFocusOrMatch() const
{
  QWidget* control = ValueControl();
  if (!control)
    return false;
  // A code editor's focus may sit in a widget inside it, hence the look at its descendants.
  const bool focused = control->hasFocus() || control->isAncestorOf(QApplication::focusWidget());
  return focused || !FFindTextSelected.isEmpty();
}

void TAIAssistantChatMessageValuePanel::UpdateValueControl()
{
  if (!FNeedShow) {
    ReleaseValueControl();
    return;
  }
  if (IsCodeBlock())
    ShowCodeBlockEditor();
  else if (FValue.Type == AIAssistantChatMessageValueTypePlainText)
    ShowTextEditor();
  else
    ReleaseValueControl();
}

void TAIAssistantChatMessageValuePanel::ShowCodeBlockEditor()
{
  // Made at the first showing and kept from then on: ReleaseValueControl hides the holder, and a
  // later showing brings the same editor back.
  const bool created = !FEditor;
  if (created) {
    FEditorHolder = NewNamedPanel(this, u"meValueHolder"_s);
    FEditor = AIAssistantChatControlPool().AcquireEEMemo();
    FEditor->setObjectName(u"meValue"_s);
    FEditor->InitEditor(FEditorHolder);
    ApplyEditorOptions(FEditor, ccUnknown);
    // This and the settings below come after ApplyEditorOptions, so that a block in the chat keeps
    // them whatever the user chose for the editor.
    FEditor->SetReadOnly(true);
    FEditor->SetShowLineNumber(false);
    FEditor->SetUseFolding(false);
    FEditor->SetUseBraceHighlight(false);
    FEditor->SetUseMultipleSelection(false);
    FEditor->SetUseSyntaxHighlight(true);
    FEditor->SetWordWrap(true);
    FEditor->setFocusPolicy(Qt::ClickFocus);
    FEditor->EditorWidget()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FEditor->EditorWidget(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ShowValueMenu(FEditor->EditorWidget()->mapToGlobal(at)); });
    // Presses inside the editor do not reach this panel's mousePressEvent; the filter turns them
    // into Entered.
    FEditor->EditorWidget()->installEventFilter(this);
  }
  // The editor's syntax colours follow the theme; its background is the block's.
  FEditor->ApplyThemeColors();
  FEditor->SetBackgroundColor(FPanelColor);
  FEditor->SetFontSize(int(std::round(font().pointSizeF())));
  if (created || FNeedUpdate) {
    FOldFontSize = ChatFont().pointSizeF();
    FEditor->SetReadOnly(false);
    FEditor->SetText(FValue.Text.toUtf8());
    FEditor->SetReadOnly(true);
    FEditor->SetLanguage(ObtainCodeBlockLanguage(FValue.Meta));
  }
  FEditorHolder->setGeometry(FMemoRect);
  FEditorHolder->show();
  if (created)
    HighlightFindText();
}

// Borrows a text edit from the pool and connects it to this panel; ReleaseValueControl has to undo
// each connection and filter made here.
void TAIAssistantChatMessageValuePanel::ShowTextEditor()
{
  const bool created = !FRichEdit;
  if (created) {
    FRichEdit = AIAssistantChatControlPool().AcquireRichEdit();
    FRichEdit->setObjectName(u"meValue"_s);
    FRichEdit->setParent(this);
    FRichEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FRichEdit, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ShowValueMenu(FRichEdit->viewport()->mapToGlobal(at)); });
    FRichEdit->viewport()->installEventFilter(this);
    FRichEdit->installEventFilter(this);
    if (!FMeasuredDocument && !qobject_cast<TChatTextDocument*>(FRichEdit->document()))
      FRichEdit->setDocument(new TChatTextDocument(FRichEdit));
  }
  QPalette palette = FRichEdit->palette();
  palette.setColor(QPalette::Base, FPanelColor);
  palette.setColor(QPalette::Text, FFontColor);
  FRichEdit->setPalette(palette);
  // The bar is allowed just when LayoutText has cut the height at its limit. Below that the text
  // fits, and a bar would take width from it and wrap it anew.
  FRichEdit->setVerticalScrollBarPolicy(FMemoRect.height() >= TextMaxHeight ? Qt::ScrollBarAsNeeded
                                                                            : Qt::ScrollBarAlwaysOff);
  FRichEdit->setGeometry(FMemoRect);
  if (created || FNeedUpdate) {
    FOldFontSize = ChatFont().pointSizeF();
    if (FMeasuredDocument)
      HandOverMeasuredDocument();
    else
      FillTextDocument(*FRichEdit->document());
    FRichEdit->setCursor(Qt::IBeamCursor);
  }
  FRichEdit->show();
  // The marks of a running search went with the control released before, so they are made again.
  if (created)
    HighlightFindText();
}

void TAIAssistantChatMessageValuePanel::HandOverMeasuredDocument()
{
  QTextDocument* previous = FRichEdit->document();
  // The edit deletes a document it made itself when it takes another; one handed over earlier
  // belongs to the edit as its child and is deleted here. Asked before, as the edit's own is gone after.
  const bool handedOverEarlier = previous->parent() == FRichEdit;
  // The edit lays its document out again at its viewport's width as it takes it, and once more
  // when it hears of a new size: it takes its size while it still holds its empty document.
  for (QWidget* widget : {static_cast<QWidget*>(FRichEdit), FRichEdit->viewport()})
    if (widget->testAttribute(Qt::WA_PendingResizeEvent)) {
      // Qt holds back the resize of a hidden widget until it is shown. It is delivered now and its
      // flag cleared, so that show() does not send it again and cause another layout.
      QResizeEvent resized(widget->size(), QSize());
      QCoreApplication::sendEvent(widget, &resized);
      widget->setAttribute(Qt::WA_PendingResizeEvent, false);
    }
  // Ownership passes from the unique_ptr to the edit, and FMeasuredDocument is empty after this:
  // the next fill without a new measuring writes into the document handed over.
  TChatTextDocument* document = FMeasuredDocument.release();
  document->setParent(FRichEdit);
  FRichEdit->setDocument(document);
  if (handedOverEarlier)
    delete previous;
}

void TAIAssistantChatMessageValuePanel::ReleaseValueControl()
{
  if (FEditorHolder)
    FEditorHolder->hide();
  if (!FRichEdit)
    return;
  TAIAssistantChatRichEdit* edit = FRichEdit.data();
  // Emptied first, so that whatever the steps below set off finds no text control here.
  FRichEdit = nullptr;
  // The edit may serve another panel next, which must not open this one's menu or send it events.
  edit->disconnect(this);
  edit->removeEventFilter(this);
  edit->viewport()->removeEventFilter(this);
  edit->setExtraSelections({});
  edit->document()->clear();
  edit->hide();
  // Taken out of this panel, or deleting the panel would delete the pooled edit too.
  edit->setParent(nullptr);
  AIAssistantChatControlPool().ReleaseControl(edit);
}

QToolButton* TAIAssistantChatMessageValuePanel::CreateButton(QWidget* parent, const QString& hint, const QString& picture)
{
  QToolButton* button = AIAssistantChatControlPool().AcquirePngSpeedButton();
  // Kept hidden until UpdateButtons has given it its place.
  button->hide();
  button->setParent(parent);
  button->setAutoRaise(true);
  button->setToolTip(hint);
  button->setFixedSize(ButtonWidth, ButtonHeight);
  BindThemePicture(button, picture);
  return button;
}

// Brings the buttons in line with the state of the moment, so it can be called at any change: a
// button there already is kept, and one no longer wanted goes back to the pool. Retry shows with
// any shown error; the code block's buttons also need the mouse.
void TAIAssistantChatMessageValuePanel::UpdateButtons()
{
  if (FNeedShow && FMessageType == AIAssistantChatMessageTypeError) {
    if (!FRetryButton) {
      FRetryButton = CreateButton(this, u"Retry"_s, u"REFRESH_GREY"_s);
      FRetryButton->setObjectName(u"btRetry"_s);
      connect(FRetryButton, &QToolButton::clicked, this, &TAIAssistantChatMessageValuePanel::RetryClicked);
    }
    // Centred beside the text: next to 40 pixels of it the button starts 9 down.
    FRetryButton->move(FRetryRect.left(), FRetryRect.top() + (FRetryRect.height() - FRetryButton->height()) / 2);
    FRetryButton->setEnabled(FRetryEnabled);
    FRetryButton->show();
  } else {
    ReleasePooledChatButton(FRetryButton);
  }
  // underMouse() changes with enter and leave events, while a layout can move or shrink the panel
  // under a resting mouse; the pointer's real position is therefore asked as well.
  const bool hovered = rect().contains(mapFromGlobal(QCursor::pos())) && underMouse();
  if (!FNeedShow || !IsCodeBlock() || !hovered) {
    ReleasePooledChatButton(FCopyButton);
    ReleasePooledChatButton(FCopyToNewQueryButton);
    ReleasePooledChatButton(FNewModelWorkspaceButton);
    ReleasePooledChatButton(FMoreButton);
    FCodeBlockButtons->hide();
    return;
  }
  if (!FCopyButton) {
    FCopyButton = CreateButton(FCodeBlockButtons, u"Copy to Clipboard"_s, u"BTN_COPY_TO_CLIPBOARD"_s);
    FCopyButton->setObjectName(u"btCopy"_s);
    connect(FCopyButton, &QToolButton::clicked, this, [this] {
      emit Entered();
      QGuiApplication::clipboard()->setText(FValue.Text);
    });
  }
  if (!FCopyToNewQueryButton) {
    FCopyToNewQueryButton = CreateButton(FCodeBlockButtons, u"Copy to New Query"_s, u"AI_NEW_QUERY"_s);
    FCopyToNewQueryButton->setObjectName(u"btCopyToNewQuery"_s);
    connect(FCopyToNewQueryButton, &QToolButton::clicked, this, [this] {
      emit Entered();
      emit CopyToNewQueryClicked(FValue.Text);
    });
  }
  // The button marks a block that creates database objects; a click does nothing.
  if (CodeBlockContainsCreateSQL() && !FNewModelWorkspaceButton) {
    FNewModelWorkspaceButton = CreateButton(FCodeBlockButtons, u"New Model Workspace"_s, u"AI_NEW_MODEL_WORKSPACE"_s);
    FNewModelWorkspaceButton->setObjectName(u"btNewModelWorkspace"_s);
  } else if (!CodeBlockContainsCreateSQL()) {
    ReleasePooledChatButton(FNewModelWorkspaceButton);
  }
  const bool actions = FObtainActions && !FObtainActions().isEmpty();
  if (actions && !FMoreButton) {
    FMoreButton = CreateButton(FCodeBlockButtons, u"More"_s, u"AI_MORE_ACTIONS"_s);
    FMoreButton->setObjectName(u"btMore"_s);
    connect(FMoreButton, &QToolButton::clicked, this, &TAIAssistantChatMessageValuePanel::ShowMoreMenu);
  } else if (!actions) {
    ReleasePooledChatButton(FMoreButton);
  }
  // Each button is 23 wide with 4 before it, and x ends 4 past the last: two buttons give a strip
  // of 58, four one of 112. That width sets the strip's left edge, so that it ends where the
  // header does.
  int x = 4;
  for (QToolButton* button : CodeBlockButtons()) {
    button->move(x, FMetaRect.top() + (FMetaRect.height() - button->height()) / 2);
    button->show();
    x = button->geometry().right() + 1 + 4;
  }
  FCodeBlockButtons->setGeometry(FMetaRect.right() + 1 - x, FMetaRect.top(), x, FMetaRect.height());
  FCodeBlockButtons->show();
  FCodeBlockButtons->raise();
}

// The order here is the order on screen. A button not in use is left out, so it leaves no gap.
QList<QToolButton*> TAIAssistantChatMessageValuePanel::CodeBlockButtons() const
{
  QList<QToolButton*> buttons;
  for (const QPointer<QToolButton>& button : {FCopyButton, FCopyToNewQueryButton, FNewModelWorkspaceButton, FMoreButton})
    if (button)
      buttons.append(button.data());
  return buttons;
}

void TAIAssistantChatMessageValuePanel::ShowMoreMenu()
{
  emit Entered();
  if (FValue.Text.isEmpty() || !FObtainActions)
    return;
  // Asked again at the click, as the list may differ from the one that brought the button.
  const QList<STAICodeBlockAction> actions = FObtainActions();
  if (actions.isEmpty())
    return;
  QMenu menu(this);
  for (const STAICodeBlockAction& action : actions)
    connect(menu.addAction(action.Caption), &QAction::triggered, this, [this, event = action.Event] {
      // The menu runs its own event loop, in which an arriving answer can change the value, so the
      // text is read when the entry is chosen.
      if (event && !FValue.Text.isEmpty())
        event(FValue.Text);
    });
  menu.exec(FMoreButton->mapToGlobal(FMoreButton->rect().bottomLeft()));
}

void TAIAssistantChatMessageValuePanel::ShowValueMenu(const QPoint& at) { ValueMenu()->popup(at); }

QMenu* TAIAssistantChatMessageValuePanel::ValueMenu()
{
  // Built once and kept; what depends on the value is settled in aboutToShow, at each opening.
  if (FValueMenu)
    return FValueMenu;
  FValueMenu = new QMenu(this);
  QAction* copy = FValueMenu->addAction(u"Copy"_s);
  copy->setObjectName(u"miCopy"_s);
  QAction* selectAll = FValueMenu->addAction(u"Select All"_s);
  selectAll->setObjectName(u"miSelectAll"_s);
  QAction* separator = FValueMenu->addSeparator();
  separator->setObjectName(u"miSeparator"_s);
  QAction* copyRaw = FValueMenu->addAction(u"Copy Raw Message"_s);
  copyRaw->setObjectName(u"miCopyRawMessage"_s);
  connect(copy, &QAction::triggered, this, [this] {
    const QString text = ObtainSelectedText();
    if (!text.isEmpty())
      QGuiApplication::clipboard()->setText(text);
  });
  connect(selectAll, &QAction::triggered, this, [this] {
    if (FRichEdit)
      FRichEdit->selectAll();
    else if (FEditor && FEditorHolder && !FEditorHolder->isHidden())
      FEditor->SelectAll();
  });
  connect(copyRaw, &QAction::triggered, this, &TAIAssistantChatMessageValuePanel::CopyRawMessageClicked);
  connect(FValueMenu, &QMenu::aboutToShow, this, [this, copy, separator, copyRaw] {
    copy->setEnabled(!ObtainSelectedText().isEmpty());
    // A note has no raw message to offer, so the entry goes along with the separator above it.
    const bool raw = FMessageType == AIAssistantChatMessageTypeError || FMessageType == AIAssistantChatMessageTypeRequest ||
                     FMessageType == AIAssistantChatMessageTypeResponse;
    separator->setVisible(raw);
    copyRaw->setVisible(raw);
  });
  return FValueMenu;
}

void TAIAssistantChatMessageValuePanel::ClearSelection()
{
  if (FRichEdit) {
    QTextCursor cursor = FRichEdit->textCursor();
    cursor.clearSelection();
    FRichEdit->setTextCursor(cursor);
  } else if (FEditor && FEditorHolder && !FEditorHolder->isHidden()) {
    // The end is pulled back to the start: a selection from 10 to 20 becomes a caret at 10.
    FEditor->SetSelectionEnd(0, FEditor->GetSelectionStart(0));
  }
}

QString TAIAssistantChatMessageValuePanel::ObtainSelectedText() const
{
  // Qt gives the breaks between paragraphs as U+2029, which other programs would not take for line
  // ends.
  if (FRichEdit)
    return FRichEdit->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
  if (FEditor && FEditorHolder && !FEditorHolder->isHidden())
    return QString::fromUtf8(FEditor->GetSelectedText(0));
  return {};
}

void TAIAssistantChatMessageValuePanel::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  // The colour is not valid before the first layout, so the palette stands in for it.
  painter.fillRect(rect(), FPanelColor.isValid() ? FPanelColor : palette().color(QPalette::Window));
  if (FMetaRect.isEmpty())
    return;
  painter.fillRect(FMetaRect, FMetaBackground);
  if (FValue.Meta.isEmpty())
    return;
  painter.setPen(FMetaFontColor);
  painter.setFont(font());
  painter.drawText(FMetaRect.adjusted(8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, FValue.Meta);
}

void TAIAssistantChatMessageValuePanel::enterEvent(QEnterEvent* event)
{
  QWidget::enterEvent(event);
  UpdateButtons();
}

void TAIAssistantChatMessageValuePanel::leaveEvent(QEvent* event)
{
  QWidget::leaveEvent(event);
  UpdateButtons();
}

void TAIAssistantChatMessageValuePanel::mousePressEvent(QMouseEvent* event)
{
  QWidget::mousePressEvent(event);
  emit Entered();
  // A press beside the control, on the header strip or a note's indent, still gives it the focus.
  if (QWidget* control = ValueControl())
    control->setFocus(Qt::MouseFocusReason);
}

bool TAIAssistantChatMessageValuePanel::eventFilter(QObject* watched, QEvent* event)
{
  // For a note that leads away, a release counts as a click when nothing is selected, so dragging
  // over its text to copy it does not jump. Losing the focus clears the selection unless it is a
  // search match, which has to stay visible while the user types in the search box.
  if (event->type() == QEvent::MouseButtonPress)
    emit Entered();
  else if (event->type() == QEvent::MouseButtonRelease && FLeadsAway && FRichEdit &&
           watched == FRichEdit->viewport() && !FRichEdit->textCursor().hasSelection())
    emit JumpClicked();
  else if (event->type() == QEvent::Enter && FLeadsAway && FRichEdit && watched == FRichEdit->viewport())
    FRichEdit->viewport()->setCursor(Qt::PointingHandCursor);
  else if (event->type() == QEvent::FocusOut && watched == FRichEdit.data() && FFindTextSelected.isEmpty())
    ClearSelection();
  // The events are watched and not consumed, so the control still handles them itself.
  return QWidget::eventFilter(watched, event);
}

// Marks the occurrences when the text is new and, if asked for a selection, steps to the next or
// previous one. Without a selection the result tells whether the value holds the text; with one,
// whether there was a further occurrence in that direction.
bool TAIAssistantChatMessageValuePanel::FindText(const QString& text, bool selection, bool forward, bool restart)
{
  if (text.isEmpty()) {
    // An empty text ends the search: marks and match go, after which the panel may be released
    // again.
    if (FFindTextFound)
      ClearFindHighlight();
    FFindText.clear();
    FFindTextSelected.clear();
    FFindTextFound = false;
    return false;
  }
  const bool shown = FNeedShow;
  bool result = FFindTextFound;
  // The search ignores case, so a text differing in case alone has the same occurrences and keeps
  // its marks.
  if (text.compare(FFindText, Qt::CaseInsensitive) != 0) {
    SetNeedShow(true);
    FFindText = text;
    FFindTextFound = result = HighlightFindText();
  }
  if (selection && FFindTextFound) {
    SetNeedShow(true);
    // While the user edits the search text, the match should stay where it is if it still fits.
    // With "ab" selected at 4 to 6 and "abc" typed, the offset is 3, the search starts at 6 - 3 =
    // 3 and finds "abc" at 4. For an unchanged text the offset is 0 and the search moves on.
    int offset = 0;
    if (!restart && FFindTextSelected != text &&
        (FFindTextSelected.contains(text, Qt::CaseInsensitive) || text.contains(FFindTextSelected, Qt::CaseInsensitive)) &&
        !FFindTextSelected.isEmpty())
      offset = int(std::max(FFindTextSelected.size(), text.size()));
    result = forward ? FindNext(restart, -offset) : FindPrevious(restart, offset);
    if (result) {
      FFindTextSelected = FFindText;
      if (QWidget* control = ValueControl()) {
        // A code block is brought into view as a whole; in a text it is the line of the match,
        // with 20 pixels above and 40 below.
        QRect around = control->geometry();
        if (FRichEdit)
          around = QRect(FRichEdit->cursorRect().translated(FRichEdit->geometry().topLeft())).adjusted(0, -20, 0, 40);
        emit ScrollRectIntoView(around);
      }
    } else {
      // Also lifts the hold on the control, without which the release below would be refused.
      FFindTextSelected.clear();
    }
  }
  // A panel put up just to be searched goes back to how it was, unless it now holds the selected
  // match.
  if ((!result || !selection) && FNeedShow != shown)
    SetNeedShow(shown);
  return result;
}

bool TAIAssistantChatMessageValuePanel::HighlightFindText()
{
  if (!ValueControl())
    return false;
  if (FFindTextFound)
    ClearFindHighlight();
  if (FFindText.isEmpty())
    return false;
  if (IsCodeBlock()) {
    // The editor searches from its selection and moves it, so the user's selection is saved, the
    // search run from the top, and the selection put back.
    const int64_t start = FEditor->GetSelectionStart(0);
    const int64_t end = FEditor->GetSelectionEnd(0);
    FEditor->SetSelectionStart(0, 0);
    FEditor->SetSelectionEnd(0, 0);
    const bool found = FEditor->FindText(FFindText, false, false, false, true, false, false, false);
    FEditor->SetSelectionStart(0, start);
    FEditor->SetSelectionEnd(0, end);
    return found;
  }
  const bool darkMark = FMessageType == AIAssistantChatMessageTypeRequest || IsDarkTheme();
  const QColor mark = ThemeQColor(TThemeColor::ChatFindHighlight, darkMark ? themeDark : themeWindows);
  QList<QTextEdit::ExtraSelection> marks;
  QTextDocument* document = FRichEdit->document();
  // Each step goes on after the last hit, so occurrences do not overlap: "aa" is marked twice in
  // "aaaa".
  for (QTextCursor found = document->find(FFindText, 0); !found.isNull(); found = document->find(FFindText, found)) {
    QTextEdit::ExtraSelection selection;
    selection.cursor = found;
    selection.format.setBackground(mark);
    marks.append(selection);
  }
  // Extra selections are drawn over the text and leave the document alone, so the measured size
  // stays right.
  FRichEdit->setExtraSelections(marks);
  return !marks.isEmpty();
}

void TAIAssistantChatMessageValuePanel::ClearFindHighlight()
{
  if (IsCodeBlock() && FEditor) {
    FEditor->ClearFindResultHighlight();
    return;
  }
  if (!FRichEdit)
    return;
  FRichEdit->setExtraSelections({});
  // In a text the match is also the edit's selection, and would stay visible if the marks alone
  // were taken away.
  QTextCursor cursor = FRichEdit->textCursor();
  cursor.clearSelection();
  FRichEdit->setTextCursor(cursor);
}

bool TAIAssistantChatMessageValuePanel::FindNext(bool fromStart, int offset)
{
  if (FFindText.isEmpty() || !ValueControl())
    return false;
  if (IsCodeBlock()) {
    // Starting at the selection's end keeps the present match from being found again; a negative
    // offset steps back over it, though not before the text's start.
    const int64_t position = fromStart ? 0 : std::max<int64_t>(0, offset + FEditor->GetSelectionEnd(0));
    FEditor->SetSelectionStart(0, position);
    FEditor->SetSelectionEnd(0, position);
    const bool found = FEditor->FindText(FFindText, false, false, false, true, false, false, false);
    if (!found) {
      // With nothing further down, the caret goes to the end, so that a search backwards meets the
      // last occurrence first.
      FEditor->SetSelectionStart(0, FEditor->GetTextLength());
      FEditor->SetSelectionEnd(0, FEditor->GetTextLength());
    }
    return found;
  }
  QTextCursor cursor = FRichEdit->textCursor();
  const int start = fromStart ? 0 : std::max(0, cursor.selectionEnd() + offset);
  const QTextCursor found = FRichEdit->document()->find(FFindText, start);
  if (found.isNull()) {
    // The selection shrinks to its end, so the old match no longer looks like a result.
    cursor.setPosition(cursor.selectionEnd());
    FRichEdit->setTextCursor(cursor);
    return false;
  }
  FRichEdit->setTextCursor(found);
  return true;
}

bool TAIAssistantChatMessageValuePanel::FindPrevious(bool fromEnd, int offset)
{
  if (FFindText.isEmpty() || !ValueControl())
    return false;
  if (IsCodeBlock()) {
    const int64_t length = FEditor->GetTextLength();
    // The mirror of FindNext: from the selection's start, moved right by the offset. A selection
    // starting at 4 with an offset of 3 searches back from 7, and the clamp holds that inside the
    // text.
    const int64_t position = fromEnd ? length : std::clamp<int64_t>(offset + FEditor->GetSelectionStart(0), 0, length);
    FEditor->SetSelectionStart(0, position);
    FEditor->SetSelectionEnd(0, position);
    const bool found = FEditor->FindText(FFindText, false, false, false, true, true, false, false);
    if (!found) {
      // With nothing further up, the caret goes to the top, where FindNext will start.
      FEditor->SetSelectionStart(0, 0);
      FEditor->SetSelectionEnd(0, 0);
    }
    return found;
  }
  QTextCursor cursor = FRichEdit->textCursor();
  QTextDocument* document = FRichEdit->document();
  // characterCount() includes the final paragraph separator: "abc" counts 4, and its last position
  // is 3.
  const int length = document->characterCount() - 1;
  const int end = fromEnd ? length : std::clamp(cursor.selectionStart() + offset, 0, length);
  const QTextCursor found = document->find(FFindText, end, QTextDocument::FindBackward);
  if (found.isNull()) {
    cursor.setPosition(cursor.selectionStart());
    FRichEdit->setTextCursor(cursor);
    return false;
  }
  FRichEdit->setTextCursor(found);
  return true;
}
