#include "model/CMContext.h"

TCCHolderStatus TCMContext::GetStatus()
{
  return ssOpened;
}

void TCMContext::fetchProperties()
{
  FLocalProjectHandle_Cache = LocalProject();
}
