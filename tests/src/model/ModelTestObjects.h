// Objects in the real stand-in's store and wrapper classes of their own, for the tests of the
// object model's base classes: the types are ones the program never names, so no family of the
// engine builds them and no wrapper class of the program stands for them.
#pragma once

#include "model/CMBase.h"
#include "model/CMObjectTypeTable.h"

#include "store/EngineObjectStore.h"
#include "store/EngineObjectTypes.h"

#include "support/FacadeObjectsTest.h"
#include "support/ScopedEntry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ModelTest {

// Numbers the object-type table leaves free: the engine keeps the first registration of a number
// for the whole run, so a test type on a real type's number would change that type for every
// test that follows (and the real type would change the test type).
enum TTestType : int32_t {
  ttCloud = 32,
  ttProject = 33,
  ttServer = 34,
  ttCatalog = 35,
  ttSchema = 36,
  ttTable = 37,
  ttView = 38,
  ttUnwrapped = 39, // a type with objects but no wrapper class
};

// Every test type has these properties.
enum TTestProperty : int32_t {
  tpName = 0,
  tpOldName = 1,
  tpDisplayName = 2,
  tpVirtualGroup = 3,
  tpIsCloud = 4,
  tpSyncStatus = 5,
  tpInt = 6, // the connection type of a server and everything below it
  tpUInt = 7,
  tpInt64 = 8,
  tpUInt64 = 9,
  tpDouble = 10,
  tpUInt8 = 11,
  tpText = 12,
  tpChildren = 13, // tables
  tpInts = 14,
  tpDoubles = 15,
  tpTexts = 16,
  tpHandles = 17,
  tpBool = 18,
};

inline void RegisterTestTypes()
{
  using Engine::TPropertyKind;
  const Engine::TPropertyDefs properties = {
    {tpName, {TPropertyKind::Text}},        {tpOldName, {TPropertyKind::Text}},
    {tpDisplayName, {TPropertyKind::Text}}, {tpVirtualGroup, {TPropertyKind::Handle}},
    {tpIsCloud, {TPropertyKind::Bool}},     {tpSyncStatus, {TPropertyKind::Int32}},
    {tpInt, {TPropertyKind::Int32}},        {tpUInt, {TPropertyKind::UInt32}},
    {tpInt64, {TPropertyKind::Int64}},      {tpUInt64, {TPropertyKind::UInt64}},
    {tpDouble, {TPropertyKind::Double}},    {tpUInt8, {TPropertyKind::UInt8}},
    {tpText, {TPropertyKind::Text}},        {tpChildren, {TPropertyKind::Objects, Engine::TObjectType(ttTable)}},
    {tpInts, {TPropertyKind::IntList}},     {tpDoubles, {TPropertyKind::DoubleList}},
    {tpTexts, {TPropertyKind::TextList}},   {tpHandles, {TPropertyKind::HandleList}},
    {tpBool, {TPropertyKind::Bool}},
  };
  using Engine::TAncestorKind;
  const std::pair<TTestType, TAncestorKind> kinds[] = {
    {ttCloud, TAncestorKind::Cloud},     {ttProject, TAncestorKind::Project}, {ttServer, TAncestorKind::Server},
    {ttCatalog, TAncestorKind::Catalog}, {ttSchema, TAncestorKind::Schema},   {ttTable, TAncestorKind::None},
    {ttView, TAncestorKind::None},       {ttUnwrapped, TAncestorKind::None},
  };
  for (const auto& [type, kind] : kinds) {
    Engine::TObjectTraits traits;
    traits.Kind = kind;
    if (type == ttServer)
      traits.ConnTypeProperty = tpInt;
    Engine::RegisterObjectType(type, properties, traits);
  }
}

// A named object of the test types: every property number set, and a count of the wrappers made.
class TTestWrapper : public TCMBase {
public:
  TTestWrapper()
  {
    FNamePropertyIndex = tpName;
    FOldNamePropertyIndex = tpOldName;
    FDisplayNamePropertyIndex = tpDisplayName;
    FVirtualGroupPropertyIndex = tpVirtualGroup;
    FIsCloudObjectPropertyIndex = tpIsCloud;
    FCloudSyncStatusPropertyIndex = tpSyncStatus;
    ++Made;
  }
  static inline std::atomic<int> Made = 0;
};

class TTestTable : public TTestWrapper {};
class TTestView : public TTestWrapper {};
class TTestProject : public TTestWrapper {};

// An ancestor with the image and words of the information panes; the schema adds a line of
// its own after its ancestor line.
template <TTestType Type>
class TTestAncestor : public TTestWrapper {
public:
  QString GetImagePaneStr() override { return PaneStr; }
  QString GetObjectTypeString() override { return TypeString; }
  void getResourceIconSubInfo(TCMInfoLines& AInfo) override
  {
    if (Type == ttSchema)
      AddInfoLine(AInfo, QStringLiteral("SchemaOwner"), QStringLiteral("sam"), 0);
  }
  static inline QString PaneStr;
  static inline QString TypeString;
};
using TTestCloud = TTestAncestor<ttCloud>;
using TTestServer = TTestAncestor<ttServer>;
using TTestCatalog = TTestAncestor<ttCatalog>;
using TTestSchema = TTestAncestor<ttSchema>;

inline const TCMObjectTypeRow TestRows[] = {
  {TCMObjectType(ttCloud), TCMBaseClass::Of<TTestCloud>()},
  {TCMObjectType(ttProject), TCMBaseClass::Of<TTestProject>()},
  {TCMObjectType(ttServer), TCMBaseClass::Of<TTestServer>()},
  {TCMObjectType(ttCatalog), TCMBaseClass::Of<TTestCatalog>()},
  {TCMObjectType(ttSchema), TCMBaseClass::Of<TTestSchema>()},
  {TCMObjectType(ttTable), TCMBaseClass::Of<TTestTable>()},
  {TCMObjectType(ttView), TCMBaseClass::Of<TTestView>()},
};

// The real stand-in with the test types registered and their wrapper classes in the object-type
// table while a test runs.
class TModelTest : public TFacadeObjectsTest {
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(TFacadeObjectsTest::SetUp());
    RegisterTestTypes();
    RegisterCMObjectTypeRows(TestRows);
  }
  void TearDown() override { UnregisterCMObjectTypeRows(TestRows); }
};

// Counts the calls of every entry that the typed operations reach while it lives.
class TEntryCalls {
public:
  TEntryCalls()
  {
    Count(LibCC::readBool);
    Count(LibCC::readUInt8);
    Count(LibCC::readInt);
    Count(LibCC::readUInt);
    Count(LibCC::readInt64);
    Count(LibCC::readUInt64);
    Count(LibCC::readDouble);
    Count(LibCC::readObject);
    Count(LibCC::readInterface);
    Count(LibCC::readString);
    Count(LibCC::readVariantRef);
    Count(LibCC::readListCount);
    Count(LibCC::writeBool);
    Count(LibCC::writeUInt8);
    Count(LibCC::writeInt);
    Count(LibCC::writeUInt);
    Count(LibCC::writeInt64);
    Count(LibCC::writeUInt64);
    Count(LibCC::writeDouble);
    Count(LibCC::writeObject);
    Count(LibCC::writeString);
    Count(LibCC::writeEncryptedString);
    Count(LibCC::writeVariantRef);
    Count(LibCC::insertInt);
    Count(LibCC::insertString);
    Count(LibCC::insertObject);
    Count(LibCC::insertNewObject);
    Count(LibCC::removeInt);
    Count(LibCC::removeString);
    Count(LibCC::removeObject);
    Count(LibCC::removeObjectAtIndex);
    Count(LibCC::removeStringAtIndex);
    Count(LibCC::removeIntAtIndex);
    Count(LibCC::removeDoubleAtIndex);
    Count(LibCC::removeAllInts);
    Count(LibCC::removeAllDoubles);
    Count(LibCC::removeAllStrings);
    Count(LibCC::removeAllObjects);
    Count(LibCC::reorderString);
    Count(LibCC::reorderObject);
    Calls = 0;
  }
  TEntryCalls(const TEntryCalls&) = delete;
  TEntryCalls& operator=(const TEntryCalls&) = delete;

  static inline std::atomic<int> Calls = 0;

private:
  template <class TResult, class... TArgs>
  void Count(TResult (*&slot)(TArgs...))
  {
    using TEntry = TResult (*)(TArgs...);
    FSwapped.push_back(std::make_shared<TScopedEntry<TEntry>>(slot, [](TArgs...) -> TResult {
      ++Calls;
      return TResult();
    }));
  }

  std::vector<std::shared_ptr<void>> FSwapped;
};

} // namespace ModelTest
