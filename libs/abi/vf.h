// Types that cross the boundary of the view library (libvf.so).
//
// Contexts, controls (views and printers), diagrams and accessors are handles. The program and
// the library both live on the main thread: the library calls its callbacks there, and the
// program calls it there.
#pragma once

#include "DeverirAbi.h"

#include <cstddef>

// The library's global requests ("vfAssertIsMainThread", "vfCreatePrinterControl",
// "vfLocalizeString"), answered through data.
typedef void (*TVFRequestCallback)(const char* name, void* data);

// A message to one context or control: the user pointer given at registration, the message
// number (TVFMessage) and its two parameters.
typedef void (*TVFObjectCallback)(void* user, int32_t message, uint64_t wParam, int64_t lParam);

// The message numbers of the object callbacks.
enum TVFMessage : int32_t {
  vfMessageGetControlSize = 0,
  vfMessageGetDisplaySize = 1,
  vfMessageGetScaleFactor = 2,
  vfMessageNotifyDirtyRect = 3,
  vfMessageNotifyRepaint = 4,
  vfMessageNotifyResetScroller = 5,
  vfMessageGetWin32Handle = 6,
  vfMessageGetMousePosition = 7,
  vfMessageGetKeyMask = 8,
  vfMessageNotifyCursorChanged = 9,
  vfMessageNotifyScaleChanged = 10,
  vfMessageNotifyRightClickMenu = 11,
  vfMessageNotifyActiveDiagramChanged = 12,
  vfMessageNotifyObjectDisposal = 13,
  vfMessageGetPrintConfig = 14,
  vfMessageNotifyStartPrint = 15,
  vfMessageNotifyError = 16,
  vfMessageNotifyInput = 17,
};

enum TVFTextAlign : int32_t { vfTextAlignLeft = 0, vfTextAlignCenter = 1, vfTextAlignRight = 2 };
enum TVFPaperOrientation : int32_t { vfPortrait = 0, vfLandscape = 1 };

// The cursor kinds of vfMessageNotifyCursorChanged (lParam).
enum TVFCursorKind : int32_t { vfCursorDefault = 0, vfCursorText = 1, vfCursorCross = 2, vfCursorHand = 3 };

// The key mask of vfMessageGetKeyMask.
enum TVFKeyMaskBit : uint32_t {
  vfKeyShift = 2,
  vfKeyCtrl = 4,
  vfKeyAlt = 8,
  vfKeyLeftButton = 16,
  vfKeyRightButton = 32,
  vfKeyMiddleButton = 64,
};

// Every geometry record is marked as made by its initialiser; a zero-filled one is never handed
// to the library.
typedef struct TVFControlPoint {
  uint8_t internal = 1;
  int32_t x = 0;
  int32_t y = 0;
} TVFControlPoint;

typedef struct TVFControlSize {
  uint8_t internal = 1;
  int32_t width = 0;
  int32_t height = 0;
} TVFControlSize;

typedef struct TVFControlRect {
  uint8_t internal = 1;
  TVFControlPoint origin;
  TVFControlSize size;
} TVFControlRect;

typedef struct TVFDiagramRightClickParam {
  int32_t clientContextType;
  void* clientContext;
  void* sourceTriggerEvent;
  TVFControlPoint popupPoint;
} TVFDiagramRightClickParam;

typedef struct TVFColor {
  int32_t R;
  int32_t G;
  int32_t B;
  double A;
} TVFColor;

// Handed to the printer control with vfMessageNotifyStartPrint (lParam; wParam is the printer).
typedef struct TVFPrintInfo {
  TDeverirHandle diagram;
  int32_t totalNumOfPage;
  int32_t paperOrientation;
} TVFPrintInfo;

// Filled by the printer control for vfMessageGetPrintConfig. The device-context slot carries the
// QPainter* the page is drawn with.
typedef struct TVFPrintConfig {
  int32_t resolution;
  uint64_t deviceContext;
  int32_t pageWidth;
  int32_t pageHeight;
  double leftMargin;
  double rightMargin;
  double topMargin;
  double bottomMargin;
  int32_t currentPage;
} TVFPrintConfig;

// Handed to a control with vfMessageNotifyInput; receiver and client context come back
// unchanged with the answer (vf_controlReceiveInputValue...).
typedef struct TVFInputRequest {
  void* inputReceiver;
  void* clientContext;
  const char* title;
  const char* promptMessage;
  int32_t count;
  const char* labels[4];
  const char* defaultValues[4];
  int32_t focusIndex;
} TVFInputRequest;

// The data of the "vfLocalizeString" request: the UTF-8 source text, then the buffer the
// translation is written into (at most VF_LOCALIZE_BUFFER_CAPACITY - 1 bytes and a NUL).
#define VF_LOCALIZE_BUFFER_CAPACITY 4096
typedef struct TVFLocalizeRequest {
  const char* source;
  char buffer[VF_LOCALIZE_BUFFER_CAPACITY];
} TVFLocalizeRequest;

// A view's window events cross vf_controlHandleMessage as records: the message number is the
// event's kind and wParam points to the record. The answer is nonzero when the library left the
// event to the view's standard processing.
enum TVFEventKind : int32_t {
  vfEventPaint = 1,
  vfEventResize = 2,
  vfEventMousePress = 3,
  vfEventMouseRelease = 4,
  vfEventMouseDoubleClick = 5,
  vfEventMouseMove = 6,
  vfEventWheel = 7,
  vfEventKeyPress = 8,
  vfEventKeyRelease = 9,
  vfEventLeave = 10,
};

// Mouse buttons and modifiers of an event record.
enum TVFEventButton : int32_t { vfButtonLeft = 1, vfButtonRight = 2, vfButtonMiddle = 4 };
enum TVFEventModifier : int32_t { vfModifierShift = 1, vfModifierCtrl = 2, vfModifierAlt = 4 };

#define VF_EVENT_TEXT_CAPACITY 32
typedef struct TVFEvent {
  int32_t kind;
  // Position in the view's client coordinates (logical pixels).
  int32_t x;
  int32_t y;
  // The button that changed (press, release, double click) and all buttons held.
  int32_t button;
  int32_t buttons;
  int32_t modifiers;
  // Qt::Key of a key event; its text, UTF-8.
  int32_t key;
  char text[VF_EVENT_TEXT_CAPACITY];
  // Wheel: eighths of a degree, positive away from the user.
  int32_t wheelDelta;
  // Paint: the dirty rectangle; resize: the new size in width and height.
  int32_t left;
  int32_t top;
  int32_t width;
  int32_t height;
  // Paint: the QPainter open on the view, and the theme to draw with.
  void* painter;
  uint8_t dark;
  // 0x00RRGGBB background and text of the view's palette.
  uint32_t background;
  uint32_t foreground;
  // 0xAARRGGBB of the view's palette around a page being designed and of the page's grid lines;
  // 0 where the view gives none.
  uint32_t surround;
  uint32_t gridLine;
} TVFEvent;

// The layouts the library reads.
static_assert(sizeof(TVFControlPoint) == 12 && offsetof(TVFControlPoint, x) == 4 && offsetof(TVFControlPoint, y) == 8);
static_assert(sizeof(TVFControlSize) == 12 && offsetof(TVFControlSize, width) == 4);
static_assert(sizeof(TVFControlRect) == 28 && offsetof(TVFControlRect, origin) == 4 &&
              offsetof(TVFControlRect, size) == 16);
static_assert(sizeof(TVFDiagramRightClickParam) == 40 && offsetof(TVFDiagramRightClickParam, clientContext) == 8 &&
              offsetof(TVFDiagramRightClickParam, sourceTriggerEvent) == 16 &&
              offsetof(TVFDiagramRightClickParam, popupPoint) == 24);
static_assert(sizeof(TVFColor) == 24 && offsetof(TVFColor, A) == 16);
static_assert(sizeof(TVFPrintInfo) == 16 && offsetof(TVFPrintInfo, totalNumOfPage) == 8 &&
              offsetof(TVFPrintInfo, paperOrientation) == 12);
static_assert(offsetof(TVFPrintConfig, deviceContext) == 8 && offsetof(TVFPrintConfig, pageWidth) == 16 &&
              offsetof(TVFPrintConfig, pageHeight) == 20 && offsetof(TVFPrintConfig, leftMargin) == 24 &&
              offsetof(TVFPrintConfig, rightMargin) == 32 && offsetof(TVFPrintConfig, topMargin) == 40 &&
              offsetof(TVFPrintConfig, bottomMargin) == 48 && offsetof(TVFPrintConfig, currentPage) == 56);
static_assert(sizeof(TVFInputRequest) == 112 && offsetof(TVFInputRequest, title) == 16 &&
              offsetof(TVFInputRequest, count) == 32 && offsetof(TVFInputRequest, labels) == 40 &&
              offsetof(TVFInputRequest, defaultValues) == 72 && offsetof(TVFInputRequest, focusIndex) == 104);
static_assert(offsetof(TVFLocalizeRequest, buffer) == 8);
