// What the .xls reader process (deverir-xls-reader) and the formats module say to each other.
//
// libfreexl reads a whole .xls file in its own code, and some damaged files make it crash. So it
// runs in a process of its own, started for each file the module opens: a damaged file ends that
// process, never the program. The process writes frames on its standard output, each a 32-bit
// big-endian length and then that many bytes: a tag and a QVariant, in QDataStream's form.
//
//   deverir-xls-reader FILE           the sheets ('S'), then 'Z'
//   deverir-xls-reader FILE SHEET     the sheets ('S'), the sheet's row count ('D'), its rows
//                                     ('R', the first one the field names), then 'Z'
//
// An 'E' frame (the place in the file and what is wrong there) ends the answer.
#pragma once

#include <QtGlobal>

namespace ImportFormats {

inline constexpr char XlsReaderFileName[] = "deverir-xls-reader";

enum TXlsFrame : quint8 { FrameSheets = 'S', FrameRowCount = 'D', FrameRow = 'R', FrameError = 'E', FrameEnd = 'Z' };

// A frame longer than this is no frame the reader writes.
inline constexpr quint32 XlsFrameLimit = 256 * 1024 * 1024;

} // namespace ImportFormats
