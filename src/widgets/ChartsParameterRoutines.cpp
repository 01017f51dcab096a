#include "widgets/ChartsParameterRoutines.h"

#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "model/CMChartsParameter.h"
#include "model/CMObject.h"
#include "widgets/FilterNestedListFrame.h"
#include "widgets/FilterValuePopup.h"
#include "widgets/HintPopover.h"

#include <QCheckBox>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

bool TryShowParameterTourHint(THintPopoverManager* manager, const QString& valueName, TPopoverPosition position,
                              QWidget* ownerForm, QWidget* targetContainer, QWidget* target, const QRect& area = {},
                              QWidget* widthLimit = nullptr)
{
  if (!manager)
    return false;
  auto info = std::make_unique<THintPopoverInfo>();
  info->RegistryKey = u"Software\\Ambervale\\DeverirOrvanta\\ChartsWorkspace"_s;
  info->RegistryValueName = valueName;
  info->Caption = Translate(u"Parameters can be used here"_s);
  info->ImageIndex = 669;
  info->SetTargetInfo(position, target, targetContainer);
  info->TargetArea = area;
  info->WidthLimit = widthLimit;
  return manager->TryCreateHint(std::move(info), ownerForm, target, true);
}

} // namespace

void ObtainParameterIdentifierList(TDeverirHandle hCMFormService, QStringList& target,
                                   bool includeDataSourceRetrievalParameter, bool includeClientAttributeParameter)
{
  const auto parameters = CCDeverir->chartsWorkspaceFormObtainParameters(
    hCMFormService, includeDataSourceRetrievalParameter, includeClientAttributeParameter);
  if (!parameters)
    return;
  QStringList identifiers;
  for (const TDeverirHandle handle : *parameters) {
    TCMChartsParameter parameter;
    parameter.setCCHandle(handle);
    QString name;
    {
      const TCMReadAccess access(parameter);
      name = parameter.GetName();
    }
    identifiers << CCDeverir->chartsWorkspaceFormObtainParameterIdentifier(hCMFormService, name);
  }
  identifiers.sort(Qt::CaseInsensitive);
  target << identifiers;
}

bool HasChartsParameters(TDeverirHandle hCMFormService, bool includeDataSourceRetrievalParameter,
                         bool includeClientAttributeParameter)
{
  const auto parameters = CCDeverir->chartsWorkspaceFormObtainParameters(
    hCMFormService, includeDataSourceRetrievalParameter, includeClientAttributeParameter);
  return parameters && !parameters->isEmpty();
}

bool TryShowParameterTabTourHint(THintPopoverManager* manager, QWidget* ownerForm, QWidget* targetContainer,
                                 QWidget* target, const QRect& area)
{
  // Beside the pane, over the editor it serves, at area (the pane's lowest rows): above it the
  // hint would cover the tools over the editor, below it the editor's own buttons, and at the
  // pane's top the lines the user types first.
  return TryShowParameterTourHint(manager, ParameterTabTourHint, popoLeft, ownerForm, targetContainer, target, area);
}

bool TryShowParameterPageTourHint(THintPopoverManager* manager, QWidget* ownerForm, QWidget* targetContainer,
                                  QWidget* tab)
{
  // Under the tab, pointing up at it, over the pane's heading and no wider than the pane: over the
  // tab it would cover the window's tab row and the buttons at the window's top right, and wider
  // than the pane the editor's first lines beside it.
  return TryShowParameterTourHint(manager, ParameterTabTourHint, popoBottom, ownerForm, targetContainer, tab, {},
                                  targetContainer);
}

bool TryShowParameterFilterTourHint(THintPopoverManager* manager, QWidget* ownerForm, QWidget* targetContainer,
                                    QWidget* target)
{
  return TryShowParameterTourHint(manager, ParameterFilterTourHint, popoBottom, ownerForm, targetContainer, target);
}

void SetupParameterValueFilter(TFilterNestedListFrame& builder, TDeverirHandle hCMFormService,
                               THintPopoverManager* hints)
{
  const QPointer<THintPopoverManager> manager(hints);
  builder.setupValuePickerCustomValueFilter(
    Translate(u"Show Parameters Only"_s), false,
    [hCMFormService](bool checked, const QString& value) {
      return !checked || CCDeverir->chartsWorkspaceFormIsParameterIdentifier(hCMFormService, value);
    },
    [hCMFormService, manager](TFilterValuePopupEditForm* form, QCheckBox* box) {
      if (manager && HasChartsParameters(hCMFormService, true, false))
        TryShowParameterFilterTourHint(manager, form, box->parentWidget(), box);
    },
    [manager](QCheckBox* box) {
      if (manager && manager->CheckHintExistByOwnerControl(box))
        manager->CloseHints(ParameterFilterTourHint, true);
    });
}
