/*
 * Checks two text conventions against tables of cases: a list text whose items end at "\a" and
 * carry a number after their last colon, and a comma text that names the members of a set of 0 to
 * 255. Each case runs the real conversion, and a small helper then flattens the result into a
 * plain vector that can be compared in one step. Two single tests cover what the tables cannot
 * show, namely the bit layout of the set's words and the callback that appends one item at a time
 * to a list. The cases are independent of each other and share no state.
 */
#include "engine/CCDeverirConventions.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using TConventionValues = std::vector<std::pair<std::string, int64_t>>;

// Order and duplicates are kept, so a comparison also catches items that come out swapped or
// doubled. Texts become UTF-8, which lets the tables use plain literals such as "Größe".
TConventionValues NamedValues(const TStringItems& list)
{
  TConventionValues values;
  for (const TStringItem& item : list)
    values.emplace_back(item.Text.toStdString(), item.Object);
  return values;
}

// Every possible member is probed from 0 upwards, so the result is ascending and free of
// duplicates whatever order the text had: "3,1,2" gives {1, 2, 3}.
std::vector<int> Members(const TCCSet& set)
{
  std::vector<int> members;
  for (int member = 0; member < 256; ++member)
    if (set.Contains(member))
      members.push_back(member);
  return members;
}

// A label of a case's text that test discovery can carry in a test name: what is not a letter,
// digit or sign is shown as "_".
std::string Label(const std::string& text)
{
  std::string label;
  // The bytes are taken as unsigned because std::isalnum is undefined for negative values, which
  // the UTF-8 bytes of "ö" would be where char is signed.
  for (unsigned char c : text)
    label += std::isalnum(c) || c == ':' || c == '+' || c == '-' ? char(c) : '_';
  return label;
}

struct TMiscListCase {
  std::string Text;
  TConventionValues Expected;
};

void PrintTo(const TMiscListCase& c, std::ostream* os) { *os << Label(c.Text); }

class MiscListText : public testing::TestWithParam<TMiscListCase> {};

TEST_P(MiscListText, ReplacesTheListWithNamedValues)
{
  // The list starts with an item, so the case with an empty text also proves that the conversion
  // clears what was there instead of appending to it.
  TStringItems list{{QStringLiteral("left over"), 99}};
  MiscListTextToStrings(QString::fromStdString(GetParam().Text), list);
  EXPECT_EQ(NamedValues(list), GetParam().Expected) << GetParam().Text;
}

// The last colon splits name from number, so "a:b:7" is "a:b" with 7. A number that is missing,
// malformed or one above INT64_MAX becomes -1 and the item stays. Empty items stay too: the text
// ending in "\a" yields a fourth, empty item.
INSTANTIATE_TEST_SUITE_P(
  Items, MiscListText,
  testing::Values(TMiscListCase{"", {}}, TMiscListCase{"Sum:1", {{"Sum", 1}}},
                  TMiscListCase{"Sum:1\aCount:2\aGröße:3", {{"Sum", 1}, {"Count", 2}, {"Größe", 3}}},
                  // Without ":" the whole item is the value text and the name is empty.
                  TMiscListCase{"42", {{"", 42}}}, TMiscListCase{"Average", {{"", -1}}},
                  TMiscListCase{"a:b:7", {{"a:b", 7}}}, TMiscListCase{"Name:x", {{"Name", -1}}},
                  TMiscListCase{"Empty:", {{"Empty", -1}}}, TMiscListCase{":5", {{"", 5}}},
                  TMiscListCase{"Neg:-5\aPlus:+6", {{"Neg", -5}, {"Plus", 6}}},
                  TMiscListCase{"Max:9223372036854775807", {{"Max", INT64_MAX}}},
                  TMiscListCase{"Over:9223372036854775808", {{"Over", -1}}}, TMiscListCase{"Hex:0x10", {{"Hex", -1}}},
                  // Strict split: no trimming, and neither spaces nor commas separate.
                  TMiscListCase{" A b : 3 ", {{" A b ", -1}}}, TMiscListCase{"a,b:1 \"c\":2", {{"a,b:1 \"c\"", 2}}},
                  TMiscListCase{"a:1\a\ab:2\a", {{"a", 1}, {"", -1}, {"b", 2}, {"", -1}}}));

struct TConventionSetCase {
  std::string Text;
  TCCSetItems Items;
  std::vector<int> Expected;
};

void PrintTo(const TConventionSetCase& c, std::ostream* os)
{
  *os << Label(c.Text) << (c.Items == TCCSetItems::Trimmed ? " trimmed" : " as they stand");
}

class SetText : public testing::TestWithParam<TConventionSetCase> {};

TEST_P(SetText, SetsTheMembersItNames)
{
  EXPECT_EQ(Members(CommaTextToSet(QString::fromStdString(GetParam().Text), GetParam().Items)), GetParam().Expected)
    << GetParam().Text;
}

constexpr TCCSetItems Trimmed = TCCSetItems::Trimmed;
constexpr TCCSetItems AsTheyStand = TCCSetItems::AsTheyStand;

// Unreadable numbers and numbers out of range differ: "abc" sets member 0, while 256 and -1 set
// nothing. 4294967297 is readable and dropped, not wrapped to 1, but twenty nines overflow and
// count as unreadable, hence 0. As they stand, an empty item is unreadable as well, so "3," gives
// {0, 3}, though an entirely empty text still gives no members.
INSTANTIATE_TEST_SUITE_P(
  Items, SetText,
  testing::Values(TConventionSetCase{"", Trimmed, {}}, TConventionSetCase{"3,1,2", Trimmed, {1, 2, 3}},
                  TConventionSetCase{"0,63,64,128,255", Trimmed, {0, 63, 64, 128, 255}},
                  TConventionSetCase{" 5 , 7 ", Trimmed, {5, 7}}, TConventionSetCase{"\" 9 \"", Trimmed, {9}},
                  TConventionSetCase{"1\t2\n3 4", Trimmed, {1, 2, 3, 4}}, TConventionSetCase{"256,-1,300", Trimmed, {}},
                  TConventionSetCase{"abc", Trimmed, {0}}, TConventionSetCase{"4 abc", Trimmed, {0, 4}},
                  TConventionSetCase{"0x10,1e2,12abc", Trimmed, {0}}, TConventionSetCase{"\"1,2\"", Trimmed, {0}},
                  TConventionSetCase{"+8", Trimmed, {8}}, TConventionSetCase{"99999999999999999999", Trimmed, {0}},
                  TConventionSetCase{"4294967297", Trimmed, {}},
                  // Empty items, quoted or between commas, are skipped.
                  TConventionSetCase{",1,,2,", Trimmed, {1, 2}}, TConventionSetCase{"\"\", \" \"", Trimmed, {}},
                  // An unclosed quote takes the rest of the text; a doubled quote stands for one.
                  TConventionSetCase{"\"12", Trimmed, {12}}, TConventionSetCase{"\"1\"\"2\"", Trimmed, {0}},
                  TConventionSetCase{"", AsTheyStand, {}}, TConventionSetCase{"3,7", AsTheyStand, {3, 7}},
                  TConventionSetCase{"3,", AsTheyStand, {0, 3}}, TConventionSetCase{"3,,7", AsTheyStand, {0, 3, 7}},
                  TConventionSetCase{"\"\"", AsTheyStand, {0}}, TConventionSetCase{"\" 5\"", AsTheyStand, {0}},
                  TConventionSetCase{"256,-1", AsTheyStand, {}}));

TEST(CCDeverirConventions, SetWordLayout)
{
  // Member m lives in word m / 64 at bit m % 64. The four chosen members hit the edges: 63 is the
  // top bit of word 0, 64 the lowest bit of word 1, 255 the top bit of word 3.
  TCCSet set;
  for (int member : {0, 63, 64, 255})
    set.Include(member);

  EXPECT_EQ(set.Words[0], (uint64_t(1) << 63) | 1);
  EXPECT_EQ(set.Words[1], 1u);
  EXPECT_EQ(set.Words[2], 0u);
  EXPECT_EQ(set.Words[3], uint64_t(1) << 63);
  EXPECT_FALSE(set.Contains(-1));
  EXPECT_FALSE(set.Contains(256));
  EXPECT_TRUE(TCCSet() == CommaTextToSet(QString()));
}

TEST(CCDeverirConventions, AddItemToStrings)
{
  // A nil list has to be tolerated; the call must return without writing.
  AddItemToStrings(nullptr, "ignored", 1);

  TStringItems list;
  AddItemToStrings(&list, "Größe 東京", 42);
  AddItemToStrings(&list, "", -1);
  // A nil text does not drop the item: it is added with an empty text and keeps its number.
  AddItemToStrings(&list, nullptr, INT64_MAX);
  // The text is copied during the call: the library may reuse its buffer for the next item.
  char buffer[] = "first";
  AddItemToStrings(&list, buffer, 7);
  buffer[0] = 'F';

  EXPECT_EQ(NamedValues(list), (TConventionValues{{"Größe 東京", 42}, {"", -1}, {"", INT64_MAX}, {"first", 7}}));
}

} // namespace
