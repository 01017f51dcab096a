// The usage-data viewer: its sessions in order, the chosen one's JSON as given, and the keys
// that close it.
#include "shell/UsageDataForm.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(UsageDataFormTest, ListsTheSessionsAndShowsTheChosenOnesJson)
{
  TUsageDataForm form({{u"Current"_s, u"{\"a\": 1}"_s}, {u"2026-01-03 ünï"_s, u"{\"b\": \"ß\"}"_s}, {u"x"_s, {}}});
  ASSERT_EQ(form.cbUsageSession->count(), 3);
  // The first session is chosen without a pick by the user, so its JSON is there as soon as the
  // form is built.
  EXPECT_EQ(form.cbUsageSession->currentIndex(), 0);
  EXPECT_EQ(form.meUsageData->toPlainText(), u"{\"a\": 1}"_s);
  EXPECT_TRUE(form.meUsageData->isReadOnly());
  form.cbUsageSession->setCurrentIndex(1);
  EXPECT_EQ(form.cbUsageSession->currentText(), u"2026-01-03 ünï"_s);
  EXPECT_EQ(form.meUsageData->toPlainText(), u"{\"b\": \"ß\"}"_s);
  // The third session has no JSON; choosing it must clear the text, or the second session's would
  // still show under the wrong name.
  form.cbUsageSession->setCurrentIndex(2);
  EXPECT_TRUE(form.meUsageData->toPlainText().isEmpty());

  // An empty list leaves no current entry to look up, and the form must still build.
  const TUsageDataForm empty({});
  EXPECT_EQ(empty.cbUsageSession->count(), 0);
  EXPECT_TRUE(empty.meUsageData->toPlainText().isEmpty());
}

TEST(UsageDataFormTest, PlainEscapeAndCloseCloseTheViewer)
{
  const struct {
    Qt::KeyboardModifiers Modifiers;
    bool Closes;
  } cases[] = {{Qt::NoModifier, true}, {Qt::ControlModifier, false}, {Qt::AltModifier, false}};
  for (const auto& c : cases) {
    // Each case gets its own form, as one that closed is hidden and would spoil the next
    // visibility check.
    TUsageDataForm form({{u"Current"_s, u"{}"_s}});
    form.show();
    QTest::keyClick(&form, Qt::Key_Escape, c.Modifiers);
    EXPECT_EQ(form.isVisible(), !c.Closes) << int(c.Modifiers);
  }
  TUsageDataForm form({{u"Current"_s, u"{}"_s}});
  form.show();
  form.btClose->click();
  EXPECT_FALSE(form.isVisible());
}

} // namespace
