// The dark theme of trees (expand glyphs, header, sort arrow, check boxes, selection with and
// without the focus), in-place editors, progress bars, date-time edits, calendars and combo-list
// scroll bars, checked at known pixels against the light theme; and the search text marked in
// tree texts.
#include "ThemeFixture.h"
#include "theme/TextHighlight.h"
#include "theme/ThemePalette.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTextCharFormat>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;

namespace {

// Reads the role from the dark palette whichever theme is switched on, so a check made after
// SwitchTo(themeWindows) can still name the dark colour that must be gone.
QColor Dark(TThemeColor role) { return ThemeQColor(role, themeDark); }

// True when some pixel of the area has the colour.
bool Shows(const QImage& image, const QRect& area, const QColor& color)
{
  // The area is clipped to the image, so a rectangle that sticks out never reads a pixel outside
  // it. QRect's bottom() and right() are the last pixels inside: QRect(190, 3, 8, 20) covers x 190
  // to 197 and y 3 to 22.
  for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
    for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
      if (image.pixelColor(x, y).toRgb() == color)
        return true;
  // This is also the answer for an empty area or one wholly outside the image, so an EXPECT_FALSE
  // on it proves something only where the area is known to be drawn.
  return false;
}

struct TMatchCase {
  // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
  // and underscores.
  std::string Name;
  QString Text;
  // The cases fill it by position: the search text, then a flag for exact case, then a flag for
  // the first match only. Flags left out keep their defaults.
  TTextHighlight Highlight;
  // Zero-based start positions in the text, in ascending order.
  QList<int> Matches;
};

class HighlightMatchCase : public testing::TestWithParam<TMatchCase> {};

TEST_P(HighlightMatchCase, FindsTheMatchesAsAsked)
{
  EXPECT_EQ(HighlightMatches(GetParam().Text, GetParam().Highlight), GetParam().Matches);
}

// In "xAbyab" the pairs start at 1 ("Ab") and 4 ("ab"), so exact case leaves only 4. In "aaaa" the
// search goes on after the match at 0 and finds 2, not the overlapping 1. Ignoring case does not
// reach accented letters: U+00C9 does not find U+00E9, though they differ in case alone.
INSTANTIATE_TEST_SUITE_P(
  Texts, HighlightMatchCase,
  testing::Values(TMatchCase{"AnyCase", u"xAbyab"_s, {u"ab"_s}, {1, 4}},
                  TMatchCase{"ExactCase", u"xAbyab"_s, {u"ab"_s, true}, {4}},
                  TMatchCase{"FirstOnly", u"xAbyab"_s, {u"ab"_s, false, true}, {1}},
                  TMatchCase{"NoOverlaps", u"aaaa"_s, {u"aa"_s}, {0, 2}},
                  TMatchCase{"AccentedLettersKeepTheirCase", u"x\u00E9y"_s, {u"\u00C9"_s}, {}},
                  TMatchCase{"AccentedLettersSameCase", u"x\u00E9y"_s, {u"\u00E9"_s}, {1}},
                  TMatchCase{"Off", u"xAbyab"_s, {}, {}}),
  [](const auto& info) { return info.param.Name; });

// Every match gets the match colour, the current one the selected-match colour; a match in the
// part an ellipsis cut off gets none; the dark colours differ from the light ones.
TEST(TextHighlightPaint, MarksTheShownMatchesInTheThemeColours)
{
  const QString text = u"xAbyab"_s;
  // The theme goes into the drawing call as a flag, so both are checked without switching the
  // application and without the theme fixture.
  for (const TDeverirTheme theme : {themeWindows, themeDark}) {
    QImage image(300, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QFontMetrics metrics(painter.font());
    const QRect rect(10, 0, 280, 40);
    // The 4 is the start of the current match: the pair at 4 takes the selected-match colour and
    // the one at 1 the plain match colour.
    DrawTextWithHighlight(&painter, rect, Qt::AlignLeft | Qt::AlignVCenter, text, {u"ab"_s}, 4, theme == themeDark,
                          true);
    // The top pixel row of the vertically centred text line. Glyphs normally leave it free, so the
    // colour found there is the mark behind the text rather than ink.
    const int top = (40 - metrics.height()) / 2;
    // A match begins where the text before it ends: the left edge 10 plus the advance of "x", and
    // below that of "xAby". The checks read one pixel further right, clear of the mark's edge.
    const int first = 10 + metrics.horizontalAdvance(u"x"_s);
    const int second = 10 + metrics.horizontalAdvance(u"xAby"_s);
    EXPECT_EQ(image.pixelColor(first + 1, top).toRgb(), ThemeQColor(TThemeColor::TreeTextMatch, theme));
    EXPECT_EQ(image.pixelColor(second + 1, top).toRgb(), ThemeQColor(TThemeColor::TreeTextMatchSelected, theme));

    // Wipes the marks of the first drawing, which would otherwise still be found by the checks
    // below.
    image.fill(Qt::white);
    // Just wide enough for "xAby" and the ellipsis, so the match at 1 stays whole and the one at 4
    // is cut off. With -1 as the current match, no pair takes the selected colour.
    const QRect narrow(10, 0, metrics.horizontalAdvance(u"xAby\u2026"_s) + 1, 40);
    DrawTextWithHighlight(&painter, narrow, Qt::AlignLeft | Qt::AlignVCenter, text, {u"ab"_s}, -1,
                          theme == themeDark, true);
    EXPECT_EQ(image.pixelColor(first + 1, top).toRgb(), ThemeQColor(TThemeColor::TreeTextMatch, theme));
    // Scans the strip where the second match would have been marked; the ellipsis drawn there must
    // not inherit its colour.
    EXPECT_FALSE(Shows(image, QRect(second, top, metrics.horizontalAdvance(u"ab"_s), 1),
                       ThemeQColor(TThemeColor::TreeTextMatch, theme)));
  }
  // Without this the loop would also pass if both themes shared one match colour.
  EXPECT_NE(ThemeQColor(TThemeColor::TreeTextMatch, themeDark), ThemeQColor(TThemeColor::TreeTextMatch, themeWindows));
}

class DarkTree : public ThemeFixture {
protected:
  void SetUp() override
  {
    FTree.setColumnCount(2);
    FTree.setHeaderLabels({u"Name"_s, u"Kind"_s});
    // Items built with the tree or another item as parent belong to the tree, so the pointers kept
    // here are valid only as long as FTree and must not be deleted.
    FParent = new QTreeWidgetItem(&FTree, {u"Parent"_s, u"table"_s});
    new QTreeWidgetItem(FParent, {u"Child"_s, u"field"_s});
    FChecked = new QTreeWidgetItem(&FTree, {u"Checked"_s, u"view"_s});
    FChecked->setCheckState(0, Qt::Checked);
    FTree.resize(300, 200);
  }

  // The branch cell left of a row's text.
  QRect Branch(QTreeWidgetItem* item) const
  {
    const QRect row = FTree.visualItemRect(item);
    // visualItemRect counts from the viewport, while a grab of the tree includes the frame and
    // header, hence the shift. The cell starts at 0 and is one indentation wide, which fits
    // first-level rows only.
    return QRect(0, row.top(), FTree.indentation(), row.height()).translated(FTree.viewport()->pos());
  }

  QTreeWidget FTree;
  QTreeWidgetItem* FParent = nullptr;
  QTreeWidgetItem* FChecked = nullptr;
};

TEST_F(DarkTree, DrawsTrianglesHeaderLinesAndChecksInTheDarkColours)
{
  SwitchTo(themeDark);
  // Ascending order puts "Checked" above "Parent", so the rows are found through their items and
  // not by a fixed position.
  FTree.sortByColumn(0, Qt::AscendingOrder);
  FTree.setSortingEnabled(true);
  FTree.show();
  QImage image = Grab(FTree);
  const QColor glyph = Dark(TThemeColor::TreeExpandGlyph);
  EXPECT_TRUE(Shows(image, Branch(FParent), glyph));
  // A collapsed row's triangle shows only the glyph colour; the fill colour appears once the row
  // is expanded, so the picture has to be taken again after expandItem.
  EXPECT_FALSE(Shows(image, Branch(FParent), Dark(TThemeColor::TreeExpandGlyphFill)));
  FTree.expandItem(FParent);
  image = Grab(FTree);
  EXPECT_TRUE(Shows(image, Branch(FParent), Dark(TThemeColor::TreeExpandGlyphFill)));

  const QHeaderView* header = FTree.header();
  // The last pixel column of the first section, where its dividing line is drawn: a section at 0
  // that is 100 wide ends at 99. Adding header->x() turns it into a position in the tree's
  // picture.
  const int sectionRight = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
  EXPECT_EQ(Pixel(image, sectionRight + header->x(), header->y() + header->height() / 2),
            Dark(TThemeColor::TreeGridLine));
  // Two pixels left of the line and one below the top edge lies the plain face of the header.
  EXPECT_EQ(Pixel(image, sectionRight - 2 + header->x(), header->y() + 1), Dark(TThemeColor::Window));

  const QRect checkRow = FTree.visualItemRect(FChecked).translated(FTree.viewport()->pos());
  EXPECT_TRUE(Shows(image, checkRow, Dark(TThemeColor::Border)));

  SwitchTo(themeWindows);
  const QImage light = Grab(FTree);
  EXPECT_FALSE(Shows(light, Branch(FParent), glyph));
  EXPECT_NE(Pixel(light, sectionRight - 2 + header->x(), header->y() + 1), Dark(TThemeColor::Window));
}

// Focused: the highlight colour; unfocused: the tree's selection colour half through over the
// window colour.
TEST_F(DarkTree, ShowsTheSelectionByFocus)
{
  SwitchTo(themeDark);
  // A window of its own, shown so that it can take the activation and the focus away from the tree
  // later on.
  QLineEdit elsewhere;
  FTree.show();
  elsewhere.show();
  FTree.setCurrentItem(FChecked);
  FTree.activateWindow();
  FTree.setFocus();
  // The window system activates windows in its own time. The colour depends on the focus, so the
  // test stops here if it never arrives.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&FTree, 20000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return FTree.hasFocus(); }, 20000));
  const QRect row = FTree.visualItemRect(FChecked).translated(FTree.viewport()->pos());
  // The row's rectangle spans all columns; 4 pixels in from its right end the point is past the
  // short text of the last column and shows only the selection.
  const QPoint inside(row.right() - 4, row.center().y());
  EXPECT_EQ(Pixel(Grab(FTree), inside.x(), inside.y()), FTree.palette().color(QPalette::Active, QPalette::Highlight));

  elsewhere.activateWindow();
  elsewhere.setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !FTree.hasFocus(); }, 20000));
  const QColor window = Dark(TThemeColor::Window);
  const QColor selection = Dark(TThemeColor::TreeSelectionUnfocused);
  const QColor blended = Pixel(Grab(FTree), inside.x(), inside.y());
  // The unfocused selection is half transparent, so its red must lie strictly between the two:
  // reds of 30 and 90, say, would mix to about 60. This relies on the selection colour having more
  // red than the window colour.
  EXPECT_GT(blended.red(), window.red());
  EXPECT_LT(blended.red(), selection.red());
}

TEST_F(DarkTree, InPlaceEditorIsDarkWithAWideCaret)
{
  SwitchTo(themeDark);
  FTree.show();
  // Tree widget items are not editable by default, and editItem would open no editor without this
  // flag.
  FParent->setFlags(FParent->flags() | Qt::ItemIsEditable);
  FTree.editItem(FParent, 0);
  QLineEdit* editor = nullptr;
  ASSERT_TRUE(
    QTest::qWaitFor([&] { return (editor = FTree.viewport()->findChild<QLineEdit*>()) != nullptr; }, 20000));
  const QImage image = Grab(*editor);
  // The editor is grabbed alone, so column 0 is its frame and column 1 the first pixel inside it.
  EXPECT_EQ(Pixel(image, 0, image.height() / 2), Dark(TThemeColor::Border));
  EXPECT_EQ(Pixel(image, 1, image.height() / 2), Dark(TThemeColor::Window));
  // The width is asked of the style because a blinking caret may be missing from any one picture.
  EXPECT_GE(editor->style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, editor), 2);
}

class DarkPickers : public ThemeFixture {};

TEST_F(DarkPickers, ProgressBarFillsItsPartInTheProgressColour)
{
  QProgressBar bar;
  // The percentage text would be drawn over the bar and could cover the pixels read below.
  bar.setTextVisible(false);
  bar.setRange(0, 100);
  bar.setValue(50);
  bar.resize(200, 20);
  SwitchTo(themeDark);
  QImage image = Grab(bar);
  // Half of a 200 pixel bar is filled, so x = 50 lies in the filled part and x = 150 in the empty
  // one. The inverted bar fills from the right, which makes 150 a filled pixel.
  EXPECT_EQ(Pixel(image, 50, 10), Dark(TThemeColor::ProgressBarFill));
  EXPECT_EQ(Pixel(image, 150, 10), Dark(TThemeColor::Panel));
  bar.setInvertedAppearance(true);
  image = Grab(bar);
  EXPECT_EQ(Pixel(image, 150, 10), Dark(TThemeColor::ProgressBarFill));
  SwitchTo(themeWindows);
  EXPECT_NE(Pixel(Grab(bar), 50, 10), Dark(TThemeColor::ProgressBarFill));
}

TEST_F(DarkPickers, DateTimeEditHasADarkFaceFrameAndButtons)
{
  QDateTimeEdit edit(QDateTime(QDate(2024, 5, 6), QTime(23, 59, 30)));
  edit.resize(200, 26);
  SwitchTo(themeDark);
  const QImage image = Grab(edit);
  EXPECT_EQ(Pixel(image, 0, 13), Dark(TThemeColor::Border));
  // A strip at the right end, where the step buttons are: it must hold both their face colour and
  // the text colour of their arrows.
  EXPECT_TRUE(Shows(image, QRect(190, 3, 8, 20), Dark(TThemeColor::Form)));
  EXPECT_TRUE(Shows(image, QRect(190, 3, 8, 20), Dark(TThemeColor::Text)));
  SwitchTo(themeWindows);
  EXPECT_NE(Pixel(Grab(edit), 0, 13), Dark(TThemeColor::Border));
}

// Up and down step the field the caret is in and wrap within it, in either theme: the hour
// stays when the minutes pass 59, the minutes stay when the seconds do. On a twelve-hour clock the
// hours run through the whole day (11 AM up is 12 PM) and the day-half field turns AM to PM and
// back whichever way it is stepped.
TEST_F(DarkPickers, ArrowKeysStepATimeFieldWithinItsOwnRange)
{
  struct TCase {
    const char* Name;
    TDeverirTheme Theme;
    const char* Format;
    QTime From;
    int Tabs; // from the hours to the field stepped
    Qt::Key Key;
    QTime To;
    const char* Shown;
  };
  // In the first case Home puts the caret in the hours, one Tab moves it to the minutes, and Up
  // turns 59 into 00 while 23 and 30 stay. On the twelve-hour clock three Tabs reach the day half,
  // where a step moves the time by twelve hours: 0:15 becomes 12:15 up or down, and 13:15 becomes
  // 1:15.
  const TCase cases[] = {
    {"minutes up past 59", themeDark, "HH:mm:ss", QTime(23, 59, 30), 1, Qt::Key_Up, QTime(23, 0, 30), "23:00:30"},
    {"seconds up past 59", themeDark, "HH:mm:ss", QTime(10, 15, 59), 2, Qt::Key_Up, QTime(10, 15, 0), "10:15:00"},
    {"hours up past 23", themeWindows, "HH:mm:ss", QTime(23, 59, 30), 0, Qt::Key_Up, QTime(0, 59, 30), "00:59:30"},
    {"hours down below 00", themeDark, "HH:mm:ss", QTime(0, 5, 0), 0, Qt::Key_Down, QTime(23, 5, 0), "23:05:00"},
    {"minutes down below 00", themeWindows, "HH:mm:ss", QTime(8, 0, 5), 1, Qt::Key_Down, QTime(8, 59, 5), "08:59:05"},
    {"12-hour: hours up from 11 AM", themeDark, "h:mm:ss AP", QTime(11, 15, 0), 0, Qt::Key_Up, QTime(12, 15, 0),
     "12:15:00 PM"},
    {"12-hour: hours up from 11 PM", themeWindows, "h:mm:ss AP", QTime(23, 15, 0), 0, Qt::Key_Up, QTime(0, 15, 0),
     "12:15:00 AM"},
    {"12-hour: day half up from AM", themeDark, "h:mm:ss AP", QTime(0, 15, 0), 3, Qt::Key_Up, QTime(12, 15, 0),
     "12:15:00 PM"},
    {"12-hour: day half down from AM", themeDark, "h:mm:ss AP", QTime(0, 15, 0), 3, Qt::Key_Down, QTime(12, 15, 0),
     "12:15:00 PM"},
    {"12-hour: day half down from PM", themeWindows, "h:mm:ss AP", QTime(13, 15, 0), 3, Qt::Key_Down, QTime(1, 15, 0),
     "1:15:00 AM"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SwitchTo(c.Theme);
    // A new edit for each case, so no caret position or theme state carries over from the one
    // before.
    QTimeEdit edit(c.From);
    // The C locale fixes the AM and PM texts, which otherwise would follow the machine's language.
    edit.setLocale(QLocale::c());
    edit.setDisplayFormat(QString::fromLatin1(c.Format));
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit, 20000));
    QTest::keyClick(&edit, Qt::Key_Home);
    for (int tab = 0; tab < c.Tabs; ++tab)
      QTest::keyClick(&edit, Qt::Key_Tab);
    QTest::keyClick(&edit, c.Key);
    EXPECT_EQ(edit.time(), c.To);
    EXPECT_EQ(edit.text(), QString::fromLatin1(c.Shown));
  }
}

// The day-name row starts on the calendar's first day of the week.
TEST_F(DarkPickers, TheDayNameRowStartsOnTheFirstDayOfTheWeek)
{
  SwitchTo(themeDark);
  for (const Qt::DayOfWeek first : {Qt::Monday, Qt::Sunday}) {
    QCalendarWidget calendar;
    // With week numbers shown, the model's column 0 would hold them and the days would start at
    // column 1.
    calendar.setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar.setFirstDayOfWeek(first);
    calendar.show();
    // The view is reachable only by the object name Qt gives it internally; the assertion stops
    // the test should that name change.
    const auto* days = calendar.findChild<QAbstractItemView*>(u"qt_calendar_calendarview"_s);
    ASSERT_NE(days, nullptr);
    const QLocale locale = calendar.locale();
    // The day before the first one closes the week, and stands in column 6.
    const int last = first == Qt::Monday ? Qt::Sunday : Qt::Saturday;
    EXPECT_EQ(days->model()->index(0, 0).data().toString(), locale.dayName(first, QLocale::ShortFormat));
    EXPECT_EQ(days->model()->index(0, 6).data().toString(), locale.dayName(last, QLocale::ShortFormat));
  }
}

// The day-name row and the navigation bar take the dark colours and give them back in light.
TEST_F(DarkPickers, CalendarHeaderAndNavigationBarFollowTheTheme)
{
  QCalendarWidget calendar;
  calendar.resize(300, 220);
  SwitchTo(themeDark);
  calendar.show();
  EXPECT_EQ(calendar.headerTextFormat().background().color(), Dark(TThemeColor::Window));
  auto bar = calendar.findChild<QWidget*>(u"qt_calendar_navigationbar"_s);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->palette().color(QPalette::Highlight), Dark(TThemeColor::Form));
  EXPECT_EQ(Pixel(Grab(calendar), 2, 2), Dark(TThemeColor::Form));
  SwitchTo(themeWindows);
  // No brush at all means that the format was really reset, not repainted in a light colour.
  EXPECT_EQ(calendar.headerTextFormat().background().style(), Qt::NoBrush);
  EXPECT_NE(bar->palette().color(QPalette::Highlight), Dark(TThemeColor::Form));
}

// A combo list's bar darkens a held thumb and lights a held arrow cell; another bar keeps them.
TEST_F(DarkPickers, ComboListBarShowsHeldParts)
{
  SwitchTo(themeDark);
  QComboBox combo;
  // Being a child of the combo box is what sets this bar apart from the other. It is declared
  // after the combo so that it is destroyed first and detaches itself; the other way round the
  // combo would delete an object on the stack.
  QScrollBar inList(Qt::Vertical, &combo);
  QScrollBar elsewhere(Qt::Vertical);
  for (QScrollBar* bar : {&inList, &elsewhere}) {
    bar->setRange(0, 100);
    bar->setPageStep(20);
    bar->resize(17, 200);
  }
  // Draws a bar with one part held without any mouse input: the sunken state together with the
  // active part is how a style option says that this part is pressed. The option is returned too,
  // so the part's rectangle can be asked for with the very values used for drawing.
  const auto draw = [](QScrollBar& bar, QStyle::SubControl held) {
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = Qt::Vertical;
    option.minimum = 0;
    option.maximum = 100;
    option.pageStep = 20;
    option.rect = QRect(0, 0, 17, 200);
    option.state |= QStyle::State_Sunken;
    option.activeSubControls = held;
    QImage image(17, 200, QImage::Format_RGB32);
    QPainter painter(&image);
    bar.style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, &bar);
    return std::pair{image, option};
  };
  const auto [thumbHeld, option] = draw(inList, QStyle::SC_ScrollBarSlider);
  const QRect slider = inList.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &inList);
  EXPECT_EQ(Pixel(thumbHeld, 8, slider.center().y()), Dark(TThemeColor::ScrollBarThumbPressed));
  // Both bars are drawn from the same range, page step and size, so the rectangle worked out for
  // the first one fits this one too.
  EXPECT_EQ(Pixel(draw(elsewhere, QStyle::SC_ScrollBarSlider).first, 8, slider.center().y()),
            Dark(TThemeColor::ScrollBarThumb));
  const QRect up = inList.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSubLine, &inList);
  // One pixel in from the corner of the arrow cell, where its background shows and not the arrow.
  EXPECT_EQ(Pixel(draw(inList, QStyle::SC_ScrollBarSubLine).first, up.left() + 1, up.top() + 1),
            Dark(TThemeColor::ScrollBarArrowCellPressed));
  EXPECT_EQ(Pixel(draw(elsewhere, QStyle::SC_ScrollBarSubLine).first, up.left() + 1, up.top() + 1),
            Dark(TThemeColor::ScrollBarTrack));
}

} // namespace
