// A document's JSON text read straight into a value tree, without building BSON on the way: the
// collection reader's fast path. It reads plain JSON and the Extended JSON forms that collection
// files carry on nearly every document ({"$oid": ...}, {"$numberLong": ...}, {"$numberInt": ...},
// {"$date": {"$numberLong": ...}}), and gives the same values libbson's reader gives. Whatever it
// cannot read exactly so (any other "$" form, a syntax fault, a lone surrogate, a NUL, a number
// beyond 64 bits, a deep nesting) it declines, and the caller reads the text through libbson,
// which also places the faults. Any thread.
#pragma once

#include "documents/EngineDocuments.h"

#include <string_view>

namespace Engine::Docs {

// `text` (one JSON object, nothing around it) read into `doc`; false when it declines (`doc` is
// then unspecified).
bool ReadPlainJsonDocument(std::string_view text, TDocument& doc);

} // namespace Engine::Docs
