/*
 * Reads the handle from the context object's wrapper at each call.
 */
#include "forms/DataDockableBaseForm.h"

#include "model/CMBase.h"

TDeverirHandle TDataDockableBaseForm::GetContextObjectHandle()
{
  return FContextObject ? FContextObject->CCHandle() : 0;
}
