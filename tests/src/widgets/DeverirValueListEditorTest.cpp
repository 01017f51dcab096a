/*
 * Drives the value list editor both as an inspector of attribute objects and as a plain key=value
 * list edited with mouse and keyboard. In the inspector tests a value goes in through the model, a
 * drop-down, the colour picker or a key, and is read back from the map inside the inspected
 * object. In the list tests a helper first loads lines and options and activates the grid, because
 * keys are sent to whichever widget has the focus. Most of these list tests then compare the
 * stored lines, the current cell and, where editing matters, the in-place editors or the messages
 * collected from the message presenter.
 */
#include "widgets/DeverirValueListEditor.h"

#include "WidgetsFixture.h"
#include "core/MessageBoxes.h"
#include "widgets/DeverirColorPicker.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// An inspected object whose attributes live in a map.
class InspectedObject : public IAttributeObject {
public:
  InspectedObject()
  {
    // The colour number keeps red in its lowest byte, so 0x0000FF is pure red and the grid shows
    // it as #FF0000.
    Values = {{u"Name"_s, u"box"_s}, {u"Visible"_s, u"False"_s}, {u"Fill"_s, 0x0000FFu}, {u"Align"_s, u"alLeft"_s}};
  }
  QString ClassName() const override { return u"TBox"_s; }
  QList<TAttributeInfo> Attributes() const override
  {
    // The last member is the default value: the picker's default button writes the 0x00FF00 given
    // here for Fill. The type name is what the pick list handler receives, such as TAlign.
    return {{u"Name"_s, TAttributeKind::WString, u"string"_s, {}, 0},
            {u"Visible"_s, TAttributeKind::Enumeration, u"Boolean"_s, {u"False"_s, u"True"_s}, 0},
            {u"Fill"_s, TAttributeKind::Integer, u"TColor"_s, {}, 0x00FF00},
            {u"Align"_s, TAttributeKind::Enumeration, u"TAlign"_s, {u"alNone"_s, u"alLeft"_s, u"alClient"_s}, 0}};
  }
  // An unknown name gives an invalid QVariant, as QMap::value does for a missing key.
  QVariant Attribute(const QString& name) const override { return Values.value(name); }
  // Accepts any name and value and leaves the error text alone, so no write through the grid is
  // ever refused by this object.
  bool SetAttribute(const QString& name, const QVariant& value, QString&) override
  {
    Values[name] = value;
    return true;
  }
  QMap<QString, QVariant> Values;
};

class ValueListEditorTest : public WidgetsFixture {
protected:
  // The index in the stored lines serves directly as the model row, so both must keep the same
  // order.
  int Row(const QString& key) { return FGrid.Attributes().Strings().IndexOfKey(key); }
  // Looks the row up again on each call, so it stays right when adding objects changes the rows.
  // Column 0 holds the key and column 1 the value.
  QModelIndex ValueCell(const QString& key) { return FGrid.Model()->index(Row(key), 1); }

  TDeverirValueListEditor FGrid;
  InspectedObject FFirst;
  InspectedObject FSecond;
};

// A plain key/value list the user edits with the keyboard, shown and focused.
class ValueListKeysTest : public WidgetsFixture {
protected:
  void SetUp() override
  {
    WidgetsFixture::SetUp();
    // The presenter captures this fixture, so TearDown has to take it out again before the fixture
    // goes away. Until then messages land in the list instead of a dialog.
    SetMessagePresenter([this](const QString& message, int) { FMessages << message; });
  }
  void TearDown() override
  {
    SetMessagePresenter({});
    WidgetsFixture::TearDown();
  }

  void Fill(const QStringList& lines, TKeyOptions options, int currentRow, int currentColumn = 1)
  {
    // Starts from no options because the result of setting them depends on those already set:
    // keyAdd on an empty set also turns on keyEdit, while keyAdd on top of both turns both off.
    // Without this reset a case would inherit from the one before it.
    FGrid.SetKeyOptions({});
    FGrid.SetKeyOptions(options);
    // Each line is split at its first equals sign: "a=1" gives key a and value 1, and any later
    // equals sign stays in the value.
    FGrid.Model()->Reload([&](TValueListAttributes& attributes) {
      attributes.Clear();
      for (const QString& line : lines)
        attributes.Strings().Append(line.section(u'=', 0, 0), line.section(u'=', 1));
    });
    // Press and Type need a focus widget, which exists only while one of the application's windows
    // is active, so the grid is activated before a current cell is chosen.
    ASSERT_TRUE(ShowActive(FGrid));
    FGrid.setCurrentIndex(FGrid.Model()->index(currentRow, currentColumn));
  }
  QStringList Lines() const
  {
    // Reads the stored lines and not the model rows, since the two can differ: an empty list still
    // offers one row in the grid.
    QStringList lines;
    const TValueListStrings& strings = FGrid.Model()->Attributes().Strings();
    for (int index = 0; index < strings.Count(); ++index)
      lines << strings.Line(index);
    return lines;
  }
  int VisibleEditors() const
  {
    // Hidden editors are not counted, because one that is closed may remain a child of the
    // viewport until it is deleted.
    const QList<QLineEdit*> editors = FGrid.viewport()->findChildren<QLineEdit*>();
    return int(std::count_if(editors.begin(), editors.end(), [](const QLineEdit* edit) { return edit->isVisible(); }));
  }
  // Keys go where the user's would: to the in-place editor when one has the focus.
  static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    // The focus widget is looked up for each key, since the previous key may have moved the row
    // and replaced the editor.
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
  }
  // Enter commits the text through a queued call.
  static void Type(const QString& text)
  {
    QTest::keyClicks(QApplication::focusWidget(), text);
    Press(Qt::Key_Return);
    // Runs the queued commit, so a caller can check lines and messages as soon as this returns.
    QCoreApplication::processEvents();
  }

  TDeverirValueListEditor FGrid;
  QStringList FMessages;
};

TEST_F(ValueListEditorTest, ChecksSwatchesAndPickListsWriteIntoEveryObject)
{
  // Watches the model's signals and indexes for the whole test; in Fatal mode an inconsistency
  // aborts the run instead of only being logged.
  QAbstractItemModelTester tester(FGrid.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  FGrid.AddObject(&FFirst);
  FGrid.AddObject(&FSecond);
  // Each object has four attributes, but with two objects selected Name is dropped, which leaves
  // three rows.
  EXPECT_EQ(FGrid.Model()->rowCount(), 3) << "the name is not shared";
  EXPECT_EQ(ValueCell(u"Visible"_s).data(Qt::CheckStateRole), QVariant(Qt::Unchecked));
  EXPECT_EQ(ValueCell(u"Fill"_s).data(Qt::DecorationRole).value<QColor>(), QColor(255, 0, 0));
  EXPECT_EQ(ValueCell(u"Fill"_s).data().toString(), u"#FF0000"_s);

  // The check state is translated to the enumeration's value name, so Checked arrives as the text
  // "True" in both objects.
  EXPECT_TRUE(FGrid.Model()->setData(ValueCell(u"Visible"_s), Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(FFirst.Values[u"Visible"_s], u"True"_s);
  EXPECT_EQ(FSecond.Values[u"Visible"_s], u"True"_s);
  EXPECT_EQ(ValueCell(u"Visible"_s).data(Qt::CheckStateRole), QVariant(Qt::Checked));

  // The two handlers must be inverses: "alLeft" is shown as "Left", and "Left" gets its "al" back
  // before it is written.
  FGrid.Attributes().OnEnumToDisplay = [](const QString&, const QString& name) { return name.mid(2); };
  FGrid.Attributes().OnDisplayToEnum = [](const QString&, const QString& text) { return u"al"_s + text; };
  // This filter sees the display text, not the value name, which is why it compares with "None"
  // and not "alNone".
  FGrid.OnAllowShowPickList = [](const QString& entry) { return entry != u"None"_s; };
  EXPECT_EQ(FGrid.PickList(Row(u"Align"_s)), (QStringList{u"Left"_s, u"Client"_s}));
  // Values supplied by this handler take the place of the enumeration's own: with "Client" added
  // here, "Left" is no longer offered.
  FGrid.OnGetPickList = [](const QString& key, const QString& typeName, QStringList& values) {
    if (key == u"Align"_s && typeName == u"TAlign"_s)
      values << u"Client"_s;
  };
  EXPECT_EQ(FGrid.PickList(Row(u"Align"_s)), QStringList{u"Client"_s});

  // The drop-down in the cell writes the picked entry back as the value name.
  FGrid.show();
  // Making the cell current is what creates the combo box inside the viewport, so it can only be
  // looked up afterwards.
  FGrid.setCurrentIndex(ValueCell(u"Align"_s));
  auto* combo = FGrid.viewport()->findChild<QComboBox*>();
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->count(), 1);
  combo->setCurrentIndex(0);
  // Moves to another cell so that the edit of Align is finished before the objects are read.
  FGrid.setCurrentIndex(ValueCell(u"Fill"_s));
  EXPECT_EQ(FFirst.Values[u"Align"_s], u"alClient"_s);
  EXPECT_EQ(FSecond.Values[u"Align"_s], u"alClient"_s);
}

TEST_F(ValueListEditorTest, TheColourDropDownWritesItsPickOrTheDefault)
{
  FGrid.AddObject(&FFirst);
  FGrid.show();
  // The guarded pointer turns null when the picker is deleted, which is how the test sees it
  // close.
  QPointer<TDeverirColorPicker> picker = FGrid.ShowColorPicker(Row(u"Fill"_s));
  ASSERT_FALSE(picker.isNull());
  QTest::mouseClick(picker->ColorButtons().first(), Qt::LeftButton);
  // Written with red in the low byte: the bytes 9D 9D FF are blue, green and red, so the cell
  // reads #FF9D9D.
  EXPECT_EQ(FFirst.Values[u"Fill"_s], 0x9D9DFFu);
  EXPECT_EQ(ValueCell(u"Fill"_s).data().toString(), u"#FF9D9D"_s);
  // The deletion may need the event loop, so the test waits for it and does not check at once.
  EXPECT_TRUE(WaitUntil([&] { return picker.isNull(); }));

  picker = FGrid.ShowColorPicker(Row(u"Fill"_s));
  // Writes the default from the attribute's description, 0x00FF00, whatever colour was picked
  // before.
  picker->sbDefaultClick();
  EXPECT_EQ(FFirst.Values[u"Fill"_s], 0x00FF00u);
  EXPECT_TRUE(WaitUntil([&] { return picker.isNull(); }));
}

TEST_F(ValueListKeysTest, KeysMoveAddAndDeleteRowsAsTheOptionsAllow)
{
  const QStringList abc{u"a=1"_s, u"b=2"_s, u"c=3"_s};
  // keyEdit is not listed but comes with keyAdd, because Fill sets the options on an empty set.
  const TKeyOptions all = TKeyOption::keyAdd | TKeyOption::keyDelete;
  struct KeyCase {
    const char* Name;
    TKeyOptions Options;
    int Row;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    QStringList Lines;
    // For an insert at row 1 the blank line takes row 1 and b moves to row 2, so the current row
    // number stays 1. After deleting row 1 it is c that has moved up into that place.
    int RowAfter;
  } cases[] = {
    {"ctrl+up", {}, 2, Qt::Key_Up, Qt::ControlModifier, abc, 0},
    {"ctrl+down", {}, 0, Qt::Key_Down, Qt::ControlModifier, abc, 2},
    {"down on the last row adds", all, 2, Qt::Key_Down, Qt::NoModifier, abc + QStringList{u"="_s}, 3},
    {"down without adding", TKeyOption::keyEdit, 2, Qt::Key_Down, Qt::NoModifier, abc, 2},
    {"insert", all, 1, Qt::Key_Insert, Qt::NoModifier, {u"a=1"_s, u"="_s, u"b=2"_s, u"c=3"_s}, 1},
    {"insert without adding", TKeyOption::keyDelete, 1, Qt::Key_Insert, Qt::NoModifier, abc, 1},
    {"ctrl+delete", all, 1, Qt::Key_Delete, Qt::ControlModifier, {u"a=1"_s, u"c=3"_s}, 1},
    {"ctrl+delete without deleting", TKeyOption::keyAdd, 1, Qt::Key_Delete, Qt::ControlModifier, abc, 1},
  };
  // Lives across all cases, so the reload between two of them is checked as well.
  QAbstractItemModelTester tester(FGrid.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  for (const KeyCase& c : cases) {
    Fill(abc, c.Options, c.Row);
    Press(c.Key, c.Modifiers);
    EXPECT_EQ(Lines(), c.Lines) << c.Name;
    EXPECT_EQ(FGrid.currentIndex().row(), c.RowAfter) << c.Name;
    EXPECT_EQ(FGrid.currentIndex().column(), 1) << c.Name;
    // One editor, the current cell's, has to be open after each key, also when rows were inserted
    // or removed around it.
    EXPECT_EQ(VisibleEditors(), 1) << c.Name << ": an editor left behind by a moved row";
  }
}

TEST_F(ValueListKeysTest, RowsDraggedByTheirKeyGoWhereTheyAreDropped)
{
  const QStringList abcd{u"a=1"_s, u"b=2"_s, u"c=3"_s, u"d=4"_s};
  struct DragCase {
    const char* Name;
    bool RowMoving;
    int From;
    int To;
    QStringList Lines;
  } cases[] = {
    {"down", true, 0, 2, {u"b=2"_s, u"c=3"_s, u"a=1"_s, u"d=4"_s}},
    {"up", true, 3, 1, {u"a=1"_s, u"d=4"_s, u"b=2"_s, u"c=3"_s}},
    {"onto itself", true, 1, 1, abcd},
    {"not allowed", false, 0, 2, abcd},
  };
  QAbstractItemModelTester tester(FGrid.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  for (const DragCase& c : cases) {
    // No key options are set, which shows that dragging depends on RowMoving alone.
    Fill(abcd, {}, 0);
    // The flag serves as a mark on the dragged line, so its properties can be found again at the
    // landing row.
    FGrid.Model()->Attributes().Strings().ItemProp(c.From).ReadOnly = true;
    FGrid.RowMoving = c.RowMoving;
    QList<std::pair<int, int>> moved;
    FGrid.OnRowMoved = [&](int from, int to) { moved.append({from, to}); };
    // The press has to hit the key column; the centre is computed when asked for, in viewport
    // coordinates.
    const auto keyCell = [&](int row) { return FGrid.visualRect(FGrid.Model()->index(row, 0)).center(); };
    QWidget* viewport = FGrid.viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, keyCell(c.From));
    // Built by hand so that it reports the left button as held during the move, which makes it a
    // drag and not a hover.
    QMouseEvent move(QEvent::MouseMove, keyCell(c.To), viewport->mapToGlobal(keyCell(c.To)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, keyCell(c.To));
    EXPECT_EQ(Lines(), c.Lines) << c.Name;
    // Dropping a row on itself counts as no move, so neither the lines nor the handler may report
    // one.
    const bool moves = c.RowMoving && c.From != c.To;
    const QList<std::pair<int, int>> expected =
      moves ? QList<std::pair<int, int>>{{c.From, c.To}} : QList<std::pair<int, int>>();
    EXPECT_EQ(moved, expected) << c.Name;
    // The line's properties travel with it.
    const int landed = moves ? c.To : c.From;
    // The lookup can yield null for a line without properties, hence the pointer test before the
    // flag is read.
    const TItemProp* prop = FGrid.Model()->Attributes().Strings().FindItemProp(landed);
    EXPECT_TRUE(prop && prop->ReadOnly) << c.Name;
    if (moves) {
      EXPECT_EQ(FGrid.currentIndex().row(), c.To) << c.Name;
    }
  }
}

TEST_F(ValueListKeysTest, ABlankRowLastsOnlyWhileItIsCurrent)
{
  QAbstractItemModelTester tester(FGrid.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  const QStringList abc{u"a=1"_s, u"b=2"_s, u"c=3"_s};
  Fill(abc, TKeyOption::keyAdd, 2);
  // Down on the last row appends a blank row 3; Up leaves it, so it is dropped and row 2 is
  // current again.
  Press(Qt::Key_Down);
  Press(Qt::Key_Up);
  EXPECT_EQ(Lines(), abc);
  EXPECT_EQ(FGrid.currentIndex().row(), 2);

  // Leaving downwards: the row asked for moves up into the blank row's place.
  FGrid.setCurrentIndex(FGrid.Model()->index(1, 1));
  // Insert puts the blank at row 1 and pushes b to row 2. Down asks for row 2, but once the blank
  // is gone b is back at row 1, so the check is on the value "2" and not on a row number.
  Press(Qt::Key_Insert);
  Press(Qt::Key_Down);
  EXPECT_EQ(Lines(), abc);
  EXPECT_EQ(FGrid.currentIndex().data().toString(), u"2"_s);
  EXPECT_EQ(VisibleEditors(), 1);

  Press(Qt::Key_Insert);
  Press(Qt::Key_Escape);
  EXPECT_EQ(Lines(), abc) << "Esc takes a blank row back";

  // Esc first restores a changed text, then leaves the row alone.
  QTest::keyClicks(QApplication::focusWidget(), u"22"_s);
  Press(Qt::Key_Escape);
  auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), u"2"_s);
  // The text is already restored and the row has a key, so this second Esc has nothing left to
  // take back.
  Press(Qt::Key_Escape);
  EXPECT_EQ(Lines(), abc);

  // A row that got a key stays; an added row takes the key typed into it.
  Press(Qt::Key_Insert);
  // Moving from the value to the key within the same row does not count as leaving it, so the
  // blank row survives.
  FGrid.setCurrentIndex(FGrid.Model()->index(1, 0));
  Type(u"x"_s);
  // Leaves the row with a key but no value; the key alone is enough to keep it, as "x=".
  Press(Qt::Key_Up);
  EXPECT_EQ(Lines(), (QStringList{u"a=1"_s, u"x="_s, u"b=2"_s, u"c=3"_s}));
}

TEST_F(ValueListKeysTest, TypedKeysFollowTheKeyRules)
{
  // The empty grid offers one row; what is typed into it becomes the first line.
  Fill({}, TKeyOption::keyEdit | TKeyOption::keyUnique, 0, 0);
  // The offered row is not a stored line yet; it becomes one when the key is committed.
  EXPECT_EQ(FGrid.Model()->rowCount(), 1);
  Type(u"Width"_s);
  EXPECT_EQ(Lines(), QStringList{u"Width="_s});

  Fill({u"a=1"_s, u"b=2"_s}, TKeyOption::keyEdit | TKeyOption::keyUnique, 1, 0);
  // "A" collides with the "a" of the first line, so uniqueness ignores case. The second text is
  // refused for its equals sign, which would otherwise split the line in the wrong place.
  const struct {
    QString Typed;
    QString Message;
  } refusals[] = {
    {u"A"_s, u"A key with the name of \"A\" already exists"_s},
    {u"b=c"_s, u"Key may not contain equals sign (\"=\")"_s},
  };
  for (const auto& refusal : refusals) {
    FMessages.clear();
    // Leaving the key cell and coming back gives each case a newly opened editor, free of the text
    // refused before.
    FGrid.setCurrentIndex(FGrid.Model()->index(1, 1));
    FGrid.setCurrentIndex(FGrid.Model()->index(1, 0));
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    edit->clear();
    Type(refusal.Typed);
    EXPECT_EQ(FMessages, QStringList{refusal.Message});
    EXPECT_EQ(Lines(), (QStringList{u"a=1"_s, u"b=2"_s}));
  }

  // Without editing the key column is out of reach; adding keys means editing them, and there is
  // no adding without editing.
  FGrid.SetKeyOptions({});
  EXPECT_EQ(FGrid.currentIndex().column(), 1);
  // Sent to the grid itself, because a line editor would use Left to move its caret.
  QTest::keyClick(&FGrid, Qt::Key_Left);
  EXPECT_EQ(FGrid.currentIndex().column(), 1);
  FGrid.SetKeyOptions(TKeyOption::keyAdd);
  EXPECT_EQ(FGrid.KeyOptions(), TKeyOption::keyAdd | TKeyOption::keyEdit);
  // With adding and editing both on, passing keyAdd alone takes editing away, and adding goes with
  // it, so no option is left.
  FGrid.SetKeyOptions(TKeyOption::keyAdd);
  EXPECT_EQ(FGrid.KeyOptions(), TKeyOptions());
  EXPECT_FALSE(FGrid.Model()->flags(FGrid.Model()->index(0, 0)) & Qt::ItemIsEditable);
  // Two lines are left, with rows 0 and 1, so 2 is the first row out of range. The error comes
  // back as the result and not through the presenter.
  EXPECT_EQ(FGrid.DeleteRow(2), u"Grid index out of range"_s);
}

TEST_F(ValueListEditorTest, TheWheelScrollsARowAStepAndNamesSelectTheirValues)
{
  FGrid.AddObject(&FFirst);
  EXPECT_FALSE(FGrid.Model()->flags(ValueCell(u"Align"_s).siblingAtColumn(0)) & Qt::ItemIsEditable)
    << "an attribute keeps its name";
  // Room for only two of the four rows at 18 pixels each, so that there are two steps to scroll.
  FGrid.resize(306, 2 * 18 + 4);
  ASSERT_TRUE(ShowActive(FGrid));
  FGrid.setCurrentIndex(ValueCell(u"Align"_s));

  // An angle delta of 120 is one notch of an ordinary wheel, negative meaning downwards. Two
  // halves of 60 must add up to one row, and 240 goes back two.
  auto wheel = [&](int delta) {
    QWheelEvent event(QPointF(10, 10), FGrid.viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(FGrid.viewport(), &event);
  };
  wheel(-120);
  EXPECT_EQ(FGrid.verticalScrollBar()->value(), 1);
  wheel(-60);
  wheel(-60);
  EXPECT_EQ(FGrid.verticalScrollBar()->value(), 2);
  wheel(240);
  EXPECT_EQ(FGrid.verticalScrollBar()->value(), 0);
  EXPECT_EQ(FGrid.currentIndex(), ValueCell(u"Align"_s)) << "the current cell stays";

  const QRect name = FGrid.visualRect(ValueCell(u"Fill"_s).siblingAtColumn(0));
  // The name cannot be edited here, so a click on it makes the value beside it current.
  QTest::mouseClick(FGrid.viewport(), Qt::LeftButton, {}, name.center());
  EXPECT_EQ(FGrid.currentIndex(), ValueCell(u"Fill"_s));

  // Space on a Boolean row toggles it in every object.
  FGrid.setCurrentIndex(ValueCell(u"Visible"_s));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(FFirst.Values[u"Visible"_s], u"True"_s);
}

TEST_F(ValueListEditorTest, ScreenshotsInBothThemes)
{
  FGrid.AddObject(&FFirst);
  FGrid.resize(306, 120);
  for (TDeverirTheme theme : {themeWindows, themeDark}) {
    SwitchTo(theme);
    FGrid.show();
    const QImage shot = Grab(FGrid);
    const bool dark = theme == themeDark;
    SaveWidgetScreenshot(shot, dark ? u"value-list-dark.png"_s : u"value-list-light.png"_s);
    // The colour row's swatch shows its red; the background follows the theme.
    const QRect fill = FGrid.visualRect(ValueCell(u"Fill"_s)).translated(FGrid.viewport()->pos());
    bool red = false;
    // Looks along the middle of the row, over a width of twice its height from the left edge, and
    // stops at the first pure red pixel. The rectangle was shifted by the viewport's position
    // because the image covers the whole grid.
    for (int x = fill.left(); x < fill.left() + fill.height() * 2 && !red; ++x)
      red = Pixel(shot, x, fill.center().y()) == QColor(255, 0, 0);
    EXPECT_TRUE(red);
    // A single pixel near the bottom left of the viewport, below the rows, where only the
    // background is painted.
    const QRect empty(FGrid.viewport()->pos() + QPoint(4, FGrid.viewport()->height() - 4), QSize(1, 1));
    EXPECT_EQ(Pixel(shot, empty.x(), empty.y()).lightness() < 128, dark);
  }
}

} // namespace
