/*
 * Lets a user define an AI action for the SQL editor, runs it and shows the answer. The form edits
 * a dirty copy of the query: controls are loaded from it by AfterObjectRelatedProperties and
 * written back by UpdateCustomQuery, with FLoading keeping the two from triggering each other. The
 * panel goes from a query page, used for conversions, to a result page, where UpdateLayout picks a
 * comparison, a preview or a chat view from the result type and the code block found.
 * ApplyAIQueryCode finally puts accepted code into an editor.
 */
#include "ai/AIAssistantQueryDesign_SQLEditor.h"

#include "AIQueryChoiceLists.h"
#include "ai/AIAssistantComboBox.h"
#include "ai/AIAssistantQueryWidgets.h"
#include "core/DeverirOptions.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "ai/AIAssistantQueryEEMemo.h"
#include "ai/AIChatFacadeService.h"
#include "ai/AIChatSessionPanel.h"
#include "editor/EditorSetup.h"
#include "engine/CCDeverir.h"
#include "forms/ImageLoadFunctions.h"
#include "icons/ImageCollections.h"
#include "model/ConnectionKinds.h"
#include "platform/DeverirRegistry.h"
#include "theme/NotificationBar.h"
#include "theme/ThemePalette.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

using enum TCMAIAssistantQueryInputType;

QString AIActionKey() { return ProductKey + u"\\AIAction"_s; }

// Input types are kept as bits of a 16-bit set, so a tag outside 0 to 15 has no bit there and must
// be left out before Include or Contains.
bool IsTagged(int tag) { return tag >= 0 && tag < 16; }

// A zero query handle gives an empty list. With refresh set the engine is asked to renew the list
// and not just reuse it.
TStringItems AttachTypeList(TDeverirHandle query, bool refresh)
{
  TStringItems items;
  if (query)
    CCDeverir->obtainMiscList(query, MiscAIAssistantQueryAttachType, nullptr, refresh, false, &items);
  return items;
}

// Kinds of server for which no schema is offered; the form's buttons and the result page's chips
// both go by this.
bool SchemaHidden(TCCConnType connType) { return connType == ccMONGODB || connType == ccREDIS; }

QLabel* ResultCaption(const QString& text, QWidget* parent)
{
  auto* label = new QLabel(Translate(text), parent);
  BindThemeColor(label, QPalette::WindowText, TThemeColor::AIQueryResultCaption);
  return label;
}

} // namespace

// The switch has no default, so a compiler can warn when a new apply type lacks a caption.
// aqatUnknown gives an empty string.
QString AIQueryApplyCaption(TAIAssistantQueryApplyType type)
{
  switch (type) {
  case aqatAppend:
    return Translate(u"Append"_s);
  case aqatInsert:
    return Translate(u"Insert"_s);
  case aqatReplaceAll:
    return Translate(u"Replace All"_s);
  case aqatReplaceSelected:
    return Translate(u"Replace Selected"_s);
  case aqatUnknown:
    break;
  }
  return {};
}

// Changes the editor's text by the chosen type, then selects the code just put in and scrolls to
// it. aqatUnknown returns before anything is touched, selection included.
void ApplyAIQueryCode(TEEMemo& editor, TAIAssistantQueryApplyType type, const QString& code)
{
  // Editor positions count bytes of UTF-8, not characters, so the code is converted first and its
  // length is taken from the bytes.
  QByteArray bytes = code.toUtf8();
  int64_t start = 0;
  switch (type) {
  case aqatUnknown:
    return;
  case aqatAppend: {
    const QByteArray text = editor.GetText();
    start = text.size();
    // With no line break lastIndexOf gives -1, so the line starts at 0. For "SELECT 1" the size is
    // 8 and the last line is not blank: a CR LF goes in at 8 and the code starts at 10. If the
    // last line is blank, the code follows directly.
    const qsizetype lineStart = text.lastIndexOf('\n') + 1;
    if (!text.mid(lineStart).trimmed().isEmpty()) {
      editor.InsertText(start, "\r\n");
      start += 2;
    }
    editor.InsertText(start, bytes);
    break;
  }
  case aqatInsert:
    start = editor.GetCaret();
    editor.InsertText(start, bytes);
    break;
  // start stays 0 here, so the whole new text ends up selected.
  case aqatReplaceAll:
    editor.SetText(bytes);
    break;
  case aqatReplaceSelected: {
    start = editor.GetSelectionStart(0);
    const int64_t length = editor.GetSelectionEnd(0) - start;
    const QByteArray selected = editor.GetTextInRange(start, length).trimmed();
    // Drops a final semicolon the selection did not have, so that a fragment inside a statement
    // does not end it early: "a + b" answered with "a + c;" becomes "a + c". If the selection
    // ended in one, the code goes in unchanged.
    if (bytes.trimmed().endsWith(';') && !selected.endsWith(';')) {
      bytes = bytes.trimmed();
      bytes.chop(1);
    }
    editor.ReplaceText(start, length, bytes);
    break;
  }
  }
  // bytes may have been shortened above, so the end is computed from its present size.
  editor.SetSelectionStart(0, start);
  editor.SetSelectionEnd(0, start + bytes.size());
  editor.SetFirstVisibleLine(std::max<int64_t>(0, editor.GetLineOfPos(start) - 3));
}

// Builds the controls without placing them; SetupControls does that from the form's size. The
// request memo and the config box come from the base form.
TAIAssistantQueryDesignForm_SQLEditor::TAIAssistantQueryDesignForm_SQLEditor(QWidget* owner)
    : TAIAssistantQueryDesignForm(owner), laTitle(new QLabel(Translate(u"Ask AI"_s) + u':', this)),
      plRequest(new QWidget(this)), laAIResponse(new QLabel(Translate(u"AI Response"_s) + u':', this)),
      cbAIResponse(new QComboBox(this)), imgAIResponse(new QLabel(this)), plAttach(new QWidget(this)),
      laAttach(new QLabel(Translate(u"You will attach"_s) + u':', plAttach))
{
  FUseCase = TCMAIAssistantQueryUseCase::AIAssistantQueryUseCaseSQLEditor;
  resize(ScaleValue(this, 600), ScaleValue(this, 400));
  // The margins of 1 around the frameless memo let this panel's background show through as a thin
  // border.
  plRequest->setAutoFillBackground(true);
  BindThemeColor(plRequest, QPalette::Window, TThemeColor::AIQueryFrame);
  meRequest->setParent(plRequest);
  meRequest->setFrameShape(QFrame::NoFrame);
  auto* frame = new QVBoxLayout(plRequest);
  frame->setContentsMargins(1, 1, 1, 1);
  frame->addWidget(meRequest);
  imgAIResponse->setFixedSize(ScaleValue(this, 16), ScaleValue(this, 16));
  imgAIResponse->setPixmap(TNotificationBar::CollectionImage(ImageIndex16x16::OV_Information, this));
  imgAIResponse->setToolTip(
    Translate(
      u"Instruct the AI to respond exclusively with code. You can then choose to implement the AI's suggestions "
      "through insertions, appending, and replacements in the current query."_s) +
    u"\r\n"_s + Translate(u"(For example: Optimize, Beautify, and Convert SQL.)"_s));
  // Each item carries its result type as data, and the code looks types up through findData and
  // currentData, so captions can be translated freely. Code comes first because index 0 is the
  // fallback on loading.
  cbAIResponse->addItem(Translate(u"Code"_s), int(TCMAIAssistantQueryResultType::AIAssistantQueryResultTypeCodeBlock));
  cbAIResponse->addItem(Translate(u"Natural Language"_s),
                        int(TCMAIAssistantQueryResultType::AIAssistantQueryResultTypeText));
  cbAIResponse->setFixedWidth(ScaleValue(this, 140));
  // activated fires on a user's choice and not on setCurrentIndex, which is why
  // AfterObjectRelatedProperties calls the handler itself.
  connect(cbAIResponse, &QComboBox::activated, this, &TAIAssistantQueryDesignForm_SQLEditor::cbAIResponseChange);
}

// Finds a button by the inputType property SetupControls gave it; null if the query offers no such
// type, or before the buttons exist.
TAIAssistantQueryAttachButton*
TAIAssistantQueryDesignForm_SQLEditor::AttachButton(TCMAIAssistantQueryInputType type) const
{
  for (TAIAssistantQueryAttachButton* button : FAttachButtonList)
    if (button->property("inputType").toInt() == int(type))
      return button;
  return nullptr;
}

QString TAIAssistantQueryDesignForm_SQLEditor::ObtainAttachTypeDescription(TCMAIAssistantQueryInputType type)
{
  switch (type) {
  case AIAssistantQueryInputTypeSelectedText:
    return Translate(u"Selected text in query editor will be sent to AI"_s);
  case AIAssistantQueryInputTypeAllText:
    return Translate(u"All text in query editor will be sent to AI"_s);
  case AIAssistantQueryInputTypeAttachSchemas:
    return Translate(u"Info of selected schema in query editor will be sent to AI"_s);
  case AIAssistantQueryInputTypeServerVersion:
    return Translate(u"Server version of selected server in query editor will be sent to AI"_s);
  default:
    return {};
  }
}

// Places everything by hand and is run again whenever a button is checked or unchecked, so it must
// be repeatable. The attach panel is sized first and set at the bottom, the title row goes at the
// top, the response row sits just above the attach panel, and the request memo takes what remains.
void TAIAssistantQueryDesignForm_SQLEditor::SetupControls()
{
  const int m = ScaleValue(this, 16), g = ScaleValue(this, 8);
  // Buttons are made once and reused by later calls. If the list came back empty, as it does
  // without a query handle, the next call tries again.
  if (FAttachButtonList.isEmpty())
    for (const TStringItem& item : AttachTypeList(GetDirtyObjectHandle(), false)) {
      auto* button = new TAIAssistantQueryAttachButton(plAttach);
      button->SetCaption(item.Text);
      button->setProperty("inputType", int(item.Object));
      button->SetDescription(AttachTypeDescription(TCMAIAssistantQueryInputType(item.Object)));
      connect(button, &TAIAssistantQueryAttachButton::CheckedChanged, this,
              [this, button](bool byUser) { AttachButtonChecked(button, byUser); });
      FAttachButtonList.append(button);
    }
  // Must come before the flow below, which skips hidden buttons.
  AdjustAttachButtons();
  // The attach row flows and wraps at the form's width.
  laAttach->adjustSize();
  laAttach->move(m, g);
  int x = m, y = laAttach->geometry().bottom() + 1 + g, bottom = laAttach->geometry().bottom() + 1;
  for (TAIAssistantQueryAttachButton* button : FAttachButtonList) {
    // isHidden tells whether the button itself was hidden; isVisible would be false for every
    // button until the form is on screen.
    if (button->isHidden())
      continue;
    button->SetupControls();
    // The test x > m keeps a button wider than the form at the start of its row instead of
    // wrapping without end. Unscaled, with a width of 600 and m of 16, a button of 100 at x = 500
    // would reach 600, past 584, so it moves to x = 16 on the next row.
    if (x > m && x + button->width() > width() - m) {
      x = m;
      y = bottom + g;
    }
    button->move(x, y);
    x += button->width() + g;
    bottom = std::max(bottom, y + button->height());
  }
  // bottom is the lower edge of the last row within the panel, so the panel grows upwards as rows
  // are added.
  plAttach->setGeometry(0, height() - (bottom + m), width(), bottom + m);
  laTitle->adjustSize();
  laTitle->move(m, m);
  btExpandCollapse->move(width() - m - btExpandCollapse->width(),
                         laTitle->y() + (laTitle->height() - btExpandCollapse->height()) / 2);
  btExpandCollapse->SetupControls();
  // The config box gets the width its content wants, cut to the room right of the title but never
  // under 80 scaled pixels.
  const int configWidth = std::min(cbConfig->ObtainFitWidth(), width() - laTitle->geometry().right() - g - m);
  cbConfig->setFixedWidth(std::max(configWidth, ScaleValue(this, 80)));
  cbConfig->SetDropDownWidth(std::max(ScaleValue(this, 300), cbConfig->width()));
  cbConfig->move(btExpandCollapse->x() - g - cbConfig->width(),
                 laTitle->y() + (laTitle->height() - cbConfig->height()) / 2);
  laAIResponse->adjustSize();
  const int responseTop = plAttach->y() - cbAIResponse->height() - g;
  laAIResponse->move(m, responseTop + (cbAIResponse->height() - laAIResponse->height()) / 2);
  cbAIResponse->move(laAIResponse->geometry().right() + 1 + g, responseTop);
  imgAIResponse->move(cbAIResponse->geometry().right() + 1 + g,
                      responseTop + (cbAIResponse->height() - imgAIResponse->height()) / 2);
  const int requestTop = std::max(laTitle->geometry().bottom(), cbConfig->geometry().bottom()) + 1 + g;
  // On a low form the space between the rows can turn negative; the height is then 0.
  plRequest->setGeometry(m, requestTop, width() - 2 * m, std::max(0, responseTop - g - requestTop));
}

// Does nothing until the user info is known. The warning needs both the checked state and an empty
// selection, so it must be worked out anew after each check change, which AttachButtonChecked does
// through SetupControls.
void TAIAssistantQueryDesignForm_SQLEditor::AdjustAttachButtons()
{
  if (!FUserInfo_SQLEditor)
    return;
  for (TAIAssistantQueryAttachButton* button : FAttachButtonList) {
    const auto type = TCMAIAssistantQueryInputType(button->property("inputType").toInt());
    if (type == AIAssistantQueryInputTypeSelectedText)
      button->SetWarning(
        button->Checked() && FUserInfo_SQLEditor->SelectionLength == 0 ? Translate(u"No text selected"_s) : QString());
    if (type == AIAssistantQueryInputTypeAttachSchemas)
      button->setVisible(!SchemaHidden(FUserInfo_SQLEditor->ServerConnType));
  }
}

// Hidden buttons count too if they are checked; visibility is not part of the answer.
TCMAIAssistantQueryInputTypeSet TAIAssistantQueryDesignForm_SQLEditor::CheckedInputTypes() const
{
  TCMAIAssistantQueryInputTypeSet inputs;
  for (TAIAssistantQueryAttachButton* button : FAttachButtonList)
    if (const int tag = button->property("inputType").toInt(); button->Checked() && IsTagged(tag))
      inputs.Include(tag);
  return inputs;
}

// Loads the controls from the dirty query, the reverse of UpdateCustomQuery.
void TAIAssistantQueryDesignForm_SQLEditor::AfterObjectRelatedProperties()
{
  if (!FDirtyQuery)
    return;
  // While this is set, the handlers called below skip ControlChange, so loading is not taken for
  // an edit. The old value comes back on leaving the scope, early returns included.
  const QScopedValueRollback loading(FLoading, true);
  meRequest->setPlainText(FDirtyQuery->Request());
  const int index = cbAIResponse->findData(int(FDirtyQuery->ResultType()));
  // A result type the box does not list falls back to the first item, Code.
  cbAIResponse->setCurrentIndex(index >= 0 ? index : 0);
  cbAIResponseChange();
  const TCMAIAssistantQueryInputTypeSet inputs = FDirtyQuery->InputTypes();
  for (TAIAssistantQueryAttachButton* button : FAttachButtonList) {
    const int tag = button->property("inputType").toInt();
    button->SetChecked(IsTagged(tag) && inputs.Contains(tag));
  }
}

// Reads the controls into the dirty query in one edit. The use case comes from FUseCase, which a
// derived form sets to its own.
void TAIAssistantQueryDesignForm_SQLEditor::UpdateCustomQuery()
{
  if (!FDirtyQuery)
    return;
  const TCMAIAssistantQueryInputTypeSet inputs = CheckedInputTypes();
  EditDirtyQuery([&](TCMAIAssistantQuery& query) {
    query.SetRequest(meRequest->toPlainText());
    query.SetResultType(TCMAIAssistantQueryResultType(cbAIResponse->currentData().toInt()));
    query.SetUseCases({FUseCase});
    query.SetInputTypes(inputs);
  });
}

// Picks the text to attach for a new query: the selection if there is one, else the whole text.
// Saved queries are left as they are.
void TAIAssistantQueryDesignForm_SQLEditor::PresetInputTypes()
{
  if (!FUserInfo_SQLEditor || !FDirtyQuery || !GetIsNewDesignForm())
    return;
  // Saves the controls into the query first, since the reload at the end would overwrite a request
  // typed so far.
  UpdateCustomQuery();
  TCMAIAssistantQueryInputTypeSet inputs = FDirtyQuery->InputTypes();
  uint16_t bits = inputs.Bits();
  const auto bit = [](TCMAIAssistantQueryInputType type) { return uint16_t(1u << int(type)); };
  // Once the user has toggled the all-text button, on or off, its bit is left alone. With a
  // selection and no such toggle, all-text is cleared and selected-text set; without a selection
  // it is the other way round. Selected-text follows the selection in either case.
  const bool userChoseAllText = FDirtyInputTypeSet.Contains(AIAssistantQueryInputTypeAllText);
  if (FUserInfo_SQLEditor->SelectionLength != 0) {
    if (!userChoseAllText)
      bits &= uint16_t(~bit(AIAssistantQueryInputTypeAllText));
    bits |= bit(AIAssistantQueryInputTypeSelectedText);
  } else {
    if (!userChoseAllText)
      bits |= bit(AIAssistantQueryInputTypeAllText);
    bits &= uint16_t(~bit(AIAssistantQueryInputTypeSelectedText));
  }
  EditDirtyQuery([bits](TCMAIAssistantQuery& query) { query.SetInputTypes(TCMAIAssistantQueryInputTypeSet(bits)); });
  // Shows the preset in the buttons; otherwise the next UpdateCustomQuery would write the old
  // checks back over it.
  AfterObjectRelatedProperties();
}

// The base prepares first, so that the preset works on a loaded query. Saved queries skip this and
// keep their input types.
void TAIAssistantQueryDesignForm_SQLEditor::PrepareControls()
{
  TAIAssistantQueryDesignForm::PrepareControls();
  if (GetIsNewDesignForm()) {
    PresetInputTypes();
    FCanClose = true;
    meRequest->setFocus();
  }
}

// May be called before or after the form is prepared. Before, the preset is left to
// PrepareControls; after, configs and input types are brought in line with the new info here.
void TAIAssistantQueryDesignForm_SQLEditor::UserInfoChanged()
{
  FUserInfo_SQLEditor = dynamic_cast<TAIAssistantQueryUserInfo_SQLEditor*>(FUserInfo);
  LoadRequestSuggestions();
  if (FPrepareShowDone) {
    LoadConfigs();
    PresetInputTypes();
  }
}

// Remembers types the user toggled, which PresetInputTypes then respects; changes made by code do
// not count. The layout is redone even while loading, because the warning depends on the checked
// state.
void TAIAssistantQueryDesignForm_SQLEditor::AttachButtonChecked(TAIAssistantQueryAttachButton* button, bool byUser)
{
  if (const int tag = button->property("inputType").toInt(); byUser && IsTagged(tag))
    FDirtyInputTypeSet.Include(tag);
  if (!FLoading)
    ControlChange();
  SetupControls();
}

// Serves both the user's choice and loading: the info icon is updated in either case, the change
// is reported just for the former.
void TAIAssistantQueryDesignForm_SQLEditor::cbAIResponseChange()
{
  imgAIResponse->setVisible(cbAIResponse->currentData().toInt() ==
                            int(TCMAIAssistantQueryResultType::AIAssistantQueryResultTypeCodeBlock));
  if (!FLoading)
    ControlChange();
}

// In a new form the text is selected as a whole, so typing replaces it; in an existing one the
// caret is left where it is.
void TAIAssistantQueryDesignForm_SQLEditor::SetDefaultFocus()
{
  if (!meRequest->isVisible())
    return;
  if (GetIsNewDesignForm())
    meRequest->selectAll();
  meRequest->setFocus();
}

// The order matters: CreateResultViews puts its parts into plResult and into the bar that holds
// btResultBottomClose, so the result page must be there first.
TAIAssistantQueryPanel_SQLEditor::TAIAssistantQueryPanel_SQLEditor(QWidget* parent)
    : TAIAssistantQueryResultPanel(parent)
{
  CreateQueryPage();
  CreateResultPage(Translate(u"Hide or show the Original Text"_s), ScaleValue(this, 8));
  CreateResultViews();
  CreateEditorMenu();
}

// One menu serves all the code editors. Its actions work on FMenuEditor, which pmEEMemoPopup sets
// just before the menu opens.
void TAIAssistantQueryPanel_SQLEditor::CreateEditorMenu()
{
  pmEEMemo = new QMenu(this);
  miEEMemoCopy = pmEEMemo->addAction(Translate(u"Copy"_s), this, [this] {
    if (FMenuEditor)
      FMenuEditor->Copy();
  });
  miEEMemoSelectAll = pmEEMemo->addAction(Translate(u"Select All"_s), this, [this] {
    if (FMenuEditor)
      FMenuEditor->SelectAll();
  });
  miEEMemoDiff = pmEEMemo->addAction(Translate(u"Show Diff"_s));
  miEEMemoDiff->setCheckable(true);
  connect(miEEMemoDiff, &QAction::triggered, this, &TAIAssistantQueryPanel_SQLEditor::SetDiff);
  miEEMemoWordWrap = pmEEMemo->addAction(Translate(u"Word Wrap"_s));
  miEEMemoWordWrap->setCheckable(true);
  connect(miEEMemoWordWrap, &QAction::triggered, this, &TAIAssistantQueryPanel_SQLEditor::SetWordWrap);
}

void TAIAssistantQueryPanel_SQLEditor::pmEEMemoPopup(TEEMemo* editor)
{
  FMenuEditor = editor;
  // With no selection the count is 0 and last is -1, so the test below stops before asking for a
  // length.
  const int last = editor->GetSelectionCount() - 1;
  miEEMemoCopy->setEnabled(last >= 0 && editor->GetSelectionLength(last) > 0);
  miEEMemoDiff->setChecked(FDiff);
  // Diff makes sense for the two compared editors; the preview has no partner.
  miEEMemoDiff->setVisible(editor == FCompareLeft || editor == FCompareRight);
  miEEMemoWordWrap->setChecked(editor->WordWrap());
}

TAIAssistantQueryPanel_SQLEditor::~TAIAssistantQueryPanel_SQLEditor()
{
  // The chat view reads its service to the end.
  delete FQuerySessionPanel;
  // The editors go in the destructor's body, before the base class destroys the holder widgets
  // they sit in. Those never created are null, which delete accepts.
  for (TEEMemo* editor : std::initializer_list<TEEMemo*>{FCompareLeft, FCompareRight, FPreview})
    delete editor;
}

// Page for converting SQL: a target server, its version as free text, and a button that runs the
// query. It stays hidden until the query state shows it, and its targets are filled in by
// LayoutQuery.
void TAIAssistantQueryPanel_SQLEditor::CreateQueryPage()
{
  plQuery = NewPart(this);
  laQueryConvertSQLTitle = new QLabel(Translate(u"Convert SQL to this database type"_s) + u':', plQuery);
  cbQueryConvertSQLConnType = new QComboBox(plQuery);
  cbQueryConvertSQLConnType->setFixedWidth(ScaleValue(this, 200));
  edQueryConvertSQLServerVersion = new QLineEdit(plQuery);
  edQueryConvertSQLServerVersion->setPlaceholderText(Translate(u"e.g. 8.0"_s));
  edQueryConvertSQLServerVersion->setFixedWidth(ScaleValue(this, 200));
  btQueryConvertSQL = new QPushButton(Translate(u"Convert"_s), plQuery);
  btQueryConvertSQL->setDefault(true);
  btQueryConvertSQLCancel = new QPushButton(Translate(u"Cancel"_s), plQuery);
  // An index of -1 means no target is chosen, and Convert is disabled.
  connect(cbQueryConvertSQLConnType, &QComboBox::currentIndexChanged, this,
          [this](int index) { btQueryConvertSQL->setEnabled(index >= 0); });
  connect(btQueryConvertSQL, &QPushButton::clicked, this, &TAIAssistantQueryPanel::Execute);
  connect(btQueryConvertSQLCancel, &QPushButton::clicked, this, &TAIAssistantQueryPanel::Close);
  const int m = ScaleValue(this, 16), g = ScaleValue(this, 8);
  auto* fields = new QHBoxLayout;
  fields->setSpacing(g);
  fields->addWidget(cbQueryConvertSQLConnType);
  fields->addWidget(edQueryConvertSQLServerVersion);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(g);
  buttons->addStretch();
  buttons->addWidget(btQueryConvertSQL);
  buttons->addWidget(btQueryConvertSQLCancel);
  auto* layout = new QVBoxLayout(plQuery);
  layout->setContentsMargins(m, m, m, m);
  layout->setSpacing(g);
  layout->addWidget(laQueryConvertSQLTitle);
  layout->addLayout(fields);
  layout->addLayout(buttons);
  plQuery->hide();
}

// Builds the three alternative views and the bottom bar's buttons. The editors and the chat view
// are not made here but by the Layout methods when first needed, inside the empty holders added
// now.
void TAIAssistantQueryPanel_SQLEditor::CreateResultViews()
{
  const int m = ScaleValue(this, 16), h = ScaleValue(this, 4);
  plResultCompare = NewPart(plResult);
  laResultCompareLeft = new QLabel(Translate(u"Original Text"_s), plResultCompare);
  laResultCompareRight = ResultCaption(u"AI Suggested Text"_s, plResultCompare);
  auto* compare = new QGridLayout(plResultCompare);
  compare->setContentsMargins(0, h, 0, h);
  compare->setHorizontalSpacing(h);
  compare->addWidget(laResultCompareLeft, 0, 0);
  compare->addWidget(laResultCompareRight, 0, 1);
  // LayoutCompare finds these two holders by their grid cells, (1, 0) and (1, 1), and
  // LayoutPreview finds its own as item 1 of the layout, after the caption. Moving them means
  // changing those lookups as well.
  compare->addWidget(NewPart(plResultCompare), 1, 0);
  compare->addWidget(NewPart(plResultCompare), 1, 1);
  compare->setRowStretch(1, 1);
  AddResultView(plResultCompare);

  plResultPreview = NewPart(plResult);
  laResultPreview = ResultCaption(u"AI Suggested Text"_s, plResultPreview);
  auto* preview = new QVBoxLayout(plResultPreview);
  preview->setContentsMargins(0, h, 0, h);
  preview->addWidget(laResultPreview);
  preview->addWidget(NewPart(plResultPreview), 1);
  AddResultView(plResultPreview);

  plResultText = NewPart(plResult);
  plResultTextSession = NewPart(plResultText);
  // An empty layout now, so that LayoutText can just add the chat view to it.
  new QVBoxLayout(plResultTextSession);
  plResultTextSession->layout()->setContentsMargins(0, 0, 0, 0);
  laResultTextRemark = new QLabel(u"* "_s + Translate(u"No code block is returned from AI."_s), plResultText);
  auto* text = new QVBoxLayout(plResultText);
  text->setContentsMargins(0, h, 0, h);
  text->setSpacing(ScaleValue(this, 8));
  text->addWidget(plResultTextSession, 1);
  text->addWidget(laResultTextRemark);
  laResultTextRemark->setContentsMargins(m, 0, 0, 0);
  AddResultView(plResultText);

  QWidget* bar = btResultBottomClose->parentWidget();
  btResultBottomNewQuery = new QPushButton(Translate(u"New Query"_s), bar);
  btResultBottomApply = new QToolButton(bar);
  btResultBottomApply->setText(Translate(u"Apply"_s));
  pmApply = new QMenu(btResultBottomApply);
  for (const TAIAssistantQueryApplyType type : {aqatReplaceAll, aqatReplaceSelected, aqatInsert, aqatAppend})
    pmApply->addAction(AIQueryApplyCaption(type), this, [this, type] { Apply(type); });
  btResultBottomContinue = new QPushButton(Translate(u"Continue in New Chat"_s), bar);
  // Reads the default type at the time of the click, so a later SetResultApplyTypeDefault takes
  // effect without connecting again.
  connect(btResultBottomApply, &QToolButton::clicked, this, [this] { Apply(FResultApplyTypeDefault); });
  connect(btResultBottomContinue, &QPushButton::clicked, this, &TAIAssistantQueryPanel_SQLEditor::ContinueInNewChat);
  connect(btResultBottomNewQuery, &QPushButton::clicked, this, &TAIAssistantQueryPanel_SQLEditor::NewQuery);
  for (QWidget* button : std::initializer_list<QWidget*>{btResultBottomNewQuery, btResultBottomApply, btResultBottomContinue})
    AddResultBarRight(button);
}

// Clears the mark left by ContinueInNewChat, so ApplyIfClosingWithApply does not continue the
// session.
void TAIAssistantQueryPanel_SQLEditor::CloseWithoutApply()
{
  FCloseWithContinueInNewChat = false;
  TAIAssistantQueryResultPanel::CloseWithoutApply();
}

bool TAIAssistantQueryPanel_SQLEditor::IsConvert() const
{
  return Query() && Query()->FQueryType_Cache == TCMAIAssistantQueryType::AIAssistantQueryTypeConvertSQL;
}

bool TAIAssistantQueryPanel_SQLEditor::IsCustom() const
{
  return Query() && Query()->FQueryType_Cache == TCMAIAssistantQueryType::AIAssistantQueryTypeCustom;
}

// Code is shown for a query that asks for code, or for a block picked in the chat view of a text
// answer, and in both cases just when there is code. An empty block sends LayoutResult to the text
// view.
bool TAIAssistantQueryPanel_SQLEditor::ShowsCode() const
{
  return Query() &&
         (FCompareOrPreview ||
          Query()->FResultType_Cache == TCMAIAssistantQueryResultType::AIAssistantQueryResultTypeCodeBlock) &&
         !FResultCodeBlock.isEmpty();
}

// Back leads from a picked block to the text, or from a result to the editing of a custom query.
// GetCanEdit needs the opposite of all these conditions, so the two are never true together.
bool TAIAssistantQueryPanel_SQLEditor::GetCanGoBack() const
{
  return FCompareOrPreview || IsHistory() || (QueryDesign() && IsCustom());
}

bool TAIAssistantQueryPanel_SQLEditor::GetCanEdit() const
{
  return !FCompareOrPreview && !IsHistory() && !QueryDesign() && IsCustom();
}

// Has two meanings: with a picked block on show it returns to the answer, otherwise it opens the
// query for editing.
void TAIAssistantQueryPanel_SQLEditor::GoBack()
{
  if (!FCompareOrPreview) {
    DoEdit();
    return;
  }
  // Back from a block picked in the text: the page shows again what the query gave (read from
  // the result's conversation now: continued in a new chat, the run's own went with it).
  FCompareOrPreview = false;
  FResultCodeBlock = ObtainFirstCodeBlock(ResultQuerySession());
  UpdateLayout();
}

// Holds read access while the session handle is taken from the result. Zero means there is no
// result yet, and LayoutResult then draws nothing.
TDeverirHandle TAIAssistantQueryPanel_SQLEditor::ResultQuerySession() const
{
  if (!QueryResult())
    return 0;
  const TCMReadAccess access(*QueryResult());
  return QueryResult()->QuerySession();
}

QList<STAICodeBlockAction> TAIAssistantQueryPanel_SQLEditor::QuerySessionPanelGetCodeBlockActions()
{
  return {STAICodeBlockAction::New(Translate(u"Compare or Preview"_s), [this](const QString& code) {
    QuerySessionPanelCodeBlockCompareOrPreview(code);
  })};
}

// Overrides the result type through FCompareOrPreview, so that ShowsCode holds for a text answer
// too. GoBack undoes it.
void TAIAssistantQueryPanel_SQLEditor::QuerySessionPanelCodeBlockCompareOrPreview(const QString& code)
{
  FCompareOrPreview = true;
  FResultCodeBlock = code;
  UpdateLayout();
}

bool TAIAssistantQueryPanel_SQLEditor::GetCanSave() const { return QueryDesign() && IsCustom(); }

// aqatUnknown is stored but leaves the button's caption as it was, since it has no caption of its
// own.
void TAIAssistantQueryPanel_SQLEditor::SetResultApplyTypeDefault(TAIAssistantQueryApplyType value)
{
  if (value == FResultApplyTypeDefault)
    return;
  FResultApplyTypeDefault = value;
  if (value != aqatUnknown)
    btResultBottomApply->setText(AIQueryApplyCaption(value));
}

// The type is stored before closing, so whoever handles the close can read how the code is to be
// applied.
void TAIAssistantQueryPanel_SQLEditor::Apply(TAIAssistantQueryApplyType type)
{
  FResultApplyType = type;
  ApplyAndClose();
}

// Marks the close as a continuation; ApplyIfClosingWithApply acts on the mark.
void TAIAssistantQueryPanel_SQLEditor::ContinueInNewChat()
{
  FCloseWithContinueInNewChat = true;
  Close();
}

// Enter applies the suggestion just while a result with a visible Apply button is on show. Other
// keys, and Enter in other states, go to the base panel.
void TAIAssistantQueryPanel_SQLEditor::keyPressEvent(QKeyEvent* event)
{
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && event->modifiers() == Qt::NoModifier && State() == aqsResult && btResultBottomApply->isVisible()) {
    Apply(FResultApplyTypeDefault);
    return;
  }
  TAIAssistantQueryResultPanel::keyPressEvent(event);
}

// Goes back to the conversion page with the former target still chosen, as LayoutQuery fills the
// list just once. Other kinds of query have no such page.
void TAIAssistantQueryPanel_SQLEditor::NewQuery()
{
  if (!IsConvert())
    return;
  SetState(aqsQuery);
  SetDefaultFocus();
}

void TAIAssistantQueryPanel_SQLEditor::ApplyIfClosingWithApply()
{
  TAIAssistantQueryResultPanel::ApplyIfClosingWithApply();
  if (!FCloseWithContinueInNewChat)
    return;
  // The result stays the panel's until the panel goes, which is after this call returns.
  if (const TDeverirHandle result = QueryResultHandle())
    DeverirThreadCenter->StartThread([result] { CCDeverir->aiAssistantContinueQuerySession(result); });
}

void TAIAssistantQueryPanel_SQLEditor::UserInfoChanged()
{
  FUserInfo_SQLEditor = dynamic_cast<TAIAssistantQueryUserInfo_SQLEditor*>(UserInfo());
}

// The target joins the chosen name and the typed version, as in "MySQL 8.0". It is built for every
// query, with IsConvert passed along to tell whether it matters.
TAIQueryInputs TAIAssistantQueryPanel_SQLEditor::ObtainInputs()
{
  if (!FUserInfo_SQLEditor || !Query())
    return {};
  const QString target = cbQueryConvertSQLConnType->currentText() + u' ' + edQueryConvertSQLServerVersion->text();
  return AIQueryInputsOfSQLEditor(*FUserInfo_SQLEditor, Query()->FInputTypes_Cache, IsConvert(), target);
}

// Settings are read before any editor exists, so the editors start with the stored wrap and diff.
// A conversion waits for its target on the query page; other queries run at once.
void TAIAssistantQueryPanel_SQLEditor::PrepareShow()
{
  TAIAssistantQueryResultPanel::PrepareShow();
  LoadSettings();
  btResultBottomCompare->setChecked(true);
  if (IsConvert()) {
    SetState(aqsQuery);
    cbQueryConvertSQLConnType->setFocus();
  } else
    Execute();
}

// Takes over a finished result before the layout is redone, since UpdateLayout works from the
// session and code block set here.
void TAIAssistantQueryPanel_SQLEditor::StateChangedEvent()
{
  TAIAssistantQueryResultPanel::StateChangedEvent();
  if (State() == aqsResult && QueryResult()) {
    const TDeverirHandle session = ResultQuerySession();
    // A new answer's conversation gets its own chat view.
    if (session != FQuerySession) {
      // The chat view goes before the service it refers to. LayoutText makes both again when a
      // text is to be shown.
      delete FQuerySessionPanel;
      FQuerySessionPanel = nullptr;
      FQuerySessionService.reset();
      FQuerySession = session;
      // A block picked in the previous conversation has no place in the new one.
      FCompareOrPreview = false;
    }
    // For a text answer no block is looked for; ShowsCode is then false until the user picks one.
    if (Query() && Query()->FResultType_Cache == TCMAIAssistantQueryResultType::AIAssistantQueryResultTypeCodeBlock)
      FResultCodeBlock = ObtainFirstCodeBlock(FQuerySession);
  }
  UpdateLayout();
}

void TAIAssistantQueryPanel_SQLEditor::FillConvertTargets()
{
  // Each kind of server, followed by the distinct products built on it (TiDB on MySQL, Redshift
  // on PostgreSQL), each name once per kind; an item holds its kind and its provider.
  QComboBox* combo = cbQueryConvertSQLConnType;
  // Matches on kind and displayed name, not on the provider number, so two providers with the same
  // name under one kind count as one entry. Returns -1 if there is none.
  const auto find = [combo](TCCConnType type, int32_t provider) {
    const QString name = GetServerTypeName(type, provider);
    for (int i = 0; i < combo->count(); ++i)
      if (combo->itemData(i).toInt() == int(type) && combo->itemText(i) == name)
        return i;
    return -1;
  };
  const auto add = [&](TCCConnType type, int32_t provider) {
    if (find(type, provider) >= 0)
      return;
    combo->addItem(SmallCollectionIcon(GetServerImageIndex(type, provider, true)), GetServerTypeName(type, provider),
                   int(type));
    // The kind is in the item's default data, so the provider needs a role of its own.
    combo->setItemData(combo->count() - 1, provider, ConvertTargetProviderRole);
  };
  // Each kind is added with provider 0 first, which puts it ahead of the products built on it.
  for (const TCCConnType type : ConnTypeList()) {
    add(type, 0);
    for (const TServiceProviderInfo& provider : ServiceProviderList())
      if (provider.ConnType == type && IsDistinctProductProvider(type, provider.ServiceProvider))
        add(type, provider.ServiceProvider);
  }
  // The editor's own server first: its product, else its kind.
  const int index =
    FUserInfo_SQLEditor ? find(FUserInfo_SQLEditor->ServerConnType, FUserInfo_SQLEditor->ServerServiceProvider) : -1;
  // Without user info, or if the server is not in the list, the index is -1 and the first entry is
  // taken.
  combo->setCurrentIndex(std::max(0, index));
}

void TAIAssistantQueryPanel_SQLEditor::LayoutQuery()
{
  // Filled on first use and then kept, so the user's choice survives a return to this page.
  if (cbQueryConvertSQLConnType->count() == 0)
    FillConvertTargets();
  resize(width(), plQuery->sizeHint().height());
}

// Sets the whole result page from the present state and can run any number of times. At most one
// of the three views is visible: comparison or preview if there is code, else the chat text if the
// panel offers it.
void TAIAssistantQueryPanel_SQLEditor::LayoutResult()
{
  if (!FQuerySession || !Query())
    return;
  const bool code = ShowsCode();
  // Chips for the attached inputs are made on the first pass that yields any and reused
  // afterwards. The list is asked for with refresh, and types without a bit, not chosen, or not
  // fitting the server are skipped.
  if (FAttachmentPanelList.isEmpty()) {
    QHBoxLayout* row = ResultRequestRow();
    for (const TStringItem& item : AttachTypeList(Query()->FCCHandle, true)) {
      const int tag = int(item.Object);
      if (!IsTagged(tag) || !Query()->FInputTypes_Cache.Contains(tag))
        continue;
      if (tag == int(AIAssistantQueryInputTypeAttachSchemas) && SchemaHidden(ServerConnType()))
        continue;
      auto* chip = new TAIAssistantQueryTag(edResultTopRequest->parentWidget());
      chip->SetCaption(item.Text);
      chip->SetupControls();
      row->addWidget(chip);
      FAttachmentPanelList.append(chip);
    }
  }
  // Just custom queries have a request to show; for the others it is empty and the chips are
  // hidden with it.
  const QString request = IsCustom() ? Query()->FRequest_Cache : QString();
  ShowResultHeader(Query()->FName_Cache, request);
  for (QWidget* chip : std::as_const(FAttachmentPanelList))
    chip->setVisible(!request.isEmpty());
  // For a fix, or in a panel without chat text, there is a single way to apply, so the button
  // loses its menu and acts by a plain click.
  const bool fix =
    !OffersChatText() || Query()->FQueryType_Cache == TCMAIAssistantQueryType::AIAssistantQueryTypeFixSQL;
  btResultBottomApply->setMenu(fix ? nullptr : pmApply);
  btResultBottomApply->setPopupMode(fix ? QToolButton::DelayedPopup : QToolButton::MenuButtonPopup);
  plResultCompare->setVisible(code && btResultBottomCompare->isChecked());
  plResultPreview->setVisible(code && !btResultBottomCompare->isChecked());
  const bool text = !code && OffersChatText();
  plResultText->setVisible(text);
  // "Close" after reading a text; "Cancel" where a suggestion could have been applied.
  btResultBottomClose->setText(Translate(text ? u"Close"_s : u"Cancel"_s));
  // Enter goes to Close when there is nothing to apply; with code on show, keyPressEvent uses it
  // for Apply.
  btResultBottomClose->setDefault(!code);
  btResultBottomCompare->setVisible(code);
  ShowResultBarButtons();
  btResultBottomContinue->setVisible(!code && IsCustom() && OffersChatText());
  btResultBottomApply->setVisible(code);
  btResultBottomNewQuery->setVisible(IsConvert());
  if (code && btResultBottomCompare->isChecked())
    LayoutCompare();
  else if (code)
    LayoutPreview();
  else if (OffersChatText())
    LayoutText();
}

// Makes a read-only editor inside the given holder, reusing the holder's layout if it has one. The
// caller keeps the pointer and the destructor deletes it.
TAIAssistantQueryEEMemo* TAIAssistantQueryPanel_SQLEditor::CreateEditor(QWidget* holder, TCCConnType connType)
{
  auto* editor = new TAIAssistantQueryEEMemo;
  editor->InitEditor(holder);
  auto* layout = holder->layout() ? holder->layout() : new QVBoxLayout(holder);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(editor);
  ApplyEditorOptions(editor, connType);
  // Set after ApplyEditorOptions, so that these values hold whatever the general editor options
  // say.
  editor->SetReadOnly(true);
  editor->SetShowLineNumber(true);
  editor->SetUseFolding(false);
  editor->SetWordWrap(FWordWrap);
  QWidget* view = editor->EditorWidget();
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  // The menu is adjusted to this editor before it opens. The position is relative to the view and
  // has to be mapped to the screen.
  connect(view, &QWidget::customContextMenuRequested, this, [this, editor, view](const QPoint& at) {
    pmEEMemoPopup(editor);
    pmEEMemo->popup(view->mapToGlobal(at));
  });
  return editor;
}

TCCConnType TAIAssistantQueryPanel_SQLEditor::ServerConnType() const
{
  return FUserInfo_SQLEditor ? FUserInfo_SQLEditor->ServerConnType : ccUnknown;
}

// Returns the text the query was given: the selection if attached and not empty, else the full
// text under the same conditions, else nothing. If both were attached, the selection wins.
QString TAIAssistantQueryPanel_SQLEditor::OriginalText() const
{
  if (!FUserInfo_SQLEditor || !Query())
    return {};
  const TCMAIAssistantQueryInputTypeSet inputs = Query()->FInputTypes_Cache;
  if (inputs.Contains(AIAssistantQueryInputTypeSelectedText) && !FUserInfo_SQLEditor->SelectedText.isEmpty())
    return CrLfLineBreaks(FUserInfo_SQLEditor->SelectedText);
  if (inputs.Contains(AIAssistantQueryInputTypeAllText) && !FUserInfo_SQLEditor->FullText.isEmpty())
    return CrLfLineBreaks(FUserInfo_SQLEditor->FullText);
  return {};
}

void TAIAssistantQueryPanel_SQLEditor::LayoutCompare()
{
  const TCCConnType connType = ServerConnType();
  auto* grid = static_cast<QGridLayout*>(plResultCompare->layout());
  if (!FCompareLeft)
    FCompareLeft = CreateEditor(grid->itemAtPosition(1, 0)->widget(), connType);
  if (!FCompareRight)
    FCompareRight = CreateEditor(grid->itemAtPosition(1, 1)->widget(), connType);
  bool changed = false;
  // Texts are set just when they differ from what is shown, so a mere relayout does not reset the
  // editors. FShownLeft and FShownRight must therefore change together with them.
  if (const QString left = OriginalText(); left != FShownLeft) {
    FCompareLeft->SetText(left.toUtf8());
    FShownLeft = left;
    changed = true;
  }
  if (FResultCodeBlock != FShownRight) {
    FCompareRight->SetText(FResultCodeBlock.toUtf8());
    FShownRight = FResultCodeBlock;
    changed = true;
  }
  FCompareLeft->SetWordWrap(FWordWrap);
  FCompareRight->SetWordWrap(FWordWrap);
  FCompareLeft->SetPairMemo(FDiff ? FCompareRight : nullptr);
  // Comparing again is needed when a text changed, or when diff is on and no comparison is running
  // yet; otherwise the present marks still hold.
  if (FDiff && (changed || !FCompareLeft->TextComparatorIsActive()))
    FCompareLeft->CompareText(FCompareRight);
}

void TAIAssistantQueryPanel_SQLEditor::LayoutPreview()
{
  // The suggestion is read in the dialect it was written for: a conversion's target.
  TCCConnType connType = ServerConnType();
  if (IsConvert() && cbQueryConvertSQLConnType->currentIndex() >= 0)
    connType = TCCConnType(cbQueryConvertSQLConnType->currentData().toInt());
  // A new editor gets its dialect on creation; an existing one is switched just when the
  // conversion's target has changed since the last layout.
  if (!FPreview)
    FPreview = CreateEditor(plResultPreview->layout()->itemAt(1)->widget(), connType);
  else if (connType != FPreviewConnType)
    FPreview->SetLanguageWithConnType(connType);
  FPreviewConnType = connType;
  FPreview->SetWordWrap(FWordWrap);
  if (FResultCodeBlock != FShownPreview) {
    FPreview->SetText(FResultCodeBlock.toUtf8());
    FShownPreview = FResultCodeBlock;
  }
}

// Makes the chat view once per conversation; StateChangedEvent discards it when a new one arrives.
void TAIAssistantQueryPanel_SQLEditor::LayoutText()
{
  if (!FQuerySessionPanel) {
    // The view takes the service by reference, so the service is made first and must outlive it.
    FQuerySessionService = std::make_unique<TAIQuerySessionService>(FQuerySession);
    FQuerySessionPanel =
      new TAIAssistantChatSessionPanel(*FQuerySessionService, FQuerySessionService->Session(), plResultTextSession);
    FQuerySessionPanel->setObjectName(u"plQuerySession"_s);
    plResultTextSession->layout()->addWidget(FQuerySessionPanel);
    FQuerySessionPanel->SetIsQuerySession(true);
    FQuerySessionPanel->SetOnGetCodeBlockActions([this] { return QuerySessionPanelGetCodeBlockActions(); });
    FQuerySessionPanel->ApplyTheme();
    FQuerySessionPanel->PrepareShow();
  }
  // Explains why text appears although code was asked for: the answer held no code block.
  laResultTextRemark->setVisible(Query()->FResultType_Cache ==
                                   TCMAIAssistantQueryResultType::AIAssistantQueryResultTypeCodeBlock &&
                                 FResultCodeBlock.isEmpty());
}

// Gives focus to the first of these that is on screen. isVisible is false for a widget on a hidden
// page, so this follows the state and view without asking for them; the panel itself is the last
// resort.
void TAIAssistantQueryPanel_SQLEditor::SetDefaultFocus()
{
  for (QWidget* candidate : std::initializer_list<QWidget*>{
         cbQueryConvertSQLConnType, FCompareRight ? FCompareRight->EditorWidget() : nullptr,
         FPreview ? FPreview->EditorWidget() : nullptr, FQuerySessionPanel ? FQuerySessionPanel->Transcript() : nullptr})
    if (candidate && candidate->isVisible()) {
      candidate->setFocus();
      return;
    }
  setFocus();
}

// Saves the choice even if the editors do not exist yet; LayoutCompare then applies it when it
// creates them.
void TAIAssistantQueryPanel_SQLEditor::SetDiff(bool value)
{
  FDiff = value;
  SaveSettings();
  if (!FCompareLeft || !FCompareRight)
    return;
  if (FDiff) {
    FCompareLeft->CompareText(FCompareRight);
    FCompareLeft->SetPairMemo(FCompareRight);
  } else {
    FCompareLeft->DisableCompareText(FCompareRight);
    FCompareLeft->SetPairMemo(nullptr);
  }
}

void TAIAssistantQueryPanel_SQLEditor::SetWordWrap(bool value)
{
  FWordWrap = value;
  SaveSettings();
  for (TEEMemo* editor : std::initializer_list<TEEMemo*>{FCompareLeft, FCompareRight, FPreview})
    if (editor)
      editor->SetWordWrap(FWordWrap);
  // LayoutCompare repeats a comparison for changed texts or when none is active, so after a change
  // of wrap it is run again here.
  if (FDiff && FCompareLeft && FCompareRight)
    FCompareLeft->CompareText(FCompareRight);
}

// A missing key or value leaves the field as it is, so the defaults hold until something has been
// saved.
void TAIAssistantQueryPanel_SQLEditor::LoadSettings()
{
  TDeverirRegistry reg;
  if (!reg.OpenKeyReadOnly(AIActionKey()))
    return;
  if (const std::optional<uint32_t> diff = reg.ReadDword(u"Diff"_s))
    FDiff = *diff != 0;
  if (const std::optional<uint32_t> wrap = reg.ReadDword(u"WordWrap"_s))
    FWordWrap = *wrap != 0;
}

// Writes both values whichever of them changed. If the key cannot be opened, the choice still
// holds for this panel but is not kept.
void TAIAssistantQueryPanel_SQLEditor::SaveSettings()
{
  TDeverirRegistry reg;
  if (!reg.OpenKey(AIActionKey(), true))
    return;
  reg.WriteDword(u"Diff"_s, FDiff ? 1 : 0);
  reg.WriteDword(u"WordWrap"_s, FWordWrap ? 1 : 0);
}
