/*
 * Defines the program's text variables, the dictionary from library texts to those variables, and
 * the table of languages. Localization.inc is expanded twice with different macros, once into
 * variables and once into dictionary rows, so a single entry feeds both. RegisterLocalizedTexts
 * copies the rows into the hash that Translate reads. The hash has no lock, so filling and
 * emptying it must not overlap with lookups.
 */
#include "core/Localization.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

// All three kinds define a variable here; the key of the third matters only for the rows below.
#define LOCALIZED_TEXT(name, text) const QString name = QStringLiteral(text);
#define LOCALIZED_TEXT_KEY(name, text) const QString name = QStringLiteral(text);
#define LOCALIZED_TEXT_AS(name, text, key) const QString name = QStringLiteral(text);
#include "core/Localization.inc"
#undef LOCALIZED_TEXT
#undef LOCALIZED_TEXT_KEY
#undef LOCALIZED_TEXT_AS

namespace {

struct TDictionaryRow {
  // The address is a compile-time constant while the text is not, so the table can be constexpr
  // and the content is fetched at registration.
  const QString* Variable;
  std::u16string_view Key;
};

// The variables a library may ask for, in the order of the variables.
constexpr TDictionaryRow DictionaryRows[] = {
#define LOCALIZED_TEXT(name, text)
#define LOCALIZED_TEXT_KEY(name, text) {&name, u"" text},
#define LOCALIZED_TEXT_AS(name, text, key) {&name, u"" key},
#include "core/Localization.inc"
#undef LOCALIZED_TEXT
#undef LOCALIZED_TEXT_KEY
#undef LOCALIZED_TEXT_AS
};

// Sorting puts equal keys side by side, where adjacent_find sees them. Without this compile-time
// check a repeated key would silently replace the earlier row's text in the hash.
constexpr bool DictionaryKeysAreUnique()
{
  std::array<std::u16string_view, std::size(DictionaryRows)> keys;
  std::transform(std::begin(DictionaryRows), std::end(DictionaryRows), keys.begin(),
                 [](const TDictionaryRow& row) { return row.Key; });
  std::sort(keys.begin(), keys.end());
  return std::adjacent_find(keys.begin(), keys.end()) == keys.end();
}
static_assert(DictionaryKeysAreUnique(), "two texts of Localization.inc have the same dictionary key");

QHash<QString, QString> Dictionary;

struct TLanguage {
  QStringView Code;
  QStringView NativeName;
};

// Indexed by language id - 1.
constexpr TLanguage Languages[] = {
  {u"EN", u"English"}, {u"CT", u"繁體中文"},  {u"CS", u"简体中文"}, {u"JP", u"日本語"},    {u"KR", u"한국어"},
  {u"DE", u"Deutsch"}, {u"FR", u"Français"},  {u"ES", u"Español"},  {u"PT", u"Português"}, {u"PL", u"Polski"},
  {u"RU", u"Русский"}, {u"ID", u"Indonesia"}, {u"TH", u"Thai"},
};

const TLanguage* FindLanguage(TLanguageID id)
{
  // Id 0 and ids above the table's size give null, which callers turn into an empty text; id 13 is
  // the entry at index 12.
  return id >= 1 && id <= std::ssize(Languages) ? &Languages[id - 1] : nullptr;
}

} // namespace

TLanguageID LanguageCodeToId(const QString& code)
{
  // "CS" stands at index 2 and gives id 3. Reordering the table would therefore change the ids.
  for (std::size_t index = 0; index < std::size(Languages); ++index)
    if (Languages[index].Code == code)
      return static_cast<TLanguageID>(index + 1);
  return BuildLanguageId();
}

QString LanguageIdToCode(TLanguageID id)
{
  const TLanguage* language = FindLanguage(id);
  return language ? language->Code.toString() : QString();
}

QString LanguageIdToNativeName(TLanguageID id)
{
  const TLanguage* language = FindLanguage(id);
  return language ? language->NativeName.toString() : QString();
}

TLanguageID BuildLanguageId() { return 1; }

void GetAvailableLanguages(QList<TLanguageID>& languages) { languages = {BuildLanguageId()}; }

bool IsLanguageAvailable(TLanguageID id)
{
  QList<TLanguageID> languages;
  GetAvailableLanguages(languages);
  return languages.contains(id);
}

void InitializeLocalization() { Dictionary.clear(); }

void FinalizeLocalization() { Dictionary = {}; }

void RegisterLocalizedTexts()
{
  // A filled dictionary is left alone, so references handed out by LocalizedTexts see no change
  // from a repeated call.
  if (!Dictionary.isEmpty())
    return;
  Dictionary.reserve(std::size(DictionaryRows));
  for (const TDictionaryRow& row : DictionaryRows)
    Dictionary.insert(QString::fromUtf16(row.Key.data(), row.Key.size()), *row.Variable);
}

// The key doubles as the default value, so a text without a row comes back unchanged.
QString Translate(const QString& key) { return Dictionary.value(key, key); }

const QHash<QString, QString>& LocalizedTexts() { return Dictionary; }
