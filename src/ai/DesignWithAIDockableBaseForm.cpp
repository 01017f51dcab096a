/*
 * Runs AI actions on the object being designed and brings their answers back into the form.
 * SetupAskAI builds the menu and registers the observers, and SetupAIQueryActions refills that
 * menu when a notification or a changed choice calls for it. OpenAskAI and AskAIWithQuery disable
 * the form, hand the object's context to a popover and show it; the popover's callbacks then lead
 * to ApplyAIQueryResult and finally to AIQueryManagerClose, which gives the form back. Comment
 * boxes work beside this: each has a hook record holding its overlay controls and text versions,
 * driven by mouse events through eventFilter.
 */
#include "ai/DesignWithAIDockableBaseForm.h"

#include "model/CMObjectType.h"
#include "ai/AIAssistantQueryDesign_GeneralDesign.h"
#include "ai/AIAssistantQueryDesign_SQLEditor.h"
#include "ai/AIAssistantQueryManager.h"
#include "ai/AIAssistantQueryManagerForm.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "core/TextRoutines.h"
#include "editor/EEMemo.h"
#include "engine/CCDeverir.h"
#include "model/AIAssistantOptions.h"
#include "model/CONotificationCenter.h"
#include "theme/ThemePalette.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

// SetupAskAI passes these same method names to addObserver as strings, so renaming a handler has
// to reach both places.
DEVERIR_NOTIFICATION_TABLE(TDesignWithAIDockableBaseForm, TDesignDockableBaseForm,
                           DEVERIR_NOTIFICATION_HANDLER(TDesignWithAIDockableBaseForm, OnProjectObjectListCached),
                           DEVERIR_NOTIFICATION_HANDLER(TDesignWithAIDockableBaseForm, OnAIFeatureVisibleChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TDesignWithAIDockableBaseForm, OnCMOptionsChanged))

namespace {

constexpr auto GeneralDesign = TCMAIAssistantQueryUseCase::AIAssistantQueryUseCaseGeneralDesign;
// The preview kind of the core library that gives the object's definition.
constexpr int32_t DefinitionPreviewType = 2;

bool IsCustom(const TCMAIAssistantQuery* query)
{
  return query && query->FQueryType_Cache == TCMAIAssistantQueryType::AIAssistantQueryTypeCustom;
}

bool IsCommentGeneration(const TCMAIAssistantQuery* query)
{
  return query &&
         query->FQueryType_Cache == TCMAIAssistantQueryType::AIAssistantQueryTypeObjectCommentGeneration;
}

// The first answer stores two versions, the text before it and the answer itself, so one answer is
// enough to change the caption to "Regenerate".
QString FillCaption(const TAskAIMemoHookInfo& hook)
{
  return Translate(hook.VersionHistory.size() <= 1 ? u"Fill with AI"_s : u"Regenerate"_s);
}

} // namespace

// Without a focus policy, a click on the button leaves the keyboard focus where it was.
TAskAIFillButton::TAskAIFillButton(QWidget* parent) : TButton(parent) { setFocusPolicy(Qt::NoFocus); }

void TAskAIFillButton::leaveEvent(QEvent* event)
{
  TButton::leaveEvent(event);
  // The form installs its event filter on the box and the navigator but not on this button, so
  // this signal is how it learns that the mouse has left.
  emit Left();
}

TAskAIVersionNavArrow::TAskAIVersionNavArrow(QWidget* parent, TAskAINavArrowKind kind)
  : QWidget(parent), FNavKind(kind)
{
  // Qt does not clear the background of an opaque widget, so paintEvent has to fill the whole
  // rectangle before it draws anything else.
  setAttribute(Qt::WA_OpaquePaintEvent);
  SetColors(ThemeQColor(TThemeColor::AIQueryPanel), ThemeQColor(TThemeColor::AskAIVersionArrow),
            ThemeQColor(TThemeColor::AskAIVersionArrowDisabled));
}

// Kept apart from the widget's enabled state, which the form's disabling while a popover is open
// saves and restores.
void TAskAIVersionNavArrow::SetNavInteractive(bool value)
{
  // Switching the arrow off also drops the hover state. If it is switched on again under a resting
  // mouse, the hover frame returns only with the next enter event.
  FInteractive = value;
  if (!value)
    FHover = false;
  update();
}

void TAskAIVersionNavArrow::SetColors(const QColor& panelBg, const QColor& arrow, const QColor& arrowDisabled)
{
  FPanelBgColor = panelBg;
  FArrowColor = arrow;
  FArrowDisabledColor = arrowDisabled;
  update();
}

void TAskAIVersionNavArrow::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.fillRect(rect(), FPanelBgColor);
  // Both states count: an arrow disabled along with the form is drawn as disabled even while
  // FInteractive is still true.
  const bool interactive = FInteractive && isEnabled();
  if (interactive && FHover) {
    // The frame is inset by one pixel so that its outline stays inside the widget: an arrow of 22
    // by 24 gets a rectangle of 20 by 22 starting at 1, 1.
    const int r = std::max(1, ScaleValue(this, 4));
    painter.setPen(ThemeQColor(TThemeColor::AskAIVersionArrowHover));
    painter.drawRoundedRect(QRect(1, 1, width() - 2, height() - 2), r, r);
  }
  painter.setFont(font());
  painter.setPen(interactive ? FArrowColor : FArrowDisabledColor);
  painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, ArrowText);
}

void TAskAIVersionNavArrow::enterEvent(QEnterEvent* event)
{
  QWidget::enterEvent(event);
  if (FInteractive && !FHover) {
    FHover = true;
    update();
  }
}

void TAskAIVersionNavArrow::leaveEvent(QEvent* event)
{
  QWidget::leaveEvent(event);
  if (FHover) {
    FHover = false;
    update();
  }
}

void TAskAIVersionNavArrow::mouseReleaseEvent(QMouseEvent* event)
{
  QWidget::mouseReleaseEvent(event);
  // Qt sends the release to the widget that was pressed, even when the mouse has moved off it. The
  // rectangle test lets the user cancel a press by dragging away.
  if (FInteractive && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    emit Clicked();
}

void TAskAIVersionNavArrow::mouseDoubleClickEvent(QMouseEvent* event)
{
  QWidget::mouseDoubleClickEvent(event);
  if (FInteractive && event->button() == Qt::LeftButton)
    emit Clicked();
}

TDesignWithAIDockableBaseForm::TDesignWithAIDockableBaseForm(QWidget* owner) : TDesignDockableBaseForm(owner) {}

TDesignWithAIDockableBaseForm::~TDesignWithAIDockableBaseForm()
{
  // The centre can already be gone when the form is destroyed. While it exists, it must forget
  // this observer, or a later notification would reach a dead object.
  if (CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
  // Memo is a QPointer, so a box destroyed earlier reads as null and is passed over.
  for (const auto& [memo, hook] : FAskAIMemoHookDict)
    if (hook->Memo)
      hook->Memo->removeEventFilter(this);
}

// ---- The AI menu ----

void TDesignWithAIDockableBaseForm::SetupAskAI(IAskAIDesigner* designer, QToolButton* item, QPlainTextEdit* memo)
{
  // The form keeps a plain pointer and never deletes the designer, which therefore has to stay
  // valid for as long as actions can run or answers be applied.
  FDesigner = designer;
  FAIConfigUUID.clear();
  if (designer && item && ToolBar()) {
    FAskAIActionClientItem = item;
    acAIAssistantAskAI = new QAction(Translate(u"Ask AI"_s), this);
    acAIAssistantAskAI->setObjectName(u"actAIAssistantAskAI"_s);
    // Ctrl+I asks wherever the focus is in the designer, while the AI button shows.
    acAIAssistantAskAI->setShortcut(QKeySequence(u"Ctrl+I"_s));
    // This context needs the action added to the form itself, as the next line does; the shortcut
    // then works while the form or one of its children has the focus.
    acAIAssistantAskAI->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(acAIAssistantAskAI);
    // The shortcut belongs to the form, so hiding the tool button does not stop it. FItemVisible
    // does.
    connect(acAIAssistantAskAI, &QAction::triggered, this, [this] {
      if (FItemVisible)
        OpenAskAI();
    });
    acAIAssistantConfig = new QAction(Translate(u"Change AI Assistant"_s), this);
    acAIAssistantConfig->setObjectName(u"actAIAssistantConfig"_s);
    FConfigMenu = new QMenu(this);
    acAIAssistantConfig->setMenu(FConfigMenu);
    FAskAIMenu = new QMenu(this);
    FAskAIMenu->addAction(acAIAssistantAskAI);
    // With MenuButtonPopup, a click on the button's face runs this default action, while the arrow
    // part opens the menu.
    item->setDefaultAction(acAIAssistantAskAI);
    item->setMenu(FAskAIMenu);
    item->setPopupMode(QToolButton::MenuButtonPopup);
    // It owns the actions created for one build of the menu, so that SetupAIQueryActions can
    // delete them together and leave the two lasting actions alone.
    ActionListBatch = new QObject(this);
    SetItemVisible(AIAssistantOptions.AIAssistantShow);
  }
  // Without a default configuration the UUID stays empty, and OnCMOptionsChanged fills it in once
  // there is one.
  if (DefaultAIAssistantConfig)
    FAIConfigUUID = DefaultAIAssistantConfig->FUUID_Cache;
  CONotificationCenter->addObserver(this, this, u"OnProjectObjectListCached"_s, u"ProjectObjectListCached"_s, 0,
                                    nullptr);
  CONotificationCenter->addObserver(this, this, u"OnAIFeatureVisibleChanged"_s, u"AIFeatureVisibleChanged"_s, 0,
                                    nullptr);
  CONotificationCenter->addObserver(this, this, u"OnCMOptionsChanged"_s, u"CMOptionsChanged"_s, 0, nullptr);
  // Until SetupAIQueryActions first runs, the menu holds only the Ask AI entry; configurations and
  // pinned actions are added there.
  FetchAIAssistantQueriesAsync();
  if (memo)
    AddAskAIButtonToMemo(memo);
}

// A button on a tool bar shows and hides through its action there.
void TDesignWithAIDockableBaseForm::SetItemVisible(bool visible)
{
  // The shortcut handler reads this flag. Callers must have made sure that the button exists,
  // since it is dereferenced below without a test.
  FItemVisible = visible;
  QToolButton* item = FAskAIActionClientItem;
  if (auto* bar = qobject_cast<QToolBar*>(item->parentWidget()))
    for (QAction* action : bar->actions())
      if (bar->widgetForAction(action) == item) {
        action->setVisible(visible);
        return;
      }
  item->setVisible(visible);
}

void TDesignWithAIDockableBaseForm::SetupAIQueryActions()
{
  // The QPointer is null when no menu was built and also after the button was destroyed, so
  // notifications arriving in either case change nothing.
  if (!FAskAIActionClientItem)
    return;
  // Clearing a QMenu deletes only the actions the menu owns, here the separator. The configuration
  // and query actions belong to ActionListBatch and are deleted two lines below; the Ask AI and
  // configuration entries belong to the form and are added again.
  FAskAIMenu->clear();
  FConfigMenu->clear();
  qDeleteAll(ActionListBatch->findChildren<QAction*>(Qt::FindDirectChildrenOnly));
  SetItemVisible(AIAssistantOptions.AIAssistantShow);
  if (!AIAssistantOptions.AIAssistantShow)
    return;
  FAskAIMenu->addAction(acAIAssistantAskAI);
  if (const TCMAIAssistantConfig* config = FindAIAssistantConfig(FAIConfigUUID))
    acAIAssistantConfig->setText(Translate(u"Change AI Assistant"_s) + u" ("_s + config->FName_Cache + u')');
  FAskAIMenu->addAction(acAIAssistantConfig);
  for (const TCMAIAssistantConfig* config : VisibleAIAssistantConfigs) {
    auto* action = new QAction(config->FName_Cache, ActionListBatch);
    action->setCheckable(true);
    action->setChecked(config->FUUID_Cache == FAIConfigUUID);
    // The handler keeps a copy of the UUID rather than the configuration's pointer, so it does not
    // depend on how long that object lives.
    connect(action, &QAction::triggered, this, [this, uuid = config->FUUID_Cache] { ChooseAIConfig(uuid); });
    FConfigMenu->addAction(action);
  }
  // With no configuration to choose from, the submenu's entry is hidden instead of opening empty.
  acAIAssistantConfig->setVisible(!FConfigMenu->isEmpty());
  std::vector<TCMAIAssistantQuery*> queries = ObtainAIAssistantQueries(int32_t(GeneralDesign));
  std::stable_sort(queries.begin(), queries.end(), [](const TCMAIAssistantQuery* a, const TCMAIAssistantQuery* b) {
    return CompareTextNatural(a->FName_Cache, b->FName_Cache) < 0;
  });
  bool first = true;
  for (TCMAIAssistantQuery* query : queries) {
    // Fixed actions such as comment generation stay out of the menu even when pinned;
    // FillButtonClicked starts that one.
    if (!IsCustom(query) || !query->FPinned_Cache)
      continue;
    // The separator is added just before the first pinned action, so a menu without any ends at
    // the configuration entry.
    if (std::exchange(first, false))
      FAskAIMenu->addSeparator();
    auto* action = new QAction(query->FName_Cache, ActionListBatch);
    connect(action, &QAction::triggered, this, [this, query] { AskAIWithQuery(query); });
    FAskAIMenu->addAction(action);
  }
}

void TDesignWithAIDockableBaseForm::ChooseAIConfig(const QString& uuid)
{
  // uuid refers to the string held by the clicked action's handler. SetupAIQueryActions deletes
  // that action, so it has to come last and uuid must not be read after it.
  FAIConfigUUID = uuid;
  SetDefaultAIAssistantConfig(uuid);
  SetupAIQueryActions();
}

// ---- The popover ----

void TDesignWithAIDockableBaseForm::RequestOpenAskAI()
{
  // The flag is set in both cases. With no thread running it is used up at once; otherwise it
  // waits for PrepareShowCompleted.
  FPendingOpenAskAIOnShow = true;
  if (!ThreadOpened())
    TryOpenPendingAskAI();
}

void TDesignWithAIDockableBaseForm::TryOpenPendingAskAI()
{
  // The flag is cleared before the popover opens, so one request opens it once, even if opening
  // leads back here.
  if (std::exchange(FPendingOpenAskAIOnShow, false))
    OpenAskAI();
}

void TDesignWithAIDockableBaseForm::PrepareShowCompleted()
{
  TDesignDockableBaseForm::PrepareShowCompleted();
  TryOpenPendingAskAI();
}

void TDesignWithAIDockableBaseForm::CanCloseHook(bool& canClose)
{
  TDesignDockableBaseForm::CanCloseHook(canClose);
  // The popover is asked to close only after the base has agreed, so a refusal there leaves it
  // open. Closed() is read again afterwards because close() can be turned down, which then keeps
  // the designer open too.
  if (canClose && FAIQueryManager && !FAIQueryManager->Closed()) {
    FAIQueryManager->close();
    if (!FAIQueryManager->Closed())
      canClose = false;
  }
}

TAIAssistantQueryManagerForm* TDesignWithAIDockableBaseForm::NewAIQueryManager()
{
  // AIQueryManagerClose looks for open popovers among the form's direct children, so each popover
  // is created with the form as its parent.
  auto* popover = new TAIAssistantQueryManagerForm(this);
  ConfigureAIQueryManager(popover);
  return popover;
}

void TDesignWithAIDockableBaseForm::ConfigureAIQueryManager(TAIAssistantQueryManagerForm* popover)
{
  popover->SetPopupParent(this);
  popover->SetUseCase(GeneralDesign);
  popover->OnApply = [this, popover] { ApplyAIQueryResult(popover); };
  popover->OnExecuteEnd = [this, popover](bool success, const QString&, bool& applyNow) {
    AIQueryManagerExecuteEnd(popover, success, applyNow);
  };
  popover->OnConfigChange = [this, popover] { AIQueryManagerConfigChange(popover); };
  // Dropping an earlier connection first keeps a popover that is configured twice from running the
  // close step twice.
  disconnect(popover, &TPopover::PopoverClosed, this, nullptr);
  connect(popover, &TPopover::PopoverClosed, this, [this, popover] { AIQueryManagerClose(popover); });
}

void TDesignWithAIDockableBaseForm::PlaceAndPopup(TAIAssistantQueryManagerForm* popover, bool isNew)
{
  if (isNew) {
    // Centred across, with a fifth of the spare height above. For a form of 1000 by 800 and a
    // popover of 600 by 400 this gives 200, 80. A reused popover is not moved, so it keeps the
    // place it had.
    const QPoint at((width() - popover->width()) / 2, (height() - popover->height()) / 5);
    popover->move(mapToGlobal(at));
  }
  popover->Popup();
}

void TDesignWithAIDockableBaseForm::OpenAskAI()
{
  // This check must come before DisableUIOwn. The form is enabled again when a popover closes, so
  // returning after disabling it, with no popover shown, would leave it locked.
  if (!CheckAIAssistantAvailable(this))
    return;
  DisableUIOwn();
  const bool isNew = !FAIQueryManager;
  if (isNew)
    FAIQueryManager = NewAIQueryManager();
  const TAIAssistantQueryUserInfo_GeneralDesign info = ObtainAIQueryUserInfo_GeneralDesign();
  // The main popover is reused, so it may still carry the handle that an earlier AskAIWithQuery
  // set.
  FAIQueryManager->SetDefaultQueryHandle(0);
  FAIQueryManager->SetUserInfo(&info);
  FAIQueryManager->PrepareShow();
  FAIQueryManager->ResetLastResult();
  PlaceAndPopup(FAIQueryManager, isNew);
}

void TDesignWithAIDockableBaseForm::AskAIWithQuery(TCMAIAssistantQuery* query)
{
  const TAIAssistantQueryUserInfo_GeneralDesign info = ObtainAIQueryUserInfo_GeneralDesign();
  if (!query || !CheckAIAssistantAvailable(this))
    return;
  TAIAssistantQueryManagerForm* popover = nullptr;
  bool isNew = true;
  // Custom actions share the lasting popover with OpenAskAI. Closing it does not delete it, so it
  // is created only once.
  if (IsCustom(query)) {
    isNew = !FAIQueryManager;
    if (isNew)
      FAIQueryManager = NewAIQueryManager();
    popover = FAIQueryManager;
  } else {
    // A fixed action runs in a popover of its own, which goes when it closes.
    popover = NewAIQueryManager();
  }
  DisableUIOwn();
  popover->SetDefaultQueryHandle(query->FCCHandle);
  popover->SetUserInfo(&info);
  popover->PrepareShow();
  popover->ResetLastResult();
  // The run is started before the popover is shown, so the user sees it already at work on the
  // chosen action.
  popover->AskAIWithoutDesign(query->FCCHandle);
  PlaceAndPopup(popover, isNew);
}

void TDesignWithAIDockableBaseForm::AIQueryManagerConfigChange(TAIAssistantQueryManagerForm* popover)
{
  // Only the shared popover's choice becomes the designer's configuration; a change made in a
  // fixed action's own popover stays there.
  if (popover != FAIQueryManager || !popover->UserInfo())
    return;
  FAIConfigUUID = popover->UserInfo()->ConfigUUID;
  SetupAIQueryActions();
}

void TDesignWithAIDockableBaseForm::AIQueryManagerExecuteEnd(TAIAssistantQueryManagerForm* popover, bool success,
                                                             bool& applyNow)
{
  TAIAssistantQueryPanel* panel = popover->QueryPanel();
  if (!panel)
    return;
  // The second cast keeps out a general design panel that would also pass as a script editor
  // panel. ApplyAIQueryResult tests for the general design panel first, which has the same effect.
  if (auto* sqlPanel = dynamic_cast<TAIAssistantQueryPanel_SQLEditor*>(panel);
      sqlPanel && !dynamic_cast<TAIAssistantQueryPanel_GeneralDesign*>(panel))
    sqlPanel->SetResultApplyTypeDefault(aqatReplaceSelected);
  // applyNow stays false: nothing an answer suggests goes in before the user presses Apply.
}

void TDesignWithAIDockableBaseForm::ApplyAIQueryResult(TAIAssistantQueryManagerForm* popover)
{
  TAIAssistantQueryPanel* panel = popover->QueryPanel();
  if (auto* design = dynamic_cast<TAIAssistantQueryPanel_GeneralDesign*>(panel)) {
    const QString result = design->ResultCodeBlock();
    // A generated comment is plain text for the comment boxes, so it returns before the definition
    // is parsed or a statement review is required.
    if (IsCommentGeneration(design->Query())) {
      ApplyComment(result);
      return;
    }
    // A refused definition ends here, before the review, name and caption steps, because the
    // designer is unchanged. In create mode the flag also asks for a name that no other object
    // has.
    if (!FDesigner || !FDesigner->ApplyAIDefinition(result, FForceAskAICreateMode))
      return;
    // The suggested definition reaches the database only once the user has read its statements.
    RequireSQLReviewOnSave();
    AfterObjectRelatedProperties();
    if (DirtyObject())
      SetEnteredObjectName(DirtyObject()->FName_Cache);
    SetCanClose(false);
    RefreshCaption();
    return;
  }
  if (dynamic_cast<TAIAssistantQueryPanel_SQLEditor*>(panel))
    ApplySQLEditorResult(popover);
}

void TDesignWithAIDockableBaseForm::ApplySQLEditorResult(TAIAssistantQueryManagerForm* popover)
{
  // The cast is unchecked because ApplyAIQueryResult has already tested the panel's type.
  auto* panel = static_cast<TAIAssistantQueryPanel_SQLEditor*>(popover->QueryPanel());
  if (!FAskAIEEMemo)
    return;
  if (panel->ResultApplyType() == aqatReplaceSelected && FAskAIEEMemo->GetSelectionCount() > 0) {
    // The last selection becomes the main one, which the answer replaces.
    const int last = FAskAIEEMemo->GetSelectionCount() - 1;
    // Both ends are read before either is written, since the writes change the selection. With
    // selections 10 to 20 and 50 to 60, last is 1 and selection 0 becomes 50 to 60. A single
    // selection is written back unchanged.
    const int64_t start = FAskAIEEMemo->GetSelectionStart(last), end = FAskAIEEMemo->GetSelectionEnd(last);
    FAskAIEEMemo->SetSelectionStart(0, start);
    FAskAIEEMemo->SetSelectionEnd(0, end);
  }
  ApplyAIQueryCode(*FAskAIEEMemo, panel->ResultApplyType(), panel->ResultCodeBlock());
}

void TDesignWithAIDockableBaseForm::AIQueryManagerClose(TAIAssistantQueryManagerForm* popover)
{
  if (popover == FAIQueryManager) {
    SetupAIQueryActions();
  } else {
    // This runs inside the popover's own signal, so deleting it directly would destroy the sender
    // while it is still emitting.
    popover->deleteLater();
    ShowPendingAskAIOverlays();
  }
  // Create mode lasts until a popover closes; a caller that wants it again has to set it before
  // the next run.
  FForceAskAICreateMode = false;
  // While another popover is open, it gets the focus and the form stays disabled. EnableUIOwn is
  // reached only when the last one has closed.
  for (auto* other : findChildren<TAIAssistantQueryManagerForm*>(Qt::FindDirectChildrenOnly))
    if (other != popover && other->isVisible() && !other->Closed()) {
      other->activateWindow();
      other->setFocus();
      return;
    }
  EnableUIOwn();
  // The designer's window takes the keyboard back from the popover that was on top of it.
  if (isVisible() && QApplication::activeWindow() != window())
    window()->activateWindow();
  // A focus already inside the form is left alone, so the user goes on in the same control.
  // Otherwise it goes to the tool bar, or to the form when the tool bar takes no focus.
  if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
    return;
  if (ToolBar() && ToolBar()->focusPolicy() != Qt::NoFocus)
    ToolBar()->setFocus();
  else
    setFocus();
}

TAIAssistantQueryUserInfo_GeneralDesign TDesignWithAIDockableBaseForm::ObtainAIQueryUserInfo_GeneralDesign()
{
  TAIAssistantQueryUserInfo_GeneralDesign info;
  info.ConfigUUID = FAIConfigUUID;
  if (const TDeverirHandle service = CSFormHandle()) {
    info.UsingObjectHandle = CCDeverir->obtainFormServiceCMFormRef(service);
    info.IsNewForm = CCDeverir->designFormIsNew(service);
    info.OriginalDDL =
      QString::fromUtf8(CCDeverir->designFormObtainSQLForPreviewType(service, DefinitionPreviewType));
  }
  if (FDesigner)
    FDesigner->FillAIQueryContext(info);
  // This comes last so that create mode overrides what the form service and the designer reported.
  if (FForceAskAICreateMode)
    info.IsNewForm = true;
  return info;
}

TAIAssistantQueryUserInfo_SQLEditor TDesignWithAIDockableBaseForm::ObtainAIQueryUserInfo_SQLEditor(TEEMemo* memo)
{
  TAIAssistantQueryUserInfo_SQLEditor info;
  info.ConfigUUID = FAIConfigUUID;
  if (const TDeverirHandle service = CSFormHandle())
    info.UsingObjectHandle = CCDeverir->obtainFormServiceCMFormRef(service);
  // The designer describes its object only in the general design form, so a temporary record is
  // filled and its schema and server fields are copied. Without a designer they keep their default
  // values.
  TAIAssistantQueryUserInfo_GeneralDesign context;
  if (FDesigner)
    FDesigner->FillAIQueryContext(context);
  info.CMSchema = context.CMSchema;
  info.ServerConnType = context.ServerConnType;
  info.ServerServiceProvider = context.ServerServiceProvider;
  info.ServerVersionStr = context.ServerVersionStr;
  if (memo) {
    info.FullText = QString::fromUtf8(memo->GetText());
    // The last selection is sent, the same one that ApplySQLEditorResult later replaces: with
    // three selections that is index 2. With none, last is -1 and SelectedText stays empty.
    if (const int last = memo->GetSelectionCount() - 1; last >= 0)
      info.SelectedText = QString::fromUtf8(memo->GetSelectedText(last));
  }
  return info;
}

// ---- Notifications ----

void TDesignWithAIDockableBaseForm::OnProjectObjectListCached(void*, const QString&, TDeverirHandle, void* ccUserInfo,
                                                              void*)
{
  // The pointer carries an object type's number, not an address, so it is compared as an integer
  // and must never be dereferenced. Lists of other object types do not affect the menu.
  if (intptr_t(ccUserInfo) != intptr_t(TCMObjectType::AIAssistantQuery))
    return;
  DeverirThreadCenter->QueueForForm(FormID(), [this] { SetupAIQueryActions(); });
}

void TDesignWithAIDockableBaseForm::OnAIFeatureVisibleChanged(void*, const QString&, TDeverirHandle, void*, void*)
{
  DeverirThreadCenter->QueueForForm(FormID(), [this] {
    SetupAIQueryActions();
    FetchAIAssistantQueriesAsync();
  });
}

void TDesignWithAIDockableBaseForm::OnCMOptionsChanged(void*, const QString&, TDeverirHandle, void*, void*)
{
  DeverirThreadCenter->QueueForForm(FormID(), [this] {
    // A configuration that no longer exists is cleared first, so the next test treats it like one
    // that was never chosen and takes the default.
    if (!FAIConfigUUID.isEmpty() && !FindAIAssistantConfig(FAIConfigUUID))
      FAIConfigUUID.clear();
    if (FAIConfigUUID.isEmpty() && DefaultAIAssistantConfig)
      FAIConfigUUID = DefaultAIAssistantConfig->FUUID_Cache;
    SetupAIQueryActions();
  });
}

// ---- Comment boxes ----

TAskAIFillButton* TDesignWithAIDockableBaseForm::AddAskAIButtonToMemo(QPlainTextEdit* memo)
{
  if (!memo)
    return nullptr;
  if (TAskAIMemoHookInfo* hook = FindAskAIMemoHook(memo))
    return hook->FillWithAIButton;
  memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  auto hook = std::make_unique<TAskAIMemoHookInfo>();
  hook->Memo = memo;
  // The button shares the box's parent, which lets LayoutHook place it using the box's geometry
  // directly. The box must therefore already be in its final parent when it is hooked.
  auto* button = new TAskAIFillButton(memo->parentWidget());
  button->setText(Translate(u"Fill with AI"_s));
  button->setToolTip(button->text());
  button->setFont(memo->font());
  button->hide();
  connect(button, &QPushButton::clicked, this, &TDesignWithAIDockableBaseForm::FillButtonClicked);
  connect(button, &TAskAIFillButton::Left, this, [this, button] {
    if (TAskAIMemoHookInfo* owner = HookOfControl(button))
      HideIfNotHovered(*owner);
  });
  hook->FillWithAIButton = button;
  BuildNavigator(*hook);
  LayoutHook(*hook);
  memo->installEventFilter(this);
  // The button is read before the hook moves into the map, because the local pointer is empty
  // afterwards.
  TAskAIFillButton* result = hook->FillWithAIButton;
  FAskAIMemoHookDict[memo] = std::move(hook);
  return result;
}

void TDesignWithAIDockableBaseForm::BuildNavigator(TAskAIMemoHookInfo& hook)
{
  const int h = ScaleValue(this, 24), a = ScaleValue(this, 22), g = ScaleValue(this, 4);
  auto* panel = new QWidget(hook.Memo->parentWidget());
  panel->setAutoFillBackground(true);
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, ThemeQColor(TThemeColor::AIQueryPanel));
  palette.setColor(QPalette::WindowText, ThemeQColor(TThemeColor::AskAIVersionText));
  panel->setPalette(palette);
  QFont font = panel->font();
  font.setPointSize(9);
  font.setBold(true);
  const auto arrow = [&](TAskAINavArrowKind kind, const QString& text, int delta) {
    auto* made = new TAskAIVersionNavArrow(panel, kind);
    made->ArrowText = text;
    made->setFont(font);
    made->setFixedSize(a, h);
    // The handler captures the box and the step, then looks the hook up on each click, so it holds
    // no reference to the record.
    connect(made, &TAskAIVersionNavArrow::Clicked, this,
            [this, memo = hook.Memo, delta] { StepAskAIVersion(memo, delta); });
    return made;
  };
  hook.PrevArrow = arrow(anakPrev, u"<"_s, -1);
  hook.Counter = new QLabel(u"1 / 1"_s, panel);
  QFont counterFont = hook.Counter->font();
  counterFont.setPointSize(9);
  hook.Counter->setFont(counterFont);
  hook.NextArrow = arrow(anakNext, u">"_s, 1);
  auto* layout = new QHBoxLayout(panel);
  layout->setContentsMargins(g, 0, g, 0);
  layout->setSpacing(g);
  layout->addWidget(hook.PrevArrow);
  layout->addWidget(hook.Counter);
  layout->addWidget(hook.NextArrow);
  panel->setFixedHeight(h);
  // No layout manages the panel itself, so it has to take its width from its contents here and
  // again whenever the counter's text changes.
  panel->adjustSize();
  panel->installEventFilter(this);
  panel->hide();
  hook.VersionNavigator = panel;
}

TAskAIMemoHookInfo* TDesignWithAIDockableBaseForm::FindAskAIMemoHook(const QPlainTextEdit* memo) const
{
  const auto found = FAskAIMemoHookDict.find(memo);
  return found == FAskAIMemoHookDict.end() ? nullptr : found->second.get();
}

TAskAIMemoHookInfo* TDesignWithAIDockableBaseForm::HookOfControl(const QObject* control)
{
  // Only the button and the navigator panel are matched; the arrows and the counter inside the
  // panel find no hook.
  for (const auto& [memo, hook] : FAskAIMemoHookDict)
    if (hook->FillWithAIButton == control || hook->VersionNavigator == control)
      return hook.get();
  return nullptr;
}

// The fill button at the box's top right, left of its vertical scroll bar when that shows; the
// navigator left of the button.
void TDesignWithAIDockableBaseForm::LayoutHook(TAskAIMemoHookInfo& hook)
{
  QPlainTextEdit* memo = hook.Memo;
  if (!memo)
    return;
  const int four = ScaleValue(this, 4);
  const QScrollBar* bar = memo->verticalScrollBar();
  // With a scale of 1, a box at 10, 20 that is 300 wide and a 16 pixel scroll bar, v is 20, right
  // is 286 and top is 24. A caption 70 wide makes the button 94 wide, starting at 192.
  const int v = bar && bar->isVisibleTo(memo) ? four + bar->width() : 0;
  const QRect box = memo->geometry();
  const int right = box.x() + box.width() - four - v;
  const int top = box.y() + four;
  TAskAIFillButton* button = hook.FillWithAIButton;
  const int width = button->fontMetrics().horizontalAdvance(button->text()) + ScaleValue(this, 24);
  // In a narrow box the left edge stops four units inside the box, so the button shrinks instead
  // of reaching past it.
  const int left = std::max(right - width, box.x() + four);
  button->setGeometry(left, top, right - left, ScaleValue(this, 25));
  if (QWidget* navigator = hook.VersionNavigator)
    navigator->move(left - navigator->width() - four, top);
}

void TDesignWithAIDockableBaseForm::ShowOverlay(TAskAIMemoHookInfo& hook)
{
  // The scroll bar may have appeared or gone since the last time, so the positions are worked out
  // again. Both controls are siblings of the box and have to be raised to lie over it.
  LayoutHook(hook);
  hook.FillWithAIButton->setVisible(AIAssistantOptions.AIAssistantShow);
  hook.FillWithAIButton->raise();
  // The versions can be stepped through once there are two.
  hook.VersionNavigator->setVisible(AIAssistantOptions.AIAssistantShow && hook.VersionHistory.size() >= 2);
  hook.VersionNavigator->raise();
}

void TDesignWithAIDockableBaseForm::HideIfNotHovered(TAskAIMemoHookInfo& hook)
{
  // Moving from the box onto the button or the navigator makes the box report a leave. The overlay
  // stays as long as the mouse is over any of the three, otherwise it would vanish before it could
  // be clicked.
  for (QWidget* control : {static_cast<QWidget*>(hook.Memo.data()), static_cast<QWidget*>(hook.FillWithAIButton),
                           hook.VersionNavigator})
    if (control && control->isVisible() && IsMouseOverControl(control))
      return;
  hook.FillWithAIButton->hide();
  hook.VersionNavigator->hide();
}

bool TDesignWithAIDockableBaseForm::eventFilter(QObject* watched, QEvent* event)
{
  const QEvent::Type type = event->type();
  if (type == QEvent::Enter || type == QEvent::Leave || type == QEvent::Resize || type == QEvent::Move) {
    auto* memo = qobject_cast<QPlainTextEdit*>(watched);
    // Boxes are looked up by key, and anything else is compared with the overlay controls. For the
    // navigator only a leave matters; resizes and moves count only for the box.
    TAskAIMemoHookInfo* hook = memo ? FindAskAIMemoHook(memo) : HookOfControl(watched);
    if (hook) {
      if (type == QEvent::Enter && memo)
        ShowOverlay(*hook);
      else if (type == QEvent::Leave)
        HideIfNotHovered(*hook);
      else if (memo)
        LayoutHook(*hook);
    }
  }
  return TDesignDockableBaseForm::eventFilter(watched, event);
}

void TDesignWithAIDockableBaseForm::FillButtonClicked()
{
  // The first comment generation action found is run; if there is none, the click does nothing.
  for (TCMAIAssistantQuery* query : ObtainAIAssistantQueries(int32_t(GeneralDesign)))
    if (IsCommentGeneration(query)) {
      AskAIWithQuery(query);
      return;
    }
}

void TDesignWithAIDockableBaseForm::ApplyComment(const QString& comment)
{
  for (const auto& [memo, hook] : FAskAIMemoHookDict) {
    if (!hook->Memo)
      continue;
    // The version is stored before the box is overwritten, because PushVersion reads the text
    // still in the box.
    PushVersion(*hook, comment);
    hook->Memo->setPlainText(comment);
    UpdateNavigator(*hook);
    UpdateFillButtonCaption(*hook);
    // The popover is still open at this point, so showing the controls is left to
    // AIQueryManagerClose.
    hook->PendingShowAskAIOverlayAfterApply = true;
  }
}

// Text the user typed over the version shown becomes the newest version, so that neither an
// answer nor a step replaces it for good.
void TDesignWithAIDockableBaseForm::KeepUserText(TAskAIMemoHookInfo& hook)
{
  const QString text = hook.Memo->toPlainText();
  // The empty test comes first because at() needs a valid index. With versions A and B and A on
  // show, editing it to C gives A, B, C with index 2, while unedited text adds nothing.
  if (hook.VersionHistory.isEmpty() || hook.VersionHistory.at(hook.CurrentVersionIndex) == text)
    return;
  hook.VersionHistory.append(text);
  hook.CurrentVersionIndex = int(hook.VersionHistory.size()) - 1;
}

void TDesignWithAIDockableBaseForm::PushVersion(TAskAIMemoHookInfo& hook, const QString& generated)
{
  // For the first answer the box's text becomes entry 0, even when it is empty, so the user can
  // always step back to it. A box holding "x" and an answer "y" give x, y with index 1.
  if (hook.VersionHistory.isEmpty())
    hook.VersionHistory.append(hook.Memo->toPlainText());
  else
    KeepUserText(hook);
  hook.VersionHistory.append(generated);
  hook.CurrentVersionIndex = int(hook.VersionHistory.size()) - 1;
}

void TDesignWithAIDockableBaseForm::StepAskAIVersion(QPlainTextEdit* memo, int delta)
{
  TAskAIMemoHookInfo* hook = FindAskAIMemoHook(memo);
  if (!hook || hook->VersionHistory.size() < 2)
    return;
  // This may move the index to a new last entry, so the step is counted from there. With three
  // versions and an edit made over index 1, a step back appends the edit at index 3 and shows
  // index 2.
  KeepUserText(*hook);
  const int next = hook->CurrentVersionIndex + delta;
  if (next < 0 || next >= hook->VersionHistory.size())
    return;
  hook->CurrentVersionIndex = next;
  ShowVersion(*hook);
  UpdateNavigator(*hook);
}

void TDesignWithAIDockableBaseForm::ShowVersion(TAskAIMemoHookInfo& hook)
{
  if (hook.CurrentVersionIndex >= 0 && hook.CurrentVersionIndex < hook.VersionHistory.size())
    hook.Memo->setPlainText(hook.VersionHistory.at(hook.CurrentVersionIndex));
}

void TDesignWithAIDockableBaseForm::UpdateNavigator(TAskAIMemoHookInfo& hook)
{
  const int count = int(hook.VersionHistory.size());
  hook.PrevArrow->SetNavInteractive(hook.CurrentVersionIndex > 0);
  hook.NextArrow->SetNavInteractive(hook.CurrentVersionIndex < count - 1);
  // Indexes start at 0 and the counter at 1: index 1 of three versions reads "2 / 3" with both
  // arrows active. An empty history reads "1 / 1".
  hook.Counter->setText(u"%1 / %2"_s.arg(hook.CurrentVersionIndex + 1).arg(std::max(count, 1)));
  hook.VersionNavigator->adjustSize();
}

void TDesignWithAIDockableBaseForm::UpdateFillButtonCaption(TAskAIMemoHookInfo& hook)
{
  hook.FillWithAIButton->setText(FillCaption(hook));
  hook.FillWithAIButton->setToolTip(hook.FillWithAIButton->text());
  // The new caption changes the button's width, and the navigator sits to its left, so both are
  // placed again. ApplyComment updates the navigator first, so its new width is already counted
  // here.
  LayoutHook(hook);
}

void TDesignWithAIDockableBaseForm::ShowPendingAskAIOverlays()
{
  if (!AIAssistantOptions.AIAssistantShow)
    return;
  // The exchange comes first in the condition, so the flag is used up even when the box no longer
  // exists.
  for (const auto& [memo, hook] : FAskAIMemoHookDict)
    if (std::exchange(hook->PendingShowAskAIOverlayAfterApply, false) && hook->Memo)
      ShowOverlay(*hook);
}
