// The view library's state: its contexts, controls (views and printers) and diagrams, each a
// handle of one registry whose ids are never reused, so a handle of one kind is refused where
// another is asked for.
//
// A diagram holds the scene of a chart (EngineChartScene.h); SetDiagramScene replaces it and
// asks every control that shows the diagram to repaint. Object callbacks are always called with
// no lock of this registry held, on the main thread (the program's callbacks touch widgets).
#pragma once

#include "scene/EngineChartScene.h"
#include "qdrawing.h"
#include "vf_engine.h"

#include <QPoint>
#include <QPointF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <set>

namespace Engine {

enum class TViewControlKind { View, Printer };

struct TViewCallback {
  void* User = nullptr;
  TVFObjectCallback Callback = nullptr;
};

// The message of a defaults request (qdrawing.tbl), and the kinds the drawing side asks: the
// texts' colour, the texts' font, the larger font of titles, and the colours of the bars and of
// the spotlighted bar.
constexpr int32_t QDPMessageObtainDefaults = 0;
constexpr uint64_t QDPDefaultsTextColour = 0;
constexpr uint64_t QDPDefaultsTextFont = 1;
constexpr uint64_t QDPDefaultsTitleFont = 3;
constexpr uint64_t QDPDefaultsBarColour = 4;
constexpr uint64_t QDPDefaultsSpotlightColour = 5;
// The colour indexes of a profiling diagram's bars and of its spotlighted bar.
constexpr int32_t QDPBarColourIndex = 0;
constexpr int32_t QDPSpotlightColourIndex = 1;

// Where a context asks its program for drawing defaults (the profiling contexts' callback).
struct TContextDefaultsCallback {
  void* User = nullptr;
  TQDPContextCallback Ask = nullptr;
};

struct TViewContextState {
  TViewCallback Callback;
  // Set: the context's diagrams draw their texts in the colour and fonts the program answers.
  TContextDefaultsCallback Defaults;
  // Updating: the whole context, or single diagrams.
  int Updating = 0;
  std::multiset<TDeverirHandle> UpdatingDiagrams;
  // The printer control that joined last: the one the program made for a print request.
  TDeverirHandle LastPrinter = 0;
  // How much larger than the painter's own size the context's charts draw their texts and marks
  // (the data editor's grid zoom for its profiling diagrams); the controls' room stays theirs.
  double ContentZoom = 1;
};

struct TViewControlState {
  TViewControlKind Kind = TViewControlKind::View;
  TDeverirHandle Context = 0;
  TDeverirHandle Diagram = 0;
  TViewCallback Callback;
  double ScalingFactor = 1;
  double ZoomRatio = 1;
  // Zoomed in, the part of the diagram shown: its offset from the diagram's top left, in
  // control pixels; and, while the left button drags the diagram, where the drag began.
  QPointF Scroll;
  std::optional<QPoint> PanFrom;
  QPointF PanScroll;
  bool HasContextMenu = false;
  std::set<int32_t> UseCases;
  bool ExternalDrag = false;
  QPoint ExternalDragPoint;
  // The mark under the mouse (-1: none) and the cursor kind last announced.
  int HoveredMark = -1;
  // On a dashboard page: the chart object whose mark HoveredMark is (nil: none).
  TDeverirHandle HoveredObject = 0;
  int32_t Cursor = vfCursorDefault;
  // The whole title told while the mouse is on a title cut short (empty: none).
  QString TitleHint;
  // The theme of the last paint: a menu offers the colours the marks were drawn in (only paints
  // carry the theme).
  bool PaintedDark = false;
  // The menu context of the last right click (EngineChartsRightClick.h), owned: it lives until
  // the next right click or the control's end, as the program reads it after the click.
  TDeverirHandle MenuContext = 0;
  // A control chart's values scrolled off the top of its list (the scene's ListTop as shown),
  // and whether the left button drags its scroll bar's thumb.
  int32_t ListTop = 0;
  bool ListDrag = false;
};

struct TViewDiagramState {
  TDeverirHandle Context = 0;
  std::set<int32_t> Modes;
  // Shared, so that reading the state for a paint or a mouse move copies no marks.
  std::shared_ptr<const TChartScene> Scene;
  // What a click on a value of a filter control (an option mark, by its category) does; none
  // where the diagram's owner keeps no ticks. Called on the main thread with no lock held.
  std::function<void(const QString& category)> TickOption;
};

// Contexts, controls and diagrams are made and freed through the library's entries
// (vf_contextCreate, vf_viewCreate, vf_diagramCreate, ...).
std::optional<TViewContextState> ViewContextState(TDeverirHandle context);
// Runs change on the context's state under the registry's lock; false for an unknown handle.
bool UpdateViewContext(TDeverirHandle context, const std::function<void(TViewContextState&)>& change);

TDeverirHandle CreateViewControl(TViewControlKind kind);
void FreeViewControl(TDeverirHandle control);
std::optional<TViewControlState> ViewControlState(TDeverirHandle control);
bool UpdateViewControl(TDeverirHandle control, const std::function<void(TViewControlState&)>& change);

std::optional<TViewDiagramState> ViewDiagramState(TDeverirHandle diagram);
bool UpdateViewDiagram(TDeverirHandle diagram, const std::function<void(TViewDiagramState&)>& change);

// Membership (vf_contextAddControl, vf_contextAddDiagram and their removals): a control or
// diagram belongs to at most one context; joining another leaves the first. Removing a control or
// diagram from a context it is not in changes nothing.
// The active diagram (vf_contextSetActiveDiagram): the control shows it (0: none); both must
// belong to the context. The context hears of a change (vfMessageNotifyActiveDiagramChanged) and
// the control repaints.
// Updates (vf_contextBeginUpdateDiagram, vf_contextEndUpdateDiagram) of the context (diagram 0)
// or of one diagram: at the end of the last one, the controls concerned repaint once.
bool IsViewUpdating(TDeverirHandle context, TDeverirHandle diagram);

// Asks the program, as the library does ("vfAssertIsMainThread"), whether this is its main
// thread; before the program registered its request callback, Qt's main thread is asked.
bool IsViewMainThread();

// The program's translation of a text the library shows ("vfLocalizeString"); the text itself
// when the program has none.
QString LocalizeViewText(const QString& text);

// Calls the object callback of a control or context, on the calling thread, with no lock held.
// False when the handle has no callback.
bool SendControlMessage(TDeverirHandle control, TVFMessage message, uint64_t wParam, int64_t lParam);
bool SendContextMessage(TDeverirHandle context, TVFMessage message, uint64_t wParam, int64_t lParam);
// Offers the program a right-click menu at the event's point (vfMessageNotifyRightClickMenu): the
// client context and its type, as the kind of diagram defines them.
void SendRightClickMenu(TDeverirHandle control, const TVFEvent& event, int32_t contextType, void* clientContext);
// The controls that show the diagram now.
std::vector<TDeverirHandle> ControlsShowingDiagram(TDeverirHandle diagram);
// Asks every control that shows diagram to repaint (vfMessageNotifyRepaint), unless its context
// or the diagram is being updated. From a thread other than the main thread the request is
// handed to the main thread.
void RepaintDiagram(TDeverirHandle diagram);
// Asks every control of the context that shows a diagram to repaint, as RepaintDiagram does.
void RepaintContext(TDeverirHandle context);

// Attaches a chart's scene to a diagram, or replaces the one it has, and repaints the controls
// that show it. The charts engine calls it when a chart's data arrives. Any thread. False for an
// unknown diagram.
bool SetDiagramScene(TDeverirHandle diagram, const TChartScene& scene);
// The diagram's display list as JSON (SceneToJson); empty when it has no scene.
QByteArray DiagramSceneJson(TDeverirHandle diagram);
// The scene a control draws and hit-tests: its diagram's, in the fonts its context's program
// answers; none without a diagram or scene.
std::shared_ptr<const TChartScene> ControlShownScene(TDeverirHandle control);

// The font the library draws its texts with (vf_setDefaultFont); empty family: the platform's.
void SetViewDefaultFont(const QString& family, int32_t pointSize);
std::pair<QString, int32_t> ViewDefaultFont();

} // namespace Engine
