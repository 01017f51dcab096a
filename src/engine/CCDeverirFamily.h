// The base of each family of the facade's members. A family declares the members of one concern
// (the CCDeverir*.cpp beside its header defines them; the build generates those that only pass
// their arguments on, from the entry rows marked for the family); the facade TCCDeverir is
// composed of all of them, so a member is called on the facade as any other. A family is only
// ever a part of the facade: it reads the facade's engine context handle, which every member
// passes first.
#pragma once

#include "engine/CCDeverirTypes.h"

class TCCDeverirFamily {
public:
  TCCDeverirFamily(const TCCDeverirFamily&) = delete;
  TCCDeverirFamily& operator=(const TCCDeverirFamily&) = delete;

protected:
  explicit TCCDeverirFamily(const TDeverirHandle& context) : FCCHandle(context) {}
  ~TCCDeverirFamily() = default;

  // The facade's engine context handle (TCCDeverir::FCCHandle).
  const TDeverirHandle& FCCHandle;
};
