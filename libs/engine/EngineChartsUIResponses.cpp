/*
 * Creates, finds and removes the responses in a charts object's OwnedUIResponses list, and turns a
 * chosen action back into a command. The ChartObj handle ties these steps together:
 * AddErrorBarResponse stores it, ResponseAbout matches on it, and ChoiceOf returns it beside the
 * command. Changes to the list run between BeginAccess and EndAccess, while searches read it
 * directly.
 */
#include "EngineChartsUIResponses.h"

#include "EngineChartsWorkspace.h"
#include "EngineObjectTypes.h"
#include "EngineCallbacks.h"

#include <mutex>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

using enum TPropertyKind;

// The kinds declared here must agree with the values written later, which is why the default index
// is written as an int32_t.
TPropertyDefs ResponseProperties()
{
  using namespace UIResponseProp;
  return {{ResponseType, {Int32}},
          {Title, {Text}},
          {ChartObj, {Handle}},
          {Message, {Text}},
          {CheckBoxMessage, {Text}},
          {CheckBoxDefault, {Bool}},
          {URL, {Text}},
          {DefaultActionIndex, {Int32}},
          {Actions, {Objects, TObjectType(ChartsUIResponseType::Action)}}};
}

TPropertyDefs ActionProperties()
{
  return {{UIResponseActionProp::Description, {Text}}, {UIResponseActionProp::Command, {Int32}}};
}

} // namespace

void RegisterUIResponseTypes()
{
  // Later calls do nothing, and a thread arriving during the first call waits until both types are
  // registered.
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterObjectType(ChartsUIResponseType::Response, ResponseProperties());
    RegisterObjectType(ChartsUIResponseType::Action, ActionProperties());
  });
}

// Returns 0 if either access cannot be opened or the insert yields no handle. It does not look for
// an earlier response about the same object, so calling it twice adds two.
TDeverirHandle AddErrorBarResponse(TDeverirHandle charts, TDeverirHandle object, const QString& message)
{
  RegisterUIResponseTypes();
  TDeverirHandle response = 0;
  if (const TDeverirHandle accessor = BeginAccess(charts, TAccessKind::ReadWrite)) {
    response = InsertNewObject(accessor, ChartsProp::OwnedUIResponses, ChartsUIResponseType::Response, -1);
    // Access to the charts object ends before access to the new response begins, so the two never
    // overlap here.
    EndAccess(accessor);
  }
  if (!response)
    return 0;
  const TDeverirHandle accessor = BeginAccess(response, TAccessKind::ReadWrite);
  if (!accessor)
    return 0;
  using namespace UIResponseProp;
  WriteProperty(accessor, ResponseType, UIResponseErrorBar, -1);
  WriteProperty(accessor, ChartObj, THandleRef{object}, -1);
  WriteProperty(accessor, Message, message, -1);
  // Index 0 is the Retry action inserted just below, the only one this response gets.
  WriteProperty(accessor, DefaultActionIndex, int32_t(0), -1);
  const TDeverirHandle action = InsertNewObject(accessor, Actions, ChartsUIResponseType::Action, -1);
  EndAccess(accessor);
  WriteValue(action, UIResponseActionProp::Description, LocaliseText(u"Retry"_s));
  WriteValue(action, UIResponseActionProp::Command, int32_t(TUIResponseCommand::RefreshData));
  return response;
}

// With several responses about one object, the first in list order is returned.
TDeverirHandle ResponseAbout(TDeverirHandle charts, TDeverirHandle object)
{
  for (const TDeverirHandle response : ReadChildren(charts, ChartsProp::OwnedUIResponses))
    if (ReadHandle(response, UIResponseProp::ChartObj) == object)
      return response;
  return 0;
}

// If access cannot be opened, nothing is removed and the caller is not told.
void RemoveResponse(TDeverirHandle context, TDeverirHandle charts, TDeverirHandle response)
{
  if (const TDeverirHandle accessor = BeginAccess(charts, TAccessKind::ReadWrite)) {
    RemoveObject(context, accessor, ChartsProp::OwnedUIResponses, response, false);
    EndAccess(accessor);
  }
}

// Finds the owner by searching the actions of each response, since the object concerned is stored
// on the response and not on the action. Retry on a response about chart C gives RefreshData and
// C; an action outside this charts object's list gives nullopt.
std::optional<TUIResponseChoice> ChoiceOf(TDeverirHandle charts, TDeverirHandle action)
{
  if (!action)
    return std::nullopt;
  for (const TDeverirHandle response : ReadChildren(charts, ChartsProp::OwnedUIResponses))
    for (const TDeverirHandle item : ReadChildren(response, UIResponseProp::Actions))
      if (item == action)
        return TUIResponseChoice{
          // An unreadable command becomes 0, so a choice is still returned.
          TUIResponseCommand(ReadPlain<int32_t>(action, UIResponseActionProp::Command).value_or(0)),
          ReadHandle(response, UIResponseProp::ChartObj)};
  return std::nullopt;
}

} // namespace Engine
