// The program's pictures: every collection item and every resource name the program uses has a
// picture in both themes, the table's icons are in the installed theme, and names with theme and
// density suffixes are drawn at the right size.
#include "icons/ImageCollections.h"
#include "ThemeImages.h"
#include "support/ImageChecks.h"

#include <QDir>

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace Qt::StringLiterals;
using ThemeImages::TImageGlyph;
using ThemeImages::TImageModule;
using ThemeImages::TImageRow;

namespace {

bool IsBlankItem(const QString& name)
{
  const auto* row = ThemeImages::FindCollectionRow(name);
  return row && row->Glyph == TImageGlyph::Blank;
}

class ThemeImagesTest : public testing::TestWithParam<bool> {};

TEST_P(ThemeImagesTest, EveryIconOfTheTableIsInTheInstalledTheme)
{
  for (const auto& row : ThemeImages::Rows()) {
    if (!*row.IconName)
      continue;
    EXPECT_FALSE(ThemeImages::ThemeIconFile(QString::fromLatin1(row.IconName), 16, GetParam()).isEmpty())
      << row.Key << " -> " << row.IconName;
  }
}

TEST_P(ThemeImagesTest, EveryCollectionItemHasAPictureAtEachSourceSize)
{
  InitializeImageCollections();
  for (const TImageCollection* collection : {ImageCollection16x16, ImageCollection32x32}) {
    for (int index = 0; index < collection->Count(); ++index) {
      const QString name = collection->Name(index);
      ASSERT_NE(ThemeImages::FindCollectionRow(name.endsWith(u"_DM"_s) ? name.chopped(3) : name), nullptr)
        << name.toStdString();
      const int smallest = collection->SourceSizeFor(0);
      for (const int size : {smallest, smallest * 3 / 2, smallest * 2}) {
        const QImage image = collection->SourceImage(index, size, GetParam());
        ASSERT_EQ(image.size(), QSize(size, size)) << name.toStdString();
        EXPECT_TRUE(HasPaintedPixel(image) || IsBlankItem(name)) << name.toStdString() << " at " << size;
      }
    }
  }
  FinalizeImageCollections();
}

// The resources the program names: the splash, its link icons, the dark check boxes and the
// images of the two resource libraries, each in the theme and at each density.
TEST_P(ThemeImagesTest, EveryResourceHasAPictureAtEachDensity)
{
  const QString themeSuffix = GetParam() ? u"_DARK"_s : QString();
  for (const auto& row : ThemeImages::Rows()) {
    if (row.Module == TImageModule::Collection)
      continue;
    for (const auto& [suffix, scale] : {std::pair{u""_s, 1.0}, {u"_150"_s, 1.5}, {u"_200"_s, 2.0}}) {
      const QString name = QString::fromLatin1(row.Key) + themeSuffix + suffix;
      const QImage image = ThemeImages::ResourceImage(row.Module, name);
      const int width = qRound((row.Glyph == TImageGlyph::Splash ? 600 : row.Size) * scale);
      EXPECT_EQ(image.width(), width) << name.toStdString();
      EXPECT_TRUE(HasPaintedPixel(image)) << name.toStdString();
      EXPECT_FALSE(ThemeImages::ResourcePng(row.Module, name).isEmpty()) << name.toStdString();
    }
  }
}

// A date field's picture reads as a calendar, not as an empty frame (an empty check box to the
// eye): the middle of the picture, inside any frame, carries the calendar's days.
TEST_P(ThemeImagesTest, TheDateFieldPicturesShowACalendarsDays)
{
  const bool dark = GetParam();
  const std::pair<std::string, QImage> pictures[] = {
    {"OV_DataType_DateTime", ThemeImages::CollectionItemImage(u"OV_DataType_DateTime", 16, dark)},
    {"DATATYPE_DATETIME",
     ThemeImages::ResourceImage(TImageModule::Program, dark ? u"DATATYPE_DATETIME_DARK" : u"DATATYPE_DATETIME")}};
  for (const auto& [name, picture] : pictures) {
    ASSERT_EQ(picture.size(), QSize(16, 16)) << name;
    int inked = 0;
    for (int y = 5; y < 11; ++y)
      for (int x = 5; x < 11; ++x)
        inked += qAlpha(picture.pixel(x, y)) > 96;
    EXPECT_GE(inked, 6) << name << " dark " << dark << ": the middle is empty";
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, ThemeImagesTest, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });

TEST(ThemeImages, ThemesDrawTheSameIconInTheirOwnColours)
{
  EXPECT_NE(ThemeImages::ThemeIcon(u"edit-find"_s, 16, false), ThemeImages::ThemeIcon(u"edit-find"_s, 16, true));
  EXPECT_TRUE(ThemeImages::ThemeIcon(u"no-such-icon-anywhere"_s, 16, false).isNull());
}

// A theme's larger drawings of an icon pad the same glyph with a wider margin (the 24-pixel chart
// icon is the 16-pixel glyph in a 4-pixel frame): at twice the density an icon is the drawing for
// its logical size, so its glyph covers twice as many device pixels as at one, not the smaller
// glyph of the 32-pixel box's nearest drawing.
TEST(ThemeImages, AtTwiceTheDensityTheGlyphOfTheLogicalSizeFillsTheBox)
{
  for (const bool dark : {false, true})
    for (const QString& icon : {u"office-chart-bar"_s, u"office-chart-line"_s, u"edit-find"_s}) {
      const QRect single = PaintedBounds(ThemeImages::ThemeIcon(icon, 16, dark));
      const QImage twice = ThemeImages::ThemeIcon(icon, 16, dark, 2.0);
      ASSERT_EQ(twice.size(), QSize(32, 32)) << icon.toStdString();
      const QRect doubled = PaintedBounds(twice);
      EXPECT_NEAR(doubled.width(), 2 * single.width(), 2) << icon.toStdString() << " dark " << dark;
      EXPECT_NEAR(doubled.height(), 2 * single.height(), 2) << icon.toStdString() << " dark " << dark;
    }
  // Resources named for a density are drawn the same way.
  for (const QString& resource : {u"GLYPH_DETAILVIEW"_s, u"INFO_GENERAL"_s}) {
    const QRect single = PaintedBounds(ThemeImages::ResourceImage(TImageModule::Program, resource));
    const QRect named = PaintedBounds(ThemeImages::ResourceImage(TImageModule::Program, resource + u"_200"_s));
    EXPECT_NEAR(named.width(), 2 * single.width(), 2) << resource.toStdString();
    EXPECT_EQ(ThemeImages::ResourceImage(TImageModule::Program, resource, 2.0),
              ThemeImages::ResourceImage(TImageModule::Program, resource + u"_200"_s))
      << resource.toStdString();
  }
}

struct TRowCase {
  std::string Name;
  QString Item;
  const char* Key;
};

class CollectionRowCase : public testing::TestWithParam<TRowCase> {};

TEST_P(CollectionRowCase, TakesTheLongestKeyOfWholeWords)
{
  const auto* row = ThemeImages::FindCollectionRow(GetParam().Item);
  ASSERT_NE(row, nullptr);
  EXPECT_STREQ(row->Key, GetParam().Key);
}

INSTANTIATE_TEST_SUITE_P(Names, CollectionRowCase,
                         testing::Values(TRowCase{"Exact", u"OV_Charts_Pie"_s, "OV_Charts_Pie"},
                                         TRowCase{"Variant", u"OV_Charts_Pie_Error"_s, "OV_Charts_Pie"},
                                         TRowCase{"LongerKeyWins", u"OV_Charts_Bar_Vertical_Stacked_Pending"_s,
                                                  "OV_Charts_Bar_Vertical_Stacked"},
                                         TRowCase{"WordsNotLetters", u"OV_ChartsX"_s, "OV"},
                                         TRowCase{"GroupOnly", u"TB_Unknown_Thing"_s, "TB"},
                                         TRowCase{"LetterCase", u"ov_table"_s, "OV_Table"}),
                         [](const auto& info) { return info.param.Name; });

TEST(ThemeImages, VariantsDifferFromTheirPlainItem)
{
  const QImage plain = ThemeImages::CollectionItemImage(u"OV_Charts_Pie"_s, 16, false);
  EXPECT_NE(ThemeImages::CollectionItemImage(u"OV_Charts_Pie_Error"_s, 16, false), plain);
  EXPECT_NE(ThemeImages::CollectionItemImage(u"OV_Charts_Pie_Pending"_s, 16, false), plain);
  EXPECT_NE(ThemeImages::CollectionItemImage(u"OV_MySQL_Off"_s, 16, false),
            ThemeImages::CollectionItemImage(u"OV_MySQL_On"_s, 16, false));
  // A dark-theme twin is drawn as the dark theme draws its plain item.
  EXPECT_EQ(ThemeImages::CollectionItemImage(u"TB_Search_Close_DM"_s, 16, false),
            ThemeImages::CollectionItemImage(u"TB_Search_Close"_s, 16, true));
  EXPECT_NE(ThemeImages::CollectionItemImage(u"TB_Search_Close_DM"_s, 16, false),
            ThemeImages::CollectionItemImage(u"TB_Search_Close"_s, 16, false));
}

// Icons are rendered once per file and size; a variant drawn over its icon (greyed, badged) must
// not reach the plain item asked for again.
TEST(ThemeImages, VariantsDrawnOverAnIconLeaveItsPlainPictureAlone)
{
  const QImage plain = ThemeImages::CollectionItemImage(u"OV_MySQL"_s, 16, false);
  const QImage icon = ThemeImages::ThemeIcon(u"edit-find"_s, 16, false);
  ASSERT_FALSE(plain.isNull());
  EXPECT_NE(ThemeImages::CollectionItemImage(u"OV_MySQL_Off"_s, 16, false), plain);
  EXPECT_NE(ThemeImages::CollectionItemImage(u"OV_MySQL_Error"_s, 16, false), plain);
  QImage drawnOn = ThemeImages::ThemeIcon(u"edit-find"_s, 16, false);
  drawnOn.fill(Qt::red);
  EXPECT_EQ(ThemeImages::CollectionItemImage(u"OV_MySQL"_s, 16, false), plain);
  EXPECT_EQ(ThemeImages::ThemeIcon(u"edit-find"_s, 16, false), icon);
}

struct TNameCase {
  std::string Name;
  QString FullName;
  QString Base;
  bool Dark;
  double Scale;
};

class ResourceNameCase : public testing::TestWithParam<TNameCase> {};

TEST_P(ResourceNameCase, SplitsThemeAndDensity)
{
  const auto parsed = ThemeImages::ParseResourceName(GetParam().FullName);
  EXPECT_EQ(parsed.Base.toString(), GetParam().Base);
  EXPECT_EQ(parsed.Dark, GetParam().Dark);
  EXPECT_DOUBLE_EQ(parsed.Scale, GetParam().Scale);
}

INSTANTIATE_TEST_SUITE_P(Names, ResourceNameCase,
                         testing::Values(TNameCase{"Plain", u"SPLASH"_s, u"SPLASH"_s, false, 1},
                                         TNameCase{"Dark", u"SPLASH_DARK"_s, u"SPLASH"_s, true, 1},
                                         TNameCase{"Density150", u"SPLASH_150"_s, u"SPLASH"_s, false, 1.5},
                                         TNameCase{"DarkDensity200", u"SPLASH_DARK_200"_s, u"SPLASH"_s, true, 2},
                                         TNameCase{"DensityBeforeThemeIsNoTheme", u"SPLASH_150_DARK"_s, u"SPLASH_150"_s,
                                                   true, 1},
                                         TNameCase{"OtherNumber", u"ICON_36"_s, u"ICON_36"_s, false, 1}),
                         [](const auto& info) { return info.param.Name; });

TEST(ThemeImages, ResourcesAreFoundPerModuleIgnoringLetterCase)
{
  EXPECT_NE(ThemeImages::FindResourceRow(TImageModule::ResXL, u"BB2_Find_Previous"), nullptr);
  EXPECT_EQ(ThemeImages::FindResourceRow(TImageModule::ResCharts, u"BB2_FIND_PREVIOUS"), nullptr);
  EXPECT_TRUE(ThemeImages::ResourceImage(TImageModule::Program, u"NO_SUCH_RESOURCE").isNull());
  EXPECT_TRUE(ThemeImages::ResourcePng(TImageModule::Program, u"NO_SUCH_RESOURCE").isEmpty());
}

// A white picture lies on a coloured face in both themes: the light theme gets the dark theme's
// light glyph too, where a plain picture of the same icon keeps its dark one.
TEST(ThemeImages, AWhitePictureIsTheLightGlyphInBothThemes)
{
  const auto image = [](const char16_t* name) {
    return ThemeImages::ResourceImage(TImageModule::Program, name).convertToFormat(QImage::Format_ARGB32);
  };
  ASSERT_FALSE(image(u"CHARTS_EXECUTE_WHITE").isNull());
  EXPECT_EQ(image(u"CHARTS_EXECUTE_WHITE"), image(u"CHARTS_EXECUTE_WHITE_DARK"));
  EXPECT_EQ(image(u"CHARTS_EXECUTE_WHITE"), image(u"CHARTS_PRESENT_DARK"));
  EXPECT_NE(image(u"CHARTS_PRESENT"), image(u"CHARTS_PRESENT_DARK"));
}

TEST(ThemeImages, StatusBadgesTakeTheColourOfTheStateTheirNameCarries)
{
  struct TBadgeCase {
    TImageModule Module;
    const char16_t* Name;
    QColor Colour;
  };
  const TBadgeCase cases[] = {
    {TImageModule::ResCharts, u"ERROR_OVERLAY_64", QColor(0xe5, 0x39, 0x35)},
    {TImageModule::ResCharts, u"PENDING_64", QColor(0xfb, 0x8c, 0x00)},
    {TImageModule::Program, u"READY_64", QColor(0x43, 0xa0, 0x47)},
    {TImageModule::Program, u"CONFLICT_64", QColor(0xfd, 0xd8, 0x35)},
    {TImageModule::Program, u"WARNING_OVERLAY_64", QColor(0xfd, 0xd8, 0x35)},
  };
  for (const TBadgeCase& badge : cases) {
    const QImage image = ThemeImages::ResourceImage(badge.Module, badge.Name);
    ASSERT_FALSE(image.isNull()) << QStringView(badge.Name).toString().toStdString();
    // The badge fills the lower right quarter; its middle is the state's colour.
    const QColor middle = image.pixelColor(image.width() * 3 / 4, image.height() * 3 / 4);
    EXPECT_EQ(middle.rgb(), badge.Colour.rgb()) << QStringView(badge.Name).toString().toStdString();
  }
}


// Where the icon theme lacks the icon of a picture that marks no state (a selected tab, "copied",
// a star), the drawn picture is the plain square with a blue badge, in either theme: never a lone
// badge of no colour, which draws black.
TEST(ThemeImages, ABadgedPictureWithoutAStateIsTheSquareWithABlueBadge)
{
  const QColor blue(0x42, 0x85, 0xf4);
  for (const char16_t* name : {u"INFO_GENERAL_SELECTED", u"EXPAND_LEFT_SELECTED", u"BTN_COPIED", u"OBJECT_STARRED"}) {
    const TImageRow* row = ThemeImages::FindResourceRow(TImageModule::Program, name);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->Glyph, TImageGlyph::Badge);
    for (const bool dark : {false, true}) {
      const std::string what = QStringView(name).toString().toStdString() + (dark ? " dark" : " light");
      const QImage image = ThemeImages::GlyphImage(*row, name, 32, 32, dark);
      EXPECT_EQ(image.pixelColor(24, 24).rgb(), blue.rgb()) << what;
      // The square's face in the middle, in the theme's fill.
      EXPECT_EQ(image.pixelColor(12, 12).rgb(), QColor(dark ? 0x606060 : 0xd0d0d0).rgb()) << what;
    }
  }
  // A state's name keeps its colour and nothing else.
  const TImageRow* conflict = ThemeImages::FindResourceRow(TImageModule::Program, u"CONFLICT_64");
  ASSERT_NE(conflict, nullptr);
  const QImage image = ThemeImages::GlyphImage(*conflict, u"CONFLICT_64", 32, 32, false);
  EXPECT_EQ(image.pixelColor(24, 24).rgb(), QColor(0xfd, 0xd8, 0x35).rgb());
  EXPECT_EQ(qAlpha(image.pixel(8, 8)), 0);
}

} // namespace
