// The Ask-AI popover against the real engine and the tests' provider on loopback: the core
// library and the editor library loaded, the program's centers, one configuration that asks the
// provider, the saved actions in an empty folder of the context's local project, and the
// program's answer to a fetched list (the project's wrappers filled, then the lists told).
#pragma once

#include "ai/AIAssistantQueryManager.h"
#include "ai/AIAssistantQueryManagerForm.h"
#include "core/DeverirOptions.h"
#include "engine/CCDeverir.h"
#include "model/AIAssistantOptions.h"
#include "model/AIAssistantProviders.h"
#include "model/CMBase.h"
#include "model/CMProject.h"
#include "model/CMProjectObjectTypeRows.h"
#include "model/GroupObjectLists.h"
#include "model/NotificationHandlers.h"
#include "model/OptionsPush.h"
#include "startup/EngineCallbacks.h"

#include "ai/EngineAIChats.h"
#include "ai/EngineAIQueries.h"
#include "store/EngineContext.h"

#include "support/AIProviderTestService.h"
#include "support/GtestWaits.h"
#include "support/EditorLibrarySuite.h"
#include "support/FacadeContext.h"
#include "support/ProgramCenters.h"

#include <QDir>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// What the main window does when the core library reports a project's list fetched.
class TAIQueryListCacher : public TNotificationTarget {
  DEVERIR_NOTIFICATION_HANDLERS(TAIQueryListCacher)
public:
  void OnProjectObjectListFetched(void*, const QString&, TDeverirHandle subject, void* ccUserInfo, void*)
  {
    // The wrappers are filled before the second notification goes out, so its observers find the
    // new list in place. A subject without a wrapper skips the filling, but the notification is
    // still posted.
    if (TCMBase* project = ObtainCMBase(subject, true))
      UpdateGroupObjectLists(project, gnAIAssistantQuery);
    CONotificationCenter->postNotification(QStringLiteral("ProjectObjectListCached"), subject, ccUserInfo);
  }
};

// The table is inline because this header can be included by more than one test source.
inline DEVERIR_NOTIFICATION_TABLE(TAIQueryListCacher, TNotificationTarget,
                                  DEVERIR_NOTIFICATION_HANDLER(TAIQueryListCacher, OnProjectObjectListFetched))

  class TAIQueryPopoverFixture : public TEditorLibrarySuite {
protected:
  // The steps build on each other: the chat file is set before the context opens, the centers
  // start on the open context's handle, and the project is looked up before Relist uses it.
  void SetUp() override
  {
    ASSERT_TRUE(FFolder.isValid());
    // The actions folder is emptied here and again in TearDown, so actions left by an earlier test
    // or an aborted run do not show up as rows.
    QDir(Engine::AIQueryFolder()).removeRecursively();
    Engine::SetAIChatFile(FFolder.filePath(QStringLiteral("chats.sqlite")));
    FFacade = std::make_unique<TFacadeContext>();
    ASSERT_TRUE(FFacade->IsOpen());
    RegisterEngineCallbacks();
    FCenters.Start(FFacade->Handle());
    RegisterProjectObjectTypeRows();
    CONotificationCenter->addObserver(&FCacher, &FCacher, QStringLiteral("OnProjectObjectListFetched"),
                                      QStringLiteral("ProjectObjectListFetched"), 0, nullptr);
    FSavedOptions = AIAssistantOptions;
    AIAssistantOptions.AIAssistantShow = true;
    AIAssistantOptions.AIAssistantEnable = true;
    auto config = NewAIAssistantConfig(AIAssistantProviderOpenAI_Compatible, QStringLiteral("Local"), {});
    config->FUUID_Cache = QStringLiteral("{config-local}");
    config->FAPIHost_Cache = FProvider.Host();
    config->FAPIKey_Cache = QStringLiteral("sk-test-0123456789abcdef");
    config->FModel_Cache = QStringLiteral("test-model");
    AIAssistantConfigs.push_back(std::move(config));
    // The configuration has been moved into AIAssistantConfigs, which owns it. The visible list
    // only borrows the pointer, so it is read back from the owner and not from the emptied local.
    VisibleAIAssistantConfigs.push_back(AIAssistantConfigs.back().get());
    PushOptionsToLibcc();
    FProject = dynamic_cast<TCMProject*>(ObtainCMBase(AIAssistantQueryProject(), true));
    ASSERT_NE(FProject, nullptr);
    Relist();
  }
  // GoogleTest calls this even when an assertion in SetUp failed, so it has to cope with a
  // half-built fixture. The popover goes first, while the centers and the context it was opened on
  // still exist.
  void TearDown() override
  {
    FPopover.reset();
    CONotificationCenter->removeAllObserver(&FCacher);
    FCenters.Stop();
    UnregisterProjectObjectTypeRows();
    FFacade.reset();
    Engine::SetAIChatFile({});
    AIAssistantOptions = FSavedOptions;
    DefaultAIAssistantConfig = nullptr;
    // The borrowed pointers are dropped before the list that owns the configurations.
    VisibleAIAssistantConfigs.clear();
    AIAssistantConfigs.clear();
    QDir(Engine::AIQueryFolder()).removeRecursively();
  }

  // The use cases and input types are bit sets, where 1u << 2 stands for the kind numbered 2,
  // while the query and result types are plain numbers. A failed save reports its reason and
  // returns 0 without ending the test.
  TDeverirHandle SaveAction(const QString& name, int32_t type = 9, uint8_t useCases = 1u << 1,
                            const QString& request = QStringLiteral("Explain it"), int32_t resultType = 2,
                            uint16_t inputs = 1u << 2)
  {
    Engine::TAIQueryValues values;
    values.Name = name;
    values.Request = request;
    values.QueryType = type;
    values.ResultType = resultType;
    values.UseCases = useCases;
    values.InputTypes = inputs;
    QString error;
    const TDeverirHandle query = Engine::AddAIQuery(FFacade->Handle(), FProject->FCCHandle, values, error);
    EXPECT_NE(query, 0u) << error.toStdString();
    return query;
  }

  // The folder listed again and the project's wrappers filled, as a start-up does.
  void Relist()
  {
    FetchAIAssistantQueriesAsync();
    FCenters.Threads().WaitThreadsTerminate();
    // The cacher does the same when it is told of the list. Filling the wrappers here as well
    // means they are ready on return, whether or not that notification has been delivered yet.
    UpdateGroupObjectLists(FProject, gnAIAssistantQuery);
  }

  // The use case and the user's input are set before PrepareShow, and the popover is shown last. A
  // second call replaces the popover of the first, so references to the old one become invalid.
  TAIAssistantQueryManagerForm& Open(TCMAIAssistantQueryUseCase useCase, const TAIAssistantQueryUserInfo& info)
  {
    FPopover = std::make_unique<TAIAssistantQueryManagerForm>(nullptr);
    FPopover->SetUseCase(useCase);
    FPopover->SetUserInfo(&info);
    FPopover->PrepareShow();
    FPopover->ResetLastResult();
    FPopover->show();
    return *FPopover;
  }

  // Gives the display texts of the first column in the model's order. Open must have been called
  // before, since the popover is used without a check.
  QStringList Rows() const
  {
    QStringList rows;
    const QStandardItemModel* model = FPopover->QueryModel();
    for (int row = 0; row < model->rowCount(); ++row)
      rows.append(model->index(row, 0).data().toString());
    return rows;
  }

  // Members are destroyed in reverse order, so the folder outlives the context that keeps its chat
  // file there.
  QTemporaryDir FFolder;
  std::unique_ptr<TFacadeContext> FFacade;
  TProgramCenters FCenters;
  TAIProviderTestService FProvider;
  TAIQueryListCacher FCacher;
  TAIAssistantOptions FSavedOptions;
  // Borrowed from the wrappers, not owned; TearDown does not delete it.
  TCMProject* FProject = nullptr;
  std::unique_ptr<TAIAssistantQueryManagerForm> FPopover;
};
