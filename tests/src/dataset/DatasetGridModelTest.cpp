// The grid's item model over a table view's dataset: placeholders until a block of rows arrives
// on a worker, stale replies dropped, rows relayed as the count grows and rows are added or
// removed, the texts of NULL and untouched added cells, refused edits named.
#include "dataset/DatasetGridModel.h"
#include "support/TableViewDataset.h"
#include "support/Waiting.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QThreadPool>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace {

using TCellState = TDatasetGridModel::TCellState;

class DatasetGridModelTest : public TableViewDataset {
protected:
  void SetUp() override
  {
    // More rows than the model's blocks, in chunks the engine's cache cannot all hold.
    MakeTable(700, {64, 4});
  }

  static TCellState State(const QModelIndex& index)
  {
    return TCellState(index.data(TDatasetGridModel::CellStateRole).toInt());
  }
};

TEST_F(DatasetGridModelTest, RowsGrowWithTheCountAndCellsArriveAfterPlaceholders)
{
  TDatasetGridModel model(*FDataset);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // The first rows are shown before the count is in; the count brings the rest as inserted rows.
  EXPECT_GE(model.rowCount(), 64);
  ASSERT_TRUE(ProcessEventsUntil([&] { return model.rowCount() == 700; }, GenerousMs));
  EXPECT_EQ(model.columnCount(), 3);

  const QModelIndex far = model.index(650, 1);
  EXPECT_EQ(State(far), TCellState::Placeholder);
  EXPECT_EQ(far.data().toString(), QString());
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  ASSERT_TRUE(ProcessEventsUntil([&] { return model.IsIdle() && !changed.isEmpty(); }, GenerousMs));
  EXPECT_EQ(State(far), TCellState::Value);
  EXPECT_EQ(far.data().toString(), QStringLiteral("item 651"));
  // The block's rows were announced, the asked row among them.
  const QModelIndex topLeft = changed.first().at(0).value<QModelIndex>();
  const QModelIndex bottomRight = changed.first().at(1).value<QModelIndex>();
  EXPECT_LE(topLeft.row(), 650);
  EXPECT_GE(bottomRight.row(), 650);
}

TEST_F(DatasetGridModelTest, AReplyForRowsThatChangedUnderItIsDropped)
{
  TDatasetGridModel model(*FDataset);
  ASSERT_TRUE(ProcessEventsUntil([&] { return model.rowCount() == 700; }, GenerousMs));
  // A gate on the connection holds the block's read until the rows have been sorted anew.
  std::mutex gateLock;
  std::condition_variable gateOpened;
  bool open = false;
  FExecutor->Post([&](QSqlDatabase&) {
    std::unique_lock lock(gateLock);
    gateOpened.wait(lock, [&] { return open; });
    return QString();
  });
  model.RequestRows(600, 600);
  ASSERT_TRUE(ProcessEventsUntil([&] { return model.IsReading(); }, GenerousMs));
  const uint64_t before = FView->Generation();
  std::thread sorting([&] { FView->SortBy(QStringLiteral("id"), Engine::TColumnSortType::Descending); });
  ASSERT_TRUE(PollUntil([&] { return FView->Generation() != before; }));
  {
    const std::lock_guard lock(gateLock);
    open = true;
  }
  gateOpened.notify_all();
  sorting.join();
  // The model learns of the new order before the old block's reply is served.
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  FDataset->AfterPostAll(true);
  EXPECT_FALSE(model.IsReading());
  // The old block's read ends before a later block is asked for: the two reads would otherwise
  // share the dataset's rows in either order. Its reply is still queued for the model to drop.
  QThreadPool::globalInstance()->waitForDone();
  model.RequestRows(0, 0);
  ASSERT_TRUE(ProcessEventsUntil(
    [&] { return model.IsIdle() && model.index(0, 0).data().toString() == QStringLiteral("700"); }, GenerousMs));
  for (const QList<QVariant>& signal : changed)
    EXPECT_LT(signal.at(0).value<QModelIndex>().row(), TDatasetGridModel::BlockRows)
      << "a reply for the rows of the old order was taken";
  EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("700"));
}

TEST_F(DatasetGridModelTest, CellTextsFollowTheirState)
{
  TDatasetGridModel model(*FDataset);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  ASSERT_TRUE(ProcessEventsUntil([&] { return model.rowCount() == 700; }, GenerousMs));
  ASSERT_TRUE(FDataset->SetCellText(1, 1, QString()).isEmpty());
  const int64_t added = FDataset->AppendRow();
  ASSERT_EQ(added, 700);
  ASSERT_EQ(model.rowCount(), 701);
  ASSERT_TRUE(FDataset->SetCellText(1, int(added), QStringLiteral("new")).isEmpty());

  struct TCase {
    int Row;
    int Column;
    const char* Text;
    TCellState State;
  } cases[] = {
    {0, 1, "item 1", TCellState::Value},        {4, 1, "(NULL)", TCellState::Null}, {1, 1, "", TCellState::Value},
    {700, 2, "(Default)", TCellState::Default}, {700, 1, "new", TCellState::Value}, {0, 2, "1.5", TCellState::Value},
  };
  for (const TCase& c : cases) {
    const QModelIndex index = model.index(c.Row, c.Column);
    EXPECT_EQ(index.data().toString(), QString::fromUtf8(c.Text)) << c.Row << "," << c.Column;
    EXPECT_EQ(State(index), c.State) << c.Row << "," << c.Column;
  }
  EXPECT_TRUE(model.index(4, 1).data(Qt::EditRole).isNull());
  EXPECT_FALSE(model.index(1, 1).data(Qt::EditRole).isNull());
  EXPECT_EQ(model.headerData(700, Qt::Vertical).toString(), QStringLiteral("*"));
  EXPECT_EQ(model.headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
  EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("amount\nFloat"));
  model.SetNullText(QStringLiteral("<none>"));
  EXPECT_EQ(model.index(4, 1).data().toString(), QStringLiteral("<none>"));

  // The added row goes again, relayed as removed.
  FDataset->DeleteRow(added);
  EXPECT_EQ(model.rowCount(), 700);
}

TEST_F(DatasetGridModelTest, ARefusedEditIsNamedWithTheTypedTextAndChangesNothing)
{
  TDatasetGridModel model(*FDataset);
  QSignalSpy refused(&model, &TDatasetGridModel::EditRefused);
  const QModelIndex amount = model.index(0, 2);
  EXPECT_TRUE(model.flags(amount).testFlag(Qt::ItemIsEditable));
  EXPECT_FALSE(model.setData(amount, QStringLiteral("a lot")));
  ASSERT_EQ(refused.count(), 1);
  EXPECT_TRUE(refused.first().at(1).toString().contains(QStringLiteral("amount")));
  EXPECT_EQ(refused.first().at(2).toString(), QStringLiteral("a lot"));
  EXPECT_EQ(amount.data().toString(), QStringLiteral("1.5"));
  EXPECT_FALSE(amount.data(TDatasetGridModel::CellChangedRole).toBool());

  EXPECT_TRUE(model.setData(amount, QStringLiteral("2")));
  EXPECT_TRUE(amount.data(TDatasetGridModel::CellChangedRole).toBool());
  EXPECT_TRUE(model.setData(model.index(0, 1), QVariant()));
  EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("(NULL)"));
}

TEST_F(DatasetGridModelTest, AReadOnlyResultOffersNoEdits)
{
  Exec("CREATE TABLE loose (v TEXT)");
  Exec("INSERT INTO loose VALUES ('a')");
  Engine::TTableViewSource source;
  source.Table = QStringLiteral("loose");
  auto view = std::make_shared<Engine::TTableView>(FExecutor, source);
  ASSERT_EQ(view->Open(), QString());
  const TDeverirHandle handle = Engine::AddItem(std::make_shared<Engine::TTableViewDatasetItem>(view, ccSQLITE));
  TCCDataset dataset(*CCDeverir);
  dataset.SetCCHandle(handle);
  dataset.SetCMHolder(FFacade.Handle());
  dataset.Open();
  TDatasetGridModel model(dataset);
  EXPECT_FALSE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
  EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("b")));
  EXPECT_TRUE(dataset.ReadOnlyReason().contains(QStringLiteral("no primary key")));
  Engine::TakeItem(handle);
}

} // namespace
