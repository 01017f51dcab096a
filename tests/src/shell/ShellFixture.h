// The shell's tests: the core-library stand-in with an engine context, a thread center, an empty
// settings store and data folder, and recent workspace files the stand-in keeps. The hidden main
// form reads its lists from the stand-in when it is made.
#pragma once

#include "core/DeverirThreadCenter.h"
#include "engine/CCDeverir.h"
#include "model/CMChartsObjectTypeRows.h"
#include "model/CMProjectObjectTypeRows.h"
#include "shell/ShellWorkspaceRequests.h"

#include "src/platform/ScopedEnvironment.h"
#include "src/platform/TemporaryRegistry.h"
#include "support/FacadeContext.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

class ShellFixture : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FData.isValid());
    FEnvironment.Set("XDG_DATA_HOME", FData.path().toUtf8());
    FContext = std::make_unique<TFacadeContext>();
    ASSERT_TRUE(FContext->IsOpen());
    FSavedCenter = std::exchange(DeverirThreadCenter, &FCenter);
    TakeRecordedWorkspaceRequests();
    RegisterProjectObjectTypeRows();
    RegisterChartsObjectTypeRows();
  }
  void TearDown() override
  {
    FCenter.WaitThreadsTerminate();
    DeverirThreadCenter = FSavedCenter;
    FContext.reset();
    TakeRecordedWorkspaceRequests();
    UnregisterChartsObjectTypeRows();
    UnregisterProjectObjectTypeRows();
  }

  // A workspace file of that name in the data folder (its content does not matter to the lists).
  QString WorkspaceFile(const QString& name)
  {
    const QString path = FData.path() + QStringLiteral("/workspaces/") + name;
    QDir().mkpath(FData.path() + QStringLiteral("/workspaces"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("{}");
    return path;
  }

  // Opens the files in order, so the last one is the most recent.
  void OpenInOrder(const QStringList& paths)
  {
    for (const QString& path : paths)
      ASSERT_TRUE(CCDeverir->addRecentChartsWorkspace(path));
  }

  TTemporaryRegistry FRegistry;
  QTemporaryDir FData;
  TScopedEnvironment FEnvironment;
  std::unique_ptr<TFacadeContext> FContext;
  TDeverirThreadCenter FCenter;
  TDeverirThreadCenter* FSavedCenter = nullptr;
};
