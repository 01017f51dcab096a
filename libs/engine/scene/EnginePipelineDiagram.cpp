/*
 * Draws an aggregation pipeline as a row of boxes and turns mouse and key events on it into calls
 * on its host form. A registry behind one mutex maps each form to its context, diagram handle and
 * view state such as hover, press and selection. Painting and event handling each take a copy of
 * that state, rebuild the layout from the form and apply the same transform, so hits match the
 * drawing as long as both get the same area. Changes are written back through ChangeState,
 * followed by a repaint where the picture is affected. The handles are made on first request and
 * live until ReleasePipelineDiagram.
 */
#include "scene/EnginePipelineDiagram.h"

#include "store/EngineCallbacks.h"
#include "scene/EngineDiagrams.h"
#include "vf_engine.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

namespace Code = PipelineDiagramCode;

// All sizes are in layout units, before PipelineDiagramTransform scales them. Boxes start 132 + 48
// = 180 apart, and a "+" of 20 across leaves 14 free on each side of its gap.
constexpr double Margin = 16;
constexpr double NodeWidth = 132;
constexpr double NodeHeight = 60;
constexpr double Gap = 48;
constexpr double PlusRadius = 10;
constexpr double SwitchSize = 12;
constexpr QSizeF PreviewButton(58, 18);
// Pixels the mouse travels with the button held before a press on a stage becomes a drag.
constexpr double DragThreshold = 6;
// The ring of a node a preview has still to reach, and how it turns: a step every interval,
// twelve steps a turn.
constexpr double RingSize = 12;
// Milliseconds: twelve steps of 80 make a turn of 0.96 seconds.
constexpr int AnimationInterval = 80;
constexpr int AnimationSteps = 12;

enum class THitKind { None, Node, Plus, Switch, Preview };

// Index means different things by Kind, so a "+" at 0 and the stage with code 0 share a number and
// Kind has to be compared too. Equality covers both members; Move uses it to notice a new hover
// and Release to confirm a click.
struct THit {
  THitKind Kind = THitKind::None;
  // A node's code, a "+"'s insert index, a switch's stage index.
  int32_t Index = Code::None;
  bool operator==(const THit&) const = default;
};

// The entry holds its form weakly, so the registry does not keep a form alive, and users have to
// lock Form and cope with null. Copies of this struct are snapshots: changing one does not reach
// the registry.
struct TDiagramState {
  std::weak_ptr<TPipelineDiagramHost> Form;
  TDeverirHandle Context = 0;
  TDeverirHandle Diagram = 0;
  int32_t Selection = Code::None;
  THit Hovered;
  // The left button's press: what it hit and where; a press on a stage that moved far enough
  // drags the stage, DropIndex being where it would land.
  std::optional<THit> Pressed;
  QPointF PressedAt;
  bool Dragging = false;
  QPointF DragAt;
  int32_t DropIndex = -1;
  // The preview status animation's timer (main thread; none while it does not run) and its step.
  QTimer* Animation = nullptr;
  int AnimationStep = 0;
  // What the program set: the dark colours (else the view's theme decides), whether the nodes
  // offer their "Preview" button, and the texts' font (else the painter's default).
  std::optional<bool> DarkMode;
  bool HasPreviewControl = true;
  std::optional<QFont> Font;
};

// Lock guards the map and every state in it. It is not recursive, so code that runs under it must
// not call a function here that locks again.
struct TDiagramRegistry {
  std::mutex Lock;
  std::map<const TPipelineDiagramHost*, TDiagramState> Diagrams;
};

TDiagramRegistry& Registry()
{
  static TDiagramRegistry registry;
  return registry;
}

// Returns a copy, so the caller can go on to paint or call the form without holding the lock.
// Handle 0 is turned away first because it marks an entry whose diagram has not been made.
std::optional<TDiagramState> StateOfDiagram(TDeverirHandle diagram)
{
  if (diagram == 0)
    return std::nullopt;
  const std::lock_guard lock(Registry().Lock);
  for (const auto& [form, state] : Registry().Diagrams)
    if (state.Diagram == diagram)
      return state;
  return std::nullopt;
}

// The callback runs under the registry's lock, so it should only touch the state it is given. An
// unknown diagram is passed over silently, which the animation's tick uses to find out that its
// diagram is gone.
void ChangeState(TDeverirHandle diagram, const std::function<void(TDiagramState&)>& change)
{
  const std::lock_guard lock(Registry().Lock);
  for (auto& [form, state] : Registry().Diagrams)
    if (state.Diagram == diagram)
      change(state);
}

// Made on first request: the context and its diagram, registered for the form.
TDiagramState& Ensure(const std::shared_ptr<TPipelineDiagramHost>& form)
{
  TDiagramState& state = Registry().Diagrams[form.get()];
  if (state.Diagram == 0) {
    state.Form = form;
    state.Context = VfContextCreate();
    state.Diagram = VfDiagramCreate();
    VfContextAddDiagram(state.Context, state.Diagram);
  }
  return state;
}

// previewShown: the nodes offer their "Preview" button.
THit HitAt(const TPipelineDiagramLayout& layout, const QPointF& at, bool previewShown = true)
{
  for (const TPipelineDiagramNode& node : layout.Nodes) {
    if (!node.Switch.isEmpty() && node.Switch.adjusted(-3, -3, 3, 3).contains(at))
      return {THitKind::Switch, node.Code};
    if (previewShown && node.Preview.contains(at))
      return {THitKind::Preview, node.Code};
    if (node.Box.contains(at))
      return {THitKind::Node, node.Code};
  }
  for (size_t plus = 0; plus < layout.Plus.size(); ++plus)
    if (layout.Plus[plus].adjusted(-4, -4, 4, 4).contains(at))
      return {THitKind::Plus, int32_t(plus)};
  return {};
}

// The stage index a dragged stage lands on: the number of other stages whose centre lies left
// of the mouse.
int32_t DropIndexAt(const TPipelineDiagramLayout& layout, int32_t dragged, double x)
{
  int32_t index = 0;
  for (const TPipelineDiagramNode& node : layout.Nodes)
    if (node.Code >= 0 && node.Code != dragged && node.Box.center().x() < x)
      ++index;
  return index;
}

QString NodeTitle(int32_t code)
{
  if (code == Code::Source)
    return LocaliseText(u"Source"_s);
  if (code == Code::Output)
    return LocaliseText(u"Output"_s);
  return LocaliseText(u"Stage"_s) + u' ' + QString::number(code + 1);
}

// Muted (a box's second line, a switched-off stage's title) still reads as text on Node.
struct TColours {
  QColor Node, Border, Text, Muted, Line, Accent, Error, Plus;
};

// QColor takes these as RGB values and ignores the alpha part, so all of them are opaque.
TColours ColoursOf(const DiagramPainter::TTheme& theme)
{
  if (theme.Dark)
    return {QColor(0x3a3a3a), QColor(0x5a5a5a), QColor(0xe0e0e0), QColor(0xb4b4b4),
            QColor(0x707070), QColor(0x4c9aff), QColor(0xff8a8a), QColor(0x2db55d)};
  return {QColor(0xffffff), QColor(0xc8c8c8), QColor(0x303030), QColor(0x666666),
          QColor(0xb0b0b0), QColor(0x2f80ed), QColor(0xc73a3a), QColor(0x2db55d)};
}

// The node's "Preview" button, shown while the mouse is over the node.
void PaintPreviewButton(QPainter& painter, const TPipelineDiagramNode& node, bool pressedOn, const TColours& colours,
                        QFont font)
{
  painter.setPen(Qt::NoPen);
  painter.setBrush(pressedOn ? colours.Accent.darker(120) : colours.Accent);
  painter.drawRoundedRect(node.Preview, 3, 3);
  // The font is a copy, so the smaller size stays within this button. A font sized in pixels
  // reports a point size of -1, which the lower limit of 6 also catches.
  font.setPointSizeF(std::max(6.0, font.pointSizeF() - 1));
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(node.Preview, Qt::AlignCenter, LocaliseText(u"Preview"_s));
}

// A ring with a gap at the box's lower right, turned by the animation's step.
void PaintPendingRing(QPainter& painter, const TPipelineDiagramNode& node, int step, const TColours& colours)
{
  // The ring sits at the lower right, where the "Preview" button covers it while the node is
  // hovered, as the button is painted later.
  const QRectF ring(node.Box.right() - 10 - RingSize, node.Box.bottom() - 8 - RingSize, RingSize, RingSize);
  painter.setPen(QPen(colours.Accent, 2, Qt::SolidLine, Qt::RoundCap));
  painter.setBrush(Qt::NoBrush);
  // Angles in sixteenths of a degree, counter-clockwise; the gap moves clockwise.
  painter.drawArc(ring, -step * 16 * 360 / AnimationSteps, 270 * 16);
}

void PaintNode(QPainter& painter, const TPipelineDiagramNode& node, bool selected, bool hovered,
               const TColours& colours, const QFont& font)
{
  const bool failed = node.Unreadable || node.PreviewFailed;
  // One colour has to stand for several conditions: selection wins over failure, and failure over
  // hover. The dashed line of a switched-off stage is independent of that and shows in each case.
  QPen border(selected ? colours.Accent : failed ? colours.Error : hovered ? colours.Muted : colours.Border,
              selected || failed ? 2 : 1, node.Enabled ? Qt::SolidLine : Qt::DashLine);
  painter.setPen(border);
  painter.setBrush(colours.Node);
  painter.drawRoundedRect(node.Box.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  // The switch and the ring of a pending node take the right end of the box.
  const bool rightEnd = !node.Switch.isEmpty() || node.PreviewPending;
  // With something at the right end the text is 132 - 10 - 26 = 96 wide, else 112; longer texts
  // are elided to that width.
  const QRectF text = node.Box.adjusted(10, 8, -10 - (rightEnd ? SwitchSize + 4 : 0), -8);
  QFont bold = font;
  bold.setBold(true);
  painter.setFont(bold);
  painter.setPen(node.Enabled ? colours.Text : colours.Muted);
  const QFontMetricsF boldMetrics(bold);
  painter.drawText(text, Qt::AlignLeft | Qt::AlignTop,
                   boldMetrics.elidedText(node.Title, Qt::ElideRight, text.width()));
  painter.setFont(font);
  painter.setPen(failed ? colours.Error : colours.Muted);
  const QFontMetricsF metrics(font);
  painter.drawText(text, Qt::AlignLeft | Qt::AlignBottom,
                   metrics.elidedText(node.Caption, Qt::ElideRight, text.width()));
  // Source and Output get no switch rectangle from the layout, so painting ends here for them.
  if (node.Switch.isEmpty())
    return;
  painter.setPen(QPen(node.Enabled ? colours.Accent : colours.Muted, 1.2));
  painter.setBrush(node.Enabled ? colours.Accent : Qt::transparent);
  painter.drawRoundedRect(node.Switch, 2, 2);
  if (!node.Enabled)
    return;
  painter.setPen(QPen(colours.Node, 1.6));
  const QRectF tick = node.Switch.adjusted(2.5, 3, -2.5, -3);
  painter.drawPolyline(QPolygonF{QPointF(tick.left(), tick.center().y()), QPointF(tick.left() + tick.width() * 0.4, tick.bottom()),
                                 tick.topRight()});
}

void PaintPlus(QPainter& painter, const QRectF& box, const TColours& colours)
{
  painter.setPen(Qt::NoPen);
  painter.setBrush(colours.Plus);
  painter.drawEllipse(box);
  painter.setPen(QPen(Qt::white, 2));
  const QPointF centre = box.center();
  const double arm = box.width() * 0.28;
  painter.drawLine(centre - QPointF(arm, 0), centre + QPointF(arm, 0));
  painter.drawLine(centre - QPointF(0, arm), centre + QPointF(0, arm));
}

// A "+" shows while the mouse is over it or over one of the two nodes it lies between.
bool PlusShown(const TDiagramState& state, const TPipelineDiagramLayout& layout, size_t plus)
{
  if (state.Dragging)
    return false;
  if (state.Hovered.Kind == THitKind::Plus)
    return state.Hovered.Index == int32_t(plus);
  if (state.Hovered.Kind == THitKind::None)
    return false;
  for (size_t node = plus; node <= plus + 1 && node < layout.Nodes.size(); ++node)
    if (layout.Nodes[node].Code == state.Hovered.Index)
      return true;
  return false;
}

void Repaint(TDeverirHandle control) { SendControlMessage(control, vfMessageNotifyRepaint, 0, 0); }

// The old cursor is read and the new one stored in one update, and the message goes out only when
// they differ, so moves over the same thing do not send one each time.
void SetCursor(TDeverirHandle control, int32_t cursor)
{
  int32_t shown = vfCursorDefault;
  UpdateViewControl(control, [&](TViewControlState& state) {
    shown = state.Cursor;
    state.Cursor = cursor;
  });
  if (shown != cursor)
    SendControlMessage(control, vfMessageNotifyCursorChanged, 0, cursor);
}

// The mouse moved: what it is over, and a drag under way.
int32_t Move(TDeverirHandle control, const TDiagramState& state, const TPipelineDiagramLayout& layout,
             const QPointF& at, bool leftHeld)
{
  const THit hit = HitAt(layout, at, state.HasPreviewControl);
  // Only stages, with codes from 0 up, can be dragged. Once begun, a drag goes on even if the
  // mouse returns close to the press, and ends when the button is no longer held. The distance is
  // in layout units, so at a scale of 0.5 three pixels on the view are enough.
  const bool drag = state.Pressed && leftHeld && state.Pressed->Kind == THitKind::Node && state.Pressed->Index >= 0 &&
                    (state.Dragging || QLineF(state.PressedAt, at).length() >= DragThreshold);
  ChangeState(state.Diagram, [&](TDiagramState& changed) {
    changed.Hovered = hit;
    changed.Dragging = drag;
    changed.DragAt = at;
    changed.DropIndex = drag ? DropIndexAt(layout, state.Pressed->Index, at.x()) : -1;
  });
  SetCursor(control, hit.Kind == THitKind::None && !drag ? vfCursorDefault : vfCursorHand);
  // The state from before this move is asked as well, so that a drag that has just ended gets a
  // repaint to remove its bar.
  if (drag || hit != state.Hovered || state.Dragging)
    Repaint(control);
  return 0;
}

// The left button came up: a drag ends in a move, else a click on what it was pressed on.
void Release(const std::shared_ptr<TPipelineDiagramHost>& form, const TDiagramState& state,
             const TPipelineDiagramLayout& layout, const QPointF& at)
{
  // The press is cleared in the registry first, while the snapshot in state still tells what it
  // was. The form is called only after the lock is free, so its methods may call back into the
  // functions here.
  ChangeState(state.Diagram, [](TDiagramState& changed) {
    changed.Pressed.reset();
    changed.Dragging = false;
    changed.DropIndex = -1;
  });
  if (!state.Pressed)
    return;
  if (state.Dragging) {
    const int32_t to = DropIndexAt(layout, state.Pressed->Index, at.x());
    if (to != state.Pressed->Index)
      form->MoveStage(state.Pressed->Index, to);
    else
      RepaintPipelineDiagram(form.get());
    return;
  }
  // A click counts only if the button comes up over the same thing it went down on; sliding off
  // cancels it.
  if (HitAt(layout, at, state.HasPreviewControl) != *state.Pressed)
    return;
  switch (state.Pressed->Kind) {
  case THitKind::Node:
    form->SelectStage(state.Pressed->Index, true);
    break;
  case THitKind::Plus:
    // The new stage takes the "+"'s index as its own, so the same number selects it once the form
    // has accepted the insert.
    if (form->InsertStage(state.Pressed->Index, u"$match"_s, u"{}"_s, true))
      form->SelectStage(state.Pressed->Index, true);
    break;
  case THitKind::Preview:
    form->PostDiagramNotification("CMAggregationPipelineFormStagePreviewClicked", reinterpret_cast<void*>(intptr_t(state.Pressed->Index)));
    break;
  case THitKind::Switch: {
    // The stages are read again because the form toggles from the current value; the bounds check
    // also drops an index that no longer exists.
    const auto stages = form->StageSummaries();
    const size_t index = size_t(state.Pressed->Index);
    if (index < stages.size())
      form->SetStageEnabled(int32_t(index), !stages[index].Enabled);
    break;
  }
  case THitKind::None:
    break;
  }
}

// The right button asks the program for its menu, over the node under the mouse.
void RightClick(TDeverirHandle control, const TPipelineDiagramLayout& layout, const TVFEvent& event, const QPointF& at)
{
  // HitAt may assume the button is shown here, since a button and its node carry the same code and
  // both count as the node.
  const THit hit = HitAt(layout, at);
  const bool onNode = hit.Kind != THitKind::None && hit.Kind != THitKind::Plus;
  SendRightClickMenu(control, event, onNode ? 1 : 0,
                     reinterpret_cast<void*>(uintptr_t(uint32_t(onNode ? hit.Index : Code::None))));
}

} // namespace

// Built anew from the form for each paint, event and size request, so it follows the stages
// without being told of changes. The nodes are Source, the stages in order, then Output, which
// puts stage i at Nodes[i + 1]. Three stages give five nodes, four "+" and a size of 884 x 92.
TPipelineDiagramLayout PipelineDiagramLayout(TPipelineDiagramHost& form)
{
  TPipelineDiagramLayout layout;
  const auto stages = form.StageSummaries();
  auto add = [&](int32_t code, const QString& caption) {
    TPipelineDiagramNode node;
    node.Code = code;
    node.Title = NodeTitle(code);
    node.Caption = caption;
    // The number of nodes added so far sets the place, so the order of the add calls is the order
    // on screen.
    const double left = Margin + double(layout.Nodes.size()) * (NodeWidth + Gap);
    node.Box = QRectF(left, Margin, NodeWidth, NodeHeight);
    node.Preview = QRectF(node.Box.bottomRight() - QPointF(8 + PreviewButton.width(), 6 + PreviewButton.height()),
                          PreviewButton);
    layout.Nodes.push_back(std::move(node));
  };
  add(Code::Source, form.CollectionName());
  for (size_t index = 0; index < stages.size(); ++index) {
    const auto& stage = stages[index];
    add(int32_t(index), stage.Op);
    // Valid only until the next add, which may move the vector's elements.
    TPipelineDiagramNode& node = layout.Nodes.back();
    node.Enabled = stage.Enabled;
    node.PreviewPending = form.PreviewPending(int32_t(index));
    node.Unreadable = stage.Unreadable;
    // An empty message or "OK" is no failure; any other text marks the node as failed.
    node.PreviewFailed = !stage.PreviewMessage.isEmpty() && stage.PreviewMessage != u"OK"_s;
    node.Switch = QRectF(node.Box.right() - 8 - SwitchSize, node.Box.top() + 8, SwitchSize, SwitchSize);
  }
  add(Code::Output, QString());
  layout.Nodes.front().PreviewPending = form.PreviewPending(Code::Source);
  layout.Nodes.back().PreviewPending = form.PreviewPending(Code::Output);
  for (size_t node = 0; node + 1 < layout.Nodes.size(); ++node) {
    const QPointF centre((layout.Nodes[node].Box.right() + layout.Nodes[node + 1].Box.left()) / 2,
                         layout.Nodes[node].Box.center().y());
    layout.Plus.emplace_back(centre - QPointF(PlusRadius, PlusRadius), QSizeF(2 * PlusRadius, 2 * PlusRadius));
  }
  layout.Size = QSizeF(layout.Nodes.back().Box.right() + Margin, NodeHeight + 2 * Margin);
  return layout;
}

// Shrinks the layout to fit but never enlarges it, and centres what is left. A layout of 884 x 92
// in an area of 442 x 200 is scaled by 0.5 to 442 x 46 and moved down by 77.
QTransform PipelineDiagramTransform(const TPipelineDiagramLayout& layout, const QRectF& area)
{
  // An empty area would give a scale without an inverse, and the event handler needs the inverse
  // to map the mouse back.
  if (layout.Size.isEmpty() || area.isEmpty())
    return QTransform::fromTranslate(area.x(), area.y());
  const double scale = std::min({1.0, area.width() / layout.Size.width(), area.height() / layout.Size.height()});
  const QSizeF shown = layout.Size * scale;
  return QTransform(scale, 0, 0, scale, area.x() + (area.width() - shown.width()) / 2,
                    area.y() + (area.height() - shown.height()) / 2);
}

std::optional<QSizeF> PipelineDiagramSize(TDeverirHandle diagram)
{
  const auto state = StateOfDiagram(diagram);
  const auto form = state ? state->Form.lock() : nullptr;
  if (!form)
    return std::nullopt;
  return PipelineDiagramLayout(*form).Size;
}

TDeverirHandle PipelineDiagramContext(const std::shared_ptr<TPipelineDiagramHost>& form)
{
  if (!form)
    return 0;
  const std::lock_guard lock(Registry().Lock);
  return Ensure(form).Context;
}

TDeverirHandle PipelineDiagram(const std::shared_ptr<TPipelineDiagramHost>& form)
{
  if (!form)
    return 0;
  const std::lock_guard lock(Registry().Lock);
  return Ensure(form).Diagram;
}

std::shared_ptr<TPipelineDiagramHost> PipelineDiagramForm(TDeverirHandle diagram)
{
  const auto state = StateOfDiagram(diagram);
  return state ? state->Form.lock() : nullptr;
}

// The pointer serves only as a key and is not dereferenced. The entry is erased under the lock and
// the handles are freed after it, so by then no lookup finds them; a second call finds no entry
// and does nothing.
void ReleasePipelineDiagram(const TPipelineDiagramHost* form)
{
  TDiagramState state;
  {
    const std::lock_guard lock(Registry().Lock);
    const auto it = Registry().Diagrams.find(form);
    if (it == Registry().Diagrams.end())
      return;
    state = it->second;
    Registry().Diagrams.erase(it);
  }
  // The form may go on another thread than the timer's: the timer goes on its own, and its ticks
  // find no diagram meanwhile.
  if (state.Animation)
    state.Animation->deleteLater();
  VfDiagramFree(state.Diagram);
  VfContextFree(state.Context);
}

void RepaintPipelineDiagram(const TPipelineDiagramHost* form)
{
  TDeverirHandle diagram = 0;
  {
    const std::lock_guard lock(Registry().Lock);
    const auto it = Registry().Diagrams.find(form);
    diagram = it == Registry().Diagrams.end() ? 0 : it->second.Diagram;
  }
  // Sent after the lock is released, because painting looks the state up again and would lock the
  // same mutex.
  if (diagram)
    RepaintDiagram(diagram);
}

// Only stores the code; the caller has to ask for the repaint. A form without a diagram is
// ignored.
void SetPipelineDiagramSelection(const TPipelineDiagramHost* form, int32_t code)
{
  const std::lock_guard lock(Registry().Lock);
  if (const auto it = Registry().Diagrams.find(form); it != Registry().Diagrams.end())
    it->second.Selection = code;
}

int32_t PipelineDiagramSelection(const TPipelineDiagramHost* form)
{
  const std::lock_guard lock(Registry().Lock);
  const auto it = Registry().Diagrams.find(form);
  return it == Registry().Diagrams.end() ? Code::None : it->second.Selection;
}

// Does nothing while a timer already runs or before the form has a diagram. A QTimer ticks in the
// thread that made it, so this belongs on the main thread.
void StartPipelineDiagramAnimation(const TPipelineDiagramHost* form)
{
  const std::lock_guard lock(Registry().Lock);
  const auto it = Registry().Diagrams.find(form);
  if (it == Registry().Diagrams.end() || it->second.Animation)
    return;
  const TDeverirHandle diagram = it->second.Diagram;
  auto* timer = new QTimer;
  timer->setInterval(AnimationInterval);
  // The tick captures the handle rather than the form, so it holds nothing that could dangle; the
  // step wraps from 11 to 0.
  QObject::connect(timer, &QTimer::timeout, timer, [diagram] {
    bool found = false;
    ChangeState(diagram, [&](TDiagramState& state) {
      state.AnimationStep = (state.AnimationStep + 1) % AnimationSteps;
      found = true;
    });
    if (found)
      RepaintDiagram(diagram);
  });
  it->second.Animation = timer;
  timer->start();
}

// Deletes the timer directly, so it has to run on the timer's own thread, unlike
// ReleasePipelineDiagram. Taking the pointer out under the lock means only one caller gets to
// delete it.
void StopPipelineDiagramAnimation(const TPipelineDiagramHost* form)
{
  TDeverirHandle diagram = 0;
  QTimer* timer = nullptr;
  {
    const std::lock_guard lock(Registry().Lock);
    const auto it = Registry().Diagrams.find(form);
    if (it == Registry().Diagrams.end())
      return;
    timer = std::exchange(it->second.Animation, nullptr);
    it->second.AnimationStep = 0;
    diagram = it->second.Diagram;
  }
  if (!timer)
    return;
  delete timer;
  RepaintDiagram(diagram);
}

void SetPipelineDiagramLook(const TPipelineDiagramHost* form, const std::function<void(TPipelineDiagramLook&)>& change)
{
  TDeverirHandle diagram = 0;
  {
    const std::lock_guard lock(Registry().Lock);
    const auto it = Registry().Diagrams.find(form);
    if (it == Registry().Diagrams.end())
      return;
    TPipelineDiagramLook look{it->second.DarkMode, it->second.HasPreviewControl, it->second.Font};
    // The callback starts from the current settings, so it can change one and keep the others. It
    // runs under the lock and must not call back into this registry.
    change(look);
    it->second.DarkMode = look.DarkMode;
    it->second.HasPreviewControl = look.HasPreviewControl;
    it->second.Font = look.Font;
    diagram = it->second.Diagram;
  }
  RepaintDiagram(diagram);
}

TPipelineDiagramLook PipelineDiagramLook(const TPipelineDiagramHost* form)
{
  const std::lock_guard lock(Registry().Lock);
  const auto it = Registry().Diagrams.find(form);
  if (it == Registry().Diagrams.end())
    return {};
  return {it->second.DarkMode, it->second.HasPreviewControl, it->second.Font};
}

bool PipelineDiagramAnimating(const TPipelineDiagramHost* form)
{
  const std::lock_guard lock(Registry().Lock);
  const auto it = Registry().Diagrams.find(form);
  return it != Registry().Diagrams.end() && it->second.Animation;
}

// False means nothing was painted, because the handle belongs to no pipeline diagram or its form
// is gone. The locked form stays alive until painting ends.
bool PaintPipelineDiagram(TDeverirHandle diagram, QPainter& painter, const QRectF& area,
                          const DiagramPainter::TTheme& theme)
{
  const auto state = StateOfDiagram(diagram);
  const auto form = state ? state->Form.lock() : nullptr;
  if (!form)
    return false;
  const TPipelineDiagramLayout layout = PipelineDiagramLayout(*form);
  DiagramPainter::TTheme shown = theme;
  shown.Dark = state->DarkMode.value_or(theme.Dark);
  const TColours colours = ColoursOf(shown);
  const QFont font = state->Font.value_or(DiagramPainter::DefaultFont());
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setTransform(PipelineDiagramTransform(layout, area), true);
  painter.setPen(QPen(colours.Line, 1.5));
  for (size_t node = 0; node + 1 < layout.Nodes.size(); ++node)
    painter.drawLine(QPointF(layout.Nodes[node].Box.right(), layout.Nodes[node].Box.center().y()),
                     QPointF(layout.Nodes[node + 1].Box.left(), layout.Nodes[node + 1].Box.center().y()));
  const int32_t dragged = state->Dragging ? state->Pressed->Index : Code::None;
  for (const TPipelineDiagramNode& node : layout.Nodes) {
    if (node.Code == dragged)
      painter.setOpacity(0.35);
    // A "+" index could equal a stage's code, so that kind is ruled out before comparing.
    const bool hovered = state->Hovered.Kind != THitKind::Plus && node.Code == state->Hovered.Index;
    PaintNode(painter, node, node.Code == state->Selection, hovered, colours, font);
    if (node.PreviewPending)
      PaintPendingRing(painter, node, state->AnimationStep, colours);
    if (hovered && !state->Dragging && state->HasPreviewControl)
      PaintPreviewButton(painter, node, state->Pressed && *state->Pressed == THit{THitKind::Preview, node.Code}, colours,
                         font);
    painter.setOpacity(1);
  }
  for (size_t plus = 0; plus < layout.Plus.size(); ++plus)
    if (PlusShown(*state, layout, plus))
      PaintPlus(painter, layout.Plus[plus], colours);
  if (state->Dragging) {
    // Where the stage would land: a bar in the gap before the stage now at that place (after
    // the last stage for the end).
    const int32_t target = state->DropIndex + (state->DropIndex >= dragged ? 1 : 0);
    // DropIndex dates from the last mouse move while the layout is current, so the cap keeps the
    // bar ahead of Output if stages have gone since.
    const size_t before = std::min(size_t(target), layout.Nodes.size() - 2);
    const double x = layout.Nodes[before].Box.right() + Gap / 2;
    painter.setPen(QPen(colours.Accent, 3));
    painter.drawLine(QPointF(x, Margin - 4), QPointF(x, Margin + NodeHeight + 4));
  }
  painter.restore();
  return true;
}

// A result of 0 means the event was used; nullopt leaves it to the caller. The area has to be the
// one last painted into, as the mouse is mapped back through the same transform before anything is
// hit.
std::optional<int32_t> HandlePipelineDiagramEvent(TDeverirHandle control, TDeverirHandle diagram,
                                                  const TVFEvent& event, const QRectF& area)
{
  const auto state = StateOfDiagram(diagram);
  const auto form = state ? state->Form.lock() : nullptr;
  if (!form)
    return std::nullopt;
  const TPipelineDiagramLayout layout = PipelineDiagramLayout(*form);
  const QPointF at = PipelineDiagramTransform(layout, area).inverted().map(QPointF(event.x, event.y));
  switch (event.kind) {
  case vfEventMouseMove:
    return Move(control, *state, layout, at, (event.buttons & vfButtonLeft) != 0);
  case vfEventLeave:
    // Only the hover is cleared; a press or drag stays until the button comes up or a move arrives
    // without it.
    ChangeState(diagram, [](TDiagramState& changed) { changed.Hovered = {}; });
    SetCursor(control, vfCursorDefault);
    Repaint(control);
    return 0;
  case vfEventMousePress:
    if (event.button == vfButtonLeft) {
      const THit hit = HitAt(layout, at, state->HasPreviewControl);
      ChangeState(diagram, [&](TDiagramState& changed) {
        changed.Pressed = hit;
        changed.PressedAt = at;
        changed.Dragging = false;
      });
      return 0;
    }
    if (event.button == vfButtonRight) {
      RightClick(control, layout, event, at);
      return 0;
    }
    return std::nullopt;
  case vfEventMouseRelease:
    if (event.button != vfButtonLeft)
      return std::nullopt;
    Release(form, *state, layout, at);
    Repaint(control);
    return 0;
  case vfEventMouseDoubleClick:
    // A double click is two clicks on the diagram, not the view's zoom question.
    return 0;
  case vfEventKeyPress:
    if (event.key != Qt::Key_Delete)
      return std::nullopt;
    // Nothing is removed here: the program is told of the key and decides.
    form->PostDiagramNotification("CMAggregationPipelineFormDeleteKeyPressed", nullptr);
    return 0;
  default:
    return std::nullopt;
  }
}

} // namespace Engine
