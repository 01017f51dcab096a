/*
 * Runs the parameter dialog from obtaining an editable copy to committing or discarding it. The
 * caller constructs the form, calls PrepareShow and then shows it; PrepareShow gets the copy and
 * loads its panel into the control frame. btOKClick commits on a worker and returns to the main
 * thread to close the dialog or open it for another try. FNewParameterHandle carries the state
 * between these steps: while it is non-zero the form owns an uncommitted copy, which the
 * destructor gives up.
 */
#include "workspace/ChartsParameter.h"

#include "controls/ControlFrame.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "forms/MainThreadSteps.h"
#include "model/CMChartsParameter.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

TChartsParameterForm::TChartsParameterForm(QWidget* owner) : TBaseForm(owner)
{
  setObjectName(u"ChartsParameterForm"_s);
  plClient = NewNamedPanel(this, u"plClient"_s);
  FControlFrame = new TControlFrame(plClient);
  FControlFrame->ParentFormID = FormID();
  auto* client = new QVBoxLayout(plClient);
  client->setContentsMargins(0, 0, 0, 0);
  client->addWidget(FControlFrame);
  plBottom = NewNamedPanel(this, u"plBottom"_s);
  plBottom->setFixedHeight(GetScaledValue(41));
  btOK = new QPushButton(Translate(u"OK"_s), plBottom);
  btOK->setDefault(true);
  btCancel = new QPushButton(Translate(u"Cancel"_s), plBottom);
  connect(btOK, &QPushButton::clicked, this, &TChartsParameterForm::btOKClick);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* bottom = new QHBoxLayout(plBottom);
  bottom->addStretch(1);
  bottom->addWidget(btOK);
  bottom->addWidget(btCancel);
  auto* layout = NewColumnLayout(this);
  // The client panel takes all the stretch, so growth of the dialog goes to the control frame and
  // the button row keeps its height.
  layout->addWidget(plClient, 1);
  layout->addWidget(plBottom);
  resize(GetScaledValue(500), GetScaledValue(50) + plBottom->height());
}

TChartsParameterForm::~TChartsParameterForm()
{
  // A successful commit sets the handle to 0 first, so this runs only for a copy that was not
  // taken, whichever way the dialog was closed.
  if (FNewParameterHandle && CCDeverir)
    CCDeverir->chartsWorkspaceFormCancelUpdateParameter(FCSFormHandle, FNewParameterHandle);
}

TControlFrame* TChartsParameterForm::ControlFrame() const { return FControlFrame.data(); }

void TChartsParameterForm::SetControlsEnabled(bool enabled)
{
  btOK->setEnabled(enabled);
  btCancel->setEnabled(enabled);
  plClient->setEnabled(enabled);
}

void TChartsParameterForm::ScrollSizeChanged(QSize size)
{
  // The current size is the lower bound, and the space around the panels is added to what the
  // content asks for. With a dialog and bottom panel both 500 wide, content of 600 and no scaling,
  // the width becomes 600 + 0 + 20 = 620.
  const int w = std::max(width(), size.width() + (width() - plBottom->width()) + GetScaledValue(20));
  const int h =
    std::max(height(), size.height() + plBottom->height() + (height() - plClient->height() - plBottom->height()));
  if (FFirstResizeWindow) {
    FFirstResizeWindow = false;
    if (const QScreen* shown = screen()) {
      const QRect area = shown->availableGeometry();
      // Centres by the size about to be set, not the present one: 620 wide on an area 1920 wide
      // starting at 0 gives x = 650. The flag lets later growth leave the dialog where the user
      // put it.
      move(area.left() + (area.width() - w) / 2, area.top() + (area.height() - h) / 2);
    }
  }
  resize(w, h);
}

void TChartsParameterForm::PrepareShow(TDeverirHandle CSFormHandle, TDeverirHandle ParameterHandle,
                                       bool forPresentation)
{
  FCSFormHandle = CSFormHandle;
  FSrcParameterHandle = ParameterHandle;
  FForPresentation = forPresentation;
  // Set before the frame is loaded, so that a size it reports during loading already reaches the
  // dialog.
  FControlFrame->OnScrollSizeChange = [this](QSize size) { ScrollSizeChanged(size); };
  SetControlsEnabled(false);
  // A zero ParameterHandle means a new parameter; otherwise the copy is made from the given one.
  FNewParameterHandle = ParameterHandle ? CCDeverir->chartsWorkspaceFormEditParameter(CSFormHandle, ParameterHandle)
                                        : CCDeverir->chartsWorkspaceFormAddParameter(CSFormHandle);
  const TDeverirHandle panel = FNewParameterHandle
                                 ? CCDeverir->chartsWorkspaceFormObtainParameterControlService(
                                     CSFormHandle, FNewParameterHandle, FSrcParameterHandle, forPresentation)
                                 : 0;
  SetControlsEnabled(FNewParameterHandle != 0);
  if (panel)
    FControlFrame->prepareShow(panel);
  QString name;
  if (FNewParameterHandle) {
    // The name is read from the copy and is used as the title only for presentation.
    TCMReading<TCMChartsParameter> copy(FNewParameterHandle);
    name = copy.GetName();
  }
  if (!ParameterHandle)
    setWindowTitle(Translate(u"New Parameter"_s));
  else
    setWindowTitle(forPresentation ? name : Translate(u"Edit Parameter"_s));
}

void TChartsParameterForm::showEvent(QShowEvent* event)
{
  TBaseForm::showEvent(event);
  FControlFrame->scrollToDefaultFocusControl();
}

void TChartsParameterForm::btOKClick()
{
  if (!FNewParameterHandle)
    return;
  // The edit the frame still holds reaches the copy first.
  FControlFrame->postPendingChanges();
  // Blocks a second OK and further edits while the worker commits the copy.
  SetControlsEnabled(false);
  // The worker gets its own copies of these values, because the form may be gone before it
  // finishes. It passes this along but doesn't use it; the form is touched only in the main-thread
  // step, after the identity check.
  const uint32_t formID = FormID();
  const TDeverirHandle formService = FCSFormHandle;
  const TDeverirHandle dirty = FNewParameterHandle;
  const TDeverirHandle source = FSrcParameterHandle;
  const bool forPresentation = FForPresentation;
  auto commit = [this, formID, formService, dirty, source, forPresentation] {
    const bool ok = CCDeverir->chartsWorkspaceFormUpdateParameter(formService, dirty, source, forPresentation);
    SynchronizeStepInMainThread([this, formID, ok] {
      if (!IsFormIDAlive(formID))
        return;
      if (ok) {
        // Cleared before accept, so the destructor doesn't cancel a copy that was just committed.
        FNewParameterHandle = 0;
        accept();
      }
      // After a failed commit the dialog stays open with the same copy, and OK can be pressed
      // again.
      SetControlsEnabled(true);
    });
  };
  if (DeverirThreadCenter)
    DeverirThreadCenter->StartThread(commit);
  else
    commit();
}
