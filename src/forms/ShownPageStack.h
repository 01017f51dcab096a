// A stack of pages that asks for the room of the page shown alone: a plain stack asks for that of
// its largest page, hidden ones included, so a scroll area around it would scroll a short page by
// the height of a tall one.
//
// Main thread only.
#pragma once

#include <QStackedWidget>

class TShownPageStack : public QStackedWidget {
public:
  explicit TShownPageStack(QWidget* parent = nullptr) : QStackedWidget(parent)
  {
    connect(this, &QStackedWidget::currentChanged, this, [this] { updateGeometry(); });
  }
  QSize sizeHint() const override { return currentWidget() ? currentWidget()->sizeHint() : QSize(); }
  QSize minimumSizeHint() const override { return currentWidget() ? currentWidget()->minimumSizeHint() : QSize(); }
  int heightForWidth(int width) const override { return currentWidget() ? currentWidget()->heightForWidth(width) : -1; }
};
