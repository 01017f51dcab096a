// The filter and sort bar: its records limit, its sort chips written into the sort list in the
// chips' order when applied (Apply or Ctrl+R), the "Criteria Edited" mark, the chips' moves (by keys, menu
// and drag and drop), menus and clipboard, and its stacked, two-tab and collapsed layouts.
#include "../widgets/FilterBuilderFixture.h"

#include "chart/CollectionFrame.h"
#include "datasource/FilterSortFrame.h"
#include "model/CMFilters.h"
#include "model/CMObjectType.h"
#include "widgets/FilterItem.h"
#include "widgets/PopupEdit.h"
#include "core/FormIdentities.h"

#include "support/MenuItems.h"
#include "support/ThemePictures.h"
#include "theme/ThemePalette.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

class FilterSortFrameTest : public FilterBuilderFixture {
protected:
  void SetUp() override
  {
    FilterBuilderFixture::SetUp();
    FSorts = CCDeverir->createInstanceForLoadingExistingFilterSort(int32_t(TCMObjectType::Sorts));
    ASSERT_NE(FSorts, 0u);
  }
  void TearDown() override
  {
    FBar.reset();
    CCDeverir->freeFilterSortInstance(FSorts);
    FilterBuilderFixture::TearDown();
  }
  TFilterSortFrame& MakeBar(bool records)
  {
    FBar = std::make_unique<TFilterSortFrame>();
    FBar->SupportRecords = records;
    FBar->SetupControls();
    FBar->SetConnType(ccSQLITE);
    FBar->FilterHandle = FFilters;
    FBar->SortHandle = FSorts;
    FBar->SetFieldList({{u"A"_s, DatasetFieldTypeString}, {u"B"_s, DatasetFieldTypeInt}, {u"C"_s, DatasetFieldTypeDate}},
                       true);
    FBar->PrepareShow();
    FBar->resize(900, 400);
    FBar->show();
    return *FBar;
  }
  // The chips as the user reads them: field and order ("A+" ascending, "B-" descending).
  QStringList Chips() const
  {
    QStringList chips;
    for (const TDeverirCollectionItem* chip : FBar->SortMetricFrame()->ObtainCollectionItems(0))
      chips << chip->Caption() + (chip->toolTip().endsWith(u"(Desc)"_s) ? u"-"_s : u"+"_s);
    return chips;
  }
  TDeverirCollectionItem* Chip(int index) const { return FBar->SortMetricFrame()->ObtainCollectionItem(0, index); }
  void ClickAdd() { FBar->SortMetricFrame()->CollectionActionButtons(0).first()->click(); }
  // The sorts as stored in the sort list.
  QStringList Stored() const
  {
    QStringList sorts;
    for (const STSortItem& item : ReadSortItems(FSorts))
      sorts << item.FieldName + (item.SortType == cstDescending ? u"-"_s : u"+"_s);
    return sorts;
  }
  // Chooses the entry with that caption in the menu the step opens, at once or later (a queued
  // or not modal menu): the choice waits for the menu to be up.
  static bool ChooseFromMenu(const std::function<void()>& open, const QString& caption)
  {
    auto chosen = std::make_shared<bool>(false);
    auto done = std::make_shared<bool>(false);
    auto choose = std::make_shared<std::function<void()>>();
    *choose = [caption, chosen, done, weak = std::weak_ptr<std::function<void()>>(choose)] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) {
        if (const auto again = weak.lock())
          QTimer::singleShot(10, qApp, *again);
        return;
      }
      if (QAction* action = MenuItem(*menu, caption); action && action->isVisible()) {
        action->trigger();
        *chosen = true;
      }
      menu->close();
      *done = true;
    };
    QTimer::singleShot(0, qApp, *choose);
    open();
    return QTest::qWaitFor([done] { return *done; }, 5000) && *chosen;
  }

  TDeverirHandle FSorts = 0;
  std::unique_ptr<TFilterSortFrame> FBar;
};

TEST_F(FilterSortFrameTest, ANewBarOffersNoLimitAndTheRecordsBoxTakesDigitsOnly)
{
  TFilterSortFrame& bar = MakeBar(true);
  QSignalSpy status(&bar, &TFilterSortFrame::FrameStatusChanged);
  EXPECT_EQ(bar.RecordsBox()->currentText(), u"No Limit"_s);
  EXPECT_TRUE(bar.RecordsEdit()->isHidden());
  EXPECT_EQ(bar.RecordsEdit()->text(), u"1000"_s);
  EXPECT_TRUE(bar.CriteriaEditedMark()->isHidden());
  EXPECT_TRUE(bar.FilterTab()->parentWidget()->isHidden()) << "stacked: no tab strip";
  EXPECT_EQ(bar.ApplyButton()->text(), u"Apply Filter && Sort"_s);
  EXPECT_EQ(bar.ApplyButton()->toolTip(), u"Apply Filter & Sort (Ctrl+R)"_s);
  EXPECT_FALSE(bar.IsLimited());

  bar.RecordsBox()->setCurrentIndex(1);
  EXPECT_FALSE(bar.RecordsEdit()->isHidden());
  QTest::keyClicks(bar.RecordsEdit(), u"x"_s);
  EXPECT_EQ(bar.RecordsEdit()->text(), u"1000"_s) << "a letter never reaches the box";
  bar.RecordsEdit()->selectAll();
  QTest::keyClicks(bar.RecordsEdit(), u"250"_s);
  EXPECT_TRUE(bar.IsLimited());
  EXPECT_EQ(bar.GetFirstRecordsValue(), 250);
  EXPECT_TRUE(bar.RecordsPendingChanges());
  EXPECT_FALSE(bar.CriteriaEditedMark()->isHidden());
  EXPECT_GT(status.count(), 0);
}

// The Apply button is the bar's action: a face in the theme's action colour with a white caption
// in both themes, darker while the mouse holds it down.
TEST_F(FilterSortFrameTest, TheApplyButtonShowsTheActionColourInBothThemes)
{
  TFilterSortFrame& bar = MakeBar(false);
  QPushButton* apply = bar.ApplyButton();
  const auto faceAndCaption = [apply](const QImage& picture, const QRect& box, TDeverirTheme theme,
                                      TThemeColor face) {
    EXPECT_EQ(picture.pixelColor(box.left() + 2, box.center().y()).rgb(), ThemeQColor(face, theme).rgb());
    int caption = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x)
        caption += picture.pixelColor(x, y).rgb() == ThemeQColor(TThemeColor::ActionButtonText, theme).rgb();
    EXPECT_GT(caption, 10) << "the caption's white strokes on the face";
  };
  const QRect box(apply->mapTo(&bar, QPoint(0, 0)), apply->size());
  const std::array<QImage, 2> shots = ShootInBothThemes(&bar, u"completion"_s, u"filter-sort-bar"_s);
  for (const bool dark : {false, true})
    faceAndCaption(shots[dark].convertToFormat(QImage::Format_RGB32), box, dark ? themeDark : themeWindows,
                   TThemeColor::ActionButton);

  QTest::mousePress(apply, Qt::LeftButton, {}, apply->rect().center());
  faceAndCaption(apply->grab().toImage().convertToFormat(QImage::Format_RGB32), apply->rect(), themeWindows,
                 TThemeColor::ActionButtonPressed);
  QSignalSpy applied(&bar, &TFilterSortFrame::FrameItemApply);
  QTest::mouseRelease(apply, Qt::LeftButton, {}, apply->rect().center());
  EXPECT_EQ(applied.count(), 1);
}

TEST_F(FilterSortFrameTest, ChipsTakeTheFieldsNotYetSortedAndApplyWritesThemInTheirOrder)
{
  TFilterSortFrame& bar = MakeBar(false);
  QSignalSpy applied(&bar, &TFilterSortFrame::FrameItemApply);
  for (int i = 0; i < 4; ++i)
    ClickAdd();
  EXPECT_EQ(Chips(), (QStringList{u"A+"_s, u"B+"_s, u"C+"_s, u"A+"_s})) << "the fourth takes the first field again";
  EXPECT_FALSE(bar.CriteriaEditedMark()->isHidden());
  EXPECT_TRUE(Stored().isEmpty()) << "nothing is written before Apply";

  // The order picture of B turns it; the chip's menu deletes the last chip.
  auto* order = Chip(1)->findChild<QToolButton*>(u"btSortOrder"_s);
  ASSERT_TRUE(order);
  QTest::mouseClick(order, Qt::LeftButton);
  EXPECT_EQ(Chips(), (QStringList{u"A+"_s, u"B-"_s, u"C+"_s, u"A+"_s}));
  bar.SortMetricFrame()->SetSelection(0, 3);
  auto* arrow = Chip(3)->findChild<QToolButton*>(u"btSortMenu"_s);
  ASSERT_TRUE(ChooseFromMenu([&] { QTest::mouseClick(arrow, Qt::LeftButton); }, u"Delete"_s));
  EXPECT_EQ(Chips(), (QStringList{u"A+"_s, u"B-"_s, u"C+"_s}));

  // A click on a chip's field name offers the fields; the field it has already is no edit.
  bar.Apply(false);
  const auto clickName = [this](int index) {
    TDeverirCollectionItem* chip = Chip(index);
    QTest::mouseClick(chip, Qt::LeftButton, Qt::NoModifier, QPoint(chip->FLeftPadding + 4, chip->height() / 2));
  };
  ASSERT_TRUE(ChooseFromMenu([&] { clickName(0); }, u"A"_s));
  EXPECT_TRUE(bar.CriteriaEditedMark()->isHidden());
  ASSERT_TRUE(ChooseFromMenu([&] { clickName(2); }, u"B"_s));
  EXPECT_EQ(Chips(), (QStringList{u"A+"_s, u"B-"_s, u"B+"_s}));
  EXPECT_FALSE(bar.CriteriaEditedMark()->isHidden());
  ASSERT_TRUE(ChooseFromMenu([&] { clickName(2); }, u"C"_s));
  // Under the pointer the field name shows the hand and is underlined; off it, neither; a click
  // beside the name (on the chip's padding) offers no fields.
  {
    TDeverirCollectionItem* chip = Chip(1);
    TDeverirCollectionItemLabel* label = chip->getLabel();
    QTest::mouseMove(chip, label->geometry().center());
    EXPECT_TRUE(label->IsHovering);
    ASSERT_TRUE(QApplication::overrideCursor());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    QTest::mouseMove(chip, QPoint(2, chip->height() / 2));
    EXPECT_FALSE(label->IsHovering);
    EXPECT_FALSE(QApplication::overrideCursor());
    QTest::mouseClick(chip, Qt::LeftButton, Qt::NoModifier, QPoint(2, chip->height() / 2));
    QApplication::processEvents();
    EXPECT_FALSE(QApplication::activePopupWidget());
  }

  // Ctrl+R applies; the sort list holds the chips in their order.
  bar.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
  bar.ApplyButton()->setFocus();
  QTest::keyClick(bar.ApplyButton(), Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(applied.count(), 1);
  EXPECT_EQ(Stored(), (QStringList{u"A+"_s, u"B-"_s, u"C+"_s}));
  EXPECT_TRUE(bar.CriteriaEditedMark()->isHidden());
  EXPECT_FALSE(bar.PendingChanges());
  EXPECT_TRUE(bar.IsFieldSortedAndApplied(u"b"_s)) << "applied names compare without letter case";
  EXPECT_EQ(bar.ObtainAppliedFieldSortType(u"B"_s), cstDescending);
  QTest::keyClick(bar.ApplyButton(), Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(applied.count(), 1) << "Ctrl+Alt+R is another key";
  QTest::keyClick(bar.ApplyButton(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(applied.count(), 2);

  // A new bar reads the sorts back.
  MakeBar(false);
  EXPECT_EQ(Chips(), (QStringList{u"A+"_s, u"B-"_s, u"C+"_s}));
}

// With custom names allowed the field picker offers "[Custom]" first: it opens a one-line editor
// on the chip's name once the picker has gone, whose answer names the chip (an empty one changes
// nothing); a bar whose host names no form opens none.
TEST_F(FilterSortFrameTest, ACustomFieldNameIsTypedInTheEditorTheFieldPickerOpens)
{
  const uint32_t formID = RegisterNewFormID();
  const auto forget = qScopeGuard([formID] { RemoveFormID(formID); });
  for (const bool hosted : {true, false}) {
    SCOPED_TRACE(hosted ? "hosted" : "no host form");
    WriteSortItems(FSorts, {{u"A"_s, cstAscending, true, {}}});
    TFilterSortFrame& bar = MakeBar(false);
    bar.SetAllowCustomFieldName(true);
    bar.SetParentFormID(hosted ? formID : 0);
    TDeverirCollectionItem* chip = Chip(0);
    const auto pickCustom = [&] {
      return ChooseFromMenu(
        [&] { QTest::mouseClick(chip, Qt::LeftButton, {}, chip->getLabel()->geometry().center()); }, u"[Custom]"_s);
    };
    ASSERT_TRUE(pickCustom());
    TEditForm* editor = nullptr;
    if (!hosted) {
      QApplication::processEvents();
      EXPECT_FALSE(bar.findChild<TEditForm*>());
      continue;
    }
    ASSERT_TRUE(ServeMainThreadUntil([&] { return (editor = bar.findChild<TEditForm*>()) != nullptr; }));
    EXPECT_EQ(editor->Edit()->text(), u"A"_s);
    editor->Edit()->clear();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor->Edit(), &enter);
    EXPECT_EQ(Chips(), QStringList{u"A+"_s}) << "an empty name changes nothing";
    EXPECT_TRUE(bar.CriteriaEditedMark()->isHidden());

    chip = Chip(0);
    ASSERT_TRUE(pickCustom());
    ASSERT_TRUE(ServeMainThreadUntil([&] {
      editor = bar.findChild<TEditForm*>();
      return editor && editor->isVisible();
    }));
    editor->Edit()->setText(u"total amount"_s);
    QApplication::sendEvent(editor->Edit(), &enter);
    EXPECT_EQ(Chips(), QStringList{u"total amount+"_s});
    EXPECT_FALSE(bar.CriteriaEditedMark()->isHidden());
  }
}

TEST_F(FilterSortFrameTest, ChipsMoveAsABlockAndWithCtrlAndTheArrowKeys)
{
  {
    QList<STSortItem> items;
    for (const QString& field : {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s})
      items.append({field, cstAscending, true, {}});
    WriteSortItems(FSorts, items);
  }
  TFilterSortFrame& bar = MakeBar(false);
  const auto names = [this] {
    QStringList chips = Chips();
    for (QString& chip : chips)
      chip.chop(1);
    return chips.join(QString());
  };
  bar.MoveSortItems({0, 2}, 4);
  EXPECT_EQ(names(), u"BDACE"_s);
  EXPECT_EQ(bar.SortMetricFrame()->ObtainSelectedCollectionItemIndexList(),
            (QList<STCollectionItemIndex>{{0, 2}, {0, 3}}));
  bar.MoveSortItems({3, 4}, 1);
  EXPECT_EQ(names(), u"BCEDA"_s);

  bar.Apply(false);
  bar.SortMetricFrame()->SetSelection(0, 4);
  QTest::keyClick(Chip(4), Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(names(), u"BCEDA"_s) << "the last chip cannot go further right";
  EXPECT_FALSE(bar.CriteriaEditedMark()->isHidden()) << "yet the key counts as an edit";
  QTest::keyClick(Chip(4), Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(names(), u"BCEAD"_s);
  ASSERT_TRUE(ChooseFromMenu([&] { bar.SortChipMenu()->popup(QPoint(5, 5)); }, u"Move Left\tCtrl+Left"_s));
  EXPECT_EQ(names(), u"BCAED"_s);
}

// Chips dragged within the row: between chips they move (several keep their order), onto another
// chip the two swap places; either counts as an edit and Apply writes the new order.
TEST_F(FilterSortFrameTest, AChipDroppedBetweenChipsMovesAndOneDroppedOnAChipSwaps)
{
  TDeverirCollectionFrame* row = nullptr;
  const auto chipMiddle = [&](int index) { return Chip(index)->mapTo(row, Chip(index)->rect().center()); };
  const auto beforeChip = [&](int index) { return Chip(index)->mapTo(row, QPoint(-2, Chip(index)->height() / 2)); };
  const struct {
    const char* Name;
    QList<int> Dragged; // the chips selected and dragged; one unselected chip alone
    bool OntoChip;
    int Target;
    QString After;
    QList<int> Selected; // the moved chips, selected where they landed
  } cases[] = {
    {"one chip before another", {3}, false, 0, u"DABCE"_s, {0}},
    {"one chip onto another", {0}, true, 2, u"CBADE"_s, {2}},
    {"two chips before another", {0, 2}, false, 4, u"BDACE"_s, {2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QList<STSortItem> items;
    for (const QString& field : {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s})
      items.append({field, cstAscending, true, {}});
    WriteSortItems(FSorts, items);
    TFilterSortFrame& bar = MakeBar(false);
    row = bar.SortMetricFrame();
    if (c.Dragged.size() > 1) {
      QList<STCollectionItemIndex> selected;
      for (const int index : c.Dragged)
        selected.append({0, index});
      row->SetSelections(selected);
    }
    const std::unique_ptr<QMimeData> data(row->ItemDragData(Chip(c.Dragged.first())));
    ASSERT_TRUE(row->AcceptsDragData(data.get()));
    // Hovering shows where the drop lands: the insert line and the row's blue border between
    // chips, the chip itself highlighted (no line, no border) onto one.
    const QPoint at = c.OntoChip ? chipMiddle(c.Target) : beforeChip(c.Target);
    EXPECT_TRUE(row->ShowDragOver(data.get(), at));
    TDeverirCollectionView* view = row->CollectionView(0);
    EXPECT_EQ(row->InsertIndicator()->isVisible(), !c.OntoChip);
    EXPECT_EQ(Chip(c.Target)->FIsDragOver, c.OntoChip);
    EXPECT_EQ(view->ShowBorder, !c.OntoChip);
    const QImage shown = view->grab().toImage();
    EXPECT_EQ(shown.pixelColor(0, shown.height() / 2) == QColor(56, 173, 237), !c.OntoChip);
    EXPECT_FALSE(view->IsError);
    row->ClearDragOver();
    EXPECT_FALSE(row->InsertIndicator()->isVisible() || view->ShowBorder || Chip(c.Target)->FIsDragOver);
    EXPECT_TRUE(row->DropAt(data.get(), at));
    row->EndDrag();
    QStringList names = Chips();
    for (QString& name : names)
      name.chop(1);
    EXPECT_EQ(names.join(QString()), c.After);
    QList<int> selected;
    for (const STCollectionItemIndex& index : row->ObtainSelectedCollectionItemIndexList())
      selected << index.ItemIndex;
    EXPECT_EQ(selected, c.Selected);
    EXPECT_FALSE(bar.CriteriaEditedMark()->isHidden());
    bar.Apply(false);
    QStringList stored = Stored();
    for (QString& name : stored)
      name.chop(1);
    EXPECT_EQ(stored.join(QString()), c.After);
  }
}

TEST_F(FilterSortFrameTest, TheClipboardCarriesTheSelectedSortsAndClearAllEmptiesFiltersAndSorts)
{
  TFilterSortFrame& bar = MakeBar(false);
  ClickAdd();
  ClickAdd();
  bar.SortMetricFrame()->SetSelection(0, 1);
  bar.CopySelectedSortItems();
  bar.PasteSortItems();
  EXPECT_EQ(Chips(), (QStringList{u"A+"_s, u"B+"_s, u"B+"_s})) << "the copy of B follows the sorts there";

  bar.FilterNestedListFrame()->FilterList()->AddNewNode(
    static_cast<TFilterNestedListDataNode*>(bar.FilterNestedListFrame()->FilterList()->RootNode()), false, false, -1);
  ASSERT_EQ(bar.FilterNestedListFrame()->FilterList()->RootNode()->ChildNodesCount(), 1);
  ASSERT_TRUE(ChooseFromMenu([&] { bar.BlankAreaMenu()->popup(QPoint(5, 5)); }, u"Clear All Filters && Sorts"_s));
  EXPECT_TRUE(Chips().isEmpty());
  EXPECT_EQ(bar.FilterNestedListFrame()->FilterList()->RootNode()->ChildNodesCount(), 0);
}

// The filter builder's switch turns the sort area to text too; the host converts only after
// edits, and finds the sorts written into their list when it does.
TEST_F(FilterSortFrameTest, TextModeSwitchesBothAreasAndConvertsOnlyAfterEdits)
{
  TFilterSortFrame& bar = MakeBar(false);
  QSignalSpy toggled(&bar, &TFilterSortFrame::ToggleFilterSortTextMode);
  QSignalSpy toText(&bar, &TFilterSortFrame::ToggleBuilderToText);
  QSignalSpy toBuilder(&bar, &TFilterSortFrame::ToggleTextToBuilder);
  bar.FilterNestedListFrame()->SetIsTextMode(true);
  EXPECT_TRUE(bar.IsTextMode());
  EXPECT_FALSE(bar.SortTextEditor()->isHidden());
  EXPECT_TRUE(bar.SortMetricFrame()->isHidden());
  EXPECT_EQ(bar.SortTextEditor()->placeholderText(), u"<Field> ASC, <Field> DESC"_s);
  EXPECT_EQ(toggled.count(), 1);
  EXPECT_EQ(toText.count(), 0) << "nothing was edited";
  bar.FilterNestedListFrame()->SetIsTextMode(false);
  EXPECT_EQ(toBuilder.count(), 0);
  EXPECT_FALSE(bar.SortMetricFrame()->isHidden());

  ClickAdd();
  bar.FilterNestedListFrame()->SetIsTextMode(true);
  EXPECT_EQ(toText.count(), 1);
  EXPECT_EQ(Stored(), QStringList{u"A+"_s}) << "the sorts are in their list before the host converts";
  bar.SetSortsScript(u"B DESC"_s);
  EXPECT_TRUE(bar.IsSorted());
  bar.RemoveAllSortItems();
  EXPECT_TRUE(bar.SortsScript().isEmpty()) << "in text mode Clear All Sorts empties the text";
}

// What a host asks of the bar: where the focus is (a click on the records row's background takes
// it there; the sort text editor does not count), the records limit as the user set it, Enter in
// the records box counted as an edit, a custom expression, the filter written alone (still
// pending), and the Apply button's hint switched off and on.
TEST_F(FilterSortFrameTest, TheBarAnswersItsHostAboutFocusRecordsAndTheFilter)
{
  TFilterSortFrame& bar = MakeBar(true);
  QLineEdit outside;
  outside.show();
  bar.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
  bar.RecordsBox()->setCurrentIndex(1);
  const struct {
    const char* What;
    QWidget* Focused;
    bool Expected;
  } focus[] = {{"the chips", bar.SortMetricFrame(), true},
               {"the records box", bar.RecordsEdit(), true},
               {"the records choice", bar.RecordsBox(), true},
               {"the filter builder", bar.FilterNestedListFrame()->FilterList(), true},
               {"a window beside", &outside, false}};
  for (const auto& c : focus) {
    c.Focused->activateWindow();
    c.Focused->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.Focused->hasFocus(); })) << c.What;
    EXPECT_EQ(bar.IsFocused(), c.Expected) << c.What;
  }
  bar.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
  bar.FilterNestedListFrame()->SetIsTextMode(true);
  bar.SortTextEditor()->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar.SortTextEditor()->hasFocus(); }));
  EXPECT_FALSE(bar.IsFocused()) << "the sort text editor does not count";
  bar.FilterNestedListFrame()->SetIsTextMode(false);
  QTest::mouseClick(bar.RecordsPanel(), Qt::LeftButton, {}, QPoint(bar.RecordsPanel()->width() - 3, 3));
  EXPECT_TRUE(bar.RecordsPanel()->hasFocus()) << "the row's background takes the focus";
  EXPECT_TRUE(bar.IsFocused());

  EXPECT_TRUE(bar.UseFirstRecords());
  bar.SetUseFirstRecords(false);
  EXPECT_FALSE(bar.UseFirstRecords());
  EXPECT_EQ(bar.RecordsBox()->currentText(), u"No Limit"_s);
  EXPECT_TRUE(bar.RecordsEdit()->isHidden());
  bar.SetUseFirstRecords(true);
  bar.Apply(false);
  QSignalSpy status(&bar, &TFilterSortFrame::FrameStatusChanged);
  QTest::keyClick(bar.RecordsEdit(), Qt::Key_Return);
  EXPECT_EQ(status.count(), 1);
  EXPECT_FALSE(bar.CriteriaEditedMark()->isHidden()) << "Enter counts as an edit of the records box";

  TFilterNestedList* filters = bar.FilterNestedListFrame()->FilterList();
  filters->AddFilterItem(TFilterItem(FilterCriteria::CustomExpression, QString()));
  EXPECT_FALSE(bar.isCustomFiltered()) << "an empty expression filters nothing";
  filters->AddOrSetFirstCustomFilterExpression(u"A > 1"_s);
  EXPECT_TRUE(bar.isCustomFiltered());
  bar.ApplyFilter();
  TCMFilters stored;
  stored.setCCHandle(FFilters);
  {
    const TCMReadAccess access(stored);
    EXPECT_EQ(stored.FiltersCount(), 1u) << "the filter is written";
  }
  EXPECT_TRUE(bar.PendingChanges()) << "yet it is still pending";

  EXPECT_EQ(bar.ApplyButton()->toolTip(), u"Apply Filter & Sort (Ctrl+R)"_s);
  bar.SetShowApplyHint(false);
  EXPECT_TRUE(bar.ApplyButton()->toolTip().isEmpty());
  bar.SetShowApplyHint(true);
  EXPECT_EQ(bar.ApplyButton()->toolTip(), u"Apply Filter & Sort (Ctrl+R)"_s);
}

// The sort text editor's menu: the editing commands, each offered while it can act.
TEST_F(FilterSortFrameTest, TheSortTextMenuEditsTheSortText)
{
  TFilterSortFrame& bar = MakeBar(false);
  bar.FilterNestedListFrame()->SetIsTextMode(true);
  QPlainTextEdit* editor = bar.SortTextEditor();
  QTest::keyClicks(editor, u"A ASC"_s);
  const auto entries = [&bar] {
    QStringList shown;
    for (const QAction* action : bar.SortTextMenu()->actions())
      shown << (action->isSeparator() ? u"-"_s : action->text() + (action->isEnabled() ? u""_s : u"(off)"_s));
    return shown;
  };
  QApplication::clipboard()->clear();
  emit bar.SortTextMenu()->aboutToShow();
  EXPECT_EQ(entries(), (QStringList{u"Undo"_s, u"Redo(off)"_s, u"-"_s, u"Cut(off)"_s, u"Copy(off)"_s,
                                    u"Paste(off)"_s, u"-"_s, u"Select All"_s}))
    << entries().join(u", "_s).toStdString();
  ASSERT_TRUE(ChooseFromMenu(
    [&] { emit editor->customContextMenuRequested(QPoint(5, 5)); }, u"Select All"_s));
  ASSERT_TRUE(ChooseFromMenu(
    [&] { emit editor->customContextMenuRequested(QPoint(5, 5)); }, u"Copy"_s));
  EXPECT_EQ(QApplication::clipboard()->text(), u"A ASC"_s);
  ASSERT_TRUE(ChooseFromMenu(
    [&] { emit editor->customContextMenuRequested(QPoint(5, 5)); }, u"Cut"_s));
  EXPECT_TRUE(bar.SortsScript().isEmpty());
  ASSERT_TRUE(ChooseFromMenu(
    [&] { emit editor->customContextMenuRequested(QPoint(5, 5)); }, u"Undo"_s));
  EXPECT_EQ(bar.SortsScript(), u"A ASC"_s);
}

TEST_F(FilterSortFrameTest, TheTwoTabLayoutShowsOneAreaAndACollapsedBarOnlyItsTitle)
{
  TFilterSortFrame& bar = MakeBar(true);
  EXPECT_FALSE(bar.RecordsPanel()->isHidden());
  bar.SetIsTabbed(true);
  EXPECT_FALSE(bar.FilterTab()->parentWidget()->isHidden());
  EXPECT_TRUE(bar.RecordsPanel()->isHidden()) << "no records row with both tabs";
  EXPECT_FALSE(bar.FilterNestedListFrame()->parentWidget()->isHidden());
  EXPECT_TRUE(bar.SortPanel()->isHidden());
  QTest::mouseClick(bar.SortTab(), Qt::LeftButton);
  EXPECT_TRUE(bar.SortTab()->isChecked());
  EXPECT_FALSE(bar.SortPanel()->isHidden());
  EXPECT_FALSE(bar.SortTitlePanel()->isHidden()) << "\"Sort By\" heads the sort tab";
  EXPECT_TRUE(bar.FilterNestedListFrame()->parentWidget()->isHidden());
  // The sort tab has its own mode switch, which turns the filter builder too.
  ASSERT_TRUE(bar.SortTextModeButton()->isVisible());
  QTest::mouseClick(bar.SortTextModeButton(), Qt::LeftButton);
  EXPECT_TRUE(bar.IsTextMode());
  EXPECT_TRUE(bar.FilterNestedListFrame()->IsTextMode());
  EXPECT_FALSE(bar.SortTextEditor()->isHidden());

  // A bar with only a filter lays out stacked whatever IsTabbed says.
  FBar = std::make_unique<TFilterSortFrame>();
  FBar->SupportSort = false;
  FBar->CanCollapse = true;
  FBar->SetCustomApplyCaption(u"Apply"_s);
  FBar->SetupControls();
  FBar->SetIsTabbed(true);
  FBar->show();
  EXPECT_TRUE(FBar->FilterTab()->parentWidget()->isHidden());
  EXPECT_EQ(FBar->ApplyButton()->text(), u"Apply"_s);
  FBar->Collapse();
  EXPECT_TRUE(FBar->BottomPanel()->isHidden());
  EXPECT_EQ(FBar->maximumHeight(), FBar->FilterNestedListFrame()->ObtainPanelTopHeight());
  FBar->Expand();
  EXPECT_FALSE(FBar->BottomPanel()->isHidden());
}

} // namespace
