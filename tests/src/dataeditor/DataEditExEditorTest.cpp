// The rules of the data editor's pop-up value editors that need no database: which SET members
// a cell's text ticks.
#include "dataeditor/DataEditExEditor.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(DataEditExEditorRules, SetMembersAreTickedWhateverTheirCase)
{
  const QStringList members = {u"A"_s, u"b"_s, u"c d"_s};
  struct TCase {
    QString Text;
    QList<bool> Checked;
  } cases[] = {
    {u"a,B"_s, {true, true, false}},
    {u""_s, {false, false, false}},
    {u"c d"_s, {false, false, true}},
    // Members are not trimmed: a blank after the comma makes another member.
    {u"A, b"_s, {true, false, false}},
    {u"x,y"_s, {false, false, false}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(SetMembersChecked(members, c.Text), c.Checked) << c.Text.toStdString();
}

} // namespace
