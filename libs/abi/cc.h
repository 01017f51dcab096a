// Types that cross the boundary of the core library (libcc.so).
#pragma once

#include "DeverirAbi.h"

// Delivers one notification to a registration: both names are UTF-8. The observer, the target
// and the user information are the program's own pointers, handed back as they were registered.
typedef void (*TCCNotificationCallback)(void* observer, void* methodObject, const char* methodName,
                                        const char* notificationName, TDeverirHandle subject,
                                        void* ccUserInfo, void* uiUserInfo);

// Every text buffer the program fills for the engine (callbacks 9, 10, 12, 18 and 21) holds this
// many bytes; the program writes at most one less, cut on a UTF-8 boundary, then a NUL.
#define CC_CALLBACK_TEXT_CAPACITY 4096

// The callback set the program hands the engine once at start-up, in this order. Texts are
// UTF-8. Dialog callbacks (1-6) and callback 8 block the calling thread until the main thread
// has answered; callback 7 returns at once. Blocks are handles the program hands back to the
// engine's run-block entry on the main thread.
typedef struct TCCCallbackSet {
  void (*PopMessage)(void* reserved, const char* message);
  void (*PopError)(void* reserved, int32_t reservedValue, const char* message);
  void (*PopCrashError)(void* reserved, int32_t reservedValue, const char* message);
  uint8_t (*PopWarningDialog)(void* reserved, const char* title, const char* message, const char* okCaption,
                              const char* cancelCaption, uint8_t isDefaultCancel);
  uint8_t (*PopAskConnPasswordDialog)(TDeverirHandle generalInfo, TDeverirHandle passwordInfos);
  void (*PopURLDialog)(void* reserved, const char* title, const char* message, const char* urlCaption,
                       const char* url);
  void (*QueueInMainThread)(TDeverirHandle block);
  void (*RunInMainThreadBlocking)(TDeverirHandle block);
  void (*EncryptString)(const char* plain, char* buffer);
  void (*DecryptString)(const char* hexText, char* buffer);
  void* Reserved11;
  void (*LocaliseText)(const char* text, char* buffer);
  int32_t (*ReturnZero13)(void);
  void* Reserved14;
  void* Reserved15;
  void* Reserved16;
  void* Reserved17;
  void (*ProductVersion)(char* buffer);
  int32_t (*ReturnZero19)(void);
  void* Reserved20;
  void (*DateTimeFormats)(char* shortDateBuffer, char* longTimeBuffer);
} TCCCallbackSet;
