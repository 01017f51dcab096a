/*
 * Runs the profiling of one data source and draws its results: a quality diagram per column and
 * one statistics table for a chosen column, all in a drawing context the object owns. Start
 * launches the profiler, whose state callback redraws the column concerned and, when no column is
 * analyzing any more, posts the completion once. Drawing reads the profiler's state under
 * FDrawLock and replaces the whole scene of a diagram. The colour slots are shared by the process
 * behind their own lock and are read at the time of drawing.
 */
#include "EngineProfilingObjects.h"

#include "EngineDiagrams.h"
#include "EngineNotifications.h"
#include "qdrawing_engine.h"
#include "vf_engine.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <mutex>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// Lock guards Colours; both colour functions hold it for their whole access.
struct TColourSlots {
  std::mutex Lock;
  QHash<int32_t, QRgb> Colours;
};

// A local static is built at its first use, and by one thread only, so the slots are ready
// whichever entry is called first.
TColourSlots& ColourSlots()
{
  static TColourSlots colourSlots;
  return colourSlots;
}

// The bar colour before the program sets one (the option's default).
constexpr QRgb DefaultBarColour = qRgb(0x00, 0xA8, 0xC9);

// Null shows as "-", and numbers follow the user's locale with up to 15 significant digits.
QString FigureText(const QVariant& value)
{
  if (value.isNull())
    return u"-"_s;
  bool isNumber = false;
  const double number = value.toDouble(&isNumber);
  // A text such as "007" also converts to a number; the type test keeps it as written instead of
  // showing 7.
  if (isNumber && value.typeId() != QMetaType::QString)
    return QLocale().toString(number, 'g', 15);
  return value.toString();
}

QString StateMessage(TProfileState state, const QString& error)
{
  switch (state) {
  case TProfileState::Analyzing:
    return u"Analyzing..."_s;
  case TProfileState::Stopped:
    return u"Stopped."_s;
  case TProfileState::Error:
    return error;
  // Catches the remaining states, among them a completed column that has no profile to show.
  default:
    return u"No data."_s;
  }
}

} // namespace

void SetProfilingColour(int32_t slot, QRgb colour)
{
  const std::lock_guard lock(ColourSlots().Lock);
  ColourSlots().Colours.insert(slot, colour);
}

// The fallback is only returned, not stored, so a slot stays unset until SetProfilingColour names
// it.
QRgb ProfilingColour(int32_t slot, QRgb fallback)
{
  const std::lock_guard lock(ColourSlots().Lock);
  return ColourSlots().Colours.value(slot, fallback);
}

QList<std::pair<QString, QString>> ProfileFigures(const TColumnProfile& profile)
{
  const QLocale locale;
  QList<std::pair<QString, QString>> figures{
    {u"Column"_s, profile.Column},
    {u"Rows"_s, locale.toString(qlonglong(profile.Rows))},
    {u"NULL Values"_s, locale.toString(qlonglong(profile.Nulls))},
    {u"Distinct Values"_s, locale.toString(qlonglong(profile.Distinct))},
  };
  // A column of kind Other gets no minimum and maximum rows at all, rather than empty ones; the
  // mean row likewise depends on there being a mean.
  if (profile.Kind != TProfileKind::Other) {
    figures.append({u"Minimum"_s, FigureText(profile.Min)});
    figures.append({u"Maximum"_s, FigureText(profile.Max)});
  }
  if (profile.Mean)
    figures.append({u"Mean"_s, locale.toString(*profile.Mean, 'g', 15)});
  return figures;
}

// The profiler gets columns before the list is moved into FColumns. That holds only while
// FProfiler is declared before FColumns in the class, since members are initialised in the order
// of their declaration.
TProfilingObject::TProfilingObject(TDeverirHandle context, std::shared_ptr<TConnectionExecutor> executor,
                                   const TProfileSource& from, QList<TDatasetColumn> columns)
    : FContext(context), FProfiler(std::move(executor), from, columns), FColumns(std::move(columns))
{
  FDrawingContext = VfContextCreate();
  for (qsizetype i = 0; i < FColumns.size(); ++i) {
    FQualityDiagrams.push_back(VfDiagramCreate());
    VfContextAddDiagram(FDrawingContext, FQualityDiagrams.back());
  }
  FStatisticsDiagram = VfDiagramCreate();
  VfContextAddDiagram(FDrawingContext, FStatisticsDiagram);
  // Set last, because the callback draws into the diagrams made above.
  FProfiler.OnColumnState = [this](int32_t column, TProfileState state) { ColumnStateChanged(column, state); };
}

// Order matters: FStopped keeps the ending columns from announcing a completion, and the wait
// comes before the frees because a state callback still draws into these diagrams.
TProfilingObject::~TProfilingObject()
{
  FStopped = true;
  FProfiler.Stop();
  FProfiler.Wait(-1);
  for (const TDeverirHandle diagram : FQualityDiagrams)
    VfDiagramFree(diagram);
  VfDiagramFree(FStatisticsDiagram);
  VfContextFree(FDrawingContext);
}

void TProfilingObject::Start(TDeverirHandle subject)
{
  // Subject and flag are set before the profiler starts, since a column may end on another thread
  // at once and reads both.
  FSubject = subject;
  FStopped = false;
  FProfiler.Start();
  // Draws the states as they are now, so that the diagrams hold a scene before the first callback.
  for (int32_t column = 0; column < ColumnCount(); ++column)
    DrawColumn(column);
  DrawStatistics();
  NotificationPostToContext(FContext, "DataProfilingStarted", subject, nullptr);
  // A source without columns has nothing to wait for.
  if (ColumnCount() == 0)
    NotificationPostToContext(FContext, "DataProfilingCompleted", subject, nullptr);
}

void TProfilingObject::Stop()
{
  FStopped = true;
  FProfiler.Stop();
}

bool TProfilingObject::Wait(int timeoutMs) const { return FProfiler.Wait(timeoutMs); }

// Answers 0 for a column outside the list, so indexes from the program can be passed straight in.
TDeverirHandle TProfilingObject::QualityDiagram(int32_t column) const
{
  return column >= 0 && column < int32_t(FQualityDiagrams.size()) ? FQualityDiagrams.at(size_t(column)) : 0;
}

void TProfilingObject::ShowStatistics(int64_t column)
{
  // A column out of range selects the first one: with 5 columns, 7 and -1 both show column 0.
  FStatisticsColumn = column >= 0 && column < ColumnCount() ? int32_t(column) : 0;
  DrawStatistics();
}

void TProfilingObject::SetCompact(bool compact)
{
  // exchange hands back the former value, so setting the same layout again posts nothing.
  if (FCompact.exchange(compact) != compact)
    NotificationPostToContext(FContext, "DataProfilingColumnQualityAndDistributionDiagramLayoutChanged", FSubject,
                              nullptr);
}

// Redraws first and then looks for the end of the run. With three columns, the end of the first
// two returns from the loop while the third is still analyzing; the end of the third finds none
// left. After Stop the flag is already set, and no completion is posted.
void TProfilingObject::ColumnStateChanged(int32_t column, TProfileState state)
{
  DrawColumn(column);
  if (column == FStatisticsColumn)
    DrawStatistics();
  if (state == TProfileState::Analyzing || FStopped)
    return;
  for (int32_t i = 0; i < ColumnCount(); ++i)
    if (FProfiler.State(i) == TProfileState::Analyzing)
      return;
  // The last column to end tells it once, whichever thread it ended on.
  if (!FStopped.exchange(true))
    NotificationPostToContext(FContext, "DataProfilingCompleted", FSubject, nullptr);
}

void TProfilingObject::DrawColumn(int32_t column)
{
  // A column's state and its scene change together, whichever thread draws.
  const std::lock_guard lock(FDrawLock);
  const TProfileState state = FProfiler.State(column);
  const std::optional<TColumnProfile> profile = FProfiler.Profile(column);
  TChartScene scene;
  // Without a finished profile the scene carries only a message, which replaces the bars of an
  // earlier run.
  if (state != TProfileState::Completed || !profile) {
    scene.Message = StateMessage(state, FProfiler.Error(column));
  } else {
    TChartData data;
    data.DimensionNames = {profile->Column};
    data.MeasureNames = {u"Rows"_s};
    for (const TProfileBin& bin : profile->Bins)
      data.Rows.append(QVariantList{bin.Label, qlonglong(bin.Count)});
    const QLocale locale;
    const QString title = u"%1 distinct, %2 NULL"_s.arg(locale.toString(qlonglong(profile->Distinct)),
                                                          locale.toString(qlonglong(profile->Nulls)));
    scene = BuildChartScene(ChartsChartVerticalBar, title, data);
    // The colour is read from slot 1 at each drawing, so a colour set later shows when the column
    // is next drawn.
    scene.CustomColours.insert(0, ProfilingColour(1, DefaultBarColour));
    scene.GridLines = false;
  }
  SetDiagramScene(QualityDiagram(column), scene);
}

// Works as DrawColumn does, but lays the figures of the chosen column out as a table of names and
// values.
void TProfilingObject::DrawStatistics()
{
  const std::lock_guard lock(FDrawLock);
  const int32_t column = FStatisticsColumn;
  const TProfileState state = FProfiler.State(column);
  const std::optional<TColumnProfile> profile = FProfiler.Profile(column);
  TChartScene scene;
  if (state != TProfileState::Completed || !profile) {
    scene.Message = StateMessage(state, FProfiler.Error(column));
  } else {
    TChartData data;
    data.DimensionNames = {u"Statistic"_s, u"Value"_s};
    for (const auto& [name, value] : ProfileFigures(*profile))
      data.Rows.append(QVariantList{name, value});
    scene = BuildChartScene(ChartsChartTable, profile->Column, data);
  }
  SetDiagramScene(FStatisticsDiagram, scene);
}

} // namespace Engine

// The drawing side's entries.
namespace Engine {

namespace {

// Keeps a channel within a byte, so that a value such as 300 gives 255 and does not spill into its
// neighbour.
int32_t Channel(int32_t value) { return std::clamp(value, 0, 255); }

} // namespace

void QDPSetDefaultColor(int32_t slot, int32_t red, int32_t green, int32_t blue, double alpha)
{
  // Alpha runs from 0 to 1 and is rounded to the nearest step: 0.5 gives 127.5 + 0.5 = 128.
  SetProfilingColour(slot, qRgba(Channel(red), Channel(green), Channel(blue), Channel(int32_t(alpha * 255 + 0.5))));
}

void QDPObtainDefaultColor(int32_t slot, int32_t* red, int32_t* green, int32_t* blue, double* alpha, uint8_t)
{
  // An unset slot reads as the default bar colour, which is opaque. Alpha comes back from its
  // byte, so 0.5 set returns as 128 / 255, about 0.502. Null outputs are skipped.
  const QRgb colour = ProfilingColour(slot, DefaultBarColour);
  if (red)
    *red = qRed(colour);
  if (green)
    *green = qGreen(colour);
  if (blue)
    *blue = qBlue(colour);
  if (alpha)
    *alpha = qAlpha(colour) / 255.0;
}

} // namespace Engine
