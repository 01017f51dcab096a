/*
 * Lays out a pop-up grid from running positions. PrepareShow scales the metrics and fixes the
 * width, AddItem places each button relative to the current group's top and grows the height, and
 * AddItemSeparator starts the next group below a line. PrepareShow has to run once, before the
 * first item: it scales the fields in place, and later positions are computed from them.
 */
#include "workspace/ChartsDashboardSelectItemForm.h"

#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QToolButton>

#include "theme/ThemePalette.h"

TSelectItemForm::TSelectItemForm(QWidget* owner) : QFrame(owner, Qt::Popup | Qt::FramelessWindowHint)
{
  // The picker deletes itself on close, so a pointer to it must not be used after that.
  setAttribute(Qt::WA_DeleteOnClose);
  setFrameShape(QFrame::Box);
  setLineWidth(FSeparatorHeight);
}

// The grid follows the screen scale of the window it drops from; the separator lines stay one
// pixel.
void TSelectItemForm::PrepareShow()
{
  for (int* value : {&FShapePanelTopPadding, &FShapePanelBottomPadding, &FShapePanelLeftPadding,
                     &FShapePanelRightPadding, &FItemWidth, &FItemHeight, &FItemHorizontalDistance,
                     &FItemVerticalDistance, &FRowSeparatorTopPadding, &FRowSeparatorBottomPadding, &FCurrentGroupTop})
    *value = ScaleValue(parentWidget(), *value);
  // With the unscaled defaults this is 4 * 32 + 12 + 3 * 8 + 12 = 176 pixels.
  setFixedWidth(FNumberOfItemInRow * FItemWidth + FShapePanelLeftPadding +
                (FNumberOfItemInRow - 1) * FItemHorizontalDistance + FShapePanelRightPadding);
  setFixedHeight(FShapePanelTopPadding + FShapePanelBottomPadding);
}

void TSelectItemForm::AddItem(const QString& caption, int tag, const QImage& image)
{
  // The sixth item of a group (count 5) gets row 1, column 1; unscaled in the first group that is
  // x = 40 + 12 = 52, y = 40 + 8 = 48.
  const int row = FCurrentNumberOfItems / FNumberOfItemInRow;
  const int column = FCurrentNumberOfItems % FNumberOfItemInRow;
  ++FCurrentNumberOfItems;
  auto* button = new QToolButton(this);
  button->setAutoRaise(true);
  button->setGeometry(column * (FItemWidth + FItemHorizontalDistance) + FShapePanelLeftPadding,
                      row * (FItemHeight + FItemVerticalDistance) + FCurrentGroupTop, FItemWidth, FItemHeight);
  // bottom() is the last row of pixels inside the button, so one more gives the first free row
  // below it.
  FCurrentGroupEnd = button->geometry().bottom() + 1;
  if (FCurrentGroupEnd + FShapePanelBottomPadding != height())
    setFixedHeight(FCurrentGroupEnd + FShapePanelBottomPadding);
  if (!image.isNull()) {
    button->setIcon(QIcon(QPixmap::fromImage(image)));
    button->setIconSize(QSize(ItemImageSize(), ItemImageSize()));
  } else
    button->setText(caption.left(2));
  button->setToolTip(caption);
  button->setAccessibleName(caption);
  button->setProperty("tag", tag);
  // The callback runs first, while the picker is still open.
  connect(button, &QToolButton::clicked, this, [this, tag] {
    if (FSelectItemCallback)
      FSelectItemCallback(tag);
    close();
  });
  FItems.append(button);
}

void TSelectItemForm::AddItemSeparator()
{
  ++FNumberOfItemSeparators;
  // Counting from 0 again puts the next item in the first column, even if the last row was not
  // full.
  FCurrentNumberOfItems = 0;
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setGeometry(FShapePanelLeftPadding, FRowSeparatorTopPadding + FCurrentGroupEnd,
                    width() - FShapePanelLeftPadding - FShapePanelRightPadding, FSeparatorHeight);
  FCurrentGroupTop = line->geometry().top() + FRowSeparatorBottomPadding;
}

void TSelectItemForm::Popup(const QPoint& at)
{
  move(at);
  show();
}

void TSelectItemForm::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QFrame::keyPressEvent(event);
}
