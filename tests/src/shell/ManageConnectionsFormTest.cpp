// The manage-connections window over the saved connections: it follows the store, asks before it
// deletes, renames groups in place, moves connections into and out of groups by drag and drop,
// describes what is selected and is drawn in both themes.
#include "shell/ManageConnectionsForm.h"

#include "shell/ManageConnectionsHost.h"

#include "core/DeverirOptions.h"
#include "model/CMProjectObjectTypeRows.h"
#include "model/CMServerObjectTypeRows.h"
#include "model/CMVirtualGroup.h"
#include "model/CONotificationCenter.h"
#include "model/ConnectionTreeModel.h"
#include "theme/ThemeStyle.h"

#include "SavedConnectionsFixture.h"
#include "libs/engine/SavedConnections.h"
#include "support/FacadeContext.h"
#include "support/RecordingManageHost.h"
#include "support/QtPrinters.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTreeView>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// An upper limit, not a delay: the wait ends as soon as its condition holds, so only a failing
// test takes this long.
constexpr int StoreWaitMs = 10000;

} // namespace

// Opens the window over a store of saved connections, with a recording host in place of the real
// dialogs. Changes to the store reach the tree with a delay, so tests change the store or trigger
// an action and then wait for the model to show the result before they check further.
class ManageConnectionsFormTest : public TSavedConnectionsFixture {
protected:
  // The form goes first, while the connections it displays still exist.
  void TearDown() override
  {
    FForm.reset();
    TSavedConnectionsFixture::TearDown();
  }

  // A handle of 0 asks for no particular selection. Calling this again replaces the earlier form.
  TManageConnectionsForm& Open(TDeverirHandle select = 0)
  {
    FForm = std::make_unique<TManageConnectionsForm>(FHost, FConnections.Project());
    // The tester watches the model's signals and structure for the whole test and ends the run at
    // the first inconsistency. It is attached before PrepareShow, so what happens to the model
    // there is checked as well.
    FTester =
      std::make_unique<QAbstractItemModelTester>(FForm->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    FForm->PrepareShow(select, false, false);
    return *FForm;
  }

  // Creates the group and names it in a second write. Tests add groups before opening the form, so
  // the tree already finds them under their final names.
  TDeverirHandle AddGroup(const QString& name)
  {
    const TDeverirHandle group = CCDeverir->addVirtualGroup(FConnections.Project(), VirtualGroupServer);
    Engine::TObjectWriter(group).Set(Engine::VirtualGroupProp::Name, name);
    return group;
  }

  // Reads the group from the store, while ParentRowOf reads it from the tree. Tests that move a
  // connection ask both, to see that the two agree. A connection without the property gives 0.
  static TDeverirHandle GroupOf(TDeverirHandle server)
  {
    const auto held = Engine::ReadObjectProperty(server, Engine::ServerProp::VirtualGroup);
    return held ? std::get<Engine::THandleRef>(*held).Handle : 0;
  }

  // The handle of the row above the object's, nil at the top level.
  TDeverirHandle ParentRowOf(TDeverirHandle handle) const
  {
    // An object that is not in the tree has an invalid index, whose parent is invalid too, so it
    // also gives nil. Tests therefore compare the result with the expected parent's handle.
    const QModelIndex parent = FForm->Model()->IndexOf(handle).parent();
    return parent.isValid() ? FForm->Model()->ObjectAt(parent)->FCCHandle : 0;
  }

  bool WaitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, StoreWaitMs); }

  void Select(TDeverirHandle handle) { FForm->SelectNodeByHandle(handle); }

  TRecordingManageHost FHost;
  std::unique_ptr<TManageConnectionsForm> FForm;
  std::unique_ptr<QAbstractItemModelTester> FTester;
};

TEST_F(ManageConnectionsFormTest, TheTreeFollowsTheStoreWithoutAReopen)
{
  const TDeverirHandle sales = FConnections.Add(Engine::TServerKind::Sqlite, u"sales"_s, {});
  TManageConnectionsForm& form = Open(sales);
  EXPECT_EQ(form.SelectedServerHandle(), sales);

  // Added while the window is open, so the row can only appear if the model hears about the
  // change.
  const TDeverirHandle added = FConnections.Add(Engine::TServerKind::PostgreSql, u"warehouse"_s, {});
  ASSERT_TRUE(WaitFor([&] { return form.Model()->IndexOf(added).isValid(); }));
  Engine::TObjectWriter(sales).Set(Engine::ServerProp::Name, u"sales 2024"_s);
  // The index is looked up again on every try, because one kept from before may no longer fit
  // after the tree has changed. While the row is missing the text is simply empty, and the wait
  // goes on.
  ASSERT_TRUE(WaitFor([&] { return form.Model()->IndexOf(sales).data().toString() == u"sales 2024"_s; }));
  // The selection stays on its connection, and the pane shows its new name.
  EXPECT_EQ(form.SelectedServerHandle(), sales);
  EXPECT_EQ(form.InformationValue(u"Connection Name"_s), u"sales 2024"_s);

  ASSERT_TRUE(CCDeverir->deleteObject(added, false, 0));
  EXPECT_TRUE(WaitFor([&] { return !form.Model()->IndexOf(added).isValid(); }));
}

TEST_F(ManageConnectionsFormTest, DeleteAsksFirstAndKeepsTheConnectionOnCancel)
{
  const TDeverirHandle sales = FConnections.Add(Engine::TServerKind::Sqlite, u"sales"_s, {});
  const TDeverirHandle reports = AddGroup(u"Reports"_s);
  TManageConnectionsForm& form = Open(sales);

  QTest::keyClick(form.Tree(), Qt::Key_Delete);
  // The whole list is compared, so exactly one question may have been asked. The host has not been
  // told to confirm, so the deletion must not happen.
  EXPECT_EQ(FHost.Questions, QStringList{u"Are you sure you want to delete \"sales\"?"_s});
  // Lets pending events run before the check, since a deletion carried out in spite of the answer
  // would reach the tree only later.
  QCoreApplication::processEvents();
  EXPECT_TRUE(form.Model()->IndexOf(sales).isValid());

  FHost.ConfirmAnswer = true;
  // The same deletion by way of the action instead of the key, this time with the host confirming.
  form.acDeleteConnection->trigger();
  ASSERT_TRUE(WaitFor([&] { return !form.Model()->IndexOf(sales).isValid(); }));

  // A group asks too; its connections stay in the project.
  const TDeverirHandle shop = FConnections.Add(Engine::TServerKind::MySql, u"shop"_s, {});
  ASSERT_TRUE(CCDeverir->addObjectToVirtualGroup(shop, reports));
  // The group must hold the connection in the tree before it is deleted, or the check that the
  // connection survives would prove nothing.
  ASSERT_TRUE(WaitFor([&] { return ParentRowOf(shop) == reports; }));
  Select(reports);
  QTest::keyClick(form.Tree(), Qt::Key_Delete);
  // The questions pile up over the test, so only the last one belongs to the group.
  EXPECT_EQ(FHost.Questions.last(), u"Are you sure you want to delete \"Reports\"?"_s);
  ASSERT_TRUE(WaitFor([&] { return !form.Model()->IndexOf(reports).isValid(); }));
  // With the group gone the connection sits directly below the project, and its reference to the
  // group is cleared in the store as well.
  EXPECT_EQ(ParentRowOf(shop), FConnections.Project());
  EXPECT_EQ(GroupOf(shop), 0u);
  EXPECT_TRUE(FHost.Errors.isEmpty());
}

TEST_F(ManageConnectionsFormTest, ANewGroupIsRenamedInPlace)
{
  FConnections.Add(Engine::TServerKind::Sqlite, u"sales"_s, {});
  TManageConnectionsForm& form = Open();
  // The window has to be on screen, because the test types into an editor that opens inside the
  // tree.
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

  form.acNewVirtualGroup->trigger();
  QLineEdit* editor = nullptr;
  // The assignment inside the condition is intended: each try searches for the editor again and
  // keeps it once found. The editor appears only after the new group has its row.
  ASSERT_TRUE(WaitFor([&] { return (editor = form.Tree()->findChild<QLineEdit*>()) != nullptr; }));
  EXPECT_EQ(editor->text(), u"New Group"_s);
  // Everything is selected so that typing replaces the suggested name instead of adding to it.
  editor->selectAll();
  QTest::keyClicks(editor, u"Archive"_s);
  QTest::keyClick(editor, Qt::Key_Return);

  // Return ends the editing, but the new name arrives by way of the store, hence the wait. Row 0
  // below the project is the group, as it is listed ahead of the connection.
  ASSERT_TRUE(WaitFor([&] {
    const QModelIndex project = form.Model()->IndexOf(FConnections.Project());
    return form.Model()->index(0, 0, project).data().toString() == u"Archive"_s;
  }));
  EXPECT_EQ(form.VisiblePaneTitle(), u"Virtual Group Information"_s);
  EXPECT_EQ(form.InformationValue(u"Virtual Group Name"_s), u"Archive"_s);

  // A name left empty or unchanged asks the store nothing.
  const QModelIndex group = form.Model()->index(0, 0, form.Model()->IndexOf(FConnections.Project()));
  // Two spaces count as an empty name. In both cases false tells the caller that nothing was
  // changed.
  EXPECT_FALSE(form.Model()->setData(group, u"  "_s));
  EXPECT_FALSE(form.Model()->setData(group, u"Archive"_s));
}

TEST_F(ManageConnectionsFormTest, DraggingAConnectionMovesItIntoAGroupAndOut)
{
  const TDeverirHandle shop = FConnections.Add(Engine::TServerKind::MySql, u"shop"_s, {});
  const TDeverirHandle reports = AddGroup(u"Reports"_s);
  const TDeverirHandle archive = AddGroup(u"Archive"_s);
  TManageConnectionsForm& form = Open();
  TConnectionTreeModel& model = *form.Model();
  // Builds new drag data for every use and frees it afterwards, as the model's drop functions do
  // not take ownership of it.
  const auto dragged = [&] { return std::unique_ptr<QMimeData>(model.mimeData({model.IndexOf(shop)})); };
  // Row and column -1 are Qt's way of saying that the drop is on the item itself and not between
  // its children. The item is then the index passed last.
  const auto drop = [&](TDeverirHandle target) {
    return model.dropMimeData(dragged().get(), Qt::MoveAction, -1, -1, model.IndexOf(target));
  };

  // Outside any group, dropped on its own project: nothing to do.
  EXPECT_FALSE(model.canDropMimeData(dragged().get(), Qt::MoveAction, -1, -1, model.IndexOf(FConnections.Project())));
  // The move shows in the tree only after the store has changed, so the test waits for the row's
  // new parent and does not rely on the return value.
  drop(reports);
  ASSERT_TRUE(WaitFor([&] { return ParentRowOf(shop) == reports; }));
  EXPECT_EQ(GroupOf(shop), reports);

  struct TCase {
    const char* Where;
    TDeverirHandle Target;
    TDeverirHandle Place; // nil: the drop does nothing
  };
  // The connection is inside Reports now. Dropped on a connection it would go to that connection's
  // group, which here is its own, so nothing happens. The project, refused above while the
  // connection was in no group, has become a valid target. A handle of 0 has no index and stands
  // for the empty area.
  const TCase cases[] = {{"its own group", reports, 0},
                         {"itself, inside its group", shop, 0},
                         {"another group", archive, archive},
                         {"its project", FConnections.Project(), FConnections.Project()},
                         {"nowhere", 0, 0}};
  for (const TCase& entry : cases)
    EXPECT_EQ(model.DropPlace(shop, model.IndexOf(entry.Target)), entry.Place) << entry.Where;

  // Dropping on the project is how a connection leaves its group, so the stored reference has to
  // become 0 again.
  drop(FConnections.Project());
  ASSERT_TRUE(WaitFor([&] { return ParentRowOf(shop) == FConnections.Project(); }));
  EXPECT_EQ(GroupOf(shop), 0u);

  // Data that names no connection of the tree is refused.
  QMimeData forged;
  // The format is the right one and the number is a real handle, but it belongs to a group. The
  // right format alone must not be enough for a drop.
  forged.setData(QString::fromLatin1(TConnectionTreeModel::ConnectionMimeType),
                 QByteArray::number(qulonglong(archive)));
  EXPECT_FALSE(model.canDropMimeData(&forged, Qt::MoveAction, -1, -1, model.IndexOf(reports)));
}

TEST_F(ManageConnectionsFormTest, TheMenusOfferWhatTheSelectionTakes)
{
  const TDeverirHandle shop = FConnections.Add(Engine::TServerKind::MySql, u"shop"_s, {});
  const TDeverirHandle reports = AddGroup(u"Reports"_s);
  AddGroup(u"Archive"_s);
  ASSERT_TRUE(CCDeverir->addObjectToVirtualGroup(shop, reports));
  TManageConnectionsForm& form = Open(shop);

  // Selects an object and lists what its context menu then offers. Hidden entries and separators
  // are left out and disabled ones are marked, so a single comparison covers presence, order and
  // state.
  const auto shown = [&](TDeverirHandle selected) {
    form.SelectNodeByHandle(selected);
    QStringList texts;
    for (QAction* action : form.PreparedRightClickMenu()->actions())
      if (action->isVisible() && !action->isSeparator())
        texts.append(action->text() + (action->isEnabled() ? QString() : u" (off)"_s));
    return texts;
  };
  // A connection gets no entry for a new group. The group and the project below do, but lack the
  // entries for editing and duplicating.
  EXPECT_EQ(shown(shop), (QStringList{u"New Connection"_s, u"Edit Connection..."_s, u"Delete Connection"_s,
                                      u"Duplicate Connection..."_s, u"Manage Group"_s, u"Refresh (off)"_s}));
  EXPECT_EQ(shown(reports),
            (QStringList{u"New Connection"_s, u"New Group"_s, u"Delete Group"_s, u"Rename"_s, u"Refresh (off)"_s}));
  EXPECT_EQ(shown(FConnections.Project()), (QStringList{u"New Connection"_s, u"New Group"_s, u"Refresh (off)"_s}));

  // Move To lists the project's groups, the connection's own disabled.
  shown(shop);
  QMenu* moveTo = nullptr;
  // The submenu is not among the texts gathered above, so it is found by its title among all menus
  // of the form. The menu was prepared just before with the connection selected, and the entries
  // depend on that selection.
  for (QMenu* menu : form.findChildren<QMenu*>())
    if (menu->title() == u"Move To"_s)
      moveTo = menu;
  ASSERT_NE(moveTo, nullptr);
  QStringList groups;
  for (QAction* item : moveTo->actions())
    groups.append(item->text() + (item->isEnabled() ? QString() : u" (off)"_s));
  // Archive comes first although it was added after Reports, so the list is sorted by name. The
  // group that already holds the connection is listed but cannot be chosen.
  EXPECT_EQ(groups, (QStringList{u"Archive"_s, u"Reports (off)"_s}));
  EXPECT_TRUE(form.acExcludeFromVirtualGroup->isEnabled());

  // New Connection goes to the host with the project and the selection's group.
  form.acNewConnection->trigger();
  form.acEditConnection->trigger();
  // Both calls are compared as one list, so their order counts and an extra call would fail the
  // test.
  EXPECT_EQ(FHost.Calls, (QStringList{u"new 1 1"_s, u"edit %1"_s.arg(shop)}));
}

TEST_F(ManageConnectionsFormTest, ThePaneDescribesTheSelectedConnection)
{
  const TDeverirHandle sqlite =
    FConnections.Add(Engine::TServerKind::Sqlite, u"local file"_s, {.Database = u"/tmp/x.db"_s});
  // The port is deliberately 0. The pane is expected to show it as 0 and not as the two dashes
  // that mark a value that does not apply.
  const TDeverirHandle postgres = FConnections.Add(Engine::TServerKind::PostgreSql, u"warehouse"_s,
                                                   {.Host = u"db.example"_s, .Port = 0, .User = u"ann"_s});
  const TDeverirHandle mysql =
    FConnections.Add(Engine::TServerKind::MySql, u"shop"_s, {.Host = u"127.0.0.1"_s, .Port = 3306, .User = u"bob"_s});
  TManageConnectionsForm& form = Open();
  struct TCase {
    TDeverirHandle Server;
    QString Host, Port, User;
    bool EncodingShown;
  };
  // The SQLite connection has only a file, so host, port and user all show dashes. Encoding is
  // expected for MySQL alone.
  const TCase cases[] = {{sqlite, u"--"_s, u"--"_s, u"--"_s, false},
                         {postgres, u"db.example"_s, u"0"_s, u"ann"_s, false},
                         {mysql, u"127.0.0.1"_s, u"3306"_s, u"bob"_s, true}};
  for (const TCase& entry : cases) {
    form.SelectNodeByHandle(entry.Server);
    const std::string name = form.InformationValue(u"Connection Name"_s).toStdString();
    EXPECT_EQ(form.VisiblePaneTitle(), u"Connection Information"_s) << name;
    EXPECT_EQ(form.InformationValue(u"Host"_s), entry.Host) << name;
    EXPECT_EQ(form.InformationValue(u"Port"_s), entry.Port) << name;
    EXPECT_EQ(form.InformationValue(u"User Name"_s), entry.User) << name;
    // Compares only whether a value is shown, so the test does not depend on which encoding it is.
    EXPECT_EQ(form.InformationValue(u"Encoding"_s) != u"--"_s, entry.EncodingShown) << name;
    EXPECT_EQ(form.InformationValue(u"SSH Host"_s), u"--"_s) << name;
    // The cloud row of a local connection is hidden.
    EXPECT_TRUE(form.InformationValue(u"Cloud Object UUID"_s).isEmpty()) << name;
  }
  form.SelectNodeByHandle(FConnections.Project());
  EXPECT_EQ(form.VisiblePaneTitle(), u"Project Information"_s);
  EXPECT_TRUE(form.InformationValue(u"Project Owner"_s).isEmpty());
}

TEST_F(ManageConnectionsFormTest, TheFilterKeepsMatchingConnectionsWithTheirParents)
{
  // The names differ in case from the filter text typed below, so a match shows that case is
  // ignored. The group contains the word too, while the second connection does not and has to
  // disappear.
  const TDeverirHandle shop = FConnections.Add(Engine::TServerKind::MySql, u"Shop"_s, {});
  FConnections.Add(Engine::TServerKind::Sqlite, u"sales"_s, {});
  const TDeverirHandle reports = AddGroup(u"Reports shop"_s);
  ASSERT_TRUE(CCDeverir->addObjectToVirtualGroup(shop, reports));
  TManageConnectionsForm& form = Open();
  auto* filter = form.findChild<QLineEdit*>(u"beTextFilter"_s);
  ASSERT_NE(filter, nullptr);
  filter->setText(u"SHOP"_s);
  // This is the model the tree displays, with the filter applied. The form's own model is not the
  // one to count here.
  const QAbstractItemModel& shown = *form.Tree()->model();
  ASSERT_EQ(shown.rowCount(), 1);
  const QModelIndex project = shown.index(0, 0);
  // One row below the project means that the other connection is filtered out. It is an ASSERT
  // because the next lines read the children of that row.
  ASSERT_EQ(shown.rowCount(project), 1);
  EXPECT_EQ(shown.index(0, 0, project).data().toString(), u"Reports shop"_s);
  EXPECT_EQ(shown.index(0, 0, shown.index(0, 0, project)).data().toString(), u"Shop"_s);

  // Escape in the filter clears it and leaves the window open.
  QTest::keyClick(filter, Qt::Key_Escape);
  EXPECT_TRUE(filter->text().isEmpty());
  EXPECT_EQ(form.result(), 0);
}

TEST_F(ManageConnectionsFormTest, TheWindowIsDrawnInBothThemes)
{
  const TDeverirHandle shop =
    FConnections.Add(Engine::TServerKind::MySql, u"shop"_s, {.Host = u"127.0.0.1"_s, .Port = 3306, .User = u"bob"_s});
  FConnections.Add(Engine::TServerKind::Sqlite, u"sales"_s, {});
  ASSERT_TRUE(CCDeverir->addObjectToVirtualGroup(shop, AddGroup(u"Reports"_s)));
  const QString folder = QCoreApplication::applicationDirPath() + u"/../test-output/connections"_s;
  QDir().mkpath(folder);
  // Indexed by the theme flag: 0 is the light picture and 1 the dark one.
  QImage pictures[2];
  for (const bool dark : {false, true}) {
    // The option and the style are both set before the form is built, so it is created under the
    // theme it will be compared in.
    DeverirOptions.DeverirTheme = dark ? themeDark : themeWindows;
    dark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
    TManageConnectionsForm& form = Open(shop);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    pictures[dark] = form.grab().toImage();
    pictures[dark].save(folder + u"/manage-connections-%1.png"_s.arg(dark ? u"dark"_s : u"light"_s));
    // The selected connection's row is highlighted, and the pane shows its details.
    const QRect row = form.Tree()->visualRect(form.Tree()->currentIndex());
    // A row below a collapsed parent has an empty rectangle, so this also shows that the group
    // around the selected connection was opened.
    EXPECT_FALSE(row.isEmpty());
    EXPECT_EQ(form.InformationValue(u"Connection Name"_s), u"shop"_s);
    // The form is destroyed before the next pass changes the style, so no window lives through a
    // switch of theme.
    FForm.reset();
  }
  // Theme and style are shared by the whole test program, so the light ones are put back for the
  // tests that follow.
  DeverirOptions.DeverirTheme = themeWindows;
  ApplyLightStyle(false);
  // The window's background follows the theme: a dark window is darker at the same place.
  const QPoint paneCorner(pictures[0].width() - 20, 20);
  // The limits leave a gap between 100 and 150 on a scale to 255, so slightly changed shades still
  // pass while two similar pictures do not. In a window 800 wide the point is (780, 20).
  EXPECT_LT(pictures[1].pixelColor(paneCorner).lightness(), 100);
  EXPECT_GT(pictures[0].pixelColor(paneCorner).lightness(), 150);
  // Here only a difference is required, not a certain lightness. The point is halfway across, 5
  // pixels above the lower edge.
  const QPoint bottomBar(pictures[0].width() / 2, pictures[0].height() - 5);
  EXPECT_NE(pictures[0].pixelColor(bottomBar), pictures[1].pixelColor(bottomBar));
}
