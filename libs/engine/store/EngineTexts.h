// Texts the libraries return to the program: copied into malloc'ed, NUL-terminated UTF-8 that
// the program hands back to the library's free entry (freeString, cfFreeString_wchar_t,
// qdraw_freeString, vf_freeString, dv_freeString), each of which releases any text of the
// engine; and names as messages show them.
#pragma once

#include <QByteArray>
#include <QString>

namespace Engine {

char* DuplicateText(const QByteArray& text);

// The most characters of a name that a message repeats.
inline constexpr qsizetype MessageNameLength = 200;
// A name as a message shows it: a longer one is cut after MessageNameLength characters (never
// inside a surrogate pair) and ends in "…", so that a huge name cannot make a huge message.
QString MessageName(const QString& name);
// A name in single quotes as a message shows it.
QString QuotedName(const QString& name);

} // namespace Engine
