#include "cc_engine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EngineVectors, KeepItemsInOrder)
{
  const TDeverirHandle ptrs = Engine::PtrVectorCreate();
  const TDeverirHandle texts = Engine::StrVectorCreate();
  const TDeverirHandle ints = Engine::IntVectorCreate();
  std::string text = "Größe";
  for (int i = 0; i < 3; ++i) {
    Engine::PtrVectorAppend(ptrs, 100 + i);
    Engine::StrVectorAppend(texts, (text + std::to_string(i)).c_str());
    Engine::IntVectorAppend(ints, -i);
  }
  text.clear(); // the vector holds its own copies

  EXPECT_EQ(Engine::PtrVectorCount(ptrs), 3);
  EXPECT_EQ(Engine::PtrVectorItem(ptrs, 2), 102u);
  EXPECT_STREQ(Engine::StrVectorItem(texts, 1), "Größe1");
  EXPECT_EQ(Engine::IntVectorItem(ints, 2), -2);
  // An item's text stays valid while more are appended.
  const char* first = Engine::StrVectorItem(texts, 0);
  for (int i = 0; i < 1000; ++i)
    Engine::StrVectorAppend(texts, "more");
  EXPECT_STREQ(first, "Größe0");

  Engine::PtrVectorFree(ptrs);
  Engine::StrVectorFree(texts);
  Engine::IntVectorFree(ints);
}

TEST(EngineVectors, RefuseStaleForeignAndOutOfRangeHandles)
{
  const TDeverirHandle ints = Engine::IntVectorCreate();
  Engine::IntVectorAppend(ints, 7);

  // A handle of another kind is refused, and freeing through the wrong kind frees nothing.
  Engine::StrVectorAppend(ints, "x");
  EXPECT_EQ(Engine::StrVectorCount(ints), 0);
  Engine::StrVectorFree(ints);
  EXPECT_EQ(Engine::IntVectorCount(ints), 1);

  EXPECT_EQ(Engine::IntVectorItem(ints, -1), 0);
  EXPECT_EQ(Engine::IntVectorItem(ints, 1), 0);
  EXPECT_EQ(Engine::StrVectorItem(Engine::StrVectorCreate(), 0), nullptr);

  Engine::IntVectorFree(ints);
  EXPECT_EQ(Engine::IntVectorCount(ints), 0);
  Engine::IntVectorAppend(ints, 1);
  EXPECT_EQ(Engine::IntVectorCount(ints), 0);
  // Ids are never reused.
  EXPECT_NE(Engine::IntVectorCreate(), ints);
  EXPECT_EQ(Engine::PtrVectorItem(0, 0), 0u);
}

} // namespace
