/*
 * Checks the pop-up value editor from its text rules up to its behaviour as a window. The free
 * functions are tested first with tables of inputs and results: which text a date, time or set
 * gives, and where the editor is placed beside a cell. The form tests then open an editor for a
 * kind, answer it with OK, a key or loss of activation, and look at what reached a recording field
 * and which callbacks ran. A successful OK writes, reports the update, closes and deletes the
 * form, while a refused one leaves it open, so guarded pointers are used to follow its lifetime.
 */
#include "widgets/ExEditor.h"

#include "WidgetsFixture.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct ExEditorTextCase {
  TExEditorType Kind;
  QTime Time;
  // Holds, in order, the fraction's digits as text, the number of zeros to write when that text is
  // empty, and the time zone text.
  TExEditorTimeParts Parts;
  QString Expected;
};

TEST(ExEditorText, DateAndTimeKindsWriteFixedForms)
{
  const QDate may1(2024, 5, 1);
  // The 870 milliseconds must not show up in any result; a fraction comes from the time parts
  // only.
  const QTime afternoon(13, 5, 9, 870);
  // Given digits win over the count and are not padded: "12" with 3 gives ".12", while no text
  // with 3 gives ".000". The zone is written for eeTimestampTZ only, after a space, and a plain
  // date ignores all the parts. A kind without date or time gives an empty text.
  const ExEditorTextCase cases[] = {
    {TExEditorType::eeDateTime, QTime(0, 0), {}, u"2024-05-01 00:00:00"_s},
    {TExEditorType::eeDateTime, afternoon, {}, u"2024-05-01 13:05:09"_s},
    {TExEditorType::eeDate, afternoon, {u"12"_s, 3, u"+08:00"_s}, u"2024-05-01"_s},
    {TExEditorType::eeTimestamp, afternoon, {{}, 3, {}}, u"2024-05-01 13:05:09.000"_s},
    {TExEditorType::eeTimestamp, afternoon, {u"12"_s, 3, {}}, u"2024-05-01 13:05:09.12"_s},
    {TExEditorType::eeTimestamp, afternoon, {{}, 0, u"+08:00"_s}, u"2024-05-01 13:05:09"_s},
    {TExEditorType::eeTimestampTZ, afternoon, {{}, 0, u"+08:00"_s}, u"2024-05-01 13:05:09 +08:00"_s},
    {TExEditorType::eeTimestampTZ, QTime(0, 0), {u"5"_s, 0, {}}, u"2024-05-01 00:00:00.5"_s},
    {TExEditorType::eeTime, QTime(0, 0), {{}, 2, {}}, u"00:00:00.00"_s},
    {TExEditorType::eeTime, QTime(23, 59, 59), {}, u"23:59:59"_s},
    {TExEditorType::eeSet, afternoon, {}, QString()},
  };
  for (const ExEditorTextCase& c : cases)
    EXPECT_EQ(ExEditorValueText(c.Kind, may1, c.Time, c.Parts), c.Expected) << c.Expected.toStdString();

  // A date before the first day of the old serial dates keeps its time.
  EXPECT_EQ(ExEditorValueText(TExEditorType::eeDateTime, QDate(1850, 3, 4), QTime(6, 0), {}), u"1850-03-04 06:00:00"_s);
  // Unlike the value text, this form leaves out a midnight time altogether.
  EXPECT_EQ(ExEditorDateTimeText(may1, QTime(0, 0)), u"2024-05-01"_s);
  EXPECT_EQ(ExEditorDateTimeText(may1, afternoon), u"2024-05-01 13:05:09"_s);
  EXPECT_EQ(ExEditorSetText({u"B"_s, u"C"_s}), u"B,C"_s);
  EXPECT_EQ(ExEditorSetText({}), QString());
}

TEST(ExEditorText, PlacementKeepsTheEditorOnTheWorkArea)
{
  const QRect workArea(0, 0, 1000, 800);
  const QSize size(300, 200);
  const QRect cell(0, 0, 120, 20);
  // Pos is the cell's bottom left corner, where the editor's top left corner goes if there is
  // room. At y 700 the editor would end at 900, beyond 800, so it goes above the cell: 700 - 20 -
  // 200 = 480. At x 900 it would end at 1200, so the right edges are aligned: 900 + 120 - 300 =
  // 720.
  struct PlacementCase {
    QPoint Pos;
    QRect Cell;
    QPoint Expected;
  } cases[] = {
    {{100, 100}, cell, {100, 100}},   {{100, 600}, cell, {100, 600}}, // just fits above the bottom
    {{100, 700}, cell, {100, 480}},                                   // above the cell
    {{900, 100}, cell, {720, 100}},                                   // right edges aligned
    {{900, 700}, cell, {720, 480}},                                   // both
    {{-50, -40}, cell, {0, 0}},                                       // kept inside the top left
    {{100, 790}, QRect(), {100, 590}}                                 // no cell: straight above the point
  };
  for (const PlacementCase& c : cases)
    EXPECT_EQ(ExEditorPlacement(workArea, size, c.Pos, c.Cell), c.Expected) << c.Pos.x() << "," << c.Pos.y();
  // When the editor is larger than the work area, the top left corner wins, so its beginning stays
  // visible.
  EXPECT_EQ(ExEditorPlacement(QRect(0, 0, 200, 100), size, QPoint(10, 10), cell), QPoint(0, 0));
}

// A field that keeps what it was given, or refuses texts with the message set.
class RecordingField : public IExEditorField {
public:
  bool SetAsString(const QString& text, QString& error) override
  {
    // Recorded before the refusal is looked at, so refused texts are in the list too and a retry
    // adds a second entry.
    Texts << text;
    if (Refusal.isEmpty())
      return true;
    error = Refusal;
    return false;
  }
  QStringList Texts;
  QString Refusal;
};

class ExEditorFormTest : public WidgetsFixture {
protected:
  // The form is a child of FOwner, which deletes it if a test ends with it still open. The guarded
  // pointer becomes null once the form has deleted itself after closing. Each editor starts at
  // 2024-05-01 13:05:09.
  QPointer<TExEditorForm> Editor(TExEditorType kind)
  {
    auto* editor = new TExEditorForm(&FOwner);
    editor->SetEditField(&FField);
    editor->SetExEditorType(kind);
    editor->MonthCalendar()->setSelectedDate(QDate(2024, 5, 1));
    editor->DateTimePicker()->setTime(QTime(13, 5, 9));
    return editor;
  }

  QWidget FOwner;
  RecordingField FField;
};

TEST_F(ExEditorFormTest, OkWritesTheFieldAndTheDateBoxesThenCloses)
{
  QLineEdit dateBox;
  QLineEdit isoBox;
  auto editor = Editor(TExEditorType::eeTimestampTZ);
  // The time zone and digits go to the field only, never into the date expression.
  editor->TimeParts() = {u"12"_s, 3, u"+08:00') or 1=1 --"_s};
  // The two boxes get different forms of the same moment: the first a To_Date expression, the
  // second the bare date and time.
  editor->SetEditBox(&dateBox);
  editor->SetEditBoxIsoTimeFormat(&isoBox);
  int updates = 0;
  int closes = 0;
  // The callbacks count in local variables, which is fine because the test waits for the form to
  // be gone before they go out of scope.
  editor->UpdateProcedure = [&](TExEditorForm*) { ++updates; };
  editor->OnExEditorCloseProcedure = [&](TExEditorForm*) { ++closes; };
  editor->Popup(10, 10);
  editor->btOKClick();

  // The field receives the zone text exactly as set, after the fraction "12", which wins over the
  // count of 3.
  EXPECT_EQ(FField.Texts, QStringList{u"2024-05-01 13:05:09.12 +08:00') or 1=1 --"_s});
  EXPECT_EQ(dateBox.text(), u"To_Date('2024-05-01 13:05:09', 'YYYY-MM-DD HH24:MI:SS')"_s);
  EXPECT_EQ(isoBox.text(), u"2024-05-01 13:05:09"_s);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(WaitUntil([&] { return editor.isNull(); }));
}

TEST_F(ExEditorFormTest, ARefusedWriteKeepsTheEditorOpenWithTheMessage)
{
  FField.Refusal = u"Value out of range for column \"born\""_s;
  auto editor = Editor(TExEditorType::eeDate);
  int updates = 0;
  editor->UpdateProcedure = [&](TExEditorForm*) { ++updates; };
  editor->Popup(10, 10);
  // Taken before OK, since the form has to grow to make room for the message.
  const int heightBefore = editor->height();
  editor->btOKClick();

  // Deletion after a close may come later, so a pointer that is still set proves little by itself;
  // the visibility check that follows completes it.
  ASSERT_FALSE(editor.isNull());
  EXPECT_TRUE(editor->isVisible());
  EXPECT_TRUE(editor->ErrorLabel()->isVisible());
  EXPECT_EQ(editor->ErrorLabel()->text(), FField.Refusal);
  EXPECT_GT(editor->height(), heightBefore);
  EXPECT_EQ(updates, 0);
  // The picker keeps its room above the message and the buttons.
  EXPECT_LE(editor->MonthCalendar()->geometry().bottom(), editor->ErrorLabel()->geometry().top());
  EXPECT_LE(editor->ErrorLabel()->geometry().bottom(), editor->ButtonPanel()->geometry().top());

  // The same form is answered again, which shows that a refusal leaves it usable. The last text is
  // compared because the refused one was recorded as well.
  FField.Refusal.clear();
  editor->btOKClick();
  EXPECT_EQ(FField.Texts.last(), u"2024-05-01"_s);
  EXPECT_EQ(updates, 1);
  EXPECT_TRUE(WaitUntil([&] { return editor.isNull(); }));
}

TEST_F(ExEditorFormTest, SetAndFileKindsAndKeys)
{
  auto set = Editor(TExEditorType::eeSet);
  // isVisibleTo tells what would show once the form is shown, so the choice of controls can be
  // checked before Popup.
  EXPECT_TRUE(set->CheckListBox()->isVisibleTo(set));
  EXPECT_FALSE(set->MonthCalendar()->isVisibleTo(set));
  for (const QString& text : {u"A"_s, u"B"_s, u"C"_s}) {
    // Passing the list as parent already adds the item, in the order A, B, C that the result
    // follows.
    auto* item = new QListWidgetItem(text, set->CheckListBox());
    item->setCheckState(text == u"A"_s ? Qt::Unchecked : Qt::Checked);
  }
  set->Popup(10, 10);
  // Enter on any of its controls answers OK.
  QTest::keyClick(set->CheckListBox(), Qt::Key_Return);
  EXPECT_EQ(FField.Texts, QStringList{u"B,C"_s});
  EXPECT_TRUE(WaitUntil([&] { return set.isNull(); }));

  auto file = Editor(TExEditorType::eeBFile);
  EXPECT_TRUE(file->FilePanel()->isVisibleTo(file));
  EXPECT_FALSE(file->CheckListBox()->isVisibleTo(file));
  QStringList applied;
  file->OnExEditorApplyForBFile = [&](IExEditorField* field, const QString& dir, const QString& path) {
    // The handler gets the field itself together with the directory, empty here as none was set,
    // and the path as typed.
    EXPECT_EQ(field, &FField);
    applied << dir << path;
  };
  file->FilePathEdit()->setText(u"photo.png"_s);
  file->Popup(10, 10);
  file->btOKClick();
  EXPECT_EQ(applied, (QStringList{QString(), u"photo.png"_s}));
  // The one entry is still the "B,C" of the set editor, since all three editors share this field.
  EXPECT_EQ(FField.Texts.size(), 1) << "the file kind writes through its handler only";

  auto time = Editor(TExEditorType::eeTime);
  EXPECT_TRUE(time->DateTimePicker()->isVisibleTo(time));
  EXPECT_FALSE(time->MonthCalendar()->isVisibleTo(time));
  int updates = 0;
  time->UpdateProcedure = [&](TExEditorForm*) { ++updates; };
  time->Popup(10, 10);
  // Esc closes the form from within a control, with no update reported and nothing written.
  QTest::keyClick(time->DateTimePicker(), Qt::Key_Escape);
  EXPECT_TRUE(WaitUntil([&] { return time.isNull(); }));
  EXPECT_EQ(updates, 0);
  EXPECT_EQ(FField.Texts.size(), 1);
}

TEST_F(ExEditorFormTest, LosingTheActivationClosesWithoutWriting)
{
  QWidget other;
  auto editor = Editor(TExEditorType::eeDateTime);
  int closes = 0;
  editor->OnExEditorCloseProcedure = [&](TExEditorForm*) { ++closes; };
  editor->Popup(10, 10);
  // The editor must really have been active first, otherwise showing the other window would take
  // no activation away from it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
  ASSERT_TRUE(ShowActive(other));
  EXPECT_TRUE(WaitUntil([&] { return editor.isNull(); }));
  // The close callback runs without an OK too, and only once.
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(FField.Texts.isEmpty());
}

TEST_F(ExEditorFormTest, ScreenshotsInBothThemes)
{
  for (TDeverirTheme theme : {themeWindows, themeDark}) {
    SwitchTo(theme);
    // The refusal keeps the form open after OK, with the message in place for the screenshot.
    FField.Refusal = u"Value out of range"_s;
    auto editor = Editor(TExEditorType::eeDateTime);
    editor->ApplyTheme();
    editor->Popup(10, 10);
    editor->btOKClick();
    const bool dark = theme == themeDark;
    const QImage shot = Grab(*editor);
    SaveWidgetScreenshot(shot, dark ? u"value-editor-dark.png"_s : u"value-editor-light.png"_s);
    // The button panel takes the theme's face; the calendar and the message are drawn above it.
    const QRect panel = editor->ButtonPanel()->geometry();
    // Three pixels in from the panel's bottom left corner, to sample its face and not its edge or
    // a button.
    const QColor face = Pixel(shot, panel.left() + 3, panel.bottom() - 3);
    ExpectPanelFace(face, dark, QColor(0x40, 0x40, 0x40));
    const QRect message = editor->ErrorLabel()->geometry();
    bool reddish = false;
    // Text is drawn with blended edges, so no exact colour is expected: one pixel whose red
    // exceeds its green by more than 60 is enough and ends both loops.
    for (int x = message.left(); x < message.right() && !reddish; ++x)
      for (int y = message.top(); y < message.bottom() && !reddish; ++y) {
        const QColor c = Pixel(shot, x, y);
        reddish = c.red() > c.green() + 60;
      }
    EXPECT_TRUE(reddish) << "the refusal is drawn in the theme's error colour";
    // A refused editor does not close by itself, so it is closed here before the next theme opens
    // another.
    editor->close();
  }
}

} // namespace
