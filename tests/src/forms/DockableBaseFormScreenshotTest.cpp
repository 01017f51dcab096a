// A dockable tab form drawn in both themes: the form takes the theme's colours when it is
// first shown, and its picture is kept as a PNG under the build folder for a look by eye.
#include "forms/DockableBaseForm.h"

#include "core/ColorRoutines.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedButton.h"
#include "theme/ThemedControls.h"

#include "src/theme/ThemeFixture.h"
#include "support/ScreenScale.h"

#include <QApplication>
#include <QFormLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

class TSampleTabForm : public TDockableBaseForm {
public:
  TSampleTabForm()
  {
    setWindowTitle(u"orders @sales - Table"_s);
    resize(480, 300);
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    fields->addRow(new TLabel(u"Name:"_s), new TEdit);
    auto* combo = new TComboBox;
    combo->addItems({u"InnoDB"_s, u"MyISAM"_s});
    fields->addRow(new TLabel(u"Engine:"_s), combo);
    fields->addRow(new TLabel(u"Comment:"_s), new TMemo);
    layout->addLayout(fields);
    layout->addWidget(new TCheckBox(u"Temporary"_s));
    layout->addWidget(new TButton(u"Save"_s), 0, Qt::AlignRight);
    Status = new TStatusBar;
    Status->showMessage(u"Ready"_s);
    layout->addWidget(Status);
    SetStatusBar(Status);
  }
  TStatusBar* Status;
};

using DockableBaseFormScreenshot = ThemeFixture;

TEST_F(DockableBaseFormScreenshot, ATabFormTakesTheThemeWhenFirstShown)
{
  struct TCase {
    TDeverirTheme Theme;
    const char* File;
  };
  for (const TCase& c :
       {TCase{themeWindows, "dockable-tab-form-light.png"}, TCase{themeDark, "dockable-tab-form-dark.png"}}) {
    SCOPED_TRACE(c.File);
    SwitchTo(c.Theme);
    TSampleTabForm form;
    EXPECT_FALSE(form.ThemeApplied());
    form.show();
    EXPECT_TRUE(form.ThemeApplied());
    const QImage image = Grab(form);
    SaveScreenshot(image, QString::fromLatin1(c.File));
    const QColor background = Pixel(image, form.width() - 3, 3);
    if (c.Theme == themeDark) {
      EXPECT_EQ(background, ColorRefToQColor(clDarkForm));
      EXPECT_LE(LightestOfBottomRows(image, 4), ColorRefToQColor(clDarkForm).lightness());
    } else
      EXPECT_EQ(background, QApplication::palette().color(QPalette::Window));
    EXPECT_FALSE(form.Status->isSizeGripEnabled());
  }
}

// No light strip along the bottom edge of a dark window, at either scale.
TEST_F(DockableBaseFormScreenshot, DarkWindowIsDarkAlongItsBottomEdge)
{
  SwitchTo(themeDark);
  for (const float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    TScreenScale screens(scale);
    TSampleTabForm form;
    form.show();
    const QImage image = form.grab().toImage();
    EXPECT_LE(LightestOfBottomRows(image, 4), ColorRefToQColor(clDarkForm).lightness());
  }
}

} // namespace
