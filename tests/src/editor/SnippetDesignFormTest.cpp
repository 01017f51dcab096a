// The snippet designer over the engine's snippet form service: the database types it offers per
// editor, what a save writes, presets opened read-only, a failed save that stays open and
// modified, and closing with unsaved changes.
#include "editor/SnippetDesignForm.h"

#include "SnippetFixture.h"

#include "core/Localization.h"
#include "editor/EEMemo.h"
#include "forms/WDialogForm.h"
#include "icons/ImageCollections.h"
#include "support/ModalDialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Drives the snippet designer as a user would and checks the outcome in the engine's object, in
// the snippet folder and in a second dialog. Open starts the preparation and serves the main
// thread until Prepared arrives, so a test works on filled controls; Save does the same for
// SaveFinished. Snippets written straight to the folder have to pass through ListSnippets before
// the project knows them. Boxes that the form opens are answered by handlers, which a test
// registers before the step that brings the box up.
class SnippetDesignForm : public TSnippetFixture {
protected:
  std::unique_ptr<TSnippetDesignForm> Open(TDeverirHandle object, bool duplicate, TCCConnType connType = ccPGSQL,
                                           bool filter = true)
  {
    auto form = std::make_unique<TSnippetDesignForm>();
    form->SetConnType(connType);
    form->SetFilterConnType(filter);
    bool prepared = false;
    // Connected before the preparation starts, so the signal is caught even if it comes while
    // PrepareShowLibCC is still running.
    QObject::connect(form.get(), &TSnippetDesignForm::Prepared, [&] { prepared = true; });
    form->PrepareShowLibCC(object, FProject->FCCHandle, duplicate);
    form->show();
    EXPECT_TRUE(ServeMainThreadUntil([&] { return prepared; }));
    return form;
  }

  // Saves and waits for the answer; the error box a refusal brings is closed.
  int32_t Save(TSnippetDesignForm& form)
  {
    // -1 stands for no answer yet. The wait below ends on a value of 0 or more, so it covers a
    // refused save as well as a successful one.
    int32_t result = -1;
    const QMetaObject::Connection finished =
      QObject::connect(&form, &TSnippetDesignForm::SaveFinished, [&](int32_t answer) { result = answer; });
    form.btSaveClick();
    EXPECT_TRUE(ServeMainThreadUntil([&] { return result >= 0; }));
    // The handler writes to a local variable of this call, so it must be gone before the call
    // returns; a second save on the same form connects a new one.
    QObject::disconnect(finished);
    return result;
  }

  static QStringList Offered(const QComboBox& combo)
  {
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
      texts << combo.itemText(i);
    return texts;
  }
};

TEST_F(SnippetDesignForm, OffersTheDatabaseTypesOfTheEditor)
{
  const QString general = Translate(u"General"_s);
  // With the filter on, MongoDB and Redis offer just themselves, without General, while MySQL
  // brings MariaDB along and an unknown type leaves General alone. With the filter off, General
  // and all ten types are offered, yet the editor's own type is still the one chosen.
  const struct {
    TCCConnType ConnType;
    bool Filter;
    QStringList Expected;
    QString Chosen;
  } cases[] = {
    {ccMONGODB, true, {u"MongoDB"_s}, u"MongoDB"_s},
    {ccREDIS, true, {u"Redis"_s}, u"Redis"_s},
    {ccMYSQL, true, {general, u"MySQL"_s, u"MariaDB"_s}, u"MySQL"_s},
    {ccPGSQL, true, {general, u"PostgreSQL"_s}, u"PostgreSQL"_s},
    {ccUnknown, true, {general}, general},
    {ccMONGODB,
     false,
     {general, u"MySQL"_s, u"PostgreSQL"_s, u"SQL Server"_s, u"Oracle"_s, u"SQLite"_s, u"MariaDB"_s, u"MongoDB"_s,
      u"Redis"_s, u"Snowflake"_s, u"Dameng"_s},
     u"MongoDB"_s},
  };
  for (const auto& c : cases) {
    const auto form = Open(0, false, c.ConnType, c.Filter);
    EXPECT_EQ(Offered(*form->cbDatabaseType), c.Expected) << int(c.ConnType);
    // A new snippet takes the editor's type.
    EXPECT_EQ(form->cbDatabaseType->currentText(), c.Chosen) << int(c.ConnType);
    EXPECT_EQ(form->windowTitle(), u"New Snippet"_s);
  }
}

TEST(SnippetLabels, BuiltInKeysShowAsTextsAndOthersAsTyped)
{
  // Built-in labels are stored under their English key and shown translated, and the way back must
  // give the same key. The match is case-sensitive: "flow control" is no key, so it passes through
  // both ways as typed.
  const std::pair<QString, QString> cases[] = {{u"Flow Control"_s, Translate(u"Flow Control"_s)},
                                               {u"General"_s, Translate(u"General"_s)},
                                               {u"Collection Method"_s, Translate(u"Collection Method"_s)},
                                               {u"flow control"_s, u"flow control"_s},
                                               {u"Größe ✓"_s, u"Größe ✓"_s}};
  for (const auto& [stored, shown] : cases) {
    EXPECT_EQ(SnippetLabelText(stored), shown);
    EXPECT_EQ(SnippetLabelKey(shown), stored);
  }
}

TEST_F(SnippetDesignForm, ASaveWritesWhatTheControlsHold)
{
  // The form opens for MySQL and the type is then switched to MariaDB, so the check on ConnType
  // below proves that the combo box decides what is saved, not the editor's type.
  const auto form = Open(0, false, ccMYSQL);
  form->edSnippetName->setText(u"Größe 漢"_s);
  form->cbDatabaseType->setCurrentText(u"MariaDB"_s);
  form->cbLabel->setCurrentText(Translate(u"Flow Control"_s));
  form->EEMemo_Remarks()->SetText("Per région");
  form->EEMemo_Code()->SetText("SELECT \"名\" FROM t;");
  EXPECT_EQ(form->windowTitle(), u"* New Snippet"_s);
  // The icon follows the chosen type at once, before anything is saved.
  EXPECT_EQ(form->imgIcon->property("imageIndex").toInt(), int(ImageIndex32x32::OV_32_Snippet_MariaDB_User));
  // The quoted name is the placeholder: bytes 7 to 12.
  form->EEMemo_Code()->SetSelectionStart(0, 7);
  form->EEMemo_Code()->SetSelectionEnd(0, 12);
  form->btAddPlaceholder->click();

  EXPECT_EQ(Save(*form), CC_DESIGN_FORM_SAVE_OK);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->result(), QDialog::Accepted);
  // The values are read from the engine's object behind the form, not from the controls, so they
  // show what the save really handed over.
  const TDeverirHandle saved = CCDeverir->designFormGetContextObjectRef(form->CSFormHandle());
  const Engine::TSnippetValues values = Engine::ReadSnippetValues(saved);
  EXPECT_EQ(values.Name, u"Größe 漢"_s);
  EXPECT_EQ(values.ConnType, int32_t(ccMARIADB));
  // The control held the translated text; what is stored is the key, which does not depend on the
  // language.
  EXPECT_EQ(values.Label, u"Flow Control"_s);
  EXPECT_EQ(values.Remarks, u"Per région"_s);
  EXPECT_EQ(values.Code, u"SELECT \"名\" FROM t;"_s);
  // A placeholder is a start and a length in UTF-8 bytes, not a start and an end. "SELECT " takes
  // 7 bytes, and the quoted name takes 1 + 3 + 1 = 5, so the selection from 7 to 12 becomes {7,
  // 5}.
  EXPECT_EQ(values.Placeholders, (std::vector<std::pair<int64_t, int64_t>>{{7, 5}}));
  EXPECT_TRUE(QFile::exists(Engine::SnippetFolder() + u"/Größe 漢.json"_s));

  // Opened again, the dialog shows it as saved, placeholder included, and nothing is modified.
  ListSnippets();
  const auto again = Open(saved, false, ccMYSQL);
  EXPECT_EQ(again->windowTitle(), u"Edit Snippet"_s);
  EXPECT_EQ(again->edSnippetName->text(), u"Größe 漢"_s);
  EXPECT_EQ(again->cbLabel->currentText(), Translate(u"Flow Control"_s));
  EXPECT_EQ(again->EEMemo_Code()->GetPlaceholders(), (QList<TEEPlaceholder>{{7, 5}}));
  EXPECT_TRUE(again->CanClose());
}

TEST_F(SnippetDesignForm, APresetOpensReadOnlyAndItsDuplicateIsEditable)
{
  TCMSnippet* preset = FirstPreset();
  ASSERT_NE(preset, nullptr);
  const auto form = Open(preset->FCCHandle, false, preset->FSnippetConnType_Cache);
  EXPECT_EQ(form->windowTitle(), u"Edit Snippet ("_s + Translate(u"Read Only"_s) + u')');
  EXPECT_TRUE(form->btSave->isHidden());
  // With nothing to save, the one button left just closes the dialog, so it reads OK.
  EXPECT_EQ(form->btCancel->text(), rsOK);
  EXPECT_FALSE(form->edSnippetName->isEnabled());
  EXPECT_TRUE(form->EEMemo_Code()->ReadOnly());
  EXPECT_EQ(form->imgIcon->property("imageIndex").toInt(), SnippetImageIndex(preset->FSnippetConnType_Cache, true));
  form->btCancel->click();
  EXPECT_FALSE(form->isVisible());

  const auto duplicate = Open(preset->FCCHandle, true, preset->FSnippetConnType_Cache);
  EXPECT_EQ(duplicate->windowTitle(), u"New Snippet"_s);
  EXPECT_TRUE(duplicate->btSave->isVisibleTo(duplicate.get()));
  EXPECT_FALSE(duplicate->EEMemo_Code()->ReadOnly());
  // The copy needs a name of its own, because Named returns the first snippet with a matching name
  // and could otherwise find the preset.
  duplicate->edSnippetName->setText(preset->FName_Cache + u" 2"_s);
  EXPECT_EQ(Save(*duplicate), CC_DESIGN_FORM_SAVE_OK);
  ListSnippets();
  TCMSnippet* copy = Named(preset->FName_Cache + u" 2"_s);
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->FSnippetIsPreset_Cache);
  EXPECT_EQ(copy->CachedPlaceholderRanges(), preset->CachedPlaceholderRanges());
}

TEST_F(SnippetDesignForm, AFailedSaveIsShownAndLeavesTheDialogOpenAndModified)
{
  WriteSnippet(UserSnippet(u"Taken"_s, 0, {}, {}, u"SELECT 1"_s));
  ListSnippets();
  const auto form = Open(0, false);
  form->edSnippetName->setText(u"Taken"_s);
  QString shown;
  // Registered before the save, because the box comes up while Save is still waiting for its
  // answer.
  OnModalDialog<TWDialogForm>([&](TWDialogForm& box) {
    shown = box.laMessage->text();
    box.accept();
  });
  EXPECT_EQ(Save(*form), CC_DESIGN_FORM_SAVE_FAILED);
  EXPECT_TRUE(shown.contains(u"Taken"_s)) << shown.toStdString();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), u"* New Snippet"_s);
  // The name can be edited again after the refusal, so the user can correct it and retry.
  EXPECT_TRUE(form->edSnippetName->isEnabled());
}

TEST_F(SnippetDesignForm, ClosingAsksAboutUnsavedChangesOnly)
{
  const auto form = Open(0, false);
  // A change the editor reports with length 0 is no change.
  emit form->EEMemo_Code()->TextModified(0, 0);
  EXPECT_EQ(form->windowTitle(), u"New Snippet"_s);

  form->edSnippetName->setText(u"Draft"_s);
  // Cancel in the box calls off the closing, and the form stays with its changes. No, further
  // down, closes it and drops them, so no Draft.json may appear.
  OnModalDialog<TWDialogForm>([](TWDialogForm& box) { box.btCancel->click(); });
  form->btCancel->click();
  EXPECT_TRUE(form->isVisible());

  OnModalDialog<TWDialogForm>([](TWDialogForm& box) { box.btNo->click(); });
  form->btCancel->click();
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(QFile::exists(Engine::SnippetFolder() + u"/Draft.json"_s));
}

} // namespace
