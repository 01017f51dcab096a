// Texts the libraries return to the program: copied into malloc'ed, NUL-terminated UTF-8 that
// the program hands back to the library's free entry.
#pragma once

#include <QByteArray>

namespace Engine {

char* DuplicateText(const QByteArray& text);
void FreeText(char* text);

} // namespace Engine
