// The chart-type strip marks the chart's current type: the pressed button's frame stands out
// from the strip as a mark must, in both themes; a strip too narrow for its row shows whole
// buttons only, however wide it is and however far its arrows scrolled it, and its arrows are
// drawn at the strip's scale.
#include "chart/ChartTypeStripImages.h"
#include "chart/CollectionPanel.h"

#include "support/ContrastShots.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <QToolButton>

#include <algorithm>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(ChartTypeStrip, ThePressedTypeIsFramedInBothThemes)
{
  QWidget host;
  host.resize(400, 60);
  TCollectionPanel strip(&host);
  strip.setGeometry(host.rect());
  strip.SetupControls();
  const int types[] = {0, 1, 2, 3};
  for (const int type : types)
    strip.AddItem(type, ChartTypeStripImage(type, false), false, u"type %1"_s.arg(type));
  strip.UpdatePosition();
  strip.SetDown(1);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  const QToolButton* pressed = strip.Item(1);
  ASSERT_TRUE(pressed->isChecked());
  ExpectContrastInShots(
    &host, u"chart-type-strip"_s,
    [&] {
      // The frame's top and left edges, clear of the picture, against the strip left of the
      // first button.
      const QRect button(pressed->mapTo(&host, QPoint(0, 0)), pressed->size());
      const QRect pane(strip.mapTo(&host, QPoint(0, 0)), QSize(strip.FirstItemMargin - 2, strip.height()));
      return QList<TContrastPlace>{
        {"top edge of the pressed type", QRect(button.left() + 8, button.top(), button.width() - 16, 3),
         MarkContrastMinimum, pane},
        {"left edge of the pressed type", QRect(button.left(), button.top() + 8, 3, button.height() - 16),
         MarkContrastMinimum, pane}};
    },
    [&](bool) { strip.ApplyTheme(); });
}

// The strip's arrows, left then right.
QList<QToolButton*> Arrows(const TCollectionPanel& strip)
{
  QList<QToolButton*> arrows;
  for (QToolButton* button : strip.findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
    if (button->arrowType() != Qt::NoArrow)
      arrows.append(button);
  std::sort(arrows.begin(), arrows.end(), [](QToolButton* a, QToolButton* b) { return a->x() < b->x(); });
  return arrows;
}

// Each type button the user sees is seen whole, and none lies under the arrows.
void ExpectWholeButtons(const TCollectionPanel& strip)
{
  int seen = 0;
  for (int i = 0; i < strip.Count(); ++i) {
    const QToolButton* button = strip.Item(i);
    const QRegion shown = button->visibleRegion();
    if (shown.isEmpty())
      continue;
    ++seen;
    EXPECT_EQ(shown.boundingRect(), button->rect()) << "type " << i << " at scroll " << strip.ScrollPosition();
    const QRect onStrip(button->mapTo(&strip, QPoint(0, 0)), button->size());
    for (const QToolButton* arrow : Arrows(strip))
      EXPECT_FALSE(onStrip.intersects(arrow->geometry())) << "type " << i;
  }
  EXPECT_GT(seen, 0);
}

TEST(ChartTypeStrip, ANarrowStripShowsWholeTypesAtEveryScrollPosition)
{
  // Widths at which the old strip cut a button before its arrows, and some it did not.
  for (const int width : {250, 283, 301, 329, 352, 377, 413, 460}) {
    SCOPED_TRACE(width);
    QWidget host;
    host.resize(width, 60);
    TCollectionPanel strip(&host);
    strip.setGeometry(host.rect());
    strip.SetupControls();
    for (int type = 0; type < 16; ++type)
      strip.AddItem(type, ChartTypeStripImage(type, true), false, u"type %1"_s.arg(type));
    strip.UpdatePosition();
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    ASSERT_TRUE(strip.ArrowsVisible());
    const QList<QToolButton*> arrows = Arrows(strip);
    ASSERT_EQ(arrows.size(), 2);
    ExpectWholeButtons(strip);
    // Right to the end, then back to the start, a click at a time.
    for (QToolButton* arrow : {arrows.last(), arrows.first()}) {
      for (int clicks = 0; clicks < strip.Count(); ++clicks) {
        const int before = strip.ScrollPosition();
        QTest::mouseClick(arrow, Qt::LeftButton);
        ExpectWholeButtons(strip);
        if (strip.ScrollPosition() == before)
          break;
      }
    }
    EXPECT_EQ(strip.ScrollPosition(), 0);
    // The last type, pressed, is scrolled to and seen whole too.
    strip.AutoScrollSelectionAtCenter = true;
    strip.SetDown(strip.Count() - 1);
    ExpectWholeButtons(strip);
    EXPECT_FALSE(strip.Item(strip.Count() - 1)->visibleRegion().isEmpty());
    // A wheel turned sideways over the strip scrolls by whole types as well.
    QWheelEvent wheel(QPointF(20, 20), strip.mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(60, 0), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(strip.Item(0)->parentWidget()->parentWidget(), &wheel);
    ExpectWholeButtons(strip);
  }
}

// At one and at two device pixels per logical pixel each arrow shows the whole face of its button
// apart from the strip, with its chevron in the middle, both in proportion to the ratio: a
// chevron drawn for one device pixel and enlarged, or an arrow with no face, is too small beside
// the type pictures drawn for two.
TEST(ChartTypeStrip, TheScrollArrowsAreDrawnAtTheStripsScale)
{
  QWidget host;
  host.resize(300, 60);
  TCollectionPanel strip(&host);
  strip.setGeometry(host.rect());
  strip.SetupControls();
  for (int type = 0; type < 16; ++type)
    strip.AddItem(type, ChartTypeStripImage(type, false), false, u"type %1"_s.arg(type));
  strip.UpdatePosition();
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  const QList<QToolButton*> arrows = Arrows(strip);
  ASSERT_EQ(arrows.size(), 2);
  for (const qreal ratio : {1.0, 2.0}) {
    SCOPED_TRACE(ratio);
    const QImage shot = GrabAtRatio(&host, ratio);
    const QColor pane = DominantColor(shot, DeviceArea(shot, QRect(0, 0, strip.FirstItemMargin - 2, strip.height())));
    for (const QToolButton* arrow : arrows) {
      const QRect button = DeviceArea(shot, QRect(arrow->mapTo(&host, QPoint(0, 0)), arrow->size()));
      const QRect face = InkBox(shot, button, pane, 1.5);
      EXPECT_GE(face.width(), button.width() - 2 * ratio) << "the face of the arrow";
      EXPECT_GE(face.height(), button.height() - 2 * ratio) << "the face of the arrow";
      const QRect chevron = InkBox(shot, face.adjusted(2 * ratio, 2 * ratio, -2 * ratio, -2 * ratio),
                                   DominantColor(shot, face));
      EXPECT_GE(chevron.width(), 5 * ratio) << "the chevron";
      EXPECT_GE(chevron.height(), 9 * ratio) << "the chevron";
      EXPECT_LE((chevron.center() - button.center()).manhattanLength(), 3 * ratio) << "the chevron";
    }
  }
}

} // namespace
