// The code-complete list over a plain text box as the user types: the list dropping down a moment
// after a word, the order of its rows, a choice replacing the word by the candidate and ", ", the
// keys that close it, Enter ending an entry while it is closed, and clicks and the wheel.
#include "src/widgets/WidgetsFixture.h"

#include "support/QtPrinters.h"
#include "support/Waiting.h"
#include "widgets/CodeCompleteListBox.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace {

class CodeCompleteListBoxTest : public WidgetsFixture {
protected:
  void SetUp() override
  {
    WidgetsFixture::SetUp();
    FWindow.resize(400, 200);
    FEdit = new QPlainTextEdit(&FWindow);
    FEdit->resize(400, 200);
    FList = new TCodeCompleteListBox(&FWindow);
    FList->SetMemo(PlainTextCompleteTarget(FEdit));
    FList->TextDelimiters = u" ,;\t\r\n"_s;
    FList->MatchContain = true;
    for (const QString& candidate :
         {u"bob@example.com"_s, u"carol@example.com"_s, u"oscar@example.com"_s, u"carl@example.com"_s})
      FList->AddCustomItem(candidate);
    FWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&FWindow));
    FEdit->setFocus();
  }

  // Types the keys, then waits for the list's delay as the user does.
  bool TypeAndWaitForList(const QString& keys)
  {
    QTest::keyClicks(FEdit, keys);
    return ProcessEventsUntil([this] { return FList->isVisible(); }, 5000);
  }
  int Caret() const { return FEdit->textCursor().position(); }

  QWidget FWindow;
  QPlainTextEdit* FEdit = nullptr;
  TCodeCompleteListBox* FList = nullptr;
};

TEST_F(CodeCompleteListBoxTest, TheWordsCandidatesDropDownStartingOnesFirstAndAChoiceEndsTheEntry)
{
  for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Return, Qt::Key_Space}) {
    SCOPED_TRACE(key);
    FEdit->setPlainText(u"amy@example.com, "_s);
    FEdit->moveCursor(QTextCursor::End);
    ASSERT_TRUE(TypeAndWaitForList(u"CAR"_s));
    EXPECT_EQ(FList->ShownTexts(), (QStringList{u"carol@example.com"_s, u"carl@example.com"_s, u"oscar@example.com"_s}));
    QTest::keyClick(FEdit, Qt::Key_Down);
    QTest::keyClick(FEdit, key);
    EXPECT_EQ(FEdit->toPlainText(), u"amy@example.com, carl@example.com, "_s);
    EXPECT_EQ(Caret(), FEdit->toPlainText().size());
    EXPECT_FALSE(FList->isVisible());
  }

  // Only words that start with what was typed, without matching inside.
  FList->MatchContain = false;
  FEdit->clear();
  ASSERT_TRUE(TypeAndWaitForList(u"car"_s));
  EXPECT_EQ(FList->ShownTexts(), (QStringList{u"carol@example.com"_s, u"carl@example.com"_s}));
  // A typed delimiter takes the row too, and is not typed itself.
  QTest::keyClick(FEdit, Qt::Key_Comma, Qt::NoModifier);
  EXPECT_EQ(FEdit->toPlainText(), u"carol@example.com, "_s);
}

TEST_F(CodeCompleteListBoxTest, AChoiceBeforeAnotherEntryReplacesTheWordAndTheDelimitersUpToIt)
{
  FEdit->setPlainText(u",  bob@example.com"_s);
  FEdit->moveCursor(QTextCursor::Start);
  ASSERT_TRUE(TypeAndWaitForList(u"carl"_s));
  QTest::keyClick(FEdit, Qt::Key_Tab);
  EXPECT_EQ(FEdit->toPlainText(), u"carl@example.com, bob@example.com"_s);
  EXPECT_EQ(Caret(), int(u"carl@example.com, "_s.size()));
}

// A choice is one edit of the word: one undo brings back what was typed, and what was written
// before stays undoable after it.
TEST_F(CodeCompleteListBoxTest, AChoiceIsUndoneInOneStepAndKeepsTheEditsBeforeIt)
{
  FEdit->setPlainText(u"To: amy@example.com, "_s);
  FEdit->moveCursor(QTextCursor::End);
  QTest::keyClicks(FEdit, u"zed@example.com"_s);
  QTest::keyClick(FEdit, Qt::Key_Return);
  ASSERT_EQ(FEdit->toPlainText(), u"To: amy@example.com, zed@example.com, "_s);
  ASSERT_TRUE(TypeAndWaitForList(u"car"_s));
  QTest::keyClick(FEdit, Qt::Key_Tab);
  ASSERT_EQ(FEdit->toPlainText(), u"To: amy@example.com, zed@example.com, carol@example.com, "_s);

  // The text box takes the entry's end and the next word typed as one step.
  const QString steps[] = {u"To: amy@example.com, zed@example.com, car"_s, u"To: amy@example.com, zed@example.com"_s,
                           u"To: amy@example.com, "_s};
  for (const QString& expected : steps) {
    QTest::keyClick(FEdit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(FEdit->toPlainText().toStdString(), expected.toStdString());
  }
  EXPECT_FALSE(FEdit->document()->isUndoAvailable()) << "back to the text the box was given";
}

TEST_F(CodeCompleteListBoxTest, KeysThatLeaveTheWordCloseTheList)
{
  const struct {
    const char* Name;
    QString Before;
    std::vector<Qt::Key> Keys;
    bool Open;
  } cases[] = {
    {"Backspace that empties the word", u""_s, {Qt::Key_Backspace, Qt::Key_Backspace}, false},
    {"Backspace that keeps a letter", u""_s, {Qt::Key_Backspace}, true},
    {"Left at the word's start", u""_s, {Qt::Key_Left, Qt::Key_Left}, false},
    {"Right at the end of the text", u""_s, {Qt::Key_Right}, false},
    {"Right before a delimiter", u" x"_s, {Qt::Key_Right}, false},
    {"Escape", u""_s, {Qt::Key_Escape}, false},
    {"Up and Down move in it", u""_s, {Qt::Key_Down, Qt::Key_Up}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    FEdit->setPlainText(c.Before);
    FEdit->moveCursor(QTextCursor::Start);
    ASSERT_TRUE(TypeAndWaitForList(u"ca"_s));
    for (const Qt::Key key : c.Keys)
      QTest::keyClick(FEdit, key);
    EXPECT_EQ(FList->isVisible(), c.Open);
    EXPECT_TRUE(FEdit->hasFocus()) << "the text box keeps the keyboard";
    FList->hide();
  }
}

TEST_F(CodeCompleteListBoxTest, EnterWithTheListClosedEndsAnEntryOnlyRightAfterAWord)
{
  QTest::keyClicks(FEdit, u"zed@example.com"_s);
  QTest::keyClick(FEdit, Qt::Key_Return);
  EXPECT_EQ(FEdit->toPlainText(), u"zed@example.com, "_s);
  EXPECT_EQ(Caret(), FEdit->toPlainText().size());
  // After the delimiter the key goes to the text box.
  QTest::keyClick(FEdit, Qt::Key_Return);
  EXPECT_EQ(FEdit->toPlainText(), u"zed@example.com, \n"_s);
}

TEST_F(CodeCompleteListBoxTest, AClickOnARowTakesItAClickOutsideClosesAndTheWheelScrollsOnlyTheList)
{
  for (int i = 0; i < 30; ++i)
    FList->AddCustomItem(u"casey%1@example.com"_s.arg(i));
  ASSERT_TRUE(TypeAndWaitForList(u"ca"_s));
  const int before = FList->verticalScrollBar()->value();
  const QPoint over = FList->viewport()->rect().center();
  QWheelEvent wheel(over, FList->viewport()->mapToGlobal(over), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(FList->viewport(), &wheel);
  EXPECT_EQ(FList->verticalScrollBar()->value(), before + 1) << "one row a notch";

  QTest::mouseClick(FEdit->viewport(), Qt::LeftButton, {}, QPoint(300, 150));
  EXPECT_FALSE(FList->isVisible());

  FEdit->setFocus();
  ASSERT_TRUE(TypeAndWaitForList(u"r"_s));
  QListWidgetItem* carol = FList->item(0);
  ASSERT_EQ(carol->text(), u"carol@example.com"_s);
  QTest::mouseClick(FList->viewport(), Qt::LeftButton, {}, FList->visualItemRect(carol).center());
  EXPECT_TRUE(FEdit->toPlainText().endsWith(u"carol@example.com, "_s)) << FEdit->toPlainText().toStdString();
  EXPECT_FALSE(FList->isVisible());
}

} // namespace
