// Shared by every binding of the program and every stand-in library: the conventions of the C
// boundary between them. See README.md beside this file.
#pragma once

#include <stdint.h>

#define DEVERIR_EXPORT __attribute__((visibility("default")))

// A handle is an opaque 64-bit id; 0 is nil. Ids are never reused, so a stale one is refused.
typedef uint64_t TDeverirHandle;
