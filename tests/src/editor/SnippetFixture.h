// The snippet forms against the real engine: the core library and the editor library loaded, a
// thread center, the context's local project with its wrapper, and an empty snippet folder that
// the fixture fills with files of its own.
#pragma once

#include "core/DeverirThreadCenter.h"
#include "engine/CCDeverirFetchObjects.h"
#include "model/CMBase.h"
#include "model/CMProject.h"
#include "model/CMProjectObjectTypeRows.h"
#include "model/CMSnippet.h"
#include "model/GroupObjectLists.h"
#include "support/EditorLibrarySuite.h"
#include "support/FacadeContext.h"
#include "startup/EngineCallbacks.h"
#include "support/Waiting.h"

#include "store/EngineContext.h"
#include "store/EngineObjectStore.h"
#include "sql/EngineSnippets.h"

#include <QDir>
#include <QFile>

#include <utility>

class TSnippetFixture : public TEditorLibrarySuite {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFacade.IsOpen());
    // The engine's errors reach the user as the program shows them; the facade puts back what it found.
    Engine::RegisterCallbacks(&EngineCallbackSet());
    QDir(Engine::SnippetFolder()).removeRecursively();
    DeverirThreadCenter = &FCenter;
    RegisterProjectObjectTypeRows();
    FFetch.FCCHandle = FFacade.Handle();
    FSavedFetch = std::exchange(CCDeverirFetchObjects, &FFetch);
    const std::optional<Engine::TPropertyValue> project =
      Engine::ReadObjectProperty(Engine::ContextObject(FFacade.Handle()), 3);
    ASSERT_TRUE(project);
    FProject = dynamic_cast<TCMProject*>(ObtainCMBase(std::get<Engine::THandleRef>(*project).Handle, true));
    ASSERT_NE(FProject, nullptr);
    ListSnippets();
  }
  void TearDown() override
  {
    FCenter.WaitThreadsTerminate();
    DeverirThreadCenter = nullptr;
    CCDeverirFetchObjects = FSavedFetch;
    UnregisterProjectObjectTypeRows();
    QDir(Engine::SnippetFolder()).removeRecursively();
  }

  static Engine::TSnippetValues UserSnippet(const QString& name, int32_t connType, const QString& label,
                                            const QString& remarks, const QString& code,
                                            std::vector<std::pair<int64_t, int64_t>> placeholders = {})
  {
    return {name, connType, label, remarks, code, std::move(placeholders), false};
  }

  // A snippet file as a user would have saved it.
  static void WriteSnippet(const Engine::TSnippetValues& values)
  {
    QDir().mkpath(Engine::SnippetFolder());
    QFile file(Engine::SnippetFolder() + u'/' + values.Name + QStringLiteral(".json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Engine::SnippetFileText(values));
  }

  // Lists the folder in the project and fills the project's wrappers, as the workspace does when
  // the core library reports the list fetched.
  void ListSnippets()
  {
    FFetch.fetchSnippets(FProject->FCCHandle);
    UpdateGroupObjectLists(FProject, gnSnippet);
  }

  TCMSnippet* Named(const QString& name)
  {
    const auto locked = FProject->SnippetList().LockList();
    for (const TDeverirHandle handle : locked.Items())
      if (auto* snippet = dynamic_cast<TCMSnippet*>(ObtainCMBase(handle, false));
          snippet && snippet->FName_Cache == name)
        return snippet;
    return nullptr;
  }

  TCMSnippet* FirstPreset()
  {
    const auto locked = FProject->SnippetList().LockList();
    for (const TDeverirHandle handle : locked.Items())
      if (auto* snippet = dynamic_cast<TCMSnippet*>(ObtainCMBase(handle, false));
          snippet && snippet->FSnippetIsPreset_Cache)
        return snippet;
    return nullptr;
  }

  TFacadeContext FFacade;
  TDeverirThreadCenter FCenter;
  TCCDeverirFetchObjects FFetch;
  TCCDeverirFetchObjects* FSavedFetch = nullptr;
  TCMProject* FProject = nullptr;
};
