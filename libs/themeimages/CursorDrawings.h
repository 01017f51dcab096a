// The program's own mouse pointers for placing and editing diagram objects: a pointer arrow with
// a small sign of what a click adds (a table, a note, a shape...), a plus or a cross for adding and
// deleting, and a turning arrow at each corner and side of a selection for rotating it. Black on
// white as pointers are, in either theme.
// Threads: any thread (plain data).
#pragma once

#include <QByteArray>
#include <QPoint>

#include <string_view>

namespace ThemeImages {

// The SVG text, 32 units square, of the pointer of a "CURSOR_..." key; empty for any other key.
QByteArray CursorSvg(std::string_view key);
// Where the pointer points, in units of that square; (0, 0) for a key without a pointer.
QPoint CursorHotSpot(std::string_view key);

} // namespace ThemeImages
