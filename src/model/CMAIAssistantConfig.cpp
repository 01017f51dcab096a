#include "model/CMAIAssistantConfig.h"

void TCMAIAssistantConfig::SetProvider(TCMAIAssistantProvider provider)
{
  SetIntProperty(Provider, provider);
}
