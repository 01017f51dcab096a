// The view library: contexts, controls (views and printers) and diagrams over the engine's
// registry, drawing each diagram's chart scene with QPainter into the program's views, printer
// pages, images and SVG documents. Called on the main thread only.
#include "scene/EngineChartsRightClick.h"
#include "scene/EngineDashboard.h"
#include "scene/EngineDiagramOutput.h"
#include "scene/EngineDiagramPainter.h"
#include "scene/EngineDiagrams.h"
#include "scene/EnginePipelineDiagram.h"
#include "scene/EngineProfilingObjects.h"
#include "scene/EngineViews.h"
#include "vf_engine.h"

#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <utility>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

std::atomic<TVFRequestCallback> RequestCallback{nullptr};

constexpr double MinimumZoom = 0.1;
constexpr double MaximumZoom = 8;
constexpr double ZoomStep = 1.25;
// Pixels a zoomed diagram scrolls per wheel notch.
constexpr double WheelScrollStep = 48;
// The client context of the library's one input request: the zoom percentage.
int ZoomInputTag = 0;

bool IsControl(TDeverirHandle control, TViewControlKind kind)
{
  const auto state = ViewControlState(control);
  return state && state->Kind == kind;
}

TVFControlSize ControlSize(TDeverirHandle control)
{
  TVFControlSize size;
  SendControlMessage(control, vfMessageGetControlSize, reinterpret_cast<uint64_t>(&size), 0);
  return size;
}

QSizeF ControlSizeF(TDeverirHandle control)
{
  const TVFControlSize size = ControlSize(control);
  return QSizeF(size.width, size.height);
}

// The size of the dashboard page the control shows for design, in the page's units; nothing for
// a page preview, the presentation's control and any other diagram, which fill the control.
std::optional<QSizeF> DesignedPageSize(TDeverirHandle control, const TViewControlState& state)
{
  if (state.UseCases.contains(DVPagePreviewUseCase) || state.UseCases.contains(DVPresentationUseCase))
    return std::nullopt;
  const auto page = DVPageState(state.Diagram);
  const auto dashboard = page ? DVDashboardState(page->Dashboard) : std::nullopt;
  if (!dashboard || dashboard->PresentControl == control || page->Size.isEmpty())
    return std::nullopt;
  return QSizeF(page->Size);
}

// What the control lays out at zoom 1: a page being designed at its own size (one page unit a
// logical pixel); a pipeline diagram as high as the control and as long as its nodes are at that
// height (never drawn larger than their own size), so that a narrow control scrolls sideways
// rather than drawing the nodes small; any other diagram filling the control.
QSizeF UnzoomedSize(TDeverirHandle control, const TViewControlState& state)
{
  if (const std::optional<QSizeF> page = DesignedPageSize(control, state))
    return *page;
  const QSizeF room = ControlSizeF(control);
  const std::optional<QSizeF> pipeline = PipelineDiagramSize(state.Diagram);
  if (!pipeline || pipeline->isEmpty())
    return room;
  const double scale = std::min(1.0, room.height() / pipeline->height());
  return QSizeF(std::max(room.width(), pipeline->width() * scale), room.height());
}

// The diagram grows or shrinks with the zoom from its top left; where it is larger than the
// control, the scroll offset says which part of it the control shows.
QRectF DiagramArea(TDeverirHandle control, const TViewControlState& state)
{
  return QRectF(-state.Scroll, UnzoomedSize(control, state) * state.ZoomRatio);
}

// A chart's scene as the control draws it: the area in the scene's units and the factor they
// are drawn at, the content zoom of the control's context (1 for most).
struct TSceneArea {
  QRectF Area;
  double Zoom = 1;
  QPointF ToScene(const QPointF& at) const { return at / Zoom; }
  QRectF ToControl(const QRectF& rect) const { return QRectF(rect.topLeft() * Zoom, rect.size() * Zoom); }
};

TSceneArea SceneArea(TDeverirHandle control, const TViewControlState& state)
{
  const auto context = ViewContextState(state.Context);
  const double zoom = context ? context->ContentZoom : 1;
  const QRectF area = DiagramArea(control, state);
  return {QRectF(area.topLeft() / zoom, area.size() / zoom), zoom};
}

QPointF ClampScroll(const QPointF& scroll, const QSizeF& content, const QSizeF& shown)
{
  const QSizeF room = content - shown;
  return QPointF(std::clamp(scroll.x(), 0.0, std::max(0.0, room.width())),
                 std::clamp(scroll.y(), 0.0, std::max(0.0, room.height())));
}

// Shows another part of a zoomed diagram; false when nothing moved.
bool ScrollTo(TDeverirHandle control, const QPointF& scroll)
{
  const auto before = ViewControlState(control);
  if (!before)
    return false;
  const QSizeF size = ControlSizeF(control);
  const QSizeF unzoomed = UnzoomedSize(control, *before);
  bool moved = false;
  UpdateViewControl(control, [&](TViewControlState& state) {
    const QPointF clamped = ClampScroll(scroll, unzoomed * state.ZoomRatio, size);
    moved = clamped != state.Scroll;
    state.Scroll = clamped;
  });
  if (moved)
    SendControlMessage(control, vfMessageNotifyRepaint, 0, 0);
  return moved;
}

// The program's answer to a defaults request of the context; nothing when it has no callback.
std::optional<QColor> AskedColour(const TContextDefaultsCallback& defaults, uint64_t kind)
{
  if (!defaults.Ask)
    return std::nullopt;
  TQDPColorRecord record{-1, -1, -1, 0, 1.0};
  defaults.Ask(defaults.User, QDPMessageObtainDefaults, kind, reinterpret_cast<int64_t>(&record));
  if (record.Red < 0 || record.Green < 0 || record.Blue < 0)
    return std::nullopt;
  QColor colour(std::clamp(record.Red, 0, 255), std::clamp(record.Green, 0, 255), std::clamp(record.Blue, 0, 255));
  colour.setAlphaF(float(std::clamp(record.Alpha, 0.0, 1.0)));
  return colour;
}

std::optional<QFont> AskedFont(const TContextDefaultsCallback& defaults, uint64_t kind)
{
  if (!defaults.Ask)
    return std::nullopt;
  // The name is the program's and valid only while the callback runs: it is copied at once.
  TQDPFontRecord record{nullptr, 0, 0, 0};
  QFont font;
  defaults.Ask(defaults.User, QDPMessageObtainDefaults, kind, reinterpret_cast<int64_t>(&record));
  if (!record.Name || !*record.Name || record.Size <= 0)
    return std::nullopt;
  font.setFamily(QString::fromUtf8(record.Name));
  // The drawing side measures fonts as the program measures a text's height: in pixels at 96
  // dots per inch (a 9-point font answers 12), not in points.
  font.setPointSizeF(record.Size * 72.0 / 96.0);
  font.setBold(record.Bold != 0);
  font.setItalic(record.Italic != 0);
  return font;
}

TContextDefaultsCallback DefaultsOf(TDeverirHandle context)
{
  const auto state = ViewContextState(context);
  return state ? state->Defaults : TContextDefaultsCallback();
}

// The diagram's scene as the control draws and hit-tests it: in the fonts its context's program
// answers (its texts, and two points larger for its title) and with its bars in the colours the
// program answers at that moment, so that they follow the program's theme; else as it stands.
std::shared_ptr<const TChartScene> ShownScene(const TViewControlState& state)
{
  if (state.Diagram == 0)
    return nullptr;
  const auto diagram = ViewDiagramState(state.Diagram);
  if (!diagram || !diagram->Scene)
    return nullptr;
  const TContextDefaultsCallback defaults = DefaultsOf(state.Context);
  if (!defaults.Ask && state.ListTop == 0)
    return diagram->Scene;
  auto styled = std::make_shared<TChartScene>(*diagram->Scene);
  styled->ListTop = state.ListTop;
  if (!defaults.Ask)
    return styled;
  styled->TextFont = AskedFont(defaults, QDPDefaultsTextFont);
  styled->TitleFont = AskedFont(defaults, QDPDefaultsTitleFont);
  for (const auto& [index, kind] : {std::pair{QDPBarColourIndex, QDPDefaultsBarColour},
                                    std::pair{QDPSpotlightColourIndex, QDPDefaultsSpotlightColour}})
    if (const auto colour = AskedColour(defaults, kind))
      styled->CustomColours.insert(index, colour->rgb());
  return styled;
}

// Whether the diagram belongs to the context.
bool InContext(TDeverirHandle context, TDeverirHandle diagram)
{
  const auto state = ViewDiagramState(diagram);
  return state && context != 0 && state->Context == context;
}

// A new zoom keeps the same part of the diagram at the control's top left, as far as it can.
void SetZoom(TDeverirHandle control, double ratio)
{
  if (!std::isfinite(ratio))
    return;
  ratio = std::clamp(ratio, MinimumZoom, MaximumZoom);
  const auto before = ViewControlState(control);
  if (!before)
    return;
  const QSizeF size = ControlSizeF(control);
  const QSizeF unzoomed = UnzoomedSize(control, *before);
  bool changed = false;
  UpdateViewControl(control, [&](TViewControlState& state) {
    if (state.Kind != TViewControlKind::View || state.ZoomRatio == ratio)
      return;
    changed = true;
    state.Scroll = ClampScroll(state.Scroll * (ratio / state.ZoomRatio), unzoomed * ratio, size);
    state.ZoomRatio = ratio;
  });
  if (!changed)
    return;
  // The program hears of the new zoom before the view's scroll bars are set up again for it: a
  // zoom by hand ends the page's fit before the view's room changes.
  SendControlMessage(control, vfMessageNotifyScaleChanged, 0, 0);
  SendControlMessage(control, vfMessageNotifyResetScroller, 0, 0);
  SendControlMessage(control, vfMessageNotifyRepaint, 0, 0);
}

// A page being designed whose dashboard keeps it fitted takes the zoom at which the whole page
// shows in the control; the dashboard reports itself fitting meanwhile, so that the program can
// tell this zoom from one the user chose.
void FitDesignedPage(TDeverirHandle control)
{
  const auto state = ViewControlState(control);
  const auto page = state ? DVPageState(state->Diagram) : std::nullopt;
  const auto dashboard = page ? DVDashboardState(page->Dashboard) : std::nullopt;
  const auto size = state ? DesignedPageSize(control, *state) : std::nullopt;
  const QSizeF shown = ControlSizeF(control);
  if (!dashboard || !dashboard->FitPage || !size || shown.isEmpty())
    return;
  // A fit inside a fit (the view's room changing as the zoom shows or hides its scroll bars) leaves
  // the outer one fitting.
  const bool outer = dashboard->AutoFitting;
  UpdateDVDashboard(page->Dashboard, [](TDVDashboardState& made) { made.AutoFitting = true; });
  SetZoom(control, std::min(shown.width() / size->width(), shown.height() / size->height()));
  UpdateDVDashboard(page->Dashboard, [outer](TDVDashboardState& made) { made.AutoFitting = outer; });
}

// A resized control keeps its page fitted, or shows as much of its diagram as it can.
void Resized(TDeverirHandle control)
{
  FitDesignedPage(control);
  if (const auto state = ViewControlState(control))
    ScrollTo(control, state->Scroll);
}

// A colour of the view's palette the event gives (0xAARRGGBB), else an invalid one.
QColor GivenColour(uint32_t rgba) { return rgba != 0 ? QColor::fromRgba(rgba) : QColor(); }

DiagramPainter::TTheme EventTheme(const TVFEvent& event)
{
  DiagramPainter::TTheme theme{event.dark != 0, QColor::fromRgb(event.background), QColor::fromRgb(event.foreground)};
  theme.Surround = GivenColour(event.surround);
  theme.GridLine = GivenColour(event.gridLine);
  return theme;
}

// A page being designed reads as a sheet on the view: the view around it in the surround colour,
// and a line along its edges two thirds of the way from the surround to the text colour, which
// stands out from the surround in either theme.
void PaintPageEdge(QPainter& painter, const QRectF& page, const DiagramPainter::TTheme& theme)
{
  const QColor& around = theme.Surround;
  const auto mixed = [](float text, float surround) { return (2 * text + surround) / 3; };
  const QColor edge = QColor::fromRgbF(mixed(theme.Foreground.redF(), around.redF()),
                                       mixed(theme.Foreground.greenF(), around.greenF()),
                                       mixed(theme.Foreground.blueF(), around.blueF()));
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(edge, 0));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(page.toAlignedRect().adjusted(-1, -1, 0, 0));
  painter.restore();
}

int32_t Paint(TDeverirHandle control, const TViewControlState& state, const TVFEvent& event)
{
  auto* painter = static_cast<QPainter*>(event.painter);
  if (!painter)
    return 1;
  DiagramPainter::TTheme theme = EventTheme(event);
  if (const auto text = AskedColour(DefaultsOf(state.Context), QDPDefaultsTextColour))
    theme.Foreground = *text;
  theme = DashboardPageTheme(state.Diagram, theme);
  if (state.PaintedDark != theme.Dark)
    UpdateViewControl(control, [dark = theme.Dark](TViewControlState& changed) { changed.PaintedDark = dark; });
  const bool sheet = DesignedPageSize(control, state) && theme.Surround.isValid();
  painter->fillRect(QRect(event.left, event.top, event.width, event.height),
                    sheet ? theme.Surround : theme.Background);
  // A dashboard page is drawn by the dashboard library's painter, a pipeline diagram by the
  // pipeline's, any other diagram as a chart.
  if (PaintDashboardPage(state.Diagram, *painter, DiagramArea(control, state), theme,
                         !state.UseCases.contains(DVPagePreviewUseCase), {state.HoveredObject, state.HoveredMark})) {
    if (sheet)
      PaintPageEdge(*painter, DiagramArea(control, state), theme);
    return 0;
  }
  if (PaintPipelineDiagram(state.Diagram, *painter, DiagramArea(control, state), theme))
    return 0;
  if (const auto scene = ShownScene(state)) {
    const TSceneArea shown = SceneArea(control, state);
    painter->save();
    painter->scale(shown.Zoom, shown.Zoom);
    DiagramPainter::PaintScene(*painter, shown.Area, *scene, theme, state.HoveredMark);
    painter->restore();
  }
  return 0;
}

void AnnounceDirty(TDeverirHandle control, const QRectF& dirty)
{
  if (dirty.isEmpty())
    return;
  const QRect box = dirty.toAlignedRect();
  TVFControlRect rect;
  rect.origin.x = box.x();
  rect.origin.y = box.y();
  rect.size.width = box.width();
  rect.size.height = box.height();
  SendControlMessage(control, vfMessageNotifyDirtyRect, reinterpret_cast<uint64_t>(&rect), 0);
}

// Where a hovered mark is drawn, its tip included.
QRectF HoverBounds(const TChartScene& scene, const QRectF& area, int index)
{
  const QRectF mark = DiagramPainter::MarkBounds(scene, area, index);
  const QPolygonF tip = DiagramPainter::HoverTip(scene, area, index).Outline;
  return tip.isEmpty() ? mark : mark.united(tip.boundingRect().adjusted(-1, -1, 1, 1));
}

// On a dashboard page the marks of its charts are hovered as in a chart's own view; the page is
// drawn again when the hovered mark changes.
bool HoverDashboardPage(TDeverirHandle control, const TViewControlState& state, const QPointF& at, bool inside)
{
  const QRectF area = DiagramArea(control, state);
  if (!DVPageState(state.Diagram))
    return false;
  const TDVHoveredMark hovered = inside ? DVMarkAt(state.Diagram, area, at) : TDVHoveredMark{};
  const int32_t cursor = hovered.Mark >= 0 ? vfCursorHand : vfCursorDefault;
  UpdateViewControl(control, [&](TViewControlState& changed) {
    changed.HoveredObject = hovered.Object;
    changed.HoveredMark = hovered.Mark;
    changed.Cursor = cursor;
  });
  if (hovered != TDVHoveredMark{state.HoveredObject, state.HoveredMark})
    AnnounceDirty(control, QRectF(QPointF(0, 0), ControlSizeF(control)));
  if (cursor != state.Cursor)
    SendControlMessage(control, vfMessageNotifyCursorChanged, 0, cursor);
  return true;
}

// The whole title of a scene whose title is cut short, while the point is on it; else empty.
QString TitleHintAt(const TChartScene& scene, const QRectF& area, const QPointF& at)
{
  const DiagramPainter::TPlacedText title = DiagramPainter::Placement(scene, area).Title;
  const bool whole = QString(title.Text).remove(u'\n') == scene.Title;
  return !whole && title.Outline.boundingRect().contains(at) ? scene.Title : QString();
}

// Hovering a mark highlights it, shows its tip and the pointing hand; hovering a title cut short
// tells a profiling diagram's whole title as its hint.
int32_t Hover(TDeverirHandle control, const TViewControlState& state, const QPointF& at, bool inside)
{
  if (HoverDashboardPage(control, state, at, inside))
    return 1;
  const auto scene = ShownScene(state);
  const TSceneArea shown = SceneArea(control, state);
  const QRectF& area = shown.Area;
  const int hovered = scene && inside ? DiagramPainter::MarkAt(*scene, area, shown.ToScene(at)) : -1;
  const int32_t cursor = hovered >= 0 ? vfCursorHand : vfCursorDefault;
  const QString titleHint = scene && inside ? TitleHintAt(*scene, area, shown.ToScene(at)) : QString();
  UpdateViewControl(control, [&](TViewControlState& changed) {
    changed.HoveredMark = hovered;
    changed.Cursor = cursor;
    changed.TitleHint = titleHint;
  });
  if (titleHint != state.TitleHint)
    TellProfilingDiagramHint(state.Diagram, titleHint);
  if (hovered != state.HoveredMark && scene) {
    AnnounceDirty(control, shown.ToControl(
                             HoverBounds(*scene, area, state.HoveredMark).united(HoverBounds(*scene, area, hovered))));
  }
  if (cursor != state.Cursor)
    SendControlMessage(control, vfMessageNotifyCursorChanged, 0, cursor);
  return 1;
}

// The right button asks the program for its menu; the press is consumed when it shows one.
int32_t RightClick(TDeverirHandle control, const TViewControlState& state, TVFEvent& event)
{
  // A profiling diagram has a menu of its own, kept by its profiling object.
  const TDeverirHandle profilingMenu = ProfilingDiagramMenu(state.Diagram);
  const bool overMark = !profilingMenu && state.HoveredMark >= 0;
  // Over a mark of a chart: the menu of its colours, kept by the control until the next click.
  TDeverirHandle menu = 0;
  if (const auto scene = overMark ? ShownScene(state) : nullptr)
    menu = BuildChartColourMenu(state.Diagram, *scene, state.HoveredMark, state.PaintedDark);
  TDeverirHandle previous = menu;
  if (UpdateViewControl(control, [&](TViewControlState& changed) { std::swap(previous, changed.MenuContext); }))
    FreeRightClickMenu(previous);
  else
    FreeRightClickMenu(std::exchange(menu, 0));
  UpdateViewControl(control, [](TViewControlState& changed) { changed.HasContextMenu = false; });
  SendRightClickMenu(control, event, overMark ? 1 : 0, reinterpret_cast<void*>(profilingMenu ? profilingMenu : menu));
  const auto after = ViewControlState(control);
  if (!after || !after->HasContextMenu)
    return 1;
  // The menu covers the pointer: the hovered mark's tip goes with it and comes back with the
  // pointer's next move over a mark.
  Hover(control, *after, {}, false);
  return 0;
}

// A double click on a diagram asks for its zoom in percent.
int32_t AskZoom(TDeverirHandle control, const TViewControlState& state)
{
  if (state.Diagram == 0)
    return 1;
  const QByteArray title = LocalizeViewText(u"Zoom"_s).toUtf8();
  const QByteArray prompt = LocalizeViewText(u"Zoom (%):"_s).toUtf8();
  const QByteArray percent = QByteArray::number(std::lround(state.ZoomRatio * 100));
  TVFInputRequest request{};
  request.inputReceiver = reinterpret_cast<void*>(static_cast<uintptr_t>(control));
  request.clientContext = &ZoomInputTag;
  request.title = title.constData();
  request.promptMessage = prompt.constData();
  request.count = 1;
  request.labels[0] = title.constData();
  request.defaultValues[0] = percent.constData();
  request.focusIndex = 0;
  SendControlMessage(control, vfMessageNotifyInput, reinterpret_cast<uint64_t>(&request), 0);
  return 0;
}

int32_t Key(TDeverirHandle control, const TViewControlState& state, const TVFEvent& event)
{
  if (!(event.modifiers & vfModifierCtrl))
    return 1;
  if (event.key == Qt::Key_Plus || event.key == Qt::Key_Equal)
    SetZoom(control, state.ZoomRatio * ZoomStep);
  else if (event.key == Qt::Key_Minus)
    SetZoom(control, state.ZoomRatio / ZoomStep);
  else if (event.key == Qt::Key_0)
    SetZoom(control, 1);
  else
    return 1;
  return 0;
}

// The left button drags a zoomed diagram; the press and release stay the view's as well.
int32_t Pan(TDeverirHandle control, const TViewControlState& state, const TVFEvent& event)
{
  const QPoint at(event.x, event.y);
  if (event.kind == vfEventMousePress) {
    UpdateViewControl(control, [&](TViewControlState& changed) {
      changed.PanFrom = at;
      changed.PanScroll = changed.Scroll;
    });
  } else if (event.kind == vfEventMouseRelease) {
    UpdateViewControl(control, [](TViewControlState& changed) { changed.PanFrom.reset(); });
  } else if (state.PanFrom && (event.buttons & vfButtonLeft)) {
    ScrollTo(control, state.PanScroll - QPointF(at - *state.PanFrom));
  }
  return 1;
}

// A left press and release this close together are a click, not a drag.
constexpr int ClickDistance = 4;

// A click on a profiling diagram spotlights the value of the bar under it, or drops the
// spotlight beside the bars; one on a value of a filter control ticks it or takes its tick off,
// where the diagram's owner keeps ticks; on any other diagram it does nothing.
void Click(TDeverirHandle control, const TViewControlState& state, const TVFEvent& event)
{
  const QPoint at(event.x, event.y);
  if (!state.PanFrom || (at - *state.PanFrom).manhattanLength() > ClickDistance)
    return;
  const auto scene = ShownScene(state);
  const TSceneArea shown = SceneArea(control, state);
  const int mark = scene ? DiagramPainter::MarkAt(*scene, shown.Area, shown.ToScene(at)) : -1;
  if (mark >= 0 && scene->Marks.at(mark).Kind == TSceneMarkKind::Option) {
    if (const auto diagram = ViewDiagramState(state.Diagram); diagram && diagram->TickOption)
      diagram->TickOption(scene->Marks.at(mark).Category);
    return;
  }
  const bool onBar = mark >= 0 && scene->Marks.at(mark).Kind == TSceneMarkKind::Bar;
  SpotlightProfilingValue(state.Diagram, onBar ? &scene->Marks.at(mark).Category : nullptr);
}

// Shows a control chart's list from the value top on, and draws it again when that moved it.
void ShowListFrom(TDeverirHandle control, const TViewControlState& state, int top)
{
  if (top == state.ListTop)
    return;
  UpdateViewControl(control, [top](TViewControlState& changed) { changed.ListTop = top; });
  AnnounceDirty(control, QRectF(QPointF(0, 0), ControlSizeF(control)));
}

// The left button on the scroll bar of a control chart's list puts the bar's thumb under the
// pointer, and keeps it there while the button drags it; false, leaving the event to the rest,
// for a press elsewhere or when no drag of the thumb runs.
bool DragListBar(TDeverirHandle control, const TViewControlState& state, const TVFEvent& event)
{
  const auto scene = ShownScene(state);
  if (!scene)
    return false;
  const TSceneArea shown = SceneArea(control, state);
  const QPointF at = shown.ToScene(QPointF(event.x, event.y));
  if (event.kind == vfEventMousePress) {
    if (event.button != vfButtonLeft || !DiagramPainter::ListScrollBar(*scene, shown.Area).contains(at))
      return false;
    UpdateViewControl(control, [](TViewControlState& changed) { changed.ListDrag = true; });
  } else if (!state.ListDrag) {
    return false;
  } else if (event.kind == vfEventMouseRelease || !(event.buttons & vfButtonLeft)) {
    // The button let go (maybe elsewhere, the pointer coming back without it) ends the drag.
    UpdateViewControl(control, [](TViewControlState& changed) { changed.ListDrag = false; });
    return event.kind == vfEventMouseRelease;
  }
  ShowListFrom(control, state, DiagramPainter::ListTopAt(*scene, shown.Area, at.y()));
  return true;
}

// The wheel zooms with Ctrl, else scrolls a control chart's list longer than its room, else
// scrolls a zoomed diagram (sideways with Shift).
int32_t Wheel(TDeverirHandle control, const TViewControlState& state, const TVFEvent& event)
{
  if (event.wheelDelta == 0)
    return 1;
  if (event.modifiers & vfModifierCtrl) {
    SetZoom(control, event.wheelDelta > 0 ? state.ZoomRatio * ZoomStep : state.ZoomRatio / ZoomStep);
    return 0;
  }
  if (const auto scene = ShownScene(state); scene && !(event.modifiers & vfModifierShift)) {
    const QRectF area = SceneArea(control, state).Area;
    if (!DiagramPainter::ListScrollBar(*scene, area).isEmpty()) {
      const int rows = -event.wheelDelta * DiagramPainter::ListWheelRows / 120;
      ShowListFrom(control, state, DiagramPainter::ListTopScrolledBy(*scene, area, rows));
      return 0;
    }
  }
  const double step = -event.wheelDelta / 120.0 * WheelScrollStep;
  const QPointF by = event.modifiers & vfModifierShift ? QPointF(step, 0) : QPointF(0, step);
  return ScrollTo(control, state.Scroll + by) ? 0 : 1;
}

int32_t HandleEvent(TDeverirHandle control, int32_t kind, TVFEvent& event)
{
  const auto state = ViewControlState(control);
  if (!state || state->Kind != TViewControlKind::View)
    return 1;
  // Clicks on a dashboard page are the dashboard library's, those on a pipeline diagram the
  // pipeline's.
  if (kind != vfEventPaint) {
    if (const auto handled = HandleDashboardPageEvent(control, state->Diagram, event, DiagramArea(control, *state)))
      return *handled;
    if (const auto handled = HandlePipelineDiagramEvent(control, state->Diagram, event, DiagramArea(control, *state)))
      return *handled;
  }
  if ((kind == vfEventMousePress || kind == vfEventMouseMove || kind == vfEventMouseRelease) &&
      DragListBar(control, *state, event))
    return 0;
  switch (kind) {
  case vfEventPaint:
    return Paint(control, *state, event);
  case vfEventResize:
    Resized(control);
    return 1;
  case vfEventMouseMove:
    Pan(control, *state, event);
    return Hover(control, *state, QPointF(event.x, event.y), true);
  case vfEventLeave:
    return Hover(control, *state, {}, false);
  case vfEventMousePress:
  case vfEventMouseRelease:
    if (event.button == vfButtonLeft) {
      if (kind == vfEventMouseRelease)
        Click(control, *state, event);
      return Pan(control, *state, event);
    }
    return kind == vfEventMousePress && event.button == vfButtonRight ? RightClick(control, *state, event) : 1;
  case vfEventMouseDoubleClick:
    return event.button == vfButtonLeft ? AskZoom(control, *state) : 1;
  case vfEventWheel:
    return Wheel(control, *state, event);
  case vfEventKeyPress:
    return Key(control, *state, event);
  default:
    return 1;
  }
}

} // namespace

QRectF ControlDiagramArea(TDeverirHandle control)
{
  const auto state = ViewControlState(control);
  return state ? DiagramArea(control, *state) : QRectF();
}

void FitPageView(TDeverirHandle control) { FitDesignedPage(control); }

void FitDashboardPageViews(TDeverirHandle dashboard)
{
  const auto state = DVDashboardState(dashboard);
  if (!state)
    return;
  for (const TDeverirHandle page : state->Pages)
    for (const TDeverirHandle control : ControlsShowingDiagram(page))
      FitDesignedPage(control);
}

std::shared_ptr<const TChartScene> ControlShownScene(TDeverirHandle control)
{
  const auto state = ViewControlState(control);
  return state ? ShownScene(*state) : nullptr;
}

TVFRequestCallback ViewRequestCallback() { return RequestCallback; }

void VfRegisterCallback(TVFRequestCallback callback) { RequestCallback = callback; }

void VfSetDefaultFont(const char* family, int32_t pointSize)
{
  SetViewDefaultFont(family ? QString::fromUtf8(family) : QString(), pointSize);
}

void VfContextRegisterCallback(TDeverirHandle context, void* user, TVFObjectCallback callback)
{
  UpdateViewContext(context, [&](TViewContextState& state) { state.Callback = {user, callback}; });
}

TDeverirHandle VfContextGetActiveDiagram(TDeverirHandle context, TDeverirHandle control)
{
  const auto state = ViewControlState(control);
  return state && state->Context == context && context != 0 ? state->Diagram : 0;
}

void VfContextBeginUpdate(TDeverirHandle context) { VfContextBeginUpdateDiagram(context, 0); }
void VfContextEndUpdate(TDeverirHandle context) { VfContextEndUpdateDiagram(context, 0); }
uint8_t VfContextIsUpdating(TDeverirHandle context) { return IsViewUpdating(context, 0) ? 1 : 0; }
uint8_t VfContextIsUpdatingDiagram(TDeverirHandle context, TDeverirHandle diagram)
{
  return IsViewUpdating(context, diagram) ? 1 : 0;
}

// Asks the program for a printer control and hands it the job; false when the diagram is not
// the context's, has nothing to print, or no printer control came.
uint8_t VfContextPrint(TDeverirHandle context, TDeverirHandle diagram)
{
  return InContext(context, diagram) && PrintDiagram(diagram) ? 1 : 0;
}

namespace {

uint8_t Export(TDeverirHandle context, TDeverirHandle diagram, TDiagramExportKind kind, const char* fileName,
               int32_t width, int32_t height)
{
  return InContext(context, diagram) && fileName &&
             ExportDiagram(diagram, kind, QString::fromUtf8(fileName), QSize(width, height))
           ? 1
           : 0;
}

} // namespace

uint8_t VfContextPrintPNG(TDeverirHandle context, TDeverirHandle diagram, const char* fileName, int32_t width,
                          int32_t height)
{
  return Export(context, diagram, TDiagramExportKind::PNG, fileName, width, height);
}
uint8_t VfContextPrintJPG(TDeverirHandle context, TDeverirHandle diagram, const char* fileName, int32_t width,
                          int32_t height)
{
  return Export(context, diagram, TDiagramExportKind::JPG, fileName, width, height);
}
uint8_t VfContextPrintSVG(TDeverirHandle context, TDeverirHandle diagram, const char* fileName, int32_t width,
                          int32_t height)
{
  return Export(context, diagram, TDiagramExportKind::SVG, fileName, width, height);
}

// Draws the whole diagram with a painter of the program's (a PDF writer, an image).
uint8_t VfContextPrintSnapshot(TDeverirHandle context, TDeverirHandle diagram, void* painter, int32_t width,
                               int32_t height)
{
  auto* target = static_cast<QPainter*>(painter);
  return InContext(context, diagram) && target && PaintDiagramSnapshot(diagram, *target, QRectF(0, 0, width, height))
           ? 1
           : 0;
}

TDeverirHandle VfControlGetContext(TDeverirHandle control)
{
  const auto state = ViewControlState(control);
  return state ? state->Context : 0;
}

TDeverirHandle VfControlGetActiveDiagram(TDeverirHandle control)
{
  const auto state = ViewControlState(control);
  return state ? state->Diagram : 0;
}

namespace {

double ZoomOf(TDeverirHandle control)
{
  const auto state = ViewControlState(control);
  return state ? state->ZoomRatio : 1;
}

QPointF ScrollOf(TDeverirHandle control)
{
  const auto state = ViewControlState(control);
  return state ? state->Scroll : QPointF();
}

// Puts value in the set or takes it out.
void Include(std::set<int32_t>& set, int32_t value, bool included)
{
  if (included)
    set.insert(value);
  else
    set.erase(value);
}

int32_t Rounded(double value) { return static_cast<int32_t>(std::lround(value)); }

// Diagram space is the control's space at zoom 1 without scrolling.
void ToDiagramPoint(TDeverirHandle control, TVFControlPoint* point)
{
  if (!point)
    return;
  const QPointF at = (QPointF(point->x, point->y) + ScrollOf(control)) / ZoomOf(control);
  point->x = Rounded(at.x());
  point->y = Rounded(at.y());
}

void ToControlPoint(TDeverirHandle control, TVFControlPoint* point)
{
  if (!point)
    return;
  const QPointF at = QPointF(point->x, point->y) * ZoomOf(control) - ScrollOf(control);
  point->x = Rounded(at.x());
  point->y = Rounded(at.y());
}

void ScaleSize(TVFControlSize* size, double factor)
{
  if (!size)
    return;
  size->width = Rounded(size->width * factor);
  size->height = Rounded(size->height * factor);
}

} // namespace

void VfControlSpaceToDiagramSpacePoint(TDeverirHandle control, TVFControlPoint* value)
{
  ToDiagramPoint(control, value);
}
void VfControlSpaceToDiagramSpaceSize(TDeverirHandle control, TVFControlSize* value)
{
  ScaleSize(value, 1 / ZoomOf(control));
}
void VfControlDiagramSpaceToControlSpacePoint(TDeverirHandle control, TVFControlPoint* value)
{
  ToControlPoint(control, value);
}
void VfControlDiagramSpaceToControlSpaceSize(TDeverirHandle control, TVFControlSize* value)
{
  ScaleSize(value, ZoomOf(control));
}

void VfControlSpaceToDiagramSpaceRect(TDeverirHandle control, TVFControlRect* value)
{
  if (!value)
    return;
  ToDiagramPoint(control, &value->origin);
  ScaleSize(&value->size, 1 / ZoomOf(control));
}

void VfControlDiagramSpaceToControlSpaceRect(TDeverirHandle control, TVFControlRect* value)
{
  if (!value)
    return;
  ToControlPoint(control, &value->origin);
  ScaleSize(&value->size, ZoomOf(control));
}

// Scrolls as little as needed to show the rectangle (diagram space).
void VfControlScrollToVisible(TDeverirHandle control, const TVFControlRect* rect)
{
  const auto state = ViewControlState(control);
  if (!rect || !state)
    return;
  const QSizeF size = ControlSizeF(control);
  const QRectF wanted(QPointF(rect->origin.x, rect->origin.y) * state->ZoomRatio,
                      QSizeF(rect->size.width, rect->size.height) * state->ZoomRatio);
  QPointF scroll = state->Scroll;
  if (wanted.right() > scroll.x() + size.width())
    scroll.setX(wanted.right() - size.width());
  if (wanted.left() < scroll.x())
    scroll.setX(wanted.left());
  if (wanted.bottom() > scroll.y() + size.height())
    scroll.setY(wanted.bottom() - size.height());
  if (wanted.top() < scroll.y())
    scroll.setY(wanted.top());
  ScrollTo(control, scroll);
}

void VfControlGetControlSize(TDeverirHandle control, TVFControlSize* size)
{
  if (size && ViewControlState(control))
    *size = ControlSize(control);
}

void VfControlGetControlRect(TDeverirHandle control, TVFControlRect* rect)
{
  if (!rect || !ViewControlState(control))
    return;
  *rect = TVFControlRect{};
  rect->size = ControlSize(control);
}

void VfControlGetDiagramRectInControlSpace(TDeverirHandle control, TVFControlRect* rect)
{
  if (!rect || !ViewControlState(control))
    return;
  const QRect area = ControlDiagramArea(control).toRect();
  *rect = TVFControlRect{};
  rect->origin.x = area.x();
  rect->origin.y = area.y();
  rect->size.width = area.width();
  rect->size.height = area.height();
}

void VfControlSetScalingFactor(TDeverirHandle control, double factor)
{
  UpdateViewControl(control, [factor](TViewControlState& state) { state.ScalingFactor = factor; });
}

double VfControlGetScalingFactor(TDeverirHandle control)
{
  const auto state = ViewControlState(control);
  return state ? state->ScalingFactor : 0;
}

void VfControlSetHasContextMenu(TDeverirHandle control, uint8_t hasContextMenu)
{
  UpdateViewControl(control,
                    [hasContextMenu](TViewControlState& state) { state.HasContextMenu = hasContextMenu != 0; });
}

void VfControlSetUseCase(TDeverirHandle control, int32_t useCase, uint8_t active)
{
  UpdateViewControl(control, [useCase, active](TViewControlState& state) { Include(state.UseCases, useCase, active); });
}

void VfControlActivateUseCase(TDeverirHandle control, int32_t useCase) { VfControlSetUseCase(control, useCase, 1); }

void VfControlDeactivateUseCase(TDeverirHandle control, int32_t useCase) { VfControlSetUseCase(control, useCase, 0); }

void VfControlResetUseCases(TDeverirHandle control)
{
  UpdateViewControl(control, [](TViewControlState& state) { state.UseCases.clear(); });
}

void VfControlRegisterCallback(TDeverirHandle control, void* user, TVFObjectCallback callback)
{
  UpdateViewControl(control, [&](TViewControlState& state) { state.Callback = {user, callback}; });
}

// The answer to the zoom request; answers to a request this control did not make are ignored.
void VfControlReceiveInputValue(TDeverirHandle control, void* inputReceiver, const char* value1, void* clientContext)
{
  if (inputReceiver != reinterpret_cast<void*>(static_cast<uintptr_t>(control)) || clientContext != &ZoomInputTag ||
      !value1)
    return;
  bool ok = false;
  const double percent = QString::fromUtf8(value1).trimmed().remove(u'%').toDouble(&ok);
  if (ok && percent > 0)
    SetZoom(control, percent / 100);
}

int32_t VfControlHandleMessage(TDeverirHandle control, uint64_t window, int32_t message, uint64_t wParam,
                               int64_t lParam)
{
  auto* event = reinterpret_cast<TVFEvent*>(wParam);
  if (!event || event->kind != message)
    return 1;
  return HandleEvent(control, message, *event);
}

TDeverirHandle VfDiagramGetContext(TDeverirHandle diagram)
{
  const auto state = ViewDiagramState(diagram);
  return state ? state->Context : 0;
}

void VfDiagramSetDiagramMode(TDeverirHandle diagram, int32_t mode, uint8_t active)
{
  UpdateViewDiagram(diagram, [mode, active](TViewDiagramState& state) { Include(state.Modes, mode, active); });
}

void VfDiagramActivateDiagramMode(TDeverirHandle diagram, int32_t mode) { VfDiagramSetDiagramMode(diagram, mode, 1); }

void VfDiagramDeactivateDiagramMode(TDeverirHandle diagram, int32_t mode) { VfDiagramSetDiagramMode(diagram, mode, 0); }

void VfDiagramResetDiagramModes(TDeverirHandle diagram)
{
  UpdateViewDiagram(diagram, [](TViewDiagramState& state) { state.Modes.clear(); });
}

TDeverirHandle VfViewCreate() { return CreateViewControl(TViewControlKind::View); }

void VfViewFree(TDeverirHandle view)
{
  if (IsControl(view, TViewControlKind::View))
    FreeViewControl(view);
}

void VfViewZoomIn(TDeverirHandle view) { SetZoom(view, ZoomOf(view) * ZoomStep); }
void VfViewZoomOut(TDeverirHandle view) { SetZoom(view, ZoomOf(view) / ZoomStep); }
void VfViewZoomReset(TDeverirHandle view) { SetZoom(view, 1); }
void VfViewSetZoomRatio(TDeverirHandle view, double ratio) { SetZoom(view, ratio); }

double VfViewGetZoomRatio(TDeverirHandle view)
{
  const auto state = ViewControlState(view);
  return state ? state->ZoomRatio : 0;
}

// Chart diagrams take no drops; the library only follows the drag.
void VfViewBeginExternalDrag(TDeverirHandle view)
{
  UpdateViewControl(view, [](TViewControlState& state) { state.ExternalDrag = true; });
}

void VfViewEndExternalDrag(TDeverirHandle view)
{
  UpdateViewControl(view, [](TViewControlState& state) { state.ExternalDrag = false; });
}

void VfViewUpdateExternalDrag(TDeverirHandle view, const TVFControlPoint* point, uint8_t isDrop)
{
  if (!point)
    return;
  UpdateViewControl(view, [point, isDrop](TViewControlState& state) {
    if (!state.ExternalDrag)
      return;
    state.ExternalDragPoint = QPoint(point->x, point->y);
    if (isDrop)
      state.ExternalDrag = false;
  });
}

TDeverirHandle VfPrinterCreate() { return CreateViewControl(TViewControlKind::Printer); }

void VfPrinterFree(TDeverirHandle printer)
{
  if (IsControl(printer, TViewControlKind::Printer))
    FreeViewControl(printer);
}

// Draws the page the printer control reports in its print configuration.
void VfPrinterPrintNext(TDeverirHandle printer, TDeverirHandle diagram, uint8_t* needPrintNext)
{
  if (!needPrintNext)
    return;
  bool next = false;
  PrintDiagramPage(printer, diagram, next);
  *needPrintNext = next ? 1 : 0;
}

std::optional<QPointF> PagePointOfView(TDeverirHandle page, const QPointF& viewPoint)
{
  const auto shown = DVPageState(page);
  if (!shown)
    return std::nullopt;
  for (const TDeverirHandle control : ControlsShowingDiagram(page))
    if (const auto state = ViewControlState(control))
      return PageTransform(shown->Size, DiagramArea(control, *state)).inverted().map(viewPoint);
  return std::nullopt;
}

} // namespace Engine
