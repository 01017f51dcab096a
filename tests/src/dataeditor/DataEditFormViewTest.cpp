// The data editor's form view: names too wide for their label, F2 to the text side editor, and
// the field being edited as the grid's current column.
#include "dataeditor/DataEditFormView.h"
#include "dataeditor/SideEditorPane.h"
#include "theme/ThemeStyle.h"

#include "src/dataeditor/DataEditFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString LongName = u"the_name_of_this_column_is_far_too_long_for_its_label"_s;

class DataEditFormViewTest : public DataEditFixture {
protected:
  void SetUp() override
  {
    FThreads = std::make_unique<TDeverirThreadCenter>();
    DeverirThreadCenter = FThreads.get();
    FCenter = std::make_unique<TCONotificationCenter>(FFacade.Handle());
    CONotificationCenter = FCenter.get();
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

} // namespace
