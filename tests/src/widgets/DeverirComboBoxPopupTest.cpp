// The combo box's own drop-down tree: where it goes, how it opens, filters and closes, the object
// tree's headings and filters, and how it looks in both themes. No form of this program turns the
// custom popup on yet; the combo box is tested on its own in a small form.
#include "WidgetsFixture.h"
#include "forms/VTFilterFrame.h"
#include "model/CMCloud.h"
#include "model/CMProject.h"
#include "model/CMServer.h"
#include "support/FacadeContext.h"
#include "widgets/DeverirComboBox.h"
#include "widgets/DeverirComboBoxPopup.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

namespace {

// Tests the combo box's own drop-down at two depths: the functions that place and size it are
// called with plain numbers, and the rest drives a form with key presses and clicks.
// ComboPopupTest builds that form and logs the combo box's callbacks as strings in FEvents, so a
// test can check what was committed and in which order. ComboObjectTreeTest adds a small tree of
// clouds, projects and connections, and the screenshot suite draws that tree once per theme. The
// popup is reached through the combo box, so a test opens it before it touches the tree or the
// search box.
struct ComboPlacementCase {
  const char* Name;
  QRect Combo;
  int PopupHeight;
  QPoint Popup;
  bool SearchBarOnTop;
  QPoint Satellite;
};

class ComboPopupPlacementTest : public testing::TestWithParam<ComboPlacementCase> {};

TEST_P(ComboPopupPlacementTest, GoesBelowAboveOrAgainstTheWorkAreaBottom)
{
  const ComboPlacementCase& c = GetParam();
  // The last argument is the gap kept from the bottom when the popup fits neither below nor above
  // the combo box.
  const TComboPopupPlacement placement = PlaceComboPopup(c.Combo, c.PopupHeight, QRect(0, 0, 800, 600), 8);
  EXPECT_EQ(placement.PopupTopLeft, c.Popup);
  EXPECT_EQ(placement.SearchBarOnTop, c.SearchBarOnTop);
  EXPECT_EQ(placement.SatelliteTopLeft, c.Satellite);
}

// Below: 100 + 24 + 322 = 446 is within 600, so the popup starts at 124. Above: the popup ends
// where the combo box begins, 500 - 76 = 424, and the search bar goes to its lower end. Against
// the bottom: 290 + 24 + 322 = 636 is too low and 290 - 322 is negative, so the popup starts at
// 600 - 322 - 8 = 270 and the satellite leaves the combo box to sit on top of it, at 270 - 24 =
// 246.
INSTANTIATE_TEST_SUITE_P(Cases, ComboPopupPlacementTest,
                         testing::Values(ComboPlacementCase{"Below", QRect(50, 100, 120, 24), 322, QPoint(50, 124),
                                                            true, QPoint(50, 100)},
                                         // 500 + 24 + 76 reaches the bottom exactly: no room below.
                                         ComboPlacementCase{"AboveWhenBelowIsFull", QRect(50, 500, 120, 24), 76,
                                                            QPoint(50, 424), false, QPoint(50, 500)},
                                         ComboPlacementCase{"AgainstTheBottom", QRect(700, 290, 90, 24), 322,
                                                            QPoint(700, 270), true, QPoint(700, 246)}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ComboPopupSizeTest, RowsShrinkOneAtATimeButNotBelowEight)
{
  // Sixteen rows need 16 * 20 + 2 + 24 + 16 = 362, and one less costs a whole row. For 300, the
  // remaining 258 holds 12 rows of 20. For 100 two rows would fit, but the floor of 8 wins.
  struct {
    int WorkHeight;
    int Rows;
  } const cases[] = {{1000, 16}, {16 * 20 + 2 + 24 + 16, 16}, {16 * 20 + 1 + 24 + 16, 15}, {300, 12}, {100, 8}};
  for (const auto& c : cases)
    EXPECT_EQ(ComboPopupRowCount(c.WorkHeight, 24, 20, 16), c.Rows) << c.WorkHeight;
}

TEST(ComboPopupSizeTest, HiddenLabelColoursMoveHalfwayRoundingHalvesToEven)
{
  // A channel goes halfway to 255 in the light theme and halfway to 0 in the dark one. The ties
  // show the rounding: 0 gives 127.5 and becomes 128, 2 gives 128.5 and also becomes 128, and a
  // dark 5 gives 2.5 and becomes 2.
  struct {
    int Channel;
    bool Dark;
    int Expected;
  } const cases[] = {{0, false, 128},   {1, false, 128},  {2, false, 128}, {3, false, 129},
                     {255, false, 255}, {255, true, 128}, {5, true, 2},    {4, true, 2}};
  for (const auto& c : cases)
    EXPECT_EQ(HiddenLabelChannel(c.Channel, c.Dark), c.Expected) << c.Channel << (c.Dark ? " dark" : " light");
}

// A form with the combo box and, below it, a line edit that serves as another place to click or to
// move the focus to. Tests show the form themselves, once the items are in.
class ComboPopupTest : public WidgetsFixture {
protected:
  void SetUp() override
  {
    WidgetsFixture::SetUp();
    FForm.resize(400, 300);
    auto* layout = new QVBoxLayout(&FForm);
    // Both widgets belong to FForm and go with it; the pointers here own nothing.
    FCombo = new TDeverirComboBox(&FForm);
    FOther = new QLineEdit(&FForm);
    layout->addWidget(FCombo);
    layout->addWidget(FOther);
    layout->addStretch();
    FCombo->UseCustomPopup = true;
    // OnChange also logs the text at the moment of the call, so comparing the list checks order,
    // number and text together.
    FCombo->OnSelect = [this](TDeverirComboBox*) { FEvents << QStringLiteral("Select"); };
    FCombo->OnChangeImmediate = [this](TDeverirComboBox*) { FEvents << QStringLiteral("ChangeImmediate"); };
    FCombo->OnChange = [this](TDeverirComboBox* box) { FEvents << QStringLiteral("Change ") + box->currentText(); };
  }

  void AddItems(const QStringList& texts)
  {
    for (const QString& text : texts)
      FCombo->Items()->Add(text);
  }

  // Tree() and ShownRows() dereference this without a check, so a test that opens the popup by
  // typing asserts the pointer first.
  TDeverirComboBoxPopup* Popup() const { return FCombo->CustomPopup(); }
  QTreeView* Tree() const { return Popup()->Tree(); }

  // The texts of the rows shown, top-down, children indented by two spaces a level.
  QStringList ShownRows() const
  {
    QStringList rows;
    // indexBelow() follows the view's order and enters expanded nodes but not collapsed ones, so a
    // branch left collapsed shows up as missing rows. An empty model gives an empty list.
    for (QModelIndex node = Tree()->model()->index(0, 0); node.isValid(); node = Tree()->indexBelow(node)) {
      if (!Popup()->IsNodeShown(node))
        continue;
      // The level is the number of parents: "orders" under "Sales" under "Team Cloud" is at level
      // 2 and gets four spaces.
      int level = 0;
      for (QModelIndex parent = node.parent(); parent.isValid(); parent = parent.parent())
        ++level;
      rows << QString(level * 2, u' ') + node.data().toString();
    }
    return rows;
  }
  // An invalid index has no data, so this is empty when no row is selected.
  QString Selected() const { return Popup()->SelectedNode().data().toString(); }

  void TypeInSearchBox(const QString& text) { QTest::keyClicks(Popup()->SearchBox(), text); }

  // Before the form: a commit as the form goes still records its events.
  QStringList FEvents;
  QWidget FForm;
  TDeverirComboBox* FCombo = nullptr;
  QLineEdit* FOther = nullptr;
};

// Opening from the button puts the current text in the search box without filtering by it: "zzz"
// is still listed next to "xab". That text is selected as a whole, so the next key replaces it.
// Neither SetItemIndex() nor the opening raises an event.
TEST_F(ComboPopupTest, TheButtonShowsEveryRowWithTheCurrentItemSelected)
{
  AddItems({QStringLiteral("Tab"), QStringLiteral("abc"), QStringLiteral("xab"), QStringLiteral("zzz")});
  ASSERT_TRUE(ShowActive(FForm));
  FCombo->SetItemIndex(2);
  FCombo->setFocus();
  FCombo->showPopup();
  ASSERT_TRUE(Popup());
  // Watches the tree's model from here on and aborts the run at the first inconsistency.
  QAbstractItemModelTester tester(Popup()->TreeModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_TRUE(Popup()->isVisible());
  EXPECT_TRUE(Popup()->Satellite()->isVisible());
  EXPECT_EQ(Popup()->Satellite()->geometry(), FCombo->geometry());
  EXPECT_EQ(ShownRows(),
            (QStringList{QStringLiteral("Tab"), QStringLiteral("abc"), QStringLiteral("xab"), QStringLiteral("zzz")}));
  EXPECT_EQ(Selected(), QStringLiteral("xab"));
  EXPECT_EQ(Popup()->SearchBox()->text(), QStringLiteral("xab"));
  EXPECT_EQ(Popup()->SearchBox()->selectedText(), QStringLiteral("xab"));
  EXPECT_TRUE(Popup()->SearchBox()->hasFocus());
  EXPECT_GE(Popup()->width(), FCombo->width());
  EXPECT_EQ(Popup()->pos(), FCombo->mapToGlobal(QPoint(0, FCombo->height())));
  EXPECT_TRUE(FEvents.isEmpty());
}

// The first key goes to the combo box and opens the popup, which takes over that letter and the
// focus; the next key makes it "ab". Filtering selects no row by itself, so Enter has nothing to
// pick and gives the typed text back with the cursor at its end.
TEST_F(ComboPopupTest, TypingFiltersAndEnterWithoutASelectionHandsTheTextBack)
{
  AddItems({QStringLiteral("Tab"), QStringLiteral("abc"), QStringLiteral("xab"), QStringLiteral("zzz")});
  ASSERT_TRUE(ShowActive(FForm));
  FCombo->lineEdit()->clear();
  FCombo->lineEdit()->setFocus();
  QTest::keyClicks(FCombo->lineEdit(), QStringLiteral("a"));
  ASSERT_TRUE(Popup() && Popup()->isVisible());
  ASSERT_TRUE(Popup()->SearchBox()->hasFocus());
  TypeInSearchBox(QStringLiteral("b"));
  EXPECT_EQ(Popup()->SearchBox()->text(), QStringLiteral("ab"));
  // "Tab" is listed too: the text may stand anywhere in an item, in capitals or small letters.
  EXPECT_EQ(ShownRows(), (QStringList{QStringLiteral("Tab"), QStringLiteral("abc"), QStringLiteral("xab")}));
  EXPECT_FALSE(Popup()->SelectedNode().isValid());
  QTest::keyClick(Popup()->SearchBox(), Qt::Key_Return);
  EXPECT_FALSE(Popup()->isVisible());
  EXPECT_FALSE(Popup()->Satellite()->isVisible());
  EXPECT_EQ(FCombo->currentText(), QStringLiteral("ab"));
  EXPECT_EQ(FCombo->lineEdit()->cursorPosition(), 2);
  EXPECT_TRUE(FCombo->lineEdit()->hasFocus());
  // Only the keystroke typed in the combo box itself raised an immediate change; nothing committed.
  EXPECT_EQ(FEvents, QStringList{QStringLiteral("ChangeImmediate")});
}

// The filter leaves one row and Down selects it. The pick sets index 2, which counts the combo
// box's items and not the filtered rows, where "xab" would be row 0.
TEST_F(ComboPopupTest, DownThenEnterPicksAndRaisesTheEventsInOrder)
{
  AddItems({QStringLiteral("Tab"), QStringLiteral("abc"), QStringLiteral("xab")});
  ASSERT_TRUE(ShowActive(FForm));
  FCombo->lineEdit()->clear();
  FCombo->lineEdit()->setFocus();
  QTest::keyClicks(FCombo->lineEdit(), QStringLiteral("x"));
  ASSERT_TRUE(Popup() && Popup()->isVisible());
  // Drops the immediate change raised by typing "x", so the list compared below holds just the
  // events of the pick.
  FEvents.clear();
  QTest::keyClick(Popup()->SearchBox(), Qt::Key_Down);
  EXPECT_EQ(Selected(), QStringLiteral("xab"));
  QTest::keyClick(Popup()->SearchBox(), Qt::Key_Return);
  EXPECT_FALSE(Popup()->isVisible());
  EXPECT_EQ(FCombo->currentIndex(), 2);
  EXPECT_EQ(FCombo->currentText(), QStringLiteral("xab"));
  EXPECT_EQ(FCombo->InitText(), QStringLiteral("xab"));
  EXPECT_EQ(FEvents,
            (QStringList{QStringLiteral("Select"), QStringLiteral("ChangeImmediate"), QStringLiteral("Change xab")}));
  // Leaving the control afterwards commits nothing more.
  FOther->setFocus();
  EXPECT_EQ(FEvents.size(), 3);
}

TEST_F(ComboPopupTest, EscapeF4AndAltUpCloseWithoutACommit)
{
  AddItems({QStringLiteral("one"), QStringLiteral("two")});
  ASSERT_TRUE(ShowActive(FForm));
  // The same popup is opened and closed three times, so a way of closing that left something
  // behind would show in the next turn.
  for (const auto& [key, modifiers] : {std::pair{Qt::Key_Escape, Qt::NoModifier}, std::pair{Qt::Key_F4, Qt::NoModifier},
                                       std::pair{Qt::Key_Up, Qt::AltModifier}}) {
    FCombo->setFocus();
    FCombo->showPopup();
    ASSERT_TRUE(Popup()->isVisible());
    QTest::keyClick(Popup()->SearchBox(), key, modifiers);
    EXPECT_FALSE(Popup()->isVisible()) << key;
    EXPECT_TRUE(FCombo->lineEdit()->hasFocus()) << key;
  }
  EXPECT_TRUE(FEvents.isEmpty());
}

TEST_F(ComboPopupTest, ClicksOutsideCloseItAndClicksOnRowsPickAfterTheGrace)
{
  AddItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
  ASSERT_TRUE(ShowActive(FForm));
  FCombo->setFocus();
  FCombo->showPopup();
  QElapsedTimer shown;
  // Started once the popup is up, so the wait below covers at least that long since the opening.
  shown.start();
  ASSERT_TRUE(Popup()->isVisible());
  // The rectangle is in viewport coordinates, so the clicks go to the viewport and not to the tree
  // itself.
  const QRect row = Tree()->visualRect(Tree()->model()->index(1, 0));
  // The release of the click that opened the popup lands on a row: ignored.
  QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_TRUE(Popup()->isVisible());
  EXPECT_TRUE(FEvents.isEmpty());
  ASSERT_TRUE(WaitUntil([&] { return shown.elapsed() > 400; }));
  QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_FALSE(Popup()->isVisible());
  EXPECT_EQ(FCombo->currentText(), QStringLiteral("two"));
  EXPECT_EQ(FEvents.last(), QStringLiteral("Change two"));

  // A click in the search box counts as inside. A click on the form's other field closes the popup
  // and leaves the text picked before.
  FCombo->showPopup();
  ASSERT_TRUE(Popup()->isVisible());
  QTest::mouseClick(Popup()->SearchBox(), Qt::LeftButton);
  EXPECT_TRUE(Popup()->isVisible());
  QTest::mouseClick(FOther, Qt::LeftButton);
  EXPECT_FALSE(Popup()->isVisible());
  EXPECT_EQ(FCombo->currentText(), QStringLiteral("two"));
}

// The tree is no live view of the items: it keeps its one row when an item is added while it is
// closed, and is filled again at the opening. Code that reads it between openings sees the old
// rows.
TEST_F(ComboPopupTest, ItemsChangedWhileItExistsAreShownAtTheNextOpening)
{
  AddItems({QStringLiteral("one")});
  ASSERT_TRUE(ShowActive(FForm));
  FCombo->setFocus();
  FCombo->showPopup();
  QTest::keyClick(Popup()->SearchBox(), Qt::Key_Escape);
  AddItems({QStringLiteral("two")});
  EXPECT_EQ(Tree()->model()->rowCount(), 1);
  FCombo->showPopup();
  EXPECT_EQ(ShownRows(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
}

TEST_F(ComboPopupTest, DeletingTheComboBoxTakesTheSatelliteAndTheClickFilterWithIt)
{
  AddItems({QStringLiteral("one")});
  ASSERT_TRUE(ShowActive(FForm));
  FCombo->setFocus();
  FCombo->showPopup();
  // A QPointer turns null when its object is destroyed, so both can be checked after the delete
  // without touching freed memory.
  QPointer<QWidget> satellite = Popup()->Satellite();
  QPointer<QWidget> popup = Popup();
  // Deleted while its popup is open. A deleted child leaves its parent's list, so the form does
  // not delete it a second time.
  delete FCombo;
  FCombo = nullptr;
  EXPECT_TRUE(satellite.isNull());
  EXPECT_TRUE(popup.isNull());
  // A click after the popup went reaches the form's controls as usual.
  QTest::mouseClick(FOther, Qt::LeftButton);
  EXPECT_TRUE(FOther->hasFocus());
}

// A cloud with a cloud project and two connections, and the local project with one: wrappers made
// for the test, their caches set as a fetch would set them.
class ComboObjectTreeTest : public ComboPopupTest {
protected:
  void SetUp() override
  {
    ComboPopupTest::SetUp();
    Name(FCloud, QStringLiteral("Team Cloud"));
    Name(FTeam, QStringLiteral("Sales"));
    FTeam.FProjectType_Cache = ProjectTypeCloud;
    FTeam.FCloudProjectIsSharedByOthers_Cache = true;
    FTeam.FCloudOwnerFullName_Cache = QStringLiteral("Ada");
    Name(FOrders, QStringLiteral("orders"));
    FOrders.FIsStarred_Cache = true;
    // Red is in the low byte: the screenshot test expects this value to fill the row with red.
    FOrders.FLabelColor_Cache = 0x0000FF;
    Name(FArchive, QStringLiteral("archive"));
    FArchive.FIsHidden_Cache = true;
    Name(FLocal, QStringLiteral("My Connections"));
    Name(FScratch, QStringLiteral("scratch"));
    // With the default profile not active, the row also shows the profile's name: "scratch -
    // night".
    FScratch.FDefaultProfileActive_Cache = false;
    FScratch.FProfileName_Cache = QStringLiteral("night");
    // This order gives the item indexes the tests use: 0 "Team Cloud", 1 "Sales", 2 "orders", 3
    // "archive", 4 "My Connections", 5 "scratch". The list's type is spelled out because the
    // addresses are of different classes.
    for (TCMBase* object : std::initializer_list<TCMBase*>{&FCloud, &FTeam, &FOrders, &FArchive, &FLocal, &FScratch})
      FCombo->Items()->AddCMObject(object->FName_Cache, object);
    FCombo->CustomPopupForObject = true;
  }
  // Opens the tree from the button with that target class and current item.
  void OpenFromTheButton(const TCMBaseClass* target, int itemIndex)
  {
    // An item index of -1 leaves no current item. A failed assertion ends just this helper, so
    // callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
    FCombo->CustomPopupTargetClass = target;
    ASSERT_TRUE(ShowActive(FForm));
    FCombo->SetItemIndex(itemIndex);
    FCombo->setFocus();
    FCombo->showPopup();
    ASSERT_TRUE(Popup()->isVisible());
  }
  // Every row but the hidden connection.
  static QStringList RowsWithoutHidden()
  {
    return {QStringLiteral("Team Cloud"), QStringLiteral("  Sales"), QStringLiteral("    orders"),
            QStringLiteral("My Connections"), QStringLiteral("  scratch")};
  }
  static void Name(TCMBase& object, const QString& name)
  {
    object.FName_Cache = name;
    object.FDisplayName_Cache = name;
  }

  // Declared before the wrappers, so it is constructed before them and destroyed after them.
  TFacadeContext FFacade;
  TCMPublicCloud FCloud;
  TCMProject FTeam, FLocal;
  TCMServer FOrders, FArchive, FScratch;
};

TEST_F(ComboObjectTreeTest, ProjectsArePickedAndCloudsAreHeadings)
{
  ASSERT_NO_FATAL_FAILURE(OpenFromTheButton(TCMBaseClass::Of<TCMProject>(), -1));
  EXPECT_EQ(ShownRows(), RowsWithoutHidden());
  // The first row that may be picked is selected; the cloud above it is a heading.
  EXPECT_EQ(Selected(), QStringLiteral("Sales"));
  // No row above "Sales" may be picked, so the selection stays, and the tree stays scrolled to the
  // top.
  QTest::keyClick(Popup()->SearchBox(), Qt::Key_Up);
  EXPECT_EQ(Selected(), QStringLiteral("Sales"));
  EXPECT_EQ(Tree()->verticalScrollBar()->value(), 0);
  // Down passes over "orders", which is a connection and not a project.
  QTest::keyClick(Popup()->SearchBox(), Qt::Key_Down);
  EXPECT_EQ(Selected(), QStringLiteral("My Connections"));
  const QModelIndex cloud = Tree()->model()->index(0, 0);
  EXPECT_FALSE(Popup()->IsSelectable(cloud));
  // Even a direct call picks nothing for a heading and leaves the popup open for the Enter that
  // follows.
  Popup()->ApplySelection(cloud);
  EXPECT_TRUE(Popup()->isVisible());
  QTest::keyClick(Popup()->SearchBox(), Qt::Key_Return);
  // Index 4 counts the hidden "archive" as well: it has no row but is still an item.
  EXPECT_EQ(FCombo->currentIndex(), 4);
  EXPECT_EQ(FCombo->Items()->CMObject(FCombo->currentIndex()), &FLocal);
}

TEST_F(ComboObjectTreeTest, SearchingMatchesPickableNamesAndKeepsTheirHeadings)
{
  FCombo->CustomPopupTargetClass = TCMBaseClass::Of<TCMProject>();
  ASSERT_TRUE(ShowActive(FForm));
  FCombo->lineEdit()->clear();
  FCombo->lineEdit()->setFocus();
  QTest::keyClicks(FCombo->lineEdit(), QStringLiteral("s"));
  ASSERT_TRUE(Popup() && Popup()->isVisible());
  // These letters join the "s" typed in the combo box, so the filter is "sal". "orders" lies under
  // the match but is not listed, being no project.
  TypeInSearchBox(QStringLiteral("al"));
  // "Team Cloud" matches nothing itself: it stays as the heading of "Sales".
  EXPECT_EQ(ShownRows(), (QStringList{QStringLiteral("Team Cloud"), QStringLiteral("  Sales")}));
}

TEST_F(ComboObjectTreeTest, StarredAndHiddenConnectionFilters)
{
  ASSERT_NO_FATAL_FAILURE(OpenFromTheButton(TCMBaseClass::Of<TCMServer>(), -1));
  // A hidden connection is left out unless it is the current item.
  EXPECT_EQ(ShownRows(), RowsWithoutHidden());
  EXPECT_EQ(Selected(), QStringLiteral("orders"));
  QTest::keyClick(Popup()->SearchBox(), Qt::Key_Escape);
  FCombo->SetItemIndex(3);
  FCombo->showPopup();
  EXPECT_TRUE(ShownRows().contains(QStringLiteral("    archive")));
  EXPECT_EQ(Selected(), QStringLiteral("archive"));

  // The star filter outweighs the exception for the current item: "archive" has no star and drops
  // out, while the headings above "orders" stay.
  Popup()->ToggleFilterStar();
  EXPECT_EQ(ShownRows(),
            (QStringList{QStringLiteral("Team Cloud"), QStringLiteral("  Sales"), QStringLiteral("    orders")}));
  ASSERT_TRUE(Popup()->FilterFrame()->CustomButton(QStringLiteral("star")));
  EXPECT_TRUE(Popup()->FilterFrame()->CustomButton(QStringLiteral("star"))->isChecked());
  Popup()->ToggleFilterStar();
  // The five rows of RowsWithoutHidden() and "archive", which is still the current item.
  EXPECT_EQ(ShownRows().size(), 6);
}

TEST_F(ComboObjectTreeTest, RowsAreWideEnoughForTheirGreyTextAndStar)
{
  FCombo->CustomPopupTargetClass = TCMBaseClass::Of<TCMServer>();
  // Narrower than the rows, so the popup has to take its width from them and not from the combo
  // box.
  FCombo->setFixedWidth(60);
  ASSERT_TRUE(ShowActive(FForm));
  FCombo->showPopup();
  const QFontMetrics metrics = Tree()->fontMetrics();
  const QModelIndex scratch = Tree()->model()->index(0, 0, Tree()->model()->index(1, 0));
  ASSERT_EQ(scratch.data().toString(), QStringLiteral("scratch"));
  EXPECT_GT(Popup()->NodeWidthNeed(scratch), metrics.horizontalAdvance(QStringLiteral("scratch - night")));
  EXPECT_GT(Popup()->width(), 60);
}

// WithParamInterface adds just the parameter; TestWithParam would bring in testing::Test a second
// time beside the fixture's own.
class ComboPopupScreenshotTest : public ComboObjectTreeTest, public testing::WithParamInterface<TDeverirTheme> {};

TEST_P(ComboPopupScreenshotTest, DrawsTheTreeInItsFrameInBothThemes)
{
  SwitchTo(GetParam());
  const bool dark = GetParam() == themeDark;
  // Item 5 is "scratch", which keeps the selection away from "orders", whose label colour is read
  // below.
  ASSERT_NO_FATAL_FAILURE(OpenFromTheButton(TCMBaseClass::Of<TCMServer>(), 5));
  const QImage popup = Grab(*Popup());
  SaveWidgetScreenshot(popup, dark ? QStringLiteral("combo-popup-dark.png") : QStringLiteral("combo-popup-light.png"));
  SaveWidgetScreenshot(Grab(FForm), dark ? QStringLiteral("combo-popup-satellite-dark.png")
                                         : QStringLiteral("combo-popup-satellite-light.png"));
  // The one-pixel frame in the highlight colour.
  EXPECT_EQ(popup.pixelColor(0, popup.height() / 2), Popup()->palette().color(QPalette::Highlight));
  // The tree's face below its last row follows the theme.
  const QColor face = popup.pixelColor(popup.width() / 2, popup.height() - 4);
  // The wide limits tell the themes apart without fixing an exact shade.
  if (dark)
    EXPECT_LT(face.lightness(), 100);
  else
    EXPECT_GT(face.lightness(), 200);
  // The label colour of "orders" (red) fills its row.
  const QRect orders =
    Tree()->visualRect(Tree()->model()->index(0, 0, Tree()->model()->index(0, 0, Tree()->model()->index(0, 0))));
  // The row's rectangle is in viewport coordinates but the image shows the whole popup, so the
  // point is mapped first. It lies near the right end, where the colour must still reach.
  const QPoint inRow = Tree()->viewport()->mapTo(Popup(), QPoint(orders.right() - 30, orders.center().y()));
  const QColor label = popup.pixelColor(inRow);
  EXPECT_GT(label.red(), 200);
  EXPECT_LT(label.green(), 60);
}

INSTANTIATE_TEST_SUITE_P(Themes, ComboPopupScreenshotTest, testing::Values(themeWindows, themeDark),
                         [](const auto& info) { return info.param == themeDark ? "Dark" : "Light"; });

} // namespace
