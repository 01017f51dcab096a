// A profiling object: profiles every column of a source (a table view form's table or query, a
// data source's query) on the connection's executor, and keeps the diagrams that show it in a
// drawing context of the view library: one quality-and-distribution diagram per column and one
// statistics diagram that shows the figures of the column chosen last.
//
// The object tells "DataProfilingStarted" when it starts and "DataProfilingCompleted" when every
// column has ended, with its own handle as subject. A stop (a new start, leaving profiling, the
// form's table changing) takes the columns not yet profiled off the queue; a stopped run tells
// no completion. Any thread.
//
// The bars of a column's diagram are the drawing library's objects of that diagram, one per text,
// number range or month (qdraw_obtainObjectListObject); a click on a bar spotlights it, and the
// object tells "DataProfilingSpotlightRows" (subject: its handle) whenever the spotlighted bar
// changes, so that the program marks the rows holding a value of it (qdraw_objectHoldsValue).
#pragma once

#include "sql/EngineConnections.h"
#include "query/EngineDataProfiling.h"
#include "store/EngineObjects.h"

#include <QRgb>

#include <atomic>
#include <memory>
#include <mutex>

namespace Engine {

class TProfilingObject final : public TEngineItem {
public:
  TProfilingObject(TDeverirHandle context, std::shared_ptr<TConnectionExecutor> executor, const TProfileSource& from,
                   QList<TDatasetColumn> columns);
  ~TProfilingObject() override;

  // Profiles every column; subject is the object's own handle, the notifications' subject.
  void Start(TDeverirHandle subject);
  void Stop();
  bool Wait(int timeoutMs) const;

  TDeverirHandle DrawingContext() const { return FDrawingContext; }
  TDeverirHandle Subject() const { return FSubject; }
  TDeverirHandle Context() const { return FContext; }
  int32_t ColumnCount() const { return FProfiler.ColumnCount(); }
  TProfileState State(int32_t column) const { return FProfiler.State(column); }
  std::optional<TColumnProfile> Profile(int32_t column) const { return FProfiler.Profile(column); }
  // Nil for a column the object does not have.
  TDeverirHandle QualityDiagram(int32_t column) const;
  TDeverirHandle StatisticsDiagram() const { return FStatisticsDiagram; }
  // The statistics diagram shows the column's figures; an index out of range shows the first.
  void ShowStatistics(int64_t column);
  int32_t StatisticsColumn() const { return FStatisticsColumn; }
  // The width in pixels a column's distribution asks for, and whether the header diagrams are
  // laid out compact.
  double ProposedDistributionWidth() const { return 160; }
  bool IsCompact() const { return FCompact; }
  void SetCompact(bool compact);
  // The right-click menu of one of the object's diagrams (a drawing-side menu, QDPMenuItem...):
  // a column's diagram copies its distribution and switches the compact layout; the statistics
  // copy their figures and list the columns to go to. The object keeps the menu until the next
  // one is asked for or it goes. Main thread.
  TDeverirHandle MenuOf(TDeverirHandle diagram);

private:
  void ColumnStateChanged(int32_t column, TProfileState state);
  void DrawColumn(int32_t column);
  void DrawStatistics();
  void CopyStatistics();
  void CopyDistribution(int32_t column);
  // Hands the lines to the program for the clipboard ("DataProfilingWritePasteboard").
  void WritePasteboard(const QStringList& lines);

  const TDeverirHandle FContext;
  TDataProfiler FProfiler;
  const QList<TDatasetColumn> FColumns;
  TDeverirHandle FDrawingContext = 0;
  std::vector<TDeverirHandle> FQualityDiagrams;
  TDeverirHandle FStatisticsDiagram = 0;
  std::atomic<int32_t> FStatisticsColumn = 0;
  std::atomic<TDeverirHandle> FSubject = 0;
  std::atomic<bool> FStopped = false;
  std::atomic<bool> FCompact = true;
  std::mutex FDrawLock;
  TDeverirHandle FMenu = 0;
};

// The default colours the drawing side keeps by slot (QDPSetDefaultColor): 0 spotlight, 1 bar,
// 3 data-quality bar. A slot never set answers the colour given.
void SetProfilingColour(int32_t slot, QRgb colour);
QRgb ProfilingColour(int32_t slot, QRgb fallback);

// A click on a profiling object's quality diagram: on a bar (value: its category) it spotlights
// that bar, or drops it when it was the spotlighted one; beside the bars (nil) it drops the
// spotlight. False when the diagram is no profiling object's. Main thread.
bool SpotlightProfilingValue(TDeverirHandle diagram, const QString* value);

// The spotlight commands of a data source's preview grid on a cell of a column: they act on the
// bar of the column's diagram that holds the cell's text (none for a NULL cell or a text no bar
// holds). The bars of one column are spotlighted at a time. This makes that bar the only one;
// Add adds it to the spotlighted bars of its column (the others go dark); Remove drops it;
// RemoveAll drops every spotlight; Invert spotlights the bars of the spotlighted column that
// were not. The diagrams repaint and "DataProfilingSpotlightRows" tells the change; false when
// no bar changed. The menu mask says which commands change something for the cell.
enum class TSpotlightCommand { This, Add, Remove, RemoveAll, Invert };
inline constexpr int32_t SpotlightMenuThis = 1;
inline constexpr int32_t SpotlightMenuAdd = 2;
inline constexpr int32_t SpotlightMenuRemove = 4;
inline constexpr int32_t SpotlightMenuRemoveAll = 8;
inline constexpr int32_t SpotlightMenuInvert = 16;
bool SpotlightProfilingCell(const TProfilingObject& owner, TSpotlightCommand command, int32_t column,
                            const QString* text);
int32_t ProfilingSpotlightMenuMask(const TProfilingObject& owner, int32_t column, const QString* text);

// The statistics of a column as the statistics diagram lists them: a name and a text per line.
QList<std::pair<QString, QString>> ProfileFigures(const TColumnProfile& profile);

// Tells the program the hint of a profiling object's diagram under the mouse
// ("DataProfilingDiagramHintChanged", subject: the diagram, user information: the text in UTF-8,
// empty for none). False for any other diagram.
bool TellProfilingDiagramHint(TDeverirHandle diagram, const QString& hint);

// The menu of a profiling object's diagram (TProfilingObject::MenuOf); nil for any other diagram.
TDeverirHandle ProfilingDiagramMenu(TDeverirHandle diagram);

// What a profiling menu item does when its owner runs it: the drawing side's own action (0), a
// copy of the diagram's figures (1), or the column the item names shown and made current (2),
// which the owner may do itself.
inline constexpr int32_t ProfilingMenuActionDefault = 0;
inline constexpr int32_t ProfilingMenuActionCopy = 1;
inline constexpr int32_t ProfilingMenuActionShowColumn = 2;

} // namespace Engine
