/*
 * Takes a view's position in the constructor and restores it in the destructor, so the object's
 * scope marks how long the rows may change.
 */
#include "widgets/DeverirBookmark.h"

#include <QAbstractItemView>

TDeverirBookmark::TDeverirBookmark(QAbstractItemView* view) : FView(view)
{
  const QModelIndex current = view->currentIndex();
  FOldRow = current.row();
  FOldColumn = std::max(current.column(), 0);
}

TDeverirBookmark::~TDeverirBookmark()
{
  if (!FView || !FView->model())
    return;
  const QAbstractItemModel& model = *FView->model();
  const int rows = model.rowCount(FView->rootIndex());
  if (rows == 0)
    return;
  const int row = FOldRow < 0 || FOldRow >= rows ? 0 : FOldRow;
  // With saved column 5 and three columns left, this gives 2.
  const int column = std::min(FOldColumn, std::max(model.columnCount(FView->rootIndex()) - 1, 0));
  FView->setCurrentIndex(model.index(row, column, FView->rootIndex()));
}
