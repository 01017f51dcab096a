// The right-click menu of a chart view: a menu context object whose actions the program lists
// (Description, Indent, Checked, ActionType) and runs. A chart offers one colour action per
// name its colours stand for (a series, a category, a measure), under one "Change Color" entry;
// the action of the clicked mark's name is checked. A colour action's Info is a colour record
// (R, G, B 0 to 255, A an opacity) that the program may write before it runs the action.
//
// Threads: any.
#pragma once

#include "PropertyNumbers.h"
#include "DeverirAbi.h"
#include "scene/EngineChartScene.h"

#include <QRgb>
#include <QString>

#include <optional>

namespace Engine {

namespace RightClickType {
// The engine's own object types, above the core library's range.
inline constexpr int32_t MenuContext = 1010;
inline constexpr int32_t MenuAction = 1011;
inline constexpr int32_t ActionColorInfo = 1012;
} // namespace RightClickType

namespace MenuContextProp {
#define DEVERIR_PROPERTY_TABLE "properties/charts/RightClickMenuContext.tbl"
#include "PropertyConstants.inc"
} // namespace MenuContextProp

namespace MenuActionProp {
#define DEVERIR_PROPERTY_TABLE "properties/charts/RightClickMenuAction.tbl"
#include "PropertyConstants.inc"
} // namespace MenuActionProp

namespace ActionColorInfoProp {
#define DEVERIR_PROPERTY_TABLE "properties/charts/RightClickMenuActionColorInfo.tbl"
#include "PropertyConstants.inc"
} // namespace ActionColorInfoProp

inline constexpr int32_t MenuActionTypeDefault = 0;
inline constexpr int32_t MenuActionTypeColor = 1;

// The menu context of a diagram's scene for a right click on the mark at markIndex, the colours
// offered as they are drawn in the theme (dark or light); nil when the scene names no colours or
// has no such mark. The caller frees it with FreeRightClickMenu.
TDeverirHandle BuildChartColourMenu(TDeverirHandle diagram, const TChartScene& scene, int markIndex, bool dark);
void FreeRightClickMenu(TDeverirHandle menuContext);

// What a colour action asks for: the name it colours in the diagram's chart, the colour it
// offered and the colour its record holds now.
struct TColourChoice {
  TDeverirHandle Diagram = 0;
  QString Name;
  QRgb Offered = 0;
  QRgb Chosen = 0;
};
// Nothing for a handle that is no colour action of a live menu.
std::optional<TColourChoice> ColourChoiceOf(TDeverirHandle action);

} // namespace Engine
