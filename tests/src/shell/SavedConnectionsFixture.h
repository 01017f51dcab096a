// The connection screens' tests' common ground: a project of saved connections in an open engine
// context, the project's and the servers' object rows registered and a notification center.
#pragma once

#include "model/CMProjectObjectTypeRows.h"
#include "model/CMServerObjectTypeRows.h"
#include "model/CONotificationCenter.h"

#include "libs/engine/SavedConnections.h"
#include "support/FacadeContext.h"

#include <gtest/gtest.h>

#include <memory>

class TSavedConnectionsFixture : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFacade.IsOpen());
    RegisterProjectObjectTypeRows();
    RegisterServerObjectTypeRows();
    FCenter = std::make_unique<TCONotificationCenter>(FConnections.Context());
    CONotificationCenter = FCenter.get();
  }
  void TearDown() override
  {
    CONotificationCenter = nullptr;
    FCenter.reset();
    UnregisterServerObjectTypeRows();
    UnregisterProjectObjectTypeRows();
  }

  TFacadeContext FFacade;
  SavedConnections FConnections;
  std::unique_ptr<TCONotificationCenter> FCenter;
};
