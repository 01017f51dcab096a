// The result editors of a script editor's Ask-AI run, against the engine and the tests' provider:
// what the comparison marks and how it reads in both themes (from pictures of the editors), the
// right-click menu a user opens on either side, and the keys the editor hands to its page.
#include "AIQueryPopoverFixture.h"
#include "support/GtestWaits.h"

#include "ai/AIAssistantQueryDesign_SQLEditor.h"
#include "ai/AIAssistantQueryDesignForm.h"
#include "ai/AIAssistantQueryEEMemo.h"
#include "engine/LibEE.h"

#include "theme/NotificationBar.h"

#include "support/ContrastShots.h"
#include "support/ScintillaMessages.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

constexpr auto SQLEditor = TCMAIAssistantQueryUseCase::AIAssistantQueryUseCaseSQLEditor;

class AIQueryResultEditor : public TAIQueryPopoverFixture {
protected:
  // The editors take their colours from the options' defaults, as a first start has them.
  void SetUp() override
  {
    FSavedOptions = DeverirOptions;
    ReadStoredOptions();
    TAIQueryPopoverFixture::SetUp();
  }
  void TearDown() override
  {
    TAIQueryPopoverFixture::TearDown();
    DeverirOptions = FSavedOptions;
  }
  // Runs a request on the editor's text and waits for the answer beside it.
  TAIAssistantQueryPanel_SQLEditor* RunBeside(const QString& editorText, const QString& answerCode)
  {
    FProvider.SetAnswer({u"Here it is:\n```sql\n"_s + answerCode + u"\n```\n"_s});
    TAIAssistantQueryUserInfo_SQLEditor info;
    info.ConfigUUID = u"{config-local}"_s;
    info.FullText = editorText;
    info.ServerConnType = ccPGSQL;
    Open(SQLEditor, info);
    FPopover->resize(900, 560);
    auto design = [this] { return FPopover->QueryDesign(); };
    if (!QTest::qWaitFor([&] { return design() && design()->PrepareShowDone(); }, 20000))
      return nullptr;
    QTest::keyClicks(design()->meRequest, u"Tighten the filter"_s);
    FPopover->btAskAI->click();
    if (!QTest::qWaitFor([&] { return !FPopover->nbLoading->isVisible(); }, 20000))
      return nullptr;
    return dynamic_cast<TAIAssistantQueryPanel_SQLEditor*>(FPopover->QueryPanel());
  }
  static int64_t Send(TEEMemo* memo, uint32_t message, uint64_t wParam, int64_t lParam)
  {
    return LibEE::eeSendMessage(memo->EditorKey(), message, wParam, lParam);
  }
  static QWidget* Viewport(TEEMemo* memo)
  {
    return memo->EditorWidget()->findChild<QWidget*>(u"qt_scrollarea_viewport"_s);
  }
  // Where the bytes from..to of a line stand in the editor's viewport.
  static QRect BytesArea(TEEMemo* memo, int64_t line, int64_t from, int64_t to)
  {
    const int64_t start = Send(memo, SciPositionFromLine, line, 0);
    const int top = int(Send(memo, SciPointYFromPosition, 0, start + from));
    const int left = int(Send(memo, SciPointXFromPosition, 0, start + from));
    const int right = int(Send(memo, SciPointXFromPosition, 0, start + to));
    return QRect(left, top, right - left, int(Send(memo, SciTextHeight, line, 0)));
  }
  // Opens the editor's right-click menu as a click of the right button does.
  static QMenu* RightClick(TEEMemo* memo)
  {
    QWidget* viewport = Viewport(memo);
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(20, 8), viewport->mapToGlobal(QPoint(20, 8)));
    QApplication::sendEvent(viewport, &click);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
  }
  static QStringList Offered(const QMenu* menu)
  {
    QStringList offered;
    for (const QAction* action : menu->actions())
      if (action->isVisible())
        offered << action->text() + (action->isChecked() ? u" (on)"_s : QString()) +
                     (action->isEnabled() ? QString() : u" (off)"_s);
    return offered;
  }
  static QString Text(TEEMemo* memo) { return QString::fromUtf8(memo->GetText()); }

  TDeverirOptions FSavedOptions;
};

TEST_F(AIQueryResultEditor, TheComparisonTintsChangedRowsAndTheirDifferingCharactersReadablyInBothThemes)
{
  TAIAssistantQueryPanel_SQLEditor* panel =
    RunBeside(u"SELECT id FROM orders\nWHERE id = 1"_s, u"SELECT id FROM orders\nWHERE id > 10"_s);
  ASSERT_NE(panel, nullptr);
  TAIAssistantQueryEEMemo* left = panel->CompareLeft();
  TAIAssistantQueryEEMemo* right = panel->CompareRight();
  ASSERT_TRUE(left && right);
  ASSERT_TRUE(left->TextComparatorIsActive());
  // "WHERE id " is shared; "= 1" and "> 10" differ.
  const struct {
    const char* Side;
    TEEMemo* Memo;
    int64_t From, To;
  } sides[] = {{"original", left, 9, 12}, {"suggestion", right, 9, 13}};
  ShootMend(
    panel->plResultCompare, u"ai-result-compare"_s, {}, false,
    [&](bool dark) {
      QCoreApplication::processEvents();
      for (const auto& side : sides) {
        const std::string where = std::string(side.Side) + (dark ? " dark" : " light");
        const QImage shot = Viewport(side.Memo)->grab().toImage();
        shot.save(TestOutputFolder(u"ai"_s) + u"/ai-result-compare-%1-%2.png"_s.arg(QLatin1String(side.Side),
                                                                                   dark ? u"dark"_s : u"light"_s));
        const QRect same = BytesArea(side.Memo, 0, 0, 21);
        const QRect changed = BytesArea(side.Memo, 1, 0, side.To);
        const QRect differing = BytesArea(side.Memo, 1, side.From, side.To);
        // The row's tint beyond its text, the plain paper right of the line above.
        const QRect tintArea(changed.right() + 8, changed.top() + 1, 40, changed.height() - 2);
        const QRect paperArea(same.right() + 8, same.top() + 1, 40, same.height() - 2);
        const QColor paper = DominantColor(shot, DeviceArea(shot, paperArea));
        const QColor tint = DominantColor(shot, DeviceArea(shot, tintArea));
        const QColor mark = DominantColor(shot, DeviceArea(shot, differing.adjusted(0, 1, 0, -1)));
        EXPECT_NE(tint, paper) << where;
        EXPECT_NE(mark, tint) << where;
        EXPECT_NE(mark, paper) << where;
        EXPECT_EQ(dark, paper.lightness() < 128) << where;
        EXPECT_GE(AreaContrast(shot, same), TextContrastMinimum) << where;
        EXPECT_GE(InkContrast(shot, DeviceArea(shot, changed), tint), TextContrastMinimum) << where;
        EXPECT_GE(InkContrast(shot, DeviceArea(shot, differing), mark), TextContrastMinimum) << where;
      }
    },
    u"ai"_s);
  // Without the comparison neither side is tinted.
  QAction* diff = panel->miEEMemoDiff;
  QMenu* menu = RightClick(right);
  ASSERT_EQ(menu, panel->pmEEMemo);
  diff->trigger();
  menu->close();
  EXPECT_FALSE(left->TextComparatorIsActive());
  EXPECT_FALSE(panel->Diff());
  panel->SetDiff(true);
}

TEST_F(AIQueryResultEditor, TheRightClickMenuCopiesSelectsAllAndSwitchesDiffAndWrapping)
{
  TAIAssistantQueryPanel_SQLEditor* panel =
    RunBeside(u"SELECT id FROM orders"_s, u"SELECT id FROM orders WHERE id > 10"_s);
  ASSERT_NE(panel, nullptr);
  TAIAssistantQueryEEMemo* right = panel->CompareRight();
  ASSERT_NE(right, nullptr);

  // Nothing is selected yet: Copy waits for a selection.
  QMenu* menu = RightClick(right);
  ASSERT_EQ(menu, panel->pmEEMemo);
  EXPECT_EQ(Offered(menu), (QStringList{u"Copy (off)"_s, u"Select All"_s, u"Show Diff (on)"_s, u"Word Wrap (on)"_s}));
  panel->miEEMemoSelectAll->trigger();
  menu->close();
  menu = RightClick(right);
  EXPECT_TRUE(panel->miEEMemoCopy->isEnabled());
  QGuiApplication::clipboard()->clear();
  panel->miEEMemoCopy->trigger();
  menu->close();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), Text(right));

  // Word Wrap turns both sides off and is remembered for the next panel, as Show Diff is.
  menu = RightClick(panel->CompareLeft());
  panel->miEEMemoWordWrap->trigger();
  menu->close();
  EXPECT_FALSE(panel->CompareLeft()->WordWrap());
  EXPECT_FALSE(right->WordWrap());
  EXPECT_TRUE(panel->CompareLeft()->TextComparatorIsActive());
  menu = RightClick(right);
  EXPECT_EQ(Offered(menu), (QStringList{u"Copy"_s, u"Select All"_s, u"Show Diff (on)"_s, u"Word Wrap"_s}));
  menu->close();

  // The suggestion alone offers no Show Diff; its wrapping follows the setting.
  panel->btResultBottomCompare->click();
  ASSERT_NE(panel->Preview(), nullptr);
  menu = RightClick(panel->Preview());
  ASSERT_EQ(menu, panel->pmEEMemo);
  EXPECT_EQ(Offered(menu), (QStringList{u"Copy (off)"_s, u"Select All"_s, u"Word Wrap"_s}));
  menu->close();

  TAIAssistantQueryPanel_SQLEditor* next = RunBeside(u"SELECT 1"_s, u"SELECT 2"_s);
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(next->WordWrap());
  EXPECT_TRUE(next->Diff());
  next->SetWordWrap(true);
}

TEST_F(AIQueryResultEditor, TabAndEscapeInAResultEditorGoToTheirPage)
{
  TAIAssistantQueryPanel_SQLEditor* panel = RunBeside(u"SELECT 1"_s, u"SELECT 2"_s);
  ASSERT_NE(panel, nullptr);
  QWidget* view = panel->CompareRight()->EditorWidget();
  FPopover->activateWindow();
  view->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, 5000));
  const QString before = Text(panel->CompareRight());
  QTest::keyClick(view, Qt::Key_Tab);
  EXPECT_FALSE(view->hasFocus());
  EXPECT_EQ(Text(panel->CompareRight()), before);
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Escape);
  EXPECT_FALSE(FPopover->isVisible());
}

} // namespace
