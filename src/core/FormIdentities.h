// The identities of the live forms. Every form takes a new identity when it is created
// (FFormID) and gives it back when it is destroyed; closures that come back to a form later
// (notification handlers, worker completions, core-library callbacks) capture the identity and
// ask IsFormIDAlive on the main thread before they touch the form.
//
// Threads: any thread. Identities are never reused, so a closure of a destroyed form never
// meets the identity of a newer one.
#pragma once

#include <cstdint>

// A new identity, alive until RemoveFormID.
uint32_t RegisterNewFormID();
void RemoveFormID(uint32_t formID);
bool IsFormIDAlive(uint32_t formID);
