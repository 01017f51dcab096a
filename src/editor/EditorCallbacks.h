// The callbacks through which the editor library reaches the program: the four process-wide
// ones handed over right after the library loads, the per-editor event callback, and the
// registry from an editor's key to its control.
#pragma once

#include "DeverirAbi.h"

#include <functional>

class TEEMemo;

void RegisterEECallbacks();

// The per-editor event callback: userData is the control.
void DispatchEEMemoEvent(void* userData, int32_t eventType, const void* data);

// The registry of controls by the library's editor key; main thread only.
void RegisterEEMemo(TDeverirHandle editorKey, TEEMemo* memo);
void UnregisterEEMemo(TEEMemo* memo);
TEEMemo* FindEEMemo(TDeverirHandle editorKey);

// Runs work on the main thread and waits for it; at once when already there.
void RunOnMainThreadAndWait(const std::function<void()>& work);
