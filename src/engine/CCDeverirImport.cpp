// The flow-control and import form members of the facade.
#include "engine/CCDeverirImport.h"

#include "engine/CCDeverirConventions.h"
#include "engine/LibCC.h"

bool TCCDeverirImportFamily::importFormInsertSourceWithTableMapping(TDeverirHandle hCMFormService,
                                                                    TDeverirHandle hCMImportSourceInsertAfter,
                                                                    const QString& newSourcePath,
                                                                    TDeverirHandle& hNewCMImportSource)
{
  // Cleared before the call, so the caller never keeps an old handle when the insert fails and the
  // entry writes nothing.
  hNewCMImportSource = 0;
  // The TCCTextArg temporary lives until the end of this full expression, so the converted path is
  // there for the whole call but not after it.
  return LibCC::importFormInsertSourceWithTableMapping(FCCHandle, hCMFormService, hCMImportSourceInsertAfter,
                                                       TCCTextArg(newSourcePath), &hNewCMImportSource) != 0;
}

bool TCCDeverirImportFamily::importFormInsertODBCSourceWithTableMapping(TDeverirHandle hCMFormService,
                                                                        TDeverirHandle hCMImportSourceInsertAfter,
                                                                        const QString& newConnStr,
                                                                        TDeverirHandle& hNewCMImportSource)
{
  // Same contract as the member above, with a connection string in place of a path: 0 unless the
  // entry sets a new source.
  hNewCMImportSource = 0;
  return LibCC::importFormInsertODBCSourceWithTableMapping(FCCHandle, hCMFormService, hCMImportSourceInsertAfter,
                                                           TCCTextArg(newConnStr), &hNewCMImportSource) != 0;
}

bool TCCDeverirImportFamily::importFormObtainFieldTypeDefaultLengthAndScale(TDeverirHandle hCMFormService,
                                                                            TCCConnType connType,
                                                                            const QString& fieldType, int32_t& length,
                                                                            int32_t& scale)
{
  // The entry writes into locals so that a refused lookup cannot disturb the caller's values: a
  // length of 255 is still 255 after false.
  int32_t defaultLength = 0;
  int32_t defaultScale = 0;
  if (LibCC::importFormObtainFieldTypeDefaultLengthAndScale(FCCHandle, hCMFormService, int32_t(connType),
                                                            TCCTextArg(fieldType), &defaultLength, &defaultScale) == 0)
    return false;
  // Reached only on success, so length and scale change together or not at all.
  length = defaultLength;
  scale = defaultScale;
  return true;
}
