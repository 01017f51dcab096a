#include "widgets/WizardButtonBand.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>

#include <algorithm>

namespace {

// The widths of the places, in logical pixels: the arrows' narrow places and the captions' wide
// ones; a caption wider than its place widens it.
constexpr int ArrowWidth = 33;
constexpr int CaptionWidth = 75;
constexpr int FinishWidth = 108;
// The gap between two groups of places.
constexpr int GroupGap = 6;

int PlaceWidth(const QList<QPushButton*>& buttons, int least)
{
  int width = least;
  for (const QPushButton* button : buttons)
    if (button) {
      const int margin = 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
      width = std::max(width, button->fontMetrics().horizontalAdvance(button->text()) + 2 * margin);
    }
  return width;
}

// One place of the grid: the buttons share it and keep their room while hidden; without a button
// the room stays empty.
void Place(QGridLayout* grid, int column, int span, const QList<QPushButton*>& buttons, int width)
{
  bool placed = false;
  for (QPushButton* button : buttons) {
    if (!button)
      continue;
    QSizePolicy policy = button->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    button->setSizePolicy(policy);
    button->setFixedWidth(width);
    grid->addWidget(button, 0, column, 1, span);
    placed = true;
  }
  if (!placed)
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, column, 1, span);
}

} // namespace

void PlaceWizardButtons(QBoxLayout* band, const TWizardButtons& buttons)
{
  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(0);
  const int arrow = PlaceWidth({buttons.First, buttons.Last}, ArrowWidth);
  const int caption = PlaceWidth({buttons.Back, buttons.Next}, CaptionWidth);
  const int finish = std::max(PlaceWidth(buttons.Finish, FinishWidth), arrow + caption);
  // Next and Last share what Finish needs beyond them, so that Finish lies exactly over both.
  const int next = finish - arrow;
  Place(grid, 0, 1, {buttons.First}, arrow);
  Place(grid, 1, 1, {buttons.Back}, caption);
  grid->setColumnMinimumWidth(2, GroupGap);
  Place(grid, 3, 1, {buttons.Next}, next);
  Place(grid, 4, 1, {buttons.Last}, arrow);
  if (!buttons.Finish.isEmpty())
    Place(grid, 3, 2, buttons.Finish, finish);
  grid->setColumnMinimumWidth(5, GroupGap);
  Place(grid, 6, 1, buttons.Close, PlaceWidth(buttons.Close, CaptionWidth));
  band->addStretch(1);
  band->addLayout(grid);
}
