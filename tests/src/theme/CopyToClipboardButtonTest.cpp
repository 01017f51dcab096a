/*
 * Checks a button that copies the text of a reference control: where it places itself, what a
 * click does to the clipboard, and how its colours and tool tip change. The tests put the button
 * and its reference control on one form and send mouse events straight to the button, so no real
 * mouse is needed. SetRefControl comes before a click or UpdatePosition, since both work on the
 * reference control. The clipboard is shared by the whole process, so a test puts it into a known
 * state before it clicks.
 */
#include "theme/CopyToClipboardButton.h"

#include "ThemeFixture.h"
#include "theme/ThemePalette.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

class CopyToClipboardButtonTest : public ThemeFixture {
protected:
  void SetUp() override { FForm.resize(400, 300); }

  // The mouse comes onto the button, then goes to a far corner of the form.
  static void HoverThenLeave(TCopyToClipboardButton& button, QWidget& form)
  {
    // sendEvent delivers at once, so the colour can be read as soon as the helper returns. The
    // real pointer is moved before the leave event, so that its position agrees with what the
    // event says.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), button.mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(&button, &enter);
    QCursor::setPos(form.mapToGlobal(QPoint(form.width() - 1, form.height() - 1)));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
  }

  // A test's button lives on the stack and is destroyed before this form, which takes it off the
  // form's child list and avoids a second delete. Controls made with new are left for the form to
  // delete.
  QWidget FForm;
};

TEST_F(CopyToClipboardButtonTest, SitsRightOfTheReferenceTextButNeverPastItsRightEdge)
{
  auto* edit = new QLineEdit(&FForm);
  edit->setGeometry(10, 40, 200, 22);
  auto* memo = new QPlainTextEdit(&FForm);
  memo->setGeometry(10, 80, 300, 100);
  auto* other = new QWidget(&FForm);
  other->setGeometry(20, 2, 150, 30);
  TCopyToClipboardButton button(&FForm);
  const int size = button.width();
  const QFontMetrics editFont(edit->font());
  const QFontMetrics memoFont(memo->font());
  // Left and Top are worked out from the reference's geometry. The edit ends at 10 + 200 = 210, so
  // an empty or overlong text puts the button at 210 − size; otherwise it stands 4 pixels after
  // the text. Vertically it is centred on one line of text and moved down by 2.
  const struct {
    const char* Case;
    QWidget* Reference;
    std::function<void()> Fill;
    int Left;
    int Top;
  } cases[] = {
    {"empty edit", edit, [&] { edit->clear(); }, 210 - size, 40 + (editFont.height() - size) / 2 + 2},
    {"short edit text", edit, [&] { edit->setText(u"abc"_s); }, 10 + editFont.horizontalAdvance(u"abc"_s) + 4,
     40 + (editFont.height() - size) / 2 + 2},
    {"long edit text", edit, [&] { edit->setText(QString(200, u'W')); }, 210 - size,
     40 + (editFont.height() - size) / 2 + 2},
    {"memo: its widest line", memo, [&] { memo->setPlainText(u"a\nwider line\nab"_s); },
     10 + memoFont.horizontalAdvance(u"wider line"_s) + 4, 80 + (memoFont.height() - size) / 2 + 2},
    // Without a font the button goes to the right edge, its picture level with the top, kept
    // a pixel inside the form.
    {"control without a font", other, [] {}, 170 - size, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    // The plain widget has no text of its own, so a function supplies it. An empty function leaves
    // the button to read the control's own text.
    button.SetRefControl(c.Reference, c.Reference == other ? std::function<QString()>([] { return u"x"_s; })
                                                           : std::function<QString()>());
    // The text changes after the control was set, so UpdatePosition must read it afresh.
    c.Fill();
    button.UpdatePosition();
    EXPECT_EQ(button.geometry(), QRect(c.Left, c.Top, size, size));
  }
}

TEST_F(CopyToClipboardButtonTest, ACopyKeepsTheHoverColourAndCopiedStateForFiveSeconds)
{
  auto* label = new QLabel(u"Error 42"_s, &FForm);
  label->setGeometry(10, 10, 300, 20);
  TCopyToClipboardButton button(&FForm);
  button.SetRefControl(label);
  // Keeps the button in place when the mouse leaves, so that its colour can still be checked.
  button.SetHideOnMouseLeave(false);
  const QColor normal = button.NormalColor();
  EXPECT_EQ(normal, ThemeQColor(TThemeColor::RefButtonFace));

  HoverThenLeave(button, FForm);
  EXPECT_EQ(button.ButtonColor(), normal) << "without a copy the hover colour goes with the mouse";

  QGuiApplication::clipboard()->clear();
  button.click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"Error 42"_s);
  EXPECT_EQ(button.toolTip(), u"Copied"_s);
  HoverThenLeave(button, FForm);
  EXPECT_EQ(button.ButtonColor(), TRefControlButton::GetHoverColor(normal));
  // A new normal colour is shown hovered while the copied state lasts.
  button.SetNormalColor(QColor(0x60, 0x70, 0x80));
  // In the light theme hovering takes 10 off each channel: 0x60, 0x70, 0x80 become 0x56, 0x66,
  // 0x76.
  EXPECT_EQ(button.ButtonColor(), QColor(0x56, 0x66, 0x76));

  // The tool tip going back marks the end of the copied state. The wait ends as soon as that
  // happens; 20 seconds is only the upper limit.
  EXPECT_TRUE(QTest::qWaitFor([&] { return button.toolTip() == u"Copy to Clipboard"_s; }, 20000));
  EXPECT_EQ(button.ButtonColor(), QColor(0x60, 0x70, 0x80));
}

// Without a text the click must not empty the clipboard, nor claim a copy through the tool tip.
TEST_F(CopyToClipboardButtonTest, AReferenceWithoutTextCopiesNothing)
{
  auto* panel = new QWidget(&FForm);
  TCopyToClipboardButton button(&FForm);
  button.SetRefControl(panel);
  QGuiApplication::clipboard()->setText(u"kept"_s);
  button.click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"kept"_s);
  EXPECT_EQ(button.toolTip(), u"Copy to Clipboard"_s);
}

TEST_F(CopyToClipboardButtonTest, HoverAndBorderColoursInBothThemes)
{
  for (TDeverirTheme theme : {themeWindows, themeDark}) {
    SwitchTo(theme);
    const bool dark = theme == themeDark;
    SCOPED_TRACE(dark ? "dark" : "light");
    TCopyToClipboardButton button(&FForm);
    const QColor face = ThemeQColor(TThemeColor::RefButtonFace);
    if (dark) {
      EXPECT_EQ(face, QColor(0x28, 0x28, 0x28));
    }
    // Hovering lightens the dark face and darkens the light one by 10 per channel, held within 0
    // to 255; the dark 0x28 becomes 0x32.
    const int step = dark ? 10 : -10;
    const auto channel = [step](int value) { return std::clamp(value + step, 0, 255); };
    const QColor hover(channel(face.red()), channel(face.green()), channel(face.blue()));
    EXPECT_EQ(Pixel(Grab(button), 1, 1), face);
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), button.mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(&button, &enter);
    EXPECT_EQ(Pixel(Grab(button), 1, 1), hover);

    button.SetUseBorder(true);
    const QImage bordered = Grab(button);
    SaveScreenshot(bordered, dark ? u"copy-button-border-dark.png"_s : u"copy-button-border-light.png"_s);
    const QColor border = dark ? QColor(0x1E, 0x50, 0x78) : QColor(0x96, 0xD2, 0xFF);
    EXPECT_EQ(Pixel(bordered, 1, button.height() / 2), border);
    // Three pixels in, the border has ended and the hover colour shows again.
    EXPECT_EQ(Pixel(bordered, 3, button.height() / 2), hover);
    // The corners are cut off the button.
    EXPECT_FALSE(button.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(button.mask().contains(QPoint(button.width() / 2, 0)));
    button.SetUseBorder(false);
    // An empty region is how Qt reports that no mask is set, so the whole rectangle counts again.
    EXPECT_TRUE(button.mask().isEmpty());
  }
}

} // namespace
