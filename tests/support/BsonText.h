// A BSON document as canonical Extended JSON text, for comparing documents with their exact
// types ({"$numberLong": "5"} is not {"$numberInt": "5"}).
#pragma once

#include "documents/EngineBson.h"

#include <string>

inline std::string CanonicalJson(const bson_t* document)
{
  char* json = document ? Engine::Bson().AsCanonicalExtendedJson(document, nullptr) : nullptr;
  std::string text = json ? json : "<not BSON>";
  Engine::Bson().Free(json);
  return text;
}
