// A scroll bar that a change of its range or steps paints again only when the change alters what
// it shows: a long list that grows below the view, its thumb already at its smallest, leaves the
// bar's pixels as they were, so the bar is not drawn anew for every page the list takes in.
#pragma once

#include <QRect>
#include <QScrollBar>

#include <optional>

class TSteadyScrollBar : public QScrollBar {
  Q_OBJECT
public:
  explicit TSteadyScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
  void sliderChange(SliderChange change) override;
  void paintEvent(QPaintEvent* event) override;

private:
  // What the style draws the bar from.
  struct TLook {
    QRect Rect;
    QRect Slider;
    int State = 0;
    int ActiveParts = 0;
    qint64 Palette = 0;
    const QStyle* Style = nullptr;
    bool CanScroll = false;
    bool AtMinimum = false;
    bool AtMaximum = false;
    bool UpsideDown = false;
    bool operator==(const TLook&) const = default;
  };
  TLook Look() const;

  std::optional<TLook> FPainted;
};
