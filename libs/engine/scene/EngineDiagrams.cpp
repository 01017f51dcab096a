/*
 * Keeps contexts, controls and diagrams in one locked registry and turns changes to them into
 * messages for the program's callbacks. Readers get a copy of a state, and changes run as a
 * function under the lock. Controls point to a context and a diagram by handle, so freeing or
 * removing one clears the handles that name it. Functions that notify gather the control handles
 * under the lock, release it, then send, because sending looks up the control's state under the
 * same lock. Between begin and end of an update, the repaints chosen by ControlsToRepaint are held
 * back.
 */
#include "scene/EngineDiagrams.h"

#include "store/EngineCallbacks.h"
#include "scene/EngineChartsRightClick.h"
#include "scene/EngineViews.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

namespace Engine {

namespace {

// Lock guards the three maps and the font pair. It is not recursive: code that holds it must not
// call FindState, Update, Create or anything built on them, or the thread deadlocks.
struct TViewRegistry {
  std::mutex Lock;
  std::map<TDeverirHandle, TViewContextState> Contexts;
  std::map<TDeverirHandle, TViewControlState> Controls;
  std::map<TDeverirHandle, TViewDiagramState> Diagrams;
  QString FontFamily;
  int32_t FontPointSize = 0;
};

TViewRegistry& ViewRegistry()
{
  static TViewRegistry registry;
  return registry;
}

// One counter serves all three maps, so a handle found in one is never a key in another. It starts
// at 1 because 0 stands for "none" throughout.
std::atomic<TDeverirHandle> NextViewHandle{1};

// The copy is made while the lock is held, so the caller can read it freely afterwards; it does
// not follow later changes. An unknown handle gives nullopt.
template <typename TState>
std::optional<TState> FindState(std::map<TDeverirHandle, TState>& map, TDeverirHandle handle)
{
  std::lock_guard lock(ViewRegistry().Lock);
  const auto at = map.find(handle);
  return at == map.end() ? std::nullopt : std::optional<TState>(at->second);
}

// Runs change on the stored state itself, with the lock held. change must therefore stay short and
// must not send messages or read the registry.
template <typename TState>
bool Update(std::map<TDeverirHandle, TState>& map, TDeverirHandle handle, const std::function<void(TState&)>& change)
{
  std::lock_guard lock(ViewRegistry().Lock);
  const auto at = map.find(handle);
  if (at == map.end())
    return false;
  change(at->second);
  return true;
}

template <typename TState>
TDeverirHandle Create(std::map<TDeverirHandle, TState>& map, TState state)
{
  const TDeverirHandle handle = NextViewHandle++;
  std::lock_guard lock(ViewRegistry().Lock);
  map.emplace(handle, std::move(state));
  return handle;
}

} // namespace

bool IsViewMainThread()
{
  if (const TVFRequestCallback callback = ViewRequestCallback()) {
    // Starts at 0, so a callback that leaves the answer untouched counts as "not the main thread".
    uint8_t isMain = 0;
    callback("vfAssertIsMainThread", &isMain);
    return isMain != 0;
  }
  const auto* application = QCoreApplication::instance();
  // Without a Qt application there is no thread to compare with, and the caller is taken to be on
  // the main thread.
  return !application || application->thread() == QThread::currentThread();
}

QString LocalizeViewText(const QString& text)
{
  const TVFRequestCallback callback = ViewRequestCallback();
  if (!callback)
    return text;
  // Held in a local because the request only points to these bytes, which must live until the
  // callback returns.
  const QByteArray source = text.toUtf8();
  TVFLocalizeRequest request{source.constData(), {}};
  callback("vfLocalizeString", &request);
  // Ends the text even if the answer filled the whole buffer. A buffer still empty means there is
  // no translation, and the source text is returned.
  request.buffer[VF_LOCALIZE_BUFFER_CAPACITY - 1] = '\0';
  return request.buffer[0] ? QString::fromUtf8(request.buffer) : text;
}

namespace {

bool Call(const TViewCallback& callback, TVFMessage message, uint64_t wParam, int64_t lParam)
{
  if (!callback.Callback)
    return false;
  callback.Callback(callback.User, message, wParam, lParam);
  return true;
}

// The caller holds the registry's lock, as context is a reference into the map or a copy of its
// own. An update of the whole context covers each of its diagrams.
bool IsUpdatingLocked(const TViewContextState& context, TDeverirHandle diagram)
{
  return context.Updating > 0 || context.UpdatingDiagrams.count(diagram) > 0;
}

// The controls that show diagram and may repaint now; diagram 0 stands for every diagram of
// the context.
std::vector<TDeverirHandle> ControlsToRepaint(TDeverirHandle context, TDeverirHandle diagram)
{
  std::lock_guard lock(ViewRegistry().Lock);
  std::vector<TDeverirHandle> controls;
  for (const auto& [handle, control] : ViewRegistry().Controls) {
    if (control.Diagram == 0 || (diagram != 0 && control.Diagram != diagram))
      continue;
    // Context 0 matches controls of every context.
    if (context != 0 && control.Context != context)
      continue;
    // A control without a context has no update to wait for, so it passes.
    const auto owner = ViewRegistry().Contexts.find(control.Context);
    if (owner != ViewRegistry().Contexts.end() && IsUpdatingLocked(owner->second, control.Diagram))
      continue;
    controls.push_back(handle);
  }
  return controls;
}

// Call without the lock. Each handle is looked up again when its turn comes, so a control freed by
// an earlier callback in the loop is skipped.
void RepaintControls(const std::vector<TDeverirHandle>& controls)
{
  for (const TDeverirHandle control : controls)
    SendControlMessage(control, vfMessageNotifyRepaint, 0, 0);
}

} // namespace

TDeverirHandle VfContextCreate() { return Create(ViewRegistry().Contexts, TViewContextState{}); }

// Controls and diagrams outlive their context: they are only detached, and a diagram keeps its
// scene. The controls are not asked to repaint.
void VfContextFree(TDeverirHandle context)
{
  std::lock_guard lock(ViewRegistry().Lock);
  if (ViewRegistry().Contexts.erase(context) == 0)
    return;
  for (auto& [handle, control] : ViewRegistry().Controls) {
    if (control.Context == context) {
      control.Context = 0;
      control.Diagram = 0;
      control.HoveredMark = -1;
    }
  }
  for (auto& [handle, diagram] : ViewRegistry().Diagrams) {
    if (diagram.Context == context)
      diagram.Context = 0;
  }
}

std::optional<TViewContextState> ViewContextState(TDeverirHandle context)
{
  return FindState(ViewRegistry().Contexts, context);
}

bool UpdateViewContext(TDeverirHandle context, const std::function<void(TViewContextState&)>& change)
{
  return Update(ViewRegistry().Contexts, context, change);
}

TDeverirHandle CreateViewControl(TViewControlKind kind)
{
  TViewControlState state;
  state.Kind = kind;
  return Create(ViewRegistry().Controls, std::move(state));
}

void FreeViewControl(TDeverirHandle control)
{
  // Carried out of the locked block so that the menu is freed after the lock is released.
  TDeverirHandle menu = 0;
  {
    std::lock_guard lock(ViewRegistry().Lock);
    if (const auto it = ViewRegistry().Controls.find(control); it != ViewRegistry().Controls.end())
      menu = it->second.MenuContext;
    ViewRegistry().Controls.erase(control);
    for (auto& [handle, context] : ViewRegistry().Contexts) {
      if (context.LastPrinter == control)
        context.LastPrinter = 0;
    }
  }
  FreeRightClickMenu(menu);
}

std::optional<TViewControlState> ViewControlState(TDeverirHandle control)
{
  return FindState(ViewRegistry().Controls, control);
}

bool UpdateViewControl(TDeverirHandle control, const std::function<void(TViewControlState&)>& change)
{
  return Update(ViewRegistry().Controls, control, change);
}

TDeverirHandle VfDiagramCreate() { return Create(ViewRegistry().Diagrams, TViewDiagramState{}); }

void VfDiagramFree(TDeverirHandle diagram)
{
  // Gathered here because ControlsToRepaint passes over controls whose Diagram is 0, which these
  // now are. They repaint even during an update, so the freed chart does not stay on view.
  std::vector<TDeverirHandle> cleared;
  {
    std::lock_guard lock(ViewRegistry().Lock);
    if (ViewRegistry().Diagrams.erase(diagram) == 0)
      return;
    for (auto& [handle, control] : ViewRegistry().Controls) {
      if (control.Diagram == diagram) {
        control.Diagram = 0;
        control.HoveredMark = -1;
        cleared.push_back(handle);
      }
    }
  }
  RepaintControls(cleared);
}

std::optional<TViewDiagramState> ViewDiagramState(TDeverirHandle diagram)
{
  return FindState(ViewRegistry().Diagrams, diagram);
}

bool UpdateViewDiagram(TDeverirHandle diagram, const std::function<void(TViewDiagramState&)>& change)
{
  return Update(ViewRegistry().Diagrams, diagram, change);
}

void VfContextAddControl(TDeverirHandle context, TDeverirHandle control)
{
  std::lock_guard lock(ViewRegistry().Lock);
  const auto owner = ViewRegistry().Contexts.find(context);
  const auto member = ViewRegistry().Controls.find(control);
  if (owner == ViewRegistry().Contexts.end() || member == ViewRegistry().Controls.end())
    return;
  // A control shows only diagrams of its own context, so a move drops the one it showed. Adding it
  // again to the same context keeps it.
  if (member->second.Context != context) {
    member->second.Context = context;
    member->second.Diagram = 0;
  }
  if (member->second.Kind == TViewControlKind::Printer)
    owner->second.LastPrinter = control;
}

void VfContextRemoveControl(TDeverirHandle context, TDeverirHandle control)
{
  std::lock_guard lock(ViewRegistry().Lock);
  const auto member = ViewRegistry().Controls.find(control);
  // A control in no context has Context 0, which would equal a context argument of 0; the last
  // test refuses that case.
  if (member == ViewRegistry().Controls.end() || member->second.Context != context || context == 0)
    return;
  member->second.Context = 0;
  member->second.Diagram = 0;
  member->second.HoveredMark = -1;
  const auto owner = ViewRegistry().Contexts.find(context);
  if (owner != ViewRegistry().Contexts.end() && owner->second.LastPrinter == control)
    owner->second.LastPrinter = 0;
}

void VfContextAddDiagram(TDeverirHandle context, TDeverirHandle diagram)
{
  std::lock_guard lock(ViewRegistry().Lock);
  const auto member = ViewRegistry().Diagrams.find(diagram);
  if (member != ViewRegistry().Diagrams.end() && ViewRegistry().Contexts.count(context) > 0)
    member->second.Context = context;
}

void VfContextRemoveDiagram(TDeverirHandle context, TDeverirHandle diagram)
{
  std::vector<TDeverirHandle> cleared;
  {
    std::lock_guard lock(ViewRegistry().Lock);
    const auto member = ViewRegistry().Diagrams.find(diagram);
    if (member == ViewRegistry().Diagrams.end() || member->second.Context != context || context == 0)
      return;
    member->second.Context = 0;
    for (auto& [handle, control] : ViewRegistry().Controls) {
      if (control.Context == context && control.Diagram == diagram) {
        control.Diagram = 0;
        control.HoveredMark = -1;
        cleared.push_back(handle);
      }
    }
  }
  RepaintControls(cleared);
}

void VfContextSetActiveDiagram(TDeverirHandle context, TDeverirHandle control, TDeverirHandle diagram)
{
  bool changed = false;
  {
    std::lock_guard lock(ViewRegistry().Lock);
    const auto member = ViewRegistry().Controls.find(control);
    if (member == ViewRegistry().Controls.end() || member->second.Context != context || context == 0)
      return;
    // Diagram 0 skips the membership check, as it only clears the control.
    if (diagram != 0) {
      const auto shown = ViewRegistry().Diagrams.find(diagram);
      if (shown == ViewRegistry().Diagrams.end() || shown->second.Context != context)
        return;
    }
    changed = member->second.Diagram != diagram;
    member->second.Diagram = diagram;
    // The index counts marks of the scene shown until now, so it is reset.
    member->second.HoveredMark = -1;
  }
  if (!changed)
    return;
  FitPageView(control);
  SendContextMessage(context, vfMessageNotifyActiveDiagramChanged, control, 0);
  // Sent directly rather than through ControlsToRepaint, so a running update does not hold this
  // repaint back.
  SendControlMessage(control, vfMessageNotifyRepaint, 0, 0);
}

// Begins nest: the context counts them, and a diagram gets one entry in the multiset for each
// begin.
void VfContextBeginUpdateDiagram(TDeverirHandle context, TDeverirHandle diagram)
{
  UpdateViewContext(context, [diagram](TViewContextState& state) {
    if (diagram == 0)
      ++state.Updating;
    else
      state.UpdatingDiagrams.insert(diagram);
  });
}

void VfContextEndUpdateDiagram(TDeverirHandle context, TDeverirHandle diagram)
{
  bool ended = false;
  UpdateViewContext(context, [diagram, &ended](TViewContextState& state) {
    // The test for more than 0 keeps a surplus end from taking the counter below zero, which would
    // spoil the next begin.
    if (diagram == 0 && state.Updating > 0) {
      ended = --state.Updating == 0;
    } else if (diagram != 0) {
      const auto at = state.UpdatingDiagrams.find(diagram);
      if (at != state.UpdatingDiagrams.end()) {
        // Erasing by iterator removes one entry; erasing by key would remove them all. Diagram 7
        // begun twice has two entries: the first end leaves one and ended stays false, the second
        // leaves none and the repaint follows.
        state.UpdatingDiagrams.erase(at);
        ended = state.UpdatingDiagrams.count(diagram) == 0;
      }
    }
  });
  // Runs after UpdateViewContext has released the lock, which ControlsToRepaint takes itself. If
  // the other kind of update is still open, that function leaves the controls concerned out.
  if (ended)
    RepaintControls(ControlsToRepaint(context, diagram));
}

// For diagram 0 only an update of the whole context counts, not those of single diagrams. An
// unknown context is not updating.
bool IsViewUpdating(TDeverirHandle context, TDeverirHandle diagram)
{
  const auto state = ViewContextState(context);
  return state && (diagram == 0 ? state->Updating > 0 : IsUpdatingLocked(*state, diagram));
}

void SendRightClickMenu(TDeverirHandle control, const TVFEvent& event, int32_t contextType, void* clientContext)
{
  // Lives on this stack frame, as event does in the caller's hands, so the receiver may use the
  // pointer only during the call.
  TVFDiagramRightClickParam param{};
  param.clientContextType = contextType;
  param.clientContext = clientContext;
  param.sourceTriggerEvent = const_cast<TVFEvent*>(&event);
  param.popupPoint = TVFControlPoint{};
  param.popupPoint.x = event.x;
  param.popupPoint.y = event.y;
  SendControlMessage(control, vfMessageNotifyRightClickMenu, reinterpret_cast<uint64_t>(&param), 0);
}

bool SendControlMessage(TDeverirHandle control, TVFMessage message, uint64_t wParam, int64_t lParam)
{
  // Works on a copy of the state, so the callback runs unlocked and may itself call into the
  // registry.
  const auto state = ViewControlState(control);
  return state && Call(state->Callback, message, wParam, lParam);
}

bool SendContextMessage(TDeverirHandle context, TVFMessage message, uint64_t wParam, int64_t lParam)
{
  const auto state = ViewContextState(context);
  return state && Call(state->Callback, message, wParam, lParam);
}

std::vector<TDeverirHandle> ControlsShowingDiagram(TDeverirHandle diagram)
{
  std::lock_guard lock(ViewRegistry().Lock);
  std::vector<TDeverirHandle> controls;
  for (const auto& [handle, control] : ViewRegistry().Controls)
    if (diagram != 0 && control.Diagram == diagram)
      controls.push_back(handle);
  return controls;
}

// On another thread only the handle is captured; the controls are looked up once the main thread
// runs the request, so changes made meanwhile count.
void RepaintDiagram(TDeverirHandle diagram)
{
  if (IsViewMainThread())
    RepaintControls(ControlsToRepaint(0, diagram));
  else
    RunInMainThread([diagram] { RepaintControls(ControlsToRepaint(0, diagram)); }, false);
}

void RepaintContext(TDeverirHandle context)
{
  // ControlsToRepaint would take 0 as every context.
  if (context == 0)
    return;
  if (IsViewMainThread())
    RepaintControls(ControlsToRepaint(context, 0));
  else
    RunInMainThread([context] { RepaintControls(ControlsToRepaint(context, 0)); }, false);
}

bool SetDiagramScene(TDeverirHandle diagram, const TChartScene& scene)
{
  // The copy is made before the registry's lock is taken.
  auto shared = std::make_shared<const TChartScene>(scene);
  // Only the pointer changes under the lock. A reader that copied the state earlier keeps the
  // former scene alive until it is done with it.
  if (!UpdateViewDiagram(diagram, [&shared](TViewDiagramState& state) { state.Scene = std::move(shared); }))
    return false;
  RepaintDiagram(diagram);
  return true;
}

QByteArray DiagramSceneJson(TDeverirHandle diagram)
{
  const auto state = ViewDiagramState(diagram);
  return state && state->Scene ? SceneToJson(*state->Scene) : QByteArray();
}

// Family and size change under one lock, so ViewDefaultFont never returns the family of one call
// with the size of another.
void SetViewDefaultFont(const QString& family, int32_t pointSize)
{
  std::lock_guard lock(ViewRegistry().Lock);
  ViewRegistry().FontFamily = family;
  ViewRegistry().FontPointSize = pointSize;
}

std::pair<QString, int32_t> ViewDefaultFont()
{
  std::lock_guard lock(ViewRegistry().Lock);
  return {ViewRegistry().FontFamily, ViewRegistry().FontPointSize};
}

} // namespace Engine
