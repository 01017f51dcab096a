/*
 * Checks that text and integer settings arrive at the library's set-value entry as UTF-8 bytes and
 * as decimal text. The fixture puts a recorder in place of that entry; the recorder keeps the
 * latest call in one shared record, which is emptied before each test. A test calls a helper and
 * then compares the recorded handle, name and value with what it expects.
 */
#include "engine/StatValueHelpers.h"

#include "engine/LibStat.h"

#include "support/QtPrinters.h"
#include "support/ScopedEntry.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

struct TSetValue {
  TDeverirHandle Settings = 0;
  QByteArray Name;
  QByteArray Value;
};

TSetValue LastSetValue;

void RememberSetValue(TDeverirHandle settings, const char* name, const char* value)
{
  // QByteArray copies the characters, so the record stays readable after the helper's temporary
  // buffers are gone.
  LastSetValue = {settings, name, value};
}

class StatValueHelpersTest : public testing::Test {
protected:
  void SetUp() override { LastSetValue = {}; }

  TScopedEntry<decltype(LibStat::statSetSettingsValue)> FSetValue{LibStat::statSetSettingsValue, RememberSetValue};
};

struct TStatTextCase {
  const char* Case;
  const char* Name;
  QString Value;
  QByteArray Bytes;
};

void PrintTo(const TStatTextCase& c, std::ostream* out) { *out << c.Case; }

class StatValueTextTest : public StatValueHelpersTest, public testing::WithParamInterface<TStatTextCase> {};

TEST_P(StatValueTextTest, TheLibraryReceivesUtf8)
{
  const TStatTextCase& c = GetParam();
  SetStatValueText(42, c.Name, c.Value);

  EXPECT_EQ(LastSetValue.Settings, 42u);
  EXPECT_EQ(LastSetValue.Name, QByteArray(c.Name));
  EXPECT_EQ(LastSetValue.Value, c.Bytes);
}

// In the Latin case ö must arrive as the two bytes C3 B6. QByteArray compares null and empty as
// equal, so the Empty case demands just that no bytes arrive.
INSTANTIATE_TEST_SUITE_P(
  Texts, StatValueTextTest,
  testing::Values(TStatTextCase{"Ascii", "App:Name", u"Deverir Dravent"_s, "Deverir Dravent"},
                  TStatTextCase{"Latin", "DBDir", u"/home/jörg/Documents/Deverir Orvanta/stats/"_s,
                                "/home/j\xC3\xB6rg/Documents/Deverir Orvanta/stats/"},
                  TStatTextCase{"Chinese", "ProxyUserName", u"用户"_s, "\xE7\x94\xA8\xE6\x88\xB7"},
                  TStatTextCase{"Empty", "ProxyHost", QString(), ""}),
  [](const testing::TestParamInfo<TStatTextCase>& info) { return std::string(info.param.Case); });

TEST_F(StatValueHelpersTest, IntegersGoAsTheirDecimalText)
{
  for (const auto& [value, text] : {std::pair{8, "8"}, {0, "0"}, {-1, "-1"}, {2147483647, "2147483647"}}) {
    SetStatValueInt(7, "App:Ver_Release", value);
    EXPECT_EQ(LastSetValue.Value, QByteArray(text)) << value;
    EXPECT_EQ(LastSetValue.Name, QByteArray("App:Ver_Release"));
  }
}

} // namespace
