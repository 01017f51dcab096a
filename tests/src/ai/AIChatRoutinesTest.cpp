// What the chat panels share: the pool of idle controls, the identities of live chat panels, the
// providers' picture names, the kinds of connection whose schema a chat takes, and the lines the
// input box measures.
#include "ai/AIChatRoutines.h"
#include "model/AIAssistantOptions.h"
#include "model/AIAssistantProviders.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(AIChatControlPool, HandsBackTheLastReleasedControlOfItsKindAndKeepsNoOther)
{
  // Controls that have been acquired belong to the caller, which is why the test deletes them
  // itself once they are out of the pool.
  TAIAssistantControlPool pool;
  TAIAssistantChatRichEdit* first = pool.AcquireRichEdit();
  TAIAssistantChatRichEdit* second = pool.AcquireRichEdit();
  ASSERT_NE(first, second);
  // Released in the order first, second, they come back as second, first: the idle list works as a
  // stack.
  pool.ReleaseControl(first);
  pool.ReleaseControl(second);
  EXPECT_EQ(pool.AcquireRichEdit(), second);
  EXPECT_EQ(pool.AcquireRichEdit(), first);
  TAIAssistantChatRichEdit* third = pool.AcquireRichEdit();
  EXPECT_NE(third, first) << "an empty pool makes a new control";
  delete third;

  QToolButton* button = pool.AcquirePngSpeedButton();
  QLabel* label = pool.AcquireLabel();
  QPlainTextEdit* memo = pool.AcquireMemo();
  // All three kinds lie idle before one is asked for again. With a single shared list the label
  // request would meet the memo, the last one released.
  pool.ReleaseControl(button);
  pool.ReleaseControl(label);
  pool.ReleaseControl(memo);
  EXPECT_EQ(pool.AcquireLabel(), label) << "each kind keeps its own list";
  EXPECT_EQ(pool.AcquirePngSpeedButton(), button);
  EXPECT_EQ(pool.AcquireMemo(), memo);

  // This widget lives on the stack, so a pool that kept it would later hold a pointer to a dead
  // object. The unchanged idle count shows that neither it nor the null was stored.
  QWidget other;
  const int idle = pool.IdleCount();
  pool.ReleaseControl(&other);
  pool.ReleaseControl(nullptr);
  EXPECT_EQ(pool.IdleCount(), idle) << "a control of another kind stays with its owner";
  delete first;
  delete second;
  delete button;
  delete label;
  delete memo;
}

TEST(AIChatControlPool, AControlDeletedWhileIdleIsNotHandedOut)
{
  TAIAssistantControlPool pool;
  auto* edit = pool.AcquireRichEdit();
  pool.ReleaseControl(edit);
  // The pool has to notice that its idle control is gone. The new control is compared with null
  // only, because the allocator may place it at the address of the deleted one.
  delete edit;
  TAIAssistantChatRichEdit* fresh = pool.AcquireRichEdit();
  EXPECT_NE(fresh, nullptr);
  delete fresh;
}

TEST(AIChatPanelIDs, StartAboveZeroAreNeverReusedAndDieWhenReleased)
{
  const uint32_t a = NewChatPanelID();
  const uint32_t b = NewChatPanelID();
  EXPECT_GE(a, 1u);
  // This holds only while nothing else in the process takes an identity between the two calls.
  EXPECT_EQ(b, a + 1);
  EXPECT_TRUE(IsChatPanelIDAlive(a));
  ReleaseChatPanelID(a);
  EXPECT_FALSE(IsChatPanelIDAlive(a));
  EXPECT_TRUE(IsChatPanelIDAlive(b));
  const uint32_t c = NewChatPanelID();
  EXPECT_GT(c, b) << "a released identity is not handed out again";
  ReleaseChatPanelID(b);
  ReleaseChatPanelID(c);
  // Identities start at 1, so 0 can stand for no panel and must not count as alive.
  EXPECT_FALSE(IsChatPanelIDAlive(0));
}

TEST(AIChatRoutines, ProviderPicturesFollowTheProviderAndAnUnknownOneHasItsOwn)
{
  struct Case {
    int32_t Provider;
    const char* Small;
    const char* Large;
  };
  // The numbers 12 and -1 match no known provider and must fall back to the same pictures as
  // AIAssistantProviderUnknown, at both ends of the range.
  const Case cases[] = {
    {AIAssistantProviderUnknown, "OV_UNKNOWN_CIRCLE", "AI_PROFILE_UNKNOWN_32"},
    {AIAssistantProviderOpenAI, "AI_PROFILE_CHATGPT", "AI_PROFILE_CHATGPT_32"},
    {AIAssistantProviderOllama, "AI_PROFILE_OLLAMA", "AI_PROFILE_OLLAMA_32"},
    {AIAssistantProviderOpenAI_Compatible, "AI_PROFILE_OPENAI_COMPATIBLE", "AI_PROFILE_OPENAI_COMPATIBLE_32"},
    {AIAssistantProviderLMStudio, "AI_PROFILE_LM_STUDIO", "AI_PROFILE_LM_STUDIO_32"},
    {12, "OV_UNKNOWN_CIRCLE", "AI_PROFILE_UNKNOWN_32"},
    {-1, "OV_UNKNOWN_CIRCLE", "AI_PROFILE_UNKNOWN_32"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ObtainAIProviderImageName(c.Provider), QLatin1StringView(c.Small)) << c.Provider;
    EXPECT_EQ(ObtainAIProviderImageName32(c.Provider), QLatin1StringView(c.Large)) << c.Provider;
  }
  EXPECT_TRUE(ObtainAIAssistantRegistryKey().endsWith(u"\\AIAssistant"_s));
}

TEST(AIChatRoutines, ASessionsProviderIsThatOfItsVisibleConfiguration)
{
  auto config = NewAIAssistantConfig(AIAssistantProviderOllama, u"Local"_s, {});
  config->FUUID_Cache = u"{config-1}"_s;
  const auto saved = VisibleAIAssistantConfigs;
  // The visible list holds plain pointers while the local smart pointer owns the configuration.
  // The saved list therefore has to be put back before this test returns, or the global would
  // point to a deleted object.
  VisibleAIAssistantConfigs = {config.get()};
  EXPECT_EQ(ObtainChatSessionProvider(u"{config-1}"_s), AIAssistantProviderOllama);
  EXPECT_EQ(ObtainChatSessionProvider(u"{config-2}"_s), AIAssistantProviderUnknown);
  EXPECT_EQ(ObtainChatSessionProvider({}), AIAssistantProviderUnknown);
  VisibleAIAssistantConfigs.clear();
  EXPECT_EQ(ObtainChatSessionProvider(u"{config-1}"_s), AIAssistantProviderUnknown)
    << "a hidden configuration gives no provider";
  VisibleAIAssistantConfigs = saved;
}

TEST(AIChatRoutines, EveryKindButMongoDbAndRedisTakesAnAttachedSchema)
{
  // The loop runs over the numeric range of the enumeration, so a kind added after ccDAMENG is not
  // covered until the bound moves. ccUnknown is expected to be accepted too.
  for (int kind = ccUnknown; kind <= ccDAMENG; ++kind) {
    const bool refused = kind == ccMONGODB || kind == ccREDIS;
    EXPECT_EQ(CanAttachSchemaOfConnType(TCCConnType(kind)), !refused) << kind;
  }
}

TEST(AIChatRoutines, TheInputBoxCountsItsLinesWithinItsBounds)
{
  struct Case {
    const char* Text;
    int MinLines, MaxLines, Lines;
  };
  // A maximum of -1 means no upper limit. A trailing line break opens one more line, so "one\n"
  // counts 2. Three lines under a maximum of 2 give 2, and one line under a minimum of 3 gives 3.
  const Case cases[] = {
    {"", 1, -1, 1},          {"", 0, 0, 0},           {"one", 1, -1, 1},
    {"one\n", 1, -1, 2},     {"a\nb\nc", 1, -1, 3},   {"a\nb\nc", 1, 2, 2},
    {"a", 3, -1, 3},
  };
  QPlainTextEdit memo;
  for (const Case& c : cases) {
    memo.setPlainText(QString::fromUtf8(c.Text));
    EXPECT_EQ(ObtainTextHintMemoLineCount(memo, c.MinLines, c.MaxLines), c.Lines) << c.Text;
  }
  memo.setPlainText(u"short\na much longer line"_s);
  // The width is that of the widest line, not of the last or the first one, and the height is the
  // line count times the height of the sample text "Wp".
  const QRect size = MeasureTextHintMemo(memo, 1, -1);
  const QFontMetrics metrics(memo.font());
  EXPECT_EQ(size.width(), metrics.horizontalAdvance(u"a much longer line"_s));
  EXPECT_EQ(size.height(), 2 * metrics.boundingRect(u"Wp"_s).height());
}
