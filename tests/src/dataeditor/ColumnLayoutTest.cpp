// The column layout list: names found whatever their letter case, kept in name order, and a saved
// order brought onto columns that changed since it was saved.
#include "dataeditor/ColumnLayout.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QStringList LayoutNames(const TColProps& props)
{
  QStringList names;
  for (const TColProps::TEntry& entry : props.Entries())
    names.append(entry.Name + u':' + QString::number(entry.Prop.ColIndex));
  return names;
}

TEST(ColumnLayoutTest, EntriesAreFoundWhateverTheirLetterCaseAndKeptInNameOrder)
{
  TColProps props;
  props.Add(u"Price"_s, {2, 80, true, -1});
  props.Add(u"id"_s, {0, 40, true, -1});
  props.Add(u"Name"_s, {1, 120, false, -1});
  EXPECT_EQ(LayoutNames(props), (QStringList{u"id:0"_s, u"Name:1"_s, u"Price:2"_s}));
  ASSERT_NE(props.Find(u"NAME"_s), nullptr);
  EXPECT_EQ(props.Find(u"NAME"_s)->Width, 120);
  EXPECT_EQ(props.Find(u"missing"_s), nullptr);
  props.SetSorted(false);
  props.SortByIndex();
  props.Add(u"added"_s, {3, 10, true, -1});
  EXPECT_EQ(LayoutNames(props), (QStringList{u"id:0"_s, u"Name:1"_s, u"Price:2"_s, u"added:3"_s}));
  props.SetSorted(true);
  EXPECT_EQ(LayoutNames(props), (QStringList{u"added:3"_s, u"id:0"_s, u"Name:1"_s, u"Price:2"_s}));
}

TEST(ColumnLayoutTest, ASavedOrderIsBroughtOntoTheColumnsOfANewResult)
{
  struct TCase {
    const char* Name;
    QList<std::pair<QString, int>> Saved;
    QStringList Columns;
    QStringList Expected;
  };
  const TCase cases[] = {
    // Same columns: the saved positions are kept as they are.
    {"unchanged", {{u"a"_s, 1}, {u"b"_s, 0}}, {u"a"_s, u"b"_s}, {u"b:0"_s, u"a:1"_s}},
    // No saved position: nothing to bring over.
    {"no positions", {{u"a"_s, -1}, {u"b"_s, -1}}, {u"a"_s, u"b"_s, u"c"_s}, {u"a:-1"_s, u"b:-1"_s}},
    // A column that went is dropped; the rest renumbered.
    {"column gone", {{u"a"_s, 0}, {u"gone"_s, 1}, {u"b"_s, 2}}, {u"a"_s, u"b"_s}, {u"a:0"_s, u"b:1"_s}},
    // A new column goes after the entry of the column before it.
    {"column added", {{u"a"_s, 1}, {u"b"_s, 0}}, {u"b"_s, u"a"_s, u"new"_s}, {u"b:0"_s, u"a:1"_s, u"new:2"_s}},
    // A new first column goes in at place 1.
    {"new first column", {{u"a"_s, 0}, {u"b"_s, 1}}, {u"new"_s, u"a"_s, u"b"_s}, {u"a:0"_s, u"new:1"_s, u"b:2"_s}},
  };
  for (const TCase& c : cases) {
    TColProps props;
    props.SetSorted(false);
    for (const auto& [name, index] : c.Saved)
      props.Add(name, {index, 50, true, -1});
    QList<TColProps::TColumnLook> looks;
    for (int i = 0; i < c.Columns.size(); ++i)
      looks.append({c.Columns.at(i), true, 60, i});
    props.ReconcileWith(looks);
    EXPECT_EQ(LayoutNames(props), c.Expected) << c.Name;
  }
}

} // namespace
