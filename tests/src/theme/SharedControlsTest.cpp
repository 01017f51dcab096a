// The drawn controls of the shared routines: colour button, memo with placeholder, rounded
// panel, cloud button, text separator and panel button; and the naming of definitions.
#include "ThemeFixture.h"
#include "theme/ColorButton.h"
#include "theme/DefCollectionNaming.h"
#include "theme/PanelButton.h"
#include "theme/RoundedPanel.h"
#include "theme/TextHintMemo.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedControls.h"

#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <string>

namespace {

using SharedControls = ThemeFixture;

TEST_F(SharedControls, ColorButtonShowsItsColoursByState)
{
  for (const TDeverirTheme theme : {themeWindows, themeDark}) {
    DeverirOptions.DeverirTheme = theme;
    TDeverirColorButton button;
    button.resize(80, 24);
    button.SetBackgroundColor(0x3A8A2A);
    button.SetMouseDownColor(0x2A7A1A);
    button.SetButtonTag(42);
    QSignalSpy spy(&button, &TDeverirColorButton::Click);
    button.show();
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
  EXPECT_EQ(memo.palette().color(QPalette::PlaceholderText), ColorRefToQColor(0x808080));
  memo.SetTextHintColor(0x0000FF);
  EXPECT_EQ(memo.palette().color(QPalette::PlaceholderText), QColor(0xFF, 0, 0));
  // The hint is drawn while the memo is empty.
  QImage image = Grab(*memo.viewport());
  bool hinted = false;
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

class MemoKeys : public ThemeFixture, public testing::WithParamInterface<TKeyCase> {};

TEST_P(MemoKeys, EnterAndEscapeReachTheDialogOnlyWhenForwarded)
{
  const TKeyCase& c = GetParam();
  QDialog dialog;
  auto memo = new TTextHintMemo(&dialog);
  auto ok = new QPushButton(QStringLiteral("OK"), &dialog);
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  memo->SetForwardEnterKey(c.ForwardEnter);
  memo->SetForwardEscapeKey(c.ForwardEscape);
  dialog.show();
  memo->setFocus();
  dialog.setResult(0);
  QTest::keyClick(memo, c.Key, c.Modifiers);
  EXPECT_EQ(dialog.result(), c.Result);
  EXPECT_EQ(memo->toPlainText(), c.TextAfter);
}

INSTANTIATE_TEST_SUITE_P(
  Theme, MemoKeys,
  testing::Values(TKeyCase{"EnterKept", false, false, Qt::Key_Return, Qt::NoModifier, 0, QStringLiteral("\n")},
                  TKeyCase{"EnterForwarded", true, false, Qt::Key_Return, Qt::NoModifier, QDialog::Accepted, QString()},
                  TKeyCase{"ShiftEnterSwallowed", true, false, Qt::Key_Return, Qt::ShiftModifier, 0, QString()},
                  TKeyCase{"EscapeKept", false, false, Qt::Key_Escape, Qt::NoModifier, 0, QString()},
                  TKeyCase{"EscapeForwarded", false, true, Qt::Key_Escape, Qt::NoModifier, QDialog::Rejected,
                           QString()}),
  [](const testing::TestParamInfo<TKeyCase>& info) { return info.param.Name; });

TEST_F(SharedControls, RoundedPanelCorners)
{
  TRoundedPanel panel;
  panel.resize(100, 30);
  EXPECT_EQ(panel.CornerDiameter(), ScaleValue(&panel, 10));
  panel.RoundedRadius = 8;
  EXPECT_EQ(panel.CornerDiameter(), 16);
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
  EXPECT_EQ(Pixel(Grab(panel), 50, 15), ColorRefToQColor(0x202020));
  QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(50, 15));
  EXPECT_TRUE(panel.Pressed());
  EXPECT_EQ(Pixel(Grab(panel), 50, 15), ColorRefToQColor(0x0000FF));
  QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(50, 15));
  EXPECT_FALSE(panel.Pressed());
  EXPECT_EQ(clicked.count(), 1);
  panel.MouseDownBackgroundColor = clNone;
  QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(50, 15));
  EXPECT_EQ(Pixel(Grab(panel), 50, 15), ColorRefToQColor(0x202020));
  QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(500, 15));
  EXPECT_EQ(clicked.count(), 1); // released outside
  panel.setFocus();
  QTest::keyClick(&panel, Qt::Key_Space);
  QTest::keyClick(&panel, Qt::Key_Return);
  QTest::keyClick(&panel, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(clicked.count(), 3);
}

TEST_F(SharedControls, RoundedPanelFitsItsCaption)
{
  TRoundedPanel panel;
  panel.SetCaption(QStringLiteral("Sign in"));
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
  button.SetButtonStyle(cbsGoogle);
  EXPECT_EQ(button.BackgroundColor, 0x141313u);
  EXPECT_EQ(button.BorderColor, 0x8F918Eu);
  EXPECT_EQ(button.height(), ScaleValue(&button, 40));
  button.setEnabled(false);
  EXPECT_EQ(button.BackgroundColor, 0x404040u);
  EXPECT_EQ(button.FontColor(), 0x808080u);
  button.setEnabled(true);
  EXPECT_EQ(button.BackgroundColor, 0x141313u);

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
  button->SetFocusInMouseDown = false;
  QSignalSpy down(button, &TPanelButton::ButtonDown);
  QSignalSpy up(button, &TPanelButton::ButtonUp);
  form.show();
  QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(button->ButtonState(), pbsDown);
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
  QTest::keyClick(&button, Qt::Key_Space);
  EXPECT_TRUE(button.Checked());
  EXPECT_EQ(button.ButtonState(), pbsDown);
  EXPECT_EQ(clicked.count(), 1);
  // A checked button ignores the mouse coming and going.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&button, &leave);
  EXPECT_EQ(button.ButtonState(), pbsDown);
  Grab(button); // the button sizes itself to its caption when it paints
  EXPECT_EQ(button.width(), button.fontMetrics().horizontalAdvance(QStringLiteral("Bold")) + 30);
  QTest::keyClick(&button, Qt::Key_Space);
  EXPECT_FALSE(button.Checked());
}

TEST_F(SharedControls, PanelButtonKeyFallsBackToButtonDown)
{
  TPanelButton button;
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
  button.SetButtonState(pbsHot);
  EXPECT_EQ(Pixel(Grab(button), 2, 2), ColorRefToQColor(clDarkHover));
  button.PanelButtonType = pbtOptions;
  button.SetWarning(true);
  button.SetButtonState(pbsNormal);
  EXPECT_EQ(Pixel(Grab(button), 2, 2), ColorRefToQColor(0x5050C0));
  button.HasLeftSeparator = true;
  EXPECT_EQ(Pixel(Grab(button), 0, 2), ColorRefToQColor(clGray));
}

struct TControlNameCase {
  std::string Name;
  QString DataSetClass;
  QString DataSetName;
  QString ItemClass;
  int Id;
  QString Expected;
};

class DefinitionName : public testing::TestWithParam<TControlNameCase> {};

TEST_P(DefinitionName, FollowsTheDataSetsClass)
{
  const TControlNameCase& c = GetParam();
  EXPECT_EQ(DefCollectionItemName(c.DataSetClass, c.DataSetName, c.ItemClass, c.Id), c.Expected);
}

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
  form.ensurePolished();
  EXPECT_EQ(memo->palette().color(QPalette::PlaceholderText), QColor(0xFF, 0, 0));
  EXPECT_EQ(memo->palette().color(QPalette::Base), ColorRefToQColor(clDarkWindow));
  SwitchTo(themeWindows);
  EXPECT_EQ(memo->palette().color(QPalette::PlaceholderText), QColor(0xFF, 0, 0));
}

} // namespace
