/*
 * Runs the editing page of one AI Action, from loading its dirty copy to saving it and closing.
 * Once the base form reports it is prepared, PrepareShowCompleted takes the dirty copy from the
 * form service, stamps the page's use case on it and fills the controls. Edits then pass through
 * ControlChange, which clears FCanClose; that flag decides whether closing asks to save. Saving
 * runs on a worker and comes back through SaveFinished, which also completes a close that was
 * waiting for it. The suggestion bubbles float over the request editor and are drawn at random,
 * laid out again on resize and hidden as soon as the request has text.
 */
#include "ai/AIAssistantQueryDesignForm.h"

#include "AIQueryChoiceLists.h"
#include "ai/AIAssistantComboBox.h"
#include "ai/AIAssistantQueryManager.h"
#include "ai/AIAssistantQueryWidgets.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "forms/InputBox.h"
#include "forms/WDialogs.h"
#include "model/AIAssistantOptions.h"
#include "theme/ThemePalette.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace {

// Enter on the numeric keypad carries KeypadModifier, so that bit is masked out before the
// comparison. Control must then be the sole modifier: Ctrl+Shift+Enter does not match.
bool IsCtrlEnter(const QKeyEvent* key)
{
  return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
         (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

// Draws the texts without repeating one, each paired with the request text of its position.
std::pair<QStringList, QStringList> DrawSuggestions(QStringList texts, QStringList requests, int count)
{
  QStringList picked, pickedRequests;
  // Capping at the number of texts keeps the loop finite: 5 texts with a count of 2 give 2 draws,
  // 1 text gives 1.
  const int k = std::min<int>(count, int(texts.size()));
  while (picked.size() < k) {
    const int i = int(QRandomGenerator::global()->bounded(texts.size()));
    // Taking the text out of the list is what prevents a repeat. The request at the same index is
    // taken out as well, so the remaining entries of two equally long lists still match.
    picked.append(texts.takeAt(i));
    if (i < requests.size())
      pickedRequests.append(requests.takeAt(i));
  }
  return {picked, pickedRequests};
}

} // namespace

TAIAssistantQuerySuggestionBubble::TAIAssistantQuerySuggestionBubble(QWidget* parent) : TRoundedPanel(parent)
{
  setCursor(Qt::PointingHandCursor);
  ApplyThemeColors();
  FitHeight = FitWidth = false;
}

// The colours are copied into fields, so they go stale on a change of theme unless this runs
// again; DrawCaption instead looks its text colour up at each paint.
void TAIAssistantQuerySuggestionBubble::ApplyThemeColors()
{
  BackgroundColor = ThemeColor(TThemeColor::AIQueryPanel);
  BorderColor = ThemeColor(TThemeColor::AIQueryChipBorder);
}

void TAIAssistantQuerySuggestionBubble::changeEvent(QEvent* event)
{
  // A switch of theme restyles the bubble: its fill and frame follow the theme now on.
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) {
    ApplyThemeColors();
    update();
  }
  TRoundedPanel::changeEvent(event);
}

// Measures the caption on one line first, then again wrapped at the width chosen. With a pad of 8
// and a limit of 368, a caption 100 wide gives a bubble of 116, while one 500 wide is held at 368
// and wraps within 352.
void TAIAssistantQuerySuggestionBubble::FitTo(int maxWidth)
{
  const int pad = ScaleValue(this, 8);
  const QRect one = fontMetrics().boundingRect(Caption());
  const int width = std::min(one.width() + 2 * pad, maxWidth);
  const QRect wrapped = fontMetrics().boundingRect(QRect(0, 0, width - 2 * pad, 10000), Qt::TextWordWrap, Caption());
  setFixedSize(width, wrapped.height() + pad);
}

void TAIAssistantQuerySuggestionBubble::DrawCaption(QPainter& painter)
{
  // This must stay the same pad as in FitTo; with another one the lines would break differently
  // from the measured ones and miss the height set for them.
  const int pad = ScaleValue(this, 8);
  painter.setPen(ThemeQColor(TThemeColor::Text));
  painter.drawText(rect().adjusted(pad, 0, -pad, 0), Qt::AlignVCenter | Qt::TextWordWrap, Caption());
}

TAIAssistantQueryDesignForm::TAIAssistantQueryDesignForm(QWidget* owner)
    : TLibccBaseForm(owner), cbConfig(new TAIAssistantComboBox(this)), meRequest(new QPlainTextEdit(this)),
      btExpandCollapse(new TAIAssistantQueryExpandCollapseButton(this))
{
  FFormType = FormTypeAIAssistantQueryForm;
  setAutoFillBackground(true);
  BindThemeColor(this, QPalette::Window, TThemeColor::AIQueryPanel);
  cbConfig->SetNoItemString(Translate(u"No AI Assistant"_s));
  cbConfig->SetNoItemSelectedString(Translate(u"Choose AI Assistant"_s));
  meRequest->setPlaceholderText(Translate(u"You can ask AI a question..."_s));
  // The editor has the focus while the user types and would consume Enter itself, so Ctrl+Enter
  // has to be caught before it gets there.
  meRequest->installEventFilter(this);
  // QComboBox emits activated only for a choice by the user, not for an index set in code.
  // LoadConfigs can therefore select an entry without replacing the user's default configuration.
  connect(cbConfig, &QComboBox::activated, this, [this] { cbConfigChange(true); });
  connect(meRequest, &QPlainTextEdit::textChanged, this, &TAIAssistantQueryDesignForm::meRequestChange);
}

TAIAssistantQueryDesignForm::~TAIAssistantQueryDesignForm() = default;

int32_t TAIAssistantQueryDesignForm::ObjectTypeIndex() { return int32_t(TCMObjectType::AIAssistantQuery); }

void TAIAssistantQueryDesignForm::BuildTitleCaption() { FTitleCap.clear(); }

void TAIAssistantQueryDesignForm::ClearAskTexts() { TLibccBaseForm::ClearAskTexts(); }

TDeverirHandle TAIAssistantQueryDesignForm::GetContextObjectHandle()
{
  return FCSFormHandle ? CCDeverir->designFormGetContextObjectRef(FCSFormHandle) : 0;
}

void TAIAssistantQueryDesignForm::SetUserInfo(TAIAssistantQueryUserInfo* value)
{
  FUserInfo = value;
  UserInfoChanged();
}

// Null while there is no dirty copy. The controls are written before the fetch, so the properties
// are read after the latest edits went in.
TCMAIAssistantQuery* TAIAssistantQueryDesignForm::GetDirtyQuery()
{
  if (!FDirtyQuery)
    return nullptr;
  if (FDirtyQuery->QueryType() == TCMAIAssistantQueryType::AIAssistantQueryTypeCustom)
    UpdateCustomQuery();
  FDirtyQuery->fetchProperties();
  return FDirtyQuery;
}

// The page lives inside the popover, not in the window list that the service's reports of a new
// copy reach: it asks the service for the copy it edits.
void TAIAssistantQueryDesignForm::FollowDirtyObject()
{
  if (const TDeverirHandle dirty = CCDeverir->designFormGetDirtyObjectRef(FCSFormHandle);
      dirty != GetDirtyObjectHandle())
    SetDirtyObjectHandle(dirty);
  // The cast gives null when the dirty object is missing or of another type; EditDirtyQuery and
  // SaveAIAssistantQuery then do nothing.
  FDirtyQuery = dynamic_cast<TCMAIAssistantQuery*>(DirtyObject());
}

void TAIAssistantQueryDesignForm::EditDirtyQuery(const std::function<void(TCMAIAssistantQuery& query)>& edit)
{
  if (!FDirtyQuery)
    return;
  // The page's own bracket on the copy reads; a write takes a bracket of its own.
  TCMWriting<TCMAIAssistantQuery> writer(FDirtyQuery->FCCHandle);
  edit(writer);
}

// FUseCase must be set by the derived page before this runs, because it is written into the copy
// here. The done flag and the signal come last, so listeners find the controls already filled.
void TAIAssistantQueryDesignForm::PrepareShowCompleted()
{
  TLibccBaseForm::PrepareShowCompleted();
  FollowDirtyObject();
  if (FDirtyQuery) {
    EditDirtyQuery([this](TCMAIAssistantQuery& query) { query.SetUseCases({FUseCase}); });
    FDirtyQuery->fetchProperties();
  }
  PrepareControls();
  FPrepareShowDone = true;
  emit PrepareShowDoneSignal();
}

void TAIAssistantQueryDesignForm::PrepareControls()
{
  SetupControls();
  AfterObjectRelatedProperties();
  LoadConfigs();
  LoadRequestSuggestions();
  // Filling the request editor fires textChanged, which counts as an edit and clears the flag.
  // Setting it last keeps mere loading from raising the save question; an override that changes
  // the request after calling this has to set it again.
  FCanClose = true;
}

void TAIAssistantQueryDesignForm::ControlChange()
{
  FCanClose = false;
  emit ControlChanged();
}

void TAIAssistantQueryDesignForm::LoadConfigs()
{
  cbConfig->LoadConfigList(&VisibleAIAssistantConfigs);
  if (FUserInfo)
    if (const int index = cbConfig->IndexOfConfig(FUserInfo->ConfigUUID); index >= 0)
      cbConfig->SetItemIndex(index);
  // Runs even when the remembered configuration is not in the list, so the caller's context takes
  // over whatever entry is now selected. False leaves the user's default alone.
  cbConfigChange(false);
}

// With no configuration at the current index the context keeps its earlier UUID, yet ConfigChanged
// is still emitted.
void TAIAssistantQueryDesignForm::cbConfigChange(bool byUser)
{
  SetupControls();
  if (const TCMAIAssistantConfig* config = cbConfig->ConfigAt(cbConfig->currentIndex())) {
    if (FUserInfo)
      FUserInfo->ConfigUUID = config->FUUID_Cache;
    if (byUser)
      SetDefaultAIAssistantConfig(config->FUUID_Cache);
  }
  emit ConfigChanged();
}

void TAIAssistantQueryDesignForm::meRequestChange()
{
  ControlChange();
  UpdateRequestSuggestionVisible();
  if (plRequestSuggestion && plRequestSuggestion->isVisibleTo(this))
    LayoutRequestSuggestions();
}

bool TAIAssistantQueryDesignForm::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == meRequest && event->type() == QEvent::KeyPress && IsCtrlEnter(static_cast<QKeyEvent*>(event))) {
    RequestAskAI();
    // Reports the key as handled even when CanAskAI refuses, so Ctrl+Enter does not reach the
    // editor.
    return true;
  }
  return TLibccBaseForm::eventFilter(watched, event);
}

void TAIAssistantQueryDesignForm::RequestAskAI()
{
  if (CanAskAI())
    emit AskAIRequested();
}

void TAIAssistantQueryDesignForm::keyPressEvent(QKeyEvent* event)
{
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  if (event->key() == Qt::Key_S &&
      (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier))) {
    SaveAIAssistantQuery(modifiers & Qt::ShiftModifier);
    return;
  }
  // The page stands inside the popover: Escape and Enter are the popover's.
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // An ignored key event travels on to the parent widget.
    event->ignore();
    return;
  }
  TLibccBaseForm::keyPressEvent(event);
}

void TAIAssistantQueryDesignForm::resizeEvent(QResizeEvent* event)
{
  TLibccBaseForm::resizeEvent(event);
  SetupControls();
  LayoutRequestSuggestions();
}

void TAIAssistantQueryDesignForm::SetDefaultFocus()
{
  if (isVisible())
    setFocus();
}

int TAIAssistantQueryDesignForm::AskSave()
{
  return WAskSaveChanges(Translate(u"Do you want to save your changes to the AI Action?"_s));
}

// A new action is never asked about, so closing it drops its text without a question.
bool TAIAssistantQueryDesignForm::NeedAskSave() { return !GetIsNewDesignForm() && !FCanClose; }

// Does nothing while another save runs. Cancelling the name prompt returns before the copy,
// FSaving or the controls are touched.
void TAIAssistantQueryDesignForm::SaveAIAssistantQuery(bool saveAs)
{
  if (!FDirtyQuery || FSaving)
    return;
  const bool askName = saveAs || GetIsNewDesignForm();
  if (askName) {
    QString name = FDirtyQuery->GetName();
    if (WInputSaveName(Translate(u"Save As"_s), Translate(u"AI Action Name"_s) + u':', name) != mrOk)
      return;
    EditDirtyQuery([&name](TCMAIAssistantQuery& query) { query.SetName(name); });
  }
  // The worker saves the service's copy, not the widgets, so the controls have to be written into
  // it first.
  UpdateCustomQuery();
  FSaving = true;
  emit SaveBegin();
  DisableUIOwn();
  // Both values are read here on the calling thread; the worker uses just these copies, and
  // members are touched again only in the function queued for the form's ID.
  const TDeverirHandle service = FCSFormHandle;
  const uint32_t formID = FormID();
  DeverirThreadCenter->StartThread([this, service, formID, askName] {
    const int32_t result = CCDeverir->designFormSave(service, askName);
    DeverirThreadCenter->QueueForForm(formID, [this, result] { SaveFinished(result); });
  });
}

void TAIAssistantQueryDesignForm::SaveFinished(int32_t result)
{
  // Must be cleared before close(), since CloseQuery refuses while it is set. On success FCanClose
  // also turns true, so that close passes without a second question. After a failure FCanClose
  // keeps its value, and unsaved changes keep the page open.
  FSaving = false;
  if (result == CC_DESIGN_FORM_SAVE_OK) {
    FCanClose = true;
    FollowDirtyObject();
  }
  EnableUIOwn();
  emit SaveEnd(result);
  if (FCanClose && FCloseAfterSave)
    close();
}

bool TAIAssistantQueryDesignForm::CloseQuery()
{
  if (FSaving)
    return false;
  if (!NeedAskSave())
    return true;
  switch (AskSave()) {
  case mrYes:
    // The save is asynchronous, so this close is refused and SaveFinished closes the page once the
    // result is in.
    FCloseAfterSave = true;
    SaveAIAssistantQuery(false);
    return false;
  case mrNo:
    // Marks the changes as given up, so a further close attempt does not ask again.
    FCanClose = true;
    FCloseAfterSave = false;
    return true;
  default:
    FCloseAfterSave = false;
    return false;
  }
}

void TAIAssistantQueryDesignForm::closeEvent(QCloseEvent* event)
{
  if (!CloseQuery()) {
    event->ignore();
    return;
  }
  TLibccBaseForm::closeEvent(event);
}

// Each call draws afresh, so the suggestions may differ from one call to the next. The panel is
// built on first need, and a page that needs none never creates it.
void TAIAssistantQueryDesignForm::LoadRequestSuggestions()
{
  if (!NeedRequestSuggestion()) {
    if (plRequestSuggestion)
      plRequestSuggestion->hide();
    return;
  }
  if (!plRequestSuggestion) {
    plRequestSuggestion = new QWidget(this);
    plRequestSuggestion->setAutoFillBackground(true);
    BindThemeColor(plRequestSuggestion, QPalette::Window, TThemeColor::Window);
    plRequestSuggestion->hide();
    laRequestSuggestion = new QLabel(plRequestSuggestion);
  }
  const auto [texts, requests] =
    DrawSuggestions(ObtainOptionsList(), ObtainOptionsList2(), std::max(0, ObtainMaxRequestSuggestionCount()));
  // Bubbles are reused while their number stays the same and get new texts below; otherwise all
  // are deleted and rebuilt.
  if (texts.size() != FBubbles.size()) {
    qDeleteAll(FBubbles);
    FBubbles.clear();
    for (qsizetype i = 0; i < texts.size(); ++i) {
      auto* bubble = new TAIAssistantQuerySuggestionBubble(plRequestSuggestion);
      connect(bubble, &TRoundedPanel::Clicked, this, [this, bubble] { RequestSuggestionClick(bubble); });
      FBubbles.append(bubble);
    }
  }
  for (qsizetype i = 0; i < texts.size(); ++i) {
    FBubbles[i]->SetCaption(texts[i]);
    FBubbles[i]->Text2 = i < requests.size() ? requests[i] : QString();
  }
  LayoutRequestSuggestions();
}

void TAIAssistantQueryDesignForm::UpdateRequestSuggestionVisible()
{
  if (!plRequestSuggestion)
    return;
  const bool shown = NeedRequestSuggestion() && meRequest->toPlainText().isEmpty() && !FBubbles.isEmpty();
  plRequestSuggestion->setVisible(shown);
  // The panel and the editor are siblings that overlap, so it has to be raised to show above the
  // editor.
  if (shown)
    plRequestSuggestion->raise();
}

// Places the panel in the editor's lower right corner. With a margin of 16, an editor 400 by 200
// and content 328 by 58, it lands 56 from the editor's left and 126 from its top.
void TAIAssistantQueryDesignForm::LayoutRequestSuggestions()
{
  if (!plRequestSuggestion)
    return;
  UpdateRequestSuggestionVisible();
  // isVisibleTo asks whether the panel would show if the page did, so the layout also works before
  // the page itself is shown.
  if (!plRequestSuggestion->isVisibleTo(this))
    return;
  const int margin = ScaleValue(this, 16), gap = ScaleValue(this, 8);
  const QRect memo(meRequest->mapTo(this, QPoint(0, 0)), meRequest->size());
  const int maxWidth = std::max(memo.width() - 2 * margin, ScaleValue(this, 80));
  laRequestSuggestion->setText(ObtainTitle());
  laRequestSuggestion->adjustSize();
  for (TAIAssistantQuerySuggestionBubble* bubble : FBubbles)
    bubble->FitTo(maxWidth);
  // Two narrow neighbours share a row when they fit it together.
  QList<QList<TAIAssistantQuerySuggestionBubble*>> rows;
  for (qsizetype i = 0; i < FBubbles.size(); ++i) {
    auto* bubble = FBubbles[i];
    auto* next = i + 1 < FBubbles.size() ? FBubbles[i + 1] : nullptr;
    // With a limit of 368 and a gap of 8, bubbles of 150 and 170 need 328 and share a row. Two of
    // 183 each pass the half-width tests but need 374, so they get a row each.
    if (next && 2 * bubble->width() < maxWidth && 2 * next->width() < maxWidth &&
        bubble->width() + gap + next->width() <= maxWidth) {
      rows.append(QList<TAIAssistantQuerySuggestionBubble*>{bubble, next});
      ++i;
    } else
      rows.append(QList<TAIAssistantQuerySuggestionBubble*>{bubble});
  }
  int contentWidth = laRequestSuggestion->width(), contentHeight = laRequestSuggestion->height();
  for (const auto& row : rows) {
    // Starting at minus one gap cancels the gap added after the last bubble: -8 + 158 + 178 = 328.
    int width = -gap, height = 0;
    for (auto* bubble : row) {
      width += bubble->width() + gap;
      height = std::max(height, bubble->height());
    }
    contentWidth = std::max(contentWidth, width);
    contentHeight += gap + height;
  }
  plRequestSuggestion->setGeometry(memo.left() + std::max(0, memo.width() - contentWidth - margin),
                                   memo.top() + std::max(0, memo.height() - contentHeight - margin), contentWidth,
                                   contentHeight);
  laRequestSuggestion->move(contentWidth - laRequestSuggestion->width(), 0);
  int top = laRequestSuggestion->height();
  for (const auto& row : rows) {
    int right = contentWidth, height = 0;
    // Rows are right-aligned, so they are filled from the right in reverse, which keeps the
    // reading order: in a width of 328 the bubble of 170 goes to 158, then the one of 150 to 0.
    for (auto it = row.rbegin(); it != row.rend(); ++it) {
      (*it)->move(right - (*it)->width(), top + gap);
      right -= (*it)->width() + gap;
      height = std::max(height, (*it)->height());
    }
    top += gap + height;
  }
  plRequestSuggestion->raise();
}

void TAIAssistantQueryDesignForm::RequestSuggestionClick(TAIAssistantQuerySuggestionBubble* bubble)
{
  // Setting the text fires textChanged, so a click counts as an edit and, with the request no
  // longer empty, hides the panel.
  meRequest->setPlainText(bubble->Text2.isEmpty() ? bubble->Caption() : bubble->Text2);
  meRequest->moveCursor(QTextCursor::End);
  meRequest->setFocus();
}
