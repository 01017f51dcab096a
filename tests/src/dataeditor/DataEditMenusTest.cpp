// The data editor's context menus over a frame on a small SQLite table (id, name, amount): the
// exact items of the cell, column-title and row-indicator menus and when they show, the tidy pass
// that hides disabled items and the separators they leave, the copy and zoom blocks that hosts
// place, and what the items do (discard a cell's change, freeze a moved column, zoom).
#include "dataeditor/DataEditMenus.h"
#include "dataeditor/SideEditorPane.h"
#include "src/dataeditor/DataEditFixture.h"
#include "support/MenuItems.h"

#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The visible top-level captions, "-" for separators, "(off)" after a disabled item.
QStringList Shown(const QMenu& menu)
{
  QStringList captions;
  for (const QAction* action : menu.actions())
    if (action->isVisible())
      captions.append((action->isSeparator() ? u"-"_s : action->text()) + (action->isEnabled() ? u""_s : u" (off)"_s));
  return captions;
}

const QStringList CopyBlock = {u"Copy"_s, u"Copy Field Name"_s, u"Copy As"_s, u"Paste"_s};

class DataEditMenusTest : public DataEditFixture {
protected:
  enum { Id, Name, Amount };

  void MakeCurrent(int row, int column)
  {
    Grid()->clearSelection();
    Grid()->setCurrentIndex(Grid()->model()->index(row, column));
  }

  void SelectRows(int first, int last)
  {
    Grid()->selectionModel()->select(QItemSelection(Grid()->model()->index(first, 0), Grid()->model()->index(last, 0)),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
};

TEST_F(DataEditMenusTest, TheCellMenuFollowsTheColumnAndWhetherTheDataCanChange)
{
  MakeCurrent(1, Name);
  QMenu menu;
  ObtainCellActions(*FFrame, &menu, true);
  EXPECT_EQ(Shown(menu), QStringList({u"Set to Empty String"_s, u"Set to NULL"_s, u"Generate UUID"_s,
                                      u"Edit in Cell Editor"_s, u"-"_s, u"Add Record"_s, u"Delete Record"_s, u"-"_s}) +
                           CopyBlock + QStringList{u"Save Data As..."_s});
  // A text column offers the four forms of a UUID; each writes its own form.
  const QMenu* forms = MenuItem(menu, u"Generate UUID"_s)->menu();
  ASSERT_NE(forms, nullptr);
  QStringList captions;
  for (const QAction* action : forms->actions())
    captions.append(action->text());
  EXPECT_EQ(captions, QStringList({u"Default (xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx)"_s, u"With Hyphens, Upper Case"_s,
                                   u"No Hyphens, Lower Case"_s, u"No Hyphens, Upper Case"_s}));
  MenuItem(menu, u"No Hyphens, Upper Case"_s)->trigger();
  EXPECT_TRUE(QRegularExpression(u"^[0-9A-F]{32}$"_s).match(Data()->StringData(Name, 1)).hasMatch())
    << Data()->StringData(Name, 1).toStdString();

  // A number column has no UUID item; a range of cells has no Save Data As.
  QMenu numbers;
  MakeCurrent(1, Amount);
  Grid()->selectionModel()->select(QItemSelection(Grid()->model()->index(1, Name), Grid()->model()->index(2, Amount)),
                                   QItemSelectionModel::Select);
  ObtainCellActions(*FFrame, &numbers, true);
  EXPECT_EQ(MenuItem(numbers, u"Generate UUID"_s), nullptr);
  EXPECT_EQ(MenuItem(numbers, u"Save Data As..."_s), nullptr);

  // Read-only data: the items that would change it vanish, "Add Record" too, and so does the
  // separator they leave behind.
  Data()->SetReadOnly(true);
  MakeCurrent(1, Name);
  QMenu readOnly;
  ObtainCellActions(*FFrame, &readOnly, true);
  EXPECT_EQ(Shown(readOnly), QStringList({u"Edit in Cell Editor"_s, u"-"_s, u"Copy"_s, u"Copy Field Name"_s,
                                          u"Copy As"_s, u"Save Data As..."_s}));
  // Without the tidy pass the items are there, switched off.
  QMenu untidy;
  ObtainCellActions(*FFrame, &untidy, false);
  EXPECT_FALSE(MenuItem(untidy, u"Add Record"_s)->isEnabled());
  EXPECT_FALSE(MenuItem(untidy, u"Set to NULL"_s)->isEnabled());
  EXPECT_FALSE(MenuItem(untidy, u"Paste"_s)->isEnabled());
}

TEST_F(DataEditMenusTest, DiscardChangesPutsBackTheSelectedCellsOnly)
{
  MakeCurrent(3, Name);
  QMenu before;
  ObtainCellActions(*FFrame, &before, true);
  EXPECT_EQ(MenuItem(before, u"Discard Changes"_s), nullptr);

  ASSERT_EQ(Data()->SetCellText(Name, 3, u"changed"_s), QString());
  ASSERT_EQ(Data()->SetCellText(Name, 4, u"kept"_s), QString());
  QMenu menu;
  ObtainCellActions(*FFrame, &menu, true);
  ASSERT_EQ(Shown(menu).mid(0, 2), QStringList({u"Discard Changes"_s, u"-"_s}));
  MenuItem(menu, u"Discard Changes"_s)->trigger();
  EXPECT_EQ(Data()->StringData(Name, 3), u"item 4"_s);
  EXPECT_FALSE(Data()->CellIsChanged(Name, 3));
  EXPECT_EQ(Data()->StringData(Name, 4), u"kept"_s);
}

TEST_F(DataEditMenusTest, TheCellMenuAddsAndDeletesRecordsAndOpensTheSideEditor)
{
  MakeCurrent(2, Name);
  QMenu menu;
  ObtainCellActions(*FFrame, &menu, true);
  MenuItem(menu, u"Add Record"_s)->trigger();
  EXPECT_EQ(Data()->RecordCount(), 41);
  EXPECT_EQ(Grid()->currentIndex().row(), 40);
  EXPECT_EQ(Data()->RecordStatus(40), drsInsert);

  MakeCurrent(2, Name);
  QMenu again;
  ObtainCellActions(*FFrame, &again, true);
  MenuItem(again, u"Delete Record"_s)->trigger();
  EXPECT_EQ(Data()->RecordStatus(2), drsDelete);

  QMenu side;
  ObtainCellActions(*FFrame, &side, true);
  MenuItem(side, u"Edit in Cell Editor"_s)->trigger();
  EXPECT_TRUE(FFrame->SidePane()->isVisible());
  EXPECT_TRUE(FFrame->SidePane()->TextEditor()->hasFocus() || !FFrame->isActiveWindow());
  EXPECT_EQ(FFrame->SidePane()->ActiveEditorType(), aetText);
}

TEST_F(DataEditMenusTest, TheIndicatorMenuNamesHowManyRecordsItDeletes)
{
  struct TCase {
    int First;
    int Last;
    QString Caption;
  } cases[] = {{4, 4, u"Delete a Record"_s}, {4, 5, u"Delete 2 Records"_s}, {4, 8, u"Delete 5 Records"_s}};
  for (const TCase& c : cases) {
    SelectRows(c.First, c.Last);
    QMenu menu;
    ObtainIndicatorActions(*FFrame, &menu, true);
    EXPECT_EQ(Shown(menu), QStringList({c.Caption, u"-"_s}) + CopyBlock) << c.Caption.toStdString();
  }
  EXPECT_EQ(DeleteRecordsCaption(0), u"Delete a Record"_s);

  Data()->SetReadOnly(true);
  QMenu readOnly;
  ObtainIndicatorActions(*FFrame, &readOnly, true);
  EXPECT_EQ(Shown(readOnly), QStringList({u"Copy"_s, u"Copy Field Name"_s, u"Copy As"_s}));
}

TEST_F(DataEditMenusTest, TheColumnMenuFreezesWhereTheColumnShowsAndUnfreezes)
{
  MakeCurrent(0, Amount);
  QMenu menu;
  ObtainColumnActions(*FFrame, &menu, true);
  EXPECT_EQ(Shown(menu), CopyBlock + QStringList({u"-"_s, u"Freeze Column"_s, u"-"_s, u"Set Column Width..."_s,
                                                  u"Size Column to Fit"_s, u"Size All Columns to Fit"_s}));
  MenuItem(menu, u"Freeze Column"_s)->trigger();
  // The column moved first and froze; the frozen view shows it, not the model's first column.
  EXPECT_EQ(Grid()->FixedCols(), 1);
  EXPECT_EQ(Grid()->horizontalHeader()->visualIndex(Amount), 0);
  const QTableView* frozen = Grid()->FrozenView();
  EXPECT_FALSE(frozen->isColumnHidden(Amount));
  EXPECT_TRUE(frozen->isColumnHidden(Id));
  EXPECT_EQ(frozen->horizontalHeader()->visualIndex(Amount), 0);
  EXPECT_EQ(frozen->width(), Grid()->columnWidth(Amount));

  // Over an unfrozen title with a frozen column: both items.
  QMenu both;
  ObtainColumnActions(*FFrame, &both, true);
  EXPECT_NE(MenuItem(both, u"Freeze Column"_s), nullptr);
  MenuItem(both, u"Unfreeze All Columns"_s)->trigger();
  EXPECT_EQ(Grid()->FixedCols(), 0);
  EXPECT_FALSE(frozen->isVisible());

  QMenu widths;
  ObtainColumnWidthActions(*FFrame, &widths, true);
  EXPECT_EQ(Shown(widths),
            QStringList({u"Set Column Width..."_s, u"Size Column to Fit"_s, u"Size All Columns to Fit"_s}));
}

TEST_F(DataEditMenusTest, HostsPlaceTheCopyAndZoomBlocksWhereTheySay)
{
  QMenu empty;
  ObtainCopyActions(*FFrame, &empty, -1, true);
  EXPECT_EQ(Shown(empty), QStringList({u"Copy"_s, u"Copy Field Name"_s, u"Copy As"_s}));

  QMenu host;
  host.addAction(u"First"_s);
  host.addAction(u"Last"_s);
  ObtainGridZoomActions(*FFrame, &host, 1);
  EXPECT_EQ(Shown(host), QStringList({u"First"_s, u"Zoom"_s, u"Last"_s}));

  struct TCase {
    double Ratio;
    QString Checked;
  } cases[] = {{1.1, u"110%"_s}, {0.5, u"50%"_s}, {2.0, u"200%"_s}};
  for (const TCase& c : cases) {
    FFrame->SetGridZoomRatio(c.Ratio);
    QMenu menu;
    ObtainGridZoomActions(*FFrame, &menu, -1);
    const QMenu* zoom = menu.actions().last()->menu();
    ASSERT_NE(zoom, nullptr);
    QStringList steps, checked;
    for (const QAction* step : zoom->actions()) {
      steps.append(step->text());
      if (step->isChecked())
        checked.append(step->text());
    }
    EXPECT_EQ(steps, QStringList({u"50%"_s, u"75%"_s, u"90%"_s, u"100%"_s, u"110%"_s, u"125%"_s, u"150%"_s,
                                  u"200%"_s}));
    EXPECT_EQ(checked, QStringList{c.Checked});
  }
  // A step chosen zooms the grid and shows the badge.
  QMenu menu;
  ObtainGridZoomActions(*FFrame, &menu, -1);
  MenuItem(menu, u"150%"_s)->trigger();
  EXPECT_DOUBLE_EQ(FFrame->GridZoomRatio(), 1.5);
  EXPECT_TRUE(FFrame->GridZoomPanel()->isVisible());

  // The form view gets no zoom items.
  FFrame->SetViewMode(vmForm);
  QMenu form;
  ObtainGridZoomActions(*FFrame, &form, -1);
  EXPECT_TRUE(form.actions().isEmpty());
}

TEST(DataEditMenusRules, TheTidyPassHidesDisabledItemsAndTheSeparatorsTheyLeave)
{
  struct TCase {
    const char* Name;
    QStringList Items; // "!" before a caption: disabled
    QStringList Shown;
  } cases[] = {
    {"a disabled group", {u"a"_s, u"-"_s, u"!b"_s, u"!c"_s, u"-"_s, u"d"_s}, {u"a"_s, u"-"_s, u"d"_s}},
    {"a separator at the top", {u"-"_s, u"a"_s}, {u"a"_s}},
    {"a separator at the end stays", {u"a"_s, u"-"_s}, {u"a"_s, u"-"_s}},
    {"two separators in a row", {u"a"_s, u"-"_s, u"-"_s, u"b"_s}, {u"a"_s, u"-"_s, u"b"_s}},
    {"nothing enabled", {u"!a"_s, u"-"_s, u"!b"_s}, {}},
  };
  for (const TCase& c : cases) {
    QMenu menu;
    for (const QString& item : c.Items) {
      if (item == u"-"_s) {
        menu.addSeparator();
        continue;
      }
      QAction* action = menu.addAction(item.startsWith(u'!') ? item.mid(1) : item);
      action->setEnabled(!item.startsWith(u'!'));
    }
    HideDisabledMenuItems(&menu);
    EXPECT_EQ(Shown(menu), c.Shown) << c.Name;
  }
}

} // namespace
