// A pipeline stage's builder that cannot take the stage says why, whatever refused it: an
// operator without a builder, or a builder list that cannot be written just then.
#include "query/EnginePipelineBuilders.h"
#include "store/EngineFilterSorts.h"
#include "store/EngineObjectStore.h"

#include <gtest/gtest.h>

namespace {

Engine::Docs::TDocument ScoreAbove(int32_t score)
{
  Engine::Docs::TDocument above;
  above.Fields.emplace_back("$gt", Engine::Docs::TValue::Int32(score));
  Engine::Docs::TDocument match;
  match.Fields.emplace_back("score", Engine::Docs::TValue::Doc(above));
  return match;
}

TEST(EnginePipelineBuilderRefusal, EveryRefusalOfAStageBuilderGivesItsReason)
{
  const TDeverirHandle filters = Engine::CreateFilterSortInstance(ObjectTypeNumber::Filters);
  ASSERT_NE(filters, 0u);
  QString error;
  EXPECT_TRUE(Engine::WriteStageBuilder(QStringLiteral("$match"), ScoreAbove(15), filters, error));
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();

  // This thread reads the list, so no write bracket opens on it.
  const TDeverirHandle reading = Engine::BeginAccess(filters, Engine::TAccessKind::Read);
  ASSERT_NE(reading, 0u);
  EXPECT_FALSE(Engine::WriteStageBuilder(QStringLiteral("$match"), ScoreAbove(20), filters, error));
  EXPECT_EQ(error, QStringLiteral("The builder of $match could not be written."));
  Engine::EndAccess(reading);

  error.clear();
  EXPECT_FALSE(Engine::WriteStageBuilder(QStringLiteral("$match"), ScoreAbove(20), 0, error));
  EXPECT_EQ(error, QStringLiteral("The stage $match has no builder."));
  Engine::DropFilterSortInstance(filters);
}

} // namespace
