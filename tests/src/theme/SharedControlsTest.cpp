// The drawn controls of the shared routines: colour button, memo with placeholder, rounded
// panel, cloud button, text separator and panel button; and the naming of definitions.
#include "ThemeFixture.h"
#include "icons/ImageCollections.h"
#include "theme/ColorButton.h"
#include "theme/DefCollectionNaming.h"
#include "theme/PanelButton.h"
#include "theme/RoundedPanel.h"
#include "theme/TextHintMemo.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedControls.h"
#include "support/ImageChecks.h"
#include "support/Waiting.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using SharedControls = ThemeFixture;

TEST_F(SharedControls, ColorButtonShowsItsColoursByState)
{
  for (const TDeverirTheme theme : {themeWindows, themeDark}) {
    // The theme is set before the button is made, so each round has a button that has known only
    // this theme.
    DeverirOptions.DeverirTheme = theme;
    TDeverirColorButton button;
    button.resize(80, 24);
    button.SetBackgroundColor(0x3A8A2A);
    button.SetMouseDownColor(0x2A7A1A);
    button.SetButtonTag(42);
    QSignalSpy spy(&button, &TDeverirColorButton::Click);
    button.show();
    // The three checks follow Color() through a click: the background at rest, the mouse-down
    // colour while the button is held, and the background again after the release.
    EXPECT_EQ(button.Color(), 0x3A8A2Au);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(button.Color(), 0x2A7A1Au);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(button.Color(), 0x3A8A2Au);
    ASSERT_EQ(spy.count(), 1);
    // The sender is the caption label, which carries the tag.
    auto sender = spy.at(0).at(0).value<QObject*>();
    EXPECT_EQ(sender, button.Label());
    EXPECT_EQ(sender->property("Tag").toLongLong(), 42);

    button.setEnabled(false);
    EXPECT_EQ(button.Color(), theme == themeDark ? clGray : TColor(0xE6E6E6));
    // A disabled button keeps its colour under the mouse and stores a new background.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
    // Setting the background on a disabled button must not change what it shows. The value is
    // kept, and Color() returns it once the button is enabled again.
    button.SetBackgroundColor(0x102030);
    EXPECT_NE(button.Color(), 0x102030u);
    button.setEnabled(true);
    EXPECT_EQ(button.Color(), 0x102030u);
    EXPECT_EQ(button.Label()->palette().color(QPalette::WindowText), ColorRefToQColor(clWhite));
  }
}

TEST_F(SharedControls, MemoPlaceholderTakesItsColour)
{
  TTextHintMemo memo;
  memo.resize(200, 80);
  memo.SetTextHint(QStringLiteral("Type a note"));
  memo.show();
  // Unset, the hint takes the theme's placeholder colour, which reads on the memo.
  EXPECT_EQ(ColorRefToQColor(memo.TextHintColor()), memo.palette().color(QPalette::PlaceholderText));
  EXPECT_GE(ContrastRatio(memo.palette().color(QPalette::PlaceholderText), memo.palette().color(QPalette::Base)), 4.5);
  // Red is in the lowest byte, so this is the QColor (0xFF, 0, 0) checked next.
  memo.SetTextHintColor(0x0000FF);
  EXPECT_EQ(memo.palette().color(QPalette::PlaceholderText), QColor(0xFF, 0, 0));
  // The hint is drawn while the memo is empty.
  QImage image = Grab(*memo.viewport());
  bool hinted = false;
  // Looks for one clearly red pixel and stops at the first. The low green limit matters: a white
  // background also has red above 200, but its green is 255, so only the ink of the hint can
  // match.
  for (int y = 0; y < image.height() && !hinted; ++y)
    for (int x = 0; x < image.width() && !hinted; ++x)
      hinted = image.pixelColor(x, y).red() > 200 && image.pixelColor(x, y).green() < 100;
  EXPECT_TRUE(hinted);
}

struct TKeyCase {
  std::string Name;
  bool ForwardEnter;
  bool ForwardEscape;
  Qt::Key Key;
  Qt::KeyboardModifiers Modifiers;
  int Result; // the dialog's result, 0 while it stays open
  QString TextAfter;
};

// ThemeFixture already is a test fixture, so the parameter comes in through WithParamInterface.
// TestWithParam would bring a second testing::Test base.
class MemoKeys : public ThemeFixture, public testing::WithParamInterface<TKeyCase> {};

TEST_P(MemoKeys, EnterAndEscapeReachTheDialogOnlyWhenForwarded)
{
  const TKeyCase& c = GetParam();
  QDialog dialog;
  auto memo = new TTextHintMemo(&dialog);
  auto ok = new QPushButton(QStringLiteral("OK"), &dialog);
  // A Return key that the memo lets through presses the dialog's default button, whose click
  // accepts the dialog. That chain makes Accepted the sign that the key was forwarded.
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  memo->SetForwardEnterKey(c.ForwardEnter);
  memo->SetForwardEscapeKey(c.ForwardEscape);
  dialog.show();
  memo->setFocus();
  // Clears the result just before the key, so Accepted can only come from that key.
  dialog.setResult(0);
  QTest::keyClick(memo, c.Key, c.Modifiers);
  EXPECT_EQ(dialog.result(), c.Result);
  EXPECT_EQ(memo->toPlainText(), c.TextAfter);
}

// Each case gives the two forward switches, the key, and what the dialog and the text must be
// afterwards. An Enter that is kept becomes a line break in the memo. With forwarding on,
// Shift+Enter does neither: the dialog is not accepted and the text stays empty.
INSTANTIATE_TEST_SUITE_P(
  Theme, MemoKeys,
  testing::Values(TKeyCase{"EnterKept", false, false, Qt::Key_Return, Qt::NoModifier, 0, QStringLiteral("\n")},
                  TKeyCase{"EnterForwarded", true, false, Qt::Key_Return, Qt::NoModifier, QDialog::Accepted, QString()},
                  TKeyCase{"ShiftEnterSwallowed", true, false, Qt::Key_Return, Qt::ShiftModifier, 0, QString()},
                  TKeyCase{"EscapeKept", false, false, Qt::Key_Escape, Qt::NoModifier, 0, QString()},
                  TKeyCase{"EscapeForwarded", false, true, Qt::Key_Escape, Qt::NoModifier, QDialog::Rejected,
                           QString()}),
  [](const testing::TestParamInfo<TKeyCase>& info) { return info.param.Name; });

// A memo of a hundred short lines, shown at its top: ten lines fit.
template <class TMemoKind> void FillWithLines(TMemoKind& memo, QPlainTextEdit::LineWrapMode wrap)
{
  QStringList lines;
  for (int line = 1; line <= 100; ++line)
    lines << QString::number(line);
  memo.setLineWrapMode(wrap);
  // Ten line heights plus 12 pixels for the frame and margins. With a hundred lines there is
  // plenty of range left, so a notch is never cut short at the end.
  memo.resize(200, 10 * memo.fontMetrics().lineSpacing() + 12);
  memo.setPlainText(lines.join(u'\n'));
  memo.show();
  memo.verticalScrollBar()->setValue(0);
}

// How far one notch of the wheel down moves the lines.
int OneNotchDown(QPlainTextEdit& memo, Qt::KeyboardModifiers modifiers)
{
  // The vertical bar of a QPlainTextEdit counts lines, not pixels, so the difference of two values
  // is a number of lines. The texts are short enough that a line does not wrap into two.
  const int before = memo.verticalScrollBar()->value();
  const QPointF at(20, 20);
  // Qt counts 120 units of angle for one notch of an ordinary wheel, and a negative y turns it
  // down.
  QWheelEvent wheel(at, memo.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, modifiers,
                    Qt::NoScrollPhase, false);
  // The event goes to the viewport, where a scroll area receives the wheel from a real mouse.
  QApplication::sendEvent(memo.viewport(), &wheel);
  return memo.verticalScrollBar()->value() - before;
}

// Over a memo that wraps its words a notch scrolls one line more than the system's lines per
// notch; a memo that does not wrap, or a notch with Ctrl or Shift down, scrolls as any memo does.
TEST_F(SharedControls, TheWheelScrollsAWrappingMemoALineMoreThanTheSystemSays)
{
  const int systemLines = QApplication::wheelScrollLines();
  // The setting belongs to the whole application. It is fixed at 3 so that the wrapping memo must
  // move 3 + 1 = 4 lines, and put back at the end. Keep to EXPECT in between: an ASSERT would
  // return early and leave 3 for later tests.
  QApplication::setWheelScrollLines(3);
  const struct {
    const char* Name;
    QPlainTextEdit::LineWrapMode Wrap;
    Qt::KeyboardModifiers Modifiers;
    // True where the memo applies its own step; false where it must move exactly as far as a plain
    // memo with the same text, wrapping and modifiers.
    bool OwnSteps;
  } cases[] = {
    {"wrapping", QPlainTextEdit::WidgetWidth, Qt::NoModifier, true},
    {"not wrapping", QPlainTextEdit::NoWrap, Qt::NoModifier, false},
    {"with Ctrl", QPlainTextEdit::WidgetWidth, Qt::ControlModifier, false},
    {"with Shift", QPlainTextEdit::WidgetWidth, Qt::ShiftModifier, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTextHintMemo memo;
    FillWithLines(memo, c.Wrap);
    TMemo plain;
    FillWithLines(plain, c.Wrap);
    const int moved = OneNotchDown(memo, c.Modifiers);
    if (c.OwnSteps) {
      EXPECT_EQ(moved, 4);
      EXPECT_EQ(OneNotchDown(plain, c.Modifiers), 3) << "a plain memo scrolls the system's lines";
    } else {
      // Compared with a plain memo and not with a number, because what a notch does with Ctrl or
      // Shift held is left to Qt.
      EXPECT_EQ(moved, OneNotchDown(plain, c.Modifiers));
    }
  }
  QApplication::setWheelScrollLines(systemLines);
}

// With AutoUpdateScrollBars a memo whose host wants its vertical bar shows it only while the lines
// do not fit: not for a line, at once for a long text pasted, with the caret left in sight.
TEST_F(SharedControls, AnAutoUpdatingMemoShowsItsBarOnlyWhileTheLinesDoNotFit)
{
  TTextHintMemo memo;
  // AlwaysOn is how the host says that it wants the bar. With the automatic update on, the bar
  // must still be hidden while one line fits in the five-line memo.
  memo.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo.SetAutoUpdateScrollBars(true);
  memo.resize(200, 5 * memo.fontMetrics().lineSpacing() + 12);
  memo.setPlainText(QStringLiteral("one line"));
  memo.show();
  memo.setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(memo.verticalScrollBar()->isVisible());
  QStringList lines;
  for (int line = 1; line <= 50; ++line)
    lines << QStringLiteral("pasted line %1").arg(line);
  QApplication::clipboard()->setText(lines.join(u'\n'));
  // The caret goes to the end first, so the pasted lines follow the existing text and the last one
  // ends it.
  QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(&memo, Qt::Key_V, Qt::ControlModifier);
  // An ASSERT, because without the pasted text the checks of the bar and the caret would mean
  // nothing.
  ASSERT_TRUE(memo.toPlainText().endsWith(QStringLiteral("pasted line 50")));
  // The bar may appear in a later event and not within the key press, hence the waiting here and
  // after the deletion.
  EXPECT_TRUE(ProcessEventsUntil([&memo] { return memo.verticalScrollBar()->isVisible(); }));
  // Showing the bar narrows the viewport, and the paste moves the caret down fifty lines; its
  // whole rectangle must still be inside the view.
  EXPECT_TRUE(memo.viewport()->rect().contains(memo.cursorRect()));
  memo.selectAll();
  QTest::keyClick(&memo, Qt::Key_Delete);
  EXPECT_TRUE(ProcessEventsUntil([&memo] { return !memo.verticalScrollBar()->isVisible(); }));
}

TEST_F(SharedControls, RoundedPanelCorners)
{
  TRoundedPanel panel;
  panel.resize(100, 30);
  // Without a radius the diameter is 10, scaled for the panel's screen. A radius that is set
  // counts twice: 8 gives 16.
  EXPECT_EQ(panel.CornerDiameter(), ScaleValue(&panel, 10));
  panel.RoundedRadius = 8;
  EXPECT_EQ(panel.CornerDiameter(), 16);
  // The stadium shape takes the diameter from the panel's height, 30, so its short sides become
  // half circles. Like the rectangle below, it ignores the radius of 8 that is still set.
  panel.BorderRoundedStyle = rprsStadium;
  EXPECT_EQ(panel.CornerDiameter(), 30);
  panel.BorderRoundedStyle = rprsRectangle;
  EXPECT_EQ(panel.CornerDiameter(), 0);
}

TEST_F(SharedControls, RoundedPanelPressedLookAndClicks)
{
  TRoundedPanel panel;
  panel.resize(100, 30);
  panel.BackgroundColor = 0x202020;
  panel.MouseDownBackgroundColor = 0x0000FF;
  QSignalSpy clicked(&panel, &TRoundedPanel::Clicked);
  panel.show();
  // The pixel at (50, 15) is the middle of the 100 by 30 panel, away from the border and the
  // corners.
  EXPECT_EQ(Pixel(Grab(panel), 50, 15), ColorRefToQColor(0x202020));
  QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(50, 15));
  EXPECT_TRUE(panel.Pressed());
  EXPECT_EQ(Pixel(Grab(panel), 50, 15), ColorRefToQColor(0x0000FF));
  QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(50, 15));
  EXPECT_FALSE(panel.Pressed());
  EXPECT_EQ(clicked.count(), 1);
  // clNone means that there is no separate pressed colour: the panel keeps its normal background
  // while it is held down.
  panel.MouseDownBackgroundColor = clNone;
  QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(50, 15));
  EXPECT_EQ(Pixel(Grab(panel), 50, 15), ColorRefToQColor(0x202020));
  // The widget that took the press also gets the release, even at x 500, outside the panel. It has
  // to check the position itself, and does not count this as a click.
  QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(500, 15));
  EXPECT_EQ(clicked.count(), 1); // released outside
  panel.setFocus();
  // The mouse gave one click. Only two of these three key presses may add to it, which makes 3: a
  // Return with Ctrl held is not a click.
  QTest::keyClick(&panel, Qt::Key_Space);
  QTest::keyClick(&panel, Qt::Key_Return);
  QTest::keyClick(&panel, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(clicked.count(), 3);
}

TEST_F(SharedControls, RoundedPanelFitsItsCaption)
{
  TRoundedPanel panel;
  panel.SetCaption(QStringLiteral("Sign in"));
  // Sizes the panel to its caption. The additions of 12 and 16 are totals for the height and the
  // width, not amounts per side, and they are scaled like the default corner.
  panel.SetupControls();
  const QSize text = panel.fontMetrics().size(Qt::TextSingleLine, panel.Caption());
  EXPECT_EQ(panel.height(), text.height() + ScaleValue(&panel, 12));
  EXPECT_EQ(panel.width(), text.width() + ScaleValue(&panel, 16));
}

TEST_F(SharedControls, CloudButtonStyles)
{
  DeverirOptions.DeverirTheme = themeDark;
  TCloudButton button;
  EXPECT_EQ(button.ButtonStyle(), cbsPublicCloud);
  EXPECT_EQ(button.BackgroundColor, clDarkWindow); // the panel's until a style is applied
  // Applying a style sets the colours and the height together. The button reports a style from the
  // start, but its colours are set only by this call.
  button.SetButtonStyle(cbsGoogle);
  EXPECT_EQ(button.BackgroundColor, 0x141313u);
  EXPECT_EQ(button.BorderColor, 0x8F918Eu);
  EXPECT_EQ(button.height(), ScaleValue(&button, 40));
  // Disabling writes the disabled colours into BackgroundColor itself, and enabling writes the
  // style's own back. A colour assigned to the field by hand therefore need not survive the
  // change.
  button.setEnabled(false);
  EXPECT_EQ(button.BackgroundColor, 0x404040u);
  EXPECT_EQ(button.FontColor(), 0x808080u);
  button.setEnabled(true);
  EXPECT_EQ(button.BackgroundColor, 0x141313u);

  // The styles differ here: this one keeps its background when disabled, while the public cloud
  // style, checked last, has its own disabled background and font colour.
  button.SetButtonStyle(cbsPrivateCloud);
  button.setEnabled(false);
  EXPECT_EQ(button.BackgroundColor, 0xA8AD45u); // no disabled colours of its own
  button.setEnabled(true);
  button.SetButtonStyle(cbsPublicCloud);
  button.setEnabled(false);
  EXPECT_EQ(button.BackgroundColor, 0xB7A066u);
  EXPECT_EQ(button.FontColor(), 0x606060u);
}

TEST_F(SharedControls, TextSeparatorLeavesAGapForItsCaption)
{
  TTextSeparator separator;
  // The line runs along the middle of the height, y 10. The pixels at x 5 and x 195 show that it
  // is drawn on both sides of the gap.
  separator.resize(200, 20);
  separator.LineColor = 0x0000FF;
  separator.show();
  const QImage image = Grab(separator);
  const QColor line = ColorRefToQColor(0x0000FF);
  EXPECT_EQ(Pixel(image, 5, 10), line);
  EXPECT_EQ(Pixel(image, 195, 10), line);
  // An empty caption: a gap of twice eight pixels in the middle.
  const int gap = ScaleValue(&separator, 8);
  EXPECT_NE(Pixel(image, 100, 10), line);
  // Unscaled, the gap reaches from 92 to 108, so x 100 - 8 - 2 = 90 is just outside it and must be
  // on the line again.
  EXPECT_EQ(Pixel(image, 100 - gap - 2, 10), line);
}

TEST_F(SharedControls, PanelButtonStates)
{
  QWidget form;
  auto button = new TPanelButton(&form);
  auto other = new TEdit(&form);
  other->move(0, 50);
  button->PanelButtonType = pbtTextControl;
  button->resize(80, 24);
  // A press does not move the focus to the button, so the states below come from the mouse alone.
  button->SetFocusInMouseDown = false;
  QSignalSpy down(button, &TPanelButton::ButtonDown);
  QSignalSpy up(button, &TPanelButton::ButtonUp);
  form.show();
  QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(button->ButtonState(), pbsDown);
  // The release at x 500 is outside the 80 pixel wide button. The state goes back to normal, but
  // ButtonUp is not sent, so a host cannot count on one ButtonUp for each ButtonDown.
  QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(500, 5));
  EXPECT_EQ(button->ButtonState(), pbsNormal);
  EXPECT_EQ(down.count(), 1);
  EXPECT_EQ(up.count(), 0); // released outside
  button->setEnabled(false);
  EXPECT_EQ(button->ButtonState(), pbsDisabled);
  button->setEnabled(true);
  EXPECT_EQ(button->ButtonState(), pbsNormal);
}

TEST_F(SharedControls, CheckButtonTogglesAndStaysDown)
{
  TPanelButton button;
  button.PanelButtonType = pbtCheckButton;
  button.SetCaption(QStringLiteral("Bold"));
  button.resize(80, 24);
  QSignalSpy clicked(&button, &TPanelButton::Clicked);
  button.show();
  button.setFocus();
  // Space toggles the button: Checked changes, Clicked is sent, and the state stays down for as
  // long as the button is checked.
  QTest::keyClick(&button, Qt::Key_Space);
  EXPECT_TRUE(button.Checked());
  EXPECT_EQ(button.ButtonState(), pbsDown);
  EXPECT_EQ(clicked.count(), 1);
  // A checked button ignores the mouse coming and going.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&button, &leave);
  EXPECT_EQ(button.ButtonState(), pbsDown);
  // The width checked next is correct only after a paint, so this call must stay before it
  // although its picture is not used.
  Grab(button); // the button sizes itself to its caption when it paints
  EXPECT_EQ(button.width(), button.fontMetrics().horizontalAdvance(QStringLiteral("Bold")) + 30);
  QTest::keyClick(&button, Qt::Key_Space);
  EXPECT_FALSE(button.Checked());
}

TEST_F(SharedControls, PanelButtonKeyFallsBackToButtonDown)
{
  TPanelButton button;
  // Only ButtonDown is listened to here, and nothing is connected to Clicked. A Return key must
  // then reach the host as one ButtonDown.
  QSignalSpy down(&button, &TPanelButton::ButtonDown);
  button.show();
  button.setFocus();
  QTest::keyClick(&button, Qt::Key_Return);
  EXPECT_EQ(down.count(), 1);
}

TEST_F(SharedControls, DarkPanelButtonFaces)
{
  DeverirOptions.DeverirTheme = themeDark;
  TPanelButton button;
  button.PanelButtonType = pbtTextControl;
  button.resize(80, 24);
  button.show();
  EXPECT_EQ(Pixel(Grab(button), 2, 2), ColorRefToQColor(clDarkButtonFace));
  // The state is set directly, so no mouse is needed for the hot face. The pixel (2, 2) is near
  // the corner, clear of the caption and the arrow in the middle.
  button.SetButtonState(pbsHot);
  EXPECT_EQ(Pixel(Grab(button), 2, 2), ColorRefToQColor(clDarkHover));
  button.PanelButtonType = pbtOptions;
  // On an options button in its normal state the warning replaces the face colour. With red in the
  // lowest byte, 0x5050C0 is red 0xC0, green 0x50 and blue 0x50.
  button.SetWarning(true);
  button.SetButtonState(pbsNormal);
  EXPECT_EQ(Pixel(Grab(button), 2, 2), ColorRefToQColor(0x5050C0));
  // The separator takes the leftmost column, so it is read at x 0, while the faces above are read
  // at x 2.
  button.HasLeftSeparator = true;
  EXPECT_EQ(Pixel(Grab(button), 0, 2), ColorRefToQColor(clGray));
}

// A square of one colour: a single pixel of the button then tells which picture was drawn there.
QPixmap Solid(int size, const QColor& color)
{
  QPixmap pixmap(size, size);
  pixmap.fill(color);
  return pixmap;
}

TEST_F(SharedControls, PanelButtonDrawsThePictureOfItsState)
{
  TPanelButton button;
  button.resize(40, 24);
  // Each picture has its own colour. The hot state has both a green bitmap and a yellow image, so
  // yellow in the middle proves that the image is preferred.
  button.Bitmap = Solid(8, Qt::red);
  button.BitmapHot = Solid(8, Qt::green);
  button.BitmapDown = Solid(8, Qt::blue);
  button.ImageHot = Solid(8, Qt::yellow);
  button.show();
  // The face serves as the expected colour where no picture is drawn. An 8 pixel picture centred
  // in the 40 by 24 button covers x 16 to 23 and y 8 to 15, so (1, 1) is outside it.
  const QColor face = Pixel(Grab(button), 1, 1);
  const QPoint centre(20, 12);
  const struct {
    const char* Case;
    TPanelButtonType Type;
    TPanelButtonState State;
    QColor Expected;
  } cases[] = {
    {"close, normal", pbtClose, pbsNormal, Qt::red},
    {"close, hot: the image wins over the bitmap", pbtClose, pbsHot, Qt::yellow},
    {"close, down", pbtClose, pbsDown, Qt::blue},
    {"close, disabled: nothing", pbtClose, pbsDisabled, face},
    {"close, selected: nothing", pbtClose, pbsSelected, face},
    {"image button, hot: the normal picture", pbtImageButton, pbsHot, Qt::red},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    button.PanelButtonType = c.Type;
    button.SetButtonState(c.State);
    EXPECT_EQ(Pixel(Grab(button), centre.x(), centre.y()), c.Expected);
  }
  // Every state's picture fills the place of the normal one, which an image sets over a bitmap.
  button.PanelButtonType = pbtClose;
  // The normal picture is now 12 pixels wide and covers x 14 to 25. In the down state the 8 pixel
  // blue bitmap is stretched to that place: x 14 is blue and x 13 is face. Drawn at its own size
  // it would start at x 16.
  button.Image = Solid(12, Qt::magenta);
  button.SetButtonState(pbsNormal);
  EXPECT_EQ(Pixel(Grab(button), 14, 12), QColor(Qt::magenta));
  button.SetButtonState(pbsDown);
  EXPECT_EQ(Pixel(Grab(button), 14, 12), QColor(Qt::blue));
  EXPECT_EQ(Pixel(Grab(button), 13, 12), face);
}

TEST_F(SharedControls, PanelButtonTakesItsBitmapsFromAnImageCollection)
{
  // The collection is shared by the whole program. The test creates it only if there is none and
  // then releases only what it created, so a collection made elsewhere stays alive.
  const bool own = !ImageCollection16x16;
  if (own)
    InitializeImageCollections();
  TPanelButton button;
  button.resize(40, 24);
  const int index = ImageCollection16x16->IndexOf(QStringLiteral("TB_Search"));
  ASSERT_GE(index, 0);
  button.SetButtonBitmap(*ImageCollection16x16, index);
  // Without a size the bitmap is 16 by 16; the last argument asks for 24 here. The sizes are
  // compared in device independent units, since the pixmap has more pixels on a scaled screen.
  button.SetButtonBitmapHot(*ImageCollection16x16, index, 24);
  EXPECT_EQ(button.Bitmap.deviceIndependentSize(), QSizeF(16, 16));
  EXPECT_EQ(button.BitmapHot.deviceIndependentSize(), QSizeF(24, 24));
  EXPECT_TRUE(button.BitmapDown.isNull());
  // Draws the same picture at the pixmap's own pixel ratio. The pixmap's image is converted to the
  // same format first, because QImage does not treat images of different formats as equal.
  const QImage drawn = ImageCollection16x16->Draw(index, 16, false, button.Bitmap.devicePixelRatio());
  EXPECT_EQ(button.Bitmap.toImage().convertToFormat(drawn.format()), drawn);
  if (own)
    FinalizeImageCollections();
}

TEST_F(SharedControls, DarkComboArrowIsATwoPixelChevron)
{
  DeverirOptions.DeverirTheme = themeDark;
  TPanelButton button;
  button.PanelButtonType = pbtComboBoxDown;
  button.resize(20, 20);
  button.show();
  const int v = ScaleValue(&button, 4);
  // Unscaled, v is 4 and the origin is (6, 8). The arrow goes down from (6, 8) to (9, 11) and up
  // again to (13, 7), and these are the three points checked. Each must also be inked one pixel
  // lower, which gives the stroke its two pixels.
  const QPoint origin((20 - 2 * v) / 2, (20 - v) / 2);
  const QImage image = Grab(button);
  const QColor ink = ColorRefToQColor(clDarkText);
  for (const QPoint& point : {origin, origin + QPoint(v - 1, v - 1), origin + QPoint(2 * v - 1, -1)}) {
    EXPECT_EQ(Pixel(image, point.x(), point.y()), ink);
    EXPECT_EQ(Pixel(image, point.x(), point.y() + 1), ink) << "twice, one pixel lower";
  }
  // Between the arms, at (9, 8), the background must show: the sign is an open chevron and not a
  // filled triangle.
  EXPECT_EQ(Pixel(image, origin.x() + v - 1, origin.y()), ColorRefToQColor(clDarkWindow));
  button.SetButtonState(pbsHot);
  EXPECT_EQ(Pixel(Grab(button), 1, 1), ColorRefToQColor(clDarkHover));
}

// The number of pixels of each row that stand out from the row's first pixel (the background).
std::vector<int> InkPerRow(const QImage& image)
{
  std::vector<int> rows;
  for (int y = 0; y < image.height(); ++y) {
    // Column 1 stands for the background, and the outermost columns are not counted, so a border
    // at the edge of the button does not pass for ink.
    const QColor back = image.pixelColor(1, y);
    int ink = 0;
    for (int x = 1; x < image.width() - 1; ++x) {
      const QColor pixel = image.pixelColor(x, y);
      // Differences in lightness up to 40 are ignored, which leaves out the faint pixels of
      // smoothed edges.
      ink += std::abs(pixel.lightness() - back.lightness()) > 40 ? 1 : 0;
    }
    // Rows without ink are dropped, so the first and last entries are the top and bottom rows of
    // the arrow and not of the button.
    if (ink > 0)
      rows.push_back(ink);
  }
  return rows;
}

TEST_F(SharedControls, FindButtonsPointDownForNextAndUpForPrevious)
{
  TPanelButton button;
  button.resize(24, 24);
  button.show();
  for (const TPanelButtonType type : {pbtFindNext, pbtFindPrev}) {
    SCOPED_TRACE(type == pbtFindNext ? "next" : "previous");
    button.PanelButtonType = type;
    const std::vector<int> rows = InkPerRow(Grab(button));
    // With a single row, front and back would be the same entry and the comparison below would say
    // nothing about the direction.
    ASSERT_GE(rows.size(), 2u);
    if (type == pbtFindNext)
      EXPECT_GT(rows.front(), rows.back()) << "wide at the top: a downward arrow";
    else
      EXPECT_LT(rows.front(), rows.back()) << "wide at the bottom: an upward arrow";
  }
}

TEST_F(SharedControls, ImageButtonShowsAFrameOnlyHotOrDown)
{
  TPanelButton button;
  button.PanelButtonType = pbtImageButton;
  button.resize(40, 24);
  button.show();
  const QImage normal = Grab(button);
  // The frame runs inside the button, two pixels in at the sides.
  for (const TPanelButtonState state : {pbsHot, pbsDown}) {
    button.SetButtonState(state);
    const QImage framed = Grab(button);
    // Column 2 must change when the button is hot or down, while column 0 keeps its normal colour;
    // this places the frame inside the edge.
    EXPECT_NE(Pixel(framed, 2, 12), Pixel(normal, 2, 12));
    EXPECT_EQ(Pixel(framed, 0, 12), Pixel(normal, 0, 12));
  }
  EXPECT_EQ(Pixel(normal, 2, 12), Pixel(normal, 20, 12)) << "normal: the face only";
}

TEST_F(SharedControls, ColorButtonCaptionFont)
{
  TDeverirColorButton button;
  button.SetButtonCaption(QStringLiteral("Apply"));
  button.resize(80, 24);
  QFont other = button.font();
  other.setFamily(QStringLiteral("Serif"));
  other.setPointSize(30);
  other.setBold(true);
  // Read before SetFont, so the test can show that the 30 points of the other font are not taken
  // over.
  const int size = button.Label()->font().pointSize();
  // SetFont changes the caption's typeface and weight but keeps its size and its white colour.
  button.SetFont(other);
  EXPECT_TRUE(button.Label()->font().bold());
  EXPECT_EQ(button.Label()->font().pointSize(), size) << "the caption keeps its size";
  EXPECT_EQ(button.Label()->palette().color(QPalette::WindowText), ColorRefToQColor(clWhite));
  const int narrow = button.GetButtonCaptionWidth();
  const int low = button.GetButtonCaptionHeight();
  EXPECT_EQ(narrow, QFontMetrics(button.Label()->font()).horizontalAdvance(QStringLiteral("Apply")));

  // SetFontSize starts again from the button's own font, so the bold font given by SetFont is
  // lost. A host that wants both has to call SetFont after it.
  button.SetFontSize(size * 2);
  EXPECT_FALSE(button.Label()->font().bold()) << "the button's own font";
  EXPECT_EQ(button.Label()->font().pointSize(), size * 2);
  EXPECT_GT(button.GetButtonCaptionWidth(), narrow);
  EXPECT_GT(button.GetButtonCaptionHeight(), low);

  // On a screen change the caption takes the button's font again, at the caption's size.
  QFont bold = button.font();
  bold.setItalic(true);
  button.setFont(bold);
  // Stands in for moving the window to another screen, which a test machine with one screen cannot
  // do. The caption must become italic and keep the doubled size, not the size of the button's
  // font.
  QEvent screenChange(QEvent::ScreenChangeInternal);
  QApplication::sendEvent(&button, &screenChange);
  EXPECT_TRUE(button.Label()->font().italic());
  EXPECT_EQ(button.Label()->font().pointSize(), size * 2);
}

struct TControlNameCase {
  std::string Name;
  QString DataSetClass;
  QString DataSetName;
  QString ItemClass;
  // Counted from zero, while the number in the name is one higher: 0 gives Field1 and 4 gives 5.
  int Id;
  QString Expected;
};

class DefinitionName : public testing::TestWithParam<TControlNameCase> {};

TEST_P(DefinitionName, FollowsTheDataSetsClass)
{
  const TControlNameCase& c = GetParam();
  EXPECT_EQ(DefCollectionItemName(c.DataSetClass, c.DataSetName, c.ItemClass, c.Id), c.Expected);
}

// For the class TCCDataset the name is the data set's name, a fixed middle part that is the same
// for fields and indexes, and the number. For other classes the middle part is Field or Index, by
// the item's class: Orders, TIndexDef and 2 give OrdersIndex3.
INSTANTIATE_TEST_SUITE_P(
  Theme, DefinitionName,
  testing::Values(TControlNameCase{"OwnDataSet", QStringLiteral("TCCDataset"), QStringLiteral("Orders"),
                                   QStringLiteral("TFieldDef"), 0, QStringLiteral("Orders_DeverirInternalField1")},
                  TControlNameCase{"OwnUnnamed", QStringLiteral("TCCDataset"), QString(), QStringLiteral("TFieldDef"),
                                   0, QStringLiteral("_DeverirInternalField1")},
                  TControlNameCase{"OwnIndex", QStringLiteral("TCCDataset"), QStringLiteral("Orders"),
                                   QStringLiteral("TIndexDef"), 4, QStringLiteral("Orders_DeverirInternalField5")},
                  TControlNameCase{"OtherField", QStringLiteral("TClientDataSet"), QStringLiteral("Orders"),
                                   QStringLiteral("TFieldDef"), 0, QStringLiteral("OrdersField1")},
                  TControlNameCase{"OtherIndex", QStringLiteral("TClientDataSet"), QStringLiteral("Orders"),
                                   QStringLiteral("TIndexDef"), 2, QStringLiteral("OrdersIndex3")},
                  // The class name is compared exactly: a descendant with another name takes the platform's rule.
                  TControlNameCase{"Descendant", QStringLiteral("TCCDatasetEx"), QStringLiteral("Orders"),
                                   QStringLiteral("TFieldDef"), 0, QStringLiteral("OrdersField1")}),
  [](const testing::TestParamInfo<TControlNameCase>& info) { return info.param.Name; });

} // namespace

namespace {

TEST_F(SharedControls, MemoHintColourSurvivesThemeChanges)
{
  QWidget form;
  auto memo = new TTextHintMemo(&form);
  memo->SetTextHintColor(0x0000FF);
  SwitchTo(themeDark);
  // The form is never shown, so it is polished by hand to let the theme reach the form and the
  // memo before the palette is read.
  form.ensurePolished();
  EXPECT_EQ(memo->palette().color(QPalette::PlaceholderText), QColor(0xFF, 0, 0));
  // The base colour proves that the dark theme did reach the memo; the red hint was kept through a
  // real change and not because nothing happened.
  EXPECT_EQ(memo->palette().color(QPalette::Base), ColorRefToQColor(clDarkWindow));
  SwitchTo(themeWindows);
  EXPECT_EQ(memo->palette().color(QPalette::PlaceholderText), QColor(0xFF, 0, 0));
}

} // namespace
