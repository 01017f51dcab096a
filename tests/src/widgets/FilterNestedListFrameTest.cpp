// The filter builder frame: its Apply area, Apply itself, text mode, nested disabling, the
// conditions the core library announces, and its pictures in both themes.
#include "FilterBuilderFixture.h"

#include "core/DeverirOptions.h"
#include "theme/ThemePalette.h"
#include "widgets/FilterNestedListFrame.h"
#include "widgets/FilterValuePopup.h"
#include "widgets/ProjectionNestedListFrame.h"
#include "widgets/SortNestedListFrame.h"

#include "support/ImageChecks.h"
#include "support/ThemePictures.h"

#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QStyle>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {


// Drives a filter builder frame against the filter list in FFilters and checks what a host can
// observe: panels shown, signals sent, the pending state, stored filters and rendered pixels. Show
// stores a tree in a compact notation and then hands the list, the field names and the criteria to
// the frame, so tests set options such as SupportTextMode, HasApply or the editor factory before
// calling it. Edits made in the row list or the text editor surface as FilterFrameChanged and
// PendingChanges, and Apply writes the rows back to FFilters. Picture tests draw in both themes
// and index their results by a bool, false for light and true for dark.
class FilterNestedListFrameTest : public FilterBuilderFixture {
protected:
  void SetUp() override
  {
    // The base goes first because Show later passes FFilters, which comes from the base, to the
    // frame.
    FilterBuilderFixture::SetUp();
    FFrame = std::make_unique<TFilterNestedListFrame>();
    FFrame->resize(640, 260);
  }
  void TearDown() override
  {
    // Reverse order of SetUp: the frame was given FFilters in PrepareShow, so it is destroyed
    // before the base undoes its own set-up.
    FFrame.reset();
    FilterBuilderFixture::TearDown();
  }
  void Show(const QString& tree)
  {
    // The tree has to be in FFilters before PrepareShow hands that list to the frame. Field names
    // and criteria come last, and the rows take their choices and texts from them.
    Store(tree);
    FFrame->SetupControls();
    FFrame->PrepareShow(FFilters);
    FFrame->SetFieldNameList(Fields(), true);
    FFrame->SetFilterCriteriaList(Criteria());
  }

  std::unique_ptr<TFilterNestedListFrame> FFrame;
};

// Runs one frame per row of the table, since the settings are made before SetupControls and
// PrepareShow. The third case shows the precedence: with HasApply and OnlyUpDown both true,
// neither the Apply panel nor the bottom panel is shown.
TEST_F(FilterNestedListFrameTest, TheApplyAreaFollowsTheHostsSettings)
{
  struct TCase {
    const char* Name;
    bool HasApply;
    bool OnlyUpDown;
    bool AlwaysApply;
    bool ApplyShown;
    bool BottomShown;
    // State of the Apply button while nothing is pending. Of the four cases, the one with
    // AlwaysApply expects it enabled.
    bool EnabledBeforeAChange;
  } const cases[] = {
    {"no host Apply", false, false, false, false, true, false},
    {"Apply", true, false, false, true, true, false},
    {"only the move buttons", true, true, false, false, false, false},
    {"always apply", true, false, true, true, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFilterNestedListFrame frame;
    frame.OnlyUpDown = c.OnlyUpDown;
    frame.SetHasApply(c.HasApply);
    frame.SetAlwaysApply(c.AlwaysApply);
    frame.SetupControls();
    frame.PrepareShow(FFilters);
    // isHidden reads the explicit hide flag. isVisible would be false for every child here,
    // because the frame itself is not shown.
    EXPECT_EQ(!frame.PanelApply()->isHidden(), c.ApplyShown);
    EXPECT_EQ(!frame.PanelBottom()->isHidden(), c.BottomShown);
    EXPECT_EQ(frame.ApplyButton()->isEnabled(), c.EnabledBeforeAChange);
    EXPECT_TRUE(frame.CriteriaEditedMark()->isHidden());
  }
}

// Follows one edit from the row list to the stored filters: nothing pending, one row added, then
// Apply clicked. The two spies count how often the host hears of it.
TEST_F(FilterNestedListFrameTest, ApplyWritesTheRowsAndTellsTheHostOnce)
{
  FFrame->SetHasApply(true);
  Show(u"city"_s);
  QSignalSpy applied(FFrame.get(), &TFilterNestedListFrame::Applied);
  QSignalSpy changed(FFrame.get(), &TFilterNestedListFrame::FilterFrameChanged);
  FFrame->Apply(true);
  EXPECT_EQ(applied.count(), 0) << "nothing pending";

  // Appends (index -1) a plain condition at the top level. The field city is already filtered, so
  // the new condition takes the next field, score, which the checks below look for.
  FFrame->FilterList()->AddNewNode(static_cast<TFilterNestedListDataNode*>(FFrame->FilterList()->RootNode()), false,
                                   false, -1);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_TRUE(FFrame->PendingChanges());
  EXPECT_TRUE(FFrame->ApplyButton()->isEnabled());
  EXPECT_FALSE(FFrame->CriteriaEditedMark()->isHidden());
  // IsFieldFiltered looks at the rows as they are now, while IsFieldFilteredAndApplied waits for
  // Apply. The gap between the two answers is the pending edit.
  EXPECT_TRUE(FFrame->IsFieldFiltered(u"score"_s));
  EXPECT_FALSE(FFrame->IsFieldFilteredAndApplied(u"score"_s));

  FFrame->ApplyButton()->click();
  ASSERT_EQ(applied.count(), 1);
  EXPECT_TRUE(applied.first().first().toBool());
  EXPECT_FALSE(FFrame->PendingChanges());
  EXPECT_TRUE(FFrame->CriteriaEditedMark()->isHidden());
  EXPECT_TRUE(FFrame->IsFieldFilteredAndApplied(u"score"_s));
  TCMFilters filters;
  filters.setCCHandle(FFilters);
  const TCMReadAccess access(filters);
  // The condition on city that Show stored plus the added one on score.
  EXPECT_EQ(filters.FiltersCount(), 2u);
}

// Switches text mode on and off for two connection kinds, then separates script set by the host
// from text typed into the editor. The first marks FilterTextModified alone; the second also makes
// the frame pending and sends FilterFrameChanged.
TEST_F(FilterNestedListFrameTest, TextModeShowsTheEditorWithAPlaceholderPerKindAndCountsOnlyTypedEdits)
{
  FFrame->SupportTextMode = true;
  Show(u"city"_s);
  QSignalSpy toggled(FFrame.get(), &TFilterNestedListFrame::EditModeToggled);
  QSignalSpy changed(FFrame.get(), &TFilterNestedListFrame::FilterFrameChanged);
  for (const TCCConnType kind : {ccMYSQL, ccMONGODB}) {
    FFrame->SetConnType(kind);
    FFrame->SetIsTextMode(true);
    EXPECT_TRUE(FFrame->IsTextMode());
    // The number of line breaks tells the two placeholders apart without repeating their wording:
    // 6 for MongoDB, 1 for MySQL.
    EXPECT_EQ(FFrame->EditorPlaceholder().count(u"\r\n"_s), kind == ccMONGODB ? 6 : 1);
    EXPECT_TRUE(FFrame->FilterList()->isHidden());
    FFrame->SetIsTextMode(false);
    EXPECT_FALSE(FFrame->FilterList()->isHidden());
  }
  // Two connection kinds, each switched on and off once: 2 x 2 = 4 signals.
  EXPECT_EQ(toggled.count(), 4) << "each switch once";

  FFrame->SetIsTextMode(true);
  FFrame->SetFiltersScript(u"\"city\" = 'Lyon'"_s);
  EXPECT_TRUE(FFrame->FilterTextModified);
  EXPECT_FALSE(FFrame->PendingChanges());
  EXPECT_EQ(changed.count(), 0);
  // No TextEditorFactory is set in this test, so the frame's own editor is expected to be a
  // QPlainTextEdit, and text can be inserted as typing would do it.
  auto* editor = qobject_cast<QPlainTextEdit*>(FFrame->TextEditorWidget());
  ASSERT_TRUE(editor);
  // While this flag is set, a text change is not counted as an edit. The same kind of insertion
  // after clearing it makes the frame pending, and the signal count of 1 shows that the first one
  // was not reported late.
  FFrame->DisableFilterSortTextChangeState = true;
  editor->insertPlainText(u" "_s);
  EXPECT_FALSE(FFrame->PendingChanges());
  FFrame->DisableFilterSortTextChangeState = false;
  editor->insertPlainText(u"AND"_s);
  EXPECT_TRUE(FFrame->PendingChanges());
  EXPECT_EQ(changed.count(), 1);
  EXPECT_TRUE(FFrame->Filtered());
  // A host callback takes precedence over the frame's own answer, which was true one line earlier.
  FFrame->GetFiltered = [] { return false; };
  EXPECT_FALSE(FFrame->Filtered());
}

// A script editor as the host gives one: a plain box that notes the language, the completion
// scope and the commands asked of it. Its beautifier writes the keywords in capitals, through
// the box as any change, and Cut and Copy act on a selection only.
class TNotingEditor final : public TQueryTextEditor {
public:
  // The box belongs to its parent widget, not to this object. The box is also the context of the
  // connection, so the connection ends with the box.
  explicit TNotingEditor(QWidget* parent) : FBox(new QPlainTextEdit(parent))
  {
    QObject::connect(FBox, &QPlainTextEdit::textChanged, FBox, [this] {
      if (OnTextModified && !FLoading)
        OnTextModified();
    });
  }
  QWidget* Widget() const override { return FBox; }
  QString Text() const override { return FBox->toPlainText(); }
  void SetText(const QString& text) override
  {
    // setPlainText emits textChanged before it returns, so the flag has to be raised around the
    // call. Without it text loaded by the frame would be reported as typed.
    FLoading = true;
    FBox->setPlainText(text);
    FLoading = false;
  }
  void SetReadOnly(bool readOnly) override { FBox->setReadOnly(readOnly); }
  void InsertAtCaret(const QString& text) override { FBox->insertPlainText(text); }
  void LoadWithPlaceholders(const QString& text, qsizetype, const QList<std::pair<qsizetype, qsizetype>>&) override
  {
    SetText(text);
  }
  void SetPlaceholderText(const QString& text) override { FBox->setPlaceholderText(text); }
  void SetScriptLanguage(TCCConnType connType) override { Languages << connType; }
  void SetCompletionScope(TDeverirHandle holder) override { Scopes << holder; }
  bool CanRunCommand(TQueryEditorCommand command) const override
  {
    // Other commands, Undo and Redo included, count as runnable whatever the box's state. That is
    // why the menu test below expects just Cut and Copy to be off while nothing is selected.
    const bool selection = FBox->textCursor().hasSelection();
    return (command != TQueryEditorCommand::Cut && command != TQueryEditorCommand::Copy) || selection;
  }
  void RunCommand(TQueryEditorCommand command) override
  {
    Commands << command;
    // Calls setPlainText without raising FLoading, so beautifying reaches OnTextModified like
    // typing does. The frame itself therefore has to leave this change out of its pending state
    // when text mode is entered.
    if (command == TQueryEditorCommand::Beautify)
      FBox->setPlainText(FBox->toPlainText().replace(u" and "_s, u" AND "_s));
    else if (command == TQueryEditorCommand::SelectAll)
      FBox->selectAll();
  }

  // These lists grow in call order, so last() is what the frame asked for most recently.
  QList<TCCConnType> Languages;
  QList<TDeverirHandle> Scopes;
  QList<TQueryEditorCommand> Commands;

private:
  QPlainTextEdit* FBox;
  bool FLoading = false;
};

// Entering text mode lays the text out anew without counting it as an edit. The editor completes
// for MySQL until the host names the schema, then for the frame's connection kind and that
// schema while code completion is on; it takes the focus when asked, has the editing menu and is
// drawn in the theme's colour.
TEST_F(FilterNestedListFrameTest, TheTextEditorIsBeautifiedOnEntryAndHasItsMenuCompletionFocusAndColour)
{
  // Borrowed pointer to the editor the factory makes. Ownership passes to the frame with the
  // returned unique_ptr.
  TNotingEditor* editor = nullptr;
  FFrame->TextEditorFactory = [&editor](QWidget* parent) {
    auto made = std::make_unique<TNotingEditor>(parent);
    editor = made.get();
    return made;
  };
  FFrame->SupportTextMode = true;
  Show(u"city"_s);
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->Languages, QList<TCCConnType>{ccMYSQL});
  QSignalSpy changed(FFrame.get(), &TFilterNestedListFrame::FilterFrameChanged);
  FFrame->SetFiltersScript(u"\"city\" = 'Lyon' and \"score\" > 2"_s);
  FFrame->SetIsTextMode(true);
  // The stub's Beautify replaced " and " by " AND ". Neither the script set above nor this
  // rewriting counts as an edit, as the pending state and the empty spy confirm.
  EXPECT_EQ(FFrame->FiltersScript(), u"\"city\" = 'Lyon' AND \"score\" > 2"_s);
  EXPECT_TRUE(editor->Commands.contains(TQueryEditorCommand::Beautify));
  EXPECT_FALSE(FFrame->PendingChanges());
  EXPECT_EQ(changed.count(), 0);

  // Completion follows the schema the host names, while the option allows it.
  const bool completion = DeverirOptions.UseCodeCompletion;
  // DeverirOptions is shared by the whole program, so the old value comes back on leaving the
  // test, also when an ASSERT returns early.
  const auto restore = qScopeGuard([completion] { DeverirOptions.UseCodeCompletion = completion; });
  FFrame->SetConnType(ccPGSQL);
  for (const bool on : {true, false}) {
    DeverirOptions.UseCodeCompletion = on;
    // The handle 42 is just a recognisable number: the stub records it and opens nothing. With
    // completion on the scope must be 42, with it off 0, while the language stays that of the
    // connection.
    FFrame->SetFEEMemoSchema(TDeverirHandle(42));
    EXPECT_EQ(editor->Languages.last(), ccPGSQL);
    EXPECT_EQ(editor->Scopes.last(), on ? TDeverirHandle(42) : TDeverirHandle(0));
  }

  // The menu of a right click in the editor.
  FFrame->show();
  FFrame->activateWindow();
  // Keyboard focus needs an active window, so the focus check below has to wait for activation.
  ASSERT_TRUE(QTest::qWaitForWindowActive(FFrame.get()));
  FFrame->SetFilterEEMemoFocus();
  EXPECT_TRUE(editor->Widget()->hasFocus());
  QWidget* input = editor->InputWidget();
  // Sends the request for the menu directly instead of simulating a right click, whose translation
  // into this signal differs between platforms.
  emit input->customContextMenuRequested(QPoint(10, 10));
  QMenu* menu = FFrame->FilterTextMenu();
  ASSERT_TRUE(menu && QTest::qWaitFor([menu] { return menu->isVisible(); }));
  QStringList entries;
  for (const QAction* action : menu->actions())
    entries << (action->isSeparator() ? u"-"_s : action->text() + (action->isEnabled() ? u""_s : u" (off)"_s));
  EXPECT_EQ(entries, (QStringList{u"Undo"_s, u"Redo"_s, u"-"_s, u"Cut (off)"_s, u"Copy (off)"_s, u"Paste"_s, u"-"_s,
                                  u"Select All"_s}));
  // Select All is the last entry of the list checked above. Triggering it must run the command on
  // the editor, which then holds a selection.
  menu->actions().last()->trigger();
  menu->hide();
  EXPECT_EQ(editor->Commands.last(), TQueryEditorCommand::SelectAll);
  EXPECT_TRUE(static_cast<QPlainTextEdit*>(editor->Widget())->textCursor().hasSelection());

  // Its ground in the theme's colour, light and dark, past the text's last line.
  FFrame->SetFiltersScript(QString());
  const auto pictures = ShootInBothThemes(FFrame.get(), u"filter-builder"_s, u"filter-text-editor"_s);
  const QWidget* box = static_cast<QPlainTextEdit*>(editor->Widget())->viewport();
  // With the text emptied, a point 6 pixels inside the lower right corner shows the editor's
  // ground and no letters.
  const QPoint inside = box->mapTo(FFrame.get(), QPoint(box->width() - 6, box->height() - 6));
  for (const bool dark : {false, true}) {
    const QImage& picture = pictures[dark];
    ASSERT_FALSE(picture.isNull());
    // Widget coordinates are logical while a grabbed image is in device pixels, so the point is
    // scaled by the image's ratio.
    EXPECT_EQ(picture.pixelColor(inside * picture.devicePixelRatio()).rgb(),
              ThemeQColor(TThemeColor::FilterTextEditor, dark ? themeDark : themeWindows).rgb())
      << (dark ? "dark" : "light");
  }
}

// Disabling is counted. Two disables need two enables: after the first enable the frame is still
// off, after the second it is on. An enable at zero must not be saved up, or the last disable
// would be cancelled by it and leave the frame on.
TEST_F(FilterNestedListFrameTest, DisablingNests)
{
  FFrame->SetFrameEnabled(false);
  FFrame->SetFrameEnabled(false);
  FFrame->SetFrameEnabled(true);
  EXPECT_FALSE(FFrame->isEnabled());
  FFrame->SetFrameEnabled(true);
  EXPECT_TRUE(FFrame->isEnabled());
  FFrame->SetFrameEnabled(true);
  FFrame->SetFrameEnabled(false);
  EXPECT_FALSE(FFrame->isEnabled()) << "enabling without a disable does not count";
}

TEST_F(FilterNestedListFrameTest, ConditionsTheCoreLibraryAnnouncesAreAppended)
{
  Show(u"city score"_s);
  TFilterNestedList* list = FFrame->FilterList();
  // A second filter list, separate from FFilters, plays the part of the conditions the core
  // library announces.
  const TDeverirHandle announced = CCDeverir->createInstanceForLoadingExistingFilterSort(int32_t(TCMObjectType::Filters));
  {
    TCMFilters filters;
    filters.setCCHandle(announced);
    const TCMReadWriteAccess access(filters);
    for (const char* field : {"born", "city"}) {
      TFilterItem item(5, u"3"_s);
      item.FieldName = QString::fromUtf8(field);
      item.SaveToHandle(filters.addNewFilter());
    }
  }
  // The sender is the handle of the list being edited, and the user data is the announced list's
  // handle cast to a pointer. That list is freed right after this call, so the frame has to copy
  // the conditions before it returns, even if the rows appear later.
  CONotificationCenter->postNotification(u"CMFiltersAddCondition"_s, FFilters, reinterpret_cast<void*>(uintptr_t(announced)));
  // The core library takes its conditions back as soon as the notification returns.
  CCDeverir->freeFilterSortInstance(announced);
  // A notification without a list must add nothing: the count waited for below is 4, two stored
  // conditions and two announced ones.
  CONotificationCenter->postNotification(u"CMFiltersAddCondition"_s, FFilters, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->RootNode()->ChildNodesCount() == 4; }, GenerousMs));
  EXPECT_EQ(Tree(list->RootNode()), u"city score born city"_s);
  EXPECT_EQ(list->SelectedRowIndexes(), QList<int>{1}) << "the row that was last before";
  EXPECT_TRUE(FFrame->PendingChanges());
  EXPECT_TRUE(FFrame->isEnabled());
}

// Light and dark pictures of the builder: a group, a negated, a switched-off and a selected
// condition; the value editor; and the text mode.
TEST_F(FilterNestedListFrameTest, ThePicturesShowTheRowsInTheColoursOfEachTheme)
{
  FFrame->SupportTextMode = true;
  FFrame->SetHasApply(true);
  // In this notation | marks a condition joined to the next by "or", ~ a negated one, ! a
  // switched-off one, and parentheses a group.
  Show(u"city |~score (!born city)"_s);
  FFrame->EnableFilterTitle(false);
  FFrame->show();
  FFrame->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(FFrame.get()));
  TFilterNestedList* list = FFrame->FilterList();
  Select(*list, {0});

  std::array<QColor, 2> selection;
  std::array<QColor, 2> expected;
  std::array<QColor, 2> keyword;
  const QString folder = TestOutputFolder(u"filtersort"_s);
  const auto pictures = DrawInBothThemes([&](bool dark) {
    FFrame->ApplyTheme();
    list->FocusNestedList();
    QCoreApplication::processEvents();
    const QImage picture = FFrame->grab().toImage();
    picture.save(folder + (dark ? u"/filter-builder-dark.png"_s : u"/filter-builder-light.png"_s));
    const TNestedListRow* selected = list->DisplayRows()[0];
    // A point near the row's right end and 2 pixels below its top, chosen to hit the row's ground
    // and not a label.
    const QPoint inRow = selected->mapTo(FFrame.get(), QPoint(selected->width() - 40, 2));
    selection[dark] = picture.pixelColor(inRow * picture.devicePixelRatio());
    const TDeverirTheme theme = dark ? themeDark : themeWindows;
    // Whether the list counts as active depends on the window having focus, which a desktop may
    // refuse. The expected colour therefore follows the list's actual state at the time of the
    // picture.
    expected[dark] = ThemeQColor(list->Active() ? TThemeColor::NestedListSelection : TThemeColor::NestedListSelectionInactive, theme);
    keyword[dark] = list->KeywordFontColor();
    return picture;
  });
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    EXPECT_EQ(selection[dark], expected[dark]);
    EXPECT_EQ(keyword[dark], ThemeQColor(TThemeColor::FilterKeywordText, dark ? themeDark : themeWindows));
    EXPECT_TRUE(HasPaintedPixel(pictures[dark]));
  }
  // If both themes gave the same selection colour, the comparisons above would hold without the
  // theme having any effect.
  EXPECT_NE(selection[0], selection[1]);

  list->PopupValueEdit(list->FilterRow(1), EditValueTypeValue1, FFrame->mapToGlobal(QPoint(200, 60)));
  // Guarded pointer, because the popup may delete itself on closing; it is tested again before the
  // close below.
  QPointer<TFilterValuePopupEditForm> popup = list->ValuePopup();
  ASSERT_TRUE(popup);
  const QPoint inEdit = popup->ValueEdit()->mapTo(popup.data(), popup->ValueEdit()->rect().center());
  const auto popups = DrawInBothThemes([&](bool dark) {
    popup->ApplyTheme();
    QCoreApplication::processEvents();
    const QImage picture = popup->grab().toImage();
    picture.save(folder + (dark ? u"/filter-value-popup-dark.png"_s : u"/filter-value-popup-light.png"_s));
    return picture;
  });
  EXPECT_NE(popups[0].pixelColor(inEdit * popups[0].devicePixelRatio()),
            popups[1].pixelColor(inEdit * popups[1].devicePixelRatio()));
  if (popup)
    popup->close();

  FFrame->SetIsTextMode(true);
  FFrame->SetFiltersScript(u"\"city\" = 'Lyon' OR NOT (\"score\" > 2)"_s);
  const auto text = ShootInBothThemes(FFrame.get(), u"filtersort"_s, u"filter-text-mode"_s);
  EXPECT_NE(text[0].pixelColor(text[0].rect().center()), text[1].pixelColor(text[1].rect().center()));
}

// An empty builder shows its add icon and, after it, the hint to click it: the icon leaves the
// hint's text whole, in the filter, sort and projection builders alike, and on screen the icon's
// pixels stand left of the first pixel of the hint's text.
TEST_F(FilterNestedListFrameTest, TheEmptyBuildersAddIconLeavesTheHintReadable)
{
  TSortNestedListFrame sort;
  TProjectionNestedListFrame projection;
  Show(u""_s);
  const struct {
    const char* Name;
    QWidget* Frame;
    TNestedList* List;
  } builders[] = {
    {"filter", FFrame.get(), FFrame->FilterList()},
    {"sort", &sort, sort.SortList()},
    {"projection", &projection, projection.ProjectionList()},
  };
  for (const auto& builder : builders) {
    SCOPED_TRACE(builder.Name);
    builder.Frame->resize(640, 200);
    // Drawing without a data node leaves the list empty, which is the state that shows the hint
    // and the add icon.
    builder.List->DrawFromDataNode(nullptr);
    builder.Frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(builder.Frame));
    ASSERT_FALSE(builder.List->DisplayRows().isEmpty());
    QWidget* row = builder.List->DisplayRows().first();
    const QLabel* hint = nullptr;
    const QLabel* add = nullptr;
    for (const QLabel* label : row->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
      if (label->isHidden())
        continue;
      if (label->text().startsWith(u"Click \"+\""_s))
        hint = label;
      else if (label->toolTip() == u"Add"_s)
        add = label;
    }
    ASSERT_TRUE(hint && add);
    // The label's rectangle is wider than its text, so the text's own rectangle is computed from
    // font and alignment, mirrored for right-to-left layouts and moved into the row's coordinates,
    // where the icon's geometry lives.
    const QRect text = QStyle::visualRect(hint->layoutDirection(), hint->contentsRect(),
                                          hint->fontMetrics().boundingRect(hint->contentsRect(), int(hint->alignment()),
                                                                           hint->text()))
                         .translated(hint->pos());
    EXPECT_FALSE(add->geometry().intersects(text))
      << "icon " << add->geometry().x() << "+" << add->geometry().width() << ", text " << text.x() << "+" << text.width();
    EXPECT_LE(text.right(), row->width()) << "the hint's end is cut off";
    // On screen: the column of the text's first ink lies right of the icon's last ink.
    const QImage picture = row->grab().toImage();
    const qreal ratio = picture.devicePixelRatio();
    // Taken from the row's corner as the ground colour; a pixel that differs from it counts as
    // ink.
    const QColor background = picture.pixelColor(QPoint(1, 1));
    // Returns the columns of the area that hold ink, from left to right and each once, since the
    // inner loop stops at the first inked pixel. So last() is the rightmost inked column and
    // first() the leftmost.
    const auto inkColumns = [&](const QRect& area) {
      QList<int> columns;
      for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
          if (picture.pixelColor(QPoint(x, y) * ratio) != background) {
            columns << x;
            break;
          }
      return columns;
    };
    const QList<int> icon = inkColumns(add->geometry());
    const QList<int> letters = inkColumns(text);
    ASSERT_FALSE(icon.isEmpty());
    ASSERT_FALSE(letters.isEmpty());
    EXPECT_LT(icon.last(), letters.first());
    builder.Frame->hide();
  }
}

} // namespace
