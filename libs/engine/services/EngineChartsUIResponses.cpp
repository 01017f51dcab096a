#include "services/EngineChartsUIResponses.h"

#include "store/EngineNotifications.h"
#include "store/EngineObjectStore.h"
#include "store/EngineObjects.h"

#include <map>
#include <mutex>
#include <utility>

namespace Engine {

namespace {

struct TKnownAction {
  const void* Owner = nullptr;
  TDeverirHandle Object = 0;
  std::function<void()> Run;
  bool Replaced = false; // a newer response about the object was posted after this one
};

struct TUIResponseRegistry {
  // Held from the registration of a response or a completion to the end of its delivery, so that
  // the window hears of them in the order the registry took them: the response it shows last is
  // the one whose actions are known.
  std::mutex PostOrder;
  std::mutex Lock;
  std::map<TDeverirHandle, TKnownAction> Actions;
  // The type of the response outstanding for an object, per owner.
  std::map<std::pair<const void*, TDeverirHandle>, int32_t> Outstanding;
};

TUIResponseRegistry& UIResponseRegistry()
{
  static TUIResponseRegistry* registry = new TUIResponseRegistry;
  return *registry;
}

// Called with the registry's lock held.
void ForgetObject(TUIResponseRegistry& registry, const void* owner, TDeverirHandle object)
{
  std::erase_if(registry.Actions,
                [&](const auto& entry) { return entry.second.Owner == owner && entry.second.Object == object; });
  registry.Outstanding.erase({owner, object});
}

// Called with the registry's lock held. The user may click the bar of the response just replaced
// before the window shows the new one: its actions stay known until the object's next response.
void ReplaceObject(TUIResponseRegistry& registry, const void* owner, TDeverirHandle object)
{
  std::erase_if(registry.Actions, [&](const auto& entry) {
    return entry.second.Owner == owner && entry.second.Object == object && entry.second.Replaced;
  });
  for (auto& [handle, action] : registry.Actions)
    if (action.Owner == owner && action.Object == object)
      action.Replaced = true;
}

} // namespace

void RegisterUIResponseTypes()
{
  static std::once_flag once;
  std::call_once(once, [] {
    using enum TPropertyKind;
    using namespace UIResponseProp;
    RegisterObjectType(ChartsUIResponseType::Response, {{ResponseType, {Int32}},
                                                        {Title, {Text}},
                                                        {ChartObj, {Handle}},
                                                        {Message, {Text}},
                                                        {CheckBoxMessage, {Text}},
                                                        {CheckBoxDefault, {Bool}},
                                                        {URL, {Text}},
                                                        {DefaultActionIndex, {Int32}},
                                                        {Actions, {HandleList}}});
    RegisterObjectType(ChartsUIResponseType::Action, {{UIResponseActionProp::Description, {Text}}});
  });
}

void PostUIResponse(TDeverirHandle context, const void* owner, TDeverirHandle charts, TUIResponse response)
{
  RegisterUIResponseTypes();
  const TDeverirHandle object = CreateObject(TObjectType(ChartsUIResponseType::Response), 0);
  std::vector<TDeverirHandle> actions;
  {
    TObjectWriter writer(object);
    writer.Set(UIResponseProp::ResponseType, response.Type);
    writer.Set(UIResponseProp::Title, response.Title);
    writer.Set(UIResponseProp::ChartObj, THandleRef{response.Object});
    writer.Set(UIResponseProp::Message, response.Message);
    writer.Set(UIResponseProp::URL, response.URL);
    writer.Set(UIResponseProp::DefaultActionIndex, int32_t(-1));
    for (const TUIResponseAction& action : response.Actions) {
      const TDeverirHandle made = CreateObject(TObjectType(ChartsUIResponseType::Action), 0);
      TObjectWriter(made).Set(UIResponseActionProp::Description, action.Description);
      writer.Add(UIResponseProp::Actions, THandleRef{made});
      actions.push_back(made);
    }
  }
  auto& registry = UIResponseRegistry();
  const std::lock_guard order(registry.PostOrder);
  {
    const std::lock_guard lock(registry.Lock);
    ReplaceObject(registry, owner, response.Object);
    for (size_t i = 0; i < actions.size(); ++i)
      registry.Actions[actions[i]] = {owner, response.Object, std::move(response.Actions[i].Run), false};
    registry.Outstanding[{owner, response.Object}] = response.Type;
  }
  NotificationPostToContext(context, "ChartsUIResponseRequired", charts, reinterpret_cast<void*>(object));
  // The window has copied the response on this thread; the objects go, the actions stay known.
  for (const TDeverirHandle action : actions)
    TakeItem(action);
  TakeItem(object);
}

void CompleteUIResponse(TDeverirHandle context, const void* owner, TDeverirHandle charts, TDeverirHandle object,
                        int32_t flags)
{
  auto& registry = UIResponseRegistry();
  const std::lock_guard order(registry.PostOrder);
  {
    const std::lock_guard lock(registry.Lock);
    // An error bar is closed by the error-bar flag, anything else by the overlay flag.
    const auto it = registry.Outstanding.find({owner, object});
    const int32_t closing = it == registry.Outstanding.end()       ? 0
                            : it->second == UIResponseTypeErrorBar ? UIResponseCloseErrorBar
                                                                   : UIResponseCloseOverlay;
    if (!(flags & closing))
      return;
    ForgetObject(registry, owner, object);
  }
  TChartsUIResponseCompletedInfo info{object, 0, flags};
  NotificationPostToContext(context, "ChartsUIResponseCompleted", charts, &info);
}

bool RunUIResponseAction(const void* owner, TDeverirHandle action)
{
  std::function<void()> run;
  {
    auto& registry = UIResponseRegistry();
    const std::lock_guard lock(registry.Lock);
    const auto it = registry.Actions.find(action);
    if (it == registry.Actions.end() || it->second.Owner != owner)
      return false;
    run = it->second.Run;
  }
  if (run)
    run();
  return true;
}

void ForgetUIResponses(const void* owner)
{
  auto& registry = UIResponseRegistry();
  const std::lock_guard lock(registry.Lock);
  std::erase_if(registry.Actions, [&](const auto& entry) { return entry.second.Owner == owner; });
  std::erase_if(registry.Outstanding, [&](const auto& entry) { return entry.first.first == owner; });
}

} // namespace Engine
