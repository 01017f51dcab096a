// The grid's rules without a widget: copy texts and blocks, selection summaries, zoom steps.
#include "grid/GridRules.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each case goes through both copy forms: the text meant for other programs, and the block, which
// must read back to the same lines. NULL and the empty text both copy as an empty string, so the
// block alone tells them apart.
TEST(GridRulesTest, CopyBlocksKeepNullApartFromEveryText)
{
  struct TCase {
    const char* Name;
    QList<TGridCopyLine> Lines;
    QString Text;
    // 8 bytes of header, 4 bytes of length for each value, then 2 bytes for each UTF-16 unit.
    // "(NULL)" takes 8 + 4 + 12 = 24; the two-line case has four lengths and 1 + 1 + 3 + 0 units,
    // 34 in all.
    qsizetype BlockSize;
  } cases[] = {
    {"a single NULL", {{std::nullopt}}, QString(), 8 + 4},
    {"the text (NULL)", {{u"(NULL)"_s}}, u"(NULL)"_s, 8 + 4 + 12},
    {"an empty text", {{QString()}}, QString(), 8 + 4},
    {"names and a row", {{u"a"_s, u"b"_s}, {u"x\ty"_s, std::nullopt}}, u"a\tb\r\nx\ty\t"_s, 8 + 4 * 4 + 2 + 2 + 6},
    {"a line break kept", {{u"one\r\ntwo"_s}}, u"one\r\ntwo"_s, 8 + 4 + 16},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Tabs join the values and CR LF joins the lines. A tab inside a value is not escaped, so the
    // text of "x\ty" beside NULL cannot be split back into two values.
    EXPECT_EQ(GridCopyText(c.Lines), c.Text);
    const QByteArray block = GridCopyBlock(c.Lines);
    EXPECT_EQ(block.size(), c.BlockSize);
    EXPECT_EQ(ReadGridCopyBlock(block), c.Lines);
  }
  // The header counts the lines and the last line's values; NULL is the length -1.
  const QByteArray nullBlock = GridCopyBlock({{std::nullopt}});
  // The size is passed because the literal holds zero bytes, at which a plain string would end.
  // The numbers are little-endian.
  EXPECT_EQ(nullBlock, QByteArray("\x01\0\0\0\x01\0\0\0\xff\xff\xff\xff", 12));
  const QByteArray emptyBlock = GridCopyBlock({{QString()}});
  EXPECT_EQ(emptyBlock, QByteArray("\x01\0\0\0\x01\0\0\0\0\0\0\0", 12));
}

TEST(GridRulesTest, ACutOrMalformedBlockReadsAsNothing)
{
  const QByteArray block = GridCopyBlock({{u"abc"_s, u"de"_s}});
  // One byte less leaves "de" with 3 of its 4 bytes.
  EXPECT_TRUE(ReadGridCopyBlock(block.chopped(1)).isEmpty());
  // A byte left over after the last value is refused too: the block has to be used up exactly.
  EXPECT_TRUE(ReadGridCopyBlock(block + "x").isEmpty());
  // All three announced bytes are there (8 + 4 + 3 = 15), but they make no whole number of UTF-16
  // units.
  EXPECT_TRUE(ReadGridCopyBlock(QByteArray("\x01\0\0\0\x01\0\0\0\x03\0\0\0abc", 15)).isEmpty()) << "odd length";
  // The length here is -2; being negative is not enough to mean NULL.
  EXPECT_TRUE(ReadGridCopyBlock(QByteArray("\x01\0\0\0\x01\0\0\0\xfe\xff\xff\xff", 12)).isEmpty());
  // Counts far beyond what the block holds are refused at once: two billion lines of no values,
  // or a million lines and values in a block of three values.
  EXPECT_TRUE(ReadGridCopyBlock(QByteArray("\xff\xff\xff\x7f\0\0\0\0", 8)).isEmpty()) << "lines without values";
  EXPECT_TRUE(ReadGridCopyBlock(QByteArray("\x40\x42\x0f\0\x40\x42\x0f\0", 8) + QByteArray(12, '\0')).isEmpty());
  // A block of no lines also gives an empty list, so a caller cannot tell it from a refused one by
  // the result.
  EXPECT_EQ(ReadGridCopyBlock(QByteArray("\0\0\0\0\0\0\0\0", 8)), QList<TGridCopyLine>()) << "no lines at all";
}

TEST(GridRulesTest, SelectionSummariesNameRowsAndColumns)
{
  struct TCase {
    TGridSelectionKind Kind;
    qint64 Rows;
    qint64 Columns;
    // An empty text means there is nothing worth saying: no columns, a range of one cell, or a
    // range with a side of zero.
    const char* Text;
  } cases[] = {
    {TGridSelectionKind::Columns, 0, 1, "1 column selected"},
    {TGridSelectionKind::Columns, 0, 3, "3 columns selected"},
    {TGridSelectionKind::Columns, 0, 0, ""},
    {TGridSelectionKind::Rows, 1, 0, "1 row selected"},
    {TGridSelectionKind::Rows, 12, 0, "12 rows selected"},
    {TGridSelectionKind::Range, 3, 2, "3 rows and 2 columns selected"},
    {TGridSelectionKind::Range, 1, 2, "1 row and 2 columns selected"},
    {TGridSelectionKind::Range, 2, 1, "2 rows and 1 column selected"},
    {TGridSelectionKind::Range, 1, 1, ""},
    {TGridSelectionKind::Range, 4, 0, ""},
    {TGridSelectionKind::None, 5, 5, ""},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(GridSelectionSummary(c.Kind, c.Rows, c.Columns), QString::fromUtf8(c.Text))
      << int(c.Kind) << " " << c.Rows << " " << c.Columns;
}

TEST(GridRulesTest, ZoomStepsAndSizes)
{
  // 0.5 and 2.0 are the ends, where a further step changes nothing. A ratio that is not one of the
  // steps, such as 1.3, goes to 0.5 in either direction. The doubles are compared exactly.
  struct TStep {
    double From;
    bool In;
    double To;
  } steps[] = {{1.0, true, 1.1}, {1.0, false, 0.9}, {2.0, true, 2.0}, {0.5, false, 0.5},
               {1.3, true, 0.5}, {1.3, false, 0.5}, {0.9, true, 1.0}};
  for (const TStep& s : steps)
    EXPECT_EQ(NextGridZoomRatio(s.From, s.In), s.To) << s.From << (s.In ? " in" : " out");
  // The fraction is not treated alike both ways: 81 / 1.25 = 64.8 becomes 64, while 17 * 1.1 =
  // 18.7 becomes 19. Going from 64 to 80 and back returns to 64.
  struct TSize {
    int Size;
    double Old;
    double New;
    int Zoomed;
  } sizes[] = {{20, 1.0, 1.25, 25}, {64, 1.0, 1.25, 80}, {80, 1.25, 1.0, 64}, {81, 1.25, 1.0, 64}, {17, 1.0, 1.1, 19}};
  for (const TSize& s : sizes)
    EXPECT_EQ(ZoomedGridSize(s.Size, s.Old, s.New), s.Zoomed) << s.Size << " " << s.Old << "->" << s.New;
}

TEST(GridRulesTest, MarkerBarsShowEditsFirstThenTheSelectionByFocus)
{
  using enum TGridMarker;
  struct TCase {
    const char* Name;
    // Fields left out keep their defaults. The cases of a focused selection rely on MultiSelect
    // being on by default; with it off, a marked row gets a bar only if it is also current.
    TGridMarkerState State;
    TGridMarker Marker;
  } cases[] = {
    {"nothing", {}, None},
    {"edited, not selected", {.Edited = true}, Edited},
    {"selected and focused", {.Marked = true, .Focused = true}, Focused},
    {"selected, focus elsewhere", {.Marked = true}, Unfocused},
    {"editor text changed", {.Marked = true, .Current = true, .EditorModified = true, .Focused = true}, Edited},
    {"single selection, not current", {.Marked = true, .MultiSelect = false, .Focused = true}, None},
    {"single selection, current", {.Marked = true, .Current = true, .MultiSelect = false, .Focused = true}, Focused},
    {"edited beats the single selection", {.Edited = true, .MultiSelect = false}, Edited},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(GridMarker(c.State), c.Marker) << c.Name;

  const QColor base(255, 255, 255);
  const QColor highlight(0, 120, 215);
  const QColor edit(255, 240, 200);
  EXPECT_EQ(GridMarkerColor(Edited, base, highlight, edit, false), edit);
  // 30 % base and 70 % highlight, halves rounded up: red 76.5 gives 77, green 76.5 + 84 = 160.5
  // gives 161, blue 76.5 + 150.5 = 227.
  EXPECT_EQ(GridMarkerColor(Focused, base, highlight, edit, false), QColor(77, 161, 227));
  EXPECT_EQ(GridMarkerColor(Unfocused, base, highlight, edit, false), QColor(0xDD, 0xDD, 0xDD));
  EXPECT_EQ(GridMarkerColor(Unfocused, base, highlight, edit, true), QColor(0x40, 0x40, 0x40));
  // No marker is an invalid colour, so callers have to test isValid() before painting with it.
  EXPECT_FALSE(GridMarkerColor(None, base, highlight, edit, false).isValid());
}

TEST(GridRulesTest, SpaceTurnsABooleanTextOverInItsOwnStyle)
{
  // A digit answers with a digit, and -1 counts as true. Other texts answer with "True" or "False"
  // whatever their own case, so "FALSE" gives "True" and not "TRUE". NULL and the empty text count
  // as false.
  const std::pair<std::optional<QString>, QString> cases[] = {
    {std::nullopt, u"True"_s}, {u"1"_s, u"0"_s},        {u"0"_s, u"1"_s},
    {u"-1"_s, u"0"_s},         {u"true"_s, u"False"_s}, {u"FALSE"_s, u"True"_s},
    {u"t"_s, u"False"_s},      {u"no"_s, u"True"_s},    {QString(), u"True"_s},
  };
  for (const auto& [text, toggled] : cases)
    EXPECT_EQ(GridToggledBooleanText(text), toggled) << text.value_or(u"NULL"_s).toStdString();
}

TEST(GridRulesTest, APictureFitsItsCellWithItsAspectKept)
{
  struct TCase {
    QSize Picture;
    QRect Cell;
    // For the 21x11 picture the free space is 29 by 39, half of it 14.5 and 19.5, rounded to 15
    // and 20 and added to the cell's corner at 10. The 40x200 picture shrinks tenfold to 4x20 and
    // starts at (60 - 4) / 2 = 28. A picture without width gives an empty rectangle instead of a
    // scale divided by zero.
    QRect Expected;
  } cases[] = {
    // Fits: its own size, in the middle (offsets rounded up).
    {{20, 10}, {0, 0, 50, 50}, {15, 20, 20, 10}},
    {{21, 11}, {10, 10, 50, 50}, {25, 30, 21, 11}},
    // Wider than the cell: scaled to its width, in the middle of its height.
    {{100, 50}, {0, 0, 50, 50}, {0, 13, 50, 25}},
    // Taller than the cell: scaled to its height, in the middle of its width.
    {{40, 200}, {0, 0, 60, 20}, {28, 0, 4, 20}},
    {{0, 10}, {0, 0, 50, 50}, {}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(GridPictureRect(c.Picture, c.Cell), c.Expected) << c.Picture.width() << "x" << c.Picture.height();
}

} // namespace
