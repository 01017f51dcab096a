// The data editor's form view: names too wide for their label, a foreign key's button, F2 to the
// text side editor, the field being edited as the grid's current column, the find bar's matches
// marked in its editors, and the wheel over its memos and the rest of the form.
#include "dataeditor/DataEditFormView.h"
#include "dataeditor/SideEditorPane.h"
#include "widgets/SearchBar2.h"
#include "widgets/SearchBar2Handlers.h"
#include "widgets/SearchTargets.h"
#include "theme/ThemeStyle.h"

#include "src/dataeditor/DataEditFixture.h"
#include "theme/ThemedControls.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString LongName = u"the_name_of_this_column_is_far_too_long_for_its_label"_s;

class DataEditFormViewTest : public DataEditFixture {
protected:
  void SetUp() override
  {
    FCenters.Start(FFacade.Handle());
    MakeDatabase();
    Exec((u"CREATE TABLE shots (id INTEGER PRIMARY KEY, "_s + LongName + u" TEXT)"_s).toUtf8().constData());
    Exec("INSERT INTO shots VALUES (1, 'first'), (2, 'second')");
    OpenTable(u"shots"_s);
    ShowFrame();
    Grid()->setCurrentIndex(Grid()->model()->index(0, 0));
    FFrame->SetIsFormView(true);
    ASSERT_EQ(Form()->Record(), 0);
  }

  TDataEditFormView* Form() const { return FFrame->FormView(); }
};

TEST_F(DataEditFormViewTest, AWideNameIsCutShortWithItsWholeNameAsHint)
{
  QLabel* shortName = Form()->Label(0);
  QLabel* longName = Form()->Label(1);
  ASSERT_TRUE(shortName && longName);
  EXPECT_EQ(shortName->text(), u"id"_s);
  EXPECT_TRUE(longName->text().endsWith(u"..."_s));
  EXPECT_TRUE(LongName.startsWith(longName->text().chopped(3)));
  EXPECT_LT(longName->fontMetrics().horizontalAdvance(longName->text().chopped(3)), ScaleValue(Form(), 115));
  EXPECT_EQ(longName->toolTip(), LongName);
  // The rule itself: a name that fits stays; nothing fits but the dots.
  const QFontMetrics metrics = longName->fontMetrics();
  EXPECT_EQ(TDataEditFormView::ShortCaption(u"abc"_s, metrics, 120, 115), u"abc"_s);
  EXPECT_EQ(TDataEditFormView::ShortCaption(u"WWWW"_s, metrics, 1, 1), u"..."_s);
}

TEST_F(DataEditFormViewTest, F2HandsTheFieldToTheTextSideEditorAndEnteringAFieldMakesItCurrent)
{
  FFrame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FFrame.get()));
  QWidget* name = Form()->Editor(1);
  ASSERT_NE(name, nullptr);
  name->setFocus();
  EXPECT_EQ(Grid()->currentIndex(), Grid()->model()->index(0, 1));
  QTest::keyClick(name, Qt::Key_End);
  QTest::keyClicks(name, u" typed"_s);
  QTest::keyClick(name, Qt::Key_F2);
  // The typed text went into the record first; the text editor has the value, focused.
  EXPECT_EQ(Data()->StringData(1, 0), u"first typed"_s);
  QPlainTextEdit* text = FFrame->SidePane()->TextEditor();
  ASSERT_TRUE(ProcessEventsUntil([&] { return text->isVisible() && text->hasFocus(); }, GenerousMs));
  EXPECT_EQ(text->toPlainText(), u"first typed"_s);
  EXPECT_EQ(text->textCursor().position(), text->toPlainText().size());
}

// A host's foreign key: its field's row has a "..." button that opens the host's picker of the
// key's values under the row, for the field made current, as a double click in its editor does;
// the other rows have none. Without the host's picker the button only focuses its editor.
TEST_F(DataEditFormViewTest, AForeignKeysButtonAndDoubleClickOpenTheHostsPickerUnderItsRow)
{
  FFrame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FFrame.get()));
  QList<QRect> asked;
  FFrame->HasForeignKey = [](int column) { return column == 0; };
  FFrame->PopForeignKeyForm = [&](const QRect& anchor) { asked.append(anchor); };
  Grid()->setCurrentIndex(Grid()->model()->index(0, 1));
  Form()->Rebuild();
  QToolButton* key = Form()->PickerButton(0);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->objectName(), u"formForeignKey0"_s);
  EXPECT_EQ(Form()->PickerButton(1), nullptr);

  QTest::mouseClick(key, Qt::LeftButton);
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(Grid()->currentIndex(), Grid()->model()->index(0, 0));
  EXPECT_TRUE(Form()->Editor(0)->hasFocus());
  const QWidget* row = key->parentWidget();
  EXPECT_EQ(asked.first(), QRect(row->mapToGlobal(QPoint()), row->size()));

  QTest::mouseDClick(Form()->Editor(0), Qt::LeftButton);
  EXPECT_EQ(asked.size(), 2);

  FFrame->PopForeignKeyForm = nullptr;
  Form()->Editor(1)->setFocus();
  QTest::mouseClick(key, Qt::LeftButton);
  EXPECT_EQ(asked.size(), 2);
  EXPECT_TRUE(Form()->Editor(0)->hasFocus());
}

// With Highlight All on, an editor whose text holds the find text in another letter case shows
// the find's highlight, as the user sees it in the editor's background; not while it has the
// focus or a changed value, and no more once Highlight All is off or the bar is closed.
TEST_F(DataEditFormViewTest, EditorsHoldingTheFindTextShowTheFindHighlight)
{
  FFrame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FFrame.get()));
  QWidget* id = Form()->Editor(0);
  QWidget* name = Form()->Editor(1);
  const QColor mark = FindHighlightColor();
  // The colour filling the middle of an editor's right half, where no text is drawn.
  const auto shown = [](QWidget* editor) {
    return editor->grab().toImage().pixelColor(editor->width() * 3 / 4, editor->height() / 2);
  };
  const QColor plain = shown(name);
  ASSERT_NE(plain, mark);

  TSearchBar2HandlerForMemoAndGrid* handler = FFrame->SearchBar2Handler();
  TSearchBar2Frame* bar = FFrame->SearchBar();
  handler->ShowFind();
  ASSERT_TRUE(bar->miHighlightAll->isChecked());
  bar->miIncrementalSearch->setChecked(false);
  QTest::keyClicks(bar->FindBox()->lineEdit(), u"FIR"_s);
  ASSERT_TRUE(ProcessEventsUntil([&] { return bar->FindNextButton()->isEnabled(); }, GenerousMs));
  QTest::mouseClick(bar->FindNextButton(), Qt::LeftButton);
  ASSERT_TRUE(ProcessEventsUntil([&] { return shown(name) == mark; }, GenerousMs));
  EXPECT_EQ(shown(id), plain) << "\"1\" does not hold the text";

  name->setFocus();
  EXPECT_EQ(shown(name), plain) << "the focused editor";
  id->setFocus();
  EXPECT_EQ(shown(name), mark);

  bar->miHighlightAll->trigger();
  ASSERT_FALSE(bar->miHighlightAll->isChecked());
  EXPECT_EQ(shown(name), plain) << "Highlight All is off";
  bar->miHighlightAll->trigger();
  EXPECT_EQ(shown(name), mark);

  handler->CloseFind(false);
  EXPECT_EQ(shown(name), plain) << "the bar is closed";
}

} // namespace

// The wheel in the form: over a memo whose text runs longer than it shows, each turn moves the
// memo a line and the form stays; over a memo that shows all its text, a line editor or the form
// between its fields, the form moves by the turn in pixels.
// A form of a record with a memo longer than it shows, a short one and ten more, taller than the
// frame.
class DataEditFormViewWheelTest : public DataEditFixture {
protected:
  void SetUp() override
  {
    FCenters.Start(FFacade.Handle());
    MakeDatabase();
    QStringList columns{u"id INTEGER PRIMARY KEY"_s};
    for (int column = 1; column <= 12; ++column)
      columns << u"t%1 TEXT"_s.arg(column);
    Exec((u"CREATE TABLE notes ("_s + columns.join(u", "_s) + u")"_s).toUtf8().constData());
    QStringList lines;
    for (int line = 1; line <= 30; ++line)
      lines << u"line %1"_s.arg(line);
    Exec((u"INSERT INTO notes (id, t1, t2) VALUES (1, '"_s + lines.join(u"\n"_s) + u"', 'short')"_s).toUtf8().constData());
    OpenTable(u"notes"_s);
    ShowFrame();
    Grid()->setCurrentIndex(Grid()->model()->index(0, 0));
    FFrame->SetIsFormView(true);
    ASSERT_EQ(FFrame->FormView()->Record(), 0);
  }
  TDataEditFormView* Form() const { return FFrame->FormView(); }
};

TEST_F(DataEditFormViewWheelTest, TheWheelMovesALongMemoByALineAndTheFormByTheTurn)
{
  auto* longMemo = qobject_cast<QPlainTextEdit*>(Form()->Editor(1));
  auto* shortMemo = qobject_cast<QPlainTextEdit*>(Form()->Editor(2));
  ASSERT_TRUE(longMemo && shortMemo);
  ASSERT_GT(longMemo->verticalScrollBar()->maximum(), 0);
  ASSERT_EQ(shortMemo->verticalScrollBar()->maximum(), 0);
  QScrollBar* form = Form()->verticalScrollBar();
  ASSERT_GE(form->maximum(), 240);

  const auto turn = [](QWidget* under, int angle) {
    const QPointF at(under->width() / 2.0, under->height() / 2.0);
    QWheelEvent wheel(at, under->mapToGlobal(at), {}, QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(under, &wheel);
  };
  struct TCase {
    const char* Over;
    QWidget* Under;
    int Angle;
    int MemoLine;
    int FormPixels;
  };
  const TCase cases[] = {
    {"the long memo, down", longMemo->viewport(), -120, 1, 0},
    {"the long memo, down again", longMemo->viewport(), -120, 2, 0},
    {"the long memo, up", longMemo->viewport(), 120, 1, 0},
    {"the short memo, down", shortMemo->viewport(), -120, 1, 120},
    {"a line of the form, down", Form()->Editor(0), -120, 1, 240},
    {"the form between its fields, up", Form()->viewport(), 120, 1, 120},
  };
  for (const TCase& each : cases) {
    SCOPED_TRACE(each.Over);
    turn(each.Under, each.Angle);
    EXPECT_EQ(longMemo->verticalScrollBar()->value(), each.MemoLine);
    EXPECT_EQ(form->value(), each.FormPixels);
  }
}
