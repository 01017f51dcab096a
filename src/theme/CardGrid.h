// Where the card grid puts its cards when it lays them out itself: in a limited grid (at most
// so many per row and per column, optionally filled with placeholder cards) or centred in the
// window. Pure arithmetic over the view's size; the view (CardGridView.h) applies it.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QSize>

struct TCardGridSettings {
  QSize viewSize;
  QMargins margins;
  int itemWidth = 150;
  int itemHeight = 180;
  int itemSpacing = 10;
  int defaultImageWidth = 88;
  int maxRowItems = 5;
  int maxColItems = 5;
  int itemCount = 0;
  bool limitedItemsShown = false;
  bool itemsAlignCenter = false;
  bool showExtraItems = true;
  bool fixLeftPosition = false;
  bool fixTopPosition = true;
};

struct TCardGridLayout {
  // Cards laid out; those from the item count on are placeholders.
  int count = 0;
  int cols = 0;
  int rows = 0;
  // The top-left of the first card's picture cell.
  int left = 0;
  int top = 0;
  int itemWidth = 0;
  int itemHeight = 0;
  int spacing = 0;

  QPoint ItemPosition(int index) const;
};

// Nothing to lay out (count 0) unless the limited or the centred layout is on.
TCardGridLayout LayoutCardGrid(const TCardGridSettings& settings);
