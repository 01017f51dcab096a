// The chart-type strip: a row of equally sized image toggle buttons, each carrying an integer
// value, in a horizontally scrolling box whose own scroll bar is never seen; two arrow buttons
// at the right end scroll it by whole buttons when the row does not fit, and the box then shows
// only whole buttons. All buttons form one group in which the pressed button
// may also be released by clicking it. Clicks are reported with the button's value.
//
// Main thread only.
#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class QFrame;
class QScrollArea;
class QTimer;
class QToolButton;

class TCollectionPanel : public QWidget {
  Q_OBJECT
public:
  using TItemClickCallback = std::function<void(int value)>;

  explicit TCollectionPanel(QWidget* owner);

  TItemClickCallback ItemClickCallback;
  int ItemLength = 42;
  int ItemMargin = 2;
  int FirstItemMargin = 8;
  // Set by the owner before SetDown: the next SetDown that finds its button scrolls it near the
  // middle, once.
  bool AutoScrollSelectionAtCenter = false;

  void SetupControls();
  // The side of a button's picture, in logical pixels.
  int IconLength() const { return ItemLength - 6; }
  // image may be null: the button then shows the hint as its text.
  void AddItem(int value, const QImage& image, bool isDown, const QString& hintStr);
  void RemoveAllItems();
  void SetDown(int value);
  // Whether the row overflows, and with it the arrows' visibility.
  void UpdatePosition();
  void ApplyTheme();

  int Count() const { return int(FItems.size()); }
  QToolButton* Item(int index) const { return FItems.value(index); }
  int Value(int index) const { return FValues.value(index); }
  bool ArrowsVisible() const;
  int ScrollPosition() const;

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void ItemClick(QToolButton* sender);
  void ScrollStep(int direction);
  void ArrowPressed(int direction);
  void ArrowReleased();
  int ScrollRange() const;
  int ArrowsLeft() const;
  int WholeItemsWidth(int room) const;

  QWidget* FClipping = nullptr;
  QScrollArea* FScrollBox = nullptr;
  QWidget* FRow = nullptr;
  QFrame* FSplitter = nullptr;
  QToolButton* FLeftArrow = nullptr;
  QToolButton* FRightArrow = nullptr;
  QTimer* FPressingTimer = nullptr;
  int FPressingDirection = 0;
  QList<QToolButton*> FItems;
  QList<int> FValues;
};
