// The cloud account types in the real stand-in's store, for tests that make cloud accounts. The
// engine keeps the first definitions of a type for the whole process, so every test that makes
// accounts registers these same ones.
#pragma once

#include "model/CMObjectType.h"

#include "store/EngineObjectTypes.h"

inline void RegisterCloudAccountTypes()
{
  using enum Engine::TPropertyKind;
  Engine::TPropertyDefs cloud;
  for (const int32_t number : {0, 2, 4, 11, 18, 21})
    cloud[number] = {Text};
  for (const int32_t number : {9, 10, 13, 14, 16, 17, 19})
    cloud[number] = {Int64};
  for (const int32_t number : {6, 7, 12, 15})
    cloud[number] = {Bool};
  cloud.insert({{5, {UInt32}}, {20, {HandleList}}, {22, {Handle}}});
  Engine::RegisterObjectType(int32_t(TCMObjectType::PublicCloud), cloud);
  Engine::RegisterObjectType(int32_t(TCMObjectType::PrivateCloud), cloud);
}
