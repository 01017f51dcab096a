/*
 * Edits a custom-sorted field, whose order follows either another field or a list of values
 * arranged by hand. Opened reads the working field into a TLoaded and Load fills the controls from
 * it; Commit writes the settings back. FSuggested and FSorted hold the full value lists, while the
 * two list widgets show the part that passes their search, so a move has to change both. Most list
 * operations take a TSide, which bundles one list with its values, search box and timer. Picking
 * another source field writes it to the working field and then asks for new suggestions.
 */
#include "datasource/CustomSortedFieldForm.h"

#include "core/CustomDropSource.h"
#include "core/CustomDropTarget.h"
#include "core/DeverirTheme.h"
#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "forms/InputBox.h"
#include "forms/WDialogs.h"
#include "icons/ImageCollections.h"
#include "icons/ImageControl.h"
#include "model/CMChartsCustomFields.h"
#include "model/CMObject.h"
#include "theme/ThemePalette.h"

#include <QAction>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

constexpr int SortedSearchInterval = 300;

// Only a-z change case; every other character stays as it is.
QString SortedUpperAscii(const QString& text)
{
  QString upper = text;
  for (QChar& c : upper)
    if (c >= u'a' && c <= u'z')
      c = QChar(c.unicode() - (u'a' - u'A'));
  return upper;
}

// Compares whole values and gives the first match, or -1. It ignores the case of all letters,
// whereas the search folds a to z alone, so the two can disagree on accented letters.
qsizetype SortedIndexIgnoringCase(const QStringList& values, const QString& value)
{
  for (qsizetype i = 0; i < values.size(); ++i)
    if (values[i].compare(value, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

// Fills a field box; a broken stored name is added last, in red, and selected.
void FillSortedFieldBox(QComboBox* box, const QStringList& fields, const QString& stored, bool broken)
{
  // Blocked until the function returns, so refilling the box does not count as a pick by the user.
  // Load calls UpdateErrorImages itself afterwards.
  const QSignalBlocker blocker(box);
  box->clear();
  box->addItems(fields);
  // A name that is not among the fields gives -1, which leaves the box without a selection.
  box->setCurrentIndex(fields.indexOf(stored));
  if (broken)
    TCustomFieldEditorForm::AddLostItem(box, stored);
}

// A value list whose drags and drops the editor runs. A drag starts from a press of the left
// button alone, not from the press of a double-click (which moves the rows to the other list),
// and with Shift, Ctrl and Alt up. While a drag is over the list, the row under the pointer
// carries a frame in the selection colour.
class TSortedValueList final : public QListWidget {
public:
  explicit TSortedValueList(QWidget* parent) : QListWidget(parent)
  {
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // Qt's own drop indicator is off because paintEvent draws the frame instead.
    setDropIndicatorShown(false);
  }

  // CreateListSide sets these three. Without DragOverEvent a drag is refused; the other two are
  // skipped when unset.
  std::function<void()> StartDragEvent;
  std::function<Qt::DropAction(const QMimeData* data)> DragOverEvent;
  std::function<void(const QMimeData* data, const QPoint& at)> DropEvent;

  int DropMarkRow() const { return FDropMark.isValid() ? FDropMark.row() : -1; }

protected:
  void mousePressEvent(QMouseEvent* event) override
  {
    FMayDrag = event->button() == Qt::LeftButton;
    QListWidget::mousePressEvent(event);
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override
  {
    // Qt delivers the second press of a double-click here and not to mousePressEvent, so the
    // permission given by the first press has to be withdrawn.
    FMayDrag = false;
    QListWidget::mouseDoubleClickEvent(event);
  }
  void mouseMoveEvent(QMouseEvent* event) override
  {
    // The move that starts a drag holds the left button alone, with Shift, Ctrl and Alt up.
    FMoveMayDrag = event->buttons() == Qt::LeftButton &&
                   !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    // FMoveMayDrag is set before this call because the base class can call startDrag from inside
    // it.
    QListWidget::mouseMoveEvent(event);
  }
  void startDrag(Qt::DropActions) override
  {
    if (!FMayDrag || !FMoveMayDrag || selectedItems().isEmpty())
      return;
    if (StartDragEvent)
      StartDragEvent();
    // The permission is used up, so another drag needs a new press of the left button.
    FMayDrag = false;
  }
  void dragEnterEvent(QDragEnterEvent* event) override { DragOver(event); }
  void dragMoveEvent(QDragMoveEvent* event) override { DragOver(event); }
  void dragLeaveEvent(QDragLeaveEvent*) override { SetDropMark(QModelIndex()); }
  void dropEvent(QDropEvent* event) override
  {
    SetDropMark(QModelIndex());
    // The base class's dropEvent is not called, so QListWidget moves no rows by itself. The rows
    // and the editor's value lists change together in DropEvent.
    const Qt::DropAction action = DragOverEvent ? DragOverEvent(event->mimeData()) : Qt::IgnoreAction;
    if (action == Qt::IgnoreAction) {
      event->ignore();
      return;
    }
    event->setDropAction(action);
    event->accept();
    if (DropEvent)
      DropEvent(event->mimeData(), event->position().toPoint());
  }
  void paintEvent(QPaintEvent* event) override
  {
    QListWidget::paintEvent(event);
    if (!FDropMark.isValid())
      return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Highlight));
    // drawRect with a thin pen paints one pixel beyond the rectangle's width and height, so both
    // are reduced by one to keep the frame inside the row.
    painter.drawRect(visualRect(FDropMark).adjusted(0, 0, -1, -1));
  }

private:
  void DragOver(QDragMoveEvent* event)
  {
    const Qt::DropAction action = DragOverEvent ? DragOverEvent(event->mimeData()) : Qt::IgnoreAction;
    if (action == Qt::IgnoreAction) {
      SetDropMark(QModelIndex());
      event->ignore();
      return;
    }
    // Over empty space indexAt gives an invalid index and no row is framed; a drop there adds the
    // values at the end.
    SetDropMark(indexAt(event->position().toPoint()));
    event->setDropAction(action);
    event->accept();
  }
  void SetDropMark(const QModelIndex& index)
  {
    if (FDropMark == index)
      return;
    FDropMark = index;
    viewport()->update();
  }

  bool FMayDrag = false;
  bool FMoveMayDrag = false;
  // Persistent, so the mark follows its row when rows are inserted or removed and turns invalid
  // when the row goes, for instance when RefreshList clears the list during a drag.
  QPersistentModelIndex FDropMark;
};

} // namespace

// What loading reads: the data source's fields and the working field's values.
struct TChartsDataSourceCustomSortedFieldForm::TLoaded {
  QStringList Fields;
  // A source or sort-by error that is not empty marks the stored field name as broken.
  QString Name, Source, SortByField, SourceError, SortByError;
  bool IsSortByField = false;
  QStringList SortedValues;
};

TChartsDataSourceCustomSortedFieldForm::TChartsDataSourceCustomSortedFieldForm(QWidget* owner,
                                                                               std::shared_ptr<TCustomFieldCalls> calls)
    : TCustomFieldEditorForm(owner, std::move(calls))
{
  setObjectName(u"ChartsDataSourceCustomSortedFieldForm"_s);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  // SetLocalization finds the captions by object name and uses the result without a test, so the
  // controls have to exist first.
  CreateControls();
  SetLocalization();
  resize(GetScaledValue(640), GetScaledValue(520));
  setMinimumSize(GetScaledValue(640), GetScaledValue(520));
}

TChartsDataSourceCustomSortedFieldForm::~TChartsDataSourceCustomSortedFieldForm() = default;

bool TChartsDataSourceCustomSortedFieldForm::PassesSearch(const QString& value, const QString& search)
{
  // Both texts are folded and then compared exactly: "ab" finds "xABy", but a lower-case accented
  // letter does not find its capital.
  return search.isEmpty() || SortedUpperAscii(value).contains(SortedUpperAscii(search), Qt::CaseSensitive);
}

QWidget* TChartsDataSourceCustomSortedFieldForm::CreateListSide(QWidget* parent, const QString& name,
                                                                QListWidget*& list, QLineEdit*& search, QTimer*& timer,
                                                                QAction*& image, QAction*& clear)
{
  // Builds one half of the lists panel and hands its controls back through the reference
  // parameters. The list is created as a TSortedValueList, which DropMarkRow relies on when it
  // casts back from QListWidget. The callbacks capture this list, so the editor's handlers know
  // which side a drag concerns.
  auto* side = new QWidget(parent);
  auto* layout = new QVBoxLayout(side);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(GetScaledValue(4));
  auto* caption = new QLabel(side);
  caption->setObjectName(u"la"_s + name);
  layout->addWidget(caption);
  auto* values = new TSortedValueList(side);
  values->StartDragEvent = [this, values] { StartDrag(values); };
  values->DragOverEvent = [this, values](const QMimeData* data) { return DropActionOver(values, data); };
  values->DropEvent = [this, values](const QMimeData* data, const QPoint& at) { Dropped(values, data, at); };
  list = values;
  list->setObjectName(u"lv"_s + name);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(list, 1);
  search = new QLineEdit(side);
  // The name loses its last letter here: "SortedValues" gives "beSearchSortedValue".
  search->setObjectName(u"beSearch"_s + name.chopped(1));
  image = search->addAction(QIcon(), QLineEdit::LeadingPosition);
  clear = search->addAction(QIcon(), QLineEdit::TrailingPosition);
  clear->setObjectName(u"ClearButton"_s);
  search->installEventFilter(this);
  layout->addWidget(search);
  timer = new QTimer(side);
  timer->setSingleShot(true);
  timer->setInterval(SortedSearchInterval);
  return side;
}

void TChartsDataSourceCustomSortedFieldForm::CreateControls()
{
  auto* layout = NewColumnLayout(this);

  auto* main = NewNamedPanel(this, u"plMain"_s);
  QGridLayout* grid = MakeSettingsGrid(main, 12);
  FName = new QLineEdit(main);
  FName->setObjectName(u"edName"_s);
  FSourceField = new QComboBox(main);
  FSourceField->setObjectName(u"cbSourceFieldName"_s);
  FErrorImage = MakeErrorImage(main, u"imError"_s);
  FReferenceMode = new QRadioButton(main);
  FReferenceMode->setObjectName(u"rbReferenceField"_s);
  FSortByField = new QComboBox(main);
  FSortByField->setObjectName(u"cbSortByFieldName"_s);
  FSortByErrorImage = MakeErrorImage(main, u"imErrorSortByField"_s);
  FCustomMode = new QRadioButton(main);
  FCustomMode->setObjectName(u"rbCustom"_s);
  FCustomMode->setChecked(true);
  auto* modes = new QButtonGroup(main);
  modes->addButton(FReferenceMode);
  modes->addButton(FCustomMode);
  grid->addWidget(MakeCaption(main, u"laName"_s), 0, 0);
  grid->addWidget(FName, 0, 1);
  grid->addWidget(MakeCaption(main, u"laSourceFieldName"_s), 1, 0);
  grid->addWidget(FSourceField, 1, 1);
  grid->addWidget(FErrorImage, 1, 2);
  grid->addWidget(FReferenceMode, 2, 0);
  grid->addWidget(FSortByField, 2, 1);
  grid->addWidget(FSortByErrorImage, 2, 2);
  grid->setColumnMinimumWidth(2, GetScaledValue(23));
  grid->addWidget(FCustomMode, 3, 0);

  FCustomControls = NewNamedPanel(main, u"plCustom"_s);
  auto* lists = new QGridLayout(FCustomControls);
  lists->setContentsMargins(0, 0, 0, 0);
  lists->addWidget(CreateListSide(FCustomControls, u"SuggestedValues"_s, FSuggestedList, FSuggestedSearch,
                                  FSuggestedTimer, FSuggestedSearchImage, FSuggestedClear),
                   0, 0);
  lists->addWidget(CreateListSide(FCustomControls, u"SortedValues"_s, FSortedList, FSortedSearch, FSortedTimer,
                                  FSortedSearchImage, FSortedClear),
                   0, 2);
  lists->setColumnStretch(0, 1);
  lists->setColumnStretch(2, 1);
  auto* moves = new QVBoxLayout;
  moves->addStretch(1);
  const std::tuple<const char16_t*, const char16_t*, void (TChartsDataSourceCustomSortedFieldForm::*)()> moveButtons[] =
    {{u"btSetLeftRight", u">", &TChartsDataSourceCustomSortedFieldForm::MoveSelectedToSorted},
     {u"btSetRightLeft", u"<", &TChartsDataSourceCustomSortedFieldForm::MoveSelectedToSuggested},
     {u"btSetAllLeftRight", u">>", &TChartsDataSourceCustomSortedFieldForm::MoveAllToSorted},
     {u"btSetAllRightLeft", u"<<", &TChartsDataSourceCustomSortedFieldForm::MoveAllToSuggested}};
  QList<QPushButton*> created;
  for (const auto& [name, text, move] : moveButtons) {
    auto* button = new QPushButton(QString::fromUtf16(text), FCustomControls);
    button->setObjectName(QString::fromUtf16(name));
    button->setFixedWidth(GetScaledValue(40));
    connect(button, &QPushButton::clicked, this, move);
    moves->addWidget(button);
    created << button;
  }
  // The positions follow the moveButtons table: 0 is ">" and 1 is "<". Reordering the table
  // without changing these lines would make OfferMoves enable the wrong buttons.
  FToSorted = created[0];
  FToSuggested = created[1];
  for (QListWidget* list : {FSuggestedList, FSortedList})
    connect(list, &QListWidget::itemSelectionChanged, this, &TChartsDataSourceCustomSortedFieldForm::OfferMoves);
  OfferMoves();
  moves->addStretch(1);
  lists->addLayout(moves, 0, 1);
  auto* bar = new QHBoxLayout;
  const auto barButton = [this, bar](const QString& name, const QString& text, void (TChartsDataSourceCustomSortedFieldForm::*run)()) {
    auto* button = new QToolButton(FCustomControls);
    button->setObjectName(name);
    button->setText(text);
    button->setAutoRaise(true);
    connect(button, &QToolButton::clicked, this, run);
    bar->addWidget(button);
    return button;
  };
  FUp = barButton(u"btUp"_s, u"\u2191"_s, &TChartsDataSourceCustomSortedFieldForm::MoveUp);
  FDown = barButton(u"btDown"_s, u"\u2193"_s, &TChartsDataSourceCustomSortedFieldForm::MoveDown);
  FAdd = barButton(u"btAdd"_s, u"+"_s, &TChartsDataSourceCustomSortedFieldForm::AddValue);
  // Deleting a sorted value does not discard it: it goes back to the suggested list, as with "<".
  FDelete = barButton(u"btDelete"_s, u"\u2212"_s, &TChartsDataSourceCustomSortedFieldForm::MoveSelectedToSuggested);
  bar->addStretch(1);
  lists->addLayout(bar, 1, 2);
  grid->addWidget(FCustomControls, 4, 0, 1, 3);
  grid->setRowStretch(4, 1);
  layout->addWidget(main, 1);

  AddButtonBar(layout, u"plSeparator"_s, 41);

  // Watching one of the two buttons is enough, because they exclude each other and a change of
  // mode toggles this one either way.
  connect(FReferenceMode, &QRadioButton::toggled, this, &TChartsDataSourceCustomSortedFieldForm::ApplyMode);
  connect(FSourceField, &QComboBox::currentIndexChanged, this,
          &TChartsDataSourceCustomSortedFieldForm::SourceFieldPicked);
  connect(FSortByField, &QComboBox::currentIndexChanged, this,
          &TChartsDataSourceCustomSortedFieldForm::UpdateErrorImages);
  connect(FSuggestedList, &QListWidget::itemDoubleClicked, this,
          &TChartsDataSourceCustomSortedFieldForm::MoveSelectedToSorted);
  connect(FSortedList, &QListWidget::itemDoubleClicked, this,
          &TChartsDataSourceCustomSortedFieldForm::MoveSelectedToSuggested);
  for (QListWidget* list : {FSuggestedList, FSortedList}) {
    // A widget shortcut acts just while the list itself has the focus, so a space typed into a
    // search box stays text.
    auto* space = new QShortcut(QKeySequence(Qt::Key_Space), list, nullptr, nullptr, Qt::WidgetShortcut);
    connect(space, &QShortcut::activated, this, list == FSuggestedList
                                                   ? &TChartsDataSourceCustomSortedFieldForm::MoveSelectedToSorted
                                                   : &TChartsDataSourceCustomSortedFieldForm::MoveSelectedToSuggested);
  }
  connect(FSuggestedSearch, &QLineEdit::textChanged, this, [this] { SearchEdited(Suggested()); });
  connect(FSortedSearch, &QLineEdit::textChanged, this, [this] { SearchEdited(Sorted()); });
  connect(FSuggestedClear, &QAction::triggered, this, [this] { ClearSearch(Suggested()); });
  connect(FSortedClear, &QAction::triggered, this, [this] { ClearSearch(Sorted()); });
  ApplyTheme();
  connect(FSuggestedTimer, &QTimer::timeout, this, [this] { RefreshList(Suggested(), true); });
  connect(FSortedTimer, &QTimer::timeout, this, [this] { RefreshList(Sorted(), true); });
}

void TChartsDataSourceCustomSortedFieldForm::SetLocalization()
{
  findChild<QLabel*>(u"laName"_s)->setText(Translate(u"Target Field Name"_s) + u':');
  findChild<QLabel*>(u"laSourceFieldName"_s)->setText(Translate(u"Source Field Name"_s) + u':');
  FReferenceMode->setText(Translate(u"Reference Field"_s) + u':');
  FCustomMode->setText(Translate(u"Custom"_s));
  findChild<QLabel*>(u"laSuggestedValues"_s)->setText(Translate(u"Suggested Values"_s));
  findChild<QLabel*>(u"laSortedValues"_s)->setText(Translate(u"Sorted Values"_s));
  for (QLineEdit* search : {FSuggestedSearch, FSortedSearch})
    search->setPlaceholderText(Translate(u"Search"_s));
  for (QAction* clear : {FSuggestedClear, FSortedClear})
    clear->setToolTip(Translate(u"Clear"_s));
}

void TChartsDataSourceCustomSortedFieldForm::ApplyTheme()
{
  // The null tests below let this run before CreateControls has made the buttons and search boxes.
  // CreateControls calls it again once they exist.
  TCustomFieldEditorForm::ApplyTheme();
  const bool dark = IsDarkTheme();
  const std::pair<QToolButton*, const char16_t*> pictures[] = {
    {FUp, u"BB2_UP"}, {FDown, u"BB2_DOWN"}, {FAdd, u"BB2_ADD"}, {FDelete, u"BB2_DELETE"}};
  for (const auto& [button, name] : pictures)
    if (button) {
      button->setIcon(ImageTableIcon(QString::fromUtf16(name), dark));
      button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
  for (const TSide& side : {Suggested(), Sorted()})
    if (side.Search)
      ShowSearchImages(side);
}

// The left picture tells whether the box filters; the clear button shows only while it does.
void TChartsDataSourceCustomSortedFieldForm::ShowSearchImages(const TSide& side)
{
  const bool dark = IsDarkTheme();
  const bool searching = !side.Search->text().isEmpty();
  const auto icon = [dark](const QString& name) {
    return ImageCollection16x16->Icon(ImageCollection16x16->IndexOf(name), dark);
  };
  side.SearchImage->setIcon(icon(searching ? u"TB_Searched"_s : dark ? u"TB_Search_DM"_s : u"TB_Search"_s));
  QIcon clear = icon(dark ? u"TB_Search_Close_DM"_s : u"TB_Search_Close"_s);
  // Pressed, the side button paints the icon's active mode.
  const QIcon pressed = icon(dark ? u"TB_Search_Close_Down_DM"_s : u"TB_Search_Close_Down"_s);
  for (const QSize& size : pressed.availableSizes())
    clear.addPixmap(pressed.pixmap(size), QIcon::Active);
  side.ClearButton->setIcon(clear);
  side.ClearButton->setVisible(searching);
}

TChartsDataSourceCustomSortedFieldForm::TSide TChartsDataSourceCustomSortedFieldForm::Suggested()
{
  // The TSide is a temporary, but its pointers lead to the form's own list and FSuggested, so a
  // function that takes it by const reference still changes the real data.
  return {FSuggestedList, &FSuggested, FSuggestedSearch, FSuggestedTimer, FSuggestedSearchImage, FSuggestedClear};
}

TChartsDataSourceCustomSortedFieldForm::TSide TChartsDataSourceCustomSortedFieldForm::Sorted()
{
  return {FSortedList, &FSorted, FSortedSearch, FSortedTimer, FSortedSearchImage, FSortedClear};
}

// The mode sets what can be used; the data stays, so switching back loses nothing.
void TChartsDataSourceCustomSortedFieldForm::ApplyMode()
{
  const bool reference = FReferenceMode->isChecked();
  FSortByField->setEnabled(reference);
  FCustomControls->setEnabled(!reference);
  // SearchEdited and ClearSearch call ApplyMode for the sake of these two buttons. In reference
  // mode they stay unusable even when enabled here, because their parent panel is disabled.
  FUp->setEnabled(FSortedSearch->text().isEmpty());
  FDown->setEnabled(FSortedSearch->text().isEmpty());
}

void TChartsDataSourceCustomSortedFieldForm::SetEditing(bool enabled)
{
  findChild<QWidget*>(u"plMain"_s)->setEnabled(enabled);
  FOK->setEnabled(enabled);
  FCancel->setEnabled(enabled);
  // The state is worked out afresh from the mode and the search text when editing resumes.
  if (enabled)
    ApplyMode();
}

void TChartsDataSourceCustomSortedFieldForm::PrepareShow(TDeverirHandle workspaceDesignForm, TDeverirHandle dataSource,
                                                         TDeverirHandle field, const QString& dependingField)
{
  setWindowTitle(field ? Translate(u"Edit Custom-Sorted Field"_s) : Translate(u"New Custom-Sorted Field"_s));
  OpenWorkingField(workspaceDesignForm, dataSource, TCustomFieldKind::Sorted, field, dependingField, {});
}

void TChartsDataSourceCustomSortedFieldForm::Opened(TDeverirHandle working)
{
  if (OpenedWithoutField(working))
    return;
  // Carries the result from the first function given to Run to the second. Shared ownership keeps
  // it alive for both, and the first one captures handles and this object but not the form.
  auto loaded = std::make_shared<TLoaded>();
  FSession->Run(
    FormID(),
    [ws = FSession->Workspace(), ds = FSession->DataSource(), loaded](TDeverirHandle working) {
      QList<TDeverirHandle> fields;
      // If the fields cannot be obtained the list stays empty, and the working field's own values
      // are still loaded.
      if (CCDeverir->chartsWorkspaceFormObtainAllDataSourceFields(ws, ds, working, ChartsFieldSortTypeDefault, fields))
        for (const TDeverirHandle field : fields)
          loaded->Fields << CCDeverir->chartsWorkspaceFormObtainChartFieldFullDisplayName(ws, ds, field);
      TCMReading<TCMChartsDataSourceCustomSortedField> field(working);
      loaded->Name = field.FieldDisplayName();
      loaded->Source = field.SrcFieldFullDisplayName();
      loaded->SortByField = field.SortByFieldName();
      loaded->IsSortByField = field.IsSortByField();
      loaded->SourceError = field.SrcFieldErrorMsg();
      loaded->SortByError = field.SortByFieldErrorMsg();
      for (uint32_t i = 0; i < field.SortedValuesCount(); ++i)
        loaded->SortedValues << field.GetSortedValue(i);
    },
    [this, loaded] { Load(*loaded); });
}

void TChartsDataSourceCustomSortedFieldForm::Load(const TLoaded& loaded)
{
  SetEditing(true);
  // While this is set SourceFieldPicked writes nothing, so filling the dialog cannot change the
  // working field.
  FLoading = true;
  FName->setText(loaded.Name);
  FOrigSourceFieldName = loaded.Source;
  FOrigSortByFieldName = loaded.SortByField;
  FIsSrcFieldBroken = !loaded.SourceError.isEmpty();
  FIsSortByFieldBroken = !loaded.SortByError.isEmpty();
  FillSortedFieldBox(FSourceField, loaded.Fields, loaded.Source, FIsSrcFieldBroken);
  FillSortedFieldBox(FSortByField, loaded.Fields, loaded.SortByField, FIsSortByFieldBroken);
  FErrorImage->setToolTip(loaded.SourceError);
  FSortByErrorImage->setToolTip(loaded.SortByError);
  (loaded.IsSortByField ? FReferenceMode : FCustomMode)->setChecked(true);
  ApplyMode();
  // FSorted must be filled before UpdateSourcePickList runs: that method replaces the working
  // field's sorted values with FSorted, and an empty list would wipe the stored order.
  FSorted = loaded.SortedValues;
  RefreshList(Sorted(), false);
  FLoading = false;
  // The boxes were filled with their signals blocked, so the error pictures have to be brought up
  // to date here.
  UpdateErrorImages();
  // With a broken source there is no field to take suggestions from, so they are asked for once
  // the user picks another one.
  if (!FIsSrcFieldBroken)
    UpdateSourcePickList();
  EndLoad();
}

bool TChartsDataSourceCustomSortedFieldForm::BrokenEntrySelected(const QComboBox* box, bool broken) const
{
  // The lost name is the last entry of its box, so it is recognised by position and not by its
  // text.
  return broken && LastItemSelected(box);
}

void TChartsDataSourceCustomSortedFieldForm::UpdateErrorImages()
{
  FErrorImage->setVisible(BrokenEntrySelected(FSourceField, FIsSrcFieldBroken));
  FSortByErrorImage->setVisible(BrokenEntrySelected(FSortByField, FIsSortByFieldBroken));
}

void TChartsDataSourceCustomSortedFieldForm::SourceFieldPicked()
{
  UpdateErrorImages();
  // The broken stored name is no field to read: nothing is written.
  if (FLoading || !HoldsWorkingField() || BrokenEntrySelected(FSourceField, FIsSrcFieldBroken))
    return;
  // The source has to reach the working field before UpdateSourcePickList asks for its values, or
  // the suggestions would belong to the previous source.
  FSession->Run(FormID(), [source = FSourceField->currentText()](TDeverirHandle working) {
    TCMWriting<TCMChartsDataSourceCustomSortedField> field(working);
    field.SetSrcFieldFullDisplayName(source);
  });
  UpdateSourcePickList();
}

// The sorted values go into the working field first: the values offered may depend on them.
void TChartsDataSourceCustomSortedFieldForm::UpdateSourcePickList()
{
  // Also receives its result through a shared object, as in Opened. FSorted is captured as a copy,
  // so the function given to Run works on the order as it was at the time of the call.
  auto offered = std::make_shared<QStringList>();
  FSession->Run(
    FormID(),
    [ws = FSession->Workspace(), ds = FSession->DataSource(), sorted = FSorted, offered](TDeverirHandle working) {
      {
        // The inner block ends the writing object's life before the available values are asked
        // for. The old values are removed first, so repeated calls do not pile up duplicates.
        TCMWriting<TCMChartsDataSourceCustomSortedField> field(working);
        field.removeAllSortedValues();
        for (const QString& value : sorted)
          field.addSortedValue(value, -1);
      }
      *offered = CCDeverir->chartsWorkspaceFormObtainCustomFieldAvailableValues(ws, ds, working);
    },
    [this, offered] {
      FSuggested = *offered;
      RefreshList(Suggested(), false);
      emit SuggestionsShown();
    });
}

void TChartsDataSourceCustomSortedFieldForm::RefreshList(const TSide& side, bool ensureSelection,
                                                         const QStringList& added, bool selectByName,
                                                         const QString& selectName)
{
  // Rebuilds the rows from the side's values that pass its search. With ensureSelection the rows
  // of the added values are selected; if none of them is shown, the row called selectName is
  // chosen when selectByName is set and it is found, else the first row. Without ensureSelection
  // the list ends with nothing selected, and the caller selects what it needs.
  QListWidget* list = side.List;
  const QSignalBlocker blocker(list);
  // Clearing the list resets the scroll position, so it is kept here and put back after the
  // refill.
  const int scroll = list->verticalScrollBar() ? list->verticalScrollBar()->value() : 0;
  list->clear();
  QListWidgetItem* named = nullptr;
  for (const QString& value : *side.Values) {
    if (!PassesSearch(value, side.Search->text()))
      continue;
    auto* item = new QListWidgetItem(value, list);
    if (selectByName && value == selectName)
      named = item;
    if (ensureSelection && SortedIndexIgnoringCase(added, value) >= 0) {
      item->setSelected(true);
      // Select adds to the selection without dropping the rows chosen before, and the last added
      // row ends up current.
      list->setCurrentItem(item, QItemSelectionModel::Select);
    }
  }
  if (ensureSelection && list->count() > 0 && list->selectedItems().isEmpty()) {
    QListWidgetItem* chosen = named ? named : list->item(0);
    list->setCurrentItem(chosen, QItemSelectionModel::ClearAndSelect);
  }
  if (list->verticalScrollBar())
    list->verticalScrollBar()->setValue(scroll);
  OfferMoves();
}

// > and < move the values selected on their side: with none they are offered not. The lists
// are filled and moved with their signals blocked, so each fill and move asks again.
void TChartsDataSourceCustomSortedFieldForm::OfferMoves()
{
  if (!FToSorted)
    return;
  // Hidden values do not count here, because MoveSelected works on the rows shown.
  FToSorted->setEnabled(!FSuggestedList->selectedItems().isEmpty());
  FToSuggested->setEnabled(!FSortedList->selectedItems().isEmpty());
}

void TChartsDataSourceCustomSortedFieldForm::MoveSelected(const TSide& from, const TSide& to)
{
  // Moves the selected rows to the end of the other side and selects a neighbour in the list they
  // left. The source rows are removed one by one, which keeps its other rows and scroll position,
  // while the target is rebuilt by RefreshList.
  QListWidget* source = from.List;
  QStringList moved;
  int next = -1;
  {
    const QSignalBlocker blocker(source);
    // Going from the bottom up keeps the numbers of the rows still to be visited valid after a
    // removal; prepend restores the order from top to bottom.
    for (int i = source->count() - 1; i >= 0; --i) {
      QListWidgetItem* item = source->item(i);
      if (!item->isSelected())
        continue;
      // next follows the row to select afterwards. With five rows and rows 1 and 3 selected,
      // removing row 3 sets it to 3, and removing row 1 lowers it to 2, which is the former row 4.
      // If the last row goes, the one above is taken, and -1 means that nothing is left.
      if (i < next)
        --next;
      else
        next = i < source->count() - 1 ? i : i - 1;
      moved.prepend(item->text());
      if (const qsizetype at = SortedIndexIgnoringCase(*from.Values, item->text()); at >= 0)
        from.Values->removeAt(at);
      delete source->takeItem(i);
    }
    if (next >= 0)
      source->setCurrentRow(next, QItemSelectionModel::ClearAndSelect);
  }
  if (moved.isEmpty()) {
    OfferMoves();
    return;
  }
  *to.Values += moved;
  const bool hadRows = to.List->count() > 0;
  // The last row shown before the move is the fallback selection for when the target's search
  // hides all the moved values. Its text is copied because RefreshList deletes the items.
  const QString last = hadRows ? to.List->item(to.List->count() - 1)->text() : QString();
  RefreshList(to, true, moved, hadRows, last);
  if (to.List->currentItem())
    to.List->scrollToItem(to.List->currentItem());
}

void TChartsDataSourceCustomSortedFieldForm::MoveAll(const TSide& from, const TSide& to)
{
  // Takes the values and not the rows, so those hidden by the search move too. The copy must be
  // made before the source values are cleared at the end.
  const QStringList moved = *from.Values;
  from.List->clear();
  *to.Values += moved;
  RefreshList(to, true, moved);
  if (to.List->count() > 0) {
    to.List->setCurrentRow(to.List->count() - 1, QItemSelectionModel::ClearAndSelect);
    to.List->scrollToItem(to.List->currentItem());
  }
  from.Values->clear();
  OfferMoves();
}

void TChartsDataSourceCustomSortedFieldForm::MoveSelectedToSorted() { MoveSelected(Suggested(), Sorted()); }
void TChartsDataSourceCustomSortedFieldForm::MoveSelectedToSuggested() { MoveSelected(Sorted(), Suggested()); }
void TChartsDataSourceCustomSortedFieldForm::MoveAllToSorted() { MoveAll(Suggested(), Sorted()); }
void TChartsDataSourceCustomSortedFieldForm::MoveAllToSuggested() { MoveAll(Sorted(), Suggested()); }

// Up and down work while the sorted list shows every value, so row i is value i; a selected row
// never passes another.
void TChartsDataSourceCustomSortedFieldForm::MoveUp()
{
  if (!FSortedSearch->text().isEmpty())
    return;
  // Going down from row 1 lets a selected block move as one: in A, B, C with B and C selected, B
  // passes A, then C passes A, giving B, C, A. A block already at the top stays, since its second
  // row finds a selected row above it.
  for (int i = 1; i < FSortedList->count(); ++i)
    if (FSortedList->item(i)->isSelected() && !FSortedList->item(i - 1)->isSelected()) {
      FSortedList->insertItem(i - 1, FSortedList->takeItem(i));
      // The selection belongs to the list and is lost when an item is taken out, so it is set
      // again after the insertion.
      FSortedList->item(i - 1)->setSelected(true);
      FSorted.move(i, i - 1);
    }
}

void TChartsDataSourceCustomSortedFieldForm::MoveDown()
{
  if (!FSortedSearch->text().isEmpty())
    return;
  // Goes from the bottom up for the same reason: with A and B selected in A, B, C, B passes C and
  // then A passes C, giving C, A, B.
  for (int i = FSortedList->count() - 2; i >= 0; --i)
    if (FSortedList->item(i)->isSelected() && !FSortedList->item(i + 1)->isSelected()) {
      FSortedList->insertItem(i + 1, FSortedList->takeItem(i));
      FSortedList->item(i + 1)->setSelected(true);
      FSorted.move(i, i + 1);
    }
}

void TChartsDataSourceCustomSortedFieldForm::AddValue()
{
  QString value = FLastAdded;
  // A value sorted already (whatever its case) is asked for again.
  do {
    // Cancelling leaves both lists as they are. The last confirmed text is offered again next
    // time, also when it was refused as a duplicate.
    if (WInputQuery(Translate(u"Add Value"_s), Translate(u"Value"_s) + u':', value) != mrOk)
      return;
    FLastAdded = value;
  } while (SortedIndexIgnoringCase(FSorted, value) >= 0);
  // The value is stored even if the current search hides it; in that case the rows shown do not
  // change.
  FSorted << value;
  if (PassesSearch(value, FSortedSearch->text())) {
    RefreshList(Sorted(), false);
    FSortedList->setCurrentRow(FSortedList->count() - 1, QItemSelectionModel::ClearAndSelect);
    FSortedList->scrollToItem(FSortedList->currentItem());
  }
  // A value must not stand in both lists, so one that was suggested is taken out there.
  if (const qsizetype suggested = SortedIndexIgnoringCase(FSuggested, value); suggested >= 0) {
    FSuggested.removeAt(suggested);
    if (PassesSearch(value, FSuggestedSearch->text()))
      RefreshList(Suggested(), false);
  }
}

// The filter applies an interval after the last key press.
void TChartsDataSourceCustomSortedFieldForm::SearchEdited(const TSide& side)
{
  // Starting a running timer begins its interval again, so fast typing leads to a single refresh.
  side.Timer->start();
  ShowSearchImages(side);
  if (side.Search == FSortedSearch)
    ApplyMode();
}

void TChartsDataSourceCustomSortedFieldForm::ClearSearch(const TSide& side)
{
  // In an empty box there is nothing to clear, so Escape or the clear action passes the focus to
  // the list.
  if (side.Search->text().isEmpty()) {
    if (side.List->isEnabled())
      side.List->setFocus();
    return;
  }
  {
    // With textChanged blocked SearchEdited does not run, so its steps are done here by hand: the
    // refresh happens at once, and a pending timer is stopped to avoid a second one.
    const QSignalBlocker blocker(side.Search);
    side.Search->clear();
  }
  side.Timer->stop();
  ShowSearchImages(side);
  RefreshList(side, true);
  if (side.Search == FSortedSearch)
    ApplyMode();
}

// In a search box Escape clears it and Up and Down move in its list. Enter, which the list has
// no use for, is kept from the editor: neither key closes it or presses OK.
bool TChartsDataSourceCustomSortedFieldForm::eventFilter(QObject* watched, QEvent* event)
{
  // Events of other widgets, and other event types, go on to the base class.
  const bool suggested = watched == FSuggestedSearch;
  if ((!suggested && watched != FSortedSearch) ||
      (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
    return TCustomFieldEditorForm::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const TSide side = suggested ? Suggested() : Sorted();
  switch (key->key()) {
  case Qt::Key_Escape:
    // Accepting the override makes Qt deliver Escape as an ordinary key press instead of matching
    // it against shortcuts; the press then arrives here and clears the box.
    if (event->type() == QEvent::ShortcutOverride) {
      event->accept();
      return false;
    }
    ClearSearch(side);
    return true;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    return event->type() == QEvent::KeyPress;
  case Qt::Key_Up:
  case Qt::Key_Down:
    if (event->type() == QEvent::KeyPress) {
      // The list gets a copy of the key press, so its current row moves while the focus and the
      // text cursor stay in the search box.
      QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
      QCoreApplication::sendEvent(side.List, &copy);
      return true;
    }
    break;
  default:
    break;
  }
  return TCustomFieldEditorForm::eventFilter(watched, event);
}

void TChartsDataSourceCustomSortedFieldForm::Commit()
{
  if (!HoldsWorkingField())
    return;
  // While the broken entry is still selected the stored name is written back unchanged, so
  // committing other edits does not alter the reference.
  const QString source =
    BrokenEntrySelected(FSourceField, FIsSrcFieldBroken) ? FOrigSourceFieldName : FSourceField->currentText();
  const QString sortBy =
    BrokenEntrySelected(FSortByField, FIsSortByFieldBroken) ? FOrigSortByFieldName : FSortByField->currentText();
  // The values come from FSorted and not from the list's rows, so an active search does not
  // shorten the stored order. They are captured as copies, which makes the function independent of
  // the widgets.
  CommitWith([source, sortBy, name = FName->text(), byField = FReferenceMode->isChecked(),
              sorted = FSorted](TDeverirHandle working) {
    TCMWriting<TCMChartsDataSourceCustomSortedField> field(working);
    // Both orders are written; the mode tells which applies.
    field.SetSrcFieldFullDisplayName(source);
    field.SetFieldDisplayName(name);
    field.SetIsSortByField(byField);
    field.SetSortByFieldName(sortBy);
    field.removeAllSortedValues();
    for (const QString& value : sorted)
      field.addSortedValue(value, -1);
  });
}

// --- Drag and drop ----------------------------------------------------------------------------

TCustomDropSource* TChartsDataSourceCustomSortedFieldForm::PrepareDrag(QListWidget* list)
{
  if (list->selectedItems().isEmpty())
    return nullptr;
  // Created at the first drag and then used again; SetItems replaces what the previous drag
  // carried.
  if (!FDropSource)
    FDropSource = std::make_unique<TCustomDropSource>();
  // The list itself is what is dragged: the drop reads its selected rows.
  FDropSource->SetItems({list});
  return FDropSource.get();
}

int TChartsDataSourceCustomSortedFieldForm::DropMarkRow(const QListWidget* list) const
{
  return static_cast<const TSortedValueList*>(list)->DropMarkRow();
}

void TChartsDataSourceCustomSortedFieldForm::StartDrag(QListWidget* list)
{
  if (TCustomDropSource* source = PrepareDrag(list))
    source->Execute(list, Qt::MoveAction);
}

QListWidget* TChartsDataSourceCustomSortedFieldForm::DraggedList(const QMimeData* data) const
{
  TCustomDropTarget read;
  if (!read.ReadData(data) || read.Items.size() != 1)
    return nullptr;
  // The dragged pointer is compared with this form's two lists and not dereferenced, so a drag
  // that comes from somewhere else gives null and is refused.
  const void* item = read.Items.first();
  return item == FSuggestedList ? FSuggestedList : item == FSortedList ? FSortedList : nullptr;
}

// The suggested list takes rows of the sorted list only; the sorted list takes rows of either,
// its drop deciding whether a move within it can be made.
Qt::DropAction TChartsDataSourceCustomSortedFieldForm::DropActionOver(const QListWidget* list,
                                                                       const QMimeData* data) const
{
  const QListWidget* from = DraggedList(data);
  if (!from || (list == FSuggestedList && from != FSortedList))
    return Qt::IgnoreAction;
  return Qt::MoveAction;
}

void TChartsDataSourceCustomSortedFieldForm::Dropped(QListWidget* list, const QMimeData* data, const QPoint& at)
{
  QListWidget* from = DraggedList(data);
  // itemAt gives null below the last row, which the functions called here take as a drop at the
  // end.
  const QListWidgetItem* under = list->itemAt(at);
  if (from == FSortedList && list == FSortedList)
    ReorderSorted(under);
  else if (from == FSortedList)
    DropFrom(Sorted(), Suggested(), under);
  else if (from == FSuggestedList && list == FSortedList)
    DropFrom(Suggested(), Sorted(), under);
}

// The selected rows leave their list and go before the value of the row under the drop, or
// after every value, hidden ones too; they end selected where the target's search shows them.
void TChartsDataSourceCustomSortedFieldForm::DropFrom(const TSide& from, const TSide& to,
                                                      const QListWidgetItem* under)
{
  qsizetype at = to.Values->size();
  QString targetName;
  bool named = false;
  if (under) {
    // The place is looked up by value because row numbers differ from value positions while a
    // search is active. With values A, B, C, D and a search that shows B and D, a drop on row 1
    // means D and inserts at position 3.
    at = std::max<qsizetype>(0, SortedIndexIgnoringCase(*to.Values, under->text()));
    // Copied now because RefreshList deletes the target's items, under included. The name is the
    // fallback selection when the search hides all the moved values.
    targetName = under->text();
    named = true;
  } else if (to.List->count() > 0) {
    targetName = to.List->item(to.List->count() - 1)->text();
    named = true;
  }
  QStringList moved;
  for (int i = 0; i < from.List->count(); ++i) {
    const QListWidgetItem* item = from.List->item(i);
    if (!item->isSelected())
      continue;
    moved << item->text();
    // The values go first and the rows follow in the RefreshList call, so row numbers stay valid
    // during this loop.
    if (const qsizetype value = SortedIndexIgnoringCase(*from.Values, item->text()); value >= 0)
      from.Values->removeAt(value);
  }
  if (moved.isEmpty())
    return;
  RefreshList(from, false);
  // Raising the position after an insertion keeps the order: X and Y dropped on B in A, B, C give
  // A, X, Y, B, C.
  for (const QString& value : std::as_const(moved))
    to.Values->insert(at++, value);
  RefreshList(to, true, moved, named, targetName);
  if (to.List->isEnabled())
    to.List->setFocus();
}

// Only a whole list shows rows that are the values in order, and only one unbroken block can
// move as one; a drop onto the block or just below it leaves it where it is.
void TChartsDataSourceCustomSortedFieldForm::ReorderSorted(const QListWidgetItem* under)
{
  if (!FSortedSearch->text().isEmpty())
    return;
  QList<int> rows;
  for (int i = 0; i < FSortedList->count(); ++i)
    if (FSortedList->item(i)->isSelected())
      rows << i;
  // Rows 1 and 3 span three places but count two, so such a selection is not moved.
  if (rows.isEmpty() || rows.last() - rows.first() + 1 != rows.size())
    return;
  const int target = under ? FSortedList->row(under) : FSortedList->count();
  // The second test covers a drop on the row directly below the block, which would put the block
  // back in the same place.
  if ((under && under->isSelected()) || (target > 0 && FSortedList->item(target - 1)->isSelected()))
    return;
  const int first = rows.first();
  const int size = int(rows.size());
  const QStringList block = FSorted.mid(first, size);
  FSorted.remove(first, size);
  // Taking the block out shifts the rows after it up. In A, B, C, D, E with B and C dragged onto
  // E, the target 4 becomes 2, giving A, D, B, C, E; dropped onto A, the target stays 0.
  const int place = target > first ? target - size : target;
  for (int i = 0; i < size; ++i)
    FSorted.insert(place + i, block[i]);
  // The rebuilt list has no selection, so the moved rows are selected again below. The search is
  // empty, so value positions can be used as row numbers.
  RefreshList(Sorted(), false);
  {
    const QSignalBlocker blocker(FSortedList);
    for (int i = 0; i < size; ++i)
      FSortedList->item(place + i)->setSelected(true);
    // NoUpdate moves the current row to the end of the block without changing the selection just
    // made.
    FSortedList->selectionModel()->setCurrentIndex(FSortedList->model()->index(place + size - 1, 0),
                                                   QItemSelectionModel::NoUpdate);
  }
  // RefreshList asked while nothing was selected, and the selection was then made with signals
  // blocked, so the move buttons have to be updated once more.
  OfferMoves();
}
