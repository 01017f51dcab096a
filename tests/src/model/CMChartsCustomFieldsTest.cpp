// Custom-field wrappers over objects of the real stand-in's store: the shared properties at each
// kind's numbers, mapping rules and sorted values in order, and a function's parameter lines.
#include "model/CMChartsCustomFields.h"

#include "model/CMBaseCreation.h"
#include "model/CMChartsObjectTypeRows.h"
#include "model/CMObjectType.h"

#include "model/EngineChartsWorkspace.h"
#include "store/EngineObjectStore.h"
#include "store/EngineObjectTypes.h"

#include "support/EngineObjectProperties.h"
#include "support/FacadeContext.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

class CMChartsCustomFieldsTest : public testing::Test {
protected:
  void SetUp() override
  {
    // A fatal failure in SetUp keeps the test body from running, so no test works on a context
    // that did not open.
    ASSERT_TRUE(FContext.IsOpen());
    // The engine's own property tables: a type keeps its first registration for the whole process.
    Engine::RegisterChartsObjectTypes();
    // The rows tie each object type to its wrapper class. Made depends on them, as it goes through
    // CreateCMBaseForHandle and names only the type.
    RegisterChartsObjectTypeRows();
  }
  void TearDown() override { UnregisterChartsObjectTypeRows(); }

  // A registered-class wrapper of a new object of the type, owned by the test.
  template <class T>
  std::unique_ptr<T> Made(TCMObjectType type)
  {
    const TDeverirHandle handle = Engine::CreateObject(Engine::TObjectType(type), FContext.Handle());
    // The first owner holds the wrapper as its base class, so it is freed if the cast below fails.
    // Ownership is released only after the cast has succeeded and passes at once to the typed
    // pointer.
    std::unique_ptr<TCMBase> wrapper(CreateCMBaseForHandle(handle));
    T* typed = dynamic_cast<T*>(wrapper.get());
    // An ASSERT cannot be used in a function that returns a value, so the failure is recorded here
    // and the caller checks the returned pointer.
    EXPECT_NE(typed, nullptr);
    if (typed == nullptr)
      return nullptr;
    wrapper.release();
    return std::unique_ptr<T>(typed);
  }

  // As a fixture member the context outlives the wrappers and access scopes that are local to a
  // test body.
  TFacadeContext FContext;
};

TEST_F(CMChartsCustomFieldsTest, SharedPropertiesSitAtEachKindsNumbers)
{
  const auto base = Made<TCMChartsDataSourceCustomBaseField>(TCMObjectType::ChartsDataSourceCustomBaseField);
  ASSERT_NE(base, nullptr);
  {
    const TCMReadWriteAccess access(*base);
    // The plain base field has no numbers for the shared properties, so the setter has nowhere to
    // write and the getters answer their defaults.
    base->SetFieldUUID(u"uuid"_s);
    EXPECT_TRUE(base->FieldUUID().isEmpty());
    EXPECT_FALSE(base->IsBroken());
  }
  EXPECT_TRUE(Properties(base->CCHandle()).empty()) << "a plain base field writes nothing";

  const auto concat = Made<TCMChartsDataSourceCustomConcatField>(TCMObjectType::ChartsDataSourceCustomConcatField);
  const auto sorted = Made<TCMChartsDataSourceCustomSortedField>(TCMObjectType::ChartsDataSourceCustomSortedField);
  ASSERT_NE(concat, nullptr);
  ASSERT_NE(sorted, nullptr);
  // Both fields are written through their common base class with identical calls. The numbers
  // differ by kind: the identifier lands at 3 for one and at 1 for the other, the broken flag at 6
  // and 7.
  for (TCMChartsDataSourceCustomBaseField* field : {static_cast<TCMChartsDataSourceCustomBaseField*>(concat.get()),
                                                    static_cast<TCMChartsDataSourceCustomBaseField*>(sorted.get())}) {
    const TCMReadWriteAccess access(*field);
    field->SetFieldUUID(u"f-1"_s);
    field->SetFieldDisplayName(u"Full name"_s);
    field->SetIsBroken(true);
    field->SetErrorMsg(u"no such field"_s);
  }
  {
    const TCMReadAccess access(*concat);
    // Reading by the bare number shows where the value was stored. A getter would agree with its
    // setter even if both used a wrong number.
    EXPECT_EQ(concat->readString(3, -1), u"f-1"_s);
    EXPECT_EQ(concat->readString(4, -1), u"Full name"_s);
    EXPECT_TRUE(concat->readBool(6, -1));
    EXPECT_EQ(concat->ErrorMsg(), u"no such field"_s);
  }
  const TCMReadAccess access(*sorted);
  EXPECT_EQ(sorted->readString(1, -1), u"f-1"_s);
  EXPECT_EQ(sorted->readString(2, -1), u"Full name"_s);
  EXPECT_TRUE(sorted->readBool(7, -1));
  EXPECT_EQ(sorted->readString(8, -1), u"no such field"_s);
}

TEST_F(CMChartsCustomFieldsTest, RulesAndValuesKeepTheOrderTheyWereAddedIn)
{
  const auto mapped = Made<TCMChartsDataSourceCustomMappedField>(TCMObjectType::ChartsDataSourceCustomMappedField);
  ASSERT_NE(mapped, nullptr);
  const TCMReadWriteAccess access(*mapped);
  // An index of -1 appends.
  mapped->addRule(-1);
  mapped->addRule(-1);
  ASSERT_EQ(mapped->RulesCount(), 2u);
  // The list holds handles, not wrappers, so the rule gets a wrapper of its own here. It is not
  // registered, which makes the test its owner.
  const std::unique_ptr<TCMBase> ruleWrapper(CreateCMBaseForHandle(mapped->GetRule(1)));
  auto* rule = dynamic_cast<TCMChartsDataSourceCustomMappedFieldRule*>(ruleWrapper.get());
  ASSERT_NE(rule, nullptr);
  {
    // The rule is an object of its own and is opened by its own scope, inside the one held on the
    // field.
    const TCMReadWriteAccess ruleAccess(*rule);
    rule->SetMappingMethod(ChartsDataSourceCustomFieldMappingMethodSet);
    for (const QString& value : {u"north"_s, u"east"_s, u"south"_s})
      rule->addSourceValue(value);
    ASSERT_EQ(rule->SourceValuesCount(), 3u);
    EXPECT_EQ(rule->GetSourceValue(0), u"north"_s);
    EXPECT_EQ(rule->GetSourceValue(1), u"east"_s);
    EXPECT_EQ(rule->GetSourceValue(2), u"south"_s);
    EXPECT_EQ(rule->MappingMethod(), ChartsDataSourceCustomFieldMappingMethodSet);
    rule->removeAllSourceValues();
    EXPECT_EQ(rule->SourceValuesCount(), 0u);
  }
  mapped->removeRuleAtIndex(0);
  EXPECT_EQ(mapped->RulesCount(), 1u);
  mapped->removeAllRules();
  EXPECT_EQ(mapped->RulesCount(), 0u);

  const auto sorted = Made<TCMChartsDataSourceCustomSortedField>(TCMObjectType::ChartsDataSourceCustomSortedField);
  const TCMReadWriteAccess sortedAccess(*sorted);
  sorted->addSortedValue(u"high"_s, -1);
  sorted->addSortedValue(u"low"_s, -1);
  // Index 1 inserts before the value that stands there: high, low becomes high, mid, low.
  sorted->addSortedValue(u"mid"_s, 1);
  ASSERT_EQ(sorted->SortedValuesCount(), 3u);
  EXPECT_EQ(sorted->GetSortedValue(0), u"high"_s);
  EXPECT_EQ(sorted->GetSortedValue(1), u"mid"_s);
  EXPECT_EQ(sorted->GetSortedValue(2), u"low"_s);
}

TEST_F(CMChartsCustomFieldsTest, AFunctionFetchMakesOneLinePerParameter)
{
  auto function = std::make_unique<TCMChartsDataSourceCustomCalculatedFieldFunction>();
  function->setCCHandle(Engine::CreateObject(
    Engine::TObjectType(TCMObjectType::ChartsDataSourceCustomCalculatedFieldFunction), FContext.Handle()));
  {
    const TCMReadWriteAccess access(*function);
    function->SetName(u"ROUND"_s);
    function->writeString(28, u"ROUND(number, digits)"_s, -1);
    function->writeString(29, u"Rounds a number."_s, -1);
    // Names at 30 and descriptions at 31 are two parallel lists joined by position. The second
    // description is empty but must still be stored, or the lists would no longer line up.
    for (const QString& key : {u"number"_s, u"digits"_s})
      function->insertString(30, key, -1);
    for (const QString& value : {u"The value."_s, QString()})
      function->insertString(31, value, -1);
    function->SetIsStarred(true);
  }
  {
    const TCMReadAccess access(*function);
    function->fetchProperties();
  }
  EXPECT_EQ(function->FName_Cache, u"ROUND"_s);
  EXPECT_EQ(function->FullName_Cache, u"ROUND(number, digits)"_s);
  // Each line is the name, a colon, two spaces and then "=" with the description; the empty
  // description of the second parameter turns into "--".
  EXPECT_EQ(function->ParameterDescriptions_Cache, QStringList({u"number:  =The value."_s, u"digits:  =--"_s}));
  EXPECT_TRUE(function->IsStarred_Cache);

  QStringList list;
  // Number 29 is a single text, so asking for it as a list is refused. Number 31 answers with the
  // finished lines, not with the stored descriptions.
  EXPECT_FALSE(function->stringListHandle(29, nullptr, list));
  ASSERT_TRUE(function->stringListHandle(31, nullptr, list));
  // The wrapper goes away before the list is read, so the list has to own its texts.
  function.reset();
  EXPECT_EQ(list.size(), 2);
  EXPECT_EQ(list.at(1), u"digits:  =--"_s);
}

} // namespace
