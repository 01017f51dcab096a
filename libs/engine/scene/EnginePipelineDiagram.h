// The diagram of a pipeline designer's form service as a view-library diagram: the source, one
// node per stage and the output in a row, joined by lines with a "+" between two nodes. The view
// library paints it into the program's view and hands it the view's mouse and key events:
//
// - a click on a node selects it ("CMAggregationPipelineFormStageSelectionChanged", the
//   selection code: -1 the source, -2 the output, 0 and above a stage);
// - a click on a "+" inserts a "$match" stage there and selects it;
// - a click on a stage's switch turns the stage on or off;
// - a click on the "Preview" button a node shows under the mouse posts
//   "CMAggregationPipelineFormStagePreviewClicked" (the node's code);
// - dragging a stage onto another place moves it there (the form's order-changed notification);
// - the right button asks the program for its menu (vfMessageNotifyRightClickMenu; the client
//   context's low 32 bits carry the code of the node under the mouse, -100 when none);
// - the Delete key posts "CMAggregationPipelineFormDeleteKeyPressed".
//
// A node a running preview has still to reach shows a ring with a gap; while the form's preview
// status animation runs (started and stopped by the program around a preview), the ring turns.
//
// The diagram and its context belong to the form service: made on first request, freed with it.
// Main thread only, as the view library, except RepaintPipelineDiagram.
#pragma once

#include "scene/EngineDiagramPainter.h"
#include "vf.h"

#include <QFont>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Engine {

// What the diagram reads and changes of its pipeline; the pipeline designer's form service
// stands behind it.
class TPipelineDiagramHost {
public:
  virtual ~TPipelineDiagramHost() = default;

  // What the diagram shows of each stage.
  struct TStageSummary {
    QString Op;
    bool Enabled = true;
    bool Unreadable = false;
    // The last preview's message: empty before any, "OK" when the stage went through.
    QString PreviewMessage;
  };
  virtual std::vector<TStageSummary> StageSummaries() = 0;
  virtual QString CollectionName() = 0;
  // Whether the running preview has still to reach the node of that code.
  virtual bool PreviewPending(int32_t code) = 0;
  // A new stage at index; nil when it was not made.
  virtual TDeverirHandle InsertStage(int32_t index, const QString& op, const QString& mql, bool enabled) = 0;
  virtual bool MoveStage(int32_t from, int32_t to) = 0;
  virtual bool SetStageEnabled(int32_t index, bool enabled) = 0;
  // notify posts the selection-changed notification.
  virtual void SelectStage(int32_t code, bool notify) = 0;
  // Tells the program what happened in the diagram: a notification about the pipeline's form.
  virtual void PostDiagramNotification(const char* name, void* userInfo) = 0;
};

// Selection codes the diagram reports.
namespace PipelineDiagramCode {
inline constexpr int32_t None = -100;
inline constexpr int32_t Output = -2;
inline constexpr int32_t Source = -1;
} // namespace PipelineDiagramCode

struct TPipelineDiagramNode {
  int32_t Code = PipelineDiagramCode::None;
  QString Title;   // "Source", "Stage 3", "Output"
  QString Caption; // the collection, the stage's operator
  bool Enabled = true;
  // The stage's text does not read, or its last preview failed.
  bool Unreadable = false;
  bool PreviewFailed = false;
  // The running preview has still to reach the node.
  bool PreviewPending = false;
  QRectF Box;
  // A stage's on/off switch inside its box (empty for the source and the output).
  QRectF Switch;
  // The "Preview" button inside the box, shown while the mouse is over the node.
  QRectF Preview;
};

// Where everything lies, in diagram units (logical pixels at zoom 1 when the diagram fits).
struct TPipelineDiagramLayout {
  std::vector<TPipelineDiagramNode> Nodes;
  // The "+" between node k and node k + 1 inserts a stage at index k.
  std::vector<QRectF> Plus;
  QSizeF Size;
};

TPipelineDiagramLayout PipelineDiagramLayout(TPipelineDiagramHost& form);
// Where the diagram lies in a view area: scaled down to fit (never up), centred.
QTransform PipelineDiagramTransform(const TPipelineDiagramLayout& layout, const QRectF& area);
// The size a pipeline diagram takes at zoom 1; nothing for any other diagram.
std::optional<QSizeF> PipelineDiagramSize(TDeverirHandle diagram);

// The form's view-library context and diagram, made on first request.
TDeverirHandle PipelineDiagramContext(const std::shared_ptr<TPipelineDiagramHost>& form);
TDeverirHandle PipelineDiagram(const std::shared_ptr<TPipelineDiagramHost>& form);
// The form service a diagram belongs to; nil for any other diagram.
std::shared_ptr<TPipelineDiagramHost> PipelineDiagramForm(TDeverirHandle diagram);
void ReleasePipelineDiagram(const TPipelineDiagramHost* form);
// Any thread.
void RepaintPipelineDiagram(const TPipelineDiagramHost* form);
void SetPipelineDiagramSelection(const TPipelineDiagramHost* form, int32_t code);
int32_t PipelineDiagramSelection(const TPipelineDiagramHost* form);
// The preview status animation: a main-thread timer that turns the rings of the nodes a preview
// has still to reach. Starting a running animation changes nothing; stopping puts the rings back
// at rest. Main thread only.
void StartPipelineDiagramAnimation(const TPipelineDiagramHost* form);
void StopPipelineDiagramAnimation(const TPipelineDiagramHost* form);
bool PipelineDiagramAnimating(const TPipelineDiagramHost* form);

// How the program asked the diagram to look: dark colours or light ones (nothing: the view's
// theme decides), the nodes' "Preview" button offered or not, the texts' font (nothing: the
// painter's default). A change repaints the diagram; a form without a diagram keeps nothing.
struct TPipelineDiagramLook {
  std::optional<bool> DarkMode;
  bool HasPreviewControl = true;
  std::optional<QFont> Font;
};
void SetPipelineDiagramLook(const TPipelineDiagramHost* form, const std::function<void(TPipelineDiagramLook&)>& change);
TPipelineDiagramLook PipelineDiagramLook(const TPipelineDiagramHost* form);

// Draws a pipeline diagram into area; false when diagram is none.
bool PaintPipelineDiagram(TDeverirHandle diagram, QPainter& painter, const QRectF& area,
                          const DiagramPainter::TTheme& theme);
// A view's event on a pipeline diagram (area: where the view shows the diagram); nothing for
// other diagrams and for events the diagram leaves to the view (wheel, zoom keys).
std::optional<int32_t> HandlePipelineDiagramEvent(TDeverirHandle control, TDeverirHandle diagram,
                                                  const TVFEvent& event, const QRectF& area);

} // namespace Engine
