// Records and enumerations of the dashboard library's boundary (libdv), shared by its binding
// and its stand-in. Geometry and colours are the view library's (vf.h).
#pragma once

#include "vf.h"

#include <cstddef>
#include <cstdint>

enum TDVChartThemeStyle : int32_t {
  DVChartThemeStyleDefault = 0,
  DVChartThemeStyleLight = 1,
  DVChartThemeStyleDark = 2
};

enum TDVDashboardSwitchPageAction : int32_t {
  dvDashboardSwitchPageActionFirst = 0,
  dvDashboardSwitchPageActionLast = 1,
  dvDashboardSwitchPageActionNext = 2,
  dvDashboardSwitchPageActionPrevious = 3,
  dvDashboardSwitchPageActionExit = 4,
  dvDashboardSwitchPageActionGoToPage = 5
};

enum TDVDashboardObjectListSortBy : int32_t {
  dvDashboardObjectListSortByZOrder = 0,
  dvDashboardObjectListSortByName = 1,
  dvDashboardObjectListSortByType = 2
};

// Diagram modes of a dashboard page; the modes from dvDiagramModeFirstShape to
// dvDiagramModeLastShape place a shape each.
enum TDVDiagramModeValue : int32_t {
  dvDiagramModeSelect = 0,
  dvDiagramModeText = 32,
  dvDiagramModeImage = 33,
  dvDiagramModeFirstShape = 34,
  dvDiagramModeLastShape = 50
};

// The view use case of a presentation.
inline constexpr int32_t DVPresentationUseCase = 32;

// The record of "ChartsDashboardSwitchPageRequired" (subject: the core library's dashboard): a page
// switch that the dashboard library asks for in the view of the given use case.
typedef struct TDVDashboardSwitchPageInfo {
  int32_t switchAction; // a TDVDashboardSwitchPageAction
  int32_t useCase;
  int32_t gotoPageIndex; // for dvDashboardSwitchPageActionGoToPage
} TDVDashboardSwitchPageInfo;
// The view use case of a page thumbnail: the page as it shows, without the frames and grips of its
// selected objects.
inline constexpr int32_t DVPagePreviewUseCase = 3;

// The workspace callback's messages: 0 edit a text object (param1: address of a
// TDVEditObjectPropertyInfo), 1 end of that editing, 2 end of a diagram mode (param1: the mode,
// param2: a TVFControlPoint*), 3 open a URL (param1: address of UTF-8 text).
typedef void (*TDVWorkspaceCallback)(void* userData, int32_t message, uint64_t param1, void* param2);

typedef struct TDVEditObjectPropertyInfo {
  const char* text = nullptr;
  TVFControlRect rect;
  const char* fontName = nullptr;
  int32_t fontSize = 0;
  uint8_t fontIsBold = 0;
  uint8_t fontIsItalic = 0;
  TVFColor fontColor{};
  TVFColor backgroundColor{};
  TVFTextAlign textAlign = vfTextAlignLeft;
  uint8_t shouldSelectFullText = 0;
} TDVEditObjectPropertyInfo;

static_assert(sizeof(TDVEditObjectPropertyInfo) == 112 && offsetof(TDVEditObjectPropertyInfo, rect) == 8 &&
              offsetof(TDVEditObjectPropertyInfo, fontName) == 40 &&
              offsetof(TDVEditObjectPropertyInfo, fontSize) == 48 &&
              offsetof(TDVEditObjectPropertyInfo, fontIsBold) == 52 &&
              offsetof(TDVEditObjectPropertyInfo, fontIsItalic) == 53 &&
              offsetof(TDVEditObjectPropertyInfo, fontColor) == 56 &&
              offsetof(TDVEditObjectPropertyInfo, backgroundColor) == 80 &&
              offsetof(TDVEditObjectPropertyInfo, textAlign) == 104 &&
              offsetof(TDVEditObjectPropertyInfo, shouldSelectFullText) == 108);
