// The filter, sort and projection builders (the pipeline's match, sort and project stages among
// their hosts) draw in the theme they live in, whether they were made while it was on or it was
// switched to later: every text of their rows stands out from the row it is on, the selected row
// included, and the value popup's check boxes show.
#include "FilterBuilderFixture.h"

#include "core/DeverirOptions.h"
#include "theme/ThemeStyle.h"
#include "widgets/BuilderFrame.h"
#include "widgets/FilterNestedListFrame.h"
#include "widgets/FilterValuePopup.h"
#include "widgets/SortNestedListFrame.h"

#include "support/FieldPicker.h"
#include "support/ContrastShots.h"

#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QTimer>
#include <QPointer>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

class BuilderContrastTest : public FilterBuilderFixture {
protected:
  void TearDown() override
  {
    DeverirOptions.DeverirTheme = themeWindows;
    ApplyLightStyle(false);
    FilterBuilderFixture::TearDown();
  }

  static void SwitchToDark()
  {
    DeverirOptions.DeverirTheme = themeDark;
    ApplyDarkStyle(false);
  }

  std::unique_ptr<TFilterNestedListFrame> ShownFilter()
  {
    auto frame = std::make_unique<TFilterNestedListFrame>();
    frame->resize(640, 260);
    Store(u"city |~score (born city)"_s);
    frame->SetupControls();
    frame->PrepareShow(FFilters);
    frame->SetFieldNameList(Fields(), true);
    frame->SetFilterCriteriaList(Criteria());
    frame->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    Select(*frame->FilterList(), {1});
    return frame;
  }

  // Every shown text of the list's rows against what is behind it in the picture of host.
  static void ExpectReadableRows(const TNestedList& list, QWidget* host, const QImage& picture, const std::string& shot)
  {
    int checked = 0;
    for (TNestedListRow* row : list.DisplayRows())
      for (const QLabel* label : row->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (!label->isVisible() || label->text().trimmed().isEmpty())
          continue;
        const QRect area(label->mapTo(host, QPoint(0, 0)), label->size());
        EXPECT_GE(AreaContrast(picture, area), TextContrastMinimum)
          << shot << ": \"" << label->text().toStdString() << "\" in row " << row->RowIndex
          << (row->Selected ? " (selected)" : "");
        ++checked;
      }
    EXPECT_GT(checked, 3) << shot;
  }
};

TEST_F(BuilderContrastTest, AFilterMadeInTheDarkThemeIsDark)
{
  SwitchToDark();
  const auto frame = ShownFilter();
  const TFilterNestedList& list = *frame->FilterList();
  for (const qreal ratio : {1.0, 2.0}) {
    const QImage picture = GrabAtRatio(frame.get(), ratio);
    ExpectReadableRows(list, frame.get(), picture, ratio > 1 ? "made dark, 2x" : "made dark, 1x");
    const QRect inRow(list.DisplayRows()[0]->mapTo(frame.get(), QPoint(2, 2)), QSize(1, 1));
    // Dark whether or not the pointer left the row lit.
    EXPECT_LT(DominantColor(picture, DeviceArea(picture, inRow)).lightness(), 64);
  }
}

TEST_F(BuilderContrastTest, TheBuildersFollowASwitchOfThemeInBothDirections)
{
  const auto filter = ShownFilter();
  for (const TMendShot& shot : ShootMend(filter.get(), u"filter-builder"_s))
    ExpectReadableRows(*filter->FilterList(), filter.get(), shot.Image, ShotName(shot));

  TSortNestedListFrame sort;
  sort.resize(400, 160);
  sort.SetFieldList({u"city"_s, u"score"_s}, true);
  sort.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sort));
  TSortNestedList& sorted = *sort.SortList();
  sorted.AddSortItem({u"city"_s, cstAscending, true, {}}, true);
  sorted.AddSortItem({u"score"_s, cstDescending, true, {}}, false);
  sorted.SelectRow(sorted.DisplayRows().first());
  for (const TMendShot& shot : ShootMend(&sort, u"sort-builder"_s))
    ExpectReadableRows(sorted, &sort, shot.Image, ShotName(shot));
}

// The rows' pictures follow the theme: the "+" that an empty filter's hint points at, the "+" and
// bracket icons of a filter's last row and the sort's "+" stand out from their rows as marks
// must, made in the light theme and switched to the dark one and back.
TEST_F(BuilderContrastTest, TheRowsPlusAndBracketIconsStandOutInBothThemes)
{
  const auto plusShown = [](const QList<TContrastPlace>& places) {
    return std::ranges::any_of(places, [](const TContrastPlace& place) { return place.Name == "picture \"Add\""; });
  };
  TFilterNestedListFrame empty;
  empty.resize(640, 120);
  empty.SetupControls();
  empty.PrepareShow(FFilters);
  empty.SetFieldNameList(Fields(), true);
  empty.SetFilterCriteriaList(Criteria());
  empty.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&empty));
  ASSERT_TRUE(empty.IsEmpty());
  ExpectContrastInShots(&empty, u"filter-builder-empty-plus"_s, [&] {
    const QList<TContrastPlace> places = PictureLabelPlaces(&empty, &empty);
    EXPECT_TRUE(plusShown(places)) << "the empty filter shows no \"+\"";
    return places;
  });

  const auto filter = ShownFilter();
  ExpectContrastInShots(filter.get(), u"filter-builder-icons"_s,
                        [&] { return PictureLabelPlaces(filter.get(), filter.get()); });

  TSortNestedListFrame sort;
  sort.resize(400, 160);
  sort.SetFieldList({u"city"_s, u"score"_s}, true);
  sort.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sort));
  sort.SortList()->AddSortItem({u"city"_s, cstAscending, true, {}}, true);
  ExpectContrastInShots(&sort, u"sort-builder-icons"_s, [&] {
    const QList<TContrastPlace> places = PictureLabelPlaces(&sort, &sort);
    EXPECT_FALSE(places.isEmpty()) << "the sort shows no \"+\"";
    return places;
  });
}

// The bottom bars' pictures follow the theme too: the move buttons and the Apply button's icon
// stand out from their faces, made in the light theme and switched to the dark one and back.
TEST_F(BuilderContrastTest, TheBottomBarsButtonIconsStandOutInBothThemes)
{
  const auto filter = ShownFilter();
  TSortNestedListFrame sort;
  sort.resize(400, 160);
  sort.SetFieldList({u"city"_s, u"score"_s}, true);
  sort.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sort));
  TSortNestedList& sorted = *sort.SortList();
  sorted.AddSortItem({u"city"_s, cstAscending, true, {}}, true);
  sorted.AddSortItem({u"score"_s, cstDescending, true, {}}, false);
  sorted.SelectRow(sorted.DisplayRows().last());
  const std::pair<TBuilderFrame*, QString> builders[] = {{filter.get(), u"filter"_s}, {&sort, u"sort"_s}};
  for (const auto& [builder, name] : builders) {
    builder->SetHasApply(true);
    builder->SetAlwaysApply(true);
    ExpectContrastInShots(builder, name + u"-builder-bottom-bar"_s, [&] {
      const QList<TContrastPlace> places =
        ToolButtonIconPlaces(builder->PanelBottom()->findChildren<QToolButton*>(), builder);
      QStringList shown;
      for (const TContrastPlace& place : places)
        shown << QString::fromStdString(place.Name);
      for (const QString& icon : {u"icon of \"Move Up\""_s, u"icon of \"Apply\""_s})
        EXPECT_TRUE(shown.contains(icon)) << name.toStdString() << " shows no " << icon.toStdString();
      return places;
    });
  }
}

TEST_F(BuilderContrastTest, TheValuePopupsCheckBoxesShowInBothThemes)
{
  QWidget owner;
  TFilterValuePopupEditForm popup(&owner);
  popup.AllowMultipleSelection = true;
  popup.SampleValueFetch = [] { return QStringList{u"Lyon"_s, u"Paris"_s}; };
  popup.PrepareShow(u"city"_s, u"Lyon"_s, false, {}, fvtString);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return popup.SampleValuesLoaded(); }));
  popup.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
  QListWidget* picker = popup.ValuePicker();
  ASSERT_EQ(picker->count(), 2);
  for (const TMendShot& shot : ShootMend(&popup, u"filter-value-popup"_s))
    for (int row = 0; row < picker->count(); ++row) {
      // The check box sits at the start of the row, as tall as the row.
      const QRect item = picker->visualItemRect(picker->item(row));
      const QRect box(picker->viewport()->mapTo(&popup, item.topLeft()), QSize(item.height() + 4, item.height()));
      EXPECT_GE(AreaContrast(shot.Image, box), MarkContrastMinimum) << ShotName(shot) << ", row " << row;
    }
}

// The value popup's sample rows are 20 pixels high at the least, so that their check boxes stand
// apart: down the column of the boxes each box is drawn on its own, with at least 3 pixels of
// the list between it and the next, in both themes at either density.
TEST_F(BuilderContrastTest, TheValuePopupsCheckBoxesStandApart)
{
  QWidget owner;
  TFilterValuePopupEditForm popup(&owner);
  popup.AllowMultipleSelection = true;
  const QStringList samples{u"Africa"_s, u"Asia Pacific"_s, u"Europe"_s, u"Latin America"_s};
  popup.SampleValueFetch = [samples] { return samples; };
  popup.PrepareShow(u"region"_s, QString(), false, {}, fvtString);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return popup.SampleValuesLoaded(); }));
  popup.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
  QListWidget* picker = popup.ValuePicker();
  ASSERT_EQ(picker->count(), samples.size());
  for (int row = 0; row < picker->count(); ++row)
    EXPECT_GE(picker->visualItemRect(picker->item(row)).height(), ScaleValue(&popup, 20)) << "row " << row;
  const int boxWidth = picker->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, picker);
  const QRect first = picker->visualItemRect(picker->item(0));
  const QRect last = picker->visualItemRect(picker->item(picker->count() - 1));
  const QRect column(picker->viewport()->mapTo(&popup, first.topLeft()),
                     QSize(boxWidth + ScaleValue(&popup, 4), last.bottom() - first.top() + 1));
  for (const TMendShot& shot : ShootMend(&popup, u"filter-value-popup-rows"_s)) {
    SCOPED_TRACE(ShotName(shot));
    const QRect area = DeviceArea(shot.Image, column) & shot.Image.rect();
    const QColor paper = DominantColor(shot.Image, area);
    // The device rows of the column that hold ink, gathered into the boxes they draw.
    QList<std::pair<int, int>> boxes;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      bool ink = false;
      for (int x = area.left(); x <= area.right() && !ink; ++x) {
        const QRgb pixel = shot.Image.pixel(x, y);
        ink = std::max({std::abs(qRed(pixel) - paper.red()), std::abs(qGreen(pixel) - paper.green()),
                        std::abs(qBlue(pixel) - paper.blue())}) > 40;
      }
      if (ink && !boxes.isEmpty() && boxes.last().second == y - 1)
        boxes.last().second = y;
      else if (ink)
        boxes.append({y, y});
    }
    ASSERT_EQ(boxes.size(), samples.size()) << "boxes drawn into each other";
    for (qsizetype box = 1; box < boxes.size(); ++box)
      EXPECT_GE(boxes.at(box).first - boxes.at(box - 1).second - 1, qRound(3 * shot.Ratio)) << "box " << box;
  }
}

// The filter bar's popups, the value popup and the field picker, lie over the bar's rows: each is
// painted whole (no pixel of it lets what lies behind show through) and ends in an edge of the
// theme's border colour on every side, apart from the window colour inside it, in both themes at
// either density.
TEST_F(BuilderContrastTest, TheFilterPopupsAreOpaqueAndShowTheirEdge)
{
  const auto expectOpaqueWithEdge = [](QWidget* popup, const QString& name) {
    for (const TMendShot& shot : ShootMend(popup, name)) {
      SCOPED_TRACE(name.toStdString() + ", " + ShotName(shot));
      const QImage& image = shot.Image;
      int clear = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          clear += qAlpha(image.pixel(x, y)) < 255;
      EXPECT_EQ(clear, 0) << "pixels that let the background through";
      const TDeverirTheme theme = shot.Dark ? themeDark : themeWindows;
      const QColor edge = ThemeQColor(TThemeColor::Border, theme);
      EXPECT_NE(edge.rgb(), ThemeQColor(TThemeColor::Window, theme).rgb());
      const int step = qRound(shot.Ratio);
      const int right = image.width() - 1;
      const int bottom = image.height() - 1;
      const struct {
        const char* Side;
        QPoint Edge;
        QPoint Inside;
      } sides[] = {{"top", {image.width() / 2, 0}, {image.width() / 2, step}},
                   {"left", {0, image.height() / 2}, {step, image.height() / 2}},
                   {"right", {right, image.height() / 3}, {right - step, image.height() / 3}},
                   {"bottom", {image.width() / 2, bottom}, {image.width() / 2, bottom - step}}};
      for (const auto& side : sides) {
        EXPECT_EQ(image.pixelColor(side.Edge).rgb(), edge.rgb()) << side.Side << " edge";
        EXPECT_NE(image.pixelColor(side.Inside).rgb(), edge.rgb()) << side.Side << " inside";
      }
    }
  };
  {
    const auto filter = ShownFilter();
    TFilterNestedListRow* row = filter->FilterList()->FilterRow(0);
    ASSERT_NE(row, nullptr);
    QTest::mousePress(row->FieldNameLabel(), Qt::LeftButton, {}, row->FieldNameLabel()->rect().center());
    const QPointer<TVirtualTreeForm> picker = ShownFieldPicker();
    ASSERT_NE(picker, nullptr) << "no field picker opened";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
    expectOpaqueWithEdge(picker, u"filter-field-picker-edge"_s);
    if (picker)
      picker->close();
  }
  QWidget owner;
  TFilterValuePopupEditForm values(&owner);
  values.SampleValueFetch = [] { return QStringList{u"Lyon"_s, u"Paris"_s}; };
  values.PrepareShow(u"city"_s, QString(), false, {}, fvtString);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return values.SampleValuesLoaded(); }));
  values.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&values));
  expectOpaqueWithEdge(&values, u"filter-value-popup-edge"_s);
}

// The field picker under a condition's field name selects the field the condition has: every
// entry's text, the selected one's too, reads on its row in both themes.
TEST_F(BuilderContrastTest, TheFieldPickersEntriesReadInBothThemes)
{
  const auto filter = ShownFilter();
  TFilterNestedListRow* row = filter->FilterList()->FilterRow(0);
  ASSERT_NE(row, nullptr);
  QLabel* label = row->FieldNameLabel();
  QTest::mousePress(label, Qt::LeftButton, {}, label->rect().center());
  const QPointer<TVirtualTreeForm> picker = ShownFieldPicker();
  ASSERT_NE(picker, nullptr) << "no field picker opened";
  ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
  EXPECT_TRUE(FieldPickerEntries(*picker).contains(row->FilterNode()->FieldName + u" (on)"_s));
  QTreeView* tree = picker->FilterFrame()->VTree;
  int entries = 0;
  ExpectContrastInShots(picker, u"filter-field-picker"_s, [&] {
    QList<TContrastPlace> places;
    for (int each = 0; each < picker->Items()->rowCount(); ++each) {
      const QModelIndex index = picker->Items()->index(each, 0);
      const QRect entry = tree->visualRect(index);
      const bool selected = tree->selectionModel()->isSelected(index);
      places.append({"entry \"" + index.data().toString().toStdString() + '"' + (selected ? " (selected)" : ""),
                     QRect(tree->viewport()->mapTo(picker, entry.topLeft()), entry.size())});
    }
    entries = int(places.size());
    return places;
  });
  EXPECT_EQ(entries, int(Fields().size()));
  if (picker)
    picker->close();
}

} // namespace

namespace {

// The charts' builders (the table dialog of a data source among them) show the coloured Apply
// button: its caption reads on its face in both themes.
TEST_F(BuilderContrastTest, TheColouredApplyButtonsCaptionReadsInBothThemes)
{
  const auto filter = ShownFilter();
  filter->SetFilterMode(fmChartsDataFilter);
  filter->SetHasApply(true);
  filter->SetAlwaysApply(true);
  QToolButton* apply = nullptr;
  for (QToolButton* button : filter->PanelBottom()->findChildren<QToolButton*>())
    if (button->text() == u"Apply"_s)
      apply = button;
  ASSERT_NE(apply, nullptr);
  ExpectContrastInShots(filter.get(), u"coloured-apply"_s, [&] {
    return QList<TContrastPlace>{{"caption \"Apply\"", QRect(apply->mapTo(filter.get(), QPoint(3, 3)),
                                                             apply->size() - QSize(6, 6))}};
  });
}

} // namespace
