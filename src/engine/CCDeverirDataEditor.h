// The data editor's members of the facade: the page a table view shows, and a model workspace's
// view of an object stored by a newer version.
#pragma once

#include "engine/CCDeverirFamily.h"

class TCCDeverirDataEditorFamily : protected TCCDeverirFamily {
public:
  // The members that only pass their arguments on to their entries, declared from the
  // entry tables' rows marked FACADE(DataEditor).
#include "CCDeverirDataEditorForwarders.inc"

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};
