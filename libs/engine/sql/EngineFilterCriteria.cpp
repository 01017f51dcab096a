/*
 * Holds the fixed table of filter criteria and answers two questions from it: which row belongs to
 * a code, and which criteria a builder may offer. Both walk the one table that CriteriaTable
 * builds on first use, so a new row reaches lookup and choices alike. RegisterFilterCriteriaList
 * hooks the choices into the lists of choices, and its callback runs when a list is asked for.
 */
#include "sql/EngineFilterCriteria.h"

#include "store/EngineMiscLists.h"

#include "FilterChoiceLists.h"
#include "ccrecords.h"

namespace Engine {

const std::vector<TCriteriaRow>& CriteriaTable()
{
  using enum TCriteriaOperands;
  // Built once and unchanged afterwards, so pointers from FindCriteria stay valid for the life of
  // the program. The rows with ESCAPE '!' let a value hold a literal wildcard, as in "50!%", while
  // codes 13 and 14 leave % and _ working as wildcards.
  static const std::vector<TCriteriaRow> table = {
    {0, "is in the range", DynamicDate, ""},
    {1, "=", One, "%1 = ?"},
    {2, "<>", One, "%1 <> ?"},
    {3, "<", One, "%1 < ?"},
    {4, "<=", One, "%1 <= ?"},
    {5, ">", One, "%1 > ?"},
    {6, ">=", One, "%1 >= ?"},
    {7, "contains", One, "%1 LIKE ? ESCAPE '!'"},
    {8, "begins with", One, "%1 LIKE ? ESCAPE '!'"},
    {9, "does not contain", One, "%1 NOT LIKE ? ESCAPE '!'"},
    {10, "does not begin with", One, "%1 NOT LIKE ? ESCAPE '!'"},
    {11, "ends with", One, "%1 LIKE ? ESCAPE '!'"},
    {12, "does not end with", One, "%1 NOT LIKE ? ESCAPE '!'"},
    {13, "is like", One, "%1 LIKE ?"},
    {14, "is not like", One, "%1 NOT LIKE ?"},
    {15, "is null", None, "%1 IS NULL"},
    {16, "is not null", None, "%1 IS NOT NULL"},
    {17, "is empty", None, "(%1 IS NULL OR %1 = '')"},
    {18, "is not empty", None, "(%1 IS NOT NULL AND %1 <> '')"},
    {19, "is between", Two, "%1 BETWEEN ? AND ?"},
    {20, "is not between", Two, "%1 NOT BETWEEN ? AND ?"},
    {21, "is greater than and less than", Two, "(%1 > ? AND %1 < ?)"},
    {22, "is from and less than", Two, "(%1 >= ? AND %1 < ?)"},
    {23, "is greater than and up to", Two, "(%1 > ? AND %1 <= ?)"},
    {24, "is in list", List, "%1 IN (%2)"},
    {25, "is not in list", List, "%1 NOT IN (%2)"},
    {26, "is true", None, "%1 = TRUE"},
    {27, "is false", None, "%1 = FALSE"},
    {28, "is of type", TypeName, ""},
    {29, "is not of type", TypeName, ""},
    {30, "every row", None, "1 = 1", false},
    {31, "no row", None, "1 = 0", false},
    {101, "group", Group, ""},
    {102, "custom expression", Expression, ""},
  };
  return table;
}

// Scans in table order and gives null for a code that has no row, such as 50, so callers must test
// the result.
const TCriteriaRow* FindCriteria(int32_t code)
{
  for (const TCriteriaRow& row : CriteriaTable())
    if (row.Code == code)
      return &row;
  return nullptr;
}

std::vector<std::pair<QString, int64_t>> CriteriaChoices(bool withDynamicAndCustom)
{
  std::vector<std::pair<QString, int64_t>> choices;
  for (const TCriteriaRow& row : CriteriaTable()) {
    const bool special =
      row.Operands == TCriteriaOperands::DynamicDate || row.Operands == TCriteriaOperands::Expression;
    // Group and type criteria are left out whatever the flag says. Of the 34 rows, 31 are offered
    // with the flag and 29 without it, when codes 0 and 102 drop out too.
    if (row.Operands == TCriteriaOperands::Group || row.Operands == TCriteriaOperands::TypeName ||
        (special && !withDynamicAndCustom))
      continue;
    choices.emplace_back(QString::fromUtf8(row.Text), row.Code);
  }
  return choices;
}

void RegisterFilterCriteriaList()
{
  RegisterMiscList(TMiscListFamily::List, MiscFilterCriteria_General,
                   [](TDeverirHandle, const void* miscParams, bool) -> std::optional<TMiscItems> {
                     // The second flag of the parameters asks for the dynamic date-time and the
                     // custom expression criteria (the data source and chart designers).
                     const auto* params = static_cast<const STMiscFilterCriteriaParams*>(miscParams);
                     // Null parameters count as the flag being off.
                     return CriteriaChoices(params && params->flag1);
                   });
}

} // namespace Engine
