// What the import reader process (deverir-import-reader) and the formats module say to each other.
//
// Some libraries read outside files in code of their own that a damaged file can crash or hold in
// a loop: libfreexl (.xls), pxlib (Paradox) and mdbtools (MS Access). They run in a process of
// their own, started for each file the module opens: a damaged file ends that process, never the
// program. The process writes frames on its standard output, each a 32-bit big-endian length and
// then that many bytes: a tag and a QVariant, in QDataStream's form.
//
//   deverir-import-reader xls FILE          the sheets ('S'), then 'Z'
//   deverir-import-reader xls FILE SHEET    the sheets ('S'), the sheet's row count ('D'), its
//                                           rows ('R', the first one the field names), then 'Z'
//   deverir-import-reader paradox FILE      the record count ('D'), the field names ('R'), the
//                                           records ('R'), then 'Z'
//   deverir-import-reader access FILE       the user tables ('S'), then 'Z'
//   deverir-import-reader access FILE TABLE the table's record count ('D'), its column names
//                                           ('R'), its records ('R'), then 'Z'; an empty TABLE
//                                           names the only table of a database of one
//
// An 'E' frame (the place in the file and what is wrong there) ends the answer.
#pragma once

#include <QString>
#include <QVariant>

namespace ImportFormats {

inline constexpr char ImportReaderFileName[] = "deverir-import-reader";
inline constexpr char XlsReaderKind[] = "xls";
inline constexpr char ParadoxReaderKind[] = "paradox";
inline constexpr char AccessReaderKind[] = "access";

enum TReaderFrame : quint8 { FrameSheets = 'S', FrameRowCount = 'D', FrameRow = 'R', FrameError = 'E', FrameEnd = 'Z' };

// A frame longer than this is no frame the reader writes.
inline constexpr quint32 ReaderFrameLimit = 256 * 1024 * 1024;

// The reader process's side: writes one frame on the standard output; false when it cannot.
bool WriteFrame(TReaderFrame tag, const QVariant& payload);
// Writes the error frame of a file that cannot be read; the process's exit status.
int Refuse(const QString& place, const QString& what);

// The answers of the kinds, each the process's exit status.
int WriteXlsAnswer(const char* path, const char* sheet);
int WriteParadoxAnswer(const char* path);
// Without a table, the database's user tables.
int WriteAccessAnswer(const char* path, const char* table);

} // namespace ImportFormats
