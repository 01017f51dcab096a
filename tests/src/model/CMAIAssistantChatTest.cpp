// The chat wrappers read what the core library holds under their property numbers. The core
// library's read entries are replaced here by ones that answer from the number (and index)
// asked, so that each value shows where it was read.
#include "model/CMAIAssistantChat.h"

#include "engine/LibCC.h"

#include "support/QtPrinters.h"
#include "support/ScopedEntry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// The answers: an object 100 * number + index + 1 (a plain property has index -1), a variant
// 100 * number + 1, an Int64 1000 + number, an Integer 10 + number, a text "p<number>".
class TNumberedReads {
public:
  TNumberedReads()
      : FObject(
          LibCC::readObject,
          +[](TDeverirHandle, int32_t property, int64_t index) { return TDeverirHandle(100 * property + index + 1); }),
        FVariant(
          LibCC::readVariantRef, +[](TDeverirHandle, int32_t property) { return TDeverirHandle(100 * property + 1); }),
        FInt64(
          LibCC::readInt64, +[](TDeverirHandle, int32_t property, int64_t) { return int64_t(1000 + property); }),
        FInt(
          LibCC::readInt, +[](TDeverirHandle, int32_t property, int64_t) { return int32_t(10 + property); }),
        FString(
          LibCC::readString,
          +[](TDeverirHandle, int32_t property, int64_t, char** text) {
            const std::string value = "p" + std::to_string(property);
            *text = new char[value.size() + 1];
            std::memcpy(*text, value.c_str(), value.size() + 1);
          }),
        FFree(
          LibCC::freeString, +[](char* text) { delete[] text; })
  {}

private:
  TScopedEntry<decltype(LibCC::readObject)> FObject;
  TScopedEntry<decltype(LibCC::readVariantRef)> FVariant;
  TScopedEntry<decltype(LibCC::readInt64)> FInt64;
  TScopedEntry<decltype(LibCC::readInt)> FInt;
  TScopedEntry<decltype(LibCC::readString)> FString;
  TScopedEntry<decltype(LibCC::freeString)> FFree;
};

TEST(CMAIAssistantChatTest, ANewSessionHasClearedCaches)
{
  const TCMAIAssistantChatSession session;
  EXPECT_TRUE(session.UUID_Cache().isEmpty());
  EXPECT_TRUE(session.Name_Cache().isEmpty());
  EXPECT_EQ(session.Config_Cache(), 0u);
  EXPECT_EQ(session.ModifiedUnixTimestamp_Cache(), 0);
}

TEST(CMAIAssistantChatTest, ASessionFetchesItsFourCaches)
{
  const TNumberedReads reads;
  TCMAIAssistantChatSession session;
  const TCMReadAccess access(session);
  session.fetchProperties();
  EXPECT_EQ(session.UUID_Cache(), u"p0"_s);
  EXPECT_EQ(session.Name_Cache(), u"p1"_s);
  EXPECT_EQ(session.Config_Cache(), 200u);
  EXPECT_EQ(session.ModifiedUnixTimestamp_Cache(), 1007);
}

TEST(CMAIAssistantChatTest, ListsAndReferencesAreReadUnderTheirNumbers)
{
  const TNumberedReads reads;
  TCMAIAssistantChatSession session;
  TCMAIAssistantChatMessage message;
  TCMAIAssistantChatMessageValue value;
  const TCMReadAccess sessionAccess(session);
  const TCMReadAccess messageAccess(message);
  const TCMReadAccess valueAccess(value);

  EXPECT_EQ(session.GetChatHistory(4), 305u);
  EXPECT_EQ(message.GetMessageValue(2), 103u);
  EXPECT_EQ(message.GetAttachment(), 900u);
  EXPECT_EQ(message.GetMessageType(), TCMAIAssistantChatMessageType(10));
  EXPECT_EQ(message.GetConfigProvider(), TCMAIAssistantProvider(17));
  EXPECT_EQ(message.GetUnixTimestamp(), 1004);
  EXPECT_EQ(message.GetConfigUUID(), u"p5"_s);
  EXPECT_EQ(value.GetValue(), 1u);
  EXPECT_EQ(value.GetValueMeta(), 101u);
  EXPECT_EQ(value.GetValueType(), TCMAIAssistantChatMessageValueType(12));
}

} // namespace
