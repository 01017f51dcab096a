// libbson, loaded when the engine first reads or makes a BSON document (a collection file, a
// pipeline, a shell script's values, a MongoDB connection's documents) instead of being mapped
// with the engine at start: the engine calls its functions through the table here, resolved from
// the library on first use. Only the library's declarations are compiled in.
#pragma once

#include <bson/bson.h>

#include <QString>

namespace Engine {

// The library's functions the engine calls, each as a member of the table and the function.
#define DEVERIR_BSON_FUNCTIONS(X)                                                                                      \
  X(AppendArrayBegin, bson_append_array_begin)                                                                         \
  X(AppendArrayEnd, bson_append_array_end)                                                                             \
  X(AppendBinary, bson_append_binary)                                                                                  \
  X(AppendBool, bson_append_bool)                                                                                      \
  X(AppendCode, bson_append_code)                                                                                      \
  X(AppendCodeWithScope, bson_append_code_with_scope)                                                                  \
  X(AppendDateTime, bson_append_date_time)                                                                             \
  X(AppendDecimal128, bson_append_decimal128)                                                                          \
  X(AppendDocument, bson_append_document)                                                                              \
  X(AppendDocumentBegin, bson_append_document_begin)                                                                   \
  X(AppendDocumentEnd, bson_append_document_end)                                                                       \
  X(AppendDouble, bson_append_double)                                                                                  \
  X(AppendInt32, bson_append_int32)                                                                                    \
  X(AppendInt64, bson_append_int64)                                                                                    \
  X(AppendIter, bson_append_iter)                                                                                      \
  X(AppendMaxkey, bson_append_maxkey)                                                                                  \
  X(AppendMinkey, bson_append_minkey)                                                                                  \
  X(AppendNull, bson_append_null)                                                                                      \
  X(AppendOid, bson_append_oid)                                                                                        \
  X(AppendRegex, bson_append_regex)                                                                                    \
  X(AppendRegexWLen, bson_append_regex_w_len)                                                                          \
  X(AppendSymbol, bson_append_symbol)                                                                                  \
  X(AppendTimestamp, bson_append_timestamp)                                                                            \
  X(AppendUndefined, bson_append_undefined)                                                                            \
  X(AppendUtf8, bson_append_utf8)                                                                                      \
  X(AsCanonicalExtendedJson, bson_as_canonical_extended_json)                                                          \
  X(AsRelaxedExtendedJson, bson_as_relaxed_extended_json)                                                              \
  X(CountKeys, bson_count_keys)                                                                                        \
  X(Decimal128FromString, bson_decimal128_from_string)                                                                 \
  X(Decimal128FromStringWLen, bson_decimal128_from_string_w_len)                                                       \
  X(Decimal128ToString, bson_decimal128_to_string)                                                                     \
  X(Destroy, bson_destroy)                                                                                             \
  X(Free, bson_free)                                                                                                   \
  X(GetData, bson_get_data)                                                                                            \
  X(Init, bson_init)                                                                                                   \
  X(InitFromJson, bson_init_from_json)                                                                                 \
  X(InitStatic, bson_init_static)                                                                                      \
  X(IterArray, bson_iter_array)                                                                                        \
  X(IterAsInt64, bson_iter_as_int64)                                                                                   \
  X(IterBinary, bson_iter_binary)                                                                                      \
  X(IterBool, bson_iter_bool)                                                                                          \
  X(IterCode, bson_iter_code)                                                                                          \
  X(IterDateTime, bson_iter_date_time)                                                                                 \
  X(IterDecimal128, bson_iter_decimal128)                                                                              \
  X(IterDocument, bson_iter_document)                                                                                  \
  X(IterDouble, bson_iter_double)                                                                                      \
  X(IterFind, bson_iter_find)                                                                                          \
  X(IterInit, bson_iter_init)                                                                                          \
  X(IterInitFind, bson_iter_init_find)                                                                                 \
  X(IterInt32, bson_iter_int32)                                                                                        \
  X(IterInt64, bson_iter_int64)                                                                                        \
  X(IterKey, bson_iter_key)                                                                                            \
  X(IterNext, bson_iter_next)                                                                                          \
  X(IterOid, bson_iter_oid)                                                                                            \
  X(IterRecurse, bson_iter_recurse)                                                                                    \
  X(IterRegex, bson_iter_regex)                                                                                        \
  X(IterSymbol, bson_iter_symbol)                                                                                      \
  X(IterTimestamp, bson_iter_timestamp)                                                                                \
  X(IterType, bson_iter_type)                                                                                          \
  X(IterUtf8, bson_iter_utf8)                                                                                          \
  X(JsonReaderDestroy, bson_json_reader_destroy)                                                                       \
  X(JsonReaderNew, bson_json_reader_new)                                                                               \
  X(JsonReaderRead, bson_json_reader_read)                                                                             \
  X(New, bson_new)                                                                                                     \
  X(NewFromData, bson_new_from_data)                                                                                   \
  X(NewFromJson, bson_new_from_json)                                                                                   \
  X(OidInit, bson_oid_init)                                                                                            \
  X(OidInitFromString, bson_oid_init_from_string)                                                                      \
  X(OidIsValid, bson_oid_is_valid)                                                                                     \
  X(OidToString, bson_oid_to_string)

// One pointer per entry of the list above, named by the entry's first word. The same list drives
// the loading, so a new function needs one new line there and is then both declared and resolved.
// The price is that a library lacking even one of them counts as not installed, so each added
// function narrows which libraries will do. The pointers start as null; a table handed out by
// Bson() has every one of them set.
struct TBsonFunctions {
// X(IterType, bson_iter_type) becomes a member IterType with the type of a pointer to
// bson_iter_type. The function is named only inside decltype, which is never evaluated, so the
// engine gets the exact signature without a link-time need for the library. A call with wrong
// arguments therefore fails to compile, as a direct call would.
#define DEVERIR_BSON_MEMBER(member, function) decltype(&::function) member = nullptr;
  // The members come in the order of the list. The code shown reaches them by name, so entries may
  // be added or moved as long as everything that includes this header is built again.
  DEVERIR_BSON_FUNCTIONS(DEVERIR_BSON_MEMBER)
#undef DEVERIR_BSON_MEMBER
};

// The name has no folder, so the system's loader looks for it in its usual places. The number at
// the end is the library's binary interface, which has to agree with the header the types above
// are taken from: the pointers are cast to those types and nothing checks them at run time. The
// message for a missing library shows this same name.
inline constexpr const char* BsonLibraryName = "libbson-1.0.so.0";

// Whether the library is installed with every function above, loading it; the message naming it
// when not. The ways into BSON (a collection file read, a pipeline or document read from text)
// check this first and fail with the message.
bool BsonLibraryLoaded(QString& error);
// The functions, the library loaded on the first call. Past the checks above it is there; a call
// without it ends the program naming the library, as a function missing at start would.
const TBsonFunctions& Bson();

// libbson's type tests and emptiness test (macros of its header) through the table.
inline bool BsonHolds(const bson_iter_t* iter, bson_type_t type) { return Bson().IterType(iter) == type; }
// Tells whether the iterator's current value is a 32-bit or 64-bit integer or a double. The stored
// type decides, not the content: 5 kept as an int64 is a number here, the text "5" is not, and
// neither are a bool or a date. The iterator must stand on an element.
inline bool BsonHoldsNumber(const bson_iter_t* iter)
{
  // The type is fetched once, so the three comparisons cost a single call through the table. As
  // with the other helpers here, Bson() ends the program when the library is not there, so the
  // check for it has to come earlier.
  const bson_type_t type = Bson().IterType(iter);
  // A decimal128 answers false, although it holds a number too; a caller that accepts it has to
  // ask for BSON_TYPE_DECIMAL128 with BsonHolds.
  return type == BSON_TYPE_INT32 || type == BSON_TYPE_INT64 || type == BSON_TYPE_DOUBLE;
}
// A BSON document is a four-byte length, its elements and a closing zero byte. The empty one is
// therefore five bytes, 05 00 00 00 00, and the length alone answers without a call into the
// library. Otherwise byte 4 is the first element's type, or the closing zero when no element
// follows. For {"a": 1} with an int32 the length is 4 + 1 + 2 + 4 + 1 = 12 and byte 4 is 0x10, so
// it is not empty. The document is read at once and must not be null.
inline bool BsonEmpty(const bson_t* document) { return document->len == 5 || !Bson().GetData(document)[4]; }

} // namespace Engine
