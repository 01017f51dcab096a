// The facade's members that name the core library's values (database kinds and brands, server
// versions, jump actions), give the default colour series, handle dynamic date expressions and
// tell whether an object type has a property.
#pragma once

#include "engine/CCDeverirFamily.h"

class TCCDeverirNamingFamily : protected TCCDeverirFamily {
public:
  // The members that only pass their arguments on to their entries, declared from the
  // entry tables' rows marked FACADE(Naming): among them the texts for the core library's
  // values (database kinds and brands, server versions) and the hold of a notification's waiter
  // while its work is queued to the main thread.
#include "CCDeverirNamingForwarders.inc"

  // The name of a jump's action, as 8-bit text copied unchanged.
  QByteArray translateCCJumpActionName(TCMObjectTypeValue ObjectType, TCMFormType FormType, TCMJumpType JumpType);
  // The default colour series of control panels: how many templates, and the colours of one
  // (program colours, red in the low byte); a new list, never nil.
  QList<TColor> obtainColorSeriesValues(uint32_t index, bool haveTransparent);
  // Dynamic date expressions of filters: a featured choice as an expression (a nil value text
  // leaves the value empty), whether an expression holds, its display text and a sample value
  // for a field of the type (empty when there is none).
  void convertFeaturedDynamicDateTime(TCMFilterFeaturedDynamicDateTime featuredDynamicDateTime,
                                      TCMFilterDynamicDateTime& dynamicDateTime, QString& dynamicDateTimeValue,
                                      TCMFilterDynamicDateTimeUnit& dynamicDateTimeUnit);

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};
