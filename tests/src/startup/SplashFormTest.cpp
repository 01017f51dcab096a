// The splash window: which command lines show it, its texts, its theme from the settings store,
// and a screenshot of it in both themes in the build folder.
#include "icons/ImageControl.h"
#include "platform/DeverirRegistry.h"
#include "startup/SplashForm.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMouseEvent>
#include <QDir>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;

namespace {

// Name becomes the last part of the test's name, so each must be unique and hold only letters,
// digits and underscores.
struct TCommandLineCase {
  std::string Name;
  QStringList Arguments;
  bool Shows;
};

class SplashCommandLineCase : public testing::TestWithParam<TCommandLineCase> {};

TEST_P(SplashCommandLineCase, DecidesWhetherTheSplashShows)
{
  EXPECT_EQ(ShouldShowSplash(GetParam().Arguments), GetParam().Shows);
}

// A single argument shows the splash when it ends in .qbi, in any letter case, or in .sqlite3;
// notes.txt and README do not. The -uri switch ignores case as well and needs a value after it. A
// deverir address for modeler is refused, while one for BI and an https address both pass. Three
// arguments pass when the first is -OpenTable, but two plain files do not.
INSTANTIATE_TEST_SUITE_P(
  CommandLines, SplashCommandLineCase,
  testing::Values(TCommandLineCase{"None", {}, true}, TCommandLineCase{"OneWorkspace", {u"/tmp/Sales.QBI"_s}, true},
                  TCommandLineCase{"OneDatabase", {u"a.sqlite3"_s}, true},
                  TCommandLineCase{"BIUri", {u"-URI"_s, u"Deverir://BI@host/x"_s}, true},
                  TCommandLineCase{"OtherScheme", {u"-uri"_s, u"https://example.org"_s}, true},
                  TCommandLineCase{"OpenTableWithMore", {u"-OpenTable"_s, u"a"_s, u"b"_s}, true},
                  TCommandLineCase{"TwoFiles", {u"a.qbi"_s, u"b.qbi"_s}, false},
                  TCommandLineCase{"OtherProduct", {u"-uri"_s, u"deverir://modeler@host"_s}, false},
                  TCommandLineCase{"OtherExtension", {u"notes.txt"_s}, false},
                  TCommandLineCase{"NoExtension", {u"README"_s}, false},
                  TCommandLineCase{"UriWithoutValue", {u"-uri"_s}, false}),
  [](const auto& info) { return info.param.Name; });

TEST(SplashForm, VersionText)
{
  EXPECT_EQ(GetVersionText(false), u"3.0.8"_s);
  EXPECT_EQ(GetVersionText(true), u"3.0.8 (English)"_s);
}

struct TPictureNameCase {
  bool Dark;
  int PixelsPerInch;
  QString Name;
};

class SplashPictureNameCase : public testing::TestWithParam<TPictureNameCase> {};

TEST_P(SplashPictureNameCase, FollowsThemeAndDensity)
{
  EXPECT_EQ(SplashResourceName(GetParam().Dark, GetParam().PixelsPerInch), GetParam().Name);
}

// The density suffix is the percentage of 96 pixels per inch: 144 / 96 = 1.5 gives _150 and 192 /
// 96 = 2 gives _200, while 96 itself adds nothing. The theme part comes before the density part.
INSTANTIATE_TEST_SUITE_P(Screens, SplashPictureNameCase,
                         testing::Values(TPictureNameCase{false, 96, u"SPLASH"_s},
                                         TPictureNameCase{false, 144, u"SPLASH_150"_s},
                                         TPictureNameCase{true, 144, u"SPLASH_DARK_150"_s},
                                         TPictureNameCase{true, 192, u"SPLASH_DARK_200"_s},
                                         TPictureNameCase{true, 96, u"SPLASH_DARK"_s}));

TEST(SplashForm, FormColourComesFromAPictureLargerThanTwoPixels)
{
  // Three by three is the smallest square above the limit. The two by two copy has the same fill,
  // so getting grey for it shows that the size decides and not the colour.
  QImage picture(3, 3, QImage::Format_RGB32);
  picture.fill(QColor(10, 20, 30));
  EXPECT_EQ(SplashFormColor(picture, false), QColor(10, 20, 30));
  const QImage tiny = picture.copy(0, 0, 2, 2);
  EXPECT_EQ(SplashFormColor(tiny, false), QColor(0xCC, 0xCC, 0xCC));
  EXPECT_EQ(SplashFormColor(tiny, true), QColor(0x50, 0x50, 0x50));
  // A null picture has no pixel to read and must end in the theme's fallback grey too.
  EXPECT_EQ(SplashFormColor(QImage(), true), QColor(0x50, 0x50, 0x50));
}

// The parameter is true for the dark theme. The theme is stored before the test body constructs
// its form and removed afterwards, so tests that run later find no stored theme.
class SplashThemeCase : public testing::TestWithParam<bool> {
protected:
  void SetUp() override { StoreTheme(GetParam() ? u"themeDark"_s : QString()); }
  void TearDown() override { StoreTheme(QString()); }

  static void StoreTheme(const QString& theme)
  {
    TDeverirRegistry registry;
    ASSERT_TRUE(registry.OpenKey(u"\\Software\\Ambervale\\DeverirOrvanta"_s, true));
    // The light case runs with the value absent, not with an empty string stored under it.
    if (theme.isEmpty())
      registry.DeleteValue(u"DeverirTheme"_s);
    else
      registry.WriteString(u"DeverirTheme"_s, theme);
  }
};

TEST_P(SplashThemeCase, ShowsThePictureAndTextsOfTheTheme)
{
  EXPECT_EQ(SplashThemeIsDark(), GetParam());
  TSplashForm splash;
  splash.show();
  // The form is two pixels wider and higher than its 600 by 500 picture.
  EXPECT_EQ(splash.size(), QSize(602, 502));
  EXPECT_EQ(splash.laVersion()->text(), u"Version 3.0.8"_s);
  EXPECT_EQ(splash.laVersion()->pos(), QPoint(50, 304));
  EXPECT_FALSE(splash.laCopyright()->text().isEmpty());
  const QImage& picture = splash.imBackground()->Picture();
  ASSERT_EQ(picture.size(), QSize(600, 500));
  EXPECT_TRUE(splash.imBackground()->isVisible());
  // The form's colour is the picture's, taken near its lower left corner.
  EXPECT_EQ(splash.palette().color(QPalette::Window).rgb(), picture.pixelColor(2, 498).rgb());
  // The link icons are hidden on the splash and take their pictures only once shown.
  for (TImage* icon : splash.ButtonList()) {
    EXPECT_FALSE(icon->isVisible());
    EXPECT_TRUE(icon->Picture().isNull());
    // The splash is already visible, so showing a child delivers its show event at once and the
    // picture can be checked without running the event loop. The icon is hidden again to keep it
    // out of the screenshot below.
    icon->show();
    EXPECT_EQ(icon->Picture().size(), QSize(30, 30));
    icon->hide();
  }

  const QString folder = QCoreApplication::applicationDirPath() + u"/../screenshots"_s;
  ASSERT_TRUE(QDir().mkpath(folder));
  // Each theme has its own file name, so the second case does not overwrite the first one's
  // screenshot.
  const QString file = folder + (GetParam() ? u"/splash-dark.png"_s : u"/splash-light.png"_s);
  EXPECT_TRUE(splash.grab().save(file));
}

// At start-up the splash paints its picture first and its version and notice lines once the
// fonts are read: the lines' places show the picture alone, then their light text on it.
TEST(SplashForm, PaintsThePictureFirstAndItsTextsWhenAsked)
{
  TSplashForm splash;
  // Counts the light pixels where a label lies. It grabs that rectangle from the splash and not
  // from the label, so the picture behind is included and the place can be measured while the
  // label is hidden. Lightness runs from 0 to 255.
  const auto lightPixels = [&splash](const QLabel* label) {
    const QImage shot = splash.grab(QRect(label->mapTo(&splash, QPoint(0, 0)), label->size())).toImage();
    int light = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x)
        light += shot.pixelColor(x, y).lightness() > 200 ? 1 : 0;
    return light;
  };
  splash.SetTextsShown(false);
  splash.show();
  // The picture may have light pixels of its own, so the counts without texts serve as the
  // baseline. With 5 light pixels before, the text has to bring the count to at least 26.
  const int versionBefore = lightPixels(splash.laVersion()), noticeBefore = lightPixels(splash.laCopyright());
  EXPECT_FALSE(splash.laVersion()->isVisible());
  EXPECT_FALSE(splash.laCopyright()->isVisible());

  splash.SetTextsShown(true);
  EXPECT_TRUE(splash.laVersion()->isVisible());
  EXPECT_TRUE(splash.laCopyright()->isVisible());
  EXPECT_GT(lightPixels(splash.laVersion()), versionBefore + 20);
  EXPECT_GT(lightPixels(splash.laCopyright()), noticeBefore + 20);
}

TEST(SplashForm, ThePicturesOfTheThemesDiffer)
{
  // Built while no dark theme is stored. The comparisons at the end run after the value is deleted
  // again, so they hold only if each form took its picture and colour during construction.
  TSplashForm light;
  {
    TDeverirRegistry registry;
    ASSERT_TRUE(registry.OpenKey(u"\\Software\\Ambervale\\DeverirOrvanta"_s, true));
    registry.WriteString(u"DeverirTheme"_s, u"themeDark"_s);
  }
  TSplashForm dark;
  {
    TDeverirRegistry registry;
    ASSERT_TRUE(registry.OpenKey(u"\\Software\\Ambervale\\DeverirOrvanta"_s, true));
    // Deleted before the expectations, so a failing comparison leaves no dark theme behind for
    // later tests.
    registry.DeleteValue(u"DeverirTheme"_s);
  }
  EXPECT_NE(light.imBackground()->Picture(), dark.imBackground()->Picture());
  EXPECT_NE(light.palette().color(QPalette::Window), dark.palette().color(QPalette::Window));
}

TEST(SplashForm, TheCreditsButtonStartsTheCreditsScrolling)
{
  TSplashForm splash;
  splash.show();
  // Made visible first, so that finding it hidden after the press proves that the press hid it.
  splash.imgCredit()->setVisible(true);
  const QPointF at = splash.imgCredit()->rect().center();
  QMouseEvent press(QEvent::MouseButtonPress, at, splash.imgCredit()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // sendEvent returns after the handler has run, so the results can be checked straight away.
  QApplication::sendEvent(splash.imgCredit(), &press);
  EXPECT_FALSE(splash.imgCredit()->isVisible());
  EXPECT_TRUE(splash.Timer2()->isActive());
  EXPECT_EQ(splash.laCredits()[0]->text(), u"Credits: "_s);
  // The texts are joined before the search, so the test does not depend on which label carries
  // which name.
  QString names;
  for (const QLabel* label : splash.laCredits()) {
    EXPECT_TRUE(label->isVisible());
    names += label->text();
  }
  for (const QString& name : {u"The Deverir Dravent team"_s, u"Ambervale"_s, u"Engine"_s, u"Translations"_s})
    EXPECT_TRUE(names.contains(name)) << name.toStdString();
  // The credits start beyond the right edge and move left with the timer.
  const int start = splash.laCredits()[0]->x();
  EXPECT_GE(start, 600);
  // The timer fires only while events are processed. The loop ends at the first change of position
  // or after ten seconds, and the check after it fails both for credits that stood still and for
  // credits that moved right.
  QDeadlineTimer deadline(10000);
  while (splash.laCredits()[0]->x() == start && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_LT(splash.laCredits()[0]->x(), start);
}

INSTANTIATE_TEST_SUITE_P(Themes, SplashThemeCase, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });

} // namespace
