#include "model/CMProjectObjectTypeRows.h"

#include "model/CMContext.h"
#include "model/CMProject.h"
#include "model/CMSnippet.h"
#include "model/CMVirtualGroup.h"

std::span<const TCMObjectTypeRow> ProjectObjectTypeRows()
{
  static const TCMObjectTypeRow rows[] = {
    {TCMObjectType::Context, TCMBaseClass::Of<TCMContext>()},
    {TCMObjectType::Project, TCMBaseClass::Of<TCMProject>()},
    {TCMObjectType::Snippet, TCMBaseClass::Of<TCMSnippet>()},
    {TCMObjectType::VirtualGroup, TCMBaseClass::Of<TCMVirtualGroup>()},
  };
  return rows;
}

void RegisterProjectObjectTypeRows() { RegisterCMObjectTypeRows(ProjectObjectTypeRows()); }

void UnregisterProjectObjectTypeRows() { UnregisterCMObjectTypeRows(ProjectObjectTypeRows()); }
