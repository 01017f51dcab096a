// A small designer derived from the Ask-AI base, opened directly and driven as a user does
// against the engine and the tests' provider: its AI menu (the configurations, the pinned AI
// Actions in natural order, hidden with the AI features), Ctrl+I and what the popover's answer
// does to the designer, and a comment box's "Fill with AI" with the versions it keeps.
#include "AIQueryPopoverFixture.h"
#include "support/GtestWaits.h"

#include "ai/AIAssistantQueryDesignForm.h"
#include "ai/DesignWithAIDockableBaseForm.h"
#include "model/CONotificationCenter.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedButton.h"

#include "support/ContrastShots.h"
#include "support/ThemePictures.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

class TSmallDesigner : public TDesignWithAIDockableBaseForm, public IAskAIDesigner {
public:
  TSmallDesigner()
  {
    auto* bar = new QToolBar(this);
    tbAI = new QToolButton(bar);
    bar->addWidget(tbAI);
    meComment = new QPlainTextEdit(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(meComment, 1);
    SetToolBar(bar);
    resize(800, 600);
  }
  void FillAIQueryContext(TAIAssistantQueryUserInfo_GeneralDesign& info) override
  {
    info.OriginalDDL = u"CREATE TABLE orders (id int)"_s;
    info.ServerConnType = ccPGSQL;
    info.ServerVersionStr = u"16.2"_s;
  }
  bool ApplyAIDefinition(const QString& sql, bool) override
  {
    Applied << sql;
    return Accept;
  }
  QToolButton* tbAI;
  QPlainTextEdit* meComment;
  QStringList Applied;
  bool Accept = true;
};

class DesignWithAIBase : public TAIQueryPopoverFixture {
protected:
  void SetUp() override
  {
    TAIQueryPopoverFixture::SetUp();
    // As start-up does, the first configuration is the default one.
    SetDefaultAIAssistantConfig({});
    FDesigner = std::make_unique<TSmallDesigner>();
    FDesigner->show();
    FDesigner->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FDesigner.get()));
  }
  void TearDown() override
  {
    FDesigner.reset();
    TAIQueryPopoverFixture::TearDown();
  }
  TDeverirHandle SaveDesignerAction(const QString& name, int32_t type, bool pinned)
  {
    Engine::TAIQueryValues values;
    values.Name = name;
    values.Request = u"Do it"_s;
    values.QueryType = type;
    values.ResultType = 2;
    values.UseCases = 1u << 2;
    values.InputTypes = 1u << 6;
    values.Pinned = pinned;
    QString error;
    const TDeverirHandle query = Engine::AddAIQuery(FFacade->Handle(), FProject->FCCHandle, values, error);
    EXPECT_NE(query, 0u) << error.toStdString();
    return query;
  }
  // The menu under the AI button as the user reads it: "-" for a separator, " (on)" after a
  // checked entry, hidden entries left out.
  static QStringList Entries(const QMenu* menu)
  {
    QStringList entries;
    for (const QAction* action : menu->actions())
      if (action->isVisible())
        entries << (action->isSeparator() ? u"-"_s : action->text() + (action->isChecked() ? u" (on)"_s : QString()));
    return entries;
  }
  QMenu* Menu() const { return FDesigner->tbAI->menu(); }
  // The saved actions listed again and the list's news handed on, as the main window does.
  void RelistAndWaitMenu(const QStringList& expected)
  {
    Relist();
    CONotificationCenter->postNotification(u"ProjectObjectListCached"_s, FProject->FCCHandle,
                                           reinterpret_cast<void*>(intptr_t(16)));
    QTRY_COMPARE_WITH_TIMEOUT(Entries(Menu()), expected, 20000);
  }
  TAIAssistantQueryManagerForm* OpenedPopover() const
  {
    for (auto* popover : FDesigner->findChildren<TAIAssistantQueryManagerForm*>())
      if (popover->isVisible())
        return popover;
    return nullptr;
  }

  std::unique_ptr<TSmallDesigner> FDesigner;
};

TEST_F(DesignWithAIBase, TheAIMenuOffersTheConfigurationsAndThePinnedActionsInNaturalOrder)
{
  auto second = NewAIAssistantConfig(AIAssistantProviderOpenAI_Compatible, u"Second"_s, {});
  second->FUUID_Cache = u"{config-second}"_s;
  AIAssistantConfigs.push_back(std::move(second));
  VisibleAIAssistantConfigs.push_back(AIAssistantConfigs.back().get());
  SetDefaultAIAssistantConfig(u"{config-local}"_s);
  SaveDesignerAction(u"Action 10"_s, 9, true);
  SaveDesignerAction(u"Action 2"_s, 9, true);
  SaveDesignerAction(u"Not pinned"_s, 9, false);
  SaveDesignerAction(u"Fixed"_s, 7, true);
  FDesigner->SetupAskAI(FDesigner.get(), FDesigner->tbAI, nullptr);
  EXPECT_EQ(FDesigner->AIConfigUUID(), u"{config-local}"_s);
  RelistAndWaitMenu({u"Ask AI"_s, u"Change AI Assistant (Local)"_s, u"-"_s, u"Action 2"_s, u"Action 10"_s});
  EXPECT_EQ(FDesigner->acAIAssistantAskAI->shortcut(), QKeySequence(u"Ctrl+I"_s));
  QMenu* configs = FDesigner->acAIAssistantConfig->menu();
  EXPECT_EQ(Entries(configs), (QStringList{u"Local (on)"_s, u"Second"_s}));

  // Choosing a configuration makes it the program's default and names it in the menu.
  configs->actions().at(1)->trigger();
  EXPECT_EQ(FDesigner->AIConfigUUID(), u"{config-second}"_s);
  ASSERT_NE(DefaultAIAssistantConfig, nullptr);
  EXPECT_EQ(DefaultAIAssistantConfig->FUUID_Cache, u"{config-second}"_s);
  EXPECT_EQ(Entries(configs), (QStringList{u"Local"_s, u"Second (on)"_s}));
  EXPECT_EQ(FDesigner->acAIAssistantConfig->text(), u"Change AI Assistant (Second)"_s);

  // The options lose the configuration in use: the next options news falls back to the default.
  VisibleAIAssistantConfigs.pop_back();
  AIAssistantConfigs.pop_back();
  SetDefaultAIAssistantConfig(u"{config-local}"_s);
  CONotificationCenter->postNotification(u"CMOptionsChanged"_s, 0, nullptr);
  QTRY_COMPARE(FDesigner->AIConfigUUID(), u"{config-local}"_s);
  EXPECT_EQ(Entries(configs), QStringList{u"Local (on)"_s});

  // News of another kind of object changes nothing; with the AI features hidden the menu empties
  // and Ctrl+I does nothing.
  AIAssistantOptions.AIAssistantShow = false;
  CONotificationCenter->postNotification(u"ProjectObjectListCached"_s, FProject->FCCHandle,
                                         reinterpret_cast<void*>(intptr_t(3)));
  QCoreApplication::processEvents();
  EXPECT_FALSE(Entries(Menu()).isEmpty());
  CONotificationCenter->postNotification(u"AIFeatureVisibleChanged"_s, 0, nullptr);
  QTRY_VERIFY(Entries(Menu()).isEmpty());
  QTRY_VERIFY(!FDesigner->tbAI->isVisible());
  QTest::keyClick(FDesigner->meComment, Qt::Key_I, Qt::ControlModifier);
  EXPECT_EQ(OpenedPopover(), nullptr);
}

TEST_F(DesignWithAIBase, CtrlIOpensThePopoverWhoseAppliedDefinitionBecomesTheDesignersUnsavedChange)
{
  FDesigner->SetupAskAI(FDesigner.get(), FDesigner->tbAI, nullptr);
  // Only Ctrl+I itself asks.
  for (const Qt::KeyboardModifiers other : {Qt::ControlModifier | Qt::ShiftModifier, Qt::KeyboardModifiers(Qt::AltModifier)}) {
    QTest::keyClick(FDesigner->meComment, Qt::Key_I, other);
    EXPECT_EQ(OpenedPopover(), nullptr);
  }
  // A refused definition leaves the designer as it was; a taken one is an unsaved change.
  TAIAssistantQueryManagerForm* popover = nullptr;
  for (const bool accept : {false, true}) {
    FDesigner->Accept = accept;
    FDesigner->SetCanClose(true);
    QTest::keyClick(FDesigner->meComment, Qt::Key_I, Qt::ControlModifier);
    ASSERT_NE(OpenedPopover(), nullptr);
    // The designer's own popover, made once.
    if (popover)
      EXPECT_EQ(OpenedPopover(), popover);
    popover = OpenedPopover();
    EXPECT_EQ(popover, FDesigner->AIQueryManager());
    EXPECT_FALSE(FDesigner->meComment->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(popover->QueryDesign() && popover->QueryDesign()->PrepareShowDone(), 20000);
    popover->QueryDesign()->meRequest->clear();
    QTest::keyClicks(popover->QueryDesign()->meRequest, u"Add a comment to every column"_s);
    popover->btAskAI->click();
    QTRY_VERIFY_WITH_TIMEOUT(popover->Page() == aqmpResult, 20000);
    auto* panel = dynamic_cast<TAIAssistantQueryPanel_SQLEditor*>(popover->QueryPanel());
    ASSERT_NE(panel, nullptr);
    const QString suggested = panel->ResultCodeBlock();
    panel->btResultBottomApply->click();
    QTRY_VERIFY(!popover->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowActive(FDesigner.get()));
    EXPECT_TRUE(FDesigner->meComment->isEnabled());
    EXPECT_EQ(FDesigner->Applied.size(), accept ? 2 : 1);
    EXPECT_EQ(FDesigner->Applied.last(), suggested);
    EXPECT_EQ(FDesigner->CanClose(), !accept);
    // A taken definition is saved only after the user has read its statements.
    EXPECT_EQ(FDesigner->SQLReviewOnSave(), accept);
  }
  // The same popover comes back on the next ask.
  QTest::keyClick(FDesigner->meComment, Qt::Key_I, Qt::ControlModifier);
  EXPECT_EQ(OpenedPopover(), popover);
  // Closing the designer closes its popover first.
  bool canClose = true;
  FDesigner->CanCloseHook(canClose);
  EXPECT_TRUE(canClose);
  EXPECT_FALSE(popover->isVisible());
}

TEST_F(DesignWithAIBase, FillWithAIKeepsEveryAnswerAndWhatTheUserTypedAsVersions)
{
  SaveDesignerAction(u"Comment"_s, 7, false);
  Relist();
  FDesigner->SetupAskAI(FDesigner.get(), FDesigner->tbAI, FDesigner->meComment);
  QPlainTextEdit* memo = FDesigner->meComment;
  TAskAIMemoHookInfo* hook = FDesigner->FindAskAIMemoHook(memo);
  ASSERT_NE(hook, nullptr);
  // Hooking again keeps the one hook.
  EXPECT_EQ(FDesigner->AddAskAIButtonToMemo(memo), hook->FillWithAIButton);
  TAskAIFillButton* button = hook->FillWithAIButton;
  EXPECT_FALSE(button->isVisible());
  QTest::mouseMove(memo, memo->rect().center());
  QTRY_VERIFY(button->isVisible());
  EXPECT_EQ(button->text(), u"Fill with AI"_s);
  const QRect box = memo->geometry();
  EXPECT_LE(button->geometry().right(), box.right() - 4);
  EXPECT_GE(button->x(), box.x() + 4);
  EXPECT_EQ(button->y(), box.y() + 4);
  EXPECT_LE(button->geometry().right(), box.right() - 4);
  QTest::mouseMove(FDesigner->tbAI, FDesigner->tbAI->rect().center());
  QTRY_VERIFY(!button->isVisible());

  memo->setPlainText(u"typed first"_s);
  const QStringList answers = {u"The orders of a user"_s, u"Every order a user placed"_s};
  for (const QString& answer : answers) {
    FProvider.SetAnswer({u"```\n"_s + answer + u"\n```\n"_s});
    QTest::mouseMove(memo, memo->rect().center());
    QTRY_VERIFY(button->isVisible());
    const QString before = memo->toPlainText();
    QTest::mouseClick(button, Qt::LeftButton);
    TAIAssistantQueryManagerForm* popover = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((popover = OpenedPopover()) && popover->Page() == aqmpResult, 20000);
    // The answer waits for the user: the box keeps its text until Apply is pressed.
    EXPECT_EQ(memo->toPlainText(), before);
    auto* panel = dynamic_cast<TAIAssistantQueryPanel_SQLEditor*>(popover->QueryPanel());
    ASSERT_NE(panel, nullptr);
    panel->btResultBottomApply->click();
    QTRY_COMPARE(memo->toPlainText(), answer);
    QTRY_VERIFY(OpenedPopover() == nullptr);
    QTRY_VERIFY(memo->isEnabled());
  }
  EXPECT_EQ(hook->VersionHistory, (QStringList{u"typed first"_s, answers[0], answers[1]}));
  EXPECT_EQ(button->text(), u"Regenerate"_s);
  EXPECT_EQ(hook->Counter->text(), u"3 / 3"_s);
  EXPECT_FALSE(hook->NextArrow->Interactive());

  // The navigator steps back; what the user types over a version is kept as the newest.
  QTest::mouseMove(memo, memo->rect().center());
  QTRY_VERIFY(hook->VersionNavigator->isVisible());
  EXPECT_TRUE(hook->PrevArrow->Interactive());
  QTest::mouseClick(hook->PrevArrow, Qt::LeftButton);
  EXPECT_EQ(memo->toPlainText(), answers[0]);
  EXPECT_EQ(hook->Counter->text(), u"2 / 3"_s);
  memo->selectAll();
  QTest::keyClicks(memo, u"my own words"_s);
  QTest::mouseClick(hook->PrevArrow, Qt::LeftButton);
  EXPECT_EQ(hook->VersionHistory.last(), u"my own words"_s);
  EXPECT_EQ(hook->Counter->text(), u"3 / 4"_s);
  EXPECT_EQ(memo->toPlainText(), answers[1]);
  QTest::mouseClick(hook->NextArrow, Qt::LeftButton);
  EXPECT_EQ(memo->toPlainText(), u"my own words"_s);
  EXPECT_FALSE(hook->NextArrow->Interactive());
  // Stepping past either end does nothing.
  FDesigner->StepAskAIVersion(memo, 1);
  EXPECT_EQ(memo->toPlainText(), u"my own words"_s);
}

// "Fill with AI" is the theme's push button: drawn as a themed button of its size and caption is
// at rest, under the mouse and pressed, in both themes and at 1x and 2x, its face in the dark
// theme the button face of each state.
TEST_F(DesignWithAIBase, TheFillButtonIsTheThemesPushButtonAtRestUnderTheMouseAndPressed)
{
  SaveDesignerAction(u"Comment"_s, 7, false);
  Relist();
  FDesigner->SetupAskAI(FDesigner.get(), FDesigner->tbAI, FDesigner->meComment);
  QPlainTextEdit* memo = FDesigner->meComment;
  TAskAIFillButton* button = FDesigner->FindAskAIMemoHook(memo)->FillWithAIButton;
  QTest::mouseMove(memo, memo->rect().center());
  QTRY_VERIFY(button->isVisible());
  TButton like(button->text(), button->parentWidget());
  like.setFocusPolicy(Qt::NoFocus);
  like.setFont(button->font());
  like.setGeometry(button->geometry());
  like.show();
  const struct {
    const char* Name;
    bool Hot, Down;
    TThemeColor Face;
  } states[] = {
    {"at rest", false, false, TThemeColor::ButtonFace},
    {"under the mouse", true, false, TThemeColor::ButtonFaceHot},
    {"pressed", true, true, TThemeColor::ButtonFacePressed},
  };
  const QString folder = TestOutputFolder(u"ai"_s);
  DrawInBothThemes([&](bool dark) {
    for (const auto& state : states) {
      for (QPushButton* shown : std::initializer_list<QPushButton*>{button, &like}) {
        shown->setAttribute(Qt::WA_UnderMouse, state.Hot);
        shown->setDown(state.Down);
        shown->update();
      }
      QCoreApplication::processEvents();
      for (const qreal ratio : {1.0, 2.0}) {
        const std::string where =
          std::string(state.Name) + (dark ? ", dark" : ", light") + (ratio > 1 ? " 2x" : " 1x");
        const QImage fill = GrabAtRatio(button, ratio);
        fill.save(folder + u"/ask-ai-fill-button-%1-%2%3.png"_s.arg(QString::fromLatin1(state.Name).replace(u' ', u'-'),
                                                                   dark ? u"dark"_s : u"light"_s,
                                                                   ratio > 1 ? u"@2x"_s : QString()));
        EXPECT_EQ(fill, GrabAtRatio(&like, ratio)) << where;
        EXPECT_GE(AreaContrast(fill, button->rect()), TextContrastMinimum) << where << ": the caption";
        if (dark) {
          EXPECT_EQ(DominantColor(fill, fill.rect()), ThemeQColor(state.Face, themeDark)) << where;
        }
      }
    }
    for (QPushButton* shown : std::initializer_list<QPushButton*>{button, &like}) {
      shown->setAttribute(Qt::WA_UnderMouse, false);
      shown->setDown(false);
    }
    return QImage();
  });
}

TEST_F(DesignWithAIBase, WithoutAToolBarOrACommentActionNothingIsOfferedOrRun)
{
  TSmallDesigner plain;
  // No designer hands itself in: no menu, but the comment box is hooked all the same.
  plain.SetupAskAI(nullptr, plain.tbAI, plain.meComment);
  EXPECT_EQ(plain.AskAIActionClientItem(), nullptr);
  EXPECT_EQ(plain.acAIAssistantAskAI, nullptr);
  ASSERT_NE(plain.FindAskAIMemoHook(plain.meComment), nullptr);
  plain.show();
  QTest::keyClick(plain.meComment, Qt::Key_I, Qt::ControlModifier);
  EXPECT_TRUE(plain.findChildren<TAIAssistantQueryManagerForm*>().isEmpty());
  // No saved action of the comment kind: the button's click runs nothing.
  QTest::mouseClick(plain.FindAskAIMemoHook(plain.meComment)->FillWithAIButton, Qt::LeftButton);
  EXPECT_TRUE(plain.findChildren<TAIAssistantQueryManagerForm*>().isEmpty());
}

} // namespace
