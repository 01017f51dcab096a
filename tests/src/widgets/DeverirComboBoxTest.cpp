// The combo box's search list, completion and commits. The combo box has no form of this program
// that uses it yet; it is tested on its own.
#include "src/widgets/WidgetsFixture.h"

#include "widgets/DeverirComboBox.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QLineEdit>

#include <vector>


using namespace Qt::StringLiterals;

namespace {

// Tests how the combo box turns typing into a filtered search list, an inline completion and at
// last a commit. The items feed SearchModel(), which lists the rows that match the typed text, and
// the tests read that model rather than the list on screen. A commit comes from Enter or from a
// pause in typing, raises OnChange and moves InitText() and InitEditItem() on; OnCanSelect can
// refuse it. The typing cases run from a table, the rest as single tests.
struct TypingCase {
  const char* Name;
  std::vector<const char*> Items;
  const char* Keys;
  bool Backspace;
  std::vector<const char*> Listed;
  const char* Text;
  const char* Selected;
};

// No texts give an empty list, which is what the case without a match compares with.
QStringList ItemTexts(const std::vector<const char*>& texts)
{
  QStringList list;
  for (const char* text : texts)
    list.append(QString::fromLatin1(text));
  return list;
}

// WithParamInterface and not TestWithParam, which would add a second testing::Test base to the
// fixture's.
class ComboTypingTest : public WidgetsFixture, public testing::WithParamInterface<TypingCase> {};

QStringList Listed(const TDeverirComboBox& box)
{
  QStringList texts;
  for (int row = 0; row < box.SearchModel()->rowCount(); ++row)
    texts.append(box.SearchModel()->index(row).data().toString());
  return texts;
}

TEST_P(ComboTypingTest, FiltersAndCompletesAsTheUserTypes)
{
  const TypingCase& c = GetParam();
  TDeverirComboBox box;
  for (const QString& item : ItemTexts(c.Items))
    box.Items()->Add(item);
  // The typed keys are then the whole text, whatever adding the items left in the edit.
  box.lineEdit()->clear();
  box.show();
  box.activateWindow();
  box.lineEdit()->setFocus();
  QTest::keyClicks(box.lineEdit(), QString::fromLatin1(c.Keys));
  if (c.Backspace)
    QTest::keyClick(box.lineEdit(), Qt::Key_Backspace);
  EXPECT_EQ(Listed(box), ItemTexts(c.Listed));
  EXPECT_EQ(box.lineEdit()->text(), QString::fromLatin1(c.Text));
  // The selected part is the completed tail, which the next key would overwrite; it is empty when
  // nothing was completed.
  EXPECT_EQ(box.lineEdit()->selectedText(), QString::fromLatin1(c.Selected));
}

// For "abc" the item "abcd" starts with the text, so "d" is added and selected; "zabc" contains it
// too but comes before, which does not prevent the completion. Completing to "ABCdef" also takes
// over the item's capitals.
INSTANTIATE_TEST_SUITE_P(
  Typing, ComboTypingTest,
  testing::Values(
    // Every item containing the text; no completion, since another item after the candidate
    // contains it too.
    TypingCase{"ContainsAnywhere", {"Tab", "abc", "xab"}, "ab", false, {"Tab", "abc", "xab"}, "ab", ""},
    TypingCase{"CompletesTheOneStart", {"zabc", "abcd"}, "abc", false, {"zabc", "abcd"}, "abcd", "d"},
    TypingCase{"CaseOfAToZOnly", {"ABCdef", "xyz"}, "abc", false, {"ABCdef"}, "ABCdef", "def"},
    // Backspace refilters but never completes.
    TypingCase{"BackspaceRefilters", {"abc", "abd", "xyz"}, "abc", true, {"abc", "abd"}, "ab", ""},
    TypingCase{"NothingMatches", {"abc"}, "q", false, {}, "q", ""}),
  [](const testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.Name); });

class ComboBoxTest : public WidgetsFixture {};

TEST_F(ComboBoxTest, ModelsPassTheItemModelTester)
{
  TDeverirComboBox box;
  // Both testers are attached before the first item, so they check the insertions as well as the
  // later changes.
  QAbstractItemModelTester itemsTester(box.Items(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  QAbstractItemModelTester searchTester(box.SearchModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  for (const char* text : {"alpha", "beta", "gamma", "alphabet"})
    box.Items()->Add(QString::fromLatin1(text));
  box.SearchModel()->SetFilter(QStringLiteral("alp"));
  EXPECT_EQ(box.SearchModel()->rowCount(), 2);
  // Takes out "beta" and "gamma", which the filter had left out, so the search list must keep its
  // two rows while the item rows shift.
  box.Items()->removeRows(1, 2);
  box.Items()->Insert(0, QStringLiteral("zeta"));
  box.Items()->setData(box.Items()->index(0), QStringLiteral("eta"));
  box.Items()->Clear();
  EXPECT_EQ(box.SearchModel()->rowCount(), 0);
}

TEST_F(ComboBoxTest, ItsModelsAnswerNoRowWithoutAComplaint)
{
  // Qt's item model checks complain in their own category; other messages pass on.
  static int complaints = 0;
  // A message handler is a plain function pointer, so the lambda can capture nothing and its state
  // is static. The count is set back in case the test runs more than once in a process.
  static QtMessageHandler previous = nullptr;
  complaints = 0;
  previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (context.category && qstrcmp(context.category, "qt.core.qabstractitemmodel.checkindex") == 0)
      ++complaints;
    else if (previous)
      previous(type, context, message);
  });
  {
    // A new combo box asks its empty model for the current row's icon: there is no current row.
    TDeverirComboBox box;
    EXPECT_FALSE(box.Items()->data(QModelIndex()).isValid());
    EXPECT_FALSE(box.SearchModel()->data(QModelIndex()).isValid());
  }
  // Put back before the check and after the combo box is gone, so complaints from its destruction
  // count too.
  qInstallMessageHandler(previous);
  EXPECT_EQ(complaints, 0);
}

TEST_F(ComboBoxTest, IndentLevelsListAncestorsAndDescendantsAsContext)
{
  TDeverirComboBox box;
  QObject root, child, grand, leaf, sibling, other;
  const QList<std::pair<QObject*, int>> tree = {{&root, 0}, {&child, 1},   {&grand, 2},
                                                {&leaf, 3}, {&sibling, 1}, {&other, 0}};
  const QStringList names = {u"Root"_s, u"Child"_s, u"Grand"_s, u"Leaf"_s, u"Sibling"_s, u"Other"_s};
  for (int i = 0; i < tree.size(); ++i)
    box.Items()->Add(names[i], tree[i].first);
  // The filter learns the tree from these levels and the order of the items, not from the objects'
  // parents, which are not set.
  auto levels = [&](QObject* object) {
    for (const auto& [node, level] : tree)
      if (node == object)
        return level;
    return 0;
  };
  // "Root" and "Child" lead down to the match and "Leaf" lies below it. "Sibling", back at level
  // 1, ends the branch.
  box.SearchModel()->SetFilter(QStringLiteral("grand"), levels);
  EXPECT_EQ(Listed(box), (QStringList{u"Root"_s, u"Child"_s, u"Grand"_s, u"Leaf"_s}));
  box.SearchModel()->SetFilter(QStringLiteral("sib"), levels);
  EXPECT_EQ(Listed(box), (QStringList{u"Root"_s, u"Sibling"_s}));
}

TEST_F(ComboBoxTest, TypingAnItemCommitsOnceAfterThePause)
{
  TDeverirComboBox box;
  box.Items()->Add(QStringLiteral("abc"));
  box.Items()->Add(QStringLiteral("abd"));
  box.TimerEnabled = true;
  int changes = 0;
  box.OnChange = [&](TDeverirComboBox*) { ++changes; };
  box.lineEdit()->clear();
  box.show();
  box.lineEdit()->setFocus();

  // "zz" is no item, so the pause passes without a commit.
  QTest::keyClicks(box.lineEdit(), QStringLiteral("zz"));
  QTest::qWait(box.TimerInterval() + 200);
  EXPECT_EQ(changes, 0);

  box.lineEdit()->clear();
  QElapsedTimer sinceLastKey;
  QTest::keyClicks(box.lineEdit(), QStringLiteral("abc"));
  sinceLastKey.start();
  ASSERT_TRUE(WaitUntil([&] { return changes > 0; }));
  // The clock starts after the last key was handled and so may read a little less than the
  // interval; 50 ms are allowed for that.
  EXPECT_GE(sinceLastKey.elapsed(), box.TimerInterval() - 50);
  // A second interval gives a repeated commit the time to show itself.
  QTest::qWait(box.TimerInterval() + 200);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(box.InitText(), QStringLiteral("abc"));
}

TEST_F(ComboBoxTest, VetoRestoresTheLastCommittedItem)
{
  TDeverirComboBox box;
  QObject first, second;
  // Two items with the same text: what tells them apart is the object, so a lookup by text would
  // find index 0 instead of 1.
  box.Items()->Add(QStringLiteral("same"), &first);
  box.Items()->Add(QStringLiteral("same"), &second);
  box.Items()->Add(QStringLiteral("other"));
  int changes = 0;
  // Neither an index nor the usual -1, so a callback that did not run cannot pass for an answer.
  int indexInChange = -2;
  box.OnChange = [&](TDeverirComboBox* sender) {
    ++changes;
    indexInChange = sender->IndexOfEditItem();
  };
  box.show();
  box.lineEdit()->setFocus();
  box.SetItemIndex(1);
  QTest::keyClick(box.lineEdit(), Qt::Key_Return);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(indexInChange, 1);
  EXPECT_EQ(box.InitEditItem(), &second);

  box.OnCanSelect = [](TDeverirComboBox*, QObject*) { return false; };
  box.lineEdit()->setText(QStringLiteral("other"));
  QTest::keyClick(box.lineEdit(), Qt::Key_Return);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(box.lineEdit()->text(), QStringLiteral("same"));
  // The veto brings back the object as well as the text, and the second "same" rather than the
  // first.
  EXPECT_EQ(box.EditItem(), &second);
}

TEST_F(ComboBoxTest, ScreenshotsOfTheSearchListInBothThemes)
{
  for (TDeverirTheme theme : {themeWindows, themeDark}) {
    SwitchTo(theme);
    QWidget form;
    form.resize(300, 260);
    // The form owns the combo box and takes it along at the end of each turn.
    auto* box = new TDeverirComboBox(&form);
    box->setGeometry(10, 10, 200, 26);
    for (const char* text : {"Orders", "Order lines", "Customers", "Products", "Ordered parts"})
      box->Items()->Add(QString::fromLatin1(text));
    box->lineEdit()->clear();
    form.show();
    box->lineEdit()->setFocus();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("ord"));
    // The list need not be up as soon as the keys are sent, so the test waits for it before the
    // grab.
    ASSERT_TRUE(WaitUntil([&] { return box->SearchList()->isVisible(); }));
    const QImage list = box->SearchList()->grab().toImage();
    SaveWidgetScreenshot(list, theme == themeDark ? QStringLiteral("combo-list-dark.png")
                                                  : QStringLiteral("combo-list-light.png"));
    EXPECT_EQ(Listed(*box), (QStringList{u"Orders"_s, u"Order lines"_s, u"Ordered parts"_s}));
    // One comparison for both themes: the pixel near the corner must be dark in the dark theme and
    // light in the other.
    EXPECT_EQ(Pixel(list, list.width() - 4, list.height() - 4).lightness() < 128, theme == themeDark);
    box->SearchList()->hide();
  }
}

} // namespace
