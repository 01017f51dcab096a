/*
 * Tests TAnsiStringList, a list of byte strings with optional attached objects, through its public
 * calls. Plain tests walk one list through a series of steps, so each expectation depends on the
 * state left by the calls before it. Parameterised tests run one body over a table of inputs and
 * expected results, which lets a rule gain a case without new code. Text enters through adds, line
 * or delimiter splitting, and files or streams, and is mostly checked through ToStringArray. File
 * tests share a fixture with a temporary folder, and object ownership is checked by counting
 * destructor calls.
 */
#include "core/AnsiStrings.h"

#include "core/KestrEncoding.h"

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Qt::StringLiterals;

namespace {

using TStrings = QList<QByteArray>;

// Goes through Add, so on a sorted list each string lands at its sorted place and the duplicates
// setting applies. On an unsorted list the given order is kept.
void Fill(TAnsiStrings& list, const TStrings& strings)
{
  for (const QByteArray& s : strings)
    list.Add(s);
}

// Counts its own destruction, to see which list frees it.
class TCountedObject : public TAnsiListObject {
public:
  // Keeps a reference to the caller's counter, so that int must be declared before the object and
  // outlive it.
  explicit TCountedObject(int& freed) : FFreed(freed) {}
  ~TCountedObject() override { ++FFreed; }

private:
  int& FFreed;
};

// Compares neighbours with the list's own CompareStrings, so the check follows the current letter
// case setting. Equal neighbours pass, and a list of fewer than two items passes without any
// comparison.
void ExpectSortedByOwnComparison(const TAnsiStringList& list)
{
  for (int i = 1; i < list.GetCount(); ++i)
    EXPECT_LE(list.CompareStrings(list.Get(i - 1), list.Get(i)), 0) << i;
}

// After is the whole list expected once a string equal to an existing one has been added under the
// given setting.
struct TDuplicatesCase {
  TDuplicates Duplicates;
  TStrings After;
};

class SortedDuplicates : public testing::TestWithParam<TDuplicatesCase> {};

TEST_P(SortedDuplicates, SecondAddOfTheSameString)
{
  TAnsiStringList list;
  list.SetSorted(true);
  list.SetDuplicates(GetParam().Duplicates);
  list.Add("pear");
  // The list is sorted, so Add returns the place it chose: "apple" goes before "pear" and gets 0,
  // not 1.
  const int first = list.Add("apple");
  list.Add("plum");
  if (GetParam().Duplicates == dupError) {
    try {
      // Differs from "apple" only in letter case, which a list ignores by default, so it still
      // counts as a duplicate.
      list.Add("APPLE");
      FAIL() << "no error";
    } catch (const EStringListError& error) {
      EXPECT_STREQ(error.what(), "String list does not allow duplicates");
    }
  } else {
    const int second = list.Add("apple");
    // Only dupIgnore has a fixed answer, the index of the item already there. With dupAccept the
    // new item may land on either side of its equal, so its index is left unchecked.
    if (GetParam().Duplicates == dupIgnore) {
      EXPECT_EQ(second, first);
    }
  }
  EXPECT_EQ(list.ToStringArray(), GetParam().After);
}

INSTANTIATE_TEST_SUITE_P(AnsiStrings, SortedDuplicates,
                         testing::Values(TDuplicatesCase{dupIgnore, {"apple", "pear", "plum"}},
                                         TDuplicatesCase{dupAccept, {"apple", "apple", "pear", "plum"}},
                                         TDuplicatesCase{dupError, {"apple", "pear", "plum"}}),
                         [](const auto& info) { return "Duplicates" + std::to_string(info.param.Duplicates); });

// The duplicates setting takes effect only while the list is sorted; here even dupError lets the
// second "a" in.
TEST(AnsiStrings, UnsortedListsAcceptDuplicates)
{
  TAnsiStringList list;
  list.SetDuplicates(dupError);
  Fill(list, {"a", "a"});
  EXPECT_EQ(list.GetCount(), 2);
}

TEST(AnsiStrings, LetterCase)
{
  TAnsiStringList list;
  Fill(list, {"xyz", "abc"});
  EXPECT_EQ(list.IndexOf("ABC"), 1);
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.IndexOf("ABC"), -1);
  EXPECT_EQ(list.IndexOf("abc"), 1);
  EXPECT_NE(list.CompareStrings("abc", "ABC"), 0);
  EXPECT_EQ(TAnsiStringList().CompareStrings("abc", "ABC"), 0);
  EXPECT_LT(list.CompareStrings("apple", "banana"), 0);
  // Bytes are compared as the text they encode.
  EXPECT_EQ(TAnsiStringList().CompareStrings("\xC3\x84RGER", "\xC3\xA4rger"), 0);
}

// The order has to be rebuilt when the comparison changes. While case is ignored, "b" and "B" are
// equal and may stand in either order, but a case-sensitive search needs them in one definite
// order.
TEST(AnsiStrings, SwitchingLetterCaseResortsASortedList)
{
  TAnsiStringList list;
  list.SetSorted(true);
  // Keeps both "a" and "A", which compare equal while letter case is ignored.
  list.SetDuplicates(dupAccept);
  Fill(list, {"b", "A", "c", "a", "B", "C", "ab", "Ab"});
  ExpectSortedByOwnComparison(list);
  list.SetCaseSensitive(true);
  EXPECT_TRUE(list.Sorted());
  ExpectSortedByOwnComparison(list);
  for (const QByteArray s : {"a", "A", "b", "B", "ab", "Ab"}) {
    const int index = list.IndexOf(s);
    ASSERT_GE(index, 0) << s.constData();
    // Demands the exact bytes, so finding "A" when asked for "a" would fail.
    EXPECT_EQ(list.Get(index), s);
  }
}

TEST(AnsiStrings, FindGivesTheFirstMatchOrTheInsertionPoint)
{
  TAnsiStringList list;
  list.SetDuplicates(dupAccept);
  Fill(list, {"b", "d", "d", "d", "f"});
  list.SetSorted(true);
  // Set after the items are in, so the three equal "d" items stay. With this setting Find has to
  // return the first of them, index 1, and not just one it happens to hit.
  list.SetDuplicates(dupIgnore);
  int index = -1;
  EXPECT_TRUE(list.Find("D", index));
  EXPECT_EQ(index, 1);
  // On a miss, index receives the place where the string would be inserted: "e" goes between the
  // last "d" at 3 and "f" at 4, giving 4. It is 0 before all items and the count, 5, after them.
  EXPECT_FALSE(list.Find("e", index));
  EXPECT_EQ(index, 4);
  EXPECT_FALSE(list.Find("a", index));
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(list.Find("z", index));
  EXPECT_EQ(index, 5);
  // With duplicates accepted any of the equal items is a match.
  list.SetDuplicates(dupAccept);
  EXPECT_TRUE(list.Find("d", index));
  EXPECT_GE(index, 1);
  EXPECT_LE(index, 3);
}

TEST(AnsiStrings, SortingManyItems)
{
  TAnsiStringList list;
  // The fixed seed gives the same strings on every run, so a failure can be repeated.
  QRandomGenerator random(7);
  TStrings added;
  for (int i = 0; i < 500; ++i) {
    QByteArray s;
    // Yields 1 to 5 letters, since the upper bound is exclusive, each from a to d in either case.
    // With only eight letters, 500 strings are bound to hold exact repeats and pairs that differ
    // only in case.
    for (int length = random.bounded(1, 6); length > 0; --length)
      s += static_cast<char>(random.bounded(2) ? 'a' + random.bounded(4) : 'A' + random.bounded(4));
    added.append(s);
  }
  Fill(list, added);
  list.SetSorted(true);
  ExpectSortedByOwnComparison(list);
  TStrings sorted = list.ToStringArray();
  // Puts both copies into plain byte order, which can differ from the list's own order. Equality
  // then shows that sorting neither lost, repeated nor altered a string.
  std::sort(sorted.begin(), sorted.end());
  std::sort(added.begin(), added.end());
  EXPECT_EQ(sorted, added);
}

TEST(AnsiStrings, CustomSortTakesTheCallersOrder)
{
  TAnsiStringList list;
  int freed = 0;
  auto* object = new TCountedObject(freed);
  Fill(list, {"100", "9", "65001", "37"});
  list.PutObject(1, object);
  // The callback gets the list and two indexes, not the strings, and returns a negative, zero or
  // positive number. For "100" and "9" it gives 91, so "9" goes first.
  list.CustomSort([](TAnsiStringList& l, int a, int b) { return l.Get(a).toInt() - l.Get(b).toInt(); });
  EXPECT_EQ(list.ToStringArray(), (TStrings{"9", "37", "100", "65001"}));
  // Objects travel with their strings.
  EXPECT_EQ(list.GetObject(0), object);
  // Marking it sorted sorts it as texts; a custom sort then leaves it as it is.
  list.SetSorted(true);
  // As texts they compare character by character, so "65001" comes before "9".
  EXPECT_EQ(list.ToStringArray(), (TStrings{"100", "37", "65001", "9"}));
  list.CustomSort([](TAnsiStringList& l, int a, int b) { return l.Get(a).toInt() - l.Get(b).toInt(); });
  EXPECT_EQ(list.ToStringArray(), (TStrings{"100", "37", "65001", "9"}));
  // The list does not own its objects by default, so the test has to free this one.
  delete object;
}

// One row of the splitting table: the line break set on the list, the text given to SetTextStr,
// and the lines it must produce.
struct TAnsiTextCase {
  QByteArray LineBreak;
  QByteArray Text;
  TStrings Lines;
};

class TextLines : public testing::TestWithParam<TAnsiTextCase> {};

TEST_P(TextLines, SplitsAtLineBreaks)
{
  TAnsiStringList list;
  list.SetLineBreak(GetParam().LineBreak);
  // Must be gone afterwards, as SetTextStr replaces the content instead of adding to it.
  list.Add("stale");
  list.SetTextStr(GetParam().Text);
  EXPECT_EQ(list.ToStringArray(), GetParam().Lines);
}

// With "\r\n" as line break, a lone \r, a lone \n and the pair each end one line, so "\n\r" counts
// as two breaks and leaves an empty line between. A zero byte ends the text there. Another line
// break is matched exactly: "|" leaves \r\n inside the line, and the half break in "b<" stays as
// text. An empty line break splits nothing. A break at the very end adds no empty line.
INSTANTIATE_TEST_SUITE_P(
  AnsiStrings, TextLines,
  testing::Values(TAnsiTextCase{"\r\n", "a\rb\nc", {"a", "b", "c"}}, TAnsiTextCase{"\r\n", "a\r\nb\r\n", {"a", "b"}},
                  TAnsiTextCase{"\r\n", "a\r\n\r\nb", {"a", "", "b"}}, TAnsiTextCase{"\r\n", "a\r\rb", {"a", "", "b"}},
                  TAnsiTextCase{"\r\n", "a\n\rb", {"a", "", "b"}}, TAnsiTextCase{"\r\n", "", {}},
                  TAnsiTextCase{"\r\n", QByteArray("a\0b", 3), {"a"}}, TAnsiTextCase{"|", "a|b|", {"a", "b"}},
                  TAnsiTextCase{"|", "a||b", {"a", "", "b"}}, TAnsiTextCase{"|", "a\r\nb", {"a\r\nb"}},
                  TAnsiTextCase{"<>", "a<>b<", {"a", "b<"}}, TAnsiTextCase{"", "a\nb", {"a\nb"}}),
  [](const auto& info) { return "Case" + std::to_string(info.index); });

// GetTextStr puts a break after the last line too, so two items give two breaks, while an empty
// list gives empty text.
TEST(AnsiStrings, TextEndsEveryLine)
{
  TAnsiStringList list;
  Fill(list, {"a", "b"});
  EXPECT_EQ(list.GetTextStr(), QByteArray("a\r\nb\r\n"));
  list.SetLineBreak("|");
  EXPECT_EQ(list.GetTextStr(), QByteArray("a|b|"));
  EXPECT_EQ(TAnsiStringList().GetTextStr(), QByteArray());
}

struct TAnsiDelimitedCase {
  bool Strict;
  TStrings Strings;
  QByteArray Text;
};

class DelimitedText : public testing::TestWithParam<TAnsiDelimitedCase> {};

// Checks both directions from one row: the strings must give the text, and a fresh list with the
// same strictness must turn that text back into the strings.
TEST_P(DelimitedText, WritesAndReadsBack)
{
  TAnsiStringList list;
  list.SetStrictDelimiter(GetParam().Strict);
  Fill(list, GetParam().Strings);
  EXPECT_EQ(list.DelimitedText(), GetParam().Text);
  TAnsiStringList read;
  read.SetStrictDelimiter(GetParam().Strict);
  read.SetDelimitedText(GetParam().Text);
  EXPECT_EQ(read.ToStringArray(), GetParam().Strings);
}

// A lone empty string is written as a pair of quotes, to tell it from an empty list, whereas
// between others it is simply left empty, as in "a,,b". A quote inside an item is doubled. Without
// strict mode, spaces and tabs also force quotes because they would split the item on reading;
// strict mode leaves "a b" bare and quotes "a,b" for its delimiter.
INSTANTIATE_TEST_SUITE_P(
  AnsiStrings, DelimitedText,
  testing::Values(TAnsiDelimitedCase{false, {""}, "\"\""}, TAnsiDelimitedCase{false, {"a b", "c"}, "\"a b\",c"},
                  TAnsiDelimitedCase{false, {"x\"y"}, "\"x\"\"y\""},
                  TAnsiDelimitedCase{false, {"a,b", "c"}, "\"a,b\",c"}, TAnsiDelimitedCase{false, {}, ""},
                  TAnsiDelimitedCase{false, {"a", "", "b"}, "a,,b"},
                  TAnsiDelimitedCase{false, {"tab\there"}, "\"tab\there\""},
                  TAnsiDelimitedCase{true, {"a b", "c"}, "a b,c"}, TAnsiDelimitedCase{true, {"a,b"}, "\"a,b\""}),
  [](const auto& info) { return "Case" + std::to_string(info.index); });

struct TReadDelimitedCase {
  bool Strict;
  QByteArray Text;
  TStrings Strings;
};

// Holds texts that the writer would not produce itself, so they are tested for reading only.
class ReadDelimited : public testing::TestWithParam<TReadDelimitedCase> {};

TEST_P(ReadDelimited, Splits)
{
  TAnsiStringList list;
  list.SetStrictDelimiter(GetParam().Strict);
  list.Add("stale");
  list.SetDelimitedText(GetParam().Text);
  EXPECT_EQ(list.ToStringArray(), GetParam().Strings);
}

// Without strict mode, blanks and control characters such as \x01 separate items and are dropped
// around delimiters; strict mode keeps them as part of the item. A delimiter at the end adds an
// empty item, so "a," gives two. An unclosed quote takes the rest of the text, comma included, and
// text right after a closing quote starts a new item, so "q"x gives "q" and "x".
INSTANTIATE_TEST_SUITE_P(
  AnsiStrings, ReadDelimited,
  testing::Values(TReadDelimitedCase{false, "a b", {"a", "b"}}, TReadDelimitedCase{false, " a , b ", {"a", "b"}},
                  TReadDelimitedCase{false, "a,", {"a", ""}}, TReadDelimitedCase{false, ",a", {"", "a"}},
                  TReadDelimitedCase{false, "\"unclosed, text", {"unclosed, text"}},
                  TReadDelimitedCase{false, "\"q\"x,y", {"q", "x", "y"}}, TReadDelimitedCase{false, "", {}},
                  TReadDelimitedCase{false, "a\x01,\x01 b", {"a", "b"}},
                  TReadDelimitedCase{true, " a , b ", {" a ", " b "}}, TReadDelimitedCase{true, "a,", {"a", ""}}),
  [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(AnsiStrings, CommaTextIgnoresTheListsOwnDelimiters)
{
  TAnsiStringList list;
  list.SetDelimiter(';');
  list.SetQuoteChar('\'');
  Fill(list, {"a;b", "c d", "e,f"});
  EXPECT_EQ(list.CommaText(), QByteArray("a;b,\"c d\",\"e,f\""));
  // With ';' as delimiter, "a;b" now needs quotes and "e,f" does not, the reverse of CommaText
  // above.
  EXPECT_EQ(list.DelimitedText(), QByteArray("'a;b';'c d';e,f"));
  TAnsiStringList zero;
  // The length is passed because a plain literal would end at the zero byte. That byte forces
  // quotes, and the text after it survives.
  zero.Add(QByteArray("nul\0l", 5));
  EXPECT_EQ(zero.CommaText(), QByteArray("\"nul\0l\"", 7));
  // Reads with comma and double quote, so ';' and the single quotes stay in the items. The list's
  // own settings must be unchanged afterwards.
  list.SetCommaText("x;y,'z'");
  EXPECT_EQ(list.ToStringArray(), (TStrings{"x;y", "'z'"}));
  EXPECT_EQ(list.Delimiter(), ';');
  EXPECT_EQ(list.QuoteChar(), '\'');
}

TEST(AnsiStrings, NamesAndValues)
{
  TAnsiStringList list;
  Fill(list, {"host=example", "port=5432", "flag", "=anonymous"});
  EXPECT_EQ(list.Names(0), QByteArray("host"));
  EXPECT_EQ(list.Names(2), QByteArray());
  EXPECT_EQ(list.Values("PORT"), QByteArray("5432"));
  EXPECT_EQ(list.Values("missing"), QByteArray());
  // Finds "=anonymous", whose name is empty, and passes over "flag" at 2, which has no separator
  // and so no name, though Names gives an empty result for it.
  EXPECT_EQ(list.IndexOfName(""), 3);
  EXPECT_EQ(list.ValueFromIndex(0), QByteArray("example"));
  EXPECT_EQ(list.ValueFromIndex(2), QByteArray());
  // Index -1 gives an empty value here, while Get(-1) raises an error.
  EXPECT_EQ(list.ValueFromIndex(-1), QByteArray());

  list.SetValue("port", "6543");
  // No such name exists yet, so a new item is appended. Only the first separator splits it, which
  // is why the value may hold another '='.
  list.SetValue("user", "me=you");
  // An empty value removes the whole item instead of leaving "host=".
  list.SetValue("host", {});
  EXPECT_EQ(list.ToStringArray(), (TStrings{"port=6543", "flag", "=anonymous", "user=me=you"}));
  EXPECT_EQ(list.Values("user"), QByteArray("me=you"));

  list.SetValueFromIndex(0, "1");
  // Index -1 appends an item with an empty name, "=tail". The next call, with an empty value,
  // deletes "flag" at index 1.
  list.SetValueFromIndex(-1, "tail");
  list.SetValueFromIndex(1, {});
  EXPECT_EQ(list.ToStringArray(), (TStrings{"port=1", "=anonymous", "user=me=you", "=tail"}));

  list.SetNameValueSeparator(':');
  list.Add("key:value");
  EXPECT_EQ(list.Values("KEY"), QByteArray("value"));
}

struct TErrorCase {
  const char* Name;
  std::function<void(TAnsiStringList&)> Action;
  const char* Message;
};

class ListErrors : public testing::TestWithParam<TErrorCase> {};

// Each action must raise an error with the exact message and leave the three items as they were,
// so arguments have to be checked before anything is changed.
TEST_P(ListErrors, RaiseAndChangeNothing)
{
  TAnsiStringList list;
  Fill(list, {"c", "a", "b"});
  const TStrings before = list.ToStringArray();
  try {
    GetParam().Action(list);
    FAIL() << "no error";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), GetParam().Message);
  }
  EXPECT_EQ(list.ToStringArray(), before);
}

// The number in a message is the offending argument, so Exchange(0, 3) reports 3. Insert is tried
// with 4 because 3, the count, is a valid place to append. A capacity of 2 is refused since three
// items are held.
INSTANTIATE_TEST_SUITE_P(
  AnsiStrings, ListErrors,
  testing::Values(
    TErrorCase{"GetPastEnd", [](TAnsiStringList& l) { l.Get(3); }, "List index out of bounds (3)"},
    TErrorCase{"GetNegative", [](TAnsiStringList& l) { l.Get(-1); }, "List index out of bounds (-1)"},
    TErrorCase{"DeleteCount", [](TAnsiStringList& l) { l.Delete(l.GetCount()); }, "List index out of bounds (3)"},
    TErrorCase{"PutPastEnd", [](TAnsiStringList& l) { l.Put(5, "x"); }, "List index out of bounds (5)"},
    TErrorCase{"ObjectPastEnd", [](TAnsiStringList& l) { l.PutObject(3, nullptr); }, "List index out of bounds (3)"},
    TErrorCase{"InsertPastEnd", [](TAnsiStringList& l) { l.Insert(4, "x"); }, "List index out of bounds (4)"},
    TErrorCase{"Exchange", [](TAnsiStringList& l) { l.Exchange(0, 3); }, "List index out of bounds (3)"},
    TErrorCase{"MoveFrom", [](TAnsiStringList& l) { l.Move(3, 0); }, "List index out of bounds (3)"},
    TErrorCase{"MoveTo", [](TAnsiStringList& l) { l.Move(0, 3); }, "List index out of bounds (3)"},
    TErrorCase{"Capacity", [](TAnsiStringList& l) { l.SetCapacity(2); }, "List capacity out of bounds (2)"},
    TErrorCase{"ArraysOfTwoLengths",
               [](TAnsiStringList& l) {
                 l.AddStrings({"x", "y"}, {nullptr});
               },
               "Length of Strings and Objects arrays must be equal"}),
  [](const auto& info) { return std::string(info.param.Name); });

// A sorted list chooses positions itself and its searches rely on the order, so calls that place
// or rewrite an item at a given index are refused, even where the result might still be in order.
TEST(AnsiStrings, SortedListsRefuseChangesInPlace)
{
  TAnsiStringList list;
  Fill(list, {"c", "a", "b"});
  list.SetSorted(true);
  const TStrings sorted{"a", "b", "c"};
  ASSERT_EQ(list.ToStringArray(), sorted);
  EXPECT_THROW(list.Put(0, "z"), EStringListError);
  EXPECT_THROW(list.Insert(0, "z"), EStringListError);
  EXPECT_THROW(list.InsertObject(0, "z", nullptr), EStringListError);
  EXPECT_THROW(list.Move(0, 2), EStringListError);
  EXPECT_THROW(list.SetValueFromIndex(0, "v"), EStringListError);
  EXPECT_EQ(list.ToStringArray(), sorted);
}

TEST(AnsiStrings, MoveExchangeAndInsert)
{
  TAnsiStringList list;
  Fill(list, {"a", "b", "c", "d"});
  // The target is the item's index after the move: "a" is taken out, the rest close up, and it
  // ends at 2.
  list.Move(0, 2);
  EXPECT_EQ(list.ToStringArray(), (TStrings{"b", "c", "a", "d"}));
  list.Move(3, 0);
  EXPECT_EQ(list.ToStringArray(), (TStrings{"d", "b", "c", "a"}));
  list.Exchange(0, 3);
  EXPECT_EQ(list.ToStringArray(), (TStrings{"a", "b", "c", "d"}));
  // An index equal to the count appends.
  list.Insert(4, "e");
  list.Insert(0, "_");
  list.Append("f");
  EXPECT_EQ(list.ToStringArray(), (TStrings{"_", "a", "b", "c", "d", "e", "f"}));
}

// Each event text records the count at that moment, which shows that the first event comes before
// the change and the second after it.
TEST(AnsiStrings, EventsFireOncePerChangeOrUpdate)
{
  TAnsiStringList list;
  QList<QByteArray> events;
  list.SetOnChanging(
    [&events](TAnsiStringList& sender) { events.append("changing " + QByteArray::number(sender.GetCount())); });
  list.SetOnChange(
    [&events](TAnsiStringList& sender) { events.append("change " + QByteArray::number(sender.GetCount())); });

  list.Add("a");
  EXPECT_EQ(events, (QList<QByteArray>{"changing 0", "change 1"}));

  events.clear();
  list.BeginUpdate();
  // Updates nest. The outer begin reports the count of 1, the inner end reports nothing, and the
  // outer end reports 2: one item, plus two added, minus one deleted.
  list.BeginUpdate();
  Fill(list, {"b", "c"});
  list.EndUpdate();
  list.Delete(0);
  list.EndUpdate();
  EXPECT_EQ(events, (QList<QByteArray>{"changing 1", "change 2"}));

  events.clear();
  // Replacing the whole text counts as one change, though it drops two items and adds three.
  // Sorting reports a pair as well, even with the items already in order.
  list.SetTextStr("x\r\ny\r\nz");
  list.SetSorted(true);
  EXPECT_EQ(events, (QList<QByteArray>{"changing 2", "change 3", "changing 3", "change 3"}));

  events.clear();
  // An end without a begin reports nothing and does not upset the nesting, as the next Clear still
  // sends both events. The second Clear finds the list empty and stays silent.
  list.EndUpdate();
  list.Clear();
  list.Clear();
  EXPECT_EQ(events, (QList<QByteArray>{"changing 3", "change 0"}));
}

TEST(AnsiStrings, OwnedObjectsAreFreedWithTheirItems)
{
  int freed = 0;
  {
    // Passing true makes the list own its objects: it deletes them with their items, on Clear and
    // in its own destructor.
    TAnsiStringList list(true);
    for (const QByteArray s : {"a", "b", "c", "d", "e"})
      list.AddObject(s, new TCountedObject(freed));
    list.Delete(0);
    EXPECT_EQ(freed, 1);
    // Moving, exchanging and renaming keep each object alive, so the count of freed objects stays
    // at 1.
    list.Move(0, 3);
    list.Exchange(0, 1);
    list.Put(0, "renamed");
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(list.ToObjectArray().size(), 4);
    EXPECT_EQ(list.IndexOfObject(list.GetObject(2)), 2);
    list.Clear();
    EXPECT_EQ(freed, 5);
    list.AddObject("f", new TCountedObject(freed));
  }
  EXPECT_EQ(freed, 6);

  // Lives on the stack, so a list that deleted it would corrupt memory. The lists below are made
  // without ownership and must leave it alone on Delete and on destruction.
  TCountedObject kept(freed);
  {
    TAnsiStringList list;
    list.AddObject("g", &kept);
    list.Delete(0);
    list.AddObject("h", &kept);
  }
  EXPECT_EQ(freed, 6);
}

TEST(AnsiStrings, CapacityGrowsInSteps)
{
  TAnsiStringList list;
  EXPECT_EQ(list.GetCapacity(), 0);
  // Pairs of item count and expected capacity, each taken just after a full list had to grow. It
  // grows by 4 up to 12, then by 16 from 12 to 76, then by a quarter: 76 + 19 = 95.
  const QList<std::pair<int, int>> steps = {{1, 4}, {5, 8}, {9, 12}, {13, 28}, {29, 44}, {61, 76}, {77, 95}};
  int count = 0;
  for (const auto& [atCount, capacity] : steps) {
    while (count < atCount) {
      list.Add(QByteArray::number(count));
      ++count;
    }
    EXPECT_EQ(list.GetCapacity(), capacity) << atCount;
  }
  list.SetCapacity(200);
  EXPECT_EQ(list.GetCapacity(), 200);
  list.Clear();
  // Clear gives back the storage as well, including what was reserved by hand.
  EXPECT_EQ(list.GetCapacity(), 0);
}

TEST(AnsiStrings, AssignAndEquals)
{
  int freed = 0;
  TCountedObject object(freed);
  TAnsiStringList source;
  source.SetDelimiter(';');
  source.SetLineBreak("\n");
  source.SetQuoteChar('\'');
  source.SetNameValueSeparator(':');
  source.SetStrictDelimiter(true);
  source.SetWriteBOM(false);
  source.SetDefaultEncoding(1252);
  source.SetCaseSensitive(true);
  source.SetDuplicates(dupError);
  source.AddObject("b", &object);
  // Added after "b", so sorting has to swap the two and the object must end up at index 1.
  source.Add("a");
  source.SetSorted(true);

  TAnsiStringList copy;
  copy.Add("old");
  copy.Assign(source);
  EXPECT_TRUE(copy.Equals(source));
  EXPECT_EQ(copy.ToStringArray(), (TStrings{"a", "b"}));
  EXPECT_EQ(copy.GetObject(1), &object);
  EXPECT_EQ(copy.Delimiter(), ';');
  EXPECT_EQ(copy.LineBreak(), QByteArray("\n"));
  EXPECT_EQ(copy.QuoteChar(), '\'');
  EXPECT_EQ(copy.NameValueSeparator(), ':');
  EXPECT_TRUE(copy.StrictDelimiter());
  EXPECT_FALSE(copy.WriteBOM());
  EXPECT_EQ(copy.DefaultEncoding(), 1252);
  EXPECT_TRUE(copy.CaseSensitive());
  EXPECT_EQ(copy.Duplicates(), dupError);
  EXPECT_TRUE(copy.Sorted());

  // Needed before Put, which a sorted list refuses.
  copy.SetSorted(false);
  copy.Put(0, "A");
  // Assign copied the case-sensitive setting too, so "A" and "a" differ. After the Delete below,
  // the counts differ as well.
  EXPECT_FALSE(copy.Equals(source));
  copy.Delete(0);
  EXPECT_FALSE(copy.Equals(source));
  EXPECT_TRUE(TAnsiStringList().Equals(TAnsiStringList()));
}

TEST(AnsiStrings, AddStringsFromListsAndArrays)
{
  TAnsiStringList list;
  list.AddStrings(TStrings{"a", "b"});
  int freed = 0;
  TCountedObject object(freed);
  list.AddStrings({"c"}, {&object});
  TAnsiStringList more;
  more.AddStrings(list);
  EXPECT_EQ(more.ToStringArray(), (TStrings{"a", "b", "c"}));
  // Strings added without objects get null ones, and adding from another list carries its objects
  // along.
  EXPECT_EQ(more.ToObjectArray(), (QList<TAnsiListObject*>{nullptr, nullptr, &object}));
}

class AnsiStringsFiles : public testing::Test {
protected:
  QString WriteFile(const QByteArray& bytes)
  {
    const QString path = FFolder.filePath(u"in%1.txt"_s.arg(++FFiles));
    QFile file(path);
    // An ASSERT would not compile here, as it returns without a value and this function returns a
    // path.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Leaving the function destroys the QFile, which flushes and closes it, so the caller can read
    // the file at once.
    return path;
  }

  QByteArray ReadFile(const QString& path)
  {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }

  QTemporaryDir FFolder;
  int FFiles = 0;
};

// Given is the encoding passed to the load call, where NoEncoding leaves the choice to the list.
// Encoding is what the list must report afterwards.
struct TLoadCase {
  const char* Name;
  QByteArray Bytes;
  int Given;
  int DefaultEncoding;
  TStrings Lines;
  int Encoding;
};

// Uses WithParamInterface because the fixture already derives from testing::Test, and
// TestWithParam would bring in that base a second time.
class LoadEncodings : public AnsiStringsFiles, public testing::WithParamInterface<TLoadCase> {};

TEST_P(LoadEncodings, DecodesToTheSystemEncoding)
{
  const TLoadCase& c = GetParam();
  TAnsiStringList list;
  EXPECT_EQ(list.Encoding(), NoEncoding);
  if (c.DefaultEncoding != NoEncoding)
    list.SetDefaultEncoding(c.DefaultEncoding);
  list.LoadFromFile(WriteFile(c.Bytes), c.Given);
  EXPECT_EQ(list.ToStringArray(), c.Lines);
  EXPECT_EQ(list.Encoding(), c.Encoding);
}

// Whatever the source, lines end up in the system encoding, expected here to be UTF-8: the UTF-16
// bytes C4 00 and the single byte C4 in 1252 both become C3 84. Without a given encoding, a mark
// decides; without a mark, the default does. Literals are split after a mark because "\xBFa" would
// be read as one long escape, and those with zero bytes carry an explicit size.
INSTANTIATE_TEST_SUITE_P(
  AnsiStrings, LoadEncodings,
  testing::Values(TLoadCase{"Utf8Mark",
                            "\xEF\xBB\xBF"
                            "a\r\n\xC3\x84",
                            NoEncoding,
                            NoEncoding,
                            {"a", "\xC3\x84"},
                            CP_UTF8},
                  TLoadCase{"Utf16LittleEndianMark",
                            QByteArray("\xFF\xFE"
                                       "a\0\n\0\xC4\0",
                                       8),
                            NoEncoding,
                            NoEncoding,
                            {"a", "\xC3\x84"},
                            CP_UTF16LE},
                  TLoadCase{"Utf16BigEndianMark",
                            QByteArray("\xFE\xFF\0a\0\n\0\xC4", 8),
                            NoEncoding,
                            NoEncoding,
                            {"a", "\xC3\x84"},
                            CP_UTF16BE},
                  TLoadCase{"NoMarkTakesTheDefault", "a\n\xC4", NoEncoding, 1252, {"a", "\xC3\x84"}, 1252},
                  TLoadCase{"NoMarkSystemEncoding", "a\n\xC3\x84", NoEncoding, NoEncoding, {"a", "\xC3\x84"}, CP_UTF8},
                  // A given encoding skips only its own mark.
                  TLoadCase{"GivenSkipsItsMark",
                            "\xEF\xBB\xBF"
                            "a",
                            CP_UTF8,
                            NoEncoding,
                            {"a"},
                            CP_UTF8},
                  TLoadCase{"GivenKeepsOtherMarks",
                            "\xEF\xBB\xBF"
                            "a",
                            1252,
                            NoEncoding,
                            {"\xC3\xAF\xC2\xBB\xC2\xBF"
                             "a"},
                            1252},
                  TLoadCase{"Empty", "", NoEncoding, NoEncoding, {}, CP_UTF8}),
  [](const auto& info) { return std::string(info.param.Name); });

TEST_F(AnsiStringsFiles, SavesTheBytesAsTheyAreWithoutAMark)
{
  TAnsiStringList list;
  list.LoadFromFile(WriteFile(QByteArray("\xFF\xFE"
                                         "a\0\n\0\xC4\0",
                                         8)));
  ASSERT_EQ(list.Encoding(), CP_UTF16LE);
  const QString saved = FFolder.filePath(u"out.txt"_s);
  list.SaveToFile(saved);
  // The encoding found on loading plays no part in saving: the stored UTF-8 bytes go out with no
  // mark, and each line ends in the list's own line break instead of the lone \n that was read.
  EXPECT_EQ(ReadFile(saved), QByteArray("a\r\n\xC3\x84\r\n"));
  // Saving again replaces the file.
  list.Delete(1);
  list.SaveToFile(saved);
  // The new content is 3 bytes against 7 before, so any leftover from the older file would show.
  EXPECT_EQ(ReadFile(saved), QByteArray("a\r\n"));
}

TEST_F(AnsiStringsFiles, StreamsFromTheirPosition)
{
  QByteArray data("skip|one\r\ntwo");
  QBuffer buffer(&data);
  ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
  // Skips the five bytes of "skip|", as loading starts at the stream's current position and not at
  // its beginning.
  buffer.seek(5);
  TAnsiStringList list;
  list.LoadFromStream(buffer);
  EXPECT_EQ(list.ToStringArray(), (TStrings{"one", "two"}));
  QBuffer out;
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  list.SaveToStream(out);
  EXPECT_EQ(out.data(), QByteArray("one\r\ntwo\r\n"));
}

// A failed load must not have cleared the list, so the file has to be opened before the old items
// are dropped.
TEST_F(AnsiStringsFiles, FileErrorsLeaveTheListAlone)
{
  TAnsiStringList list;
  list.Add("kept");
  EXPECT_THROW(list.LoadFromFile(FFolder.filePath(u"missing.txt"_s)), EFileStreamError);
  EXPECT_THROW(list.SaveToFile(FFolder.filePath(u"no/such/folder.txt"_s)), EFileStreamError);
  EXPECT_EQ(list.ToStringArray(), (TStrings{"kept"}));
}

TEST(AnsiStrings, EncodingSettings)
{
  TAnsiStringList list;
  EXPECT_EQ(list.DefaultEncoding(), AnsiCodePage());
  // A new list reports NoEncoding until something is loaded, but setting NoEncoding selects the
  // system code page. The default encoding below resets in the same way.
  list.SetEncoding(NoEncoding);
  EXPECT_EQ(list.Encoding(), AnsiCodePage());
  list.SetDefaultEncoding(1250);
  list.SetDefaultEncoding(NoEncoding);
  EXPECT_EQ(list.DefaultEncoding(), AnsiCodePage());
  EXPECT_TRUE(list.WriteBOM());
}

} // namespace
