// The Switch Theme dialog: it shows the workspace's chart theme (light for the default one),
// takes a choice from a preview, its frame or its radio, and hands the dashboard library the
// choice only after OK.
#include "workspace/ChartsUpdateThemeForm.h"

#include "core/DeverirOptions.h"
#include "engine/LibDV.h"
#include "icons/ImageControl.h"
#include "theme/ThemeStyle.h"

#include "support/ModalDialogs.h"
#include "support/ScopedEntry.h"
#include "support/ThemePictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The chart theme the dashboard library holds, and what the program wrote into it.
struct TChartThemeProbe {
  static inline int32_t Held = DVChartThemeStyleDefault;
  static inline std::vector<int32_t> Written;
};

class ChartsUpdateThemeFormTest : public testing::Test {
protected:
  void SetUp() override
  {
    TChartThemeProbe::Held = DVChartThemeStyleDefault;
    TChartThemeProbe::Written.clear();
  }

  TScopedEntry<decltype(LibDV::dv_workspaceObtainChartTheme)> FObtain{
    LibDV::dv_workspaceObtainChartTheme, +[](TDeverirHandle) { return TChartThemeProbe::Held; }};
  TScopedEntry<decltype(LibDV::dv_workspaceUpdateChartTheme)> FUpdate{LibDV::dv_workspaceUpdateChartTheme,
                                                                      +[](TDeverirHandle, int32_t style) {
                                                                        TChartThemeProbe::Written.push_back(style);
                                                                        TChartThemeProbe::Held = style;
                                                                      }};
};

// A preview, its frame and its radio each choose the same theme.
TEST_F(ChartsUpdateThemeFormTest, EveryPartOfAPreviewChoosesItsTheme)
{
  TChartsUpdateThemeForm form;
  form.PrepareShow();
  form.show();
  const struct {
    const char* Label;
    QWidget* Target;
    TDVChartThemeStyle Chosen;
  } clicks[] = {
    {"dark picture", form.imgDarkTheme, DVChartThemeStyleDark},
    {"light frame", form.plLightThemeContainer, DVChartThemeStyleLight},
    {"dark radio", form.rbDarkTheme, DVChartThemeStyleDark},
    {"light picture", form.imgLightTheme, DVChartThemeStyleLight},
  };
  for (const auto& click : clicks) {
    SCOPED_TRACE(click.Label);
    QTest::mouseClick(click.Target, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(form.Theme(), click.Chosen);
    const bool dark = click.Chosen == DVChartThemeStyleDark;
    EXPECT_EQ(form.rbDarkTheme->isChecked(), dark);
  }
}

// OK writes the choice (light for a workspace on the default theme); Cancel writes nothing,
// whatever was clicked.
TEST_F(ChartsUpdateThemeFormTest, OnlyOKWritesTheChoice)
{
  const struct {
    const char* Label;
    int32_t Held;
    bool ClickDark;
    bool Accept;
    std::vector<int32_t> Written;
  } cases[] = {
    {"default kept", DVChartThemeStyleDefault, false, true, {DVChartThemeStyleLight}},
    {"dark chosen", DVChartThemeStyleLight, true, true, {DVChartThemeStyleDark}},
    {"dark shown", DVChartThemeStyleDark, false, true, {DVChartThemeStyleDark}},
    {"cancelled", DVChartThemeStyleLight, true, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    TChartThemeProbe::Held = c.Held;
    TChartThemeProbe::Written.clear();
    OnModalDialog<TChartsUpdateThemeForm>([&](TChartsUpdateThemeForm& form) {
      EXPECT_EQ(form.Theme(), c.Held == DVChartThemeStyleDark ? DVChartThemeStyleDark : DVChartThemeStyleLight);
      if (c.ClickDark)
        QTest::mouseClick(form.imgDarkTheme, Qt::LeftButton, {}, QPoint(4, 4));
      (c.Accept ? form.btOK : form.btCancel)->click();
    });
    EXPECT_EQ(SwitchChartTheme(1, nullptr), c.Accept);
    EXPECT_EQ(TChartThemeProbe::Written, c.Written);
  }
  EXPECT_FALSE(SwitchChartTheme(0, nullptr));
}

// In both program themes the dialog is drawn with its previews: the light preview is light, the
// dark one dark, and the chosen frame carries the selection colour around its preview.
TEST_F(ChartsUpdateThemeFormTest, IsDrawnInBothProgramThemes)
{
  const QString folder = TestOutputFolder(u"options"_s);
  ASSERT_TRUE(QDir(folder).exists());
  const TRunningThemeKept runningTheme;
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    UseTheme(dark);
    TChartsUpdateThemeForm form;
    form.PrepareShow();
    form.SetTheme(DVChartThemeStyleDark);
    form.show();
    QCoreApplication::processEvents();
    const QImage image = form.grab().toImage();
    EXPECT_TRUE(image.save(folder + (dark ? u"/switch-theme-dark.png"_s : u"/switch-theme-light.png"_s)));
    const auto centre = [&](QWidget* widget) {
      return image.pixelColor(widget->mapTo(&form, widget->rect().center()) * image.devicePixelRatio());
    };
    EXPECT_GT(centre(form.imgLightTheme).lightness(), 200);
    EXPECT_LT(centre(form.imgDarkTheme).lightness(), 60);
    // The chosen frame's margin, outside its preview, shows the selection colour.
    const QPoint margin = form.plDarkThemeContainer->mapTo(&form, QPoint(6, 6)) * image.devicePixelRatio();
    const QColor selection = dark ? form.palette().color(QPalette::Highlight) : QColor(0x99, 0xD8, 0xEA);
    EXPECT_EQ(image.pixelColor(margin), selection);
    const QPoint other = form.plLightThemeContainer->mapTo(&form, QPoint(6, 6)) * image.devicePixelRatio();
    EXPECT_NE(image.pixelColor(other), selection);
  }
}

} // namespace
