// The drop-down item picker of the dashboard designer's shape tool: a borderless pop-up grid of
// image buttons in groups parted by separator lines. A click on an item calls the callback with
// the item's tag and closes the picker; Escape and losing activation close it too.
//
// Main thread only.
#pragma once

#include <QFrame>
#include <QList>

#include <algorithm>
#include <functional>

class QImage;
class QToolButton;

using TSelectItemCallback = std::function<void(int tag)>;

class TSelectItemForm : public QFrame {
  Q_OBJECT
public:
  explicit TSelectItemForm(QWidget* owner = nullptr);

  void PrepareShow();
  // The logical size of an item's picture: the item less a small margin, after PrepareShow.
  int ItemImageSize() const { return std::max(1, std::min(FItemWidth, FItemHeight) - 4); }
  void AddItem(const QString& caption, int tag, const QImage& image);
  void AddItemSeparator();
  // Shows the picker with its top left corner at the screen point.
  void Popup(const QPoint& at);

  TSelectItemCallback FSelectItemCallback;
  QList<QToolButton*> Items() const { return FItems; }

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  int FShapePanelTopPadding = 8;
  int FShapePanelBottomPadding = 8;
  int FShapePanelLeftPadding = 12;
  int FShapePanelRightPadding = 12;
  int FNumberOfItemInRow = 4;
  int FItemWidth = 32;
  int FItemHeight = 32;
  int FItemHorizontalDistance = 8;
  int FItemVerticalDistance = 8;
  int FSeparatorHeight = 1;
  int FRowSeparatorTopPadding = 8;
  int FRowSeparatorBottomPadding = 8;
  int FCurrentNumberOfItems = 0;
  int FNumberOfItemSeparators = 0;
  int FCurrentGroupTop = 8;
  int FCurrentGroupEnd = 0;
  QList<QToolButton*> FItems;
};
