/*
 * Parses a strict subset of JSON straight into a TDocument in one forward pass, with a cursor that
 * is checked against the end before each read. Document opens the outermost object, then Fields,
 * Items and Value call each other for nested content, while String, Number and Typed read the
 * leaves. Each step returns false as soon as the text leaves the subset, and that result passes up
 * unchanged, with no message and no backtracking. False therefore means declined, which is not the
 * same as invalid JSON.
 */
#include "documents/EnginePlainJson.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace Engine::Docs {
namespace {

// Deeper documents go to libbson, which has its own bound and message.
constexpr int MaxDepth = 64;
// Integers of up to 18 digits fit a 64-bit integer whatever their digits; longer ones go to libbson.
constexpr size_t MaxIntegerDigits = 18;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Takes either letter case; -1 lies outside 0 to 15, so callers test for a negative result.
int HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// Expects a code point up to U+10FFFF that is no surrogate, which Unicode ensures before calling.
// Shifts bind tighter than |, so U+20AC gives 0xE0 | 0x2, 0x80 | 0x02 and 0x80 | 0x2C, the bytes
// E2 82 AC.
void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += char(code);
  } else if (code < 0x800) {
    out += char(0xC0 | code >> 6);
    out += char(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += char(0xE0 | code >> 12);
    out += char(0x80 | (code >> 6 & 0x3F));
    out += char(0x80 | (code & 0x3F));
  } else {
    out += char(0xF0 | code >> 18);
    out += char(0x80 | (code >> 12 & 0x3F));
    out += char(0x80 | (code >> 6 & 0x3F));
    out += char(0x80 | (code & 0x3F));
  }
}

// The length of the well-formed UTF-8 sequence at `p` (no overlong forms, no surrogates, at most
// U+10FFFF); 0 when it is not one.
size_t Utf8Length(const unsigned char* p, const unsigned char* end) {
  // The bound is tested before the byte is read, so a sequence cut off by the end of the text
  // counts as malformed.
  const auto continuation = [&](size_t i) { return p + i < end && (p[i] & 0xC0) == 0x80; };
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
  if (p[0] >= 0xC2 && p[0] <= 0xDF)
    return continuation(1) ? 2 : 0;
  if (p[0] >= 0xE0 && p[0] <= 0xEF) {
    if (!continuation(1) || !continuation(2))
      return 0;
    // After 0xE0 a second byte below 0xA0 would encode something under U+0800, an overlong form;
    // after 0xED one from 0xA0 up would encode a surrogate. Reading p[1] relies on the
    // continuation check above.
    if ((p[0] == 0xE0 && p[1] < 0xA0) || (p[0] == 0xED && p[1] >= 0xA0))
      return 0;
    return 3;
  }
  if (p[0] >= 0xF0 && p[0] <= 0xF4) {
    if (!continuation(1) || !continuation(2) || !continuation(3))
      return 0;
    // The same idea at the four-byte edges: 0xF0 with a second byte below 0x90 is overlong, and
    // 0xF4 with 0x90 or more passes U+10FFFF.
    if ((p[0] == 0xF0 && p[1] < 0x90) || (p[0] == 0xF4 && p[1] >= 0x90))
      return 0;
    return 4;
  }
  return 0;
}

// Optional minus, then digits without a leading zero; "-0" is left to libbson, which keeps its sign.
std::optional<int64_t> IntegerText(std::string_view text, size_t maxDigits) {
  const bool negative = !text.empty() && text.front() == '-';
  const std::string_view digits = text.substr(negative ? 1 : 0);
  // maxDigits counts digits without the sign. A lone "-" leaves no digits and is declined, as are
  // "007" and "-0", while a plain "0" passes.
  if (digits.empty() || digits.size() > maxDigits || (digits.front() == '0' && (digits.size() > 1 || negative)))
    return std::nullopt;
  int64_t value = 0;
  for (const char c : digits) {
    if (!IsDigit(c))
      return std::nullopt;
    // Cannot overflow as long as maxDigits is at most 18, since the largest value is then
    // 999999999999999999.
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

class TReader {
public:
  // Keeps only pointers into the text, so the text must outlive the reader. It need not end in a
  // NUL.
  explicit TReader(std::string_view text) : FAt(text.data()), FEnd(text.data() + text.size()) {}

  bool Document(TDocument& doc) {
    SkipSpace();
    if (!Take('{') || !Fields(doc, 1))
      return false;
    SkipSpace();
    // Anything but white space after the closing brace makes the whole text declined.
    return FAt == FEnd;
  }

private:
  void SkipSpace() {
    while (FAt < FEnd && (*FAt == ' ' || *FAt == '\n' || *FAt == '\r' || *FAt == '\t'))
      ++FAt;
  }

  bool Take(char c) {
    SkipSpace();
    if (FAt == FEnd || *FAt != c)
      return false;
    ++FAt;
    return true;
  }

  bool Peek(char c) {
    SkipSpace();
    return FAt < FEnd && *FAt == c;
  }

  // The fields after the opening brace, up to and with the closing one. A "$" name stands for an
  // Extended JSON form; the ones read here are taken as values, not as documents (Value).
  bool Fields(TDocument& doc, int depth) {
    if (Take('}'))
      return true;
    // A comma must be followed by another field, so a trailing comma fails in String. Repeated
    // names are not merged: each is appended in the order read.
    do {
      std::string key;
      if (!String(key) || key.starts_with('$') || !Take(':'))
        return false;
      TValue value;
      if (!Value(value, depth))
        return false;
      doc.Fields.emplace_back(std::move(key), std::move(value));
    } while (Take(','));
    return Take('}');
  }

  bool Items(TArray& items, int depth) {
    if (Take(']'))
      return true;
    do {
      TValue value;
      if (!Value(value, depth))
        return false;
      items.push_back(std::move(value));
    } while (Take(','));
    return Take(']');
  }

  bool Value(TValue& value, int depth) {
    SkipSpace();
    if (FAt == FEnd)
      return false;
    switch (*FAt) {
    case '{': {
      // The outermost document is depth 1, so 64 nested levels are read and a 65th is declined.
      // This bounds the recursion, whatever the input.
      if (depth >= MaxDepth)
        return false;
      ++FAt;
      // Peek has already skipped white space, so FAt is on the quote and FAt[1] is the first raw
      // character of the name. A "$" written as an escape misses this test and is then declined in
      // Fields.
      if (Peek('"') && FAt + 1 < FEnd && FAt[1] == '$')
        return Typed(value);
      TDocument doc;
      if (!Fields(doc, depth + 1))
        return false;
      value = TValue::Doc(std::move(doc));
      return true;
    }
    case '[': {
      if (depth >= MaxDepth)
        return false;
      ++FAt;
      TArray items;
      if (!Items(items, depth + 1))
        return false;
      value = TValue::Array(std::move(items));
      return true;
    }
    case '"': {
      std::string text;
      if (!String(text))
        return false;
      value = TValue::String(std::move(text));
      return true;
    }
    case 't': return Word("true", TValue::Bool(true), value);
    case 'f': return Word("false", TValue::Bool(false), value);
    case 'n': return Word("null", TValue::Null(), value);
    default: return Number(value);
    }
  }

  bool Word(std::string_view word, TValue given, TValue& value) {
    // What follows the word is not looked at here: "truex" passes, then fails when the caller
    // finds neither a comma nor a closing bracket.
    if (size_t(FEnd - FAt) < word.size() || std::string_view(FAt, word.size()) != word)
      return false;
    FAt += word.size();
    value = std::move(given);
    return true;
  }

  // An Extended JSON form after its opening brace: one "$" field and the closing brace.
  bool Typed(TValue& value) {
    std::string key;
    std::string text;
    if (!String(key) || !Take(':'))
      return false;
    if (key == "$date") {
      std::optional<int64_t> msecs;
      // The same buffer holds the inner name and then the digits, so the name must be compared
      // before the second String call replaces it. The Take at the end closes the inner object;
      // the outer one is closed at the end of Typed.
      if (!Take('{') || !String(text) || text != "$numberLong" || !Take(':') || !String(text) ||
          !(msecs = IntegerText(text, MaxIntegerDigits)) || !Take('}'))
        return false;
      value = TValue::DateTime(*msecs);
    } else if (key == "$numberLong") {
      const std::optional<int64_t> number = String(text) ? IntegerText(text, MaxIntegerDigits) : std::nullopt;
      if (!number)
        return false;
      value = TValue::Int64(*number);
    } else if (key == "$numberInt") {
      // Ten digits are enough for any 32-bit value but also admit 9999999999, hence the range
      // check on the 64-bit result before narrowing.
      const std::optional<int64_t> number = String(text) ? IntegerText(text, 10) : std::nullopt;
      if (!number || *number < std::numeric_limits<int32_t>::min() || *number > std::numeric_limits<int32_t>::max())
        return false;
      value = TValue::Int32(int32_t(*number));
    } else if (key == "$oid") {
      if (!String(text) || text.size() != 24)
        return false;
      std::string bytes(12, '\0');
      for (size_t i = 0; i < 12; ++i) {
        const int high = HexDigit(text[2 * i]);
        const int low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0)
          return false;
        // Two hex digits make one byte, high half first: "5f" gives 5 << 4 | 15, which is 0x5F.
        bytes[i] = char(high << 4 | low);
      }
      value = TValue::Raw(TBsonType::ObjectId, std::move(bytes));
    } else {
      return false;
    }
    return Take('}');
  }

  // A text in double quotes into `out`, which it replaces.
  bool String(std::string& out) {
    if (!Take('"'))
      return false;
    out.clear();
    while (FAt < FEnd) {
      const auto c = static_cast<unsigned char>(*FAt);
      if (c == '"') {
        ++FAt;
        return true;
      }
      // Raw control characters, line breaks included, are not allowed inside a JSON string; they
      // must come as escapes.
      if (c < 0x20)
        return false;
      if (c == '\\') {
        if (!Escape(out))
          return false;
      } else if (c < 0x80) {
        out += char(c);
        ++FAt;
      } else {
        // Bytes outside ASCII are copied only as whole, checked sequences, so the text built here
        // is valid UTF-8.
        const size_t length = Utf8Length(reinterpret_cast<const unsigned char*>(FAt),
                                         reinterpret_cast<const unsigned char*>(FEnd));
        if (length == 0)
          return false;
        out.append(FAt, length);
        FAt += length;
      }
    }
    return false;
  }

  bool Escape(std::string& out) {
    // FAt is on the backslash, and the character after it must exist before it is read.
    if (FEnd - FAt < 2)
      return false;
    const char c = FAt[1];
    FAt += 2;
    switch (c) {
    case '"': out += '"'; return true;
    case '\\': out += '\\'; return true;
    case '/': out += '/'; return true;
    case 'b': out += '\b'; return true;
    case 'f': out += '\f'; return true;
    case 'n': out += '\n'; return true;
    case 'r': out += '\r'; return true;
    case 't': out += '\t'; return true;
    case 'u': return Unicode(out);
    default: return false;
    }
  }

  // Moves the cursor only when all four digits are valid.
  bool Hex4(uint32_t& code) {
    if (FEnd - FAt < 4)
      return false;
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = HexDigit(FAt[i]);
      if (digit < 0)
        return false;
      code = code << 4 | uint32_t(digit);
    }
    FAt += 4;
    return true;
  }

  // After "\u": a code point, or a surrogate pair as one; NUL and lone surrogates are declined.
  bool Unicode(std::string& out) {
    uint32_t code = 0;
    if (!Hex4(code) || code == 0 || (code >= 0xDC00 && code <= 0xDFFF))
      return false;
    if (code >= 0xD800 && code <= 0xDBFF) {
      uint32_t low = 0;
      if (FEnd - FAt < 2 || FAt[0] != '\\' || FAt[1] != 'u')
        return false;
      FAt += 2;
      if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF)
        return false;
      // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200, which is
      // U+1F600.
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    AppendUtf8(out, code);
    return true;
  }

  // JSON's number grammar; integers as 32-bit where they fit, else 64-bit, the rest as doubles.
  bool Number(TValue& value) {
    // The grammar is checked by hand first because std::from_chars is looser: it would also take
    // "inf", "nan" or "1.".
    const char* start = FAt;
    if (FAt < FEnd && *FAt == '-')
      ++FAt;
    const char* digits = FAt;
    while (FAt < FEnd && IsDigit(*FAt))
      ++FAt;
    if (FAt == digits)
      return false;
    bool integral = true;
    if (FAt < FEnd && *FAt == '.') {
      integral = false;
      const char* fraction = ++FAt;
      while (FAt < FEnd && IsDigit(*FAt))
        ++FAt;
      if (FAt == fraction)
        return false;
    }
    if (FAt < FEnd && (*FAt == 'e' || *FAt == 'E')) {
      integral = false;
      ++FAt;
      if (FAt < FEnd && (*FAt == '+' || *FAt == '-'))
        ++FAt;
      const char* exponent = FAt;
      while (FAt < FEnd && IsDigit(*FAt))
        ++FAt;
      if (FAt == exponent)
        return false;
    }
    const std::string_view text(start, size_t(FAt - start));
    if (integral) {
      // Leading zeros, "-0" and integers of more than 18 digits are declined here rather than
      // rounded to a double.
      const std::optional<int64_t> number = IntegerText(text, MaxIntegerDigits);
      if (!number)
        return false;
      const bool small = *number >= std::numeric_limits<int32_t>::min() && *number <= std::numeric_limits<int32_t>::max();
      value = small ? TValue::Int32(int32_t(*number)) : TValue::Int64(*number);
      return true;
    }
    // Integers had their leading zeros checked in IntegerText; this does it for the rest. "00.5"
    // is declined, while "0.5" passes because a point follows the zero.
    if (digits + 1 < FAt && digits[0] == '0' && IsDigit(digits[1]))
      return false;
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // A number out of a double's range, such as 1e400, sets error and is declined instead of
    // becoming infinity.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(number))
      return false;
    value = TValue::Double(number);
    return true;
  }

  const char* FAt;
  const char* FEnd;
};

} // namespace

bool ReadPlainJsonDocument(std::string_view text, TDocument& doc) {
  // Clears whatever the caller had in doc. After a false result doc may still hold the fields read
  // before the failure, so it should be used only on true.
  doc = TDocument();
  return TReader(text).Document(doc);
}

} // namespace Engine::Docs
