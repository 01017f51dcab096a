// The one-line label that ends in an ellipsis only when its layout leaves it less than its text
// needs.
#include "theme/ElidedLabel.h"

#include <QHBoxLayout>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Given the width it asks for, the label shows its whole text, whatever fraction of a pixel the
// font's glyphs end on; less room ends it in an ellipsis with the whole text as its tooltip.
TEST(ElidedLabel, AtTheWidthItAsksForItShowsItsWholeText)
{
  QWidget row;
  auto* layout = new QHBoxLayout(&row);
  auto* label = new TElidedLabel(&row);
  layout->addWidget(label);
  layout->addStretch(1);
  row.resize(800, 30);
  row.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
  for (const qreal points : {7.3, 8.0, 9.1, 9.75, 10.4, 11.6, 13.2}) {
    QFont font = label->font();
    font.setPointSizeF(points);
    label->setFont(font);
    for (const QString& text : {u"Total Records: 153000"_s, u"Total Records: counting..."_s, u"Total Records: 179"_s}) {
      SCOPED_TRACE(std::to_string(points) + " points, " + text.toStdString());
      label->SetFullText(text);
      label->resize(label->sizeHint());
      EXPECT_EQ(label->text(), text);
      EXPECT_TRUE(label->toolTip().isEmpty());
      label->resize(label->sizeHint().width() / 2, label->height());
      EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
      EXPECT_EQ(label->toolTip(), text);
    }
  }
}

} // namespace
