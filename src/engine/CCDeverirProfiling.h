// The data profiling members of the facade: starting and leaving a form's or a data source's
// profiling, its diagrams, and the spotlight commands on a cell of a data source's preview grid.
#pragma once

#include "engine/CCDeverirFamily.h"

class TCCDeverirProfilingFamily : protected TCCDeverirFamily {
public:
  // The members that only pass their arguments on to their entries, declared from the
  // entry tables' rows marked FACADE(Profiling).
#include "CCDeverirProfilingForwarders.inc"

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};
