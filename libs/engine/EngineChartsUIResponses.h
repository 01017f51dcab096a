// The questions and error reports that a charts-workspace service puts to the user (UI
// responses): objects of their own kept under the charts object, each naming the charts object
// it is about, its text and the actions the user may choose. The service posts
// "ChartsUIResponseRequired" (subject the charts object, the response's handle as the pointer
// value) when it makes one and "ChartsUIResponseCompleted" (subject the charts object, user
// information TChartsUIResponseCompletedInfo) when the matter is settled.
//
// Threads: every function may be called from any thread; each takes the object brackets it
// needs and holds no lock of the caller's.
#pragma once

#include "DeverirAbi.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace Engine {

namespace ChartsUIResponseType {
inline constexpr int32_t Response = 155;
inline constexpr int32_t Action = 156;
} // namespace ChartsUIResponseType

// Response types: how the program shows a response.
inline constexpr int32_t UIResponseErrorBar = 9;

namespace UIResponseProp {
inline constexpr int32_t ResponseType = 0, Title = 1, ChartObj = 2, Message = 3, CheckBoxMessage = 4,
                         CheckBoxDefault = 5, URL = 6, DefaultActionIndex = 7, Actions = 8;
} // namespace UIResponseProp

namespace UIResponseActionProp {
inline constexpr int32_t Description = 0;
inline constexpr int32_t Command = 1000; // TUIResponseCommand, read by the engine only
} // namespace UIResponseActionProp

enum class TUIResponseCommand : int32_t { None = 0, RefreshData = 1 };

// Flags of a completed response: what the program takes away.
inline constexpr int32_t UIResponseCloseOverlay = 1;
inline constexpr int32_t UIResponseCloseErrorBar = 2;

struct TChartsUIResponseCompletedInfo {
  TDeverirHandle Object = 0;
  int32_t Reserved = 0;
  int32_t ControlTypeFlags = 0;
};
static_assert(sizeof(TChartsUIResponseCompletedInfo) == 16 &&
              offsetof(TChartsUIResponseCompletedInfo, ControlTypeFlags) == 12);

void RegisterUIResponseTypes();

// A new error-bar response about object under the charts object, with one action that reads the
// object's data again ("Retry"); its handle.
TDeverirHandle AddErrorBarResponse(TDeverirHandle charts, TDeverirHandle object, const QString& message);
// The responses under the charts object about object; nil when there is none.
TDeverirHandle ResponseAbout(TDeverirHandle charts, TDeverirHandle object);
void RemoveResponse(TDeverirHandle context, TDeverirHandle charts, TDeverirHandle response);

// What choosing an action asks for: the command and the object of its response. Nothing for a
// handle that is no action of a response under the charts object.
struct TUIResponseChoice {
  TUIResponseCommand Command = TUIResponseCommand::None;
  TDeverirHandle Object = 0;
};
std::optional<TUIResponseChoice> ChoiceOf(TDeverirHandle charts, TDeverirHandle action);

} // namespace Engine
