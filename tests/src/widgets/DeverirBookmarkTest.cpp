// The bookmark of a view's current row: back on the same row when the rows read again still
// reach it, on the first row when they do not, and nothing for a model left without rows.
#include "widgets/DeverirBookmark.h"

#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

TEST(DeverirBookmark, ReturnsToTheRememberedRowOrTheFirst)
{
  struct TCase {
    const char* Name;
    int CurrentRow; // -1: no current row
    int RowsAfter;
    int Expected; // -1: no current row
  } cases[] = {
    {"the same rows", 4, 10, 4},
    {"just enough rows", 4, 5, 4},
    {"too few rows", 4, 3, 0},
    {"no rows", 4, 0, -1},
    {"no current row before", -1, 10, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QStandardItemModel model(10, 2);
    QTableView view;
    view.setModel(&model);
    if (c.CurrentRow >= 0)
      view.setCurrentIndex(model.index(c.CurrentRow, 1));
    {
      const TDeverirBookmark bookmark(&view);
      // The rows are read again: the view loses its current row.
      model.setRowCount(0);
      model.setRowCount(c.RowsAfter);
      ASSERT_FALSE(view.currentIndex().isValid());
    }
    EXPECT_EQ(view.currentIndex().row(), c.Expected);
    if (c.Expected >= 0)
      EXPECT_EQ(view.currentIndex().column(), c.CurrentRow >= 0 ? 1 : 0);
  }
}

} // namespace
