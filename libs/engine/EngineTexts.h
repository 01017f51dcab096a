// Texts the libraries return to the program: copied into malloc'ed, NUL-terminated UTF-8 that
// the program hands back to the library's free entry (freeString, cfFreeString_wchar_t,
// qdraw_freeString, vf_freeString, dv_freeString), each of which releases any text of the
// engine.
#pragma once

#include <QByteArray>

namespace Engine {

char* DuplicateText(const QByteArray& text);

} // namespace Engine
