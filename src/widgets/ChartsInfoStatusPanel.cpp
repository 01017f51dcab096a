/*
 * Builds a one-line strip of tool groups and keeps its buttons, pictures and visibility in step
 * with the handlers and states the host supplies. SetupControls has to run first, because it
 * creates the controls and clears the handlers; the host then assigns its handlers and calls
 * UpdateUIControlsLayout. Tool clicks and the host's own ShowX and ToggleX calls meet in
 * ButtonClick, which settles the group, refits the line and then calls the handler EventOf finds.
 * Changes of size, font, pending state or pressed tool end in FitTools, which hands
 * TToolStripOverflow the order in which tools may leave the line.
 */
#include "widgets/ChartsInfoStatusPanel.h"

#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "theme/ThemePalette.h"
#include "theme/ThemePictureBinding.h"
#include "theme/ThemeStyle.h"
#include "widgets/ToolStripOverflow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// Key of a tool's group number. Tools of one positive number exclude each other; 0 and negative
// numbers belong to no group, and a click on such a tool does not refit the line.
constexpr char GroupProperty[] = "ToolGroup";
// Key of the picture name last given to SetImage, kept because a name cannot be read back from the
// icon itself.
constexpr char ImageProperty[] = "ImageName";

// The image of each view tool by its state: invalid (with its hint), applied, edited, none.
struct TToolStateImages {
  // Bit numbers, not masks: ToolBarState turns them into masks before they are tested.
  TChartsInfoToolBarState Invalid, Applied, Edited;
  const char* InvalidImage;
  // Plain English text, since a constexpr table cannot call Translate; UpdateToolBarStates
  // translates it when it sets the hint.
  const char* InvalidHint;
  const char* AppliedImage;
  const char* EditedImage;
  const char* NoneImage;
};
// Row i belongs to buttons[i] in UpdateToolBarStates, so the two lists have to keep the same order
// and length.
constexpr std::array<TToolStateImages, 5> StateImages = {{
  {tbsInvalidFilter, tbsAppliedFilter, tbsEditedFilter, "TABLE_FILTER_ERROR", "Filter has errors",
   "TABLE_FILTER_APPLIED", "TABLE_FILTER_EDITED", "TABLE_FILTER"},
  {tbsInvalidDataFilter, tbsAppliedDataFilter, tbsEditedDataFilter, "DATA_FILTER_ERROR", "Filter has errors",
   "DATA_FILTER_APPLIED", "DATA_FILTER_EDITED", "DATA_FILTER"},
  {tbsInvalidDisplayFilter, tbsAppliedDisplayFilter, tbsEditedDisplayFilter, "DISPLAY_FILTER_ERROR",
   "Filter has errors", "DISPLAY_FILTER_APPLIED", "DISPLAY_FILTER_EDITED", "DISPLAY_FILTER"},
  {tbsInvalidSort, tbsAppliedSort, tbsEditedSort, "SORT_ERROR", "Sort has errors", "SORT_APPLIED", "SORT_EDITED",
   "SORT"},
  {tbsInvalidProjection, tbsAppliedProjection, tbsEditedProjection, "PROJECTION_ERROR", "Projection has errors",
   "PROJECTION_APPLIED", "PROJECTION_EDITED", "PROJECTION"},
}};

} // namespace

// The strip fills its own background so that the Window colour set by ApplyTheme is painted. The
// child controls come only with SetupControls.
TChartsInfoStatusPanel::TChartsInfoStatusPanel(QWidget* owner) : QWidget(owner) { setAutoFillBackground(true); }

// Gives the panel a row layout at once, because NewTool and SetupControls add children through the
// panel's layout().
QWidget* TChartsInfoStatusPanel::NewPanel(QWidget* parent)
{
  auto* panel = new QWidget(parent);
  NewRowLayout(panel);
  return panel;
}

// The parent must already have a layout. A tool without a caption shows its icon alone and relies
// on its hint. Every tool's click goes to ButtonClick, which tells tools apart by the stored group
// and by EventOf, so a new tool also needs an entry in EventOf's table.
QToolButton* TChartsInfoStatusPanel::NewTool(QWidget* parent, const QString& caption, const QString& hint, int group,
                                             bool checkable)
{
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setText(caption);
  button->setToolTip(hint);
  button->setCheckable(checkable);
  button->setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
  button->setProperty(GroupProperty, group);
  connect(button, &QToolButton::clicked, this, [this, button] { ButtonClick(button); });
  parent->layout()->addWidget(button);
  return button;
}

void TChartsInfoStatusPanel::SetupControls()
{
  FLayout = NewRowLayout(this);
  FLeftPaddingPanel = NewPanel(this);
  FLeftPaddingPanel->setFixedWidth(8);
  FWarningPanel = NewPanel(this);
  FWarningImage = new QLabel(FWarningPanel);
  FWarningImage->setFixedSize(16, 16);
  FWarningLabel =
    new QLabel(Translate(u"Due to issues detected, editing of this data source is disabled."_s), FWarningPanel);
  FWarningPanel->layout()->addWidget(FWarningImage);
  FWarningPanel->layout()->addWidget(FWarningLabel);
  FWarningPanel->hide();

  // The tools are added in the order they stand on the line, which AssignedTools repeats. The five
  // criteria tools share group 1 and three of the add tools share group 2, so one of each group
  // can be down at the same time. Add Shape is alone in group 3 and raises no other tool; Object
  // List, with -1, toggles independently.
  FToolBarPanel = NewPanel(this);
  FToggleFilterButton = NewTool(FToolBarPanel, Translate(u"Filter"_s), QString(), 1, true);
  FToggleDataFilterButton = NewTool(FToolBarPanel, Translate(u"Data Filter"_s), QString(), 1, true);
  FToggleDisplayFilterButton = NewTool(FToolBarPanel, Translate(u"Display Filter"_s), QString(), 1, true);
  FToggleSortButton = NewTool(FToolBarPanel, Translate(u"Sort"_s), QString(), 1, true);
  FToggleProjectionButton = NewTool(FToolBarPanel, Translate(u"Projection"_s), QString(), 1, true);
  FDropDownNewCustomFieldButton = NewTool(FToolBarPanel, Translate(u"New Custom Field"_s), QString(), 0, false);
  FToggleObjectListButton = NewTool(FToolBarPanel, QString(), Translate(u"Object List"_s), -1, true);
  FToolBarInternalSeparatorPanel = new QFrame(FToolBarPanel);
  static_cast<QFrame*>(FToolBarInternalSeparatorPanel)->setFrameShape(QFrame::VLine);
  FToolBarInternalSeparatorPanel->setEnabled(false);
  FToolBarPanel->layout()->addWidget(FToolBarInternalSeparatorPanel);
  FToggleAddChartButton = NewTool(FToolBarPanel, Translate(u"Add Chart"_s), QString(), 2, true);
  FToggleAddTileLayerButton = NewTool(FToolBarPanel, Translate(u"Add Tile Layer"_s), QString(), 2, true);
  FToggleAddLabelButton = NewTool(FToolBarPanel, Translate(u"Add Text"_s), QString(), 2, true);
  FToggleAddImageButton = NewTool(FToolBarPanel, Translate(u"Add Image"_s), QString(), 0, false);
  FToggleAddShapeButton = NewTool(FToolBarPanel, Translate(u"Add Shape"_s), QString(), 3, true);

  FSeparatorPanel = new QFrame(this);
  static_cast<QFrame*>(FSeparatorPanel)->setFrameShape(QFrame::VLine);
  FSeparatorPanel->setContentsMargins(5, 4, 7, 4);
  FSeparatorPanel->setEnabled(false);

  FPendingPanel = NewPanel(this);
  FImagePanel = NewPanel(FPendingPanel);
  FImagePanel->setFixedWidth(21);
  FPendingImage = new QLabel(FImagePanel);
  FPendingImage->setFixedSize(16, 16);
  FImagePanel->layout()->addWidget(FPendingImage);
  FMessagePanel = NewPanel(FPendingPanel);
  // Apply and Discard are the program's action buttons, drawn by its style in the theme's colours.
  FApplyButton = new QPushButton(Translate(u"Apply"_s), FMessagePanel);
  FButtonSeparator = new QWidget(FMessagePanel);
  FButtonSeparator->setFixedWidth(5);
  FDiscardButton = new QPushButton(Translate(u"Discard"_s), FMessagePanel);
  for (QPushButton* button : {FApplyButton, FDiscardButton})
    MarkActionButton(button);
  for (QWidget* control :
       {static_cast<QWidget*>(FApplyButton), FButtonSeparator, static_cast<QWidget*>(FDiscardButton)})
    FMessagePanel->layout()->addWidget(control);
  // The handler is looked up at the moment of the click, so the host can assign or replace it
  // after this connection is made.
  connect(FApplyButton, &QPushButton::clicked, this, [this] {
    if (OnApply)
      OnApply(this);
  });
  connect(FDiscardButton, &QPushButton::clicked, this, [this] {
    if (OnDiscard)
      OnDiscard(this);
  });
  FPendingPanel->layout()->addWidget(FImagePanel);
  FPendingPanel->layout()->addWidget(FMessagePanel);

  FRefreshPanel = NewPanel(this);
  FRefreshButton = NewTool(FRefreshPanel, Translate(u"Refresh Data"_s), QString(), 0, false);

  FStatusPanel = NewPanel(this);
  FStatusPanel->layout()->setContentsMargins(10, 0, 10, 0);
  // The cast holds because NewPanel gives each panel the same row layout that FLayout has; spacing
  // is a member of the box layout, not of QLayout's general interface as used here.
  static_cast<QHBoxLayout*>(FStatusPanel->layout())->setSpacing(30);
  FLiveButton = new QRadioButton(Translate(u"Live"_s), FStatusPanel);
  FArchiveButton = new QRadioButton(Translate(u"Archive"_s), FStatusPanel);
  for (QRadioButton* button : {FLiveButton, FArchiveButton}) {
    FStatusPanel->layout()->addWidget(button);
    connect(button, &QRadioButton::clicked, this, [this, button] { LiveArchiveClick(button); });
  }

  FPresentPanel = NewPanel(this);
  FPresentButton = NewTool(FPresentPanel, Translate(u"Present"_s), QString(), 0, false);
  FFocusModePanel = NewPanel(this);
  FFocusModeButton = NewTool(FFocusModePanel, QString(), Translate(u"Enter Focus Mode"_s) + u" (F11)"_s, 0, false);
  FRightPaddingPanel = NewPanel(this);
  FRightPaddingPanel->setFixedWidth(8);

  for (QWidget* panel :
       {FLeftPaddingPanel, FWarningPanel, FToolBarPanel, FSeparatorPanel, FPendingPanel, FRefreshPanel})
    FLayout->addWidget(panel);
  // The stretch takes the spare width and so pushes the groups added after it to the right end.
  FLayout->addStretch(1);
  for (QWidget* panel : {FStatusPanel, FPresentPanel, FFocusModePanel, FRightPaddingPanel})
    FLayout->addWidget(panel);
  // The overflow button stands right after the tools, which leave the line from its right end.
  FToolsOverflow = new TToolStripOverflow(this, FLayout, FLayout->indexOf(FToolBarPanel) + 1, {});
  // Before a tool leaves the line, Apply and Discard give up their captions for their pictures.
  FToolsOverflow->SetCompactStep([this](bool compact) { SetPendingButtonsCompact(compact); });

  // Drops any handler assigned before this call, so the strip starts with no tool backed by an
  // event.
  OnApply = OnDiscard = OnRefresh = OnPresent = OnFocusMode = OnSetLive = OnSetArchive = nullptr;
  OnToggleFilter = OnToggleDataFilter = OnToggleDisplayFilter = OnToggleSort = OnToggleProjection = nullptr;
  OnDropDownNewCustomField = OnToggleObjectList = nullptr;
  OnToggleAddChart = OnToggleAddLabel = OnToggleAddImage = OnToggleAddShape = OnToggleAddTileLayer = nullptr;
  FToolBarStates = 0;
  // Nothing is pending until the host says so.
  FPendingPanel->hide();
  // Set last, because the methods that test FSetUp go on to use the controls and the overflow
  // object created above.
  FSetUp = true;
}

// The one way pictures are set on the strip's tools and image labels; going round it would leave
// ImageNameOf reporting the old name.
void TChartsInfoStatusPanel::SetImage(QWidget* control, const QString& name)
{
  control->setProperty(ImageProperty, name);
  BindThemePicture(control, name);
}

// Gives an empty name for a null control and for one that never went through SetImage.
QString TChartsInfoStatusPanel::ImageNameOf(const QWidget* control)
{
  return control ? control->property(ImageProperty).toString() : QString();
}

// Gives each control its base picture; for the criteria tools that is the one for no state. The
// layout pass follows because a picture can change a button's width and with it what fits on the
// line.
void TChartsInfoStatusPanel::UpdateImage()
{
  if (!FSetUp)
    return;
  const std::pair<QWidget*, const char*> images[] = {
    {FToggleFilterButton, "TABLE_FILTER"},
    {FToggleDataFilterButton, "DATA_FILTER"},
    {FToggleDisplayFilterButton, "DISPLAY_FILTER"},
    {FToggleSortButton, "SORT"},
    {FToggleProjectionButton, "PROJECTION"},
    {FDropDownNewCustomFieldButton, "CHARTS_CUSTOMIZED_FIELD"},
    {FToggleObjectListButton, "OBJECT_LIST"},
    {FToggleAddChartButton, "ADD_CHART"},
    {FToggleAddLabelButton, "ADD_LABEL"},
    {FToggleAddImageButton, "ADD_IMAGE"},
    {FToggleAddShapeButton, "ADD_SHAPE"},
    {FToggleAddTileLayerButton, "ADD_TILE_LAYER"},
    {FPendingImage, "CHARTS_PENDING_CHANGES"},
    {FRefreshButton, "REFRESH_GREY"},
    {FWarningImage, "CHARTS_INFORMATION"},
    {FPresentButton, "CHARTS_PRESENT"},
    {FFocusModeButton, "FOCUS_MODE"},
  };
  for (const auto& [control, name] : images)
    SetImage(control, QString::fromLatin1(name));
  UpdateUIControlsLayout();
}

// Assigning a handler is a plain store that the strip does not notice, so the host calls this
// after changing handlers; a resize or font change runs it too. Visibility is first set from the
// handlers alone, and FitTools then decides which of the shown tools go to the menu.
void TChartsInfoStatusPanel::UpdateUIControlsLayout()
{
  if (!FSetUp)
    return;
  bool anyTool = false;
  for (QToolButton* button :
       {FToggleFilterButton, FToggleDataFilterButton, FToggleDisplayFilterButton, FToggleSortButton,
        FToggleProjectionButton, FDropDownNewCustomFieldButton, FToggleObjectListButton, FToggleAddChartButton,
        FToggleAddTileLayerButton, FToggleAddLabelButton, FToggleAddImageButton, FToggleAddShapeButton}) {
    // Dereferenced without a null test because each of these twelve buttons has an entry in
    // EventOf. A button added here but not there would crash.
    const bool shown = bool(*EventOf(button));
    button->setVisible(shown);
    // Object List does not count: with its handler alone assigned, the whole tool bar and the
    // separator after it stay hidden.
    if (shown && button != FToggleObjectListButton)
      anyTool = true;
  }
  const bool anyAdd =
    OnToggleAddChart || OnToggleAddLabel || OnToggleAddImage || OnToggleAddShape || OnToggleAddTileLayer;
  // The inner line divides Object List from the add tools, so it is shown only when there is
  // something on both sides.
  FToolBarInternalSeparatorPanel->setVisible(OnToggleObjectList && anyAdd);
  FToolBarPanel->setVisible(anyTool);
  FSeparatorPanel->setVisible(anyTool);
  FPresentPanel->setVisible(bool(OnPresent));
  FFocusModePanel->setVisible(bool(OnFocusMode));
  // FPending carries the last pending state over to this pass; without it a resize would bring
  // Refresh back while changes wait.
  FRefreshPanel->setVisible(OnRefresh && !FPending);
  FitTools();
}

// Keeps the line's left-to-right order, which FitTools reverses. Needs the buttons to exist, so
// callers run after SetupControls.
QList<QToolButton*> TChartsInfoStatusPanel::AssignedTools() const
{
  QList<QToolButton*> tools;
  for (QToolButton* button :
       {FToggleFilterButton, FToggleDataFilterButton, FToggleDisplayFilterButton, FToggleSortButton,
        FToggleProjectionButton, FDropDownNewCustomFieldButton, FToggleObjectListButton, FToggleAddChartButton,
        FToggleAddTileLayerButton, FToggleAddLabelButton, FToggleAddImageButton, FToggleAddShapeButton})
    if (*EventOf(button))
      tools.append(button);
  return tools;
}

// Null until SetupControls has created the overflow object.
QToolButton* TChartsInfoStatusPanel::OverflowButton() const
{
  return FToolsOverflow ? FToolsOverflow->OverflowButton() : nullptr;
}

QList<QToolButton*> TChartsInfoStatusPanel::OverflowedTools() const
{
  return FToolsOverflow ? FToolsOverflow->OverflowedButtons() : QList<QToolButton*>();
}

namespace {

// A compact action button shows its picture alone and carries its caption as its tool tip and
// accessible name; a caption set on it while compact makes it whole again until the next fit.
void SetCompact(QPushButton* button, const QString& picture, bool compact)
{
  // An empty text is the mark of the compact state, so this returns when the button is already as
  // asked. Without it, a second compact call would overwrite the caption kept in the tool tip with
  // an empty text.
  if (compact == button->text().isEmpty())
    return;
  // The tool tip is the only store of the caption while compact: "Apply" moves from text to tool
  // tip and back again. Hence it is read here before it is overwritten below.
  const QString caption = compact ? button->text() : button->toolTip();
  button->setText(compact ? QString() : caption);
  button->setToolTip(compact ? caption : QString());
  button->setAccessibleName(compact ? caption : QString());
  BindThemePicture(button, compact ? picture : QString());
}

} // namespace

// Apply stands for both buttons, as SetPendingButtonsCompact switches them together. The tool tip
// is tested as well, so that a button merely lacking a caption is not taken for compact.
bool TChartsInfoStatusPanel::PendingButtonsCompact() const
{
  return FApplyButton && FApplyButton->text().isEmpty() && !FApplyButton->toolTip().isEmpty();
}

// Passed to the overflow object as its compact step, so it is the fitting that calls it, not the
// host.
void TChartsInfoStatusPanel::SetPendingButtonsCompact(bool compact)
{
  SetCompact(FApplyButton, u"CHARTS_APPLY_WHITE"_s, compact);
  SetCompact(FDiscardButton, u"CHARTS_DISCARD_WHITE"_s, compact);
}

// The tools leave the line from its right end, the ones that are down (their bar is open) last.
void TChartsInfoStatusPanel::FitTools()
{
  // Example: with A, B, C, D on the line and B down, reversing gives D, C, B, A and the partition
  // gives D, C, A, B. The partition has to be stable, or the raised tools would lose their
  // right-to-left order.
  QList<QToolButton*> tools = AssignedTools();
  std::reverse(tools.begin(), tools.end());
  std::stable_partition(tools.begin(), tools.end(), [](const QToolButton* tool) { return !tool->isChecked(); });
  FToolsOverflow->SetOverflowOrder(tools);
  FToolsOverflow->Relayout();
}

namespace {

// The width of an action button that shows its picture alone.
int CompactWidth(const QPushButton* button)
{
  // Measures the button as if it had a picture and no text, without changing the button, so that a
  // size query causes no new layout.
  QStyleOptionButton option;
  option.initFrom(button);
  option.iconSize = button->iconSize();
  // The icon's content does not matter; it only has to be present and of the right size for the
  // style to measure.
  option.icon = QIcon(QPixmap(option.iconSize));
  // Four pixels are added beside the icon: a 16 by 16 picture gives a content of 20 by 16, to
  // which the style adds its frame and margins.
  const QSize content(option.iconSize.width() + 4, option.iconSize.height());
  return button->style()->sizeFromContents(QStyle::CT_PushButton, &option, content, button).width();
}

} // namespace

// Narrowest, every tool is in the overflow menu and Apply and Discard are compact.
QSize TChartsInfoStatusPanel::minimumSizeHint() const
{
  const QSize line = QWidget::minimumSizeHint();
  if (!FSetUp || AssignedTools().isEmpty())
    return line;
  // Whole Apply and Discard buttons are counted down to their compact width. With a narrowest
  // width of 400, Apply at 90 and Discard at 100, both 32 when compact, the result is 400 - 58 -
  // 68 = 274. Buttons that are hidden or already compact need no deduction.
  int width = FToolsOverflow->NarrowestWidth();
  if (!FPendingPanel->isHidden() && !PendingButtonsCompact())
    for (const QPushButton* button : {FApplyButton, FDiscardButton})
      if (!button->isHidden())
        width -= std::max(0, button->sizeHint().width() - CompactWidth(button));
  return QSize(width, line.height());
}

// Either flag makes the strip pending, which hides Refresh and disables Live and Archive. Each
// action button follows its own flag. Calls before SetupControls are ignored and not remembered.
void TChartsInfoStatusPanel::UpdatePendingApplyStatus(const QString& PendingMessage, bool HasPendingChangesToApply,
                                                      bool HasPendingChangesToDiscard)
{
  if (!FSetUp)
    return;
  // Painting is held back so that the half-switched groups do not flicker. Any return added below
  // must turn updates on again first.
  setUpdatesEnabled(false);
  const bool pending = HasPendingChangesToApply || HasPendingChangesToDiscard;
  FPending = pending;
  FImagePanel->setVisible(pending);
  FPendingImage->setVisible(pending);
  FPendingImage->setToolTip(PendingMessage);
  // The pending group gives way to the Live/Archive group. The test is made only here, so the
  // status panel's visibility has to be settled before this call.
  FPendingPanel->setVisible(pending && FStatusPanel->isHidden());
  FApplyButton->setVisible(HasPendingChangesToApply);
  // The gap is needed only between two visible buttons.
  FButtonSeparator->setVisible(HasPendingChangesToApply && HasPendingChangesToDiscard);
  FDiscardButton->setVisible(HasPendingChangesToDiscard);
  FRefreshPanel->setVisible(OnRefresh && !pending);
  FLiveButton->setEnabled(!pending);
  FArchiveButton->setEnabled(!pending);
  // The pending and refresh groups have just changed the room left for the tools.
  FitTools();
  setUpdatesEnabled(true);
  update();
}

// Shows at most one state for each criteria tool. Example: the bits of tbsAppliedFilter (0) and
// tbsInvalidSort (11) make 1 + 2048 = 2049; Filter then shows TABLE_FILTER_APPLIED, Sort shows
// SORT_ERROR with its hint, and the other three show their plain pictures.
void TChartsInfoStatusPanel::UpdateToolBarStates(TChartsInfoToolBarStates ToolBarStates)
{
  if (!FSetUp || ToolBarStates == FToolBarStates)
    return;
  setUpdatesEnabled(false);
  QToolButton* const buttons[] = {FToggleFilterButton, FToggleDataFilterButton, FToggleDisplayFilterButton,
                                  FToggleSortButton, FToggleProjectionButton};
  for (size_t i = 0; i < StateImages.size(); ++i) {
    const TToolStateImages& images = StateImages[i];
    QToolButton* button = buttons[i];
    // Cleared first, because only the invalid case sets a hint and an old error text would
    // otherwise outlive the error.
    button->setToolTip(QString());
    const auto has = [ToolBarStates](TChartsInfoToolBarState state) {
      return (ToolBarStates & ToolBarState(state)) != 0;
    };
    // Should several bits of one tool be set, invalid wins, then applied, then edited.
    // CriteriaBarState yields no more than one bit for a bar, so its results do not depend on this
    // order.
    if (has(images.Invalid)) {
      SetImage(button, QString::fromLatin1(images.InvalidImage));
      button->setToolTip(Translate(QString::fromLatin1(images.InvalidHint)));
    } else if (has(images.Applied)) {
      SetImage(button, QString::fromLatin1(images.AppliedImage));
    } else if (has(images.Edited)) {
      SetImage(button, QString::fromLatin1(images.EditedImage));
    } else {
      SetImage(button, QString::fromLatin1(images.NoneImage));
    }
  }
  FToolBarStates = ToolBarStates;
  setUpdatesEnabled(true);
  update();
}

// Does nothing while the status panel is hidden and keeps no note of the value, so the panel has
// to be shown before the state is set.
void TChartsInfoStatusPanel::UpdateLiveArchiveStatus(bool IsLive)
{
  if (!FSetUp || FStatusPanel->isHidden())
    return;
  // The buttons are set without their click, which alone calls the host.
  FLiveButton->setChecked(IsLive);
  // Both calls are needed, as the checked radio button of an exclusive pair cannot be unchecked
  // directly. Going from Live to Archive, the call on Live has no effect and this one checks
  // Archive, which releases Live. Going to Live, the first call does the work and this one changes
  // nothing.
  FArchiveButton->setChecked(!IsLive);
}

// Changes the picture and hint only; the mode itself belongs to the host, and OnFocusMode is not
// called.
void TChartsInfoStatusPanel::UpdateFocusModeButtonState(bool AIsFocus)
{
  if (!FSetUp)
    return;
  SetImage(FFocusModeButton, AIsFocus ? u"FOCUS_MODE_EXIT"_s : u"FOCUS_MODE"_s);
  FFocusModeButton->setToolTip(Translate(AIsFocus ? u"Exit Focus Mode"_s : u"Enter Focus Mode"_s) + u" (F11)"_s);
}

// Only the dark theme sets colours here; with false the palettes are left untouched.
void TChartsInfoStatusPanel::ApplyTheme(bool dark)
{
  if (!dark || !FSetUp)
    return;
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(0x28, 0x28, 0x28));
  setPalette(palette);
  for (QWidget* line : {FToolBarInternalSeparatorPanel, FSeparatorPanel}) {
    QPalette linePalette = line->palette();
    // A plain frame line is drawn in the WindowText colour. Setting it without naming a colour
    // group covers the disabled group too, which these disabled lines use.
    linePalette.setColor(QPalette::WindowText, QColor(0x50, 0x50, 0x50));
    line->setPalette(linePalette);
  }
}

// Note the order of the arguments, height first. The width is that of the status group between the
// two paddings: a status hint of 150 with paddings of 8 gives 166. Panels not created yet count as
// 0.
void TChartsInfoStatusPanel::getModePanelSize(int& height, int& width) const
{
  width = (FLeftPaddingPanel ? FLeftPaddingPanel->width() : 0) + (FStatusPanel ? FStatusPanel->sizeHint().width() : 0) +
          (FRightPaddingPanel ? FRightPaddingPanel->width() : 0);
  height = FStatusPanel ? FStatusPanel->sizeHint().height() : 0;
}

// Tests isHidden rather than isVisible, so the answer is the panel's own setting and does not turn
// false because the window is not on screen yet.
bool TChartsInfoStatusPanel::ShowStatus() const { return FStatusPanel && !FStatusPanel->isHidden(); }

// Changes this panel alone; the pending group is weighed against it at the next
// UpdatePendingApplyStatus.
void TChartsInfoStatusPanel::SetShowStatus(bool show)
{
  if (FStatusPanel && ShowStatus() != show)
    FStatusPanel->setVisible(show);
}

bool TChartsInfoStatusPanel::ShowWarning() const { return FWarningPanel && !FWarningPanel->isHidden(); }

void TChartsInfoStatusPanel::SetShowWarning(bool show)
{
  if (FWarningPanel && ShowWarning() != show)
    FWarningPanel->setVisible(show);
}

// Maps a button to its handler's slot. The result points into this object, so it sees later
// assignments; null means an unknown button, while a known button without a handler gives a
// pointer to an empty function. Callers therefore test both. The button fields must already be
// created.
const TChartsInfoStatusPanel::TNotifyEvent* TChartsInfoStatusPanel::EventOf(const QToolButton* button) const
{
  const std::pair<const QToolButton*, const TNotifyEvent*> events[] = {
    {FToggleFilterButton, &OnToggleFilter},
    {FToggleDataFilterButton, &OnToggleDataFilter},
    {FToggleDisplayFilterButton, &OnToggleDisplayFilter},
    {FToggleSortButton, &OnToggleSort},
    {FToggleProjectionButton, &OnToggleProjection},
    {FDropDownNewCustomFieldButton, &OnDropDownNewCustomField},
    {FToggleObjectListButton, &OnToggleObjectList},
    {FToggleAddChartButton, &OnToggleAddChart},
    {FToggleAddLabelButton, &OnToggleAddLabel},
    {FToggleAddImageButton, &OnToggleAddImage},
    {FToggleAddShapeButton, &OnToggleAddShape},
    {FToggleAddTileLayerButton, &OnToggleAddTileLayer},
    {FRefreshButton, &OnRefresh},
    {FPresentButton, &OnPresent},
    {FFocusModeButton, &OnFocusMode},
  };
  for (const auto& [candidate, event] : events)
    if (candidate == button)
      return event;
  return nullptr;
}

// One dispatcher for every tool: a button that goes down raises the others of its group without
// calling their events.
void TChartsInfoStatusPanel::ButtonClick(QToolButton* button)
{
  // On a real click the checked state has already flipped, so isChecked tells the new state.
  // Clicking the tool that is down raises it and leaves its group with none down. setChecked on
  // the others emits no clicked signal, so it does not come back here.
  const int group = button->property(GroupProperty).toInt();
  if (group > 0 && button->isChecked())
    for (QToolButton* other : FToolBarPanel->findChildren<QToolButton*>())
      if (other != button && other->property(GroupProperty).toInt() == group)
        other->setChecked(false);
  // A tool that went down from the overflow menu takes its place on the line.
  if (group > 0)
    FitTools();
  // The handler is called last, so the host finds the group and the line already settled.
  const TNotifyEvent* event = EventOf(button);
  if (!event || !*event)
    return;
  // These three handlers get the strip as sender; the handlers of the tools get the button itself,
  // by which a host can tell them apart.
  const bool stripIsSender = button == FRefreshButton || button == FPresentButton || button == FFocusModeButton;
  (*event)(stripIsSender ? static_cast<QObject*>(this) : button);
}

// Reached only through the clicked signal, so UpdateLiveArchiveStatus can set the buttons without
// coming back to the host.
void TChartsInfoStatusPanel::LiveArchiveClick(QRadioButton* button)
{
  const TNotifyEvent& event = button == FLiveButton ? OnSetLive : OnSetArchive;
  if (event)
    event(this);
}

// Repeats a mouse click in code: flip the state first, then dispatch, since ButtonClick reads the
// new state. A tool without a handler is left as it is.
void TChartsInfoStatusPanel::ToggleTool(QToolButton* button)
{
  const TNotifyEvent* event = EventOf(button);
  if (!event || !*event)
    return;
  button->setChecked(!button->isChecked());
  ButtonClick(button);
}

// Showing here means pressing the tool down, not making the widget visible. ShowFilter(true) on a
// raised Filter presses it, raises the rest of its group and calls OnToggleFilter; a repeated call
// finds the state already reached and calls nothing.
void TChartsInfoStatusPanel::ShowTool(QToolButton* button, bool show)
{
  const TNotifyEvent* event = EventOf(button);
  if (event && *event && button->isChecked() != show)
    ToggleTool(button);
}

// Without a handler the request is dropped, not stored, so handlers have to be assigned before
// tools are enabled or disabled.
void TChartsInfoStatusPanel::EnableTool(QToolButton* button, bool enable)
{
  const TNotifyEvent* event = EventOf(button);
  if (event && *event)
    button->setEnabled(enable);
}

void TChartsInfoStatusPanel::EnableFilter(bool enable) { EnableTool(FToggleFilterButton, enable); }
void TChartsInfoStatusPanel::EnableDataFilter(bool enable) { EnableTool(FToggleDataFilterButton, enable); }
void TChartsInfoStatusPanel::EnableDisplayFilter(bool enable) { EnableTool(FToggleDisplayFilterButton, enable); }
void TChartsInfoStatusPanel::EnableSort(bool enable) { EnableTool(FToggleSortButton, enable); }
void TChartsInfoStatusPanel::EnableProjection(bool enable) { EnableTool(FToggleProjectionButton, enable); }
void TChartsInfoStatusPanel::EnableNewCustomField(bool enable) { EnableTool(FDropDownNewCustomFieldButton, enable); }
void TChartsInfoStatusPanel::ShowFilter(bool show) { ShowTool(FToggleFilterButton, show); }
void TChartsInfoStatusPanel::ShowDataFilter(bool show) { ShowTool(FToggleDataFilterButton, show); }
void TChartsInfoStatusPanel::ShowDisplayFilter(bool show) { ShowTool(FToggleDisplayFilterButton, show); }
void TChartsInfoStatusPanel::ShowSort(bool show) { ShowTool(FToggleSortButton, show); }
void TChartsInfoStatusPanel::ShowProjection(bool show) { ShowTool(FToggleProjectionButton, show); }
void TChartsInfoStatusPanel::ShowObjectList(bool show) { ShowTool(FToggleObjectListButton, show); }
// Unlike the ShowX calls, these flip the tool on every call, so calling twice returns the tool to
// its first state and calls the handler both times.
void TChartsInfoStatusPanel::ToggleFilter() { ToggleTool(FToggleFilterButton); }
void TChartsInfoStatusPanel::ToggleDataFilter() { ToggleTool(FToggleDataFilterButton); }
void TChartsInfoStatusPanel::ToggleDisplayFilter() { ToggleTool(FToggleDisplayFilterButton); }
void TChartsInfoStatusPanel::ToggleSort() { ToggleTool(FToggleSortButton); }
void TChartsInfoStatusPanel::ToggleProjection() { ToggleTool(FToggleProjectionButton); }
void TChartsInfoStatusPanel::ToggleObjectList() { ToggleTool(FToggleObjectListButton); }
void TChartsInfoStatusPanel::ToggleAddChart() { ToggleTool(FToggleAddChartButton); }

// A new width changes how many tools fit, so each resize decides the line anew.
void TChartsInfoStatusPanel::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  UpdateUIControlsLayout();
}

// A new font changes the width of the captions and so what fits. The event can arrive before
// SetupControls, where the layout pass returns at once.
void TChartsInfoStatusPanel::changeEvent(QEvent* event)
{
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange)
    UpdateUIControlsLayout();
}
