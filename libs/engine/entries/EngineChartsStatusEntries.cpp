// The charts workspace entries that answer questions about single objects for the object list,
// the information pane and the designers: an object's display status and the texts behind it,
// its snapshot picture, the parameters' collection and identifiers (and whether a text is one); and the two that act: the
// field order changed, and a right-click action run without naming its workspace.
#include "store/EngineCallbacks.h"
#include "services/EngineChartsFormService.h"
#include "scene/EngineChartsRightClick.h"
#include "store/EngineContext.h"
#include "model/EngineExpressions.h"
#include "store/EngineNotifications.h"
#include "store/EngineObjectStore.h"
#include "scene/EngineSnapshots.h"
#include "store/EngineTexts.h"
#include "cc_engine.h"

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// The display statuses the object list draws an overlay for.
constexpr int32_t DisplayStatusNormal = 0;
constexpr int32_t DisplayStatusError = 1;
constexpr int32_t DisplayStatusPending = 2;

void SetResult(char** result, const QString& text)
{
  if (result)
    *result = text.isEmpty() ? nullptr : DuplicateText(text.toUtf8());
}

} // namespace

TDeverirHandle ChartsWorkspaceFormObtainParameterCollection(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  // The workspace's parameters are the Parameters list of its charts object.
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  return service ? service->Charts() : 0;
}

void ChartsWorkspaceFormObtainParameterIdentifier(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                  const char* parameterName, char** result)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  const QString name = parameterName ? QString::fromUtf8(parameterName) : QString();
  SetResult(result, service && !name.isEmpty() ? ParameterIdentifierText(name) : QString());
}

// Whether the text is, exactly, the identifier of one of the workspace's parameters.
uint8_t ChartsWorkspaceFormIsParameterIdentifier(TDeverirHandle context, TDeverirHandle hCMFormService, const char* str)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  if (!service || !str || !*str)
    return 0;
  const QString text = QString::fromUtf8(str);
  for (const TDeverirHandle parameter : service->Objects(ChartsProp::Parameters))
    if (ParameterIdentifierText(ReadText(parameter, ParameterProp::Name)) == text)
      return 1;
  return 0;
}

// A filter value that is a parameter's identifier stands for the parameter's current value: the
// hint names the parameter and that value, in a filter row and in the value picker's list alike.
// Any other text has no hint.
void ChartsWorkspaceFormObtainFilterHint(TDeverirHandle context, TDeverirHandle hCMFormService,
                                         TDeverirHandle hChartsObject, const char* str, uint8_t obtainHintInValueList,
                                         char** result)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  const QString text = str ? QString::fromUtf8(str) : QString();
  QString hint;
  if (service && !text.isEmpty())
    for (const TDeverirHandle parameter : service->Objects(ChartsProp::Parameters))
      if (const QString name = ReadText(parameter, ParameterProp::Name); ParameterIdentifierText(name) == text) {
        const QString value = ReadText(parameter, ParameterProp::DisplayCurrentValue);
        hint = LocaliseText(u"Parameter \"%1\": %2"_s)
                 .arg(name, value.isEmpty() ? LocaliseText(u"(no value)"_s) : value);
        break;
      }
  SetResult(result, hint);
}

void ChartsWorkspaceFormObtainSnapshotPath(TDeverirHandle context, TDeverirHandle hCMFormService,
                                           TDeverirHandle hChartsObject, char** result)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  if (!service || !service->Holds(ChartsProp::Charts, hChartsObject)) {
    SetResult(result, QString());
    return;
  }
  SetResult(result, service->ChartPicturePath(hChartsObject));
}

// An object that cannot be computed is in error; a data source with criteria still to apply is
// pending; anything else is normal.
int32_t ChartsWorkspaceFormObtainObjectDisplayStatus(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                     TDeverirHandle hCMObject)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  if (!service || !service->HoldsAny(hCMObject))
    return DisplayStatusNormal;
  if (const std::optional<QString> error = service->InvalidObjectError(hCMObject); error && !error->isEmpty())
    return DisplayStatusError;
  return service->HasPendingChangesToApply(hCMObject) ? DisplayStatusPending : DisplayStatusNormal;
}

void ChartsWorkspaceFormObtainPendingObjectWarningMessage(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                          TDeverirHandle hCMObject, char** result)
{
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  SetResult(result, service && service->HoldsAny(hCMObject) && service->HasPendingChangesToApply(hCMObject)
                      ? LocaliseText(u"Changes to the filters, sorts or fields have not been applied yet."_s)
                      : QString());
}

// Every object a workspace file holds is one this version reads whole (the file's reader refuses
// anything else), so no object has an incompatibility to explain.
void ChartsWorkspaceFormObtainIncompatibleObjectErrorMessage(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                             TDeverirHandle hCMObject, char** result)
{
  SetResult(result, QString());
}

// The program stored the new order and asks for the fields in it; the designers hear that they
// should list them again.
void ChartsWorkspaceFormUpdatedFieldSortType(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  if (const auto service = FindChartsWorkspaceService(context, hCMFormService))
    NotificationPostToContext(context, "ChartsFieldSortTypeChanged", service->Charts(), nullptr);
}

// A right-click action belongs to the menu of one workspace's diagram: the workspace that shows
// the diagram runs it.
void ChartsRunRightClickAction(TDeverirHandle context, TDeverirHandle hRightClickAction)
{
  if (!ContextObject(context) || !ColourChoiceOf(hRightClickAction))
    return;
  for (const std::shared_ptr<TFormService>& each : FormServicesOf(context))
    if (const auto service = std::dynamic_pointer_cast<TChartsWorkspaceService>(each))
      if (service->RunRightClickAction(hRightClickAction))
        return;
}

} // namespace Engine
