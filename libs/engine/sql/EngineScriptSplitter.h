// Reading SQL scripts the way the clients of the MySQL family read them: splitting a script into
// its statements and taking one level of quotes off a quoted text. Both work on UTF-8 bytes: every
// character they look for is ASCII, so a multi-byte character is never cut.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace Engine {

// The statements of a script, in order. A statement ends at the delimiter (";" until a DELIMITER
// command changes it) or at the end of the script; a delimiter inside '…', "…" or `…` quotes
// (doubled quotes and, in '…' and "…", backslashes escape) or inside a comment (# or "-- " to the
// end of the line, /* … */) does not end it. A statement runs from its first to its last
// character that is neither white space nor a comment, so comments before and after it are left
// out and comments inside it are kept; an executable comment /*! … */ counts as text. A piece
// that holds nothing but white space and comments is no statement. "DELIMITER x" as the first
// word of a statement sets the delimiter to the next word of that line and is no statement.
QList<QByteArray> SplitScript(QByteArrayView script);

// The text inside one level of quotes: '…', "…" and `…` with their doubled quote standing for
// one, […] with "]]" standing for "]". A text that is not exactly one such quoted token comes
// back unchanged.
QByteArray DequoteText(QByteArrayView text);

} // namespace Engine
