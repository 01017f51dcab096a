/*
 * Works out how many cards fit the view, how many to lay out and where the first one goes;
 * ItemPosition then turns an index into a point, row by row.
 */
#include "theme/CardGrid.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds down below zero too, so -5 / 2 gives -3, when the cards are wider than the view.
int FloorDiv(double value, double divisor) { return int(std::floor(value / divisor)); }

} // namespace

QPoint TCardGridLayout::ItemPosition(int index) const
{
  if (cols <= 0)
    return QPoint(left, top);
  return QPoint(left + (index % cols) * (spacing + itemWidth), top + (index / cols) * (spacing + itemHeight));
}

TCardGridLayout LayoutCardGrid(const TCardGridSettings& s)
{
  TCardGridLayout layout;
  layout.itemWidth = s.itemWidth;
  layout.itemHeight = s.itemHeight;
  layout.spacing = s.itemSpacing;
  if (!s.limitedItemsShown && !s.itemsAlignCenter)
    return layout;
  const int width = s.viewSize.width();
  const int height = s.viewSize.height();
  const QMargins& m = s.margins;
  // One spacing is added because the last card has none after it: 800 wide with side margins of 15
  // gives 780 / 160, so 4 columns.
  const int fitCols = FloorDiv(width + s.itemSpacing - m.left() - m.right(), s.itemSpacing + s.itemWidth);
  const int fitRows = FloorDiv(height + s.itemSpacing - m.top() - m.bottom(), s.itemSpacing + s.itemHeight);
  int cols = std::min(s.maxRowItems, fitCols);
  int count = 0;
  if (s.limitedItemsShown) {
    count = cols * std::min(s.maxColItems, fitRows);
    if (!s.showExtraItems)
      count = std::min(count, s.itemCount);
  } else {
    count = s.itemCount;
    // The centred layout keeps one column however narrow the view is; the limited one may end with
    // none.
    cols = std::max(cols, 1);
  }
  count = std::max(count, 0);
  cols = std::max(std::min(cols, count), 0);
  const int rows = cols == 0 ? 0 : int(std::ceil(double(count) / cols));
  int left;
  if (cols < s.maxRowItems && s.fixLeftPosition)
    left = m.left();
  else
    left = FloorDiv(width - std::floor(cols * s.itemWidth + (cols - 1) * s.itemSpacing + m.left() + m.right()), 2) +
           m.left();
  // Steps from the card's edge to its picture: (150 - 88) / 2 = 31.
  left += FloorDiv(s.itemWidth - s.defaultImageWidth, 2);
  int top;
  if (rows < s.maxColItems && s.fixTopPosition)
    top = m.top();
  else
    top = FloorDiv(height - std::floor(rows * s.itemHeight + (rows - 1) * s.itemSpacing + m.top() + m.bottom()), 2) +
          m.top();
  layout.count = count;
  layout.cols = cols;
  layout.rows = rows;
  layout.left = left;
  layout.top = top;
  return layout;
}
