// The program's side of the core library's notification center: one instance on the engine
// context, created at start-up and freed first at shut-down.
#pragma once

#include "DeverirAbi.h"

class TCONotificationCenter {
public:
  explicit TCONotificationCenter(TDeverirHandle CCDeverirHandle);
  ~TCONotificationCenter();
  TCONotificationCenter(const TCONotificationCenter&) = delete;
  TCONotificationCenter& operator=(const TCONotificationCenter&) = delete;

  TDeverirHandle FCCHandle = 0;
};

extern TCONotificationCenter* CONotificationCenter;
