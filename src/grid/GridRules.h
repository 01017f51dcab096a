// The rules of the data grid that need no widget: the texts and the private block of a copy, the
// selection summary and the zoom steps.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

// The clipboard format of the grid's private copy block.
inline const QString GridCopyMimeType = QStringLiteral("application/x-deverirgrid-copy");

// What the plain text of a copy holds for a binary value; the private block keeps the value.
inline const QString GridBlobConstant = QStringLiteral("(BLOB)");

// One copied line: a value per copied column, nullopt for NULL.
using TGridCopyLine = QList<std::optional<QString>>;

// The plain text: the values of a line joined by tabs, the lines by CR LF, nothing after the
// last; NULL is empty. Values are written as they are, without quoting.
QString GridCopyText(const QList<TGridCopyLine>& lines);

// The private block, little-endian and unpadded: the number of lines (Int32), the number of
// values of the last line (Int32), then every value as an Int32 byte length and its UTF-16LE
// text. NULL is the length -1 with no bytes, so that it stays apart from any text, "(NULL)"
// included.
QByteArray GridCopyBlock(const QList<TGridCopyLine>& lines);
// The lines of a block; empty for a block that is cut short or malformed.
QList<TGridCopyLine> ReadGridCopyBlock(const QByteArray& block);

// What is selected, for the status bar's summary.
enum class TGridSelectionKind { None, Columns, Rows, Range };
// "1 column selected", "3 rows selected", "2 rows and 4 columns selected", …; empty for nothing
// worth reporting (no selection, a single cell).
QString GridSelectionSummary(TGridSelectionKind kind, qint64 rows, qint64 columns);

// The zoom steps, and the step after the ratio in (true) or out (false); a ratio not among the
// steps lands on the smallest.
inline constexpr double GridZoomSteps[] = {0.5, 0.75, 0.9, 1.0, 1.1, 1.25, 1.5, 2.0};
double NextGridZoomRatio(double ratio, bool stepIn);
// A size scaled from one ratio to another as the grid does it: Ceil(Floor(size / old) × new).
int ZoomedGridSize(int size, double oldRatio, double newRatio);

// The interval in milliseconds of a drag selection's auto-scroll: quicker the farther the cursor
// is outside the data area (10000 / distance, a distance of 0 counting as 1), between 10 and 300;
// 10 when the cursor is at the screen's edge in the scroll direction.
int GridDragScrollInterval(int distance, bool atScreenEdge);

// The bar that marks a column along the bottom of its title, or a row along the right edge of its
// indicator, by what the column or row is.
struct TGridMarkerState {
  // A column: the current row is an added one, or the column has unsaved changes. A row: it is
  // added, changed or marked deleted.
  bool Edited = false;
  // Current, selected, inside a selected range, or (for a column) while whole rows are selected.
  bool Marked = false;
  bool Current = false;
  bool MultiSelect = true;
  // The cell editor is open with text changed.
  bool EditorModified = false;
  // The grid or its editor has the focus (or its host counts it as focused).
  bool Focused = false;
};
enum class TGridMarker { None, Edited, Focused, Unfocused };
TGridMarker GridMarker(const TGridMarkerState& state);
// The colour of a marker: the edit colour, the base blended 70 % toward the selection colour, or
// a grey of the theme.
QColor GridMarkerColor(TGridMarker marker, const QColor& base, const QColor& highlight, const QColor& edit, bool dark);
// a × (1 - x) + b × x per channel, rounded.
QColor GridBlendColors(const QColor& a, const QColor& b, double x);

// A number being typed, finished so that it can be written: "-" becomes "-0" and, in a column of
// fractions, a text ending in the decimal separator gets a "0" ("12." becomes "12.0"). Any other
// text is returned as it is.
QString GridCompletedNumber(const QString& text, bool fractions, QChar decimalSeparator);
// Whether a text typed into a number cell reads as a number: "-" and, in a column of fractions, a
// text ending in the decimal separator are numbers being typed ("-0", "12.0"); digits with a sign,
// and for fractions the separator and an exponent; empty and "(NULL)" stand for NULL.
bool GridTextFitsNumber(const QString& text, bool fractions, QChar decimalSeparator);

// The text a Boolean cell takes when Space turns it over: NULL becomes true; a number becomes
// "1" or "0"; any other text "True" or "False" ("true", "t", "yes", "on" and nonzero numbers read
// as true, ignoring case).
QString GridToggledBooleanText(const std::optional<QString>& text);

// Where a cell's picture is drawn: at its own size centred in the cell when it fits, else scaled
// down with its aspect kept and centred along the side with room to spare (offsets and extents
// rounded up).
QRect GridPictureRect(QSize picture, const QRect& cell);

// The grid's cached glyphs, by index; the names of their pictures.
enum class TGridGlyph {
  CheckboxOn,
  CheckboxOff,
  ExpandColumn,
  CollapseColumn,
  DatatypeString,
  DatatypeNumber,
  DatatypeDateTime,
  DatatypeOthers,
  MoreActions,
  Filter,
  Ascending,
  Descending,
};
inline constexpr int GridGlyphCount = 12;
QString GridGlyphName(TGridGlyph glyph);
