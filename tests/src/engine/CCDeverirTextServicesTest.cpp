#include "support/FacadeContext.h"

#include "engine/LibCC.h"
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

} // namespace
