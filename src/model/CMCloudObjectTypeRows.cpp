/*
 * Ties the two cloud object types to their wrapper classes and adds or removes them as one set.
 */
#include "model/CMCloudObjectTypeRows.h"

#include "model/CMCloud.h"

std::span<const TCMObjectTypeRow> CloudObjectTypeRows()
{
  // Static because the returned span only points at the rows and must stay valid after the return.
  static const TCMObjectTypeRow rows[] = {
    {TCMObjectType::PublicCloud, TCMBaseClass::Of<TCMPublicCloud>()},
    {TCMObjectType::PrivateCloud, TCMBaseClass::Of<TCMPrivateCloud>()},
  };
  return rows;
}

void RegisterCloudObjectTypeRows() { RegisterCMObjectTypeRows(CloudObjectTypeRows()); }

void UnregisterCloudObjectTypeRows() { UnregisterCMObjectTypeRows(CloudObjectTypeRows()); }
