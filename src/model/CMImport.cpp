/*
 * Chooses by emptiness between the plain and the enciphered string write.
 */
#include "model/CMImport.h"

void TCMImport::WritePassword(int32_t property, const QString& value)
{
  if (value.isEmpty())
    writeString(property, value, -1);
  else
    writeEncryptedString(property, value, -1);
}
