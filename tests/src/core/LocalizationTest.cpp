// The language tables and the dictionary through which the sibling libraries have their texts
// localized.
#include "forms/WDialogs.h"
#include "core/Localization.h"

#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;

namespace {

// Checks the mapping between language ids, codes and native names, the list of available
// languages, and the dictionary behind Translate. That dictionary is shared by the whole process:
// RegisterLocalizedTexts fills it and FinalizeLocalization empties it, while Translate hands back
// the key itself when it finds no entry. Tests that need entries therefore register first, and the
// one that needs an empty dictionary clears it itself.
struct TLanguageCase {
  TLanguageID Id;
  QString Code;
  QString NativeName;
};

class LanguageTable : public testing::TestWithParam<TLanguageCase> {};

TEST_P(LanguageTable, CodeAndNativeNameOfEveryId)
{
  const TLanguageCase& c = GetParam();
  EXPECT_EQ(LanguageIdToCode(c.Id), c.Code);
  EXPECT_EQ(LanguageIdToNativeName(c.Id), c.NativeName);
  // The way back is checked only for ids that have a code. An empty code maps to the build
  // language, id 1, and so could not lead back to 0, 14 or 255.
  if (!c.Code.isEmpty()) {
    EXPECT_EQ(LanguageCodeToId(c.Code), c.Id);
  }
}

// Ids 1 to 13 are languages. 0 and 14 lie just outside that range and give empty texts instead of
// an error.
INSTANTIATE_TEST_SUITE_P(
  Languages, LanguageTable,
  testing::Values(TLanguageCase{1, u"EN"_s, u"English"_s}, TLanguageCase{2, u"CT"_s, u"繁體中文"_s},
                  TLanguageCase{3, u"CS"_s, u"简体中文"_s}, TLanguageCase{4, u"JP"_s, u"日本語"_s},
                  TLanguageCase{5, u"KR"_s, u"한국어"_s}, TLanguageCase{6, u"DE"_s, u"Deutsch"_s},
                  TLanguageCase{7, u"FR"_s, u"Français"_s}, TLanguageCase{8, u"ES"_s, u"Español"_s},
                  TLanguageCase{9, u"PT"_s, u"Português"_s}, TLanguageCase{10, u"PL"_s, u"Polski"_s},
                  TLanguageCase{11, u"RU"_s, u"Русский"_s}, TLanguageCase{12, u"ID"_s, u"Indonesia"_s},
                  TLanguageCase{13, u"TH"_s, u"Thai"_s}, TLanguageCase{0, QString(), QString()},
                  TLanguageCase{14, QString(), QString()}, TLanguageCase{255, QString(), QString()}),
  [](const auto& info) { return "Id" + std::to_string(info.param.Id); });

TEST(Localization, UnknownCodesGiveTheBuildLanguage)
{
  EXPECT_EQ(BuildLanguageId(), 1);
  // Codes are matched exactly, with letter case and blanks counting: es gives 1, not the 8 that ES
  // stands for.
  for (const QString& code : {u"es"_s, u"En"_s, u"EN "_s, QString(), u"XX"_s})
    EXPECT_EQ(LanguageCodeToId(code), BuildLanguageId()) << code.toStdString();
}

TEST(Localization, OnlyEnglishIsAvailable)
{
  // Filled beforehand to show that the call replaces the contents and does not append to them.
  QList<TLanguageID> languages = {6, 7};
  GetAvailableLanguages(languages);
  EXPECT_EQ(languages, QList<TLanguageID>{1});
  EXPECT_TRUE(IsLanguageAvailable(1));
  // 2, 6 and 13 are known to the language table and still not available; 0 and 14 are not
  // languages at all.
  for (const TLanguageID id : {0, 2, 6, 13, 14})
    EXPECT_FALSE(IsLanguageAvailable(id)) << int(id);
}

struct TTranslateCase {
  std::string Name;
  QString Key;
  QString Expected;
};

class Translation : public testing::TestWithParam<TTranslateCase> {
protected:
  // Runs before every row, so each can be run alone. Registering again leaves the dictionary as it
  // was.
  void SetUp() override { RegisterLocalizedTexts(); }
};

TEST_P(Translation, LooksTheKeyUpExactly) { EXPECT_EQ(Translate(GetParam().Key), GetParam().Expected); }

// Several rs keys share one wording, such as rsTimeLast and rsLastOrdinal, which both give Last,
// so the key and not the English word tells them apart. In the keys with line breaks, \\n is a
// backslash and the letter n, while the result has a real carriage return and line feed. A key
// with real line breaks is not found and comes back unchanged. The key "Failed to parse sql: "
// needs its trailing blank, which its text lacks.
INSTANTIATE_TEST_SUITE_P(
  Keys, Translation,
  testing::Values(TTranslateCase{"OwnWording", u"Don't Save"_s, u"Don't Save"_s},
                  TTranslateCase{"OtherLetterCase", u"don't save"_s, u"don't save"_s},
                  TTranslateCase{"Unknown", u"abort"_s, u"abort"_s}, TTranslateCase{"Empty", QString(), QString()},
                  TTranslateCase{"TimeLast", u"rsTimeLast"_s, u"Last"_s},
                  TTranslateCase{"LastOrdinal", u"rsLastOrdinal"_s, u"Last"_s},
                  TTranslateCase{"TimeNext", u"rsTimeNext"_s, u"Next"_s},
                  TTranslateCase{"Next", u"rsNext"_s, u"Next"_s},
                  TTranslateCase{"FirstOrdinal", u"rsFirstOrdinal"_s, u"First"_s},
                  TTranslateCase{"SecondUnit", u"rsSecondUnit"_s, u"Second"_s},
                  TTranslateCase{"VerbGroup", u"rsVerbGroup"_s, u"Group"_s},
                  TTranslateCase{"DataGenName", u"rsDataGenName"_s, u"Name"_s},
                  TTranslateCase{"DataGenExtensions", u"rsDataGenExtensions"_s, u"Extensions"_s},
                  TTranslateCase{"DataGenRegion", u"rsDataGenRegion"_s, u"Region"_s},
                  TTranslateCase{"DataGenSize", u"rsDataGenSize"_s, u"Size"_s},
                  TTranslateCase{"DataGenTitle", u"rsDataGenTitle"_s, u"Title"_s},
                  TTranslateCase{"WordsOfSpecialKeysAreNoKeys", u"Last"_s, u"Last"_s},
                  TTranslateCase{"EscapedLineBreaks", u"Error: Fail to change attached schemas\\nReason: %s"_s,
                                 u"Error: Fail to change attached schemas\r\nReason: %s"_s},
                  TTranslateCase{"EscapedLineBreaksInFormatHelp",
                                 u"Format:\\n %Y Year, %m Month, %d Day\\n %H Hour, %M Minute, %S Second"_s,
                                 u"Format:\r\n %Y Year, %m Month, %d Day\r\n %H Hour, %M Minute, %S Second"_s},
                  TTranslateCase{"RealLineBreaksAreNoKey", u"Error: Fail to change attached schemas\r\nReason: %s"_s,
                                 u"Error: Fail to change attached schemas\r\nReason: %s"_s},
                  TTranslateCase{"TrailingBlankDropped", u"Failed to parse sql: "_s, u"Failed to parse sql:"_s},
                  TTranslateCase{"WithoutTrailingBlank", u"Failed to parse sql:"_s, u"Failed to parse sql:"_s}),
  [](const auto& info) { return info.param.Name; });

// Each case registers for itself, so that it passes alone and after any other.
TEST(Localization, RegistrationFillsTheDictionaryOnceUntilTheModuleEnds)
{
  // Earlier tests in the same process may have registered already, so the dictionary is emptied
  // before it is set up anew.
  FinalizeLocalization();
  InitializeLocalization();
  EXPECT_TRUE(LocalizedTexts().isEmpty());
  EXPECT_EQ(Translate(u"rsTimeLast"_s), u"rsTimeLast"_s);

  RegisterLocalizedTexts();
  // A copy, not a reference, so the later comparisons are made against the state after the first
  // registration.
  const QHash<QString, QString> registered = LocalizedTexts();
  EXPECT_EQ(registered.value(u"rsTimeLast"_s), rsTimeLast);
  EXPECT_EQ(registered.value(u"OK"_s), rsOK);
  // Texts that the libraries never ask for have no entry.
  EXPECT_FALSE(registered.contains(rsCrashReport));

  // A second call must neither add entries nor change any.
  RegisterLocalizedTexts();
  EXPECT_EQ(LocalizedTexts(), registered);

  FinalizeLocalization();
  EXPECT_TRUE(LocalizedTexts().isEmpty());
  // With the dictionary empty the trailing blank stays, which shows that its removal comes from
  // the entry and not from Translate itself.
  EXPECT_EQ(Translate(u"Failed to parse sql: "_s), u"Failed to parse sql: "_s);
  // Registering works again straight after finalizing, without another InitializeLocalization, and
  // gives the same entries as before.
  RegisterLocalizedTexts();
  EXPECT_EQ(LocalizedTexts(), registered);
}

TEST(Localization, DialogCaptionsAreTheTextVariables)
{
  // Pairs each caption with its literal English wording. The captions are copied here, before the
  // registration below.
  const std::pair<QString, QString> captions[] = {{WDialogCaptions::OK(), u"OK"_s},
                                                  {WDialogCaptions::Yes(), u"Yes"_s},
                                                  {WDialogCaptions::No(), u"No"_s},
                                                  {WDialogCaptions::Cancel(), u"Cancel"_s},
                                                  {WDialogCaptions::Advanced(), u"Advanced"_s},
                                                  {WDialogCaptions::Confirm(), u"Confirm"_s},
                                                  {WDialogCaptions::Save(), u"Save"_s},
                                                  {WDialogCaptions::DontSave(), u"Don't Save"_s},
                                                  {WDialogCaptions::ConfirmDelete(), u"Confirm Delete"_s},
                                                  {WDialogCaptions::Delete(), u"Delete"_s}};
  RegisterLocalizedTexts();
  for (const auto& [caption, wording] : captions) {
    EXPECT_EQ(caption, wording);
    // The wording is itself the key, so the dictionary and the caption must agree on the same
    // text.
    EXPECT_EQ(Translate(wording), caption);
  }
}

} // namespace
