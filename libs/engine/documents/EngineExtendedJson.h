// Reading Extended JSON text into BSON with every form of date Extended JSON allows. libbson's
// own reader takes a relaxed {"$date": "..."} only with a "Z" or "+hhmm" offset and at most three
// fractional digits; files written by other tools carry "+00:00", "+02", lower-case "t"/"z" or
// microseconds. Such texts are read here (RFC 3339, to the millisecond) and handed to libbson in
// the canonical {"$date": {"$numberLong": "..."}} form. Any thread.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

typedef struct _bson_t bson_t;

namespace Engine::Docs {

// Milliseconds since 1970-01-01T00:00:00Z of an RFC 3339 date and time ("2024-02-29T12:00:00Z",
// "2024-02-29t12:00:00.123456+02:00", "2024-02-29T12:00+0530"); nothing when the text is none.
std::optional<int64_t> ReadDateText(std::string_view text);

// A date text of an Extended JSON text that does not read: the text and its byte offset.
struct TUnreadDate {
  std::string Text;
  size_t Offset = 0;
};

// Rewrites the relaxed dates of `json` into their canonical form; the first date that does not
// read otherwise (the text is then left as far as it was rewritten).
std::optional<TUnreadDate> CanonicalizeDates(std::string& json);

// The message for a date that does not read.
QString UnreadDateMessage(const std::string& text);

// `json` read into `bson` (bson_init_from_json) with every date form read; false and the fault
// in `error` otherwise.
[[nodiscard]] bool BsonFromExtendedJson(std::string json, bson_t* bson, QString& error);

} // namespace Engine::Docs
