// The flow-control and import form members of the facade.
#pragma once

#include "engine/CCDeverirFamily.h"

class TCCDeverirImportFamily : protected TCCDeverirFamily {
public:
  // The members that only pass their arguments on to their entries, declared from the
  // entry tables' rows marked FACADE(Import).
#include "CCDeverirImportForwarders.inc"

  // One field (both handles), a table's fields (field nil) or every table's (both nil).
  bool importFormInsertSourceWithTableMapping(TDeverirHandle hCMFormService, TDeverirHandle hCMImportSourceInsertAfter,
                                              const QString& newSourcePath, TDeverirHandle& hNewCMImportSource);
  bool importFormInsertODBCSourceWithTableMapping(TDeverirHandle hCMFormService,
                                                  TDeverirHandle hCMImportSourceInsertAfter, const QString& newConnStr,
                                                  TDeverirHandle& hNewCMImportSource);
  // length and scale are written only when the answer is true.
  bool importFormObtainFieldTypeDefaultLengthAndScale(TDeverirHandle hCMFormService, TCCConnType connType,
                                                      const QString& fieldType, int32_t& length, int32_t& scale);

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};
