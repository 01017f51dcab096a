// The fixed lists of choices: each value list hands out its choices with the values the forms
// store; lists of clients this machine lacks stay not available; a registered list comes first.
#include "store/EngineMiscLists.h"

#include <gtest/gtest.h>

#include <QString>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

using Engine::TMiscListFamily;

std::optional<Engine::TMiscItems> ListOf(int32_t number)
{
  return Engine::ObtainMiscList(TMiscListFamily::List, number, 0, nullptr, false);
}

TEST(EngineValueLists, EachListGivesItsChoicesWithTheValuesTheFormsStore)
{
  struct TCase {
    int32_t Number;
    size_t Count;
    const char16_t* Text; // of the choice at Index
    size_t Index;
    int64_t Value;
  };
  const TCase cases[] = {
    {18, 10, u"Yesterday", 4, 4},       // dynamic date kinds
    {19, 8, u"Second", 7, 7},           // their units
    {20, 20, u"Past 24 Hours", 13, 13}, // featured choices, Customize last
    {20, 20, u"Customize", 19, 19},     //
    {49, 41, u"utf8mb4", 40, 0},        // MySQL character sets, kept by name
    {111, 40, u"utf8mb4", 39, 0},       // MariaDB's, without gb18030
    {50, 3, u"SHOW DATABASES", 1, 1},   //
    {52, 2, u"Yes", 1, 1},              //
    {230, 42, u"UTF8", 30, 0},          // PostgreSQL client encodings
    {242, 7, u"Prefer Standby", 6, 6},  //
    {620, 3, u"Disable Foreign Key Checks", 1, 1},
    {624, 6, u"YMD", 2, 2},     //
    {645, 4, u"Random", 3, 3},  //
    {646, 2, u"Percent", 1, 1}, //
    {433, 7, u"Windows Authentication", 1, 1},
    {513, 3, u"Username and Password", 2, 2},
  };
  for (const TCase& test : cases) {
    const std::optional<Engine::TMiscItems> items = ListOf(test.Number);
    ASSERT_TRUE(items) << test.Number;
    ASSERT_EQ(items->size(), test.Count) << test.Number;
    EXPECT_EQ(items->at(test.Index).first, QString::fromUtf16(test.Text)) << test.Number;
    EXPECT_EQ(items->at(test.Index).second, test.Value) << test.Number;
  }
  for (const int32_t clientMissing : {306 /* Oracle */, 410 /* SQLite cipher */})
    EXPECT_FALSE(ListOf(clientMissing)) << clientMissing;
  EXPECT_FALSE(Engine::ObtainMiscList(TMiscListFamily::Group, 620, 0, nullptr, false));

  Engine::RegisterMiscList(TMiscListFamily::List, 620, [](TDeverirHandle, const void*, bool) {
    return std::optional<Engine::TMiscItems>(Engine::TMiscItems{{u"Own"_s, 9}});
  });
  EXPECT_EQ(ListOf(620)->front().first, u"Own"_s);
  Engine::UnregisterMiscList(TMiscListFamily::List, 620);
  EXPECT_EQ(ListOf(620)->size(), 3u);
}

} // namespace
