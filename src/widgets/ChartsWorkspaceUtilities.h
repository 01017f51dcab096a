// Small routines of the workspace window that other parts call: a picture loader that shrinks to
// fit, a file-age test, the dashboard library's cursor numbers, and the status text of the
// object list. Main thread, except LoadScaledImageFromFile and ObtainFileState (any thread).
#pragma once

#include <QCursor>
#include <QImage>
#include <QList>
#include <QString>

#include <cstdint>

// Loads a picture file (BMP, GIF, JPEG or PNG), shrunk to fit: each side that exceeds its limit
// is scaled to it on its own (the aspect ratio is kept only when both sides are too large by the
// same factor). False for a missing, unreadable or undecodable file, with image untouched.
bool LoadScaledImageFromFile(QImage& image, const QString& fileName, double maxWidth, double maxHeight);

// The file's existence and its last-write time as a packed DOS date and time (-1 when unreadable);
// changed when that stamp is not negative and later than knownAge.
void ObtainFileState(const QString& fileName, int32_t knownAge, bool& exists, bool& changed, int32_t& age);
// The packed DOS date and time of a moment (local time); -1 outside 1980 to 2107.
int32_t DosDateTimeOf(const class QDateTime& moment);

// A cursor number of the view and dashboard libraries as the number of the program's cursor
// (custom cursors 1 to 53, registered at start; negative numbers are the standard cursors);
// any other number unchanged.
int DVCursorToCursor(int cursor);
inline constexpr int crNo = -18;
inline constexpr int crSizeNESW = -6;
inline constexpr int crSizeNS = -7;
inline constexpr int crSizeNWSE = -8;
inline constexpr int crSizeWE = -9;

// The pointer shape of a program cursor number. The standard numbers (0 and below) have their
// shapes, zoom in (1) and zoom out (2) a magnifying glass with a plus or a minus, the hands (3, 4,
// 7, 8) Qt's open and closed hand; adding (5), deleting (6), the model's objects (9, 10, 12, 28,
// 35, 36, 41, 42) and the diagram's labels, images, shapes, layers and rotation handles (11,
// 13 to 25, 32 to 34, 43 to 53) our own drawings, made for the screens' pixel ratio; any other
// number the arrow.
QCursor ProgramCursor(int cursor);
// The resource name of a program cursor number that has a drawing of its own; empty for others.
QString ProgramCursorName(int cursor);
// The cursor of a view or dashboard library number: DVCursorToCursor, then ProgramCursor. The
// handler the dashboard views use for their cursor changes.
QCursor DVViewCursor(int32_t cursor);

// The counts of the listed objects by kind, and which kind filters are down.
struct TObjectListCounts {
  int DataSources = 0;
  int Charts = 0;
  int Dashboards = 0;
  int Parameters = 0;
  int Unknown = 0;
};
struct TObjectListFilters {
  bool All = true;
  bool DataSource = false;
  bool Chart = false;
  bool Dashboard = false;
  bool Parameter = false;
};
// The listed objects counted by their wrapper's kind.
TObjectListCounts CountObjectsByKind(const QList<class TCMChartsObject*>& objects);
// The object list's status text, with its leading blank: the selection count when something is
// selected, else the counts by kind (with "All" the non-zero ones, else one per filter down).
QString ObjectListStatusText(int selectedCount, const TObjectListCounts& counts, const TObjectListFilters& filters);
