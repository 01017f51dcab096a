// The program's texts and languages. Every text the program shows is a text variable below,
// holding its English wording; this build carries English only, so nothing replaces them. The
// dictionary lets the sibling libraries have their own English texts localized: it maps the
// text a library produces to the content of one text variable.
#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>

#define LOCALIZED_TEXT(name, text) extern const QString name;
#define LOCALIZED_TEXT_KEY(name, text) extern const QString name;
#define LOCALIZED_TEXT_AS(name, text, key) extern const QString name;
#include "core/Localization.inc"
#undef LOCALIZED_TEXT
#undef LOCALIZED_TEXT_KEY
#undef LOCALIZED_TEXT_AS

// A user-interface language: 1 (English) to 13.
using TLanguageID = std::uint8_t;

// The id whose code is exactly the text (letter case counts); any other text gives the build
// language.
TLanguageID LanguageCodeToId(const QString& code);
// Empty for an id outside 1 to 13.
QString LanguageIdToCode(TLanguageID id);
QString LanguageIdToNativeName(TLanguageID id);
TLanguageID BuildLanguageId();
// Empties the list and adds the languages this build carries.
void GetAvailableLanguages(QList<TLanguageID>& languages);
bool IsLanguageAvailable(TLanguageID id);

// The module's start: the dictionary is empty until RegisterLocalizedTexts fills it.
void InitializeLocalization();
// The module's end: empties the dictionary; RegisterLocalizedTexts may fill it again.
void FinalizeLocalization();
// Fills the dictionary from the text variables, in their order. Main thread, once, before any
// worker exists; a further call while the dictionary is filled changes nothing.
void RegisterLocalizedTexts();
// The dictionary's text for the key (keys compared exactly); the key itself when it has none.
// Only reads the dictionary, so any thread may call it once registration is done.
QString Translate(const QString& key);
const QHash<QString, QString>& LocalizedTexts();
