// The cloud forms' tests: the core-library stand-in with an engine context, the program's thread
// and notification centers, the hidden main form (which keeps the context's cloud list), the
// tests' cloud service on loopback as the public cloud's address, and a settings store of the
// test's own. Users type and click as a user does; boxes that only tell something are captured.
#pragma once

#include "cloud/CloudManagerForm.h"
#include "cloud/CloudPanel.h"
#include "cloud/CloudSignInFrame.h"
#include "cloud/CloudUsageFrame.h"
#include "core/DeverirThreadCenter.h"
#include "core/MessageBoxes.h"
#include "engine/CCDeverir.h"
#include "icons/ImageCollections.h"
#include "model/CMCloud.h"
#include "model/CMCloudObjectTypeRows.h"
#include "model/CMContext.h"
#include "model/CMProjectObjectTypeRows.h"
#include "model/CONotificationCenter.h"
#include "shell/VexmoreMainForm.h"
#include "startup/EngineCallbacks.h"

#include "cloud/EngineCloudAccounts.h"
#include "cloud/EngineCloudClient.h"
#include "cloud/EngineCloudObjects.h"
#include "cloud/EngineCloudPending.h"
#include "store/EngineObjectStore.h"

#include "src/platform/TemporaryRegistry.h"
#include "support/CloudSyncStates.h"
#include "support/CloudTestService.h"
#include "support/FacadeContext.h"
#include "support/GtestWaits.h"
#include "support/ModalDialogs.h"
#include "support/UserInput.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

inline const QString CloudUserId = QStringLiteral("user@example.com");
inline const QString CloudPassword = QStringLiteral("correct horse battery");

class CloudFormsFixture : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FContext.IsOpen());
    FSavedThreads = std::exchange(DeverirThreadCenter, &FThreads);
    FCenter = std::make_unique<TCONotificationCenter>(FContext.Handle());
    CONotificationCenter = FCenter.get();
    RegisterEngineCallbacks();
    RegisterProjectObjectTypeRows();
    RegisterCloudObjectTypeRows();
    if (!ImageCollection16x16) {
      InitializeImageCollections();
      FOwnImages = true;
    }
    SetMessagePresenter([this](const QString& message, int) { FBoxes.append(message); });
    FService.AddAccount({CloudUserId, CloudPassword});
    CCDeverir->deverirSyncSetPublicCloudAddress(FService.Address());
    FMainForm = std::make_unique<TVexmoreMainForm>();
  }
  void TearDown() override
  {
    delete FManager.data();
    FThreads.WaitThreadsTerminate();
    // Signed out (an expired session too, and one whose service the case already stopped), the private clouds and the
    // accounts' kept uploads removed, so that the next test starts as a new user.
    QStringList accounts;
    for (const TDeverirHandle cloud : Engine::ListedCloudObjects()) {
      const QString uuid = Engine::CloudInstanceUuidOf(cloud);
      if (CCDeverir->deverirSyncIsSignedIn(uuid) || CCDeverir->deverirSyncIsExpired(uuid))
        Engine::CloudSignOut(uuid);
      accounts.append(uuid);
      // The cloud objects live for the process: the personal-profile choices a case made would
      // be the next case's first settings.
      ResetProfileSyncSettings(cloud);
      if (uuid != QStringLiteral("public"))
        CCDeverir->deverirSyncRemovePrivateCloud(cloud);
    }
    // What the accounts uploaded (their last results) would be the next case's.
    ForgetCloudSyncStates(accounts);
    Engine::SetCloudStallSeconds(60);
    FThreads.WaitThreadsTerminate();
    // A maintenance the case's service was in ends for the account too (the engine keeps its
    // accounts for the process), so that the next case does not start on the maintenance page.
    FService.SetMaintenance(false);
    Engine::FetchCloudInstanceInfo(QStringLiteral("public"));
    // The clouds' wrappers live for the process too: what the case's sessions told them of
    // maintenance and expiry (a sign-out here tells no window) would put the red dot on the
    // next case's rows.
    for (TCMCloud* cloud : ListedClouds()) {
      cloud->FUnderMaintenance_Cache = false;
      cloud->FSignInExpired_Cache = false;
    }
    FMainForm.reset();
    SetMessagePresenter({});
    CONotificationCenter = nullptr;
    FCenter.reset();
    DeverirThreadCenter = FSavedThreads;
    TCCDeverir::registerCloudHttpTransport(nullptr);
    UnregisterCloudObjectTypeRows();
    UnregisterProjectObjectTypeRows();
    if (FOwnImages)
      FinalizeImageCollections();
  }

  static void ResetProfileSyncSettings(TDeverirHandle cloud)
  {
    namespace S = Engine::ProfileSyncProp;
    if (const TDeverirHandle settings = Engine::ReadHandle(cloud, Engine::CloudProp::PersonalProfileSettings))
      for (const int32_t property : {S::EnableSyncSetting, S::SyncServerIsStarred, S::SyncServerIsHidden,
                                     S::SyncServerColor, S::SyncTableProfile, S::SyncServerProfile})
        Engine::WriteValue(settings, property, false);
  }

  // The clouds of the context's list, as the manager lists them.
  QList<TCMCloud*> ListedClouds() const
  {
    QList<TCMCloud*> clouds;
    if (!FMainForm)
      return clouds;
    const auto locked = FMainForm->CMContext()->CloudList().LockList();
    for (const TDeverirHandle handle : locked.Items())
      if (auto* cloud = dynamic_cast<TCMCloud*>(ObtainCMBase(handle, false)))
        clouds.append(cloud);
    return clouds;
  }

  TCloudManagerForm& OpenManager()
  {
    FManager = new TCloudManagerForm;
    FManager->SetCMContext(FMainForm->CMContext());
    FManager->PrepareShow();
    FManager->show();
    return *FManager;
  }

  // The panel of the selected account.
  TCloudPanel* Panel() const
  {
    auto* cloud =
      static_cast<TCMCloud*>(FManager->vtCloud->currentItem()->data(TCloudManagerForm::CloudRole).value<void*>());
    return FManager->PanelOf(cloud);
  }
  TCloudLoginFrame* Login() const { return Panel()->LoginFrame(); }
  TCloudUsageFrame* Usage() const { return Panel()->UsageFrame(); }

  // Types the user's ID and password on the sign-in page and presses "Sign In".
  void SignInAs(const QString& id, const QString& password)
  {
    RetypeText(Login()->edSignInID, id);
    RetypeText(Login()->edSignInPassword, password);
    ClickMiddle(Login()->btSignIn);
  }
  bool SignedIn() const { return CCDeverir->deverirSyncIsSignedIn(QStringLiteral("public")); }

  TTemporaryRegistry FRegistry;
  TFacadeContext FContext;
  TDeverirThreadCenter FThreads;
  TDeverirThreadCenter* FSavedThreads = nullptr;
  std::unique_ptr<TCONotificationCenter> FCenter;
  TCloudTestService FService{false};
  std::unique_ptr<TVexmoreMainForm> FMainForm;
  QPointer<TCloudManagerForm> FManager;
  QStringList FBoxes;
  bool FOwnImages = false;
};
