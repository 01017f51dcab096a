// A workspace window's fixture whose public cloud is the tests' cloud service: the engine's
// callbacks and the cloud rows are registered before a case fills its service; UseCloudService
// points the program at it and makes the main form. At the end every workspace window is closed,
// the account signed out (its projects dropped) and its cached pages and activity watches cleared, so that the next
// case meets its own service.
#pragma once

#include "../chart/ChartTabFixture.h"

#include "model/CMCloudObjectTypeRows.h"
#include "shell/VexmoreMainForm.h"

#include "cloud/EngineCloudAccounts.h"
#include "cloud/EngineCloudActivities.h"
#include "cloud/EngineCloudObjects.h"

#include "support/CloudTestService.h"

#include <QCoreApplication>
#include <QEvent>

#include <memory>

class TCloudStartPageFixture : public TChartTabFixture {
protected:
  void SetUp() override
  {
    TChartTabFixture::SetUp();
    if (HasFatalFailure())
      return;
    RegisterEngineCallbacks();
    RegisterCloudObjectTypeRows();
  }
  void TearDown() override
  {
    using namespace Qt::StringLiterals;
    for (TChartsWorkspaceDesignForm* window : WorkspaceWindows())
      delete window;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FThreads->WaitThreadsTerminate();
    // Signed out as the program signs out, so that the account's projects leave the lists: the
    // next case's page would list them until its own sign-in's sync replaced them.
    for (const TDeverirHandle cloud : Engine::ListedCloudObjects())
      if (Engine::CloudInstanceUuidOf(cloud) == u"public"_s && Engine::IsCloudSignedIn(u"public"_s))
        CCDeverir->deverirSyncSignOut(cloud, nullptr);
    QCoreApplication::sendPostedEvents();
    // The cached templates and pages would stand in for the next case's own service.
    Engine::ClearCloudCache(u"public"_s);
    Engine::StopCloudActivityWatches();
    CCDeverir->deverirSyncSetPublicCloudAddress(QString());
    FMainForm.reset();
    UnregisterCloudObjectTypeRows();
    TCCDeverir::registerCloudHttpTransport(nullptr);
    TChartTabFixture::TearDown();
  }

  void UseCloudService()
  {
    CCDeverir->deverirSyncSetPublicCloudAddress(FService.Address());
    FMainForm = std::make_unique<TVexmoreMainForm>();
  }

  TCloudTestService FService{false};
  std::unique_ptr<TVexmoreMainForm> FMainForm;
};
