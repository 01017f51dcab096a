// The program's one doorway into the core library: every call goes through this facade with the
// engine context handle first, texts as UTF-8 and lists as the library's vectors.
#pragma once

#include "DeverirAbi.h"

class TCCDeverir {
public:
  TDeverirHandle FCCHandle = 0;

  // The context object of the engine context; nil when the context is not usable.
  TDeverirHandle getContext();
};

// Created by start-up once the engine context exists; nil before and after.
extern TCCDeverir* CCDeverir;
