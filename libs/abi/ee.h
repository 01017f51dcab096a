// Types that cross the boundary of the editor library (libee.so).
#pragma once

#include "DeverirAbi.h"

typedef void (*TEEErrorCallback)(const char* message);
// The identifier of the program's private drag-and-drop format, 0 while none is registered.
typedef uint32_t (*TEEDragFormatCallback)(void);
// Inserts the snippet dropped on an editor; nonzero when it was inserted.
typedef uint8_t (*TEEInsertSnippetCallback)(TDeverirHandle editor, const char* snippet);
// Runs block(data) on the program's main thread later, without waiting for it.
typedef void (*TEEQueueCallback)(void (*block)(void* data), void* data);
