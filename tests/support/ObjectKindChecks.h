// Checks that the handles of a database tree land in the group that lists them and in their older
// object kind: the engine numbers its objects as the program's object types do.
#pragma once

#include "model/CMDbObjects.h"
#include "model/GroupObjectLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

struct TObjectKindCase {
  std::string What;
  TDeverirHandle Handle;
  TGroupName Group;
  TObjectType Kind;
};

// The table and its first field, check, index and foreign key, those it has.
inline void AppendTableKindCases(TCMTable& table, std::vector<TObjectKindCase>& cases)
{
  const TCMReadAccess access(table);
  cases.push_back({"table", table.CCHandle(), gnTable, otTable});
  if (table.getFieldsCount() > 0)
    cases.push_back({"field", table.getFieldAtIndex(0), gnTable, otTableField});
  if (table.getChecksCount() > 0)
    cases.push_back({"check", table.getCheckAtIndex(0), gnTable, otCheck});
  if (table.getIndexesCount() > 0)
    cases.push_back({"index", table.getIndexAtIndex(0), gnIndex, otIndex});
  if (table.getForeignKeysCount() > 0)
    cases.push_back({"foreign key", table.getForeignKeyAtIndex(0), gnTable, otForeignKey});
}

// Every case lands where it should, and each of the named kinds of object was met.
inline void ExpectObjectKinds(const std::vector<TObjectKindCase>& cases, const std::vector<std::string>& met)
{
  for (const std::string& what : met)
    EXPECT_TRUE(std::any_of(cases.begin(), cases.end(), [&](const TObjectKindCase& c) { return c.What == what; }))
      << "no " << what << " in the tree";
  for (const TObjectKindCase& c : cases) {
    ASSERT_NE(c.Handle, 0u) << c.What;
    EXPECT_EQ(ObjectTypeToGroupName(GetObjectTypeOfHandle(c.Handle)), c.Group) << c.What;
    EXPECT_EQ(GetObjectKindOfHandle(c.Handle), c.Kind) << c.What;
  }
}
