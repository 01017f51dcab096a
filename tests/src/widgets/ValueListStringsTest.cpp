/*
 * Checks a list of key=value lines, the properties that travel with those lines, the text form of
 * colours, and the rows built from attributes that several objects share. The first tests work on
 * the list alone, where a refused change comes back as an error text and a successful one as an
 * empty text. The later ones put map-backed objects into TValueListAttributes: the set of objects
 * decides the rows, a refresh reads the values again, and ApplyAttribute converts a text and
 * writes it to the objects. The objects belong to the test, which compares what they hold with
 * what the rows show.
 */
#include "widgets/ValueListStrings.h"

#include <QMap>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(ValueListStrings, KeysValuesAndTheirRules)
{
  TValueListStrings strings;
  EXPECT_TRUE(strings.Append(u"Width"_s, u"10"_s).isEmpty());
  // A line may have an empty key, and a value keeps its equals sign; a key with one is refused
  // below.
  EXPECT_TRUE(strings.Append(QString(), u"a=b"_s).isEmpty());
  EXPECT_EQ(strings.Key(0), u"Width"_s);
  EXPECT_EQ(strings.Value(0), u"10"_s);
  EXPECT_EQ(strings.Key(1), QString());
  EXPECT_EQ(strings.Value(1), u"a=b"_s);
  EXPECT_EQ(strings.IndexOfKey(u"WIDTH"_s), 0);
  EXPECT_EQ(strings.IndexOfKey(u"Height"_s), -1);

  EXPECT_EQ(strings.Append(u"a=b"_s, u"1"_s), u"Key may not contain equals sign (\"=\")"_s);
  // Duplicates stand until keys are unique; then inserting one, or writing one over another
  // line, is refused, and a line may keep its own key.
  EXPECT_TRUE(strings.Append(u"width"_s, u"11"_s).isEmpty());
  // The refused line took no place, so the duplicate stands at index 2. It goes before keys become
  // unique, leaving Width and the line without a key.
  strings.Delete(2);
  strings.SetKeyUnique(true);
  EXPECT_EQ(strings.Append(u"WIDTH"_s, u"11"_s), u"A key with the name of \"WIDTH\" already exists"_s);
  EXPECT_EQ(strings.Put(1, u"width"_s, u"1"_s), u"A key with the name of \"width\" already exists"_s);
  EXPECT_TRUE(strings.Put(0, u"width"_s, u"12"_s).isEmpty());
  EXPECT_EQ(strings.Line(0), u"width=12"_s);
  EXPECT_EQ(strings.Count(), 2);
}

TEST(ValueListStrings, ItemPropertiesFollowTheirLines)
{
  TValueListStrings strings;
  for (const QString& key : {u"c"_s, u"a"_s, u"b"_s})
    strings.Append(key, key.toUpper());
  // FindItemProp only looks, and gives null for a line without properties; ItemProp creates them
  // on first use.
  EXPECT_EQ(strings.FindItemProp(0), nullptr);
  strings.ItemProp(0).KeyDesc = u"the c"_s;
  strings.ItemProp(2).PickList = {u"x"_s};
  // The order c, a, b becomes a, b, c: the pick list set at index 2 moves to 1 and the description
  // set at 0 moves to 2.
  strings.Sort();
  EXPECT_EQ(strings.Key(0), u"a"_s);
  EXPECT_EQ(strings.FindItemProp(0), nullptr);
  EXPECT_EQ(strings.FindItemProp(1)->PickList, QStringList{u"x"_s});
  EXPECT_EQ(strings.FindItemProp(2)->KeyDesc, u"the c"_s);

  strings.Insert(0, u"z"_s, QString());
  EXPECT_EQ(strings.FindItemProp(0), nullptr);
  EXPECT_EQ(strings.FindItemProp(3)->KeyDesc, u"the c"_s);
  // The lines are z, a, b, c here. Removing b takes its properties along and brings c from index 3
  // to 2.
  strings.Delete(2);
  EXPECT_EQ(strings.FindItemProp(2)->KeyDesc, u"the c"_s);

  QString error;
  EXPECT_EQ(strings.ItemPropByKey(u"C"_s, error)->KeyDesc, u"the c"_s);
  EXPECT_EQ(strings.ItemPropByKey(u"q"_s, error), nullptr);
  EXPECT_EQ(error, u"Key \"q\" not found"_s);

  TItemProp copy;
  copy.DefaultValue = 7;
  TItemProp source;
  source.EditMask = u"999"_s;
  source.MaxLength = 3;
  source.ReadOnly = true;
  source.DefaultValue = 1;
  copy.Assign(source);
  EXPECT_EQ(copy.EditMask, u"999"_s);
  EXPECT_TRUE(copy.ReadOnly);
  EXPECT_EQ(copy.DefaultValue, 7) << "the default stays the attribute's own";
}

TEST(ValueListStrings, ColourTexts)
{
  // Red is the lowest byte of the number but the first pair of the text. With alpha, 0x80123456 is
  // written from its low byte up: 56, 34, 12, then 80.
  EXPECT_EQ(ColorAttributeText(0x0000FF, false), u"#FF0000"_s);
  EXPECT_EQ(ColorAttributeText(0x80123456, true), u"#56341280"_s);
  // Without alpha a fourth pair is ignored, so #0000FFAB gives 0xFF0000. With alpha a missing
  // fourth pair counts as FF, so #FF0000 gives 0xFF0000FF. Digits that are not hexadecimal give 0.
  struct ColorCase {
    QString Text;
    bool Alpha;
    uint32_t Expected;
  } cases[] = {
    {u"#FF0000"_s, false, 0x0000FF},
    {u"00FF00"_s, false, 0x00FF00},
    {u"#0000FFAB"_s, false, 0xFF0000},
    {u"#FF0000"_s, true, 0xFF0000FF},
    {u"#FF000080"_s, true, 0x800000FF},
    {u""_s, false, 0},
    {u"#GG0000"_s, false, 0},
    {u"#FF0"_s, false, 0},
    {u"#ZZ"_s, true, 0},
  };
  for (const ColorCase& c : cases)
    EXPECT_EQ(ParseColorAttribute(c.Text, c.Alpha), c.Expected) << c.Text.toStdString();
  // An empty alpha text is all F: opaque white.
  EXPECT_EQ(ParseColorAttribute(QString(), true), 0xFFFFFFFFu);
}

// An object with attributes kept in a map; a refusal message makes it reject writes.
class MapObject : public IAttributeObject {
public:
  MapObject(QString className, QList<TAttributeInfo> attributes) : FClass(className), FAttributes(attributes) {}
  QString ClassName() const override { return FClass; }
  QList<TAttributeInfo> Attributes() const override { return FAttributes; }
  QVariant Attribute(const QString& name) const override { return Values.value(name); }
  // A refusal leaves Values untouched. Otherwise the value is stored as it comes, with no check of
  // name or kind, so the tests see exactly what the caller converted.
  bool SetAttribute(const QString& name, const QVariant& value, QString& error) override
  {
    if (!Refusal.isEmpty()) {
      error = Refusal;
      return false;
    }
    Values[name] = value;
    return true;
  }
  // Public so that a test can change a value without the attribute list being told.
  QMap<QString, QVariant> Values;
  QString Refusal;

private:
  QString FClass;
  QList<TAttributeInfo> FAttributes;
};

const TAttributeInfo NameAttr{u"Name"_s, TAttributeKind::WString, u"string"_s, {}, 0};
const TAttributeInfo WidthAttr{u"Width"_s, TAttributeKind::Integer, u"Integer"_s, {}, 0};
const TAttributeInfo VisibleAttr{u"Visible"_s, TAttributeKind::Enumeration, u"Boolean"_s, {u"False"_s, u"True"_s}, 1};
// The same kind as WidthAttr, yet its rows show colour text and Width's show plain digits. The
// last number is the default that its row's properties report.
const TAttributeInfo ColorAttr{u"Color"_s, TAttributeKind::Integer, u"TColorAlpha"_s, {}, 0x7F00FF00};
const TAttributeInfo RatioAttr{u"Ratio"_s, TAttributeKind::Float, u"Double"_s, {}, 0};
const TAttributeInfo PointerAttr{u"Handle"_s, TAttributeKind::Other, u"Pointer"_s, {}, 0};

// Handle is listed but has no value. The colour has FF in its red and alpha bytes, hence the text
// #FF0000FF.
MapObject Shape(int width)
{
  MapObject object(u"TShape"_s, {NameAttr, WidthAttr, VisibleAttr, ColorAttr, PointerAttr});
  object.Values = {{u"Name"_s, u"shape"_s}, {u"Width"_s, width}, {u"Visible"_s, u"True"_s}, {u"Color"_s, 0xFF0000FFu}};
  return object;
}

QStringList Keys(TValueListAttributes& attributes)
{
  QStringList keys;
  for (int row = 0; row < attributes.Strings().Count(); ++row)
    keys << attributes.Strings().Key(row);
  return keys;
}

TEST(ValueListAttributes, RowsAreTheAttributesAllObjectsShare)
{
  MapObject first = Shape(5);
  MapObject second = Shape(5);
  MapObject label(u"TLabel"_s, {NameAttr, WidthAttr, RatioAttr});
  label.Values = {{u"Name"_s, u"label"_s}, {u"Width"_s, 5}, {u"Ratio"_s, 0.5}};
  // Declared after the objects whose addresses it is given, so it is destroyed before them.
  TValueListAttributes attributes;
  attributes.OnKeyLocalization = [](const QString& key) { return key.toUpper(); };
  attributes.AddObject(&first);
  // Sorted by name; a kind the grid cannot show or write is left out.
  EXPECT_EQ(Keys(attributes), (QStringList{u"Color"_s, u"Name"_s, u"Visible"_s, u"Width"_s}));
  EXPECT_EQ(attributes.Strings().Value(0), u"#FF0000FF"_s);
  EXPECT_EQ(attributes.Strings().FindItemProp(0)->EditStyle, TEditStyle::esEllipsis);
  EXPECT_EQ(attributes.Strings().FindItemProp(0)->DefaultValue, 0x7F00FF00);
  EXPECT_EQ(attributes.Strings().FindItemProp(2)->EditStyle, TEditStyle::esPickList);
  EXPECT_EQ(attributes.Strings().FindItemProp(3)->KeyDesc, u"WIDTH"_s);

  // Name drops out with a second object, although both shapes have it with the same value; it
  // returns when one object is left.
  attributes.AddObject(&second);
  EXPECT_EQ(Keys(attributes), (QStringList{u"Color"_s, u"Visible"_s, u"Width"_s}));
  EXPECT_EQ(attributes.Strings().Value(2), u"5"_s);
  // Written straight into the object, so the row shows the difference only after the refresh.
  second.Values[u"Width"_s] = 6;
  attributes.RefreshPropertiesValues();
  EXPECT_EQ(attributes.Strings().Value(2), QString()) << "values that differ show empty";

  attributes.ApplyAttribute(attributes.RowType(2), u"Width"_s, u"8"_s);
  EXPECT_EQ(first.Values[u"Width"_s], 8);
  EXPECT_EQ(second.Values[u"Width"_s], 8);
  EXPECT_EQ(attributes.Strings().Value(2), u"8"_s);

  // The label lacks Color and Visible, and the shapes lack Ratio, which leaves Width.
  attributes.AddObject(&label);
  EXPECT_EQ(Keys(attributes), QStringList{u"Width"_s});

  attributes.RemoveObject(&label);
  attributes.RemoveObject(&second);
  EXPECT_EQ(Keys(attributes), (QStringList{u"Color"_s, u"Name"_s, u"Visible"_s, u"Width"_s}));

  attributes.BeginUpdate();
  attributes.AddObject(&second);
  attributes.AddObject(&label);
  EXPECT_EQ(Keys(attributes).size(), 4) << "rows are merged once the update ends";
  attributes.EndUpdate();
  EXPECT_EQ(Keys(attributes), QStringList{u"Width"_s});
}

TEST(ValueListAttributes, WritesByKindAndReportsRefusals)
{
  MapObject first = Shape(5);
  MapObject second = Shape(5);
  TValueListAttributes attributes;
  attributes.AddObject(&first);
  attributes.AddObject(&second);
  struct WriteCase {
    TAttributeInfo Type;
    QString Text;
    QVariant Expected;
  } cases[] = {
    {ColorAttr, u"FF0000"_s, 0xFF0000FFu}, {ColorAttr, u"#FF000080"_s, 0x800000FFu},
    {ColorAttr, QString(), 0xFFFFFFFFu},   {WidthAttr, u"12x"_s, 0},
    {VisibleAttr, u"False"_s, u"False"_s}, {VisibleAttr, u"Maybe"_s, u"False"_s},
  };
  // The cases run in order on the same two objects, so each starts from the values the one before
  // left.
  for (const WriteCase& c : cases) {
    attributes.ApplyAttribute(c.Type, c.Type.Name, c.Text);
    EXPECT_EQ(first.Values[c.Type.Name], c.Expected) << c.Text.toStdString();
    EXPECT_EQ(second.Values[c.Type.Name], c.Expected) << c.Text.toStdString();
  }

  QStringList errors;
  QStringList steps;
  attributes.OnSetAttributeError = [&](const QString& key, const QString& value, const QString& error) {
    errors << key + u" "_s + value + u": "_s + error;
  };
  attributes.OnBeforeSetAttribute = [&](const QString& key, int count) { steps << key + QString::number(count); };
  attributes.OnAfterSetAttribute = [&](const QString& key, int count) { steps << key + QString::number(count); };
  second.Refusal = u"locked"_s;
  attributes.ApplyAttribute(WidthAttr, u"Width"_s, u"9"_s);
  EXPECT_EQ(errors, QStringList{u"Width 9: locked"_s});
  EXPECT_EQ(first.Values[u"Width"_s], 9) << "a refusal leaves the other objects written";
  // Both callbacks get the number of objects, and the one after the write runs despite the
  // refusal.
  EXPECT_EQ(steps, (QStringList{u"Width2"_s, u"Width2"_s}));
  // The first object now holds 9 and the second still the 0 that 12x gave, so the row shows no
  // value.
  EXPECT_EQ(attributes.Strings().Value(attributes.Strings().IndexOfKey(u"Width"_s)), QString());

  errors.clear();
  // An unsupported kind is reported once for each object.
  attributes.ApplyAttribute(PointerAttr, u"Handle"_s, u"1"_s);
  EXPECT_EQ(errors.size(), 2);
  EXPECT_TRUE(errors.first().contains(u"does not support Pointer yet..."_s));
}

} // namespace
