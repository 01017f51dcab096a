/*
 * Joins the include/exclude choice, the "_id" switch and the projection list over one projection
 * handle. PrepareShow stores that handle in the list and fills the controls from it;
 * SaveProjections later writes to the same handle, so PrepareShow has to come first. In between,
 * list changes and button clicks meet in ProjectionNestedListChanged, which marks pending changes
 * and signals the host without writing anything.
 */
#include "widgets/ProjectionNestedListFrame.h"

#include "core/FormRoutines.h"
#include "model/CMProjections.h"
#include "theme/ThemePalette.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

TProjectionNestedListFrame::TProjectionNestedListFrame(QWidget* parent) : TBuilderFrame(parent)
{
  setObjectName(u"ProjectionNestedListFrame"_s);
  auto* layout = NewColumnLayout(this);
  FPanelTop = NewNamedPanel(this, u"PanelTop"_s);
  FPanelTop->setFixedHeight(ScaleValue(this, 26));
  auto* top = new QHBoxLayout(FPanelTop);
  top->setContentsMargins(ScaleValue(this, 14), ScaleValue(this, 3), 0, 0);
  top->setSpacing(0);
  rbInclude = new TRadioButton(tr("Include"), FPanelTop);
  rbInclude->setChecked(true);
  auto* laSeparator = new TLabel(u"|"_s, FPanelTop);
  laSeparator->setAlignment(Qt::AlignCenter);
  laSeparator->setFixedWidth(ScaleValue(this, 20));
  rbExclude = new TRadioButton(tr("Exclude"), FPanelTop);
  cbExcludeUnderScoreID = new TCheckBox(tr("Exclude _id"), FPanelTop);
  // Stays hidden until SetConnType is given MongoDB.
  cbExcludeUnderScoreID->hide();
  top->addWidget(rbInclude);
  top->addWidget(laSeparator);
  top->addWidget(rbExclude);
  top->addSpacing(ScaleValue(this, 50));
  top->addWidget(cbExcludeUnderScoreID);
  top->addStretch(1);
  FProjectionNestedList = new TProjectionNestedList(this);
  FProjectionNestedList->ParentFrame = this;
  layout->addWidget(FPanelTop);
  // The stretch of 1 gives the list the height that the top panel and the bottom bar leave.
  layout->addWidget(FProjectionNestedList, 1);
  layout->addWidget(MakeBottomBar(FProjectionNestedList));
  connect(FProjectionNestedList, &TNestedList::NestedListChanged, this,
          &TProjectionNestedListFrame::ProjectionNestedListChanged);
  // A click, not a programmatic change, is the user's edit.
  for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{rbInclude, rbExclude, cbExcludeUnderScoreID})
    connect(button, &QAbstractButton::clicked, this, &TProjectionNestedListFrame::ProjectionNestedListChanged);
  ApplyTheme();
}

void TProjectionNestedListFrame::ProjectionNestedListChanged()
{
  // Set before the signal, so that a listener already finds the changes pending.
  SetPendingChanges(true);
  emit ProjectionFrameChanged();
}

void TProjectionNestedListFrame::SetProjectionMode(TProjectionMode mode)
{
  if (FProjectionMode == mode)
    return;
  // ColouredApply answers from the mode, so the new mode is stored before the Apply button is
  // updated.
  FProjectionMode = mode;
  UpdateApplyButton();
}

void TProjectionNestedListFrame::SetConnType(TCCConnType connType)
{
  FProjectionNestedList->ConnType = connType;
  cbExcludeUnderScoreID->setVisible(connType == ccMONGODB);
}

void TProjectionNestedListFrame::PrepareShow(TDeverirHandle projectionHandle)
{
  UpdateApplyButton();
  // LoadListData reads from the handle stored in the list, so it must be set before the load.
  FProjectionNestedList->ProjectionHandle = projectionHandle;
  FProjectionNestedList->LoadListData();
  // These values stand when there is no handle, so nothing of a previously shown projection
  // remains in the buttons.
  bool exclude = false;
  bool excludeId = false;
  if (projectionHandle) {
    TCMReading<TCMProjections> projections(projectionHandle);
    exclude = projections.ProjectionType() == ProjectionTypeExclude;
    excludeId = projections.ExcludeUnderScoreID();
  }
  // Radio buttons of one group are exclusive: checking one clears the other.
  (exclude ? rbExclude : rbInclude)->setChecked(true);
  cbExcludeUnderScoreID->setChecked(excludeId);
}

void TProjectionNestedListFrame::SaveProjections(bool markFieldsProjected)
{
  // Without a handle the choice and the switch are not written. The block ends the writing object
  // before SaveListData turns to the same handle.
  if (const TDeverirHandle handle = FProjectionNestedList->ProjectionHandle) {
    TCMWriting<TCMProjections> projections(handle);
    // With neither button checked, the stored type is left as it is.
    if (rbInclude->isChecked() || rbExclude->isChecked())
      projections.SetProjectionType(rbInclude->isChecked() ? ProjectionTypeInclude : ProjectionTypeExclude);
    projections.SetExcludeUnderScoreID(cbExcludeUnderScoreID->isChecked());
  }
  FProjectionNestedList->SaveListData();
  if (markFieldsProjected)
    FProjectionNestedList->CollectProjectedFields();
}

bool TProjectionNestedListFrame::Projected()
{
  // Collects afresh on each call, so the answer covers edits not yet saved; it also replaces what
  // ProjectedFields returns.
  FProjectionNestedList->CollectProjectedFields();
  return FProjectionNestedList->IsProjected();
}

void TProjectionNestedListFrame::ApplyTheme()
{
  FProjectionNestedList->ApplyTheme();
  // The braced list needs elements of one type, hence the cast of this to QWidget*.
  for (QWidget* panel : {static_cast<QWidget*>(this), FPanelTop, PanelBottom(), PanelApply()})
    BindThemeColor(panel, QPalette::Window, TThemeColor::Window);
  BindThemeColor(CriteriaEditedMark(), QPalette::WindowText, TThemeColor::FilterHintText);
}

void TProjectionNestedListFrame::wheelEvent(QWheelEvent* event)
{
  QScrollBar* bar = FProjectionNestedList->verticalScrollBar();
  // Only the sign of the turn counts, not its size: at value 10 with a single step of 1, a delta
  // of 120 gives 9 and -120 gives 11. The scroll bar keeps the value within its range.
  bar->setValue(bar->value() + (event->angleDelta().y() <= 0 ? bar->singleStep() : -bar->singleStep()));
  // Accepting keeps the event from going on to a parent widget, which might scroll as well.
  event->accept();
}
