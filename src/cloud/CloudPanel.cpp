/*
 * Keeps the two frames of an account in a stacked layout and picks one from the state the engine
 * reports at that moment. The form id and the cloud have to be set before PrepareShow, which hands
 * both on to the frames before it prepares them. The login frame's maintenance signal leads back
 * to RefreshControls, so the choice is made again after the user asks the service.
 */
#include "cloud/CloudPanel.h"

#include "cloud/CloudSignInFrame.h"
#include "cloud/CloudUsageFrame.h"
#include "engine/CCDeverir.h"
#include "model/CMCloud.h"

#include <QStackedLayout>

TCloudPanel::TCloudPanel(QWidget* parent) : QWidget(parent)
{
  FFrames = new QStackedLayout(this);
  FLoginFrame = new TCloudLoginFrame(this);
  FUsageFrame = new TCloudUsageFrame(this);
  FFrames->addWidget(FLoginFrame);
  FFrames->addWidget(FUsageFrame);
  connect(FLoginFrame, &TCloudLoginFrame::MaintenanceStateRefreshed, this, &TCloudPanel::RefreshControls);
}

void TCloudPanel::SetOnSignInCancel(std::function<void(TDeverirHandle)> onSignInCancel)
{
  FLoginFrame->OnSignInCancel = std::move(onSignInCancel);
}

void TCloudPanel::PrepareShow()
{
  FLoginFrame->SetFormID(FFormID);
  FLoginFrame->SetCMCloud(FCMCloud);
  FLoginFrame->PrepareShow();
  FUsageFrame->SetFormID(FFormID);
  FUsageFrame->SetCMCloud(FCMCloud);
  FUsageFrame->PrepareShow();
  RefreshControls();
}

// Maintenance and expiry are asked only of a signed-in account.
void TCloudPanel::RefreshControls()
{
  if (!FCMCloud)
    return;
  const QString uuid = FCMCloud->FCloudInstanceUUID_Cache;
  const bool signedIn = CCDeverir->deverirSyncIsSignedIn(uuid);
  // Usable means signed in, not under maintenance and not expired; an expired account therefore
  // goes back to the login frame.
  const bool usable =
    signedIn && !CCDeverir->deverirSyncIsUnderMaintenance(uuid) && !CCDeverir->deverirSyncIsExpired(uuid);
  FFrames->setCurrentWidget(usable ? static_cast<QWidget*>(FUsageFrame) : FLoginFrame);
  if (!usable)
    FLoginFrame->RefreshControls();
  else
    FUsageFrame->RefreshUsage();
}

bool TCloudPanel::ShowsLoginFrame() const { return FFrames->currentWidget() == FLoginFrame; }

void TCloudPanel::SetUsername(const QString& username) { FLoginFrame->SetUsername(username); }

QWidget* TCloudPanel::ObtainDefaultActiveControl() const
{
  // The usage frame names no control of its own, so callers must expect null.
  return ShowsLoginFrame() ? FLoginFrame->ObtainDefaultActiveControl() : nullptr;
}

bool TCloudPanel::HandleKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
  return ShowsLoginFrame() && FLoginFrame->HandleKeyDown(key, modifiers);
}
