// The new-connection picker: its tiles and sections, the five recents kept in the settings both
// ways, search and filter boxes, the keyboard, the list view, the embedded connection dialog kept
// or replaced by the choice, and its pictures in both themes.
#include "shell/NewConnectionPicker.h"

#include "shell/ConnectionPickerControls.h"
#include "shell/ConnectionURIPanel.h"
#include "core/DeverirThreadCenter.h"
#include "core/MessageBoxes.h"
#include "model/CONotificationCenter.h"

#include "core/DeverirOptions.h"
#include "model/ConnectionChoiceKeys.h"
#include "platform/DeverirRegistry.h"

#include "support/FacadeContext.h"
#include "support/FakeConnectionEditor.h"
#include "support/QtPrinters.h"
#include "support/ThemePictures.h"
#include "support/Waiting.h"

#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Sits under the Connection key that SetUp and TearDown delete whole, so each test starts and ends
// without stored recents. Every recent is a numbered subkey below it.
const QString PickerRecentsKey = ProductKey + u"\\Connection\\Recents"_s;

// One choice in the picker: a kind and its provider. The defaulted equality lets a whole vector of
// them be compared at once, so length and order count as well as the pairs themselves.
struct TChoice {
  TCCConnType Type;
  int32_t Provider;
  bool operator==(const TChoice&) const = default;
};

// Writes the words exactly as given, without converting them from a kind or provider, so a test
// can also store a key that the picker should refuse.
void WriteRecent(int entry, const QString& type, const QString& provider)
{
  TDeverirRegistry registry;
  // SetUp has deleted the tree, so this has to succeed for a key that does not exist yet. A failed
  // ASSERT leaves only this helper; the calling test goes on.
  ASSERT_TRUE(registry.OpenKey(PickerRecentsKey + u"\\"_s + QString::number(entry), true));
  registry.WriteString(u"ConnectionType"_s, type);
  registry.WriteString(u"ServiceProvider"_s, provider);
}

// Reads the settings directly instead of asking the picker, so a test sees what was really
// written, in the order of the entry numbers.
std::vector<TChoice> StoredConnectionRecents()
{
  std::vector<TChoice> stored;
  // Ten entries are probed though five are expected, so a sixth left behind would lengthen the
  // result and fail the comparison.
  for (int entry = 0; entry < 10; ++entry) {
    TDeverirRegistry registry;
    // A missing entry is passed over and does not end the loop: entries 0 and 2 without a 1 would
    // still give two choices.
    if (!registry.OpenKeyReadOnly(PickerRecentsKey + u"\\"_s + QString::number(entry)))
      continue;
    const TCCConnType type = KeyToConnType(registry.ReadString(u"ConnectionType"_s).value_or(QString()));
    // The provider word is converted together with its kind, so the kind has to be read first. A
    // missing value is converted as an empty text.
    stored.push_back({type, KeyToServiceProvider(type, registry.ReadString(u"ServiceProvider"_s).value_or(QString()))});
  }
  return stored;
}

// Reduces tiles to comparable pairs in their given order. The optional filter asks isHidden, the
// tile's own flag, because isVisible is false for every tile as long as the picker's window is not
// shown.
std::vector<TChoice> TileChoices(const std::vector<TConnectionButton*>& buttons, bool shownOnly = false)
{
  std::vector<TChoice> choices;
  for (const TConnectionButton* button : buttons)
    if (!shownOnly || !button->isHidden())
      choices.push_back({button->ConnType(), button->ServiceProvider()});
  return choices;
}

// Open makes the picker, the lookups and ChooseAndSave work on that current picker, and the fake
// factory records the embedded dialogs it asks for. The factory belongs to the test and not to the
// picker, so its counts run on when Open is called again.
class NewConnectionPickerTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFacade.IsOpen());
    TDeverirRegistry().DeleteKey(ProductKey + u"\\Connection"_s);
  }
  void TearDown() override
  {
    // The picker goes before the key is deleted, so anything it might still store while closing is
    // removed too.
    FPicker.reset();
    TDeverirRegistry().DeleteKey(ProductKey + u"\\Connection"_s);
  }

  // Replaces the current picker, which destroys the former one: references and tile pointers taken
  // from it are dead after this call. The window is prepared but not shown; tests that need it on
  // screen call show themselves.
  TConnectionDialogForm& Open()
  {
    FPicker = std::make_unique<TConnectionDialogForm>(FEditors);
    FPicker->PrepareShow();
    return *FPicker;
  }

  // Looks among the basic and vendor tiles only. A recent with the same kind and provider has a
  // tile of its own, which is never returned here. Null means that no such tile exists.
  TConnectionButton* Tile(TCCConnType type, int32_t provider)
  {
    for (const auto* list : {&FPicker->BasicButtons(), &FPicker->VendorButtons()})
      for (TConnectionButton* button : *list)
        if (button->ConnType() == type && button->ServiceProvider() == provider)
          return button;
    return nullptr;
  }

  // A filter box carries its kind as a number in the dynamic property "tag". Null means there is
  // no box for that kind, as for a type that appears only among the vendors.
  TImageCheckBox* KindBox(TCCConnType type)
  {
    for (TImageCheckBox* box : FPicker->KindFilters())
      if (box->property("tag").toInt() == type)
        return box;
    return nullptr;
  }

  // Chooses the tile, goes Next and lets the embedded dialog save.
  void ChooseAndSave(TCCConnType type, int32_t provider)
  {
    FPicker->SelectButton(Tile(type, provider));
    FPicker->GoNext();
    // Stops here when Next brought no dialog, since the line below dereferences it.
    ASSERT_TRUE(FEditors.Last);
    // The number is an arbitrary handle; it only has to come back from the picker's
    // NewServerHandle.
    FEditors.Last->SaveAs(4242);
  }

  // Members are destroyed in reverse order, so the picker goes before the factory it was given,
  // and the facade goes last.
  TFacadeContext FFacade;
  TFakeEditorFactory FEditors;
  std::unique_ptr<TConnectionDialogForm> FPicker;
};

TEST_F(NewConnectionPickerTest, WithoutRecentsTheFirstKindIsChosenAndEveryTileHasAPlace)
{
  TConnectionDialogForm& picker = Open();
  EXPECT_TRUE(picker.RecentButtons().empty());
  // Fatal on purpose: front() on an empty list would be undefined.
  ASSERT_FALSE(picker.BasicButtons().empty());
  EXPECT_EQ(picker.BasicButtons().front()->ConnType(), ccMYSQL);
  EXPECT_EQ(picker.SelectedButton(), picker.BasicButtons().front());
  EXPECT_TRUE(picker.btNext->isEnabled());
  EXPECT_EQ(picker.windowTitle(), u"New Connection"_s);
  // Dameng stands only among the vendors, never as a kind of its own.
  for (const TConnectionButton* button : picker.BasicButtons())
    EXPECT_NE(button->ConnType(), ccDAMENG);
  // Every tile sits in the grid cell its row and column name.
  for (const auto* list : {&picker.BasicButtons(), &picker.VendorButtons()})
    for (TConnectionButton* button : *list)
      EXPECT_EQ(picker.ButtonGrid().at(size_t(button->Row())).at(size_t(button->Column())), button);
}

TEST_F(NewConnectionPickerTest, RecentsLoadUpToSixAndASaveKeepsFiveNewestFirstWithoutDuplicates)
{
  WriteRecent(0, u"ctPGSQL"_s, u"spDefault"_s);
  WriteRecent(1, u"ctMYSQL"_s, u"spRDS"_s);
  WriteRecent(2, u"ctmysql"_s, u"spDefault"_s); // a key in the wrong case is no kind
  // A provider word that SQLite does not know still loads, as provider 0; only an unknown kind
  // drops the entry.
  WriteRecent(3, u"ctSQLITE"_s, u"spAnything"_s);
  WriteRecent(4, u"ctMYSQL"_s, u"spDefault"_s);
  WriteRecent(5, u"ctPGSQL"_s, u"spRDS"_s);
  TConnectionDialogForm& picker = Open();
  // Six entries are stored and entry 2 is dropped for its kind, which leaves these five in their
  // stored order.
  const std::vector<TChoice> loaded = {{ccPGSQL, 0}, {ccMYSQL, 1}, {ccSQLITE, 0}, {ccMYSQL, 0}, {ccPGSQL, 1}};
  EXPECT_EQ(TileChoices(picker.RecentButtons()), loaded);
  // The newest recent heads the grid and is chosen.
  EXPECT_EQ(picker.SelectedButton(), picker.RecentButtons().front());

  // Choosing a recent again moves it to the front without a second entry.
  ChooseAndSave(ccMYSQL, 0);
  EXPECT_EQ(picker.result(), QDialog::Accepted);
  EXPECT_EQ(picker.NewServerHandle(), 4242u);
  // Plain MySQL was fourth and is now first; the other four keep their order. The unreadable entry
  // 2 is gone from the settings as well, or it would turn up here as an extra pair.
  const std::vector<TChoice> saved = {{ccMYSQL, 0}, {ccPGSQL, 0}, {ccMYSQL, 1}, {ccSQLITE, 0}, {ccPGSQL, 1}};
  EXPECT_EQ(StoredConnectionRecents(), saved);

  // A new choice pushes the oldest out: five stay.
  Open();
  ChooseAndSave(ccMARIADB, 0);
  // MariaDB goes in front of the five, and the last one, PostgreSQL with provider 1, falls out.
  const std::vector<TChoice> pushed = {{ccMARIADB, 0}, {ccMYSQL, 0}, {ccPGSQL, 0}, {ccMYSQL, 1}, {ccSQLITE, 0}};
  EXPECT_EQ(StoredConnectionRecents(), pushed);

  Open().ClearRecents();
  // Asked through FPicker because the local reference still names the first picker, which the
  // later calls of Open have destroyed.
  EXPECT_TRUE(FPicker->RecentButtons().empty());
  EXPECT_TRUE(StoredConnectionRecents().empty());
  // The chosen tile may have been a recent that no longer exists, so the choice has to move to one
  // that does.
  EXPECT_EQ(FPicker->SelectedButton(), FPicker->BasicButtons().front());
}

TEST_F(NewConnectionPickerTest, SearchMatchesKeywordsAndHidesKindBoxesWithoutMatches)
{
  TConnectionDialogForm& picker = Open();
  // EmptyShown is true for a text that no tile matches; then the caption appears and Next is off.
  struct TCase {
    QString Text;
    bool EmptyShown;
  };
  for (const TCase& item : std::vector<TCase>{{u"aws"_s, false}, {u"oracle"_s, false}, {u"zzz"_s, true}}) {
    SCOPED_TRACE(item.Text.toStdString());
    picker.Search(item.Text);
    for (const auto* list : {&picker.BasicButtons(), &picker.VendorButtons()})
      for (const TConnectionButton* button : *list) {
        const QStringList words = button->Keywords();
        // The expectation comes from each tile's own keywords, so this loop checks the filtering.
        // The fixed cases after it check that particular words belong to particular tiles.
        const bool matches = std::ranges::any_of(
          words, [&](const QString& word) { return word.contains(item.Text, Qt::CaseInsensitive); });
        EXPECT_EQ(!button->isHidden(), matches) << button->Caption().toStdString();
      }
    EXPECT_EQ(picker.EmptyCaption().isEmpty(), !item.EmptyShown);
    EXPECT_EQ(picker.btNext->isEnabled(), !item.EmptyShown);
  }
  // Follows a search that hid every tile, so it also shows that each search starts from all tiles
  // and not from those still visible.
  picker.Search(u"aws"_s);
  EXPECT_TRUE(KindBox(ccSQLITE)->isHidden()) << "no AWS tile of SQLite";
  EXPECT_FALSE(KindBox(ccMYSQL)->isHidden());
  picker.Search(u"oracle"_s);
  EXPECT_TRUE(Tile(ccMYSQL, 0)->isHidden()) << "the plain MySQL tile leaves its vendor out";
  EXPECT_EQ(picker.EmptyCaption(), QString());
  picker.Search(u"zzz"_s);
  EXPECT_EQ(picker.EmptyCaption(), u"No items found"_s);
  // A single space matches names with a space, and every filter box stays.
  picker.beSearch->setText(u" "_s);
  picker.Search(u" "_s);
  for (TImageCheckBox* box : picker.KindFilters())
    EXPECT_FALSE(box->isHidden());
  // None of the plain MySQL tile's keywords holds a space, while provider 1 has one that does.
  EXPECT_TRUE(Tile(ccMYSQL, 0)->isHidden());
  EXPECT_FALSE(Tile(ccMYSQL, 1)->isHidden());
}

TEST_F(NewConnectionPickerTest, KindBoxesCombineOnlyWithCtrlAndLeaveSeparateProductsOut)
{
  TConnectionDialogForm& picker = Open();
  TImageCheckBox* mysql = KindBox(ccMYSQL);
  TImageCheckBox* postgres = KindBox(ccPGSQL);
  ASSERT_TRUE(mysql && postgres);
  // setChecked does not emit clicked, so the test sets the state a click would leave and then
  // calls the handler itself. The second argument says whether Ctrl is held.
  mysql->setChecked(true);
  picker.ClickFilter(mysql, false);
  postgres->setChecked(true);
  picker.ClickFilter(postgres, false);
  // Without Ctrl the box just clicked is the only one left checked, so MySQL loses its check and
  // its tiles.
  EXPECT_FALSE(mysql->isChecked());
  EXPECT_FALSE(Tile(ccPGSQL, 1)->isHidden());
  EXPECT_TRUE(Tile(ccMYSQL, 1)->isHidden());

  mysql->setChecked(true);
  picker.ClickFilter(mysql, true);
  EXPECT_TRUE(postgres->isChecked());
  for (const auto* list : {&picker.BasicButtons(), &picker.VendorButtons()})
    for (const TConnectionButton* button : *list) {
      // With both boxes checked, a tile needs one of the two kinds and must not be a provider that
      // counts as a separate product, even though such a provider shares the kind.
      const bool wanted = (button->ConnType() == ccMYSQL || button->ConnType() == ccPGSQL) &&
                          !IsDistinctProductProvider(button->ConnType(), button->ServiceProvider());
      EXPECT_EQ(!button->isHidden(), wanted) << button->Caption().toStdString();
    }
}

TEST_F(NewConnectionPickerTest, TheEmbeddedDialogIsKeptForAnotherProviderAndReplacedForAnotherProduct)
{
  TConnectionDialogForm& picker = Open();
  picker.SelectButton(Tile(ccMYSQL, 0));
  picker.GoNext();
  // Made counts the dialogs the factory has created, which tells a kept dialog from a replaced one
  // further down.
  ASSERT_EQ(FEditors.Made, 1);
  EXPECT_EQ(picker.windowTitle(), u"New Connection (MySQL)"_s);
  EXPECT_TRUE(FEditors.Last->Setup.ShowBack);
  FEditors.Last->BackRequested();
  EXPECT_TRUE(picker.btNext->isVisible() || !picker.isVisible());
  EXPECT_EQ(picker.SelectedButton(), Tile(ccMYSQL, 0));

  picker.SelectButton(Tile(ccMYSQL, 1));
  picker.GoNext();
  // Provider 1 is still the same product, so the count stays at 1 and the open dialog is told of
  // the new provider instead.
  EXPECT_EQ(FEditors.Made, 1);
  EXPECT_EQ(FEditors.Last->ProviderUpdates, 1);
  EXPECT_EQ(FEditors.Last->ServiceProvider(), 1);

  FEditors.Last->BackRequested();
  picker.SelectButton(Tile(ccMYSQL, 14)); // TiDB, a product of its own
  picker.GoNext();
  // The kind is still MySQL, so comparing kinds alone would have kept the old dialog; the separate
  // product makes the count 2. Last now points to the new dialog.
  EXPECT_EQ(FEditors.Made, 2);
  EXPECT_EQ(FEditors.Last->ConnType(), ccMYSQL);
  EXPECT_EQ(FEditors.Last->ServiceProvider(), 14);

  // Back to a choice that the filters hide meanwhile clears the filters and shows its tile again.
  picker.Search(u"postgres"_s);
  ASSERT_TRUE(Tile(ccMYSQL, 14)->isHidden());
  FEditors.Last->BackRequested();
  EXPECT_EQ(picker.SelectedButton(), Tile(ccMYSQL, 14));
  EXPECT_FALSE(Tile(ccMYSQL, 14)->isHidden());
  EXPECT_EQ(picker.beSearch->text(), QString());
}

TEST_F(NewConnectionPickerTest, TypingOnTheTilesSearchesAndArrowsMoveTheChoice)
{
  TConnectionDialogForm& picker = Open();
  picker.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
  TConnectionButton* first = picker.ButtonGrid().front().front();
  picker.SelectButton(first);
  QTest::keyClick(&picker, Qt::Key_Right);
  // The grid's first tile is in column 0, so Right leads to column 1 and Left must return to the
  // very same tile.
  EXPECT_EQ(picker.SelectedButton()->Column(), 1);
  QTest::keyClick(&picker, Qt::Key_Left);
  EXPECT_EQ(picker.SelectedButton(), first);
  QTest::keyClick(&picker, Qt::Key_Plus);
  // Plus is no text to search for, so the box stays empty; the letter after it does go there.
  EXPECT_EQ(picker.beSearch->text(), QString());
  QTest::keyClick(&picker, Qt::Key_M);
  EXPECT_EQ(picker.beSearch->text(), u"m"_s);
}

TEST_F(NewConnectionPickerTest, TheListViewShowsTheSameChoicesAndIsRemembered)
{
  TConnectionDialogForm& picker = Open();
  picker.ShowListView();
  EXPECT_TRUE(picker.IsListView());
  int tiles = 0;
  // The iterator also visits the section rows. Only rows that hold a tile pointer under this role
  // count, each adding 1.
  for (QTreeWidgetItemIterator it(picker.ConnTree()); *it; ++it)
    tiles += (*it)->data(0, Qt::UserRole + 1).value<TConnectionButton*>() != nullptr;
  EXPECT_EQ(size_t(tiles), picker.BasicButtons().size() + picker.VendorButtons().size());
  // Open builds a new picker, so the style can only come from what the former one stored.
  EXPECT_TRUE(Open().IsListView()) << "the view style is kept";
  FPicker->ShowIconView();
  EXPECT_FALSE(Open().IsListView());
}

// The picker is 700 high; a lower screen (the headless one is 600) gets a picker that fits it.
TEST_F(NewConnectionPickerTest, ThePickerFitsAScreenLowerThanItself)
{
  TConnectionDialogForm& picker = Open();
  const int workArea = picker.screen()->availableGeometry().height();
  EXPECT_LE(picker.height(), workArea);
  // On a work area of 600 both checks together demand exactly 600; on one of 1000 any height from
  // 640 up passes.
  EXPECT_GE(picker.height(), std::min(workArea, 640)) << "only as much lower as the screen needs";
}

TEST_F(NewConnectionPickerTest, ThePickerIsDrawnInBothThemes)
{
  // One recent puts the recents section into the pictures too.
  WriteRecent(0, u"ctPGSQL"_s, u"spDefault"_s);
  const QString folder = TestOutputFolder(u"connections"_s);
  for (const bool list : {false, true}) {
    const auto pictures = DrawInBothThemes([&](bool dark) {
      TConnectionDialogForm& picker = Open();
      // The view is set in both cases, because a new picker opens in the style last used and the
      // list round follows the icon round.
      list ? picker.ShowListView() : picker.ShowIconView();
      picker.show();
      // EXPECT and not ASSERT, since the lambda returns a picture and a fatal assertion needs a
      // void function.
      EXPECT_TRUE(QTest::qWaitForWindowExposed(&picker));
      const QImage picture = picker.grab().toImage();
      picture.save(folder + u"/picker-%1-%2.png"_s.arg(list ? u"list"_s : u"icons"_s, dark ? u"dark"_s : u"light"_s));
      if (!list) {
        // The chosen tile carries the selection's tint, unlike the empty space beside the grid.
        const QRect tile(picker.SelectedButton()->mapTo(&picker, QPoint(0, 0)), picker.SelectedButton()->size());
        EXPECT_NE(picture.pixelColor(tile.center().x(), tile.bottom() - 2),
                  picture.pixelColor(picture.width() - 12, picture.height() / 2));
      }
      FPicker.reset();
      return picture;
    });
    // The filter pane on the left follows the theme.
    const QPoint leftPane(100, 400);
    // Index 0 is the light picture and 1 the dark one. Lightness runs from 0 to 255, and a pane
    // between 110 and 150 would fail for either theme.
    EXPECT_LT(pictures[1].pixelColor(leftPane).lightness(), 110);
    EXPECT_GT(pictures[0].pixelColor(leftPane).lightness(), 150);
  }
}

} // namespace

// "New Connection with URI...": the URI the user enters goes to the core library on a worker; a
// connection URI of this program opens the connection dialog of its kind on that URI (nothing is
// saved yet), and Back returns to the picker with that kind's tile chosen. A text that is no such
// URI leaves the panel open with the picker usable again, and no dialog is made.
TEST_F(NewConnectionPickerTest, ANewConnectionStartsFromAUri)
{
  TDeverirThreadCenter threads;
  // The program's global pointer is set to this test's own centre; the former one is kept for the
  // guard to put back.
  TDeverirThreadCenter* const savedThreads = std::exchange(DeverirThreadCenter, &threads);
  TCONotificationCenter center(FFacade.Handle());
  CONotificationCenter = &center;
  // Swallows messages, so that a refused URI cannot hold the test up with a box.
  SetMessagePresenter([](const QString&, int) {});
  // Declared after the centres, so it runs before they are destroyed, also when an ASSERT leaves
  // the test early. The picker goes first and the workers are awaited while the global pointers
  // are still set.
  const auto restore = qScopeGuard([&] {
    FPicker.reset();
    threads.WaitThreadsTerminate();
    SetMessagePresenter({});
    CONotificationCenter = nullptr;
    DeverirThreadCenter = savedThreads;
  });
  TConnectionDialogForm& picker = Open();
  picker.show();
  auto* uriButton = picker.findChild<QPushButton*>(u"btNewConnWithURI"_s);
  ASSERT_TRUE(uriButton);
  EXPECT_EQ(uriButton->text(), u"New Connection with URI..."_s);
  TConnectionURIPanel* panel = picker.URIPanel();
  // Returns as soon as Apply is clicked. The URI is handled on a worker, so the caller has to
  // serve the main thread before it checks the outcome.
  const auto enter = [&](const QString& uri) {
    uriButton->click();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->ApplyButton()->isEnabled()) << "Apply waits for a text";
    EXPECT_FALSE(panel->CopyButton()->isVisible());
    // isEnabledTo takes in the parents between the widget and the picker, so a disabled container
    // counts as much as a disabled tile.
    EXPECT_FALSE(picker.btNext->isEnabledTo(&picker) && Tile(ccMYSQL, 0)->isEnabledTo(&picker))
      << "the tiles wait behind the panel";
    panel->DeverirMemo()->setPlainText(uri);
    panel->ApplyButton()->click();
  };

  enter(u"https://example.com/"_s);
  // Back from the worker: the wait cursor goes and the panel can be used again.
  ASSERT_TRUE(ServeMainThreadUntil([&] { return picker.cursor().shape() != Qt::WaitCursor; }));
  EXPECT_TRUE(panel->ApplyButton()->isEnabled());
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(FEditors.Made, 0);
  panel->CancelButton()->click();
  EXPECT_FALSE(panel->isVisible());
  EXPECT_TRUE(Tile(ccMYSQL, 0)->isEnabledTo(&picker));

  const QString uri = u"deverir://bi@connection/postgresql?name=Sales&host=db.example.com&port=5432&user=user"_s;
  enter(uri);
  // The dialog is made only after the worker's answer reaches the main thread, hence the wait.
  ASSERT_TRUE(ServeMainThreadUntil([&] { return FEditors.Last != nullptr; }));
  EXPECT_EQ(FEditors.Last->Setup.ConnType, ccPGSQL);
  // The URI names no provider, so the plain PostgreSQL one, 0, is used; the text itself arrives
  // unchanged.
  EXPECT_EQ(FEditors.Last->Setup.ServiceProvider, 0);
  EXPECT_EQ(FEditors.Last->Setup.URI, uri);
  EXPECT_TRUE(FEditors.Last->Setup.URIIsDeverir);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_FALSE(uriButton->isVisible());
  EXPECT_EQ(picker.windowTitle(), u"New Connection (PostgreSQL)"_s);
  emit FEditors.Last->BackRequested();
  EXPECT_TRUE(uriButton->isVisible());
  EXPECT_EQ(picker.SelectedButton(), Tile(ccPGSQL, 0));
}
