// The chart-type strip marks the chart's current type: the pressed button's frame stands out
// from the strip as a mark must, in both themes.
#include "chart/ChartTypeStripImages.h"
#include "chart/CollectionPanel.h"

#include "support/ContrastShots.h"

#include <QTest>
#include <QToolButton>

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

} // namespace
