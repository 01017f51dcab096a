/*
 * Turns the names and colours of a chart scene into a tree of store objects that a program can
 * list as a menu, and reads a picked colour back out of it. The menu context is the parent of both
 * the actions and the colour records, and a colour action refers to its record by handle.
 * ColourChoiceOf needs nothing but the action: it climbs to the parent for the diagram and follows
 * the handle for the colour. The types must be registered before the first object is created.
 */
#include "scene/EngineChartsRightClick.h"

#include "model/EngineChartsWorkspace.h"
#include "scene/EngineDiagramPainter.h"
#include "store/EngineObjectStore.h"
#include "store/EngineObjectTypes.h"
#include "store/EngineCallbacks.h"

#include <QColor>

#include <algorithm>
#include <mutex>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// Properties only the engine reads: what a menu belongs to and what an action changes.
constexpr int32_t MenuContextDiagram = EnginePropertyBase;
constexpr int32_t MenuContextColorInfos = EnginePropertyBase + 1;
// Numbers count per object type, so this may equal MenuContextDiagram without a clash.
constexpr int32_t MenuActionColourName = EnginePropertyBase;
// Keeps the colour first offered, since the program may overwrite the record.
constexpr int32_t MenuActionOffered = EnginePropertyBase + 1;

void RegisterRightClickTypes()
{
  // Menus may be built on several threads; one registers the types while the others wait for it to
  // finish.
  static std::once_flag once;
  std::call_once(once, [] {
    using K = TPropertyKind;
    RegisterObjectType(RightClickType::MenuContext,
                       {{MenuContextProp::Actions, {K::Objects, TObjectType(RightClickType::MenuAction)}},
                        {MenuContextDiagram, {K::UInt64}},
                        {MenuContextColorInfos, {K::Objects, TObjectType(RightClickType::ActionColorInfo)}}});
    RegisterObjectType(RightClickType::MenuAction, {{MenuActionProp::Description, {K::Text}},
                                                    {MenuActionProp::Indent, {K::Int32}},
                                                    {MenuActionProp::Checked, {K::Bool}},
                                                    {MenuActionProp::ActionType, {K::Int32}},
                                                    {MenuActionProp::Info, {K::Handle}},
                                                    {MenuActionColourName, {K::Text}},
                                                    {MenuActionOffered, {K::UInt32}}});
    RegisterObjectType(RightClickType::ActionColorInfo, {{ActionColorInfoProp::R, {K::Int32}},
                                                         {ActionColorInfoProp::G, {K::Int32}},
                                                         {ActionColorInfoProp::B, {K::Int32}},
                                                         {ActionColorInfoProp::A, {K::Double}}});
  });
}

} // namespace

TDeverirHandle BuildChartColourMenu(TDeverirHandle diagram, const TChartScene& scene, int markIndex, bool dark)
{
  // The two lists are read with one index below, so unequal lengths would run past the end of one.
  if (scene.ColourNames.isEmpty() || scene.ColourNames.size() != scene.ColourIndexes.size() || markIndex < 0 ||
      markIndex >= scene.Marks.size())
    return 0;
  RegisterRightClickTypes();
  const TDeverirHandle menu = CreateObject(TObjectType(RightClickType::MenuContext), 0);
  TObjectWriter writer(menu);
  writer.Set(MenuContextDiagram, uint64_t(diagram));
  // The heading comes first and has the default type, so ColourChoiceOf refuses it.
  const TDeverirHandle header = writer.NewChild(MenuContextProp::Actions, RightClickType::MenuAction);
  {
    TObjectWriter action(header);
    action.Set(MenuActionProp::Description, LocaliseText(u"Change Color"_s));
    action.Set(MenuActionProp::Indent, int32_t(0));
    action.Set(MenuActionProp::ActionType, MenuActionTypeDefault);
  }
  const int32_t clicked = scene.Marks.at(markIndex).ColourIndex;
  for (qsizetype i = 0; i < scene.ColourNames.size(); ++i) {
    const QColor colour = DiagramPainter::SceneColour(scene, scene.ColourIndexes.at(i), dark);
    // The record is a child of the menu, not of its action, which gets the handle alone.
    const TDeverirHandle info = writer.NewChild(MenuContextColorInfos, RightClickType::ActionColorInfo);
    {
      TObjectWriter record(info);
      record.Set(ActionColorInfoProp::R, int32_t(colour.red()));
      record.Set(ActionColorInfoProp::G, int32_t(colour.green()));
      record.Set(ActionColorInfoProp::B, int32_t(colour.blue()));
      record.Set(ActionColorInfoProp::A, double(colour.alphaF()));
    }
    TObjectWriter action(writer.NewChild(MenuContextProp::Actions, RightClickType::MenuAction));
    action.Set(MenuActionProp::Description, scene.ColourNames.at(i));
    action.Set(MenuActionProp::Indent, int32_t(1));
    // Compared by colour index, not by name: with indexes 4 and 7 and a clicked mark of index 7,
    // the second name is checked. Names sharing an index are checked together.
    action.Set(MenuActionProp::Checked, scene.ColourIndexes.at(i) == clicked);
    action.Set(MenuActionProp::ActionType, MenuActionTypeColor);
    action.Set(MenuActionProp::Info, THandleRef{info});
    action.Set(MenuActionColourName, scene.ColourNames.at(i));
    // QColor::rgb() is opaque, as qRgb is in ColourChoiceOf, so an untouched record gives equal
    // values: 255, 128, 0 is 0xFFFF8000 in both.
    action.Set(MenuActionOffered, uint32_t(colour.rgb()));
  }
  return menu;
}

void FreeRightClickMenu(TDeverirHandle menuContext)
{
  // Nil and handles of other types are ignored.
  if (menuContext && ObjectTypeOf(menuContext) == RightClickType::MenuContext)
    DestroyObject(menuContext);
}

std::optional<TColourChoice> ColourChoiceOf(TDeverirHandle action)
{
  // A missing ActionType reads as no value, which also differs from the colour type.
  if (!action || ObjectTypeOf(action) != RightClickType::MenuAction ||
      ReadPlain<int32_t>(action, MenuActionProp::ActionType) != MenuActionTypeColor)
    return std::nullopt;
  const TDeverirHandle menu = ParentOf(action);
  const TDeverirHandle info = ReadHandle(action, MenuActionProp::Info);
  if (ObjectTypeOf(menu) != RightClickType::MenuContext || !info)
    return std::nullopt;
  // The program may have written these numbers: 300 becomes 255, -5 becomes 0 and a missing
  // channel 0.
  const auto channel = [info](int32_t property) {
    return std::clamp(ReadPlain<int32_t>(info, property).value_or(0), 0, 255);
  };
  TColourChoice choice;
  choice.Diagram = TDeverirHandle(ReadPlain<uint64_t>(menu, MenuContextDiagram).value_or(0));
  choice.Name = ReadText(action, MenuActionColourName);
  choice.Offered = ReadPlain<uint32_t>(action, MenuActionOffered).value_or(0);
  // The record's opacity is not read; the chosen colour is opaque.
  choice.Chosen =
    qRgb(channel(ActionColorInfoProp::R), channel(ActionColorInfoProp::G), channel(ActionColorInfoProp::B));
  return choice;
}

} // namespace Engine
