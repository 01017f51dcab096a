/*
 * Checks the way of the options from the store into the global DeverirOptions and back.
 * LoadOptions gives each option its default or the value its stored form maps to, and a table of
 * cases covers the forms: numbers, names, inverted flags and unusable input. StoreOption is told
 * by the address of a member which option to write, and a second load must then give the same
 * options. DeverirOptionDefaults stays apart, so tests can tell a loaded value from a default.
 */
#include "core/DeverirOptions.h"

#include "core/DeverirFolders.h"
#include "platform/DeverirRegistry.h"
#include "startup/OptionsLoading.h"

#include "src/core/OptionsFixture.h"

#include <QFileInfo>
#include <QFontDatabase>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

using namespace Qt::StringLiterals;

namespace {

using DeverirOptionsTest = TOptionsFixture;

// Comparing the two globals would not notice a default that is wrong in both, so a few are also
// held against literals. The missing user file shows that loading writes nothing.
TEST_F(DeverirOptionsTest, AnEmptyStoreGivesEveryDefaultAndStaysUntouched)
{
  LoadOptions();

  EXPECT_TRUE(DeverirOptions == DeverirOptionDefaults);
  EXPECT_FALSE(QFileInfo::exists(FRegistry.UserFile()));
  EXPECT_EQ(DeverirOptions.DeverirTheme, themeWindows);
  EXPECT_EQ(DeverirOptions.PPriority, tpNormal);
  EXPECT_EQ(DeverirOptions.RowShading, grsEveryThirdRow);
  EXPECT_EQ(DeverirOptions.CodeInsightSchemaAction, ciReveal);
  EXPECT_EQ(DeverirOptions.QueryLayout, qlBelowEditor);
  EXPECT_EQ(DeverirOptions.UILanguage, 1);
  EXPECT_TRUE(DeverirOptions.ShowPresetSnippets);
  EXPECT_FALSE(DeverirOptions.ShowDiffConnTypeSnippets);
  EXPECT_EQ(DeverirOptions.EditorKeywordsColor, 0x00E57208u);
  EXPECT_EQ(DeverirOptions.GridDisplayFlags, 0x20);
}

// Comparing the bytes of the file also catches a rewrite that would leave the values equal. The
// defaults must keep 100 while the loaded options take 150.
TEST_F(DeverirOptionsTest, LoadingReadsOnlyAndLeavesTheStoreAsItWas)
{
  Store(ProductKey, u"GridZoom"_s, 150u);
  const QByteArray before = FRegistry.UserFileBytes();

  LoadOptions();

  EXPECT_EQ(DeverirOptions.GridZoom, 150);
  EXPECT_EQ(DeverirOptionDefaults.GridZoom, 100);
  EXPECT_EQ(FRegistry.UserFileBytes(), before);
}

// One stored value and the option it gives.
struct TReadCase {
  const char* Label;
  QString Name;
  TStoredValue Stored;
  // A function and not a value, because the table is built before the test body loads the options;
  // it has to be called after LoadOptions.
  std::function<int64_t()> Option;
  int64_t Expected;
};

// Makes GoogleTest print the label; the function member has no readable form.
void PrintTo(const TReadCase& c, std::ostream* out) { *out << c.Label; }

// The fixture already is a test class, so only the parameter interface is added to it.
class OptionReading : public DeverirOptionsTest, public testing::WithParamInterface<TReadCase> {};

TEST_P(OptionReading, MapsTheStoredFormToTheOption)
{
  Store(ProductKey, GetParam().Name, GetParam().Stored);
  LoadOptions();
  EXPECT_EQ(GetParam().Option(), GetParam().Expected);
}

// Each reader widens its option to int64_t, so enums, flags and integers can be compared in one
// table.
const auto PPriority = [] { return int64_t(DeverirOptions.PPriority); };
const auto DockingStyle = [] { return int64_t(DeverirOptions.DockingStyle2); };
const auto RowShading = [] { return int64_t(DeverirOptions.RowShading); };
const auto SortType = [] { return int64_t(DeverirOptions.DashboardChartListSortType); };
const auto Theme = [] { return int64_t(DeverirOptions.DeverirTheme); };
const auto Language = [] { return int64_t(DeverirOptions.UILanguage); };

// Priorities are stored as 1 to 7, and 0 or 9 fall back to normal. Docking swaps 1 and 2, keeps 3,
// and turns 5 into 0. Enum names must match in case, so "grsaltrows" gives the default, as does a
// number where a name is expected; the names of the stored values ignore case. The Hide flags are
// stored inverted: HidePresetSnippets 1 gives ShowPresetSnippets 0. A stored 0xFFFFFFFF reads as
// -1 in a signed option, and a text "150" does not count as the integer 150.
INSTANTIATE_TEST_SUITE_P(
  Forms, OptionReading,
  testing::Values(
    TReadCase{"PriorityNormal", u"PPriority"_s, 4u, PPriority, tpNormal},
    TReadCase{"PriorityOutOfRange", u"PPriority"_s, 9u, PPriority, tpNormal},
    TReadCase{"PriorityZero", u"PPriority"_s, 0u, PPriority, tpNormal},
    TReadCase{"PriorityIdle", u"PPriority"_s, 1u, PPriority, tpIdle},
    TReadCase{"PriorityTimeCritical", u"PPriority"_s, 7u, PPriority, tpTimeCritical},
    TReadCase{"Docking2", u"DockingStyle2"_s, 2u, DockingStyle, 1},
    TReadCase{"Docking1", u"DockingStyle2"_s, 1u, DockingStyle, 2},
    TReadCase{"Docking3", u"DockingStyle2"_s, 3u, DockingStyle, 3},
    TReadCase{"Docking0", u"DockingStyle2"_s, 0u, DockingStyle, 0},
    TReadCase{"Docking5", u"DockingStyle2"_s, 5u, DockingStyle, 0},
    TReadCase{"ShadingAltRows", u"RowShading"_s, u"grsAltRows"_s, RowShading, grsAltRows},
    TReadCase{"ShadingNone", u"RowShading"_s, u"grsNone"_s, RowShading, grsNone},
    TReadCase{"ShadingOtherCase", u"RowShading"_s, u"grsaltrows"_s, RowShading, grsEveryThirdRow},
    TReadCase{"ShadingAsNumber", u"RowShading"_s, 1u, RowShading, grsEveryThirdRow},
    TReadCase{"SortByName", u"DashboardChartListSortType"_s, u"SortByName"_s, SortType, 1},
    TReadCase{"SortByChartType", u"DashboardChartListSortType"_s, u"SortByChartType"_s, SortType, 2},
    TReadCase{"SortUnknown", u"DashboardChartListSortType"_s, u"sortbyname"_s, SortType, 0},
    TReadCase{"ThemeDark", u"DeverirTheme"_s, u"themeDark"_s, Theme, themeDark},
    TReadCase{"ThemeUnknown", u"DeverirTheme"_s, u"Dark"_s, Theme, themeWindows},
    TReadCase{"ThemeAsNumber", u"DeverirTheme"_s, 1u, Theme, themeWindows},
    TReadCase{"ProxySocks5", u"DeverirProxyType"_s, u"CURLPROXY_SOCKS5"_s,
              [] { return int64_t(DeverirOptions.DeverirProxyType); }, CURLPROXY_SOCKS5},
    TReadCase{"ProxySocks5Hostname", u"DeverirProxyType"_s, u"CURLPROXY_SOCKS5_HOSTNAME"_s,
              [] { return int64_t(DeverirOptions.DeverirProxyType); }, CURLPROXY_SOCKS5_HOSTNAME},
    TReadCase{"FieldActionDesign", u"CodeInsightFieldAction"_s, u"ciDesign"_s,
              [] { return int64_t(DeverirOptions.CodeInsightFieldAction); }, ciDesign},
    TReadCase{"QueryLayoutNewTab", u"QueryLayout"_s, u"qlNewTab"_s, [] { return int64_t(DeverirOptions.QueryLayout); },
              qlNewTab},
    TReadCase{"LanguageGerman", u"UILanguageEN"_s, u"DE"_s, Language, 1},
    TReadCase{"LanguageUnknown", u"UILanguageEN"_s, u"xx"_s, Language, 1},
    TReadCase{"LanguageLowerCase", u"UILanguageEN"_s, u"en"_s, Language, 1},
    TReadCase{"AnyNumberIsTrue", u"ShowSystemItem"_s, 7u, [] { return int64_t(DeverirOptions.ShowSystemItem); }, 1},
    TReadCase{"ZeroIsFalse", u"AutoCheckUpdate"_s, 0u, [] { return int64_t(DeverirOptions.AutoCheckUpdate); }, 0},
    TReadCase{"OtherKindsShown", u"HideDiffConnTypeSnippets"_s, 0u,
              [] { return int64_t(DeverirOptions.ShowDiffConnTypeSnippets); }, 1},
    TReadCase{"PresetsHidden", u"HidePresetSnippets"_s, 1u, [] { return int64_t(DeverirOptions.ShowPresetSnippets); },
              0},
    TReadCase{"NegativeInteger", u"StartupOption"_s, 0xFFFFFFFFu, [] { return int64_t(DeverirOptions.StartupOption); },
              -1},
    TReadCase{"Colour", u"EditorKeywordsColor"_s, 0x00112233u,
              [] { return int64_t(DeverirOptions.EditorKeywordsColor); }, 0x00112233},
    TReadCase{"IntegerAsText", u"GridZoom"_s, u"150"_s, [] { return int64_t(DeverirOptions.GridZoom); }, 100},
    TReadCase{"NameIgnoresCase", u"gridzoom"_s, 150u, [] { return int64_t(DeverirOptions.GridZoom); }, 150}),
  [](const auto& info) { return std::string(info.param.Label); });

// Name and size are separate stored values, and the missing half comes from the default: the
// editor font keeps size 10 under its stored name, and the grid font keeps its family at size 14.
TEST_F(DeverirOptionsTest, FontsTakeTheirStoredNameAndSizeEachOnItsOwn)
{
  Store(ProductKey, u"EditorFontName"_s, u"Consolas"_s);
  Store(ProductKey, u"GridFontSize"_s, 14u);
  Store(ProductKey, u"DefaultFontName"_s, u"Serif Face"_s);

  LoadOptions();

  // The default family depends on the fonts installed, so the expectation asks the font database.
  // A stored name is taken whether or not such a font is installed.
  const bool hasConsolas = QFontDatabase::families().contains(u"Consolas"_s);
  EXPECT_EQ(DeverirOptionDefaults.EditorFont.family(), hasConsolas ? u"Consolas"_s : u"Courier New"_s);
  EXPECT_EQ(DeverirOptionDefaults.EditorFont.pointSize(), 10);
  EXPECT_EQ(DeverirOptions.EditorFont.family(), u"Consolas"_s);
  EXPECT_EQ(DeverirOptions.EditorFont.pointSize(), 10);
  EXPECT_EQ(DeverirOptions.GridFont.family(), DeverirOptionDefaults.GridFont.family());
  EXPECT_EQ(DeverirOptions.GridFont.pointSize(), 14);
  EXPECT_EQ(DeverirOptions.DefaultFont.family(), u"Serif Face"_s);
  EXPECT_EQ(DeverirOptions.MenuFont, DeverirOptionDefaults.MenuFont);
}

TEST_F(DeverirOptionsTest, StoredOptionsReadBackAsTheyWere)
{
  LoadOptions();
  // A reference, not a copy: the addresses collected below must point into DeverirOptions itself
  // for StoreOption to recognise them.
  TDeverirOptions& o = DeverirOptions;
  o.DeverirTheme = themeDark;
  o.DockingStyle2 = 1;
  o.PPriority = tpTimeCritical;
  o.ShowPresetSnippets = false;
  o.ShowDiffConnTypeSnippets = true;
  o.RowShading = grsNone;
  o.DashboardChartListSortType = 2;
  o.DeverirProxyType = CURLPROXY_SOCKS4A;
  o.StartupOption = -3;
  o.EditorStringsColor = 0x00010203;
  o.DateFormat = u"yyyy-mm-dd"_s;
  o.GridFont = QFont(u"Grid Face"_s, 13);
  // Each call stores just the option at that address, so a changed option left out of this list
  // would be lost in the reload and fail the comparison. UILanguage is not changed but listed as
  // well, to see the form it is written in.
  const std::vector<const void*> changed{&o.DeverirTheme,
                                         &o.DockingStyle2,
                                         &o.PPriority,
                                         &o.ShowPresetSnippets,
                                         &o.ShowDiffConnTypeSnippets,
                                         &o.RowShading,
                                         &o.DashboardChartListSortType,
                                         &o.DeverirProxyType,
                                         &o.StartupOption,
                                         &o.EditorStringsColor,
                                         &o.DateFormat,
                                         &o.GridFont,
                                         &o.UILanguage};
  for (const void* option : changed)
    EXPECT_TRUE(StoreOption(option));
  // Copied before the second load, which overwrites the global.
  const TDeverirOptions stored = DeverirOptions;

  LoadOptions();

  EXPECT_TRUE(DeverirOptions == stored);
  // The comparison alone would pass if writing and reading shared the same mistake, so the raw
  // values are checked too. They are the reverse of the reading table: docking 1 is written as 2,
  // time critical as 7, and hidden presets as 1.
  TDeverirRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(ProductKey));
  EXPECT_EQ(reg.ReadDword(u"DockingStyle2"_s), 2u);
  EXPECT_EQ(reg.ReadDword(u"PPriority"_s), 7u);
  EXPECT_EQ(reg.ReadDword(u"HidePresetSnippets"_s), 1u);
  EXPECT_EQ(reg.ReadString(u"RowShading"_s), u"grsNone"_s);
  EXPECT_EQ(reg.ReadString(u"DeverirTheme"_s), u"themeDark"_s);
  EXPECT_EQ(reg.ReadString(u"UILanguageEN"_s), u"EN"_s);
  // One font option is written as two values, its name and its size.
  EXPECT_EQ(reg.ReadString(u"GridFontName"_s), u"Grid Face"_s);
  EXPECT_EQ(reg.ReadDword(u"GridFontSize"_s), 13u);
}

// Being a member of DeverirOptions is not enough: the grid colour and the menu font have no stored
// form and are refused with false, just like an address outside the options. A refusal must not
// create the user file either.
TEST_F(DeverirOptionsTest, OptionsThatAreNeverStoredAreNotWritten)
{
  LoadOptions();
  int notAnOption = 0;

  EXPECT_FALSE(StoreOption(&DeverirOptions.GridColor1));
  EXPECT_FALSE(StoreOption(&DeverirOptions.MenuFont));
  EXPECT_FALSE(StoreOption(&notAnOption));
  EXPECT_FALSE(QFileInfo::exists(FRegistry.UserFile()));
}

} // namespace
