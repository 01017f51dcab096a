// A signed-in cloud account for the tests of the project dialogs: the tests' cloud service on
// loopback, the program's HTTP client, thread center and notification center, and the boxes the
// dialogs show caught as the user would read them.
#pragma once

#include "core/MessageBoxes.h"
#include "engine/CCDeverir.h"
#include "startup/EngineCallbacks.h"

#include "cloud/EngineCloudClient.h"

#include "support/CloudTestService.h"
#include "support/FacadeContext.h"
#include "support/ProgramCenters.h"
#include "support/Waiting.h"

#include <QUuid>

#include <future>

#include <gtest/gtest.h>

struct TCaughtBox {
  QString Message;
  int Icon = 0;
};

class CloudProjectFixture : public testing::Test {
protected:
  static inline const QString Password = QStringLiteral("correct horse battery");

  void SetUp() override
  {
    ASSERT_TRUE(FFacade.IsOpen());
    RegisterEngineCallbacks();
    FCenters.Start(FFacade.Handle());
    SetMessagePresenter([this](const QString& message, int icon) { FBoxes.append({message, icon}); });
    FOwner = FService.AddAccount({QStringLiteral("user@example.com"), Password, QStringLiteral("Avery"),
                                  QStringLiteral("Owner")});
  }
  void TearDown() override
  {
    // The dialogs' last requests (avatars fetched after a list) end before the account signs out.
    FCenters.Threads().WaitThreadsTerminate();
    if (FCloud && CCDeverir->deverirSyncIsSignedIn(FUuid))
      CCDeverir->deverirSyncSignOut(FCloud, nullptr);
    Engine::SetCloudStallSeconds(60);
    SetMessagePresenter({});
    FCenters.Stop();
    TCCDeverir::registerCloudHttpTransport(nullptr);
  }

  // A private cloud (or the public one) at the service, signed in as userId.
  void SignIn(const QString& userId, bool publicCloud = false)
  {
    if (publicCloud) {
      FUuid = QStringLiteral("public");
      CCDeverir->deverirSyncSetPublicCloudAddress(FService.Address());
      FCloud = CCDeverir->deverirSyncDefineCloudInstance(FUuid, FService.Address(), true);
    } else {
      FUuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
      FCloud = CCDeverir->deverirSyncDefineCloudInstance(FUuid, FService.Address(), true);
    }
    CCDeverir->deverirSyncSignIn(FCloud, userId, Password, nullptr);
    ASSERT_TRUE(CCDeverir->deverirSyncIsSignedIn(FUuid));
  }

  // Another request of the same account, as a background sync makes it: a fetch of the projects
  // on a thread of its own, held by the service (until ReleaseHeld); the future answers whether
  // it was served.
  std::future<bool> HoldBackgroundFetch()
  {
    const int held = FService.HeldRequests();
    FService.HoldCall(QStringLiteral("GET"), QStringLiteral("/projects"));
    std::future<bool> fetched = std::async(std::launch::async, [cloud = FCloud] {
      QList<TCloudProjectInfo> projects;
      return CCDeverir->deverirSyncFetchProjects(cloud, projects);
    });
    EXPECT_TRUE(ServeMainThreadUntil([&] { return FService.HeldRequests() == held + 1; }));
    return fetched;
  }

  QStringList BoxTexts() const
  {
    QStringList texts;
    for (const TCaughtBox& box : FBoxes)
      texts.append(box.Message);
    return texts;
  }
  QList<TCloudTestRequest> RequestsTo(const QString& method, const QString& pathEnd) const
  {
    QList<TCloudTestRequest> found;
    for (const TCloudTestRequest& request : FService.Requests())
      if (request.Method == method && request.Path.endsWith(pathEnd))
        found.append(request);
    return found;
  }

  TFacadeContext FFacade;
  TCloudTestService FService{false};
  TProgramCenters FCenters;
  TCloudTestAccount FOwner;
  QString FUuid;
  TDeverirHandle FCloud = 0;
  QList<TCaughtBox> FBoxes;
};
