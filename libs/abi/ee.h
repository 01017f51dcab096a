// Types that cross the boundary of the editor library (libee.so).
//
// The library is used from the main thread only. An editor lives in a parent widget that the
// program hands over as a QWidget*; every other object crosses as a handle. Text crosses as
// UTF-8 and every position or length is a byte offset into that text.
#pragma once

#include "CompletionRecords.h"
#include "DeverirAbi.h"

#include <stddef.h>

// The library reports an error meant for the user; may arrive on any thread.
typedef void (*TEEErrorCallback)(void* context, const char* message);
// The MIME type of the program's private drag-and-drop format.
#define EE_PRIVATE_DRAG_FORMAT "deverir_ds_custom"
// Nonzero while the program takes drops of its private drag-and-drop format; 0 while none is registered.
typedef uint32_t (*TEEDragFormatCallback)(void);
// Data of the private format (size bytes) was dropped into the editor whose key is editorKey,
// at byte position position. The library has inserted the dropped text already.
typedef void (*TEEDropSnippetCallback)(TDeverirHandle editorKey, const uint8_t* data, int64_t size, int64_t position);
// The library asks for function to be run later on the main thread through eeRunFunction.
typedef void (*TEERunOnMainCallback)(TDeverirHandle function);
// One event of one editor: userData as registered, the event number and its payload.
typedef void (*TEEEventCallback)(void* userData, int32_t eventType, const void* data);

// Payload of the breakpoint events 7, 8 and 9.
typedef struct TEEBreakPointEventData {
  int64_t line;
  int32_t state;
} TEEBreakPointEventData;
static_assert(sizeof(TEEBreakPointEventData) == 16, "TEEBreakPointEventData layout");

// Payload of the selection and text events 10 and 11.
typedef struct TEERangeEventData {
  int64_t position;
  int64_t length;
} TEERangeEventData;
static_assert(sizeof(TEERangeEventData) == 16, "TEERangeEventData layout");

// Payload of completion event 0, the start of a session: the text that opened it (the word
// typed or the character), whether that text ends at the caret (0) or not, and a byte the
// program sets to 1 to refuse the session.
typedef struct TEEAutoCompleteSessionData {
  const char* triggerText;
  uint8_t positionFlag;
  uint8_t refuse;
} TEEAutoCompleteSessionData;
static_assert(offsetof(TEEAutoCompleteSessionData, positionFlag) == 8, "positionFlag at 8");
static_assert(offsetof(TEEAutoCompleteSessionData, refuse) == 9, "refuse at 9");

// Payload of completion event 2: show the list under the caret. The caret's position is in the
// editor's client coordinates, at the bottom of its line.
typedef struct TEEAutoCompleteShowData {
  int32_t caretX;
  int32_t caretY;
  int32_t lineHeight;
  int32_t reserved;
  int32_t count;
  int32_t reserved2;
  TDeverirHandle entryList;
  TDeverirHandle extraInfo;
} TEEAutoCompleteShowData;
static_assert(sizeof(TEEAutoCompleteShowData) == 40, "TEEAutoCompleteShowData layout");

// One row of an open completion list; its texts belong to the library while the list is open.
// highlightRanges is a range list of the matched bytes of displayString.
typedef struct TEEAutoCompleteEntry {
  int32_t wordType;
  int32_t reserved;
  const char* displayString;
  const char* subInfo;
  const char* parentInfo;
  const char* comment;
  int64_t highlightRangesCount;
  TDeverirHandle highlightRanges;
  uint8_t isMerged;
} TEEAutoCompleteEntry;
static_assert(sizeof(TEEAutoCompleteEntry) == 64, "TEEAutoCompleteEntry layout");

// Payload of event 15, what the library knows about the place the mouse rests on: the syntax
// issues there and the identifier under it. The program releases it with eeReleaseHoveredInfo.
enum TEEInfoVariantType : int32_t { eevtIssue = 0, eevtIdentifier = 1 };

typedef struct TEEIssue {
  int32_t level; // 0 information, 1 warning, 2 error
  int32_t reserved;
  int64_t start;
  int64_t length;
  int64_t statementStart;
  int64_t statementLength;
  const char* msg_tmp;
} TEEIssue;
static_assert(sizeof(TEEIssue) == 48, "TEEIssue layout");

// An identifier with the path of the objects that own it, outermost first; the last path entry
// is the identifier itself. pathRefs holds the core library's object of each entry, nil where
// the library knows none.
typedef struct TEEIdentifier {
  int64_t start;
  int64_t length;
  const char* name_tmp;
  const char* type_tmp;
  const char* comment_tmp;
  int64_t pathCount;
  const char* const* pathNames_tmp;
  const char* const* pathTypes_tmp;
  const TDeverirHandle* pathRefs;
} TEEIdentifier;
static_assert(sizeof(TEEIdentifier) == 72, "TEEIdentifier layout");

typedef struct TEEInfoVariant {
  int32_t recordType;
  int32_t reserved;
  const TEEIssue* issue;
  const TEEIdentifier* identifier;
} TEEInfoVariant;
static_assert(sizeof(TEEInfoVariant) == 24, "TEEInfoVariant layout");

typedef struct TEEHoveredInfo {
  int64_t textPos;
  int64_t count;
  const TEEInfoVariant* infos;
} TEEHoveredInfo;
static_assert(sizeof(TEEHoveredInfo) == 24, "TEEHoveredInfo layout");
