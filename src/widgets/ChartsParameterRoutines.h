// What the designers and their dialogs share about the workspace's parameters: their identifiers
// (the texts a filter or a script uses to name them), whether there are any, the one-time hints
// that point the user at them, and the value editor's "Show Parameters Only" box of a filter
// builder.
//
// Main thread, except ObtainParameterIdentifierList and HasChartsParameters (any thread).
#pragma once

#include "DeverirAbi.h"

#include <QRect>
#include <QStringList>

class QWidget;
class TFilterNestedListFrame;
class THintPopoverManager;

// The parameters' identifiers sorted ignoring case, appended to target; unchanged with no list.
void ObtainParameterIdentifierList(TDeverirHandle hCMFormService, QStringList& target,
                                   bool includeDataSourceRetrievalParameter, bool includeClientAttributeParameter);
bool HasChartsParameters(TDeverirHandle hCMFormService, bool includeDataSourceRetrievalParameter,
                         bool includeClientAttributeParameter);

// The one-time hints "Parameters can be used here" for the owner form, pointing at target inside
// targetContainer: left of the parameters' pane at area (its lowest rows, in the pane's
// coordinates), below the value editor's box. False without a manager or when the user closed
// that hint before.
inline const QString ParameterTabTourHint = QStringLiteral("ParameterTabTourHint");
inline const QString ParameterFilterTourHint = QStringLiteral("ParameterFilterTourHint");
bool TryShowParameterTabTourHint(THintPopoverManager* manager, QWidget* ownerForm, QWidget* targetContainer,
                                 QWidget* target, const QRect& area);
// The same hint under the tab of a page that holds the parameters, pointing up at it.
bool TryShowParameterPageTourHint(THintPopoverManager* manager, QWidget* ownerForm, QWidget* targetContainer,
                                  QWidget* tab);
bool TryShowParameterFilterTourHint(THintPopoverManager* manager, QWidget* ownerForm, QWidget* targetContainer,
                                    QWidget* target);

// Gives the builder's value editor the box "Show Parameters Only", unchecked at first: checked, the
// sample values keep only the workspace's parameter identifiers. While the workspace has
// parameters, the editor shows the one-time hint at the box (with a manager); clicking the box
// closes that hint for good.
void SetupParameterValueFilter(TFilterNestedListFrame& builder, TDeverirHandle hCMFormService,
                               THintPopoverManager* hints);
