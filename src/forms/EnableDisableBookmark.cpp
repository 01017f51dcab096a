/*
 * Empties a bookmark: both state maps and the remembered focus control.
 */
#include "forms/EnableDisableBookmark.h"

void TEnableDisableBookmark::Clear()
{
  FControlsDict.clear();
  FActionsDict.clear();
  FFocusedControl = nullptr;
}
