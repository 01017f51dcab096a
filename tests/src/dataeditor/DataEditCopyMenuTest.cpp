// The copy blocks of the data editor's menus over the frame's grid: the exact items and when they
// are enabled, the columns and rows a Copy As hands the core library (moved and hidden columns),
// and the text formats' round trip through the clipboard.
#include "dataeditor/DataEditCopyMenu.h"
#include "src/dataeditor/DataEditFixture.h"
#include "support/MenuItems.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The captions of a menu, a submenu's after its own caption and indented; "-" for separators.
QStringList Captions(const QMenu& menu, const QString& indent = {})
{
  QStringList captions;
  for (const QAction* action : menu.actions()) {
    captions.append(indent + (action->isSeparator() ? u"-"_s : action->text()) + (action->isEnabled() ? u""_s : u" (off)"_s));
    if (const QMenu* sub = action->menu())
      captions += Captions(*sub, indent + u"  "_s);
  }
  return captions;
}

class DataEditCopyMenuTest : public DataEditFixture {
protected:
  TCopyMenuTarget Target(bool pasteEnabled = true)
  {
    TCopyMenuTarget target;
    target.Grid = Grid();
    target.Dataset = Data();
    target.Copy = [this] { Grid()->Copy(true, false); };
    target.Paste = [this] { ++FPastes; };
    target.PasteEnabled = pasteEnabled;
    return target;
  }

  void SelectRange(int top, int left, int bottom, int right)
  {
    const QAbstractItemModel* model = Grid()->model();
    Grid()->selectionModel()->select(QItemSelection(model->index(top, left), model->index(bottom, right)),
                                     QItemSelectionModel::ClearAndSelect);
  }

  int FPastes = 0;
};

const QStringList TextFormats = {u"  Tab Separated Values (Data only)"_s,
                                 u"  Tab Separated Values (Field Name only)"_s,
                                 u"  Tab Separated Values (Field Name and Data)"_s,
                                 u"  -"_s,
                                 u"  Comma Separated Values (Data only)"_s,
                                 u"  Comma Separated Values (Field Name only)"_s,
                                 u"  Comma Separated Values (Field Name and Data)"_s,
                                 u"  -"_s,
                                 u"  JSON"_s};

TEST_F(DataEditCopyMenuTest, TheBlocksHoldTheirItems)
{
  QMenu menu;
  AddCopyPasteActions(&menu, Target(false));
  EXPECT_EQ(Captions(menu), QStringList({u"Copy"_s, u"Copy Field Name"_s, u"Copy As"_s, u"  Insert Statement"_s,
                                         u"  Insert Statement (Batch)"_s, u"  Update Statement"_s, u"  -"_s}) +
                              TextFormats + QStringList{u"Paste (off)"_s});

  // The short block goes in at its index, without statements and Paste.
  QMenu shortMenu;
  shortMenu.addAction(u"First"_s);
  shortMenu.addAction(u"Last"_s);
  InsertCopyActions(&shortMenu, 1, Target());
  EXPECT_EQ(Captions(shortMenu),
            QStringList({u"First"_s, u"Copy"_s, u"Copy Field Name"_s, u"Copy As"_s}) + TextFormats + QStringList{u"Last"_s});

  // A MongoDB result names its batch item after its own statement.
  TCopyMenuTarget mongo = Target();
  mongo.MongoDB = true;
  QMenu mongoMenu;
  AddCopyPasteActions(&mongoMenu, mongo);
  EXPECT_NE(MenuItem(mongoMenu, u"InsertMany Statement"_s), nullptr);
  MenuItem(mongoMenu, u"Paste"_s)->trigger();
  EXPECT_EQ(FPastes, 1);
}

TEST_F(DataEditCopyMenuTest, AnEmptyResultOffersTheTextFormatsOnly)
{
  Exec("DELETE FROM items");
  FFrame.reset();
  Engine::TakeItem(FHandle);
  OpenTable(u"items"_s);
  ShowFrame();
  QMenu menu;
  AddCopyPasteActions(&menu, Target());
  EXPECT_FALSE(MenuItem(menu, u"Copy As"_s)->isEnabled());
  for (const QString& statement : {u"Insert Statement"_s, u"Insert Statement (Batch)"_s, u"Update Statement"_s})
    EXPECT_FALSE(MenuItem(menu, statement)->isEnabled()) << statement.toStdString();
  EXPECT_TRUE(MenuItem(menu, u"JSON"_s)->isEnabled());
}

TEST_F(DataEditCopyMenuTest, CopyAsTakesTheShownColumnsInTheirOrder)
{
  // Columns id, name, amount; amount moved before name, name hidden inside the range.
  Grid()->horizontalHeader()->moveSection(2, 1);
  SelectRange(1, 0, 2, 2);
  EXPECT_EQ(CopyAsColumns(*Grid()), (QList<int32_t>{0, 2, 1}));
  Grid()->setColumnHidden(1, true);
  EXPECT_EQ(CopyAsColumns(*Grid()), (QList<int32_t>{0, 2}));
  EXPECT_EQ(Grid()->CopyAsRows(), (QList<int>{1, 2}));

  QMenu menu;
  AddCopyPasteActions(&menu, Target());
  MenuItem(menu, u"Tab Separated Values (Field Name and Data)"_s)->trigger();
  EXPECT_EQ(QApplication::clipboard()->text().split(u'\n').first().trimmed(), u"id\tamount"_s);
  MenuItem(menu, u"JSON"_s)->trigger();
  const QString json = QApplication::clipboard()->text();
  EXPECT_TRUE(json.contains(u"\"amount\""_s)) << json.toStdString();
  EXPECT_FALSE(json.contains(u"\"name\""_s)) << json.toStdString();
  EXPECT_TRUE(json.contains(u"4.5"_s)) << json.toStdString();
}

} // namespace
