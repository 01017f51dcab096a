// A data grid shown over a table view's dataset (TableViewDataset): 520 by 360 pixels, its rows
// counted and its model idle before a test starts, drawn by the program's own style in the theme
// the program runs (whatever an earlier case left applied).
#pragma once

#include "grid/DeverirGrid.h"
#include "support/TableViewDataset.h"
#include "support/ThemePictures.h"
#include "support/Waiting.h"

#include <QApplication>
#include <QDir>

#include <memory>

// Where the grid's screenshots go: test-output/dataset-grid beside the test program's folder.
inline QString GridOutputFolder()
{
  const QString folder =
    QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../test-output/dataset-grid"));
  QDir().mkpath(folder);
  return folder;
}

class DeverirGridFixture : public TableViewDataset {
protected:
  void SetUp() override
  {
    TableViewDataset::SetUp();
    UseTheme(DeverirOptions.DeverirTheme == themeDark);
    ShowGrid();
  }

  void ShowGrid()
  {
    ASSERT_TRUE(FView->WaitForCount(GenerousMs));
    FDataset->SyncRowCount();
    FGrid = std::make_unique<TDeverirGrid>();
    FGrid->resize(520, 360);
    FGrid->SetDataset(FDataset.get());
    FGrid->show();
    ASSERT_TRUE(ProcessEventsUntil([&] { return FGrid->GridModel()->IsIdle(); }, GenerousMs));
  }

  void TearDown() override
  {
    FGrid.reset();
    TableViewDataset::TearDown();
  }

  // In place of the items: a result whose flag column reads as a Boolean field, NULL, true and
  // false in its three rows.
  void ShowFlagsGrid()
  {
    MakeDatabase();
    Exec("CREATE TABLE flags (id INTEGER PRIMARY KEY, flag BOOLEAN)");
    Exec("INSERT INTO flags VALUES (1, NULL), (2, 1), (3, 0)");
    OpenTable(QStringLiteral("flags"), {16, 4}, ccUnknown);
    ShowGrid();
  }

  void SelectRange(int top, int left, int bottom, int right)
  {
    QItemSelectionModel* selection = FGrid->selectionModel();
    const QAbstractItemModel* model = FGrid->model();
    selection->select(QItemSelection(model->index(top, left), model->index(bottom, right)),
                      QItemSelectionModel::ClearAndSelect);
  }

  std::unique_ptr<TDeverirGrid> FGrid;
};
