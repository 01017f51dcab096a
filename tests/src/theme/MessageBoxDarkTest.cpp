// The message boxes take the theme when they are built.
#include "forms/WDialogForm.h"

#include "ThemeFixture.h"
#include "theme/ThemePalette.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace {

using MessageBoxDark = ThemeFixture;

// Colours are read from a grabbed picture at points a few pixels inside each part, so a shift in
// layout or frame width can break a check without any colour having changed.
TEST_F(MessageBoxDark, BoxBuiltInTheDarkThemeIsDark)
{
  SwitchTo(themeDark);
  TWDialogForm form;
  form.SetMessage(QStringLiteral("The file was saved."));
  form.ShowLoneOKButton();
  form.show();
  EXPECT_EQ(form.laMessage->palette().color(QPalette::WindowText), ColorRefToQColor(clDarkText));
  const QImage image = Grab(form);
  SaveScreenshot(image, QStringLiteral("message-box-dark.png"));
  EXPECT_EQ(Pixel(image, form.width() - 3, 3), ColorRefToQColor(clDarkForm));
  const QRect ok = form.btOK->geometry();
  // Two pixels below the top and three in from the left lies past the frame, on the face itself;
  // the frame is sampled in the left column below.
  EXPECT_EQ(Pixel(image, ok.left() + 3, ok.top() + 2), ColorRefToQColor(clDarkButtonFace));
  // The default button shows the focused frame.
  EXPECT_EQ(Pixel(image, ok.left(), ok.center().y()), ColorRefToQColor(clDarkFocus));
  // No light strip along the bottom edge.
  EXPECT_LE(LightestOfBottomRows(image, 4), ColorRefToQColor(clDarkForm).lightness());
}

// Relies on the fixture starting in the light theme, as nothing here switches to it. The button
// face is only asked to be light, above 180 of 255.
TEST_F(MessageBoxDark, BoxBuiltInTheLightThemeIsLight)
{
  TWDialogForm form;
  form.SetMessage(QStringLiteral("The file was saved."));
  form.ShowLoneOKButton();
  form.show();
  EXPECT_EQ(form.palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window));
  const QRect ok = form.btOK->geometry();
  EXPECT_GT(Pixel(Grab(form), ok.left() + 3, ok.top() + 3).lightness(), 180);
}

} // namespace
