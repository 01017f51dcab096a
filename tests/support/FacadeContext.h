// The real core-library stand-in loaded, an engine context made and the facade set on it, for
// tests of code that reaches the core library through TCCDeverir. The destructor gives the
// facade global back, releases the context and unloads the library. The engine keeps the callback
// set the program registers for the whole process; the destructor puts back the set it found, so
// that a later test of the same process finds the engine as a fresh process would.
#pragma once

#include "engine/CCDeverir.h"
#include "engine/LibCC.h"
#include "startup/DeverirInitialization.h"

#include "store/EngineCallbacks.h"

#include <utility>

class TFacadeContext {
public:
  TFacadeContext() : FSavedCallbacks(Engine::Callbacks())
  {
    LoadLibCC();
    if (LibCCLoadState() == lsLoaded)
      FFacade.FCCHandle = LibCC::contextCreate(DeverirApplicationCode);
    FSaved = std::exchange(CCDeverir, &FFacade);
  }
  ~TFacadeContext()
  {
    CCDeverir = FSaved;
    if (FFacade.FCCHandle != 0)
      LibCC::contextRelease(FFacade.FCCHandle);
    UnloadLibCC();
    Engine::RegisterCallbacks(&FSavedCallbacks);
  }
  TFacadeContext(const TFacadeContext&) = delete;
  TFacadeContext& operator=(const TFacadeContext&) = delete;

  bool IsOpen() const { return FFacade.FCCHandle != 0; }
  TDeverirHandle Handle() const { return FFacade.FCCHandle; }

private:
  TCCDeverir FFacade;
  TCCDeverir* FSaved = nullptr;
  TCCCallbackSet FSavedCallbacks;
};
