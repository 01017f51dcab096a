#include "support/FacadeContext.h"

#include "engine/CCDeverir.h"
#include "engine/LibCC.h"
#include "query/EngineQp2Parser.h"
#include "startup/EngineCallbacks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(CCDeverirTextServices, EnciphersInTheFormOfTheCallbacks)
{
  TFacadeContext context;
  ASSERT_TRUE(context.IsOpen());
  LibCC::registerCallbacks(&EngineCallbackSet());

  std::vector<char> expected(CC_CALLBACK_TEXT_CAPACITY, '\0');
  EngineCallbackSet().EncryptString("s3cret", expected.data());
  EXPECT_EQ(CCDeverir->encryptStr(QByteArray("s3cret")), QByteArray(expected.data()));
  EXPECT_EQ(CCDeverir->encryptStr(QByteArray("s3cret")).size(), 2 * (8 + 6)); // check mark and secret
  EXPECT_TRUE(CCDeverir->encryptStr(QByteArray()).isEmpty());
}

// The parser's results are shared: a parse that keeps the previous result hands back the very
// holder it was given, one that ends in no result after a result a holder of its own around nil
// (the previous one left whole), and a first parse without a result none at all.
TEST(CCDeverirTextServices, AParseResultIsSharedWhileTheParserKeepsIt)
{
  TFacadeContext context;
  ASSERT_TRUE(context.IsOpen());
  const TDeverirHandle parser = CCDeverir->qp2Create(ccMYSQL);
  ASSERT_NE(parser, 0u);
  const QByteArray sql("SELECT 1; SELECT 2");
  EXPECT_EQ(CCDeverir->qp2ParseQuery(parser, "", 0, 0, 0, nullptr), nullptr);

  const auto first = CCDeverir->qp2ParseQuery(parser, sql.constData(), sql.size(), 0, 0, nullptr);
  ASSERT_TRUE(first && first->GetRawObjectWithCaution());
  {
    const auto kept = CCDeverir->qp2ParseQuery(parser, sql.constData(), sql.size(), 0, -1, first);
    EXPECT_EQ(kept, first);
    EXPECT_EQ(first.use_count(), 2);
    const auto none = CCDeverir->qp2ParseQuery(parser, "", 0, 0, 0, first);
    ASSERT_TRUE(none);
    EXPECT_NE(none, first);
    EXPECT_EQ(none->GetRawObjectWithCaution(), nullptr);
  }
  EXPECT_EQ(first.use_count(), 1);
  const auto* statements = Engine::Qp2Statements(first->GetRawObjectWithCaution());
  ASSERT_TRUE(statements);
  EXPECT_EQ(statements->size(), 2u);
  CCDeverir->qp2Delete(parser);
}

} // namespace
