// The callbacks through which the editor library reaches the program: the four process-wide
// ones handed over right after the library loads, the per-editor event callback, and the
// registry from an editor's key to its control.
#pragma once

#include "DeverirAbi.h"

#include <QByteArray>

#include <functional>

class TEEMemo;

void RegisterEECallbacks();

// The per-editor event callback: userData is the control.
void DispatchEEMemoEvent(void* userData, int32_t eventType, const void* data);

// The registry of controls by the library's editor key; main thread only.
void RegisterEEMemo(TDeverirHandle editorKey, TEEMemo* memo);
void UnregisterEEMemo(TEEMemo* memo);
TEEMemo* FindEEMemo(TDeverirHandle editorKey);

// A block of the private drag format (core/CustomDragData.h) was dropped into the editor of the
// key at position, its text inserted already: when the block is this process's and its first item
// is a snippet, the snippet's placeholders are marked there and the first one selected. Anything
// else is left alone. Main thread.
void DropSnippetBlock(TDeverirHandle editorKey, const QByteArray& block, int64_t position);

// Runs work on the main thread and waits for it; at once when already there.
void RunOnMainThreadAndWait(const std::function<void()>& work);
