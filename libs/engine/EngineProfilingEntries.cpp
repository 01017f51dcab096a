// The entries of data profiling. A form service handle that is not a live table view form, or a
// profiling handle that is not a live profiling object, is refused: the entry answers False, 0 or
// does nothing.
#include "EngineContext.h"
#include "EngineDiagrams.h"
#include "EngineProfilingObjects.h"
#include "EngineTableViewForm.h"
#include "cc_engine.h"

namespace Engine {

namespace {

// A context that is not live, an unknown form handle and a form of another kind all come out as
// null, because the cast of a null pointer is null too. The callers therefore need only one test.
std::shared_ptr<TTableViewFormService> ProfiledForm(TDeverirHandle context, TDeverirHandle formService)
{
  if (ContextObject(context) == 0)
    return nullptr;
  return std::dynamic_pointer_cast<TTableViewFormService>(FindFormService(formService));
}

// The same gate for profiling handles: null when either the context or the profiling object is not
// live.
std::shared_ptr<TProfilingObject> Profiling(TDeverirHandle context, TDeverirHandle profiling)
{
  return ContextObject(context) == 0 ? nullptr : Find<TProfilingObject>(profiling);
}

} // namespace

uint8_t StartDataProfilingTableViewForm(TDeverirHandle context, TDeverirHandle hFormService)
{
  const auto form = ProfiledForm(context, hFormService);
  // The && keeps StartProfiling from running on a refused form; 1 means that the form was found
  // and that it reported a start.
  return form && form->StartProfiling() ? 1 : 0;
}

void ExitDataProfilingTableViewForm(TDeverirHandle context, TDeverirHandle hFormService)
{
  if (const auto form = ProfiledForm(context, hFormService))
    form->ExitProfiling();
}

TDeverirHandle ObtainCSDataProfiling(TDeverirHandle context, TDeverirHandle hFormService)
{
  const auto form = ProfiledForm(context, hFormService);
  return form ? form->Profiling() : 0;
}

int32_t ObtainDataProfilingState(TDeverirHandle context, TDeverirHandle hDataProfiling, int32_t dataIndex)
{
  const auto profiling = Profiling(context, hDataProfiling);
  // The state crosses the boundary as the number of its TProfileState value, and a refused handle
  // reads as Default.
  return int32_t(profiling ? profiling->State(dataIndex) : TProfileState::Default);
}

TDeverirHandle ObtainQDPContext(TDeverirHandle context, TDeverirHandle hDataProfiling)
{
  const auto profiling = Profiling(context, hDataProfiling);
  return profiling ? profiling->DrawingContext() : 0;
}

void SetQDPContextTimerControl(TDeverirHandle context, TDeverirHandle hDataProfiling, TDeverirHandle vfTimerControl)
{
  // Repaints go through the view library: the control needs no timer of its own, but it must be
  // one of the context's.
  if (const auto profiling = Profiling(context, hDataProfiling)) {
    // The control is added only while its context differs from the profiling's drawing context, so
    // a repeated call with the same control does not add it twice. An unknown control is ignored.
    const auto control = ViewControlState(vfTimerControl);
    if (control && control->Context != profiling->DrawingContext())
      VfContextAddControl(profiling->DrawingContext(), vfTimerControl);
  }
}

TDeverirHandle ObtainDataQualityDiagram(TDeverirHandle context, TDeverirHandle hDataProfiling, int32_t dataIndex)
{
  const auto profiling = Profiling(context, hDataProfiling);
  // The index is checked by QualityDiagram itself, which answers 0 for a column outside the list.
  return profiling ? profiling->QualityDiagram(dataIndex) : 0;
}

TDeverirHandle ObtainDataStatisticsDiagram(TDeverirHandle context, TDeverirHandle hDataProfiling)
{
  const auto profiling = Profiling(context, hDataProfiling);
  return profiling ? profiling->StatisticsDiagram() : 0;
}

double ObtainProposedWidthOfDataDistributionDiagram(TDeverirHandle context, TDeverirHandle hDataProfiling)
{
  const auto profiling = Profiling(context, hDataProfiling);
  return profiling ? profiling->ProposedDistributionWidth() : 0;
}

void ShowDataProfilingDataStatistics(TDeverirHandle context, TDeverirHandle hDataProfiling, int64_t columnIndex)
{
  if (const auto profiling = Profiling(context, hDataProfiling))
    profiling->ShowStatistics(columnIndex);
}

uint8_t ObtainColumnQualityAndDistributionDiagramIsCompact(TDeverirHandle context, TDeverirHandle hDataProfiling)
{
  const auto profiling = Profiling(context, hDataProfiling);
  // Refusal answers 1 here, not 0: without a live profiling object the layout reads as compact.
  return profiling ? profiling->IsCompact() : 1;
}

void UpdateColumnQualityAndDistributionDiagramLayout(TDeverirHandle context, TDeverirHandle hDataProfiling,
                                                     uint8_t isCompact)
{
  // Each nonzero value counts as compact. The object compares it with its present layout and
  // notifies only on a change.
  if (const auto profiling = Profiling(context, hDataProfiling))
    profiling->SetCompact(isCompact != 0);
}

} // namespace Engine
