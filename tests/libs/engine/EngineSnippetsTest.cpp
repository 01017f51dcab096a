// Snippets kept as JSON files of the data folder beside the engine's read-only presets: names that
// stay one file of the folder, saves through the snippet form service, a listing that keeps
// handles, survives a new context and reports a broken file without touching it.
#include "services/EngineFormServices.h"
#include "sql/EngineSnippets.h"
#include "SavedConnections.h"

#include "cc_engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// SetUp and TearDown both empty the snippet folder, so the presets are the whole listing until a
// test adds a file. The forms a test opens are collected in FForms, and TearDown deletes them
// before it drops FSaved.
class EngineSnippets : public testing::Test {
protected:
  void SetUp() override
  {
    QDir(Engine::SnippetFolder()).removeRecursively();
    FSaved = std::make_unique<SavedConnections>();
    ASSERT_TRUE(Fetch());
  }
  void TearDown() override
  {
    for (const TDeverirHandle form : FForms)
      Engine::DeleteFormService(form);
    FSaved.reset();
    QDir(Engine::SnippetFolder()).removeRecursively();
  }

  bool Fetch()
  {
    // Cleared first so that a message from an earlier listing cannot pass for one of this listing.
    FError.clear();
    return Engine::FetchProjectSnippets(FSaved->Project(), FError);
  }

  Engine::TObjectList Snippets() const { return ListOf(FSaved->Project(), Engine::ProjectProp::Snippets); }

  TDeverirHandle Named(const QString& name) const
  {
    for (const TDeverirHandle snippet : Snippets())
      if (HeldValue<QString>(snippet, Engine::SnippetProp::Name) == name)
        return snippet;
    return 0;
  }

  // A designer's form service: for a new snippet (object nil), an edit or a duplicate.
  TDeverirHandle OpenForm(TDeverirHandle object, bool duplicate)
  {
    const TDeverirHandle context = FSaved->Context();
    const TDeverirHandle form = Engine::CreateFormService(context, Engine::FormTypeSnippetForm);
    // Remembered at once, so that TearDown deletes the form even when a later step of the test
    // fails.
    FForms.push_back(form);
    Engine::SetFormServiceUsingHolder(context, form, FSaved->Project());
    if (!object)
      Engine::DesignFormPrepareNewObject(context, form, FSaved->Project(), ObjectTypeNumber::Snippet);
    else if (duplicate)
      Engine::DesignFormPrepareDuplicateObject(context, form, object);
    else
      Engine::DesignFormPrepareExistingObject(context, form, object);
    Engine::OpenFormService(context, form);
    if (object)
      EXPECT_TRUE(Engine::DesignFormFetch(context, form));
    return form;
  }

  // Writes the values into the form's working copy the way the designer does.
  void Edit(TDeverirHandle form, const Engine::TSnippetValues& values)
  {
    const TDeverirHandle dirty = Engine::DesignFormGetDirtyObjectRef(FSaved->Context(), form);
    const TDeverirHandle accessor = Engine::BeginAccess(dirty, Engine::TAccessKind::ReadWrite);
    ASSERT_NE(accessor, 0u);
    Engine::WriteValues(accessor, {{Engine::SnippetProp::Name, values.Name},
                                   {Engine::SnippetProp::ConnType, values.ConnType},
                                   {Engine::SnippetProp::Label, values.Label},
                                   {Engine::SnippetProp::Comment, values.Remarks},
                                   {Engine::SnippetProp::Text, values.Code}});
    // The ranges are inserted as new child objects, so those already in the copy have to go first.
    // Otherwise a duplicate of a preset would end up with its placeholders twice.
    Engine::RemoveAllObjects(0, accessor, Engine::SnippetProp::Placeholders, false);
    for (const auto& [location, length] : values.Placeholders)
      Engine::InsertNewObjectWith(accessor, Engine::SnippetProp::Placeholders, ObjectTypeNumber::Range, -1,
                                  {{Engine::RangeProp::Location, location}, {Engine::RangeProp::Length, length}});
    Engine::EndAccess(accessor);
  }

  int32_t Save(TDeverirHandle form, bool saveAs = false)
  {
    return Engine::DesignFormSave(FSaved->Context(), form, saveAs);
  }

  static QString FileOf(const QString& name) { return Engine::SnippetFolder() + u'/' + name + u".json"_s; }

  static void WriteFile(const QString& path, const QByteArray& text)
  {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }

  // Held by pointer so that a test can swap in a fresh context halfway through.
  std::unique_ptr<SavedConnections> FSaved;
  std::vector<TDeverirHandle> FForms;
  QString FError;
};

Engine::TSnippetValues UserSnippet(const QString& name, int32_t connType, const QString& code,
                                   std::vector<std::pair<int64_t, int64_t>> placeholders = {})
{
  return {name, connType, u"Reports"_s, u"Sales by région"_s, code, std::move(placeholders), false};
}

// Placeholders are location and length in bytes of the UTF-8 code, not in characters. SELECT and
// its space take 7 bytes and the quoted 名 takes 1 + 3 + 1 = 5, hence {7, 5}. The 1 after the
// equals sign is then at byte 31, while counted in characters it would be at 29.
const Engine::TSnippetValues Report =
  UserSnippet(u"Größe 漢 😀"_s, 2, u"SELECT \"名\" FROM t WHERE id = 1;"_s, {{7, 5}, {31, 1}});

TEST(SnippetNames, StayOneFileOfTheFolder)
{
  // A single dot is fine, as in a.b, but two in a row are refused even inside a name, as are both
  // kinds of slash, because these can lead out of the folder. The last literal keeps its zero
  // character, since the _s suffix takes the length from the literal and not from a terminator.
  const std::pair<QString, bool> cases[] = {
    {u"Select rows"_s, true}, {u"Größe ✓"_s, true},    {u"a.b"_s, true},     {QString(), false},
    {u"  "_s, false},         {u"../escape"_s, false}, {u"a/b"_s, false},    {u"a\\b"_s, false},
    {u".."_s, false},         {u"x..y"_s, false},      {u"nul\0x"_s, false},
  };
  for (const auto& [name, accepted] : cases) {
    QString error;
    EXPECT_EQ(Engine::CheckSnippetName(name, error), accepted) << name.toStdString();
    EXPECT_EQ(error.isEmpty(), accepted) << name.toStdString();
  }
}

TEST(SnippetFiles, ReadBackWhatWasWrittenAndNameWhatIsWrong)
{
  Engine::TSnippetValues read;
  QString error;
  ASSERT_TRUE(Engine::ParseSnippetFile(Engine::SnippetFileText(Report), read, error)) << error.toStdString();
  // The parser gets the text alone, without a file name to take the snippet's name from, so the
  // name is filled in by hand before the two are compared.
  read.Name = Report.Name;
  EXPECT_EQ(read, Report);

  // The messages must lead to the fault. The first text ends after its 13th byte, where another
  // key is due. In the placeholder rows the code ab is 2 bytes long: location 1 with length 2 ends
  // at 3, past the end, and -1 lies before the start. Placeholders are counted from 1.
  const std::pair<QByteArray, QString> broken[] = {
    {R"({"code": "x",)", u"at byte 13"_s},
    {R"([1, 2])", u"no JSON object"_s},
    {R"({"code": 5})", u"\"code\""_s},
    {R"({"connType": "MySQL"})", u"\"connType\""_s},
    {R"({"code": "ab", "placeholders": [{"location": 1, "length": 2}]})", u"placeholder 1"_s},
    {R"({"code": "ab", "placeholders": [{"location": -1, "length": 1}]})", u"placeholder 1"_s},
  };
  for (const auto& [text, named] : broken) {
    error.clear();
    EXPECT_FALSE(Engine::ParseSnippetFile(text, read, error)) << text.toStdString();
    EXPECT_TRUE(error.contains(named)) << error.toStdString();
  }
}

TEST_F(EngineSnippets, PresetsAreListedReadOnlyAndCannotBeDeleted)
{
  const Engine::TObjectList listed = Snippets();
  ASSERT_FALSE(listed.empty());
  for (const TDeverirHandle snippet : listed) {
    const Engine::TSnippetValues values = Engine::ReadSnippetValues(snippet);
    EXPECT_TRUE(values.IsPreset) << values.Name.toStdString();
    // The size is taken in UTF-8 because placeholders count bytes. Ending exactly at the size is
    // allowed, so the last characters of the code can be a placeholder.
    for (const auto& [location, length] : values.Placeholders)
      EXPECT_LE(location + length, values.Code.toUtf8().size()) << values.Name.toStdString();
  }
  const TDeverirHandle preset = listed.front();
  const Engine::TSnippetValues before = Engine::ReadSnippetValues(preset);
  // Saved over: refused, the preset unchanged and no file written.
  const TDeverirHandle form = OpenForm(preset, false);
  Engine::TSnippetValues changed = before;
  changed.Code = u"SELECT 2"_s;
  Edit(form, changed);
  EXPECT_EQ(Save(form), CC_DESIGN_FORM_SAVE_FAILED);
  // The form edits a working copy, so a refused save must leave no trace in the preset itself.
  EXPECT_EQ(Engine::ReadSnippetValues(preset), before);
  EXPECT_FALSE(QFileInfo::exists(FileOf(before.Name)));

  QString error;
  EXPECT_FALSE(Engine::DeleteSnippet(FSaved->Context(), preset, error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(Snippets(), listed);

  // A duplicate is the user's own, editable copy.
  const TDeverirHandle copyForm = OpenForm(preset, true);
  Engine::TSnippetValues copy = before;
  copy.Name = before.Name + u" copy"_s;
  Edit(copyForm, copy);
  ASSERT_EQ(Save(copyForm), CC_DESIGN_FORM_SAVE_OK);
  const TDeverirHandle saved = Named(copy.Name);
  ASSERT_NE(saved, 0u);
  EXPECT_FALSE(Engine::ReadSnippetValues(saved).IsPreset);
  EXPECT_EQ(Engine::ReadSnippetValues(saved).Placeholders, before.Placeholders);
  EXPECT_TRUE(QFileInfo::exists(FileOf(copy.Name)));
}

TEST_F(EngineSnippets, ASavedSnippetIsAFileThatSurvivesANewContext)
{
  // The number of presets is not fixed here, so the test counts them first and later expects
  // exactly one more.
  const size_t presets = Snippets().size();
  const TDeverirHandle form = OpenForm(0, false);
  Edit(form, Report);
  ASSERT_EQ(Save(form), CC_DESIGN_FORM_SAVE_OK);
  const TDeverirHandle saved = Named(Report.Name);
  ASSERT_NE(saved, 0u);
  // After the first save the form must refer to the object that the project now lists, not to a
  // separate one of its own.
  EXPECT_EQ(Engine::DesignFormGetContextObjectRef(FSaved->Context(), form), saved);
  EXPECT_EQ(HeldValue<QString>(saved, Engine::SnippetProp::Path), FileOf(Report.Name));
  // A listing keeps the handle.
  ASSERT_TRUE(Fetch()) << FError.toStdString();
  EXPECT_EQ(Named(Report.Name), saved);
  EXPECT_EQ(Snippets().size(), presets + 1);

  // As after a restart: a new context lists the same values.
  FSaved = std::make_unique<SavedConnections>();
  ASSERT_TRUE(Fetch()) << FError.toStdString();
  const TDeverirHandle again = Named(Report.Name);
  ASSERT_NE(again, 0u);
  Engine::TSnippetValues read = Engine::ReadSnippetValues(again);
  EXPECT_EQ(read, Report);

  // Renamed: the file moves, the old one is gone.
  const TDeverirHandle edit = OpenForm(again, false);
  read.Name = u"Renamed"_s;
  Edit(edit, read);
  ASSERT_EQ(Save(edit), CC_DESIGN_FORM_SAVE_OK);
  EXPECT_TRUE(QFileInfo::exists(FileOf(u"Renamed"_s)));
  EXPECT_FALSE(QFileInfo::exists(FileOf(Report.Name)));
  // A rename changes the object in place: the name is new but the handle is the one from before,
  // so whoever holds the handle still reaches the snippet.
  EXPECT_EQ(Named(u"Renamed"_s), again);

  QString error;
  ASSERT_TRUE(Engine::DeleteSnippet(FSaved->Context(), again, error)) << error.toStdString();
  EXPECT_FALSE(QFileInfo::exists(FileOf(u"Renamed"_s)));
  EXPECT_EQ(Named(u"Renamed"_s), 0u);
}

TEST_F(EngineSnippets, RefusedSavesWriteNothing)
{
  WriteFile(FileOf(u"Taken"_s), Engine::SnippetFileText(UserSnippet(u"Taken"_s, 0, u"SELECT 1"_s)));
  ASSERT_TRUE(Fetch());
  const QDir outside(Engine::SnippetFolder() + u"/.."_s);
  // Two names that contain a path, an empty one and one that another snippet has. The last is a
  // clash because the form is for a new snippet, not an edit of Taken.
  for (const QString& name : {u"../outside"_s, u"a/b"_s, u""_s, u"Taken"_s}) {
    const TDeverirHandle form = OpenForm(0, false);
    Engine::TSnippetValues values = Report;
    values.Name = name;
    Edit(form, values);
    EXPECT_EQ(Save(form), CC_DESIGN_FORM_SAVE_FAILED) << name.toStdString();
  }
  EXPECT_FALSE(outside.exists(u"outside.json"_s));
  QFile taken(FileOf(u"Taken"_s));
  ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
  EXPECT_TRUE(taken.readAll().contains("SELECT 1"));
  // A look at the whole folder also catches files left under a different name by one of the
  // refused saves.
  EXPECT_EQ(QDir(Engine::SnippetFolder()).entryList(QDir::Files), QStringList{u"Taken.json"_s});
}

TEST_F(EngineSnippets, ABrokenFileIsReportedAndKeptWhileTheOthersAreListed)
{
  WriteFile(FileOf(u"Good"_s), Engine::SnippetFileText(UserSnippet(u"Good"_s, 1, u"SELECT 1"_s)));
  const QByteArray broken = R"({"code": "SELECT 2", )";
  WriteFile(FileOf(u"Broken"_s), broken);
  WriteFile(Engine::SnippetFolder() + u"/notes.txt"_s, "not a snippet");
  // One broken file makes the result false, but the listing goes on: Good is found below. The
  // message has to hold the full path and the byte where reading stopped.
  EXPECT_FALSE(Fetch());
  EXPECT_TRUE(FError.contains(FileOf(u"Broken"_s))) << FError.toStdString();
  EXPECT_TRUE(FError.contains(u"at byte"_s)) << FError.toStdString();
  EXPECT_NE(Named(u"Good"_s), 0u);
  EXPECT_EQ(Named(u"Broken"_s), 0u);
  QFile file(FileOf(u"Broken"_s));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), broken);

  // Nothing is saved over the broken file either.
  const TDeverirHandle form = OpenForm(0, false);
  // Broken is not in the list, so a check against the listed names alone would let this save
  // overwrite it. The file on disk has to count as well.
  Engine::TSnippetValues values = Report;
  values.Name = u"Broken"_s;
  Edit(form, values);
  EXPECT_EQ(Save(form), CC_DESIGN_FORM_SAVE_FAILED);

  // A file removed by hand leaves the list at the next listing.
  QFile::remove(FileOf(u"Good"_s));
  // The result is ignored on purpose: Broken is still in the folder and makes this listing fail
  // again.
  Fetch();
  EXPECT_EQ(Named(u"Good"_s), 0u);
}

} // namespace
