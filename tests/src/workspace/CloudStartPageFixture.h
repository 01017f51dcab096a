// A workspace window's fixture whose public cloud is the tests' cloud service: the engine's
// callbacks and the cloud rows are registered before a case fills its service; UseCloudService
// points the program at it and makes the main form. At the end every workspace window is closed,
// the account signed out (its projects dropped) and its cached pages and activity watches cleared, so that the next
// case meets its own service.
#pragma once

#include "../chart/ChartTabFixture.h"

#include "cloud/CloudManagerForm.h"
#include "cloud/CloudPanel.h"
#include "cloud/CloudSignInFrame.h"
#include "model/CMCloudObjectTypeRows.h"
#include "shell/VexmoreMainForm.h"

#include "cloud/EngineCloudAccounts.h"
#include "cloud/EngineCloudActivities.h"
#include "cloud/EngineCloudObjects.h"
#include "cloud/EngineCloudPending.h"
#include "store/EngineDataFiles.h"

#include "support/CloudSyncStates.h"
#include "support/CloudTestService.h"
#include "support/ModalDialogs.h"
#include "support/UserInput.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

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
      if (Engine::CloudInstanceUuidOf(cloud) == QStringLiteral("public") && Engine::IsCloudSignedIn(QStringLiteral("public")))
        CCDeverir->deverirSyncSignOut(cloud, nullptr);
    QCoreApplication::sendPostedEvents();
    // The cached templates and pages would stand in for the next case's own service.
    Engine::ClearCloudCache(QStringLiteral("public"));
    // What the account left waiting to upload would be the next case's, in any suite after this one.
    ForgetCloudSyncStates({QStringLiteral("public")});
    Engine::StopCloudActivityWatches();
    CCDeverir->deverirSyncSetPublicCloudAddress(QString());
    FMainForm.reset();
    UnregisterCloudObjectTypeRows();
    TCCDeverir::registerCloudHttpTransport(nullptr);
    TChartTabFixture::TearDown();
  }

  // The sample workspace as another device uploaded it.
  static QByteArray CloudSample() { return CloudWorkspaceContentOf(SamplePath()); }
  // The sample as another device saved it again: its dashboard under a new name.
  static QByteArray CloudSampleWithDashboard(const QString& name)
  {
    QJsonObject document = QJsonDocument::fromJson(CloudSample()).object();
    QJsonArray dashboards = document.value(QStringLiteral("dashboards")).toArray();
    for (QJsonValueRef value : dashboards) {
      QJsonObject dashboard = value.toObject();
      dashboard.insert(QStringLiteral("name"), name);
      value = dashboard;
    }
    document.insert(QStringLiteral("dashboards"), dashboards);
    return QJsonDocument(document).toJson();
  }
  // The names the window's object list shows, sorted.
  static QStringList ListedObjects(TChartsWorkspaceDesignForm* window)
  {
    QStringList names;
    const QAbstractItemModel* model = window->ObjectListModel();
    for (int row = 0; row < model->rowCount(); ++row)
      names.append(model->index(row, 0).data().toString());
    names.sort();
    return names;
  }

  // The cloud manager that opens next signs in to the public cloud as id, as the user does, and
  // closes once the sign-in page gave way.
  static void SignInInTheNextManager(const QString& id, const QString& password)
  {
    OnModalDialog<TCloudManagerForm>([id, password](TCloudManagerForm& manager) {
      manager.vtCloud->setCurrentRow(0);
      auto* cloud = static_cast<TCMCloud*>(manager.vtCloud->item(0)->data(TCloudManagerForm::CloudRole).value<void*>());
      TCloudLoginFrame* login = manager.PanelOf(cloud)->LoginFrame();
      RetypeText(login->edSignInID, id);
      RetypeText(login->edSignInPassword, password);
      ClickMiddle(login->btSignIn);
      EXPECT_TRUE(WaitUntil([&] { return !manager.PanelOf(cloud)->ShowsLoginFrame(); }));
      manager.close();
    });
  }

  void UseCloudService()
  {
    CCDeverir->deverirSyncSetPublicCloudAddress(FService.Address());
    FMainForm = std::make_unique<TVexmoreMainForm>();
  }

  TCloudTestService FService{false};
  std::unique_ptr<TVexmoreMainForm> FMainForm;
};
