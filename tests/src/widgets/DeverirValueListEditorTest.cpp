#include "widgets/DeverirValueListEditor.h"

#include "WidgetsFixture.h"
#include "widgets/DeverirColorPicker.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QMap>
#include <QPointer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// An inspected object whose attributes live in a map.
class InspectedObject : public IAttributeObject {
public:
  InspectedObject()
  {
    Values = {{u"Name"_s, u"box"_s}, {u"Visible"_s, u"False"_s}, {u"Fill"_s, 0x0000FFu}, {u"Align"_s, u"alLeft"_s}};
  }
  QString ClassName() const override { return u"TBox"_s; }
  QList<TAttributeInfo> Attributes() const override
  {
    return {{u"Name"_s, TAttributeKind::WString, u"string"_s, {}, 0},
            {u"Visible"_s, TAttributeKind::Enumeration, u"Boolean"_s, {u"False"_s, u"True"_s}, 0},
            {u"Fill"_s, TAttributeKind::Integer, u"TColor"_s, {}, 0x00FF00},
            {u"Align"_s, TAttributeKind::Enumeration, u"TAlign"_s, {u"alNone"_s, u"alLeft"_s, u"alClient"_s}, 0}};
  }
  QVariant Attribute(const QString& name) const override { return Values.value(name); }
  bool SetAttribute(const QString& name, const QVariant& value, QString&) override
  {
    Values[name] = value;
    return true;
  }
  QMap<QString, QVariant> Values;
};

class ValueListEditorTest : public WidgetsFixture {
protected:
  int Row(const QString& key) { return FGrid.Attributes().Strings().IndexOfKey(key); }
  QModelIndex ValueCell(const QString& key) { return FGrid.Model()->index(Row(key), 1); }

  TDeverirValueListEditor FGrid;
  InspectedObject FFirst;
  InspectedObject FSecond;
};

TEST_F(ValueListEditorTest, ChecksSwatchesAndPickListsWriteIntoEveryObject)
{
  QAbstractItemModelTester tester(FGrid.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  FGrid.AddObject(&FFirst);
  FGrid.AddObject(&FSecond);
  EXPECT_EQ(FGrid.Model()->rowCount(), 3) << "the name is not shared";
  EXPECT_EQ(ValueCell(u"Visible"_s).data(Qt::CheckStateRole), QVariant(Qt::Unchecked));
  EXPECT_EQ(ValueCell(u"Fill"_s).data(Qt::DecorationRole).value<QColor>(), QColor(255, 0, 0));
  EXPECT_EQ(ValueCell(u"Fill"_s).data().toString(), u"#FF0000"_s);

  EXPECT_TRUE(FGrid.Model()->setData(ValueCell(u"Visible"_s), Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(FFirst.Values[u"Visible"_s], u"True"_s);
  EXPECT_EQ(FSecond.Values[u"Visible"_s], u"True"_s);
  EXPECT_EQ(ValueCell(u"Visible"_s).data(Qt::CheckStateRole), QVariant(Qt::Checked));

  FGrid.Attributes().OnEnumToDisplay = [](const QString&, const QString& name) { return name.mid(2); };
  FGrid.Attributes().OnDisplayToEnum = [](const QString&, const QString& text) { return u"al"_s + text; };
  FGrid.OnAllowShowPickList = [](const QString& entry) { return entry != u"None"_s; };
  EXPECT_EQ(FGrid.PickList(Row(u"Align"_s)), (QStringList{u"Left"_s, u"Client"_s}));
  FGrid.OnGetPickList = [](const QString& key, const QString& typeName, QStringList& values) {
    if (key == u"Align"_s && typeName == u"TAlign"_s)
      values << u"Client"_s;
  };
  EXPECT_EQ(FGrid.PickList(Row(u"Align"_s)), QStringList{u"Client"_s});

  // The drop-down in the cell writes the picked entry back as the value name.
  FGrid.show();
  FGrid.setCurrentIndex(ValueCell(u"Align"_s));
  auto* combo = FGrid.viewport()->findChild<QComboBox*>();
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->count(), 1);
  combo->setCurrentIndex(0);
  FGrid.setCurrentIndex(ValueCell(u"Fill"_s));
  EXPECT_EQ(FFirst.Values[u"Align"_s], u"alClient"_s);
  EXPECT_EQ(FSecond.Values[u"Align"_s], u"alClient"_s);
}

TEST_F(ValueListEditorTest, TheColourDropDownWritesItsPickOrTheDefault)
{
  FGrid.AddObject(&FFirst);
  FGrid.show();
  QPointer<TDeverirColorPicker> picker = FGrid.ShowColorPicker(Row(u"Fill"_s));
  ASSERT_FALSE(picker.isNull());
  QTest::mouseClick(picker->ColorButtons().first(), Qt::LeftButton);
  EXPECT_EQ(FFirst.Values[u"Fill"_s], 0x9D9DFFu);
  EXPECT_EQ(ValueCell(u"Fill"_s).data().toString(), u"#FF9D9D"_s);
  EXPECT_TRUE(WaitUntil([&] { return picker.isNull(); }));

  picker = FGrid.ShowColorPicker(Row(u"Fill"_s));
  picker->sbDefaultClick();
  EXPECT_EQ(FFirst.Values[u"Fill"_s], 0x00FF00u);
  EXPECT_TRUE(WaitUntil([&] { return picker.isNull(); }));
}

TEST_F(ValueListEditorTest, ScreenshotsInBothThemes)
{
  FGrid.AddObject(&FFirst);
  FGrid.resize(306, 120);
  for (TDeverirTheme theme : {themeWindows, themeDark}) {
    SwitchTo(theme);
    FGrid.show();
    const QImage shot = Grab(FGrid);
    const bool dark = theme == themeDark;
    SaveWidgetScreenshot(shot, dark ? u"value-list-dark.png"_s : u"value-list-light.png"_s);
    // The colour row's swatch shows its red; the background follows the theme.
    const QRect fill = FGrid.visualRect(ValueCell(u"Fill"_s)).translated(FGrid.viewport()->pos());
    bool red = false;
    for (int x = fill.left(); x < fill.left() + fill.height() * 2 && !red; ++x)
      red = Pixel(shot, x, fill.center().y()) == QColor(255, 0, 0);
    EXPECT_TRUE(red);
    const QRect empty(FGrid.viewport()->pos() + QPoint(4, FGrid.viewport()->height() - 4), QSize(1, 1));
    EXPECT_EQ(Pixel(shot, empty.x(), empty.y()).lightness() < 128, dark);
  }
}

} // namespace
