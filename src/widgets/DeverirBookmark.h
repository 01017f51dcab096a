// Keeps a view's current row while its rows are read again or walked, and returns to it when
// destroyed: to the same row when the model still has that many rows, else to the first row;
// a model without rows is left alone. The current column is kept where it still exists.
//
// Main thread only.
#pragma once

#include <QPointer>

class QAbstractItemView;

class TDeverirBookmark {
public:
  explicit TDeverirBookmark(QAbstractItemView* view);
  ~TDeverirBookmark();
  TDeverirBookmark(const TDeverirBookmark&) = delete;
  TDeverirBookmark& operator=(const TDeverirBookmark&) = delete;

private:
  QPointer<QAbstractItemView> FView;
  int FOldRow = -1;
  int FOldColumn = 0;
};
