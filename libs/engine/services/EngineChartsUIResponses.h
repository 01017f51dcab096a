// The charts workspace's requests for the user's attention: a UI-response object (type 155) with
// its actions (type 156), posted as "ChartsUIResponseRequired" to the workspace window, and the
// "ChartsUIResponseCompleted" that takes it away again. The objects live only while the post is
// delivered (the window copies what it needs on the posting thread); the actions stay known by
// their handles until the object's response is completed, the object gets a second newer
// response (a bar just replaced may still be clicked) or the form service forgets its responses. A response belongs to an owner, the form service that posts it, and
// only that owner runs its actions.
//
// Threads: every function may be called from any thread. Posts and completions are delivered one
// at a time, in the order they were registered; their observers must not post or complete
// responses themselves. No lock is held while an action runs.
#pragma once

#include "PropertyNumbers.h"
#include "DeverirAbi.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <vector>

namespace Engine {

namespace ChartsUIResponseType {
inline constexpr int32_t Response = 155;
inline constexpr int32_t Action = 156;
} // namespace ChartsUIResponseType

namespace UIResponseProp {
#define DEVERIR_PROPERTY_TABLE "properties/charts/UIResponse.tbl"
#include "PropertyConstants.inc"
} // namespace UIResponseProp

namespace UIResponseActionProp {
#define DEVERIR_PROPERTY_TABLE "properties/charts/UIResponseAction.tbl"
#include "PropertyConstants.inc"
} // namespace UIResponseActionProp

// The response types this engine posts: an error with remedies, shown in the error bar of the
// object's designer.
inline constexpr int32_t UIResponseTypeErrorBar = 9;
// uiResponseControlTypeFlags of "ChartsUIResponseCompleted".
inline constexpr int32_t UIResponseCloseOverlay = 1;
inline constexpr int32_t UIResponseCloseErrorBar = 2;

// The user information of "ChartsUIResponseCompleted".
struct TChartsUIResponseCompletedInfo {
  TDeverirHandle Object = 0;
  int32_t Reserved = 0;
  int32_t ControlTypeFlags = 0;
};
static_assert(sizeof(TChartsUIResponseCompletedInfo) == 16 &&
              offsetof(TChartsUIResponseCompletedInfo, ControlTypeFlags) == 12);

// Registers the response and action object types (once).
void RegisterUIResponseTypes();

struct TUIResponseAction {
  QString Description; // the caption of its button
  std::function<void()> Run;
};

struct TUIResponse {
  int32_t Type = UIResponseTypeErrorBar;
  TDeverirHandle Object = 0; // the data source, chart or dashboard concerned
  QString Title;
  QString Message;
  QString URL;
  std::vector<TUIResponseAction> Actions;
};

// Posts the response with subject charts (the workspace's charts object) to every center of the
// context. The actions of the object's response before the last one are forgotten first.
void PostUIResponse(TDeverirHandle context, const void* owner, TDeverirHandle charts, TUIResponse response);
// Posts "ChartsUIResponseCompleted" for the object with the flags, only when a response for it is
// still outstanding and the flags close its kind (UIResponseCloseErrorBar an error bar,
// UIResponseCloseOverlay any other); its actions are forgotten.
void CompleteUIResponse(TDeverirHandle context, const void* owner, TDeverirHandle charts, TDeverirHandle object,
                        int32_t flags);
// Runs the action of the owner's response on the calling thread; false for an action it does
// not know.
bool RunUIResponseAction(const void* owner, TDeverirHandle action);
// Forgets every response of the owner (when it closes).
void ForgetUIResponses(const void* owner);

} // namespace Engine
