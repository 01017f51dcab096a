// The snippet panel over snippet files of the data folder: which snippets a frame of each
// database type lists, its order, search and labels, the completion keywords it hands the host
// editor, its menu, the display options it stores, and inserting by double click and by a drop.
#include "editor/SnippetManagerFrame.h"

#include "SnippetFixture.h"

#include "core/CustomDragData.h"
#include "core/CustomDropSource.h"
#include "core/DeverirOptions.h"
#include "core/Localization.h"
#include "editor/EEAutoCompleteMemo.h"
#include "editor/EditorCallbacks.h"
#include "editor/SnippetDesignForm.h"
#include "forms/WDialogForm.h"
#include "platform/DeverirRegistry.h"
#include "support/ImageChecks.h"
#include "support/ModalDialogs.h"
#include "theme/ThemeStyle.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Runs the snippet panel against six user snippets and the engine's presets, with a real editor as
// its host. SetUp writes and lists the files before the panel is built, then gives the panel its
// editor and project and prepares it. Tests change the database type, filters or options and read
// the result back through Listed and Labels. When files change later, the project's list must be
// brought up to date first and the panel reloaded after it. The display options are shared by the
// whole process, so TearDown puts them back.
class SnippetManagerFrame : public TSnippetFixture {
protected:
  void SetUp() override
  {
    TSnippetFixture::SetUp();
    FSavedOptions = {DeverirOptions.ShowPresetSnippets, DeverirOptions.ShowDiffConnTypeSnippets};
    DeverirOptions.ShowPresetSnippets = true;
    DeverirOptions.ShowDiffConnTypeSnippets = false;
    // The snippets are chosen for the tests: 10 and 2 tell number order from text order, ÜBER in
    // the remarks tests the search for case, hidden_word occurs in code only, and "Redis get"
    // carries a placeholder at byte 4 with length 3, which is "key".
    const Engine::TSnippetValues files[] = {
      UserSnippet(u"General one"_s, ccUnknown, u"Shared"_s, u"Works everywhere"_s, u"SELECT 1"_s),
      UserSnippet(u"Snippet 10"_s, ccMYSQL, u"Reports"_s, u"Tenth"_s, u"SELECT 10"_s),
      UserSnippet(u"Snippet 2"_s, ccMYSQL, u"Reports"_s, u"Second ÜBER"_s, u"SELECT hidden_word"_s),
      UserSnippet(u"Mongo find"_s, ccMONGODB, u"MongoLabel"_s, {}, u"db.c.find({})"_s),
      UserSnippet(u"Pg only"_s, ccPGSQL, u"PgLabel"_s, {}, u"SELECT now()"_s),
      UserSnippet(u"Redis get"_s, ccREDIS, {}, {}, u"GET key"_s, {{4, 3}}),
    };
    for (const Engine::TSnippetValues& values : files)
      WriteSnippet(values);
    ListSnippets();
    FMemo = new TEEAutoCompleteMemo;
    FMemo->InitEditor(&FHost);
    FFrame = std::make_unique<TSnippetManagerFrame>(nullptr);
    FFrame->SetSnippetMemo(FMemo);
    FFrame->SetProject(FProject);
    FFrame->PrepareShow();
  }
  void TearDown() override
  {
    // The panel was given a pointer to the editor, so it goes first, and the editor is deleted
    // after it.
    FFrame.reset();
    delete FMemo;
    DeverirOptions.ShowPresetSnippets = FSavedOptions.first;
    DeverirOptions.ShowDiffConnTypeSnippets = FSavedOptions.second;
    TSnippetFixture::TearDown();
  }

  // The names of the visible user snippets, in row order.
  QStringList Listed() const
  {
    QStringList names;
    // Presets are left out, so the expected lists hold just the fixture's files and do not depend
    // on which presets the engine brings.
    for (TCMSnippet* snippet : FFrame->VisibleSnippets())
      if (!snippet->FSnippetIsPreset_Cache)
        names << snippet->FName_Cache;
    return names;
  }

  QStringList Labels() const
  {
    QStringList labels;
    for (int i = 0; i < FFrame->cbLabels->count(); ++i)
      labels << FFrame->cbLabels->itemText(i);
    return labels;
  }

  void Select(const QString& name)
  {
    // A snippet's index in VisibleSnippets is taken as its row in the tree. If the name is not
    // visible, the current row stays as it was.
    const QList<TCMSnippet*> rows = FFrame->VisibleSnippets();
    for (int row = 0; row < rows.size(); ++row)
      if (rows[row]->FName_Cache == name)
        FFrame->vtSnippets->setCurrentIndex(FFrame->vtSnippets->model()->index(row, 0));
  }

  std::pair<bool, bool> FSavedOptions;
  QWidget FHost;
  TEEAutoCompleteMemo* FMemo = nullptr;
  std::unique_ptr<TSnippetManagerFrame> FFrame;
};

TEST_F(SnippetManagerFrame, ListsTheSnippetsOfTheEditorsDatabaseType)
{
  // MySQL shows General snippets beside its own, while MongoDB and Redis show their own alone. The
  // labels reach further than the rows: PgLabel is offered to MySQL although "Pg only" is not
  // listed, but MongoLabel is not. Snippet 2 comes before Snippet 10 because the order compares
  // the numbers, not the digits.
  const struct {
    TCCConnType ConnType;
    bool OtherTypes;
    QStringList Listed;
    QStringList Labels; // besides "All Labels"
  } cases[] = {
    {ccMYSQL,
     false,
     {u"General one"_s, u"Snippet 2"_s, u"Snippet 10"_s},
     {u"Comment"_s, u"Flow Control"_s, u"General"_s, u"PgLabel"_s, u"Reports"_s, u"Shared"_s}},
    {ccMONGODB, false, {u"Mongo find"_s}, {u"Collection Method"_s, u"MongoLabel"_s}},
    {ccREDIS, false, {u"Redis get"_s}, {u"General"_s}},
    {ccUnknown,
     false,
     {u"General one"_s},
     {u"Comment"_s, u"Flow Control"_s, u"General"_s, u"PgLabel"_s, u"Reports"_s, u"Shared"_s}},
    {ccMYSQL,
     true,
     {u"General one"_s, u"Mongo find"_s, u"Pg only"_s, u"Redis get"_s, u"Snippet 2"_s, u"Snippet 10"_s},
     {u"Collection Method"_s, u"Comment"_s, u"Flow Control"_s, u"General"_s, u"MongoLabel"_s, u"PgLabel"_s,
      u"Reports"_s, u"Shared"_s}},
  };
  for (const auto& c : cases) {
    // The click flips the option instead of setting it, so it is made only when the case needs the
    // other state; here that is the last case.
    if (FFrame->ShowDiffConnTypeSnippets() != c.OtherTypes)
      FFrame->miShowDiffConnTypeSnippetClick();
    FFrame->SetConnType(c.ConnType);
    EXPECT_EQ(Listed(), c.Listed) << int(c.ConnType);
    EXPECT_EQ(Labels(), QStringList{Translate(u"All Labels"_s)} + c.Labels) << int(c.ConnType);
  }
}

// The rows follow the project's list however its snippets came and went: a snippet added after
// others left may take a place the list had before, and rows of several that leave at once all go.
TEST_F(SnippetManagerFrame, TheRowsFollowTheSnippetsThatComeAndGo)
{
  FFrame->SetConnType(ccMYSQL);
  const auto files = [&](const QStringList& gone, const QStringList& come) {
    // The panel's own read of the folder ends first, so that it meets no file half written.
    FCenter.WaitThreadsTerminate();
    for (const QString& name : gone)
      ASSERT_TRUE(QFile::remove(Engine::SnippetFolder() + u'/' + name + u".json"_s));
    for (const QString& name : come)
      WriteSnippet(UserSnippet(name, ccMYSQL, {}, {}, u"SELECT 0"_s));
    // The project's list is renewed before the panel reloads, since the panel takes its rows from
    // that list.
    ListSnippets();
    FFrame->ReloadSnippets();
  };
  // One goes and one comes, so the count stays at three and only the content tells the change.
  files({u"Snippet 10"_s}, {u"Snippet 3"_s});
  EXPECT_EQ(Listed(), (QStringList{u"General one"_s, u"Snippet 2"_s, u"Snippet 3"_s}));
  files({u"Snippet 2"_s, u"Snippet 3"_s}, {});
  EXPECT_EQ(Listed(), QStringList{u"General one"_s});
  // The last old row leaves as two new ones arrive, so no row of the earlier list remains.
  files({u"General one"_s}, {u"Snippet 4"_s, u"Snippet 5"_s});
  EXPECT_EQ(Listed(), (QStringList{u"Snippet 4"_s, u"Snippet 5"_s}));
}

TEST_F(SnippetManagerFrame, SearchAndLabelNarrowTheList)
{
  FFrame->SetConnType(ccMYSQL);
  // The search looks at name and remarks, and it works together with the label: "tenth" occurs
  // only in the remarks of Snippet 10, and Reports alone would give both snippets.
  const struct {
    QString Search;
    QString Label;
    QStringList Listed;
  } cases[] = {
    {u"snippet"_s, {}, {u"Snippet 2"_s, u"Snippet 10"_s}},
    {u"über"_s, {}, {u"Snippet 2"_s}}, // remarks, ignoring case
    {u"hidden_word"_s, {}, {}},        // the code is not searched
    {{}, u"Reports"_s, {u"Snippet 2"_s, u"Snippet 10"_s}},
    {u"tenth"_s, u"Reports"_s, {u"Snippet 10"_s}},
  };
  for (const auto& c : cases) {
    FFrame->beTextFilter->setText(c.Search);
    // Entry 0 is "All Labels", which lifts the label filter. Each case sets both filters, so
    // nothing is carried over from the case before.
    FFrame->cbLabels->setCurrentIndex(c.Label.isEmpty() ? 0 : FFrame->cbLabels->findText(c.Label));
    EXPECT_EQ(Listed(), c.Listed) << c.Search.toStdString() << " " << c.Label.toStdString();
  }
  // The chosen label survives a reload.
  FFrame->ReloadSnippets();
  EXPECT_EQ(FFrame->cbLabels->currentText(), u"Reports"_s);
}

TEST_F(SnippetManagerFrame, TheHostEditorCompletesTheSnippetsOfItsTypeWhateverIsShown)
{
  FFrame->SetConnType(ccMYSQL);
  // SetUp turned presets on, so this one click hides them from the rows; the editor's keywords
  // must still include them.
  FFrame->miShowPresetSnippetClick();
  ASSERT_FALSE(FFrame->ShowPresetSnippets());
  int64_t expected = 0;
  {
    // The list is locked only while it is counted, and the block releases it before the editor is
    // asked.
    const auto locked = FProject->SnippetList().LockList();
    for (const TDeverirHandle handle : locked.Items())
      if (auto* snippet = dynamic_cast<TCMSnippet*>(ObtainCMBase(handle, false)))
        expected += FFrame->MatchesConnType(snippet->FSnippetConnType_Cache) ? 1 : 0;
  }
  // Three of the fixture's files match MySQL: "General one", "Snippet 2" and "Snippet 10". More
  // than three means that presets are counted too, without which the test would say nothing about
  // hidden ones.
  EXPECT_GT(expected, 3);
  EXPECT_EQ(FMemo->DynamicKeywordCount(EESnippetList), expected);
}

TEST_F(SnippetManagerFrame, TheMenuFitsTheRowUnderTheMouse)
{
  FFrame->SetConnType(ccMYSQL);
  const auto visible = [&] {
    QStringList shown;
    // Entries that do not fit the row are hidden rather than removed from the menu, so visibility
    // is what has to be compared.
    for (QAction* action : FFrame->PopupSnippet->actions())
      if (action->isVisible() && !action->isSeparator())
        shown << action->text();
    return shown;
  };
  const QString edit = Translate(u"Edit Snippet"_s) + u"..."_s, fresh = Translate(u"New Snippet"_s) + u"..."_s,
                remove = Translate(u"Delete Snippet"_s), duplicate = Translate(u"Duplicate Snippet"_s) + u"..."_s,
                others = Translate(u"Show Snippets For Other Database Type"_s),
                presets = Translate(u"Show Preset Snippets"_s), refresh = Translate(u"Refresh"_s);
  // No snippet stands for the empty area below the rows, where only the entries that need no
  // snippet remain.
  FFrame->PreparePopup(nullptr);
  EXPECT_EQ(visible(), (QStringList{fresh, others, presets, refresh}));
  Select(u"Snippet 2"_s);
  FFrame->PreparePopup(FFrame->SelectedSnippet());
  EXPECT_EQ(visible(), (QStringList{edit, fresh, remove, duplicate, others, presets, refresh}));
  TCMSnippet* preset = FirstPreset();
  ASSERT_NE(preset, nullptr);
  Select(preset->FName_Cache);
  FFrame->PreparePopup(FFrame->SelectedSnippet());
  // A preset cannot be deleted, so that entry is missing. Edit stays, as the designer opens a
  // preset read-only.
  EXPECT_EQ(visible(), (QStringList{edit, fresh, duplicate, others, presets, refresh}));
}

TEST_F(SnippetManagerFrame, TheDisplayOptionsAreStoredNegated)
{
  FFrame->SetConnType(ccMYSQL);
  const auto stored = [](const QString& name) {
    TDeverirRegistry registry;
    EXPECT_TRUE(registry.OpenKeyReadOnly(u"Software\\Ambervale\\DeverirOrvanta"_s));
    // 99 stands for a missing value, which keeps it apart from a stored 0 or 1.
    return registry.ReadDword(name).value_or(99);
  };
  FFrame->miShowPresetSnippetClick();
  EXPECT_FALSE(FFrame->miShowPresetSnippet->isChecked() && FFrame->ShowPresetSnippets());
  // The stored value says hide where the option says show: presets go from shown to hidden, so 1
  // is written. The option for other types starts off, so its first click below turns it on and
  // writes 0.
  EXPECT_EQ(stored(u"HidePresetSnippets"_s), 1u);
  EXPECT_FALSE(DeverirOptions.ShowPresetSnippets);
  for (TCMSnippet* snippet : FFrame->VisibleSnippets())
    EXPECT_FALSE(snippet->FSnippetIsPreset_Cache);
  FFrame->miShowPresetSnippetClick();
  EXPECT_EQ(stored(u"HidePresetSnippets"_s), 0u);
  FFrame->miShowDiffConnTypeSnippetClick();
  EXPECT_EQ(stored(u"HideDiffConnTypeSnippets"_s), 0u);
  EXPECT_TRUE(DeverirOptions.ShowDiffConnTypeSnippets);
}

TEST_F(SnippetManagerFrame, ADoubleClickOrADropInsertsAndSelectsTheFirstPlaceholder)
{
  FFrame->SetConnType(ccREDIS);
  Select(u"Redis get"_s);
  TCMSnippet* snippet = FFrame->SelectedSnippet();
  ASSERT_NE(snippet, nullptr);
  FMemo->SetText("é\n");
  // "é" takes two bytes and the line break one, so position 3 is the start of the second line.
  FMemo->SetCurrentPosition(3);
  FFrame->InsertIntoHost(snippet);
  EXPECT_EQ(FMemo->GetText(), "é\nGET key");
  // The placeholder counts from the start of the snippet. Inserted at 3, its start of 4 becomes 7
  // in the editor, and the three bytes from there are "key".
  EXPECT_EQ(FMemo->GetSelectedText(), "key");

  // A drop: the library has inserted the text; the block names the snippet by id.
  TCustomDropSource* source = FFrame->PrepareDrag();
  ASSERT_NE(source, nullptr);
  const std::unique_ptr<QMimeData> data(source->CreateMimeData());
  EXPECT_EQ(data->text(), u"GET key"_s);
  FMemo->SetText("GET key");
  DropSnippetBlock(FMemo->EditorKey(), data->data(CustomDragFormat()), 0);
  // The text was dropped at position 0, so the placeholder keeps its own numbers.
  EXPECT_EQ(FMemo->GetPlaceholders(), (QList<TEEPlaceholder>{{4, 3}}));
  EXPECT_EQ(FMemo->GetSelectedText(), "key");

  // A block of another process, or an id no longer registered, marks nothing.
  FMemo->SetText("GET key");
  TCustomDragBlock read;
  // The ids are taken out of the genuine block, so the block built next differs from it in the
  // process tag alone.
  ASSERT_TRUE(ReadCustomDragBlock(data->data(CustomDragFormat()), DragProcessTag(), read));
  DropSnippetBlock(FMemo->EditorKey(), BuildCustomDragBlock(DragProcessTag() + 1, 0, read.Ids), 0);
  // With its items cleared, the source no longer answers for the id that the earlier data still
  // carries.
  source->SetItems({});
  DropSnippetBlock(FMemo->EditorKey(), data->data(CustomDragFormat()), 0);
  EXPECT_TRUE(FMemo->GetPlaceholders().isEmpty());

  // With the host editor disabled nothing is inserted and no drag starts.
  FMemo->setEnabled(false);
  FFrame->InsertIntoHost(snippet);
  EXPECT_EQ(FMemo->GetText(), "GET key");
  EXPECT_EQ(FFrame->PrepareDrag(), nullptr);
}

TEST_F(SnippetManagerFrame, DeletingAskesFirstAndRemovesTheFile)
{
  FFrame->SetConnType(ccMYSQL);
  Select(u"Snippet 10"_s);
  OnModalDialog<TWDialogForm>([](TWDialogForm& box) { box.btCancel->click(); });
  FFrame->miDeleteSnippetClick();
  // Deleting runs on a thread. Waiting here, even after a refusal, makes sure that a deletion
  // started by mistake would have shown by now.
  FCenter.WaitThreadsTerminate();
  EXPECT_TRUE(QFile::exists(Engine::SnippetFolder() + u"/Snippet 10.json"_s));

  OnModalDialog<TWDialogForm>([](TWDialogForm& box) { box.btOK->click(); });
  FFrame->miDeleteSnippetClick();
  FCenter.WaitThreadsTerminate();
  EXPECT_FALSE(QFile::exists(Engine::SnippetFolder() + u"/Snippet 10.json"_s));
  // The deletion changed the engine's side only; the project's wrappers are updated first, and
  // then the panel is reloaded from them.
  UpdateGroupObjectLists(FProject, gnSnippet);
  FFrame->ReloadSnippets();
  EXPECT_EQ(Listed(), (QStringList{u"General one"_s, u"Snippet 2"_s}));
}

TEST_F(SnippetManagerFrame, ANewSnippetFromTextStartsWithThatCode)
{
  FFrame->SetConnType(ccMYSQL);
  QByteArray shown;
  QString caption;
  // Registered first, because the designer runs as a modal dialog inside NewSnippetFromString and
  // the test gets no other chance to reach it.
  OnModalDialog<TSnippetDesignForm>([&](TSnippetDesignForm& designer) {
    // The code is filled in while the designer prepares, so it is read only once the form is no
    // longer busy.
    EXPECT_TRUE(ServeMainThreadUntil([&] { return !designer.IsBusy(); }));
    shown = designer.EEMemo_Code()->GetText();
    caption = designer.windowTitle();
    // The given text already counts as an unsaved change, hence the star in the caption, so
    // closing asks. This inner handler must be in place before the click, and its No drops the
    // snippet.
    OnModalDialog<TWDialogForm>([](TWDialogForm& box) { box.btNo->click(); });
    designer.btCancel->click();
  });
  FFrame->NewSnippetFromString(u"SELECT ✓"_s);
  EXPECT_EQ(shown, QByteArray("SELECT ✓"));
  EXPECT_EQ(caption, u"* New Snippet"_s);
}

TEST_F(SnippetManagerFrame, ThePanelAndTheDesignerShowInEachTheme)
{
  // The whole set is kept, since ReadStoredOptions replaces more than the theme.
  const TDeverirOptions saved = DeverirOptions;
  ReadStoredOptions();
  const QString folder = QCoreApplication::applicationDirPath() + u"/../test-output/editor"_s;
  QDir().mkpath(folder);
  QColor backgrounds[2];
  for (const bool dark : {false, true}) {
    DeverirOptions.DeverirTheme = dark ? themeDark : themeWindows;
    dark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
    const QString theme = dark ? u"dark"_s : u"light"_s;
    {
      TSnippetManagerFrame frame(nullptr);
      frame.SetSnippetMemo(FMemo);
      frame.SetProject(FProject);
      frame.PrepareShow();
      frame.SetConnType(ccMYSQL);
      frame.resize(309, 420);
      frame.show();
      const QImage picture = frame.grab().toImage();
      picture.save(folder + u"/snippet-manager-"_s + theme + u".png"_s);
      const QRect firstRow = frame.vtSnippets->visualRect(frame.vtSnippets->model()->index(0, 0))
                               .translated(frame.vtSnippets->viewport()->mapTo(&frame, QPoint(0, 0)));
      // The lower right corner of the row lies clear of a short name, so the pixel there gives the
      // plain background to measure the text against.
      const QColor background = picture.pixelColor(firstRow.right() - 2, firstRow.bottom() - 2);
      EXPECT_GT(InkContrast(picture, firstRow.adjusted(40, 0, 0, 0), background), 2.0) << "the first snippet's name";
      backgrounds[dark ? 1 : 0] = background;
    }
    TSnippetDesignForm designer;
    designer.SetConnType(ccMYSQL);
    bool prepared = false;
    QObject::connect(&designer, &TSnippetDesignForm::Prepared, [&] { prepared = true; });
    designer.PrepareShowLibCC(Named(u"Snippet 2"_s)->FCCHandle, FProject->FCCHandle, false);
    designer.ApplyTheme();
    designer.show();
    ASSERT_TRUE(ServeMainThreadUntil([&] { return prepared; }));
    const QImage picture = designer.grab().toImage();
    picture.save(folder + u"/snippet-designer-"_s + theme + u".png"_s);
    const QColor window = designer.palette().color(QPalette::Window);
    EXPECT_GT(InkContrast(picture, designer.laCode->geometry(), window), 2.0) << "the Code label";
    EXPECT_EQ(dark, window.lightness() < 128);
    // The code editor, holding the snippet, in the editor colours of the theme.
    const uint32_t option = dark ? DeverirOptions.EditorBackgroundColorDark : DeverirOptions.EditorBackgroundColor;
    // The option holds red in its lowest byte, then green, then blue: 0x102030 gives red 0x30,
    // green 0x20 and blue 0x10.
    const QColor editorBack(option & 0xFF, (option >> 8) & 0xFF, (option >> 16) & 0xFF);
    const QRect code = designer.plCode->geometry();
    EXPECT_EQ(picture.pixelColor(code.right() - 30, code.center().y()), editorBack);
    EXPECT_GT(InkContrast(picture, QRect(code.left() + 2, code.top() + 2, 200, 20), editorBack), 2.0) << "the code";
  }
  DeverirOptions = saved;
  DeverirOptions.DeverirTheme = themeWindows;
  ApplyLightStyle(false);
  // Equal colours would mean that the rows did not follow the theme, even if the text was readable
  // in both.
  EXPECT_NE(backgrounds[0], backgrounds[1]);
}

} // namespace
