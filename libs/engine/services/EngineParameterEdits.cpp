/*
 * Keeps a table of open edits, keyed by the handle of the copy, which stays the ticket for an edit
 * until it ends. Beginning an edit fills a copy and enters it, asking for the pane builds one over
 * that copy on demand, and committing reads the copy's values back and hands them to the workspace
 * service. A successful commit and a cancel both end in the same cleanup, while a refused commit
 * leaves the entry for another try. A parameter handle of 0 in an entry marks an addition.
 */
#include "services/EngineParameterEdits.h"

#include "services/EngineChartsFormService.h"
#include "services/EngineParameterPane.h"

#include <map>
#include <mutex>

namespace Engine {

namespace {

struct TEdit {
  TDeverirHandle Service = 0;
  TDeverirHandle Parameter = 0;
  TDeverirHandle Context = 0;
  std::shared_ptr<TParameterPropertiesPane> Pane;
};

// Guards the map and the entries in it. It is not recursive, and panes are registered and copies
// destroyed while it is held, so neither may call back into these functions on the same thread.
std::mutex EditsLock;
std::map<TDeverirHandle, TEdit> Edits;

// Forgets an edit that is over: its pane leaves the context with its tree, and the copy goes.
void EndEdit(std::map<TDeverirHandle, TEdit>::iterator edit)
{
  // The caller holds EditsLock. The pane and the key are used before the erase, which invalidates
  // the iterator.
  if (edit->second.Pane)
    RegisterControlPane(edit->second.Context, edit->second.Pane->Root(), nullptr);
  const TDeverirHandle copy = edit->first;
  Edits.erase(edit);
  DestroyObject(copy);
}

} // namespace

TDeverirHandle BeginParameterEdit(TDeverirHandle service, TDeverirHandle parameter)
{
  const auto found = FindChartsWorkspaceService(service);
  // Checked before the copy is created, so a refused handle leaves no object behind.
  if (!found || !found->Holds(ChartsProp::Parameters, parameter))
    return 0;
  const TDeverirHandle copy = CreateObject(TObjectType(ChartsType::Parameter), 0);
  for (const int32_t property :
       {ParameterProp::Name, ParameterProp::CurrentValue, ParameterProp::DisplayCurrentValue, ParameterProp::Remarks})
    WriteValue(copy, property, ReadText(parameter, property));
  for (const int32_t property : {ParameterProp::DataType, ParameterProp::AllowedValueType})
    WriteValue(copy, property, ReadPlain<int32_t>(parameter, property).value_or(0));
  const std::lock_guard lock(EditsLock);
  Edits[copy] = {service, parameter, found->Context(), nullptr};
  return copy;
}

TDeverirHandle BeginParameterAdd(TDeverirHandle service)
{
  const auto found = FindChartsWorkspaceService(service);
  if (!found)
    return 0;
  const TDeverirHandle copy = CreateObject(TObjectType(ChartsType::Parameter), 0);
  WriteValue(copy, ParameterProp::Name, found->NewName(ChartsProp::Parameters));
  for (const int32_t property : {ParameterProp::CurrentValue, ParameterProp::DisplayCurrentValue, ParameterProp::Remarks})
    WriteValue(copy, property, QString());
  WriteValue(copy, ParameterProp::DataType, int32_t(TChartsFieldType::String));
  WriteValue(copy, ParameterProp::AllowedValueType, int32_t(TAllowedValueType::Any));
  const std::lock_guard lock(EditsLock);
  // The 0 must be passed again as the parameter when asking for the pane or committing, since both
  // compare it with the entry.
  Edits[copy] = {service, 0, found->Context(), nullptr};
  return copy;
}

namespace {

// What a copy for a new parameter holds, as the workspace would keep it.
TParameter NewParameterOf(TDeverirHandle copy)
{
  TParameter parameter;
  parameter.Name = ReadText(copy, ParameterProp::Name);
  parameter.DataType = TChartsFieldType(ReadPlain<int32_t>(copy, ParameterProp::DataType).value_or(0));
  parameter.Remarks = ReadText(copy, ParameterProp::Remarks);
  return parameter;
}

} // namespace

TDeverirHandle ParameterEditPane(TDeverirHandle service, TDeverirHandle copy, TDeverirHandle parameter)
{
  TEdit edit;
  {
    const std::lock_guard lock(EditsLock);
    const auto it = Edits.find(copy);
    if (it == Edits.end() || it->second.Service != service || it->second.Parameter != parameter)
      return 0;
    if (it->second.Pane)
      return it->second.Pane->Root();
    // Copied out so that the context can be used after the lock is released.
    edit = it->second;
  }
  const auto found = FindChartsWorkspaceService(service);
  const auto definition = found && parameter ? found->Definition(parameter) : std::nullopt;
  const TParameter* held = definition ? std::get_if<TParameter>(&*definition) : nullptr;
  // An existing parameter needs a definition that is a TParameter; an addition needs only the
  // service.
  if (parameter ? !held : !found)
    return 0;
  // Built without the lock; two asking at once keep the first.
  auto made = held ? std::make_shared<TParameterPropertiesPane>(edit.Context, copy, *held)
                   : std::make_shared<TParameterPropertiesPane>(edit.Context, copy);
  const std::lock_guard lock(EditsLock);
  // Looked up again because the edit may have ended while the pane was being built. If two threads
  // each build one, the second finds Pane set, drops its own and returns the first one's root.
  const auto it = Edits.find(copy);
  if (it == Edits.end())
    return 0;
  if (!it->second.Pane) {
    it->second.Pane = made;
    RegisterControlPane(edit.Context, made->Root(), made);
  }
  return it->second.Pane->Root();
}

std::shared_ptr<TParameterPropertiesPane> ParameterEditPaneOf(TDeverirHandle copy)
{
  const std::lock_guard lock(EditsLock);
  const auto it = Edits.find(copy);
  return it == Edits.end() ? nullptr : it->second.Pane;
}

bool CommitParameterEdit(TDeverirHandle service, TDeverirHandle copy, TDeverirHandle parameter)
{
  std::shared_ptr<TParameterPropertiesPane> pane;
  {
    const std::lock_guard lock(EditsLock);
    const auto it = Edits.find(copy);
    if (it == Edits.end() || it->second.Service != service || it->second.Parameter != parameter)
      return false;
    if (it->second.Pane && it->second.Pane->TakeRefusal())
      return false;
    // This reference keeps the pane alive for Refuse below, even if the edit is cancelled
    // meanwhile.
    pane = it->second.Pane;
  }
  const auto found = FindChartsWorkspaceService(service);
  if (!found)
    return false;
  if (parameter) {
    // Only the current value goes back to an existing parameter; a changed name or remark in the
    // copy is not written.
    if (!found->SetParameterValue(parameter, ReadText(copy, ParameterProp::CurrentValue)))
      return false;
  } else {
    TDeverirHandle added = 0;
    const QString refusal = found->AddParameter(NewParameterOf(copy), ReadText(copy, ParameterProp::CurrentValue), added);
    if (!refusal.isEmpty()) {
      if (pane)
        pane->Refuse(refusal);
      return false;
    }
  }
  const std::lock_guard lock(EditsLock);
  // A cancel may have removed the entry while the service worked without the lock; the commit
  // still counts as done.
  if (const auto it = Edits.find(copy); it != Edits.end())
    EndEdit(it);
  return true;
}

bool CancelParameterEdit(TDeverirHandle service, TDeverirHandle copy)
{
  const std::lock_guard lock(EditsLock);
  const auto it = Edits.find(copy);
  if (it == Edits.end() || it->second.Service != service)
    return false;
  EndEdit(it);
  return true;
}

size_t OpenParameterEdits()
{
  const std::lock_guard lock(EditsLock);
  return Edits.size();
}

} // namespace Engine
