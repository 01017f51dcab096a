// The completion session as the user meets it: typing opens the list with the matching entries of
// the editor's keyword lists, the keys move the choice and accept it, and the program's questions
// (the predicate, the rename box) answer as they should.
#include "core/DeverirOptions.h"
#include "editor/EEAutoCompleteMemo.h"
#include "editor/EditorCallbacks.h"
#include "engine/LibEE.h"
#include "support/ContrastShots.h"
#include "support/EditorLibrarySuite.h"
#include "support/ImageChecks.h"

#include "store/EngineUnavailableCalls.h"
#include "theme/ThemePalette.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Drives a real editor by key events and reads back the completion list, the text and the popup's
// pixels. Each test gets a fresh memo set to SQLite, shown and focused in its own host widget,
// with one small keyword list that the expected rows rely on. Typed keys go to the editor widget,
// which opens or narrows the session; the rows are then read from the box's model. The completion
// style is a global option, so it has to be put back after each test.
class EEAutoCompleteBoxTest : public TEditorLibrarySuite {
protected:
  void SetUp() override
  {
    // A failure here skips the test's body but not TearDown, which then finds both the tester and
    // the memo still null.
    ASSERT_EQ(LibEELoadState(), lsLoaded);
    FHost.resize(500, 300);
    FMemo = new TEEAutoCompleteMemo;
    FMemo->InitEditor(&FHost);
    FMemo->SetLanguageWithConnType(ccSQLITE);
    FMemo->SetUseAutoComplete(true);
    FHost.show();
    FMemo->EditorWidget()->setFocus();
    // Watches the model through all the typing that follows, so an inconsistent change of rows is
    // noticed in every test.
    FTester = std::make_unique<QAbstractItemModelTester>(FMemo->AutoCompleteBox()->model());
    QList<TEEAutoCompleteKeyword> keywords;
    // The third value is the text inserted on acceptance and the sixth the comment, so choosing
    // "orders" shows "about orders".
    for (const char* name : {"Snippet 10", "Snippet 2", "customers", "orders"})
      keywords.append({cwtSnippet, name, name, {}, {}, QByteArray("about ") + name, {}, {}});
    // Shares its name with a snippet above, which gives the merged row one of the tests looks for.
    keywords.append({cwtTable, "customers", "customers", {}, "sales", {}, {}, {}});
    keywords.append({cwtTable, "Größe", "\"Größe\"", {}, {}, {}, {}, {}});
    FMemo->AddAutoCompleteKeywords(EESnippetList, keywords);
  }

  void TearDown() override
  {
    // The tester goes first, because the model it watches goes with the memo.
    FTester.reset();
    delete FMemo;
    // One test switches to the select style; left in place, it would change what Enter does in the
    // tests after it.
    DeverirOptions.CodeCompletionStyle = codeCompleteStyleEnter;
  }

  // Reads the model whether or not the popup is open, so tests check separately that the list is
  // showing.
  QStringList Rows() const
  {
    QStringList rows;
    const QAbstractItemModel* model = FMemo->AutoCompleteBox()->model();
    for (int row = 0; row < model->rowCount(); ++row)
      rows << model->index(row, 0).data().toString();
    return rows;
  }

  // Sends each character as the event's text with no real key code, so "ö" arrives whatever the
  // keyboard layout.
  void Type(const char* text)
  {
    for (const QChar character : QString::fromUtf8(text))
      QTest::sendKeyEvent(QTest::Click, FMemo->EditorWidget(), Qt::Key_unknown, QString(character), Qt::NoModifier);
  }
  void Press(Qt::Key key) { QTest::keyClick(FMemo->EditorWidget(), key); }

  QWidget FHost;
  TEEAutoCompleteMemo* FMemo = nullptr;
  std::unique_ptr<QAbstractItemModelTester> FTester;
};

TEST_F(EEAutoCompleteBoxTest, TypingOffersTheMatchingEntriesAndEnterTakesTheChosenOne)
{
  Type("sel");
  ASSERT_TRUE(FMemo->IsAutoCompleteWindowShowing());
  EXPECT_EQ(Rows().front(), u"SELECT"_s) << "the language's keywords";
  Press(Qt::Key_Escape);
  EXPECT_FALSE(FMemo->IsAutoCompleteWindowShowing());

  FMemo->SetText("");
  Type("cu");
  ASSERT_TRUE(FMemo->IsAutoCompleteWindowShowing());
  EXPECT_EQ(Rows().front(), u"customers"_s);
  EXPECT_EQ(Rows().count(u"customers"_s), 1) << "a name met twice is one merged row";
  TEEAutoCompleteEntry entry{};
  ASSERT_TRUE(FMemo->AutoCompleteBox()->GetSelectedEntry(entry));
  EXPECT_TRUE(entry.isMerged);
  // The typed "cu" matches at the start of "customers": offset 0, length 2.
  int64_t start = -1, length = -1;
  ASSERT_TRUE(LibEE::eeGetHighlightRange(entry.highlightRanges, 0, &start, &length));
  EXPECT_EQ(start, 0);
  EXPECT_EQ(length, 2);
  Press(Qt::Key_Return);
  EXPECT_FALSE(FMemo->IsAutoCompleteWindowShowing());
  EXPECT_EQ(FMemo->GetText(), "customers");

  FMemo->SetText("");
  Type("snip");
  // Ordered as text, not by number: "1" sorts before "2", so 10 precedes 2.
  EXPECT_EQ(Rows(), (QStringList{u"Snippet 10"_s, u"Snippet 2"_s}));
  // From row 0 the first press reaches row 1 and the second has nowhere to go; the two presses up
  // mirror this.
  Press(Qt::Key_Down);
  Press(Qt::Key_Down);
  EXPECT_EQ(FMemo->AutoCompleteBox()->ItemIndex(), 1) << "the last row stays";
  Press(Qt::Key_Up);
  Press(Qt::Key_Up);
  EXPECT_EQ(FMemo->AutoCompleteBox()->ItemIndex(), 0) << "the first row stays";
  Press(Qt::Key_Tab);
  EXPECT_EQ(FMemo->GetText(), "Snippet 10");
}

// Without a parser, a session offers the members of the object the editor names (its parent
// information), through entries of the library that all have their behaviour.
TEST_F(EEAutoCompleteBoxTest, AParentsMembersAreOfferedWithoutAParser)
{
  FMemo->SetAutoCompleteParentInfo("main.sales");
  // Clears what was noted before, so the check below covers this session's calls only.
  Engine::ForgetUnavailableCalls();
  Type("cu");
  ASSERT_TRUE(FMemo->IsAutoCompleteWindowShowing());
  EXPECT_EQ(Rows().front(), u"customers"_s);
  const std::vector<std::string> reached = Engine::UnavailableCallsNoted();
  EXPECT_TRUE(std::none_of(reached.begin(), reached.end(), [](const std::string& entry) { return entry.starts_with("ee:"); }))
    << testing::PrintToString(reached);
}

TEST_F(EEAutoCompleteBoxTest, MatchesInsideANameComeAfterThoseThatStartWithIt)
{
  Type("ö");
  EXPECT_EQ(Rows(), QStringList{u"Größe"_s});
  TEEAutoCompleteEntry entry{};
  ASSERT_TRUE(FMemo->AutoCompleteBox()->GetSelectedEntry(entry));
  // In UTF-8 "G" and "r" take one byte each and "ö" two, so the match starts at 2 and is 2 bytes
  // long, though it is a single character.
  int64_t start = -1, length = -1;
  ASSERT_TRUE(LibEE::eeGetHighlightRange(entry.highlightRanges, 0, &start, &length));
  EXPECT_EQ(start, 2) << "byte offsets";
  EXPECT_EQ(length, 2);
  Press(Qt::Key_Return);
  // The quoted insertion text replaces the typed letter, not the name shown in the row.
  EXPECT_EQ(FMemo->GetText(), "\"Größe\"");

  FMemo->SetText("");
  Type("ers");
  // Both names only end in "ers". Just the first two rows are compared, as the language's own
  // keywords may follow.
  EXPECT_EQ(Rows().mid(0, 2), (QStringList{u"customers"_s, u"orders"_s}));
  Type(" ");
  EXPECT_FALSE(FMemo->IsAutoCompleteWindowShowing()) << "leaving the word closes the list";
}

TEST_F(EEAutoCompleteBoxTest, WithTheSelectStyleTheFirstRowIsOnlyMarkedUntilTheUserMoves)
{
  DeverirOptions.CodeCompletionStyle = codeCompleteStyleSelect;
  Type("ord");
  ASSERT_TRUE(FMemo->IsAutoCompleteWindowShowing());
  EXPECT_FALSE(FMemo->AutoCompleteBox()->AutoCompleteSelected());
  // The marked row isn't chosen yet, so Enter breaks the line instead of accepting "orders".
  Press(Qt::Key_Return);
  EXPECT_EQ(FMemo->GetText(), "ord\n") << "Enter goes on to the editor";
  Type("ord");
  Press(Qt::Key_Down);
  EXPECT_TRUE(FMemo->AutoCompleteBox()->AutoCompleteSelected());
  EXPECT_EQ(FMemo->AutoCompleteBox()->ItemIndex(), 0) << "the first press only chooses the marked row";
  Press(Qt::Key_Return);
  EXPECT_EQ(FMemo->GetText(), "ord\norders");
}

TEST_F(EEAutoCompleteBoxTest, APredicateRefusesEverySessionAndTheNotificationsFollowTheSession)
{
  QList<QByteArray> started;
  int ended = 0;
  FMemo->SetOnAutoCompleteSessionEnded([&] { ++ended; });
  FMemo->SetOnAutoCompleteSessionStarted([&](const QByteArray& trigger) { started << trigger; });
  // Refuses only the trigger "o"; the empty predicate set later lets sessions start again.
  FMemo->SetShouldStartAutoCompletePredicate([](const QByteArray& trigger) { return trigger != "o"; });
  Type("o");
  EXPECT_FALSE(FMemo->IsAutoCompleteWindowShowing());
  FMemo->SetShouldStartAutoCompletePredicate({});
  // The space ends the word "o", so "c" begins a new one.
  Type(" c");
  EXPECT_TRUE(FMemo->IsAutoCompleteWindowShowing());
  Press(Qt::Key_Escape);
  EXPECT_TRUE(started.isEmpty()) << "no scope holder: the library's lists only, without the notification";
  // Only the session closed by Escape counts; the refused one reports no end.
  EXPECT_EQ(ended, 1);
}

TEST_F(EEAutoCompleteBoxTest, TheRenameReplyIsCutOnACharacterBoundaryAndKeptOnCancel)
{
  // Handed over as an untyped pointer, so the order of the fields and the 512 bytes must match
  // what the event's handler expects.
  struct TRenameRequest {
    const char* current;
    char reply[512];
  } request{"old", {}};
  // A marker: when the question is answered with false, the buffer must keep it.
  std::strcpy(request.reply, "untouched");
  FMemo->AskNewSymbolName = [](const QString& current, QString&) { return false; };
  FMemo->DispatchEditorEvent(18, &request);
  EXPECT_STREQ(request.reply, "untouched");

  QString asked;
  FMemo->AskNewSymbolName = [&](const QString& current, QString& newName) {
    asked = current;
    newName = QString(500, u'a') + QString(10, QChar(0x6F22)); // 500 + 30 bytes
    return true;
  };
  FMemo->DispatchEditorEvent(18, &request);
  EXPECT_EQ(asked, u"old"_s);
  // Of 512 bytes one is the terminator. After 500 letters 11 bytes remain, which hold three
  // characters of 3 bytes: 500 + 9 = 509.
  EXPECT_EQ(std::strlen(request.reply), 509u) << "511 bytes cut back to the last whole character";
}

TEST_F(EEAutoCompleteBoxTest, TheCommentPaneGrowsThePopupOnce)
{
  const int height = FMemo->AutoCompleteBoxPopup()->height();
  // Called twice on purpose: the second call must not add the pane's height again.
  FMemo->SetShowAutoCompleteComments(true);
  FMemo->SetShowAutoCompleteComments(true);
  EXPECT_EQ(FMemo->AutoCompleteBoxPopup()->height(), height + FMemo->AutoCompleteBoxComment()->height());
  Type("ord");
  EXPECT_EQ(FMemo->AutoCompleteBoxComment()->Comment(), u"about orders"_s);
  FMemo->SetShowAutoCompleteComments(false);
  EXPECT_EQ(FMemo->AutoCompleteBoxPopup()->height(), height);
}

TEST_F(EEAutoCompleteBoxTest, TheListIsDrawnInTheColoursOfItsTheme)
{
  const QString folder = QCoreApplication::applicationDirPath() + u"/../test-output/editor"_s;
  QDir().mkpath(folder);
  QImage pictures[2];
  for (const bool dark : {false, true}) {
    FMemo->SetDarkTheme(dark);
    FMemo->SetText("");
    Type("snip");
    ASSERT_TRUE(FMemo->IsAutoCompleteWindowShowing());
    TEEAutoCompleteBox* box = FMemo->AutoCompleteBox();
    // Only the viewport is grabbed, so the rectangles from visualRect, which are in its
    // coordinates, fit the picture without mapping.
    const QImage picture = box->viewport()->grab().toImage();
    picture.save(folder + u"/completion-%1.png"_s.arg(dark ? u"dark"_s : u"light"_s));
    const TDeverirTheme theme = dark ? themeDark : themeWindows;
    const QRect first = box->visualRect(box->model()->index(0, 0));
    const QRect second = box->visualRect(box->model()->index(1, 0));
    // The chosen first row is filled right of its image column; the second keeps the list's colour.
    EXPECT_EQ(picture.pixelColor(first.right() - 3, first.center().y()),
              ThemeQColor(TThemeColor::CompletionBackSelected, theme));
    EXPECT_EQ(picture.pixelColor(second.right() - 3, second.center().y()),
              ThemeQColor(TThemeColor::CompletionBack, theme));
    // Leaves 20 pixels off either side, so that the entry's picture doesn't count as ink of the
    // name.
    EXPECT_GT(InkContrast(picture, second.adjusted(20, 0, -20, 0), ThemeQColor(TThemeColor::CompletionBack, theme)),
              2.0)
      << "the second row's name";
    pictures[dark ? 1 : 0] = picture;
    // Closes the list so that the next theme starts with a new session.
    Press(Qt::Key_Escape);
  }
  EXPECT_NE(pictures[0], pictures[1]);
}

// The popup as the user sees it in each theme, at one and two device pixels per logical pixel:
// the chosen row's name on its fill and the other rows' names on the list stand out as text must.
TEST_F(EEAutoCompleteBoxTest, ThePopupsRowsStandOutInBothThemes)
{
  TEEAutoCompleteBox* box = FMemo->AutoCompleteBox();
  QWidget* popup = FMemo->AutoCompleteBoxPopup();
  // Passed on as a function because the list is still empty here; the rows can be measured only
  // once it is filled.
  const auto places = [box, popup] {
    QList<TContrastPlace> found;
    for (int row = 0; row < box->model()->rowCount(); ++row) {
      const QRect item = box->visualRect(box->model()->index(row, 0));
      // The names start right of the column of entry pictures and the gaps around it.
      const QRect name = item.adjusted(16 + 5 * std::max(0, (item.height() - 16) / 2), 0, 0, 0);
      // Rows are measured in the viewport but the shots show the whole popup, hence the mapping.
      found.append({"row \"" + box->model()->index(row, 0).data().toString().toStdString() + '"',
                    QRect(box->viewport()->mapTo(popup, name.topLeft()), name.size())});
    }
    return found;
  };
  ExpectContrastInShots(popup, u"completion-popup"_s, places, [this](bool dark) {
    // The list may still be open from the shot before. Without one, Escape would go to the editor,
    // so it is pressed only when needed.
    if (FMemo->IsAutoCompleteWindowShowing())
      Press(Qt::Key_Escape);
    FMemo->SetDarkTheme(dark);
    FMemo->SetText("");
    Type("snip");
    ASSERT_TRUE(FMemo->IsAutoCompleteWindowShowing());
  });
  // A failed assertion inside the function above leaves only that function, so the open list is
  // checked once more here.
  EXPECT_TRUE(FMemo->IsAutoCompleteWindowShowing());
}

} // namespace
