// The tree of the user's connections: groups and connections in their order, filters, and a
// refresh in place that keeps what a view expanded and selected while connections come, go and
// change group.
#include "model/CMProjectObjectTypeRows.h"
#include "model/CMServerObjectTypeRows.h"
#include "model/ConnectionTreeModel.h"

#include "libs/engine/SavedConnections.h"
#include "support/FacadeContext.h"
#include "support/QtPrinters.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QTreeView>

using namespace Qt::StringLiterals;

// Builds saved connections and groups in a store, refreshes a connection tree model from it and
// compares the tree as indented lines. The fixture opens the engine context and registers the
// object type rows before a test, and its helpers change the store without telling the model. A
// change therefore shows only after the next Refresh, which is the step the tests exercise. One
// test covers order and filters; the other puts a view on the model and checks that its state
// survives a refresh.
class ConnectionTreeModelTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFacade.IsOpen());
    RegisterProjectObjectTypeRows();
    RegisterServerObjectTypeRows();
  }
  // The rows are taken away in the reverse of the order in which SetUp registered them.
  void TearDown() override
  {
    UnregisterServerObjectTypeRows();
    UnregisterProjectObjectTypeRows();
  }

  TDeverirHandle AddGroup(const QString& name)
  {
    // Write access is opened on the project because the new group joins the project's own list. It
    // is ended before the name is written through a writer on the group itself.
    const TDeverirHandle writer = Engine::BeginAccess(FConnections.Project(), Engine::TAccessKind::ReadWrite);
    const TDeverirHandle group =
      Engine::InsertNewObject(writer, Engine::ProjectProp::ServerVirtualGroups, ObjectTypeNumber::VirtualGroup, -1);
    Engine::EndAccess(writer);
    Engine::TObjectWriter(group).Set(Engine::VirtualGroupProp::Name, name);
    return group;
  }

  // Membership is a reference held by the connection, so setting another group moves it: the
  // second test calls this twice for shop, first with Reports and then with Archive.
  static void PutInGroup(TDeverirHandle server, TDeverirHandle group)
  {
    Engine::TObjectWriter(server).Set(Engine::ServerProp::VirtualGroup, Engine::THandleRef{group});
  }

  // The tree as indented lines: "name" at the top, "  name" below it, and so on.
  static QStringList Lines(const QAbstractItemModel& model, const QModelIndex& parent = {}, int depth = 0)
  {
    QStringList lines;
    for (int row = 0; row < model.rowCount(parent); ++row) {
      const QModelIndex index = model.index(row, 0, parent);
      // Two spaces for each level: a connection in a group is at depth 2 and gets four.
      lines.append(QString(depth * 2, u' ') + index.data().toString());
      lines.append(Lines(model, index, depth + 1));
    }
    return lines;
  }

  // Declared before FConnections, so the context exists when the connections are built and is
  // destroyed after them.
  TFacadeContext FFacade;
  SavedConnections FConnections;
};

TEST_F(ConnectionTreeModelTest, GroupsComeFirstThenConnectionsByKindAndName)
{
  TConnectionTreeModel model;
  // The tester follows the model's signals through each refresh and aborts on an inconsistency, so
  // it catches faults that the compared lines would not show.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  const TDeverirHandle reports = AddGroup(u"Reports"_s);
  // The connections are added out of order on purpose: server10 comes before server2 here but
  // after it in the tree, because digits are compared as numbers. PostgreSQL's warehouse, added
  // last of the three, is listed ahead of both.
  FConnections.Add(Engine::TServerKind::Sqlite, u"server10"_s, {});
  FConnections.Add(Engine::TServerKind::Sqlite, u"server2"_s, {});
  FConnections.Add(Engine::TServerKind::PostgreSql, u"warehouse"_s, {});
  PutInGroup(FConnections.Add(Engine::TServerKind::MySql, u"shop"_s, {}), reports);

  model.Refresh(FConnections.Project(), {});
  const QString project = model.index(0, 0).data().toString();
  EXPECT_EQ(Lines(model), (QStringList{project, u"  Reports"_s, u"    shop"_s, u"  warehouse"_s, u"  server2"_s,
                                       u"  server10"_s}));

  // With groups hidden, shop is not lost but moves up to the project's level, where its kind puts
  // it first.
  model.Refresh(FConnections.Project(), {.ShowVirtualGroups = false});
  EXPECT_EQ(Lines(model),
            (QStringList{project, u"  shop"_s, u"  warehouse"_s, u"  server2"_s, u"  server10"_s}));

  // The kind filter applies to connections, not groups: Reports stays although its one connection,
  // shop, is MySQL and filtered out.
  model.Refresh(FConnections.Project(), {.ConnType = ccSQLITE});
  EXPECT_EQ(Lines(model), (QStringList{project, u"  Reports"_s, u"  server2"_s, u"  server10"_s}));

  // A project handle of 0 empties the model entirely, the project row included.
  model.Refresh(0, {});
  EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(ConnectionTreeModelTest, ARefreshInPlaceKeepsExpansionAndSelection)
{
  TConnectionTreeModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  const TDeverirHandle reports = AddGroup(u"Reports"_s);
  const TDeverirHandle archive = AddGroup(u"Archive"_s);
  const TDeverirHandle shop = FConnections.Add(Engine::TServerKind::MySql, u"shop"_s, {});
  const TDeverirHandle sales = FConnections.Add(Engine::TServerKind::Sqlite, u"sales"_s, {});
  PutInGroup(shop, reports);
  model.Refresh(FConnections.Project(), {});

  QTreeView view;
  view.setModel(&model);
  const QModelIndex projectIndex = model.index(0, 0);
  view.expand(projectIndex);
  view.expand(model.IndexOf(reports));
  view.selectionModel()->setCurrentIndex(model.IndexOf(shop), QItemSelectionModel::ClearAndSelect);
  // A persistent index follows its row through moves and becomes invalid when the row is removed,
  // so it shows whether the refresh reported the removal of sales.
  const QPersistentModelIndex salesRow = model.IndexOf(sales);

  // A new connection, one that moves between groups and one that leaves, refreshed in place.
  const TDeverirHandle added = FConnections.Add(Engine::TServerKind::Sqlite, u"audit"_s, {});
  PutInGroup(shop, archive);
  {
    const TDeverirHandle writer = Engine::BeginAccess(FConnections.Project(), Engine::TAccessKind::ReadWrite);
    Engine::RemoveObject(FConnections.Context(), writer, Engine::ProjectProp::Children, sales, false);
    Engine::EndAccess(writer);
  }
  model.Refresh(FConnections.Project(), {});

  const QString project = projectIndex.data().toString();
  // Archive stands before Reports although it was added later, so groups are ordered by name.
  EXPECT_EQ(Lines(model), (QStringList{project, u"  Archive"_s, u"    shop"_s, u"  Reports"_s, u"  audit"_s}));
  EXPECT_TRUE(view.isExpanded(model.index(0, 0)));
  // Reports has lost its only connection by now, yet keeps its expanded state.
  EXPECT_TRUE(view.isExpanded(model.IndexOf(reports)));
  // The current row has followed shop to another parent. A model that removed the row and inserted
  // it anew would have lost both the current index and the selection.
  EXPECT_EQ(view.selectionModel()->currentIndex(), model.IndexOf(shop));
  EXPECT_TRUE(view.selectionModel()->isSelected(model.IndexOf(shop)));
  EXPECT_FALSE(salesRow.isValid());
  EXPECT_TRUE(model.IndexOf(added).isValid());
}
