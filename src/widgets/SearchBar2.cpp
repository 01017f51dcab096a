/*
 * Builds the find and replace bar and passes its clicks and keys to the active TSearchBar2Handler.
 * Typing arrives in cbFindChange, which may start an incremental search, while Enter and the arrow
 * buttons go to SearchNext or SearchPrevious. The handler runs its DoSearch, and UpdateResultState
 * writes the outcome into the frame's labels and buttons, which handlers of the same frame share.
 * Recent searches exist twice, as rows of the find box and in the handler's FSearchHistoryList, so
 * a change to one must be matched in the other. The frame must exist before its handlers, and
 * constructing a handler makes it the active one.
 */
#include "widgets/SearchBar2.h"

#include "core/DeverirTheme.h"
#include "core/FormRoutines.h"
#include "core/KestrUtils.h"
#include "core/Localization.h"
#include "forms/BaseForm.h"
#include "forms/ImageLoadFunctions.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedButton.h"
#include "theme/ThemedControls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Sizes before scaling; SetupLayout passes them through ScaleValue. The setting width is used for
// both the button and the replace row's indent, so the two edit fields stay aligned when it
// changes.
constexpr int SearchBarRowHeight = 23;
constexpr int SearchBarGap = 8;
constexpr int SearchBarSettingWidth = 40;
constexpr int SearchBarCloseImage = 711;
constexpr int SearchBarCloseImageDark = 712;

// Paints the recents list: the heading in the border colour, the clear row under a separator
// line, the searches as plain rows.
class TSearchComboDelegate : public QStyledItemDelegate {
public:
  // The box is the delegate's Qt parent and so deletes it, because setItemDelegate takes no
  // ownership. This also keeps FBox valid for as long as the delegate paints.
  explicit TSearchComboDelegate(TSearchComboBox* box) : QStyledItemDelegate(box), FBox(box) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    const QString text = index.data().toString();
    // The rows are told apart by their text alone. A marker's own string is never drawn; the box's
    // caption for it is drawn instead.
    const bool heading = text == TSearchComboBox::TitleItem;
    const bool clear = text == TSearchComboBox::ClearItem;
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = FBox->palette();
    const QRect row = option.rect;
    painter->save();
    // The heading keeps the base colour even when it is the current row, so it does not look like
    // something to pick.
    painter->fillRect(row, selected && !heading ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base));
    const int offset = ScaleValue(FBox, 4);
    const QRect textRect = row.adjusted(offset, 0, -offset, 0);
    const QColor border = ThemeQColor(TThemeColor::Border);
    if (heading) {
      painter->setPen(border);
      painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, FBox->HeaderCaption);
    } else if (clear) {
      // The separator is left out on a selected clear row, where the highlight already sets the
      // row apart.
      if (!selected) {
        painter->setPen(border);
        painter->drawLine(row.left() + offset, row.top() + 2, row.right() - offset, row.top() + 2);
      }
      painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
      painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, FBox->ClearActionCaption);
    } else {
      painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
      painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The height comes from the box's font, not the item's text, so markers and searches get
    // equally tall rows.
    return {size.width(), FBox->fontMetrics().height() + ScaleValue(FBox, 8)};
  }

private:
  TSearchComboBox* FBox;
};

} // namespace

// ---- The find box with recents

TSearchComboBox::TSearchComboBox(QWidget* parent) : TDeverirComboBox(parent)
{
  view()->setItemDelegate(new TSearchComboDelegate(this));
}

// Puts the marker rows back in place just before the list opens. RecordSearchHistory inserts at
// row 0 and so pushes the heading down: after recording "c" the rows are c, [TITLE], a, b,
// [CLEAR], and the rebuild here gives [TITLE], c, a, b, [CLEAR]. An empty list gets no markers.
void TSearchComboBox::showPopup()
{
  TDeverirComboBoxItems* items = Items();
  const bool titleFirst = items->Count() > 0 && items->Text(0) == TitleItem;
  const bool clearLast = items->Count() > 0 && items->Text(items->Count() - 1) == ClearItem;
  if (!titleFirst || !clearLast) {
    // The typed text is saved first and written back last, since changing the rows and the current
    // index can disturb what stands in the edit field.
    const QString text = currentText();
    const QSignalBlocker blocker(this);
    // Runs from the last row to the first, so removing a row does not shift those still to be
    // checked.
    for (int i = items->Count() - 1; i >= 0; --i)
      if (items->Text(i) == TitleItem || items->Text(i) == ClearItem)
        items->removeRows(i, 1);
    if (items->Count() > 0) {
      items->Insert(0, TitleItem);
      items->Add(ClearItem);
    }
    SetItemIndex(-1);
    setEditText(text);
  }
  TDeverirComboBox::showPopup();
}

// Catches the two marker rows before the base class can take them for a search. Both leave the box
// with no current item and an empty text; a real search goes on to the base Select.
void TSearchComboBox::Select(int index)
{
  if (index < 0)
    return;
  const QString item = Items()->Text(index);
  if (item == TitleItem) {
    SetItemIndex(-1);
    setEditText(QString());
    return;
  }
  if (item == ClearItem) {
    // Clear removes the marker rows too, and showPopup adds none while the list is empty. The
    // callback then lets the owner empty its own history, which would otherwise no longer match
    // the rows.
    Items()->Clear();
    if (OnClearAllItems)
      OnClearAllItems(this);
    SetItemIndex(-1);
    setEditText(QString());
    return;
  }
  TDeverirComboBox::Select(index);
}

// ---- The frame

TSearchBar2Frame::TSearchBar2Frame(QWidget* parent) : QFrame(parent)
{
  setObjectName(QString());
  PanelSeparator = new TPanel(this);
  PanelFind = new TPanel(this);
  btFindSetting = new TSpeedButton(PanelFind);
  btFindPrev = new TSpeedButton(PanelFind);
  btFindNext = new TSpeedButton(PanelFind);
  ckReplace = new TCheckBox(PanelFind);
  PanelFindClient = new TPanel(PanelFind);
  laWarning = new TLabel(PanelFindClient);
  laMessage = new TLabel(PanelFindClient);
  btClose = new TSpeedButton(PanelFind);
  PanelReplace = new TPanel(this);
  FReplaceIndent = new QWidget(PanelReplace);
  edReplace = new TEdit(PanelReplace);
  btReplace = new TButton(PanelReplace);
  btReplaceAll = new TButton(PanelReplace);
  PopupOptions = new QMenu(this);
  miFindData = PopupOptions->addAction(QString());
  miFindColumn = PopupOptions->addAction(QString());
  miBar1 = PopupOptions->addSeparator();
  miHighlightAll = PopupOptions->addAction(QString());
  miIncrementalSearch = PopupOptions->addAction(QString());
  miBar2 = PopupOptions->addSeparator();
  miMatchCase = PopupOptions->addAction(QString());
  miRegex = PopupOptions->addAction(QString());
  miWholeWord = PopupOptions->addAction(QString());
  // Separators stay uncheckable. The texts are still empty here, and SetupCaptions fills them in.
  for (QAction* item : PopupOptions->actions())
    item->setCheckable(!item->isSeparator());

  // The order matters: SetupFindBox inserts into FFindRowLayout, which SetupLayout creates, and
  // its UpdateLayout call needs the controls made above.
  SetupLayout();
  SetupFindBox(new TDeverirComboBox(PanelFind));
  SetupCaptions();
  ApplyTheme();
  PanelReplace->hide();

  connect(btFindSetting, &QToolButton::clicked, this, &TSearchBar2Frame::ShowOptionsMenu);
  // Wraps an operation so that FSearchBar2 is read when the action fires, not when it is
  // connected. Switching handlers therefore needs no reconnecting, and with no handler the action
  // does nothing.
  const auto toHandler = [this](auto operation) {
    return [this, operation] {
      if (FSearchBar2)
        operation(FSearchBar2);
    };
  };
  connect(btFindNext, &QToolButton::clicked, this, toHandler([](TSearchBar2Handler* h) { h->SearchNext(); }));
  connect(btFindPrev, &QToolButton::clicked, this, toHandler([](TSearchBar2Handler* h) { h->SearchPrevious(); }));
  connect(btReplace, &QPushButton::clicked, this, toHandler([](TSearchBar2Handler* h) { h->Replace(false); }));
  connect(btReplaceAll, &QPushButton::clicked, this, toHandler([](TSearchBar2Handler* h) { h->Replace(true); }));
  connect(btClose, &QToolButton::clicked, this, &TSearchBar2Frame::CloseRequested);
  // Uses clicked, which setChecked does not emit. ShowReplace, CloseReplace and CloseFind can thus
  // set the box from code without coming back in here.
  connect(ckReplace, &QCheckBox::clicked, this, [this](bool checked) {
    if (!FSearchBar2)
      return;
    if (checked)
      FSearchBar2->ShowReplace();
    else
      FSearchBar2->CloseReplace();
  });
  connect(miFindData, &QAction::triggered, this, toHandler([](TSearchBar2Handler* h) { h->HandleMiFindDataClick(); }));
  connect(miFindColumn, &QAction::triggered, this,
          toHandler([](TSearchBar2Handler* h) { h->HandleMiFindColumnClick(); }));
  connect(miHighlightAll, &QAction::triggered, this,
          toHandler([](TSearchBar2Handler* h) { h->HandleMiHighlightAllClick(); }));
  // Changing how text is matched makes the present result stale, so these options search again at
  // once.
  for (QAction* option : {miMatchCase, miRegex, miWholeWord})
    connect(option, &QAction::triggered, this, toHandler([](TSearchBar2Handler* h) { h->SearchNext(); }));
  edReplace->installEventFilter(this);
  // Two of the image names and the close image index depend on the theme, so a theme change has to
  // bind the images again as well as recolour the panels.
  connect(&TThemeNotifier::Instance(), &TThemeNotifier::ThemeChanged, this, [this] {
    ApplyTheme();
    BindImages();
  });
}

// Unbinds while the buttons still exist; as child widgets they are deleted later, in the base
// destructor.
TSearchBar2Frame::~TSearchBar2Frame() { UnbindImages(); }

void TSearchBar2Frame::SetupCaptions()
{
  btFindSetting->setToolTip(Translate(QStringLiteral("Settings")));
  btFindPrev->setToolTip(Translate(QStringLiteral("Previous")));
  btFindNext->setToolTip(Translate(QStringLiteral("Next")));
  btClose->setToolTip(Translate(QStringLiteral("Close")));
  ckReplace->setText(Translate(QStringLiteral("Replace")));
  btReplace->setText(Translate(QStringLiteral("Replace")));
  btReplaceAll->setText(Translate(QStringLiteral("Replace All")));
  edReplace->setPlaceholderText(Translate(QStringLiteral("Replace")));
  miFindData->setText(Translate(QStringLiteral("Find Data")));
  miFindColumn->setText(Translate(QStringLiteral("Find Field")));
  miHighlightAll->setText(Translate(QStringLiteral("Highlight All")));
  miIncrementalSearch->setText(Translate(QStringLiteral("Incremental Search")));
  miWholeWord->setText(Translate(QStringLiteral("Whole Word")));
  miMatchCase->setText(Translate(QStringLiteral("Match Case")));
  miRegex->setText(Translate(QStringLiteral("Regular Expression")));
  laWarning->clear();
}

void TSearchBar2Frame::SetupLayout()
{
  const int h = ScaleValue(this, SearchBarRowHeight);
  const int g = ScaleValue(this, SearchBarGap);
  auto* frame = NewColumnLayout(this);
  PanelSeparator->setFixedHeight(1);
  frame->addWidget(PanelSeparator);
  frame->addWidget(PanelFind);
  frame->addWidget(PanelReplace);
  frame->addStretch();

  // With unscaled sizes the find row is 23 + 2 * 8 = 39 high and the replace row 23 + 8 = 31, as
  // the replace row has no top margin.
  PanelFind->setFixedHeight(h + 2 * g);
  FFindRowLayout = new QHBoxLayout(PanelFind);
  FFindRowLayout->setContentsMargins(g, g, g, g);
  FFindRowLayout->setSpacing(0);
  btFindSetting->setFixedSize(ScaleValue(this, SearchBarSettingWidth), h);
  btFindPrev->setFixedSize(ScaleValue(this, 32), h);
  btFindNext->setFixedSize(ScaleValue(this, 32), h);
  btClose->setFixedSize(ScaleValue(this, 23), h);
  for (TSpeedButton* button : {btFindSetting, btFindPrev, btFindNext, btClose})
    button->setAutoRaise(true);
  FFindRowLayout->addWidget(btFindSetting);
  FFindRowLayout->addSpacing(g);
  // The find box stands here, between its two gaps (SetupFindBox).
  FFindRowLayout->addSpacing(g);
  FFindRowLayout->addWidget(btFindPrev);
  FFindRowLayout->addWidget(btFindNext);
  FFindRowLayout->addSpacing(g);
  FFindRowLayout->addWidget(ckReplace);
  FFindRowLayout->addSpacing(g);
  FFindRowLayout->addWidget(PanelFindClient, 1);
  FFindRowLayout->addSpacing(g);
  FFindRowLayout->addWidget(btClose);
  auto* client = new QHBoxLayout(PanelFindClient);
  client->setContentsMargins(0, 0, 0, 0);
  client->addWidget(laWarning, 0, Qt::AlignLeft | Qt::AlignVCenter);
  client->addStretch();
  client->addWidget(laMessage, 0, Qt::AlignRight | Qt::AlignVCenter);
  laMessage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  PanelReplace->setFixedHeight(h + g);
  auto* replace = new QHBoxLayout(PanelReplace);
  replace->setContentsMargins(g, 0, g, g);
  replace->setSpacing(0);
  // The replace field starts right under the find box.
  FReplaceIndent->setFixedWidth(ScaleValue(this, SearchBarSettingWidth) + g);
  replace->addWidget(FReplaceIndent);
  replace->addWidget(edReplace);
  replace->addSpacing(g);
  replace->addWidget(btReplace);
  replace->addSpacing(g);
  replace->addWidget(btReplaceAll);
  replace->addSpacing(g);
  replace->addStretch();
  edReplace->setFixedHeight(h);
  for (TButton* button : {btReplace, btReplaceAll})
    button->setFixedHeight(h);
  setFixedHeight(FindRowHeight());
  // The rows' fixed widths follow the bar's width; they never hold the bar wide.
  setMinimumWidth(1);
}

// Installs the first find box or swaps it for another kind. All wiring is done here for each box,
// so a replacement behaves like the first one.
void TSearchBar2Frame::SetupFindBox(TDeverirComboBox* box)
{
  if (cbFind) {
    box->setFocusPolicy(cbFind->focusPolicy());
    delete FFindRowLayout->replaceWidget(cbFind, box); // the layout item that held the old box
    setTabOrder(box, btFindPrev);
    if (cbFind->hasFocus())
      box->setFocus();
    cbFind->hide();
    // Deletion waits for the event loop, so the old box outlives this call. The sender checks
    // below drop whatever it still reports.
    cbFind->deleteLater();
  } else {
    // Items 0 and 1 of the row are the setting button and its gap, so the box goes in at index 2.
    // A new item placed before them in SetupLayout would need this index changed.
    FFindRowLayout->insertWidget(2, box);
  }
  cbFind = box;
  box->setFixedHeight(ScaleValue(this, SearchBarRowHeight));
  box->TimerEnabled = true;
  box->SetTimerInterval(200);
  box->TimerTextInItems = false;
  box->lineEdit()->setPlaceholderText(Translate(QStringLiteral("Find")));
  box->OnChange = [this](TDeverirComboBox* sender) {
    if (sender == cbFind)
      cbFindChange();
  };
  box->OnSelect = [this](TDeverirComboBox* sender) {
    if (sender == cbFind && FSearchBar2)
      FSearchBar2->HandleCbFindSelect();
  };
  box->OnSelectItem = [this](TDeverirComboBox* sender) {
    if (sender == cbFind && FSearchBar2)
      FSearchBar2->HandleCbFindSelectItem();
  };
  if (auto* recents = qobject_cast<TSearchComboBox*>(box)) {
    recents->HeaderCaption = Translate(QStringLiteral("Recent Searches"));
    recents->ClearActionCaption = Translate(QStringLiteral("Clear Recent Searches"));
    // The clear row empties the recents of the handler on show, whichever was made last.
    recents->OnClearAllItems = [this](TSearchComboBox* sender) {
      if (sender == cbFind && FSearchBar2)
        FSearchBar2->HandleCbFindClearAllItems();
    };
  }
  // Keys may arrive at the box or at its line edit, so both are watched; eventFilter treats them
  // alike.
  box->installEventFilter(this);
  box->lineEdit()->installEventFilter(this);
  UpdateLayout();
}

bool TSearchBar2Frame::SupportFindWithRecents() const { return qobject_cast<TSearchComboBox*>(cbFind) != nullptr; }

void TSearchBar2Frame::SetSupportFindWithRecents(bool Value)
{
  if (Value == SupportFindWithRecents())
    return;
  SetupFindBox(Value ? new TSearchComboBox(PanelFind) : new TDeverirComboBox(PanelFind));
}

QString TSearchBar2Frame::FindText() const { return cbFind->currentText(); }

bool TSearchBar2Frame::Focused() const
{
  const QWidget* focus = QApplication::focusWidget();
  return focus && (focus == cbFind || focus == cbFind->lineEdit() || focus == edReplace);
}

bool TSearchBar2Frame::ShowingReplace() const { return FSearchBar2 && FSearchBar2->ShowingReplace(); }

void TSearchBar2Frame::UpdateSearchBarHandler(TSearchBar2Handler* Value)
{
  if (Value == FSearchBar2)
    return;
  // Stored before the call, so the handler is already the active one while it sets up the shared
  // controls. Null is accepted and leaves the bar without a handler.
  FSearchBar2 = Value;
  if (Value)
    Value->BecomeActiveSearchBarHandler();
}

void TSearchBar2Frame::EnableDisableControls(bool Enable)
{
  // The close button is not in the list, so a handler that calls DisableControls still leaves the
  // user a way to close the bar.
  for (QWidget* control : std::initializer_list<QWidget*>{btFindSetting, cbFind, btFindPrev, btFindNext, ckReplace,
                                                          edReplace, btReplace, btReplaceAll})
    control->setEnabled(Enable);
}

void TSearchBar2Frame::SetMessageText(bool ShowWarning, const QString& Msg)
{
  // Shows one label and hides the other. Msg goes to the message label in both cases; a warning
  // shows whatever text laWarning already has.
  laWarning->setVisible(ShowWarning);
  laMessage->setVisible(!ShowWarning);
  laMessage->setText(Msg);
  UpdateLayout();
}

// The 1 is the height of PanelSeparator. With unscaled sizes this gives 1 + 39 = 40, and 40 + 31 =
// 71 with the replace row.
int TSearchBar2Frame::FindRowHeight() const { return 1 + PanelFind->height(); }

int TSearchBar2Frame::FindAndReplaceHeight() const { return FindRowHeight() + PanelReplace->height(); }

void TSearchBar2Frame::UpdateLayout()
{
  // Rounded down: a bar 1001 wide gives 400.4, so both fields become 400 wide.
  const int width = int(std::floor(0.4 * this->width()));
  cbFind->setFixedWidth(width);
  edReplace->setFixedWidth(width);
  const QFontMetrics metrics(font());
  btReplace->setFixedWidth(metrics.horizontalAdvance(btReplace->text()) + ScaleValue(this, 40));
  btReplaceAll->setFixedWidth(metrics.horizontalAdvance(btReplaceAll->text()) + ScaleValue(this, 40));
}

QPoint TSearchBar2Frame::OptionsMenuPosition(const QRect& buttonOnScreen, const QRect& availableArea, int menuHeight)
{
  // QRect::bottom() is the last row inside the rectangle, hence the + 1 on both sides. With an
  // area bottom() of 1039 and a menu 200 high the limit is 840: a button whose bottom() is 832
  // gives 833 and opens below, one with 842 gives 843 and opens above.
  if (buttonOnScreen.bottom() + 1 > availableArea.bottom() + 1 - menuHeight)
    return {buttonOnScreen.left(), buttonOnScreen.top() - menuHeight};
  return buttonOnScreen.bottomLeft() + QPoint(0, 1);
}

void TSearchBar2Frame::ShowOptionsMenu()
{
  const QRect button(btFindSetting->mapToGlobal(QPoint(0, 0)), btFindSetting->size());
  const QScreen* screen = btFindSetting->screen();
  const QRect available = screen ? screen->availableGeometry() : QRect();
  // The size hint supplies the height because the menu may not have been laid out yet. popup()
  // returns at once, and the choice arrives later through the actions' triggered signals.
  PopupOptions->popup(OptionsMenuPosition(button, available, PopupOptions->sizeHint().height()));
}

void TSearchBar2Frame::ApplyTheme()
{
  for (QWidget* panel : {static_cast<QWidget*>(this), static_cast<QWidget*>(PanelFind),
                         static_cast<QWidget*>(PanelFindClient), static_cast<QWidget*>(PanelReplace)})
    SetPanelColor(panel, ThemeColor(TThemeColor::Window));
  SetPanelColor(PanelSeparator, ThemeColor(TThemeColor::SearchBarSeparator));
  SetTextColor(laWarning, ThemeColor(TThemeColor::SearchNotFoundText));
}

void TSearchBar2Frame::BindImages()
{
  // Remembers the form found, or null without one. UnbindImages uses this field to tell whether
  // there is anything to undo.
  FBaseFormForImageBinding = TImageLoadFunctions::GetParentBaseForm(this);
  if (!FBaseFormForImageBinding)
    return;
  const bool dark = IsDarkTheme();
  LoadImageFromResourceName(this, btFindSetting, QStringLiteral("BTN_SEARCH_SETTING"), false, true);
  LoadImageFromResourceName(this, btFindPrev, DarkResourceName(QStringLiteral("BB2_FIND_PREVIOUS"), dark), false, true);
  LoadImageFromResourceName(this, btFindNext, DarkResourceName(QStringLiteral("BB2_FIND_NEXT"), dark), false, true);
  LoadImageFromImageList(il16x16, this, btClose, dark ? SearchBarCloseImageDark : SearchBarCloseImage, true);
}

void TSearchBar2Frame::UnbindImages()
{
  if (!FBaseFormForImageBinding)
    return;
  for (QWidget* button : {btFindSetting, btFindPrev, btFindNext, btClose})
    UnbindImageFromControl(this, button);
  FBaseFormForImageBinding = nullptr;
}

void TSearchBar2Frame::changeEvent(QEvent* event)
{
  QFrame::changeEvent(event);
  if (event->type() == QEvent::EnabledChange)
    EnableDisableControls(isEnabled());
  // Images are bound through the parent form, so a new parent means looking that form up again.
  if (event->type() == QEvent::ParentChange)
    BindImages();
}

void TSearchBar2Frame::resizeEvent(QResizeEvent* event)
{
  QFrame::resizeEvent(event);
  UpdateLayout();
}

void TSearchBar2Frame::showEvent(QShowEvent* event)
{
  QFrame::showEvent(event);
  emit VisibleChanged(true);
}

void TSearchBar2Frame::hideEvent(QHideEvent* event)
{
  QFrame::hideEvent(event);
  emit VisibleChanged(false);
}

// Reacts to a changed find text. The buttons follow whether there is text at all, and with
// incremental search on, the active handler searches right away.
void TSearchBar2Frame::cbFindChange()
{
  // Enter has searched already; the change it commits is no new search.
  if (!isEnabled() || FEnterDown)
    return;
  const bool hasText = !FindText().isEmpty();
  for (QWidget* control : std::initializer_list<QWidget*>{btFindPrev, btFindNext, btReplace, btReplaceAll})
    control->setEnabled(hasText);
  if (!hasText)
    laWarning->clear();
  if (miIncrementalSearch->isChecked() && FSearchBar2) {
    // A regular expression still being typed ("(ab") is no search yet: it shows as not found
    // instead of reaching the view, which would report it in a box at every pause in typing.
    if (hasText && miRegex->isVisible() && miRegex->isChecked() && !QRegularExpression(FindText()).isValid()) {
      FSearchBar2->UpdateResultState(false);
      return;
    }
    // Marks the search as caused by typing: the focus may stay in the find box, and SearchNext
    // leaves the half-typed text out of the recents.
    FSearchBar2->SetFocusToMainControl = false;
    FSearchBar2->SearchNext();
  }
}

bool TSearchBar2Frame::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() != QEvent::KeyPress)
    return QFrame::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (watched == edReplace) {
    edReplaceKeyDown(key);
    // Returning false lets the field handle the key as well, so ordinary typing still works.
    return false;
  }
  if ((watched == cbFind || watched == cbFind->lineEdit()) && FSearchBar2) {
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter) {
      // The flag must be set before PostPendingChanges, as the change delivered there reaches
      // cbFindChange, which would otherwise search a second time.
      FEnterDown = true;
      FSearchBar2->SearchNext();
      cbFind->PostPendingChanges();
      FEnterDown = false;
      return true;
    }
    // While the list is open, Escape is left to the list, so it closes that and not the whole bar.
    if (key->key() == Qt::Key_Escape && !cbFind->view()->isVisible()) {
      CloseRequested();
      return true;
    }
  }
  return QFrame::eventFilter(watched, event);
}

void TSearchBar2Frame::edReplaceKeyDown(QKeyEvent* key)
{
  if (!FSearchBar2)
    return;
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
    FSearchBar2->Replace(false);
  else if (key->key() == Qt::Key_Escape)
    CloseRequested();
}

void TSearchBar2Frame::CloseRequested()
{
  if (!FSearchBar2)
    return;
  // Escape asks as the close button does: a handler with changes waiting (a replace-all) decides
  // how the bar closes.
  if (FSearchBar2->OnCustomCloseFind)
    FSearchBar2->OnCustomCloseFind();
  else
    FSearchBar2->CloseFind(false);
}

// ---- The handler protocol

TSearchBar2Handler::TSearchBar2Handler(TSearchBar2Frame* SearchBar2Frame)
    : FSearchBar2Frame(SearchBar2Frame), FFrameGuard(SearchBar2Frame)
{
  FSearchBar2Frame->FSearchBar2 = this;
  FSearchBar2Frame->BindImages();
  // Needed again here: the layout pass in the frame's constructor ran before SetupCaptions, when
  // the replace buttons had no text to measure.
  FSearchBar2Frame->UpdateLayout();
  TSearchBar2Handler::InitControls();
}

TSearchBar2Handler::~TSearchBar2Handler()
{
  // The guard turns null when the frame is destroyed first, so the raw pointer is not followed
  // then. The second test leaves the frame alone if another handler has become active.
  if (FFrameGuard && FSearchBar2Frame->FSearchBar2 == this)
    FSearchBar2Frame->FSearchBar2 = nullptr;
}

void TSearchBar2Handler::SetAllowReplace(bool Value)
{
  FAllowReplace = Value;
  FSearchBar2Frame->ckReplace->setVisible(Value);
  FSearchBar2Frame->laMessage->setVisible(Value);
  if (!Value)
    CloseReplace();
}

void TSearchBar2Handler::EnableControls()
{
  FSearchBar2Frame->EnableDisableControls(true);
  // EnableDisableControls turns everything on, so the result state is applied afterwards to switch
  // off the buttons that need text or a match. An empty warning label stands for "found".
  UpdateResultState(FSearchBar2Frame->laWarning->text().isEmpty());
}

void TSearchBar2Handler::InitControls()
{
  TSearchBar2Frame* f = FSearchBar2Frame;
  f->miIncrementalSearch->setChecked(true);
  f->miHighlightAll->setChecked(true);
  f->btFindPrev->setEnabled(false);
  f->btFindNext->setEnabled(false);
  f->laWarning->clear();
  f->PanelReplace->hide();
  f->btReplace->setEnabled(false);
  f->btReplaceAll->setEnabled(false);
}

// Brings the labels and buttons in line with the last result. The arrows need only text, while
// replacing also needs a match. A disabled frame is left untouched.
void TSearchBar2Handler::UpdateResultState(bool Found)
{
  TSearchBar2Frame* f = FSearchBar2Frame;
  if (!f->isEnabled())
    return;
  const bool hasText = !FindText().isEmpty();
  f->btFindNext->setEnabled(f->cbFind->isEnabled() && hasText);
  f->btFindPrev->setEnabled(f->cbFind->isEnabled() && hasText);
  f->laWarning->setVisible(!Found);
  f->laMessage->setVisible(Found);
  f->laWarning->setText(Found ? QString() : Translate(QStringLiteral("Phrase not found")));
  SetTextColor(f->laWarning, ThemeColor(TThemeColor::SearchNotFoundText));
  f->btReplace->setEnabled(Found && hasText);
  f->btReplaceAll->setEnabled(Found && hasText);
}

void TSearchBar2Handler::HandleCbFindClearAllItems()
{
  // The box has already emptied its rows in Select; only the stored list remains to be cleared.
  if (SupportSearchHistory())
    FSearchHistoryList.clear();
}

void TSearchBar2Handler::SearchNext()
{
  DoSearch(true);
  // Read after DoSearch, and false for searches started by typing, so those leave the recents as
  // they are.
  if (SetFocusToMainControl)
    RecordSearchHistory();
}

void TSearchBar2Handler::SearchPrevious()
{
  DoSearch(false);
  if (SetFocusToMainControl)
    RecordSearchHistory();
}

// Moves the text to the front of the recents, ignoring case. With beta, alpha, gamma stored,
// "Alpha" is found at 1 and the list becomes Alpha, beta, gamma; "BETA" is found at 0 and changes
// nothing, so the old spelling stays.
void TSearchBar2Handler::RecordSearchHistory()
{
  const QString text = FindText();
  if (!SupportSearchHistory() || text.isEmpty())
    return;
  const auto sameText = [&](const QString& entry) { return entry.compare(text, Qt::CaseInsensitive) == 0; };
  const int found =
    int(std::find_if(FSearchHistoryList.cbegin(), FSearchHistoryList.cend(), sameText) - FSearchHistoryList.cbegin());
  const int index = found < FSearchHistoryList.size() ? found : -1;
  if (index == 0)
    return;
  TDeverirComboBox* box = FSearchBar2Frame->cbFind;
  // The box may hold marker rows that the history lacks, so its rows are looked up by text and not
  // by history index.
  TDeverirComboBoxItems* items = box->Items();
  const QSignalBlocker blocker(box);
  if (index > 0) {
    items->removeRows(items->IndexOf(text), 1);
    box->SetItemIndex(-1);
    // No size check is needed in this case: one entry goes and one comes, so the count stays the
    // same.
    FSearchHistoryList.removeAt(index);
  } else if (FSearchHistoryList.size() >= MaxSearchHistory) {
    // At the limit of 500 the entry at index 499 is dropped before the new one is added, so the
    // list never grows past 500 here.
    const QString oldest = FSearchHistoryList.at(MaxSearchHistory - 1);
    if (const int item = items->IndexOf(oldest); item >= 0)
      items->removeRows(item, 1);
    FSearchHistoryList.removeAt(MaxSearchHistory - 1);
  }
  items->Insert(0, text);
  box->SetItemIndex(items->IndexOf(text));
  box->setEditText(text);
  FSearchHistoryList.prepend(text);
}

void TSearchBar2Handler::FocusFindBox()
{
  TDeverirComboBox* box = FSearchBar2Frame->cbFind;
  // Visibility is tested relative to the window, so this also works before the window itself is
  // shown. The text is selected in either case, ready to be typed over.
  if (box->isEnabled() && box->isVisibleTo(box->window()))
    box->setFocus();
  box->lineEdit()->selectAll();
}

void TSearchBar2Handler::ShowFind()
{
  TSearchBar2Frame* f = FSearchBar2Frame;
  // isHidden looks at the bar's own state, not its parents', so a bar already asked for is not
  // reset to one row when ShowFind runs again.
  if (f->isHidden()) {
    f->PanelReplace->hide();
    f->setFixedHeight(f->FindRowHeight());
    f->show();
    f->UpdateLayout();
  }
  FocusFindBox();
  UpdateResultState(true);
}

void TSearchBar2Handler::CloseFind(bool)
{
  TSearchBar2Frame* f = FSearchBar2Frame;
  f->PanelReplace->hide();
  // Replace is closed along with the bar, so the next ShowFind starts with the find row alone and
  // an unchecked box.
  f->ckReplace->setChecked(false);
  f->setFixedHeight(f->FindRowHeight());
  f->hide();
}

void TSearchBar2Handler::ShowReplace()
{
  ShowFind();
  TSearchBar2Frame* f = FSearchBar2Frame;
  if (!FAllowReplace || !f->PanelReplace->isHidden())
    return;
  f->PanelReplace->show();
  f->setFixedHeight(f->FindAndReplaceHeight());
  if (f->edReplace->isEnabled())
    f->edReplace->setFocus();
  f->edReplace->selectAll();
  if (!f->ckReplace->isChecked()) {
    // Checking the box runs ShowReplace as its click does, which gives the find box the focus.
    f->ckReplace->setChecked(true);
    // The panel is no longer hidden, so this second call ends after ShowFind and cannot recurse
    // further.
    ShowReplace();
  }
}

void TSearchBar2Handler::CloseReplace()
{
  TSearchBar2Frame* f = FSearchBar2Frame;
  f->PanelReplace->hide();
  f->ckReplace->setChecked(false);
  f->setFixedHeight(f->FindRowHeight());
  FocusFindBox();
}

void TSearchBar2Handler::Apply(bool)
{
  // In replace-all mode the message text is emptied and the warning label takes its place.
  if (FReplaceAllMode)
    FSearchBar2Frame->SetMessageText(true, QString());
}

void TSearchBar2Handler::Cancel(bool)
{
  // Runs first so that an old "Phrase not found" is emptied before the replace-all branch makes
  // the warning label visible.
  UpdateResultState(true);
  if (FReplaceAllMode)
    FSearchBar2Frame->SetMessageText(true, QString());
  else
    FSearchBar2Frame->EnableDisableControls(true);
}
