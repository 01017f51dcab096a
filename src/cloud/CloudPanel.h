// The page of one cloud account in the cloud manager: its sign-in frame while the account is not
// signed in, or is signed in but expired or under maintenance, its usage frame otherwise.
// Main thread only.
#pragma once

#include "DeverirAbi.h"

#include <QWidget>

#include <functional>

class QStackedLayout;
class TCMCloud;
class TCloudLoginFrame;
class TCloudUsageFrame;

class TCloudPanel : public QWidget {
  Q_OBJECT
public:
  explicit TCloudPanel(QWidget* parent = nullptr);

  uint32_t FormID() const { return FFormID; }
  void SetFormID(uint32_t formID) { FFormID = formID; }
  TCMCloud* CMCloud() const { return FCMCloud; }
  void SetCMCloud(TCMCloud* cloud) { FCMCloud = cloud; }
  void SetOnSignInCancel(std::function<void(TDeverirHandle)> onSignInCancel);

  void PrepareShow();
  // Shows the frame of the account's state now.
  void RefreshControls();
  void SetUsername(const QString& username);
  QWidget* ObtainDefaultActiveControl() const;
  bool HandleKeyDown(int key, Qt::KeyboardModifiers modifiers);

  TCloudLoginFrame* LoginFrame() const { return FLoginFrame; }
  TCloudUsageFrame* UsageFrame() const { return FUsageFrame; }
  bool ShowsLoginFrame() const;

private:
  uint32_t FFormID = 0;
  TCMCloud* FCMCloud = nullptr;
  QStackedLayout* FFrames;
  TCloudLoginFrame* FLoginFrame;
  TCloudUsageFrame* FUsageFrame;
};
