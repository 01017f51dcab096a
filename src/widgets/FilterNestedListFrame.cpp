/*
 * Shows one filter either as a list of conditions or as text in an editor, under a top bar with
 * title, move buttons and mode switch. The constructor builds the widgets, SetupControls adds the
 * editor, and PrepareShow binds a filters handle, loads the list and starts observing that handle.
 * Edits in the list arrive in ListChanged and edits in the text in TextModified; both mark pending
 * changes and emit FilterFrameChanged. Conditions posted by the core library are copied as
 * clipboard text, queued to the main thread and appended to the list there. The choice lists are
 * requested once and handed to several frames.
 */
#include "widgets/FilterNestedListFrame.h"

#include "core/DeverirOptions.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/FormRoutines.h"
#include "engine/CCDeverir.h"
#include "model/CONotificationCenter.h"
#include "model/DeverirRoutinesLibCC.h"
#include "theme/ThemePalette.h"
#include "theme/ThemePictureBinding.h"

#include "FilterChoiceLists.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <utility>

using namespace Qt::StringLiterals;

// PrepareShow registers its observer by the handler's name as a string, so the entry here and that
// string must stay the same.
DEVERIR_NOTIFICATION_TABLE(TFilterNestedListFrame, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TFilterNestedListFrame, OnCMFiltersAddCondition))

namespace {

QToolButton* MakeToolButton(QWidget* parent, const QString& picture, const QString& hint)
{
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  BindThemePicture(button, picture);
  button->setToolTip(hint);
  return button;
}

// The bar always carries a QHBoxLayout, which the constructor relies on when it casts the layout
// of the top panel.
QWidget* MakeBar(QWidget* parent, int height)
{
  auto* bar = new QWidget(parent);
  bar->setFixedHeight(ScaleValue(parent, height));
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(ScaleValue(parent, 10), 0, ScaleValue(parent, 6), 0);
  layout->setSpacing(ScaleValue(parent, 6));
  return bar;
}

} // namespace

// The text editor is not made here but in SetupControls, which is why the methods that use FEditor
// outside the setup test it first.
TFilterNestedListFrame::TFilterNestedListFrame(QWidget* parent) : TBuilderFrame(parent)
{
  setObjectName(u"FilterNestedListFrame"_s);
  auto* layout = NewColumnLayout(this);

  FPanelTop = MakeBar(this, 30);
  FPanelTop->hide();
  auto* top = static_cast<QHBoxLayout*>(FPanelTop->layout());
  FPanelFilterTitle = new QWidget(FPanelTop);
  auto* titleLayout = new QHBoxLayout(FPanelFilterTitle);
  titleLayout->setContentsMargins(0, 0, 0, 0);
  laFilterTitle = new TLabel(FPanelFilterTitle);
  laFilterTitle->setText(tr("Filter"));
  titleLayout->addWidget(laFilterTitle);
  FCollapseButton = MakeToolButton(FPanelTop, u"TABLE_FILTER"_s, {});
  FCollapseButton->setText(tr("Filter"));
  FCollapseButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  FCollapseButton->hide();
  FPanelFilterUpDown = new QWidget(FPanelTop);
  auto* upDown = new QHBoxLayout(FPanelFilterUpDown);
  upDown->setContentsMargins(0, 0, 0, 0);
  QToolButton* btTopMoveUp = MakeToolButton(FPanelFilterUpDown, u"FILTER_MOVE_UP"_s, tr("Move Up"));
  QToolButton* btTopMoveDown = MakeToolButton(FPanelFilterUpDown, u"FILTER_MOVE_DOWN"_s, tr("Move Down"));
  upDown->addWidget(btTopMoveUp);
  upDown->addWidget(btTopMoveDown);
  FPanelFilterUpDown->hide();
  FPanelToggleEditMode = new QWidget(FPanelTop);
  auto* toggle = new QHBoxLayout(FPanelToggleEditMode);
  toggle->setContentsMargins(0, 0, 0, 0);
  rbBuilderMode = new QRadioButton(tr("Builder"), FPanelToggleEditMode);
  rbTextMode = new QRadioButton(tr("Text"), FPanelToggleEditMode);
  rbBuilderMode->setChecked(true);
  toggle->addWidget(rbBuilderMode);
  toggle->addWidget(rbTextMode);
  FPanelToggleEditMode->hide();
  top->addWidget(FPanelFilterTitle);
  top->addWidget(FCollapseButton);
  top->addWidget(FPanelFilterUpDown);
  top->addStretch(1);
  top->addWidget(FPanelToggleEditMode);
  layout->addWidget(FPanelTop);

  FFilterNestedList = new TFilterNestedList(this);
  FFilterNestedList->ParentFrame = this;
  // A callback and not a copied number, so the list gets the form ID as it is when asked, even if
  // it is assigned after construction.
  FFilterNestedList->ObtainParentFormID = [this] { return ParentFormID; };
  layout->addWidget(FFilterNestedList, 1);
  FEEPanel = NewNamedPanel(this, u"FEEPanel"_s);
  FEEPanel->hide();
  // List and editor panel have the same stretch and are shown in turn, so whichever is visible
  // takes the whole free height.
  layout->addWidget(FEEPanel, 1);

  layout->addWidget(MakeBottomBar(FFilterNestedList));

  connect(FFilterNestedList, &TNestedList::NestedListChanged, this, &TFilterNestedListFrame::ListChanged);
  connect(FFilterNestedList, &TFilterNestedList::ProfileActionRequested, this,
          &TFilterNestedListFrame::ProfileActionRequested);
  connect(btTopMoveUp, &QToolButton::clicked, FFilterNestedList, &TFilterNestedList::MoveUpNodes);
  connect(btTopMoveDown, &QToolButton::clicked, FFilterNestedList, &TFilterNestedList::MoveDownNodes);
  FollowMovable(FFilterNestedList, btTopMoveUp, btTopMoveDown);
  // ToggleCollapseExpand only reads IsCollapsed, so a listener has to change that state during the
  // signal for the click to have a visible effect; the signal must therefore come first.
  connect(FCollapseButton, &QToolButton::clicked, this, [this] {
    emit CollapseClicked();
    ToggleCollapseExpand();
  });
  // Bound to clicked, not toggled: setChecked does not emit clicked, so ToggleEditMode can set
  // both buttons without calling itself again.
  connect(rbBuilderMode, &QRadioButton::clicked, this, [this] { ToggleEditMode(false); });
  connect(rbTextMode, &QRadioButton::clicked, this, [this] { ToggleEditMode(true); });
  ApplyTheme();
}

TFilterNestedListFrame::~TFilterNestedListFrame()
{
  // Without this the notification center would keep an observer that points to a destroyed frame.
  // The center itself may already be gone.
  if (CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
}

void TFilterNestedListFrame::SetupControls()
{
  QFont bold = laFilterTitle->font();
  bold.setBold(true);
  laFilterTitle->setFont(bold);
  // A host can supply its own editor through the factory; without one the plain editor is used.
  FEditor = TextEditorFactory ? TextEditorFactory(FEEPanel) : CreatePlainQueryTextEditor(FEEPanel);
  FEditor->OnTextModified = [this] { TextModified(); };
  // Completion as for MySQL until the host names the connection's schema.
  FEditor->SetScriptLanguage(ccMYSQL);
  BindThemeColor(FEditor->InputWidget(), QPalette::Base, TThemeColor::FilterTextEditor);
  // Has to follow the creation of the editor, because the menu attaches to its input widget
  // without testing for null.
  SetupFilterTextMenu();
  UpdateApplyButton();
}

void TFilterNestedListFrame::SetupFilterTextMenu()
{
  PopupMenuFilterText = new QMenu(this);
  PopupMenuFilterText->setObjectName(u"PopupMenuFilterText"_s);
  // A null caption stands for a separator; the command beside it only fills the pair and is not
  // read. The captions are merely marked for translation here and translated by tr() when the menu
  // is built.
  const std::pair<const char*, TQueryEditorCommand> entries[] = {
    {QT_TR_NOOP("Undo"), TQueryEditorCommand::Undo},   {QT_TR_NOOP("Redo"), TQueryEditorCommand::Redo},
    {nullptr, TQueryEditorCommand::Undo},              {QT_TR_NOOP("Cut"), TQueryEditorCommand::Cut},
    {QT_TR_NOOP("Copy"), TQueryEditorCommand::Copy},   {QT_TR_NOOP("Paste"), TQueryEditorCommand::Paste},
    {nullptr, TQueryEditorCommand::Undo},              {QT_TR_NOOP("Select All"), TQueryEditorCommand::SelectAll}};
  for (const auto& [caption, command] : entries) {
    if (!caption) {
      PopupMenuFilterText->addSeparator();
      continue;
    }
    QAction* action = PopupMenuFilterText->addAction(tr(caption));
    // The lambda needs its own copy of the command, since the entries array is gone by the time
    // the action is triggered.
    connect(action, &QAction::triggered, this, [this, command = command] {
      if (FEditor)
        FEditor->RunCommand(command);
    });
    // Each entry offers itself while the editor can run it.
    connect(PopupMenuFilterText, &QMenu::aboutToShow, action, [this, action, command = command] {
      action->setEnabled(FEditor && FEditor->CanRunCommand(command));
    });
  }
  QWidget* input = FEditor->InputWidget();
  // This policy replaces the input widget's built-in menu with a signal. Its position is relative
  // to the widget, so it is mapped to the screen before the menu opens.
  input->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(input, &QWidget::customContextMenuRequested, this,
          [this, input](const QPoint& at) { PopupMenuFilterText->popup(input->mapToGlobal(at)); });
}

void TFilterNestedListFrame::SetFEEMemoSchema(TDeverirHandle schema)
{
  if (!FEditor)
    return;
  FEditor->SetScriptLanguage(ConnType());
  // A scope of 0 is passed when code completion is switched off in the options, while the script
  // language is set either way.
  FEditor->SetCompletionScope(DeverirOptions.UseCodeCompletion ? schema : 0);
}

void TFilterNestedListFrame::SetFilterEEMemoFocus()
{
  if (FEditor)
    FEditor->InputWidget()->setFocus();
}

void TFilterNestedListFrame::EnableFilterTitle(bool canCollapse)
{
  FPanelTop->show();
  // Title and collapse button exclude each other: the button carries the same caption and takes
  // the title's place when the frame can collapse.
  FPanelFilterTitle->setVisible(!canCollapse);
  FCollapseButton->setVisible(canCollapse);
  FFilterNestedList->NoTopPadding = true;
}

void TFilterNestedListFrame::PrepareShow(TDeverirHandle filtersHandle)
{
  // The frame may be prepared again with another handle, and without this it would go on receiving
  // conditions for the old one. A null handle loads the list but registers no observer.
  if (CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
  FFilterNestedList->CMFiltersHandle = filtersHandle;
  FFilterNestedList->LoadListData();
  if (filtersHandle && CONotificationCenter)
    CONotificationCenter->addObserver(this, this, u"OnCMFiltersAddCondition"_s, u"CMFiltersAddCondition"_s,
                                      filtersHandle, nullptr);
  FPanelToggleEditMode->setVisible(SupportTextMode);
  UpdateUpDownVisibility();
}

void TFilterNestedListFrame::SetFieldNameList(const TFilterChoices& fields, bool clearExisting)
{
  FFilterNestedList->SetFieldNameList(fields, clearExisting);
}

TFilterChoices FilterChoicesOf(const TStringItems& items)
{
  TFilterChoices choices;
  // The item's object value is used as the numeric code of the choice and is narrowed to 32 bits.
  for (const TStringItem& item : items)
    choices.append({item.Text, int32_t(item.Object)});
  return choices;
}

// Requests each list once for the form and gives the result to all frames. The frames callback
// runs when a list arrives, not at the time of the request, so it can leave out frames closed in
// between.
void ObtainFilterChoiceListsForThread(uint32_t formID, TFilterChoiceLists which,
                                      const std::function<QList<TFilterNestedListFrame*>()>& frames)
{
  using TSetter = void (TFilterNestedListFrame::*)(const TFilterChoices&);
  enum TAskedFor { Always, WithDates, ForCollections };
  // Ties a key to the setter that takes its list and to the condition under which it is wanted. A
  // new list needs only a new row in the table.
  struct TChoiceList {
    TCMMiscInfo Key;
    TSetter Setter;
    TAskedFor AskedFor;
  };
  // Every list of choices of the filter builder, under the core library's keys.
  static constexpr TChoiceList Lists[] = {
    {MiscFilterCriteria_General, &TFilterNestedListFrame::SetFilterCriteriaList, Always},
    {MiscFilterDynamicDateTime_General, &TFilterNestedListFrame::SetDynamicDateTimeList, WithDates},
    {MiscFilterDynamicDateTimeUnit_General, &TFilterNestedListFrame::SetDynamicDateTimeUnitList, WithDates},
    {MiscFilterFeaturedDynamicDateTime_General, &TFilterNestedListFrame::SetFeaturedDynamicDateTimeList, WithDates},
    {MiscFilterValueType_MONGODB, &TFilterNestedListFrame::SetFilterValueTypeList, ForCollections},
    {MiscFilterFieldType_MONGODB, &TFilterNestedListFrame::SetMongoFieldTypeList, ForCollections},
  };
  // Each value rules out the other group: CollectionTypes skips the date lists and DynamicDates
  // the collection lists, while any other value requests both. The criteria list is requested in
  // every case.
  const bool dates = which != TFilterChoiceLists::CollectionTypes;
  const bool collection = which != TFilterChoiceLists::DynamicDates;
  STMiscFilterCriteriaParams params;
  InitMiscFilterCriteriaParams(params);
  params.flag0 = 0;
  params.flag1 = dates ? 1 : 0;
  for (const TChoiceList& list : Lists) {
    if ((list.AskedFor == WithDates && !dates) || (list.AskedFor == ForCollections && !collection))
      continue;
    // Only the criteria list takes parameters, and flag1 in them tells whether dates are wanted.
    const void* listParams = list.Key == MiscFilterCriteria_General ? &params : nullptr;
    ObtainMiscListForThread(0, list.Key, listParams, true, false, formID,
                            [frames, setter = list.Setter](bool, const TStringItems& items) {
                              const TFilterChoices choices = FilterChoicesOf(items);
                              for (TFilterNestedListFrame* frame : frames())
                                (frame->*setter)(choices);
                            });
  }
}

void TFilterNestedListFrame::SetFilterMode(TFilterMode mode)
{
  if (FFilterNestedList->FilterMode == mode)
    return;
  FFilterNestedList->FilterMode = mode;
  UpdateApplyButton();
}

void TFilterNestedListFrame::ListChanged()
{
  SetPendingChanges(true);
  // An added or deleted condition can cross the limit of two items from which the move buttons are
  // shown.
  UpdateUpDownVisibility();
  emit FilterFrameChanged();
}

void TFilterNestedListFrame::SaveFilters(bool markFilteredFields)
{
  FFilterNestedList->SaveListData();
  if (markFilteredFields)
    FFilterNestedList->CollectFilteredFields();
}

bool TFilterNestedListFrame::Filtered()
{
  // In text mode the host's GetFiltered decides if it is set; otherwise any text at all counts as
  // a filter.
  if (IsTextMode())
    return GetFiltered ? GetFiltered() : !FiltersScript().isEmpty();
  // Collected anew before the question is asked, because the list may have been edited since the
  // last collection.
  FFilterNestedList->CollectFilteredFields();
  return FFilterNestedList->IsFiltered();
}

bool TFilterNestedListFrame::IsFieldFiltered(const QString& fieldName)
{
  FFilterNestedList->CollectFilteredFields();
  return FFilterNestedList->IsFieldFiltered(fieldName);
}

bool TFilterNestedListFrame::IsFieldFilteredAndApplied(const QString& fieldName) const
{
  // Unlike IsFieldFiltered, this does not collect the fields first, which also lets it stay const.
  return FFilterNestedList->IsFieldFilteredAndApplied(fieldName);
}

void TFilterNestedListFrame::SetFilterIconImageName(const QString& name)
{
  BindThemePicture(FCollapseButton, name);
  FCollapseButton->update();
}

void TFilterNestedListFrame::ToggleCollapseExpand()
{
  FCollapseButton->setArrowType(IsCollapsed ? Qt::RightArrow : Qt::DownArrow);
  FFilterNestedList->setEnabled(!IsCollapsed);
  // Moving needs an expanded list and at least two items.
  FPanelFilterUpDown->setVisible(!IsCollapsed && FFilterNestedList->FilterItemCount() > 1);
}

void TFilterNestedListFrame::UpdateUpDownVisibility()
{
  if (!OnlyUpDown)
    return;
  PanelBottom()->hide();
  // isVisibleTo is used because isVisible would be false as long as the frame itself is not on
  // screen. With no mode switch on show, the builder is taken to be the visible part.
  const bool builderShown = !FPanelToggleEditMode->isVisibleTo(this) || rbBuilderMode->isChecked();
  FPanelFilterUpDown->setVisible(FFilterNestedList->FilterItemCount() > 1 && builderShown);
}

int TFilterNestedListFrame::ObtainPanelTopHeight() const { return FPanelTop->height(); }

// Room for four rows, the top bar and a margin. Unscaled, with a font height of 16, a row is
// max(20, 18) = 20, so the result is 80 + 30 + 10 = 120. The bar is counted even while it is
// hidden.
int TFilterNestedListFrame::ObtainDefaultHeight() const
{
  const int rowHeight = std::max(FFilterNestedList->fontMetrics().height() + 4, ScaleValue(this, 18));
  return rowHeight * 4 + FPanelTop->height() + ScaleValue(this, 10);
}

void TFilterNestedListFrame::ApplyTheme()
{
  FFilterNestedList->ApplyTheme();
  // The cast gives the braced list a single element type; with this as a TFilterNestedListFrame
  // pointer the loop would not compile.
  for (QWidget* panel : {static_cast<QWidget*>(this), FPanelTop, PanelBottom(), PanelApply(), FEEPanel})
    BindThemeColor(panel, QPalette::Window, TThemeColor::Window);
  BindThemeColor(laFilterTitle, QPalette::WindowText, TThemeColor::Text);
  BindThemeColor(CriteriaEditedMark(), QPalette::WindowText, TThemeColor::FilterHintText);
}

void TFilterNestedListFrame::wheelEvent(QWheelEvent* event)
{
  if (IsTextMode()) {
    TBuilderFrame::wheelEvent(event);
    return;
  }
  QScrollBar* bar = FFilterNestedList->verticalScrollBar();
  // Moves one single step per event, whatever the size of the delta: an angle of 120 and one of
  // 240 both go up by one step.
  bar->setValue(bar->value() + (event->angleDelta().y() <= 0 ? bar->singleStep() : -bar->singleStep()));
  event->accept();
}

// ---- Text mode ----

bool TFilterNestedListFrame::IsTextMode() const { return rbTextMode->isChecked(); }

void TFilterNestedListFrame::SetIsTextMode(bool value)
{
  // A repeated request must not reach click(), which would run ToggleEditMode again and lay out
  // the text once more. A real change goes through click() so that it takes the same path as the
  // user's.
  if (value == IsTextMode())
    return;
  (value ? rbTextMode : rbBuilderMode)->click();
}

void TFilterNestedListFrame::ToggleEditMode(bool isTextMode)
{
  FEEPanel->setVisible(isTextMode);
  FFilterNestedList->setVisible(!isTextMode);
  {
    // Keeps other listeners of the buttons from being told about a change that EditModeToggled is
    // about to announce.
    const QSignalBlocker builder(rbBuilderMode);
    const QSignalBlocker text(rbTextMode);
    rbTextMode->setChecked(isTextMode);
    rbBuilderMode->setChecked(!isTextMode);
  }
  // Emitted before the layout step, so text that a listener puts into the editor during the signal
  // is laid out as well.
  emit EditModeToggled(isTextMode);
  if (isTextMode && FEditor) {
    // Laid out anew for reading; that is no edit of the author's.
    const bool wasChanging = std::exchange(FChangingText, true);
    FEditor->RunCommand(TQueryEditorCommand::Beautify);
    // Restores the previous value and not plain false, so an outer change in progress stays
    // guarded.
    FChangingText = wasChanging;
    // The example follows the connection type, which is read on every switch to text: a document
    // with $and for MongoDB, an SQL condition for the rest.
    FEditorPlaceholder = ConnType() == ccMONGODB
                           ? QStringList{u"{"_s, u"    $and: [{"_s, u"        <Field>: <Value>"_s, u"    }, {"_s,
                                         u"        <Field>: <Value>"_s, u"    }]"_s, u"}"_s}
                               .join(u"\r\n"_s)
                           : u"<Field> = <Value> AND\r\n<Field> = <Value>"_s;
    FEditor->SetPlaceholderText(FEditorPlaceholder);
  }
  UpdateUpDownVisibility();
}

QString TFilterNestedListFrame::FiltersScript() const { return FEditor ? FEditor->Text() : QString(); }

void TFilterNestedListFrame::SetFiltersScript(const QString& script)
{
  if (!FEditor)
    return;
  FEditor->SetText(script);
  // Set directly, because TextModified returns early while text changes are disabled and would
  // leave the flag as it was.
  FilterTextModified = true;
}

QWidget* TFilterNestedListFrame::TextEditorWidget() const { return FEditor ? FEditor->Widget() : nullptr; }

void TFilterNestedListFrame::SetPanelToggleEditModeVisible(bool isVisible)
{
  // A host can hide the switch at any time, but can show it only where text mode is supported.
  FPanelToggleEditMode->setVisible(isVisible && SupportTextMode);
}

void TFilterNestedListFrame::TextModified()
{
  // Skips the frame's own rewriting of the text during the layout step, as well as periods in
  // which text changes are disabled from outside.
  if (DisableFilterSortTextChangeState || FChangingText)
    return;
  SetPendingChanges(true);
  FilterTextModified = true;
  emit FilterFrameChanged();
}

// ---- Conditions announced by the core library ----

void TFilterNestedListFrame::OnCMFiltersAddCondition(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  // The pointer argument carries the handle's number itself and must not be dereferenced.
  const auto conditions = TDeverirHandle(reinterpret_cast<uintptr_t>(ccUserInfo));
  if (!conditions || !CCDeverir)
    return;
  // The conditions belong to the core library only while it posts: they are copied here, and the
  // copy crosses to the main thread.
  const QString copied = CCDeverir->copyAsClipboardStringFromExistingFilterSort(conditions);
  // The frame may be destroyed before the queued call runs, so it is held by a guarded pointer,
  // and the form ID is copied now so that it can be tested without the frame.
  const QPointer<TFilterNestedListFrame> self(this);
  const uint32_t formID = ParentFormID;
  DeverirThreadCenter->Queue([self, formID, copied] {
    // A form ID of 0 means there is no form to test, and the guarded pointer alone decides.
    if (self && (formID == 0 || IsFormIDAlive(formID)))
      self->AppendAnnouncedConditions(copied);
  });
}

// Reads the copied text into a temporary instance and adds its conditions to those already in the
// list. The instance is freed whether or not the text was accepted, and a refused text leaves the
// list unchanged.
void TFilterNestedListFrame::AppendAnnouncedConditions(const QString& clipboardText)
{
  const TDeverirHandle instance = CCDeverir->createInstanceForLoadingExistingFilterSort(int32_t(TCMObjectType::Filters));
  if (!instance)
    return;
  if (CCDeverir->pasteClipboardStringToExistingFilterSort(clipboardText, instance)) {
    SetFrameEnabled(false);
    FFilterNestedList->AddFilterItems(instance);
    SetFrameEnabled(true);
  }
  CCDeverir->freeFilterSortInstance(instance);
}
