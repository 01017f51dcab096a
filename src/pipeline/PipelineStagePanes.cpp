/*
 * Shows, hides and sizes the three panes of a pipeline stage: input preview, stage editor and
 * output preview. A click goes through TogglePane or FocusPane, which change the shown states;
 * FollowShape then picks side by side or stacked, and ApplyExpandLayout refreshes the buttons and
 * sets the sizes. Each combination of shown panes has its own ratios, written by SplitterMoved
 * when the user drags and read back by ApplyRatios. With the pipeline's source selected, the right
 * button works the separate sample preview instead.
 */
#include "pipeline/PipelineStagePanes.h"

#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "theme/ThemePictureBinding.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QSplitter>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>
#include <utility>

#include <cfenv>
#include <cmath>

using namespace Qt::StringLiterals;

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. nearbyint follows the thread's
// rounding mode, so the mode is set for the one call and then put back for other code.
int RoundHalfEven(double value)
{
  const int mode = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double rounded = std::nearbyint(value);
  std::fesetround(mode);
  return int(rounded);
}

namespace {

bool IsStage(int selection) { return selection >= 0; }

// Stages count from 0 and the source is -1; any lower selection has no panes to switch, and the
// button bar hides.
constexpr int SelectionSource = -1;
// A preview showing its row numbers and a couple of columns, and one showing its title, its
// column titles, two whole rows and its status line: below the first width a pane beside the
// others is of little use, so a preview beside them keeps it (the place scrolls sideways when it
// is narrower than the panes), and the panes stack when each still gets the second height.
constexpr int PaneLeastWidth = 232;
constexpr int PaneLeastHeight = 170;

} // namespace

// The splitter must already hold its three panes, in the order left, bottom, right, because pane
// values serve as splitter indexes and FollowShape reaches for all three at once. It should also
// sit in its parent by now, since the resize filter is installed on the parent it has here.
TPipelineStagePanes::TPipelineStagePanes(QSplitter* stages, QWidget* sourcePreview, QWidget* buttonParent)
  : QObject(stages), FStages(stages), FSourcePreview(sourcePreview)
{
  FButtonBar = NewNamedPanel(buttonParent, u"plExpandLayout"_s);
  auto* layout = NewRowLayout(FButtonBar);
  static constexpr std::array<const char16_t*, 3> actionNames{u"acShowLeftPanel", u"acShowBottomPanel",
                                                              u"acShowRightPanel"};
  static constexpr std::array<const char16_t*, 3> buttonNames{u"btLeftPanel", u"btBottomPanel", u"btRightPanel"};
  static constexpr std::array<const char16_t*, 3> focusNames{u"btStageInputFocusMode", u"btStageBottomFocusMode",
                                                             u"btStageOutputFocusMode"};
  static const std::array<QString, 3> hints{u"Hide or show the Input Preview"_s, u"Hide or show the Stage Editor"_s,
                                            u"Hide or show the Output Preview"_s};
  for (size_t pane = 0; pane < 3; ++pane) {
    auto* action = new QAction(this);
    action->setObjectName(QString::fromUtf16(actionNames[pane]));
    action->setCheckable(true);
    action->setChecked(true);
    action->setToolTip(Translate(hints[pane]));
    connect(action, &QAction::triggered, this, [this, pane] {
      // The action's own toggle is undone: the rules decide what the pane does.
      const QSignalBlocker quiet(FPaneActions[pane]);
      FPaneActions[pane]->setChecked(!FPaneActions[pane]->isChecked());
      TogglePane(TExpandPanel(pane));
    });
    FPaneActions[pane] = action;
    auto* button = new QToolButton(FButtonBar);
    button->setObjectName(QString::fromUtf16(buttonNames[pane]));
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    layout->addWidget(button);
    FPaneButtons[pane] = button;
    // Unlike the pane buttons, the focus buttons join no layout here; FocusButton hands them out
    // for placing.
    auto* focus = new QToolButton(buttonParent);
    focus->setObjectName(QString::fromUtf16(focusNames[pane]));
    focus->setAutoRaise(true);
    connect(focus, &QToolButton::clicked, this, [this, pane] { FocusPane(TExpandPanel(pane)); });
    FFocusButtons[pane] = focus;
  }
  FStages->setChildrenCollapsible(false);
  connect(FStages, &QSplitter::splitterMoved, this, [this](int, int index) { SplitterMoved(index); });
  FStages->installEventFilter(this);
  if (QWidget* place = FStages->parentWidget())
    place->installEventFilter(this);
  FollowShape();
  ApplyExpandLayout();
}

QToolButton* TPipelineStagePanes::PaneButton(TExpandPanel pane) const { return FPaneButtons.at(size_t(pane)); }
QToolButton* TPipelineStagePanes::FocusButton(TExpandPanel pane) const { return FFocusButtons.at(size_t(pane)); }
QAction* TPipelineStagePanes::PaneAction(TExpandPanel pane) const { return FPaneActions.at(size_t(pane)); }

// Keeps the left-to-right order. Whatever is neither left nor bottom counts as the right pane, so
// callers pass stage panes only.
std::array<TExpandPanel, 2> TPipelineStagePanes::Others(TExpandPanel pane)
{
  switch (pane) {
  case epStageLeft:
    return {epStageBottom, epStageRight};
  case epStageBottom:
    return {epStageLeft, epStageRight};
  default:
    return {epStageLeft, epStageBottom};
  }
}

// Measured along the splitter's direction, so it is a height while the panes are stacked. The
// ratios are therefore shares of that direction in either shape.
int TPipelineStagePanes::Width(TExpandPanel pane) const
{
  const QWidget* widget = FStages->widget(int(pane));
  return FStages->orientation() == Qt::Horizontal ? widget->width() : widget->height();
}

int TPipelineStagePanes::WholeWidth() const
{
  return FStages->orientation() == Qt::Horizontal ? FStages->width() : FStages->height();
}

QSize TPipelineStagePanes::Room() const
{
  // The parent is measured rather than the splitter, which the previews' least widths can keep
  // wider than the place it has.
  const QWidget* place = FStages->parentWidget();
  return place ? place->size() : FStages->size();
}

// Reads the shown states, so callers update those first. With all three panes shown and an editor
// minimum of at most 232, side by side needs 696 of width and stacking 510 of height: a place of
// 600 by 520 stacks, while 600 by 500 stays side by side.
void TPipelineStagePanes::FollowShape()
{
  int shown = 0;
  int sideBySide = 0;
  for (const TExpandPanel pane : {epStageLeft, epStageBottom, epStageRight})
    if (FExpandPanelStates[size_t(pane)]) {
      ++shown;
      sideBySide += pane == epStageBottom ? std::max(PaneLeastWidth, FStages->widget(int(pane))->minimumWidth())
                                          : PaneLeastWidth;
    }
  const QSize room = Room();
  const bool narrow = room.width() < sideBySide;
  const bool tall = room.height() >= shown * PaneLeastHeight;
  const Qt::Orientation wanted = narrow && tall ? Qt::Vertical : Qt::Horizontal;
  // Side by side a preview keeps its least width; stacked it is as wide as the place.
  for (const TExpandPanel preview : {epStageLeft, epStageRight})
    FStages->widget(int(preview))->setMinimumWidth(wanted == Qt::Horizontal ? PaneLeastWidth : 0);
  if (FStages->orientation() != wanted) {
    FStages->setOrientation(wanted);
    // The remembered sizes were measured along the old direction and mean nothing in the new one.
    FExpandPanelSize.clear();
  }
}

void TPipelineStagePanes::UpdateForSelection(int selection)
{
  FSelection = selection;
  UpdateButtons();
  // Resizes are ignored while no stage is selected, so the ratios are applied to the present size
  // here.
  if (IsStage(selection))
    ApplyRatios();
}

void TPipelineStagePanes::UpdateButtons()
{
  const bool stage = IsStage(FSelection);
  const bool source = FSelection == SelectionSource;
  for (size_t pane = 0; pane < 3; ++pane) {
    const bool shown = stage || (source && pane == epStageRight);
    FPaneButtons[pane]->setVisible(shown);
    // For the source all three actions take the sample preview's state, but only the right button
    // is visible then.
    const bool checked = source ? FExpandPanelStates[epSourceRight] : FExpandPanelStates[pane];
    const QSignalBlocker quiet(FPaneActions[pane]);
    FPaneActions[pane]->setChecked(checked);
    // The button's picture says which way its pane lies and, selected, that the pane shows.
    static const std::array<QString, 3> pictures{u"EXPAND_LEFT"_s, u"EXPAND_DOWN"_s, u"EXPAND_RIGHT"_s};
    BindThemePicture(FPaneButtons[pane], pictures[pane] + (checked ? u"_SELECTED"_s : QString()));
  }
  FPaneActions[epStageRight]->setToolTip(Translate(source ? u"Hide or show the Sample Preview"_s
                                                          : u"Hide or show the Output Preview"_s));
  FButtonBar->setVisible(stage || source);
}

// The action is flipped here, not by the click, whose own toggle the handler has undone. Clicking
// the button of the last shown pane thus ends with the action checked and the pane in place.
void TPipelineStagePanes::TogglePane(TExpandPanel pane)
{
  const bool source = FSelection == SelectionSource && pane == epStageRight;
  if (!IsStage(FSelection) && !source)
    return;
  QAction* action = FPaneActions[size_t(pane)];
  const auto [q, r] = Others(pane);
  // The last pane shown stays shown.
  if (!source && !FExpandPanelStates[size_t(q)] && !FExpandPanelStates[size_t(r)])
    return;
  const QSignalBlocker quiet(action);
  action->setChecked(!action->isChecked());
  const bool shown = action->isChecked();
  if (source) {
    FExpandPanelStates[epSourceRight] = shown;
    FSourcePreview->setVisible(shown);
    UpdateButtons();
    return;
  }
  const bool qChecked = FPaneActions[size_t(q)]->isChecked();
  const bool rChecked = FPaneActions[size_t(r)]->isChecked();
  if (!shown || qChecked || rChecked) {
    // The toggled pane is recorded as shown even when it is being hidden, so what is kept is the
    // arrangement that FocusPane can bring back.
    FExpandPanelPreviousStates[size_t(pane)] = true;
    FExpandPanelPreviousStates[size_t(q)] = qChecked;
    FExpandPanelPreviousStates[size_t(r)] = rChecked;
  }
  // Sizes are taken only when the first of three shown panes goes, and before it is hidden, while
  // the widths still describe the full arrangement.
  if (!shown && qChecked && rChecked)
    for (const TExpandPanel each : {epStageLeft, epStageBottom, epStageRight})
      FExpandPanelSize[each] = Width(each);
  FExpandPanelStates[size_t(pane)] = shown;
  FStages->widget(int(pane))->setVisible(shown);
  // The state must be stored by now: fewer panes need less room, so hiding one can turn a stacked
  // splitter back to side by side.
  FollowShape();
  ApplyExpandLayout();
}

void TPipelineStagePanes::FocusPane(TExpandPanel pane)
{
  if (!IsStage(FSelection))
    return;
  const auto [q, r] = Others(pane);
  if (FExpandPanelStates[size_t(q)] || FExpandPanelStates[size_t(r)]) {
    // Copied up front because each TogglePane call rewrites the previous states. From all three
    // shown, focusing the editor hides left, then right, and the second call records left as
    // hidden; writing the copy back afterwards keeps all three marked for the restore.
    const std::array<bool, 3> checked{FPaneActions[0]->isChecked(), FPaneActions[1]->isChecked(),
                                      FPaneActions[2]->isChecked()};
    for (const TExpandPanel other : {q, r})
      if (FPaneActions[size_t(other)]->isChecked())
        TogglePane(other);
    for (size_t each = 0; each < 3; ++each)
      FExpandPanelPreviousStates[each] = checked[each];
    return;
  }
  // Both are read before the first toggle, since showing q records r as it is now, hidden, and r
  // would then stay away.
  const bool qBefore = FExpandPanelPreviousStates[size_t(q)];
  const bool rBefore = FExpandPanelPreviousStates[size_t(r)];
  if (qBefore)
    TogglePane(q);
  if (rBefore)
    TogglePane(r);
}

void TPipelineStagePanes::ApplyExpandLayout()
{
  // A pane without a remembered size keeps its current one. With two or more panes shown,
  // ApplyRatios at the end overrides these sizes.
  if (IsStage(FSelection) && !FExpandPanelSize.empty()) {
    QList<int> sizes;
    for (const TExpandPanel each : {epStageLeft, epStageBottom, epStageRight}) {
      const auto found = FExpandPanelSize.find(each);
      sizes.append(found != FExpandPanelSize.end() ? found->second : Width(each));
    }
    // While the flag is set, SplitterMoved stores nothing, so sizes set by code do not become the
    // user's ratios. Putting back the former value instead of false keeps an enclosing call's flag
    // intact.
    const bool applying = std::exchange(FApplying, true);
    FStages->setSizes(sizes);
    FApplying = applying;
  }
  for (size_t pane = 0; pane < 3; ++pane) {
    const auto [q, r] = Others(TExpandPanel(pane));
    // A pane standing alone offers to restore the others; otherwise its button offers to maximize
    // it.
    const bool othersShown = FExpandPanelStates[size_t(q)] || FExpandPanelStates[size_t(r)];
    BindThemePicture(FFocusButtons[pane], othersShown ? u"FULL_SCREEN"_s : u"FULL_SCREEN_COLLAPSE"_s);
    FFocusButtons[pane]->setToolTip(Translate(othersShown ? u"Maximize Pane"_s : u"Restore Pane"_s));
  }
  UpdateButtons();
  ApplyRatios();
}

// The stage editor takes what the previews and handles leave. With a length of 1000, handles of 5
// and both ratios at 0.25, the previews get 250 each, two handles take 10 and the editor gets 490.
// Without the editor, the input preview takes the rest. A single pane needs no sizes, and an empty
// splitter is left alone.
void TPipelineStagePanes::ApplyRatios()
{
  const bool a = FExpandPanelStates[epStageLeft];
  const bool b = FExpandPanelStates[epStageBottom];
  const bool c = FExpandPanelStates[epStageRight];
  const int whole = WholeWidth();
  if (whole <= 0)
    return;
  // The splitter counts the handles of the panes shown now.
  FStages->refresh();
  const int handle = FStages->handleWidth();
  int left = 0, right = 0;
  if (a && b && c) {
    left = RoundHalfEven(whole * PanelStageInputRatioABC);
    right = RoundHalfEven(whole * PanelStageOutputRatioABC);
  } else if (a && b) {
    left = RoundHalfEven(whole * PanelStageInputRatioAB);
  } else if (b && c) {
    right = RoundHalfEven(whole * PanelStageOutputRatioBC);
  } else if (a && c) {
    right = RoundHalfEven(whole * PanelStageOutputRatioAC);
    left = whole - right - handle;
  } else {
    return;
  }
  const int handles = handle * ((a ? 1 : 0) + (b ? 1 : 0) + (c ? 1 : 0) - 1);
  const int middle = b ? whole - left - right - handles : 0;
  const bool applying = std::exchange(FApplying, true);
  // The list keeps three entries, with 0 for a hidden pane, because the splitter matches sizes to
  // panes by position.
  FStages->setSizes({left, middle, right});
  FApplying = applying;
}

// A drag changes only the ratio of the panes shown now: with all three, an output preview dragged
// to 300 of 1000 stores 0.3, and the two-pane ratios stay. A handle carries the index of the pane
// after it, so with the editor hidden, the one between the previews has index 2 and is handled in
// the second half.
void TPipelineStagePanes::SplitterMoved(int index)
{
  const bool a = FExpandPanelStates[epStageLeft];
  const bool b = FExpandPanelStates[epStageBottom];
  const bool c = FExpandPanelStates[epStageRight];
  const double whole = WholeWidth();
  if (FApplying || whole <= 0)
    return;
  if (index == 1) {
    // The handle between the input preview and the stage editor.
    if (a && b && c)
      PanelStageInputRatioABC = Width(epStageLeft) / whole;
    else if (a && b)
      PanelStageInputRatioAB = Width(epStageLeft) / whole;
    return;
  }
  // The splitter before the output preview.
  if (a && b && c)
    PanelStageOutputRatioABC = Width(epStageRight) / whole;
  else if (a && c)
    PanelStageOutputRatioAC = Width(epStageRight) / whole;
  else if (b && c)
    PanelStageOutputRatioBC = Width(epStageRight) / whole;
}

bool TPipelineStagePanes::eventFilter(QObject* watched, QEvent* event)
{
  // The parent is watched too, because its size decides the shape and can change while least
  // widths hold the splitter's own size. The event is passed on, so both widgets still handle
  // their resize.
  if ((watched == FStages || watched == FStages->parentWidget()) && event->type() == QEvent::Resize &&
      IsStage(FSelection)) {
    FollowShape();
    ApplyRatios();
  }
  return QObject::eventFilter(watched, event);
}
