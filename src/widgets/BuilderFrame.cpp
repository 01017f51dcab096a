/*
 * Builds the bar under a builder's list and keeps its Apply area in step with the frame's flags.
 * The subclass calls MakeBottomBar to create the widgets; the setters store their flag and go
 * through UpdateApplyButton, which sets the whole area afresh from the current state. A click on
 * Apply has the subclass save its rows, then emits Applied, then clears the pending mark.
 */
#include "widgets/BuilderFrame.h"

#include "core/ColorRoutines.h"
#include "core/FormRoutines.h"
#include "theme/ThemePalette.h"
#include "theme/ThemePictureBinding.h"
#include "theme/ThemedControls.h"
#include "widgets/NestedList.h"

#include <QHBoxLayout>
#include <QToolButton>

using namespace Qt::StringLiterals;

TBuilderFrame::TBuilderFrame(QWidget* parent) : QFrame(parent) {}

QWidget* TBuilderFrame::MakeBottomBar(TNestedList* list)
{
  FPanelBottom = NewNamedPanel(this, u"PanelBottom"_s);
  FPanelBottom->setFixedHeight(ScaleValue(this, 30));
  auto* bottom = new QHBoxLayout(FPanelBottom);
  bottom->setContentsMargins(ScaleValue(this, 10), 0, ScaleValue(this, 6), 0);
  const auto button = [this](const QString& picture, const QString& hint) {
    auto* made = new QToolButton(FPanelBottom);
    made->setAutoRaise(true);
    BindThemePicture(made, picture);
    made->setToolTip(hint);
    return made;
  };
  QToolButton* btMoveUp = button(u"FILTER_MOVE_UP"_s, tr("Move Up"));
  QToolButton* btMoveDown = button(u"FILTER_MOVE_DOWN"_s, tr("Move Down"));
  FPanelApply = new QWidget(FPanelBottom);
  auto* apply = new QHBoxLayout(FPanelApply);
  apply->setContentsMargins(0, 0, 0, 0);
  btApply = new QToolButton(FPanelApply);
  btApply->setText(tr("Apply"));
  btApply->setEnabled(false);
  auto* criteriaEdited = new TLabel(FPanelApply);
  criteriaEdited->setText(tr("Criteria Edited"));
  laCriteriaEdited = criteriaEdited;
  apply->addWidget(btApply);
  apply->addWidget(laCriteriaEdited);
  // Stays hidden until UpdateApplyButton finds that the host applies.
  FPanelApply->hide();
  bottom->addWidget(btMoveUp);
  bottom->addWidget(btMoveDown);
  bottom->addWidget(FPanelApply);
  bottom->addStretch(1);
  connect(btMoveUp, &QToolButton::clicked, this, [this] { MoveUp(); });
  connect(btMoveDown, &QToolButton::clicked, this, [this] { MoveDown(); });
  FollowMovable(list, btMoveUp, btMoveDown);
  connect(btApply, &QToolButton::clicked, this, [this] { Apply(true); });
  return FPanelBottom;
}

void TBuilderFrame::FollowMovable(TNestedList* list, QToolButton* moveUp, QToolButton* moveDown)
{
  // Asked again on a change of selection and on a change of the list, since either can alter the
  // answer. With moveUp as the context, the connections end when that button is destroyed.
  const auto update = [list, moveUp, moveDown] {
    moveUp->setEnabled(list->CanMoveSelectedNodes(true));
    moveDown->setEnabled(list->CanMoveSelectedNodes(false));
  };
  connect(list, &TNestedList::SelectionChange, moveUp, update);
  connect(list, &TNestedList::NestedListChanged, moveUp, update);
  update();
}

void TBuilderFrame::SetHasApply(bool value)
{
  // No early return for an equal value, so a call also picks up a changed OnlyUpDown, a plain
  // field that refreshes nothing itself.
  FHasApply = value;
  UpdateApplyButton();
}

void TBuilderFrame::SetAlwaysApply(bool value)
{
  if (FAlwaysApply == value)
    return;
  FAlwaysApply = value;
  UpdateApplyButton();
}

void TBuilderFrame::SetPendingChanges(bool value)
{
  if (FPendingChanges == value)
    return;
  FPendingChanges = value;
  UpdateApplyButton();
}

void TBuilderFrame::UpdateApplyButton()
{
  // The flags may be set before the bar exists; they are kept and shown by the next call after
  // MakeBottomBar.
  if (!FPanelBottom)
    return;
  FPanelBottom->setVisible(!OnlyUpDown);
  FPanelApply->setVisible(FHasApply && !OnlyUpDown);
  btApply->setEnabled(FPendingChanges || FAlwaysApply);
  laCriteriaEdited->setVisible(FPendingChanges);
  const bool coloured = ColouredApply();
  BindThemePicture(btApply, coloured ? QString() : u"TABLE_FILTER"_s);
  btApply->setToolButtonStyle(coloured ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
  // The coloured button is light blue in both themes, so its caption is a dark navy in both (no
  // colour of a theme's palette, which a switch of theme would swap for the other theme's); the
  // plain one follows the theme.
  QPalette colors;
  if (coloured) {
    // The low byte is red: 0xF99B41 is red 0x41, green 0x9B, blue 0xF9.
    colors.setColor(QPalette::Button, ColorRefToQColor(0xF99B41));
    colors.setColor(QPalette::ButtonText, QColor(0x10, 0x20, 0x40));
  }
  // In the plain case the palette has no colour set, so this drops the coloured look and the
  // button inherits its colours again.
  btApply->setPalette(colors);
  btApply->setAutoFillBackground(coloured);
}

void TBuilderFrame::Apply(bool needChainApply)
{
  if (!FPendingChanges && !FAlwaysApply)
    return;
  // Saving comes first so that receivers of Applied find the rows written; PendingChanges still
  // answers its old value while they run.
  SaveForApply();
  emit Applied(needChainApply);
  SetPendingChanges(false);
}

void TBuilderFrame::SetFrameEnabled(bool enabled)
{
  if (!enabled) {
    // Only the step from 0 to 1 disables and only the step back to 0 enables: after two disabling
    // calls the count is 2, and one enabling call leaves it at 1, still disabled. An enabling call
    // at 0 is ignored, so the count never goes negative.
    if (FDisableCount++ == 0 && isEnabled())
      setEnabled(false);
    return;
  }
  if (FDisableCount == 0)
    return;
  if (--FDisableCount == 0 && !isEnabled())
    setEnabled(true);
}
