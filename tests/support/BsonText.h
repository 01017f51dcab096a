// A BSON document as canonical Extended JSON text, for comparing documents with their exact
// types ({"$numberLong": "5"} is not {"$numberInt": "5"}).
#pragma once

#include <bson/bson.h>

#include <string>

inline std::string CanonicalJson(const bson_t* document)
{
  char* json = document ? bson_as_canonical_extended_json(document, nullptr) : nullptr;
  std::string text = json ? json : "<not BSON>";
  bson_free(json);
  return text;
}
