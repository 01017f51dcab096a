#include "forms/DockableBaseForm.h"

#include "startup/DeverirOptions.h"
#include "startup/Localization.h"

#include <QCloseEvent>
#include <QStatusBar>

TDockableBaseForm::TDockableBaseForm(QWidget* owner)
  : TWindowBaseForm(owner)
  , FMainMenuCaption(Translate(QStringLiteral("Form")))
{
}

void TDockableBaseForm::SetStatusBar(QStatusBar* value)
{
  FStatusBar = value;
  if (value)
    value->setSizeGripEnabled(false);
}

void TDockableBaseForm::SetCurrentInformationPane(TInformationPane value)
{
  FInformationPaneList.removeAll(value);
  FInformationPaneList.append(value);
  if (DeverirOptions.ShowBigAIButton && value != ipAIAssistant)
    FInformationPaneList.removeAll(ipAIAssistant);
}

bool TDockableBaseForm::CloseForm()
{
  close();
  return FCloseQueryPassed;
}

TCloseFormStatus TDockableBaseForm::CloseDockableForm()
{
  close();
  return CloseFormStatus();
}

TCloseFormStatus TDockableBaseForm::CloseFormStatus() const
{
  if (FCloseQueryPassed)
    return cfClosed;
  return FCloseAfterSave ? cfClosing : cfAbort;
}

void TDockableBaseForm::closeEvent(QCloseEvent* event)
{
  FCloseQueryPassed = CloseQuery();
  if (FCloseQueryPassed)
    TWindowBaseForm::closeEvent(event);
  else
    event->ignore();
}
