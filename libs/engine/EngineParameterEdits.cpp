/*
 * Lets a parameter be edited on a detached copy. BeginParameterEdit makes the copy and records its
 * service and parameter; CommitParameterEdit checks that record, passes the copy's value to the
 * service and forgets the copy only on success; CancelParameterEdit just forgets it. One lock
 * guards the map of open edits.
 */
#include "EngineParameterEdits.h"

#include "EngineChartsFormService.h"

#include <map>
#include <mutex>

namespace Engine {

namespace {

struct TEdit {
  TDeverirHandle Service = 0;
  TDeverirHandle Parameter = 0;
};

std::mutex EditsLock;
std::map<TDeverirHandle, TEdit> Edits;

} // namespace

TDeverirHandle BeginParameterEdit(TDeverirHandle service, TDeverirHandle parameter)
{
  const auto found = FindChartsWorkspaceService(service);
  if (!found || !found->Holds(ChartsProp::Parameters, parameter))
    return 0;
  // Parent 0 keeps the copy outside the workspace.
  const TDeverirHandle copy = CreateObject(TObjectType(ChartsType::Parameter), 0);
  for (const int32_t property :
       {ParameterProp::Name, ParameterProp::CurrentValue, ParameterProp::DisplayCurrentValue, ParameterProp::Remarks})
    WriteValue(copy, property, ReadText(parameter, property));
  for (const int32_t property : {ParameterProp::DataType, ParameterProp::AllowedValueType})
    WriteValue(copy, property, ReadPlain<int32_t>(parameter, property).value_or(0));
  const std::lock_guard lock(EditsLock);
  Edits[copy] = {service, parameter};
  return copy;
}

bool CommitParameterEdit(TDeverirHandle service, TDeverirHandle copy, TDeverirHandle parameter)
{
  {
    const std::lock_guard lock(EditsLock);
    const auto it = Edits.find(copy);
    if (it == Edits.end() || it->second.Service != service || it->second.Parameter != parameter)
      return false;
  }
  // The map's lock is already released here, so setting the value does not hold up other edits. On
  // a refusal the entry stays, and the caller can correct the copy and commit again.
  const auto found = FindChartsWorkspaceService(service);
  if (!found || !found->SetParameterValue(parameter, ReadText(copy, ParameterProp::CurrentValue)))
    return false;
  const std::lock_guard lock(EditsLock);
  // Erases by key, since the earlier iterator may have gone stale while the lock was released; a
  // missing key does no harm.
  Edits.erase(copy);
  return true;
}

bool CancelParameterEdit(TDeverirHandle service, TDeverirHandle copy)
{
  const std::lock_guard lock(EditsLock);
  const auto it = Edits.find(copy);
  if (it == Edits.end() || it->second.Service != service)
    return false;
  Edits.erase(it);
  return true;
}

size_t OpenParameterEdits()
{
  const std::lock_guard lock(EditsLock);
  return Edits.size();
}

} // namespace Engine
