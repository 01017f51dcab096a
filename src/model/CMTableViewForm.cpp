/*
 * Reads a string list property element by element; a count of zero gives an empty list.
 */
#include "model/CMTableViewForm.h"

QStringList TCMTableViewForm::StringListProperty(int32_t propertyEnum)
{
  QStringList list;
  const uint32_t count = readListCount(propertyEnum);
  for (uint32_t i = 0; i < count; ++i)
    list.append(readString(propertyEnum, i));
  return list;
}
