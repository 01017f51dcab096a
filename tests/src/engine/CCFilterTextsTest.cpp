// The filter builder's text mode through the core library: filter lists written as text in each
// served connection's syntax and read back, refusals that leave the list as it was, and the
// kinds without text mode.
#include "engine/CCDeverir.h"
#include "engine/CCFilterTexts.h"
#include "model/CMObjectType.h"

#include "support/FacadeContext.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Names and types pair up by index: id goes with 2, name with 8, Order Date with 13. The space in
// the last name means a filter text can only reach that column through a quoted identifier.
const QStringList Fields = {u"id"_s, u"name"_s, u"Order Date"_s};
const QList<int32_t> FieldTypes = {2, 8, 13};

// FContext is a member, so it is open before SetUp and closes only after TearDown has freed the
// filter list. TearDown also runs when SetUp fails, and then passes a zero handle.
class CCFilterTextsTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FContext.IsOpen());
    FFilters = CCDeverir->createInstanceForLoadingExistingFilterSort(int32_t(TCMObjectType::Filters));
    ASSERT_NE(FFilters, 0u);
  }
  void TearDown() override { CCDeverir->freeFilterSortInstance(FFilters); }

  TFacadeContext FContext;
  TDeverirHandle FFilters = 0;
};

TEST_F(CCFilterTextsTest, TextsReadIntoTheListAndWriteBackInEachKindsSyntax)
{
  // Each text is already in the exact form the writer produces, down to spacing, quoting and
  // doubled quotes, because the check compares whole strings. A new case has to be written the
  // same way.
  const struct {
    TCCConnType Kind;
    const char* Text;
  } cases[] = {
    {ccSQLITE, R"("id" > 1 OR NOT "name" LIKE '%x')"},
    {ccPGSQL, R"("name" IN ('Lyon', 'Paris, TX') AND "Order Date" BETWEEN '2024-01-01' AND '2024-12-31')"},
    {ccMYSQL, R"(`name` = 'back\\slash' AND `id` IS NOT NULL)"},
    {ccMARIADB, R"((`id` = 1 OR `id` = 2) AND `name` <> 'O''Hare')"},
  };
  // The cases share one list, so each read has to replace the earlier conditions. If it appended,
  // the second case would write back the SQLite condition too.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    QString error;
    ASSERT_TRUE(CreateFiltersFromScript(FFilters, c.Kind, QString::fromUtf8(c.Text), Fields, FieldTypes, error))
      << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(ObtainFiltersScript(FFilters, c.Kind, error), QString::fromUtf8(c.Text));
  }
  QString error;
  // The list still holds the MariaDB conditions here, so a blank text has to succeed and also
  // clear them.
  EXPECT_TRUE(CreateFiltersFromScript(FFilters, ccSQLITE, u" "_s, Fields, FieldTypes, error));
  EXPECT_EQ(ObtainFiltersScript(FFilters, ccSQLITE, error), u""_s) << "an empty text is no condition";
}

TEST_F(CCFilterTextsTest, RefusedTextsAndKindsLeaveTheListAsItWas)
{
  QString error;
  const QString kept = uR"("id" = 7)"_s;
  ASSERT_TRUE(CreateFiltersFromScript(FFilters, ccSQLITE, kept, Fields, FieldTypes, error));
  // Positions in the messages count from 1: in the first text the quoted id takes 1 to 4 and the
  // semicolon stands at 9.
  const struct {
    TCCConnType Kind;
    QString Text;
    QStringList Fields;
    const char* Error;
  } cases[] = {
    {ccSQLITE, uR"("id" = 1; DROP TABLE t)"_s, Fields, "\";\" is not understood at position 9."},
    {ccSQLITE, uR"("name" = 1)"_s, {u"id"_s}, "There is no column \"name\" at position 1."},
    {ccMONGODB, uR"("id" = 1)"_s, Fields, "Filters as text are not available for this connection kind."},
    {ccORA, uR"("id" = 1)"_s, Fields, "Filters as text are not available for this connection kind."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Error);
    // The message is compared before the list is read back, because both calls share the error
    // variable. The read-back uses SQLite whatever the refused kind was, since that is the syntax
    // of the kept text.
    EXPECT_FALSE(CreateFiltersFromScript(FFilters, c.Kind, c.Text, c.Fields, FieldTypes, error));
    EXPECT_EQ(error, QString::fromUtf8(c.Error));
    EXPECT_EQ(ObtainFiltersScript(FFilters, ccSQLITE, error), kept);
  }
  EXPECT_FALSE(ObtainFiltersScript(FFilters, ccMONGODB, error));
  EXPECT_FALSE(error.isEmpty());

  // The fixture frees only FFilters, so this second handle is freed by hand. The checks in between
  // are EXPECTs, which let the test run on to that line.
  const TDeverirHandle sorts = CCDeverir->createInstanceForLoadingExistingFilterSort(int32_t(TCMObjectType::Sorts));
  EXPECT_FALSE(CreateFiltersFromScript(sorts, ccSQLITE, kept, Fields, FieldTypes, error));
  EXPECT_EQ(error, u"The object is not a filter list."_s);
  EXPECT_FALSE(ObtainFiltersScript(sorts, ccSQLITE, error));
  CCDeverir->freeFilterSortInstance(sorts);
}

} // namespace
