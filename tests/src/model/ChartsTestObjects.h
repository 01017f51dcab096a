// Charts workspace objects in the real stand-in's store for the tests of their wrappers: the
// engine's own charts types, and test types that mirror a few of them with information rows, so
// that the information lines can be read through the core library's object information.
#pragma once

#include "model/CMObject.h"

#include "model/EngineChartsWorkspace.h"
#include "store/EngineObjectStore.h"
#include "store/EngineObjectTypes.h"

#include "support/FacadeObjectsTest.h"

#include <gtest/gtest.h>

#include <functional>

namespace ChartsTest {

// Test types above the core library's range and the engine's own.
enum TInfoType : int32_t {
  itDataSource = 1100,
  itParameter = 1101,
  itWorkspace = 1102,
  itVirtualGroup = 1103,
  itSnippet = 1104,
  itProject = 1105,
};

inline void RegisterInfoTypes()
{
  using Engine::TPropertyKind;
  constexpr auto Text = TPropertyKind::Text;
  constexpr auto Int32 = TPropertyKind::Int32;
  constexpr auto Int64 = TPropertyKind::Int64;
  constexpr auto Bool = TPropertyKind::Bool;
  constexpr auto TextList = TPropertyKind::TextList;
  Engine::RegisterObjectType(
    itDataSource,
    {{0, {Text}}, {1, {Int64}}, {2, {Int64}}, {6, {Bool}}, {14, {TextList}}, {15, {TextList}}, {16, {Text}}}, {},
    {{"Create Time", 1, -1, 4},
     {"Modify Time", 2, -1, 4},
     {"Data Refresh Time", 24, -1, 2},
     {"Remarks", 16, -1, 2},
     {"Sample Size", 22, -1, 4}}); // never registered by the wrapper
  Engine::RegisterObjectType(
    itParameter, {{0, {Text}}, {1, {Int32}}, {2, {Int32}}, {3, {Text}}, {4, {Text}}, {5, {Int32}}, {9, {Text}}}, {},
    {{"Levels", 1, -1, 3},
     {"Data Type", 2, -1, 3},
     {"Current Value", 4, -1, 2},
     {"Allowed Values", 5, -1, 3},
     {"Remarks", 9, -1, 2}});
  // A file object: old name 0, name 1, display name 2, virtual group 3, size 4, times 5 to 7 as
  // texts, path 8, the cloud bookkeeping 9 to 20, the kind's own from 21.
  Engine::TPropertyDefs file = {
    {0, {Text}},   {1, {Text}},   {2, {Text}},   {3, {TPropertyKind::Handle}},
    {4, {Int64}},  {5, {Text}},   {6, {Text}},   {7, {Text}},
    {8, {Text}},   {9, {Bool}},   {10, {Text}},  {11, {Text}},
    {12, {Int64}}, {13, {Int64}}, {14, {Int64}}, {16, {Text}},
    {17, {Text}},  {19, {Bool}},  {20, {Int32}},
  };
  Engine::TPropertyDefs workspace = file;
  workspace.insert({{21, {Bool}}, {22, {Bool}}, {23, {Text}}, {24, {Text}}});
  Engine::RegisterObjectType(itWorkspace, workspace, {},
                             {{"Version", 23, -1, 2},
                              {"Location", 8, -1, 2},
                              {"File Size", 4, -1, 4},
                              {"Created", 5, -1, 2},
                              {"Modified", 6, -1, 2}});
  Engine::TPropertyDefs group = file;
  group.insert({{21, {Int32}}, {22, {TPropertyKind::HandleList}}});
  Engine::RegisterObjectType(itVirtualGroup, group, {},
                             {{"Created", 5, -1, 2}, {"Modified", 6, -1, 2}, {"Cloud UUID", 16, -1, 2}});
  Engine::TPropertyDefs snippet = file;
  snippet.insert({{21, {Bool}},
                  {22, {Int32}},
                  {23, {Text}},
                  {24, {Text}},
                  {25, {Text}},
                  {26, {TPropertyKind::Objects, Engine::TObjectType(itSnippet)}}});
  Engine::RegisterObjectType(itSnippet, snippet);
  Engine::TPropertyDefs project;
  for (const int32_t number : {0, 1, 3, 4, 5, 8, 22})
    project[number] = {Text};
  project.insert({{2, {Int32}}, {7, {Bool}}, {9, {Int32}}, {20, {Int64}}, {21, {Int64}}});
  Engine::RegisterObjectType(itProject, project, {}, {{"Owner", 3, -1, 2}, {"Created", 20, -1, 4}});
}

// The real stand-in with the engine's charts types and the information test types.
class TChartsModelTest : public TFacadeObjectsTest {
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(TFacadeObjectsTest::SetUp());
    Engine::RegisterChartsObjectTypes();
    RegisterInfoTypes();
  }

  // A wrapper of class T on a new object of the type, its properties written and fetched.
  template <class T>
  static void Fetch(T& wrapper, int32_t type, const std::function<void(TCMObject&)>& write)
  {
    wrapper.FCCHandle = NewObject(type);
    Write(wrapper.FCCHandle, write);
    const TCMReadAccess access(wrapper);
    wrapper.fetchProperties();
  }
};

// The lines' texts, in order.
inline QStringList Texts(const TCMInfoLines& lines)
{
  QStringList texts;
  for (const TCMInfoLine& line : lines)
    texts.append(line.Text);
  return texts;
}

} // namespace ChartsTest
