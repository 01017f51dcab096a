// The property tables both sides read: each row stands in the table of the object it names, names
// the property on at least one side, and no two rows of an object share a number, but for one
// value that two accessors read as two different types (a handle, or the text naming it).
#include "PropertyNumbers.h"

#include <gtest/gtest.h>

#include <map>
#include <string_view>
#include <vector>

namespace {

// Views of the table's literals: a table of thousands of rows stays constant data instead of
// string objects built at start-up, which the sanitizer build takes very long to compile.
struct TPropertyRow {
  std::string_view Object;
  std::string_view Program;
  std::string_view Engine;
  int32_t Number;
  std::string_view Type; // the accessors' value type; empty for a row without accessors
};

struct TPropertyTable {
  std::string_view Object;
  std::string_view File;
  std::vector<TPropertyRow> Rows;
};

const std::vector<TPropertyTable>& PropertyTables()
{
  static const std::vector<TPropertyTable> tables{
#define DEVERIR_PROPERTY(object, program, engine, number) {#object, #program, #engine, number},
#define DEVERIR_PROGRAM_PROPERTY(object, program, number) {#object, #program, "", number},
#define DEVERIR_ENGINE_PROPERTY(object, engine, number) {#object, "", #engine, number},
#define DEVERIR_PROPERTY_GET(object, program, engine, number, type, getter) {#object, #program, #engine, number, #type},
#define DEVERIR_PROPERTY_GET_SET(object, program, engine, number, type, getter, setter)                                \
  {#object, #program, #engine, number, #type},
#define DEVERIR_PROGRAM_PROPERTY_GET(object, program, number, type, getter) {#object, #program, "", number, #type},
#define DEVERIR_PROGRAM_PROPERTY_GET_SET(object, program, number, type, getter, setter)                                \
  {#object, #program, "", number, #type},
#define DEVERIR_PROPERTY_LIST(object, program, engine, number, type, counter, element)                                 \
  {#object, #program, #engine, number},
#define DEVERIR_PROGRAM_PROPERTY_LIST(object, program, number, type, counter, element) {#object, #program, "", number},
#include "PropertyTables.inc"
#undef DEVERIR_PROPERTY
#undef DEVERIR_PROGRAM_PROPERTY
#undef DEVERIR_ENGINE_PROPERTY
#undef DEVERIR_PROPERTY_GET
#undef DEVERIR_PROPERTY_GET_SET
#undef DEVERIR_PROGRAM_PROPERTY_GET
#undef DEVERIR_PROGRAM_PROPERTY_GET_SET
#undef DEVERIR_PROPERTY_LIST
#undef DEVERIR_PROGRAM_PROPERTY_LIST
  };
  return tables;
}

TEST(PropertyTables, EachRowNamesItsTablesObjectAndNoNumberTwice)
{
  ASSERT_FALSE(PropertyTables().empty());
  for (const TPropertyTable& table : PropertyTables()) {
    EXPECT_FALSE(table.Rows.empty()) << table.File;
    std::map<int32_t, const TPropertyRow*> numbers;
    for (const TPropertyRow& row : table.Rows) {
      EXPECT_EQ(row.Object, table.Object) << table.File << ": " << row.Program << row.Engine;
      EXPECT_FALSE(row.Program.empty() && row.Engine.empty()) << table.File;
      const auto [first, added] = numbers.emplace(row.Number, &row);
      const bool otherReading = !added && !row.Type.empty() && !first->second->Type.empty() &&
                                row.Type != first->second->Type;
      EXPECT_TRUE(added || otherReading) << table.File << ": " << row.Number << " twice";
    }
  }
}

} // namespace
