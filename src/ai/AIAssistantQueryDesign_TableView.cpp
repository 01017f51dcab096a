/*
 * Runs the page on which an AI fills table data: the user picks referenced fields, destination
 * fields, the records to update or insert, and instructions. Each choice of fields is held twice,
 * as names in the shared user info and as bubbles on the page, and the check, detach and load
 * methods change both together. UpdateCustomQuery packs the choices into a variant map that
 * becomes the query's extra info, and AfterObjectRelatedProperties reads the same keys back into
 * the controls. Edits go through ControlChange, which judges the three warning icons again, and
 * CheckAllowAskAI refuses to ask while one of them shows. SetupControls sets sizes and heights on
 * the page, while LayoutRecordsControls decides which record controls show and where they stand
 * from left to right.
 */
#include "ai/AIAssistantQueryDesign_TableView.h"

#include "AIQueryChoiceLists.h"
#include "ai/AIAssistantComboBox.h"
#include "ai/AIAssistantQueryRecords.h"
#include "ai/AIAssistantQueryWidgets.h"
#include "ai/AIChatAttachmentPanel.h"
#include "core/DeverirThreadCenter.h"
#include "core/KestrUtils.h"
#include "core/Localization.h"
#include "dataeditor/ColumnsPopupEditForm.h"
#include "engine/CCDeverir.h"
#include "engine/CCDeverirConventions.h"
#include "forms/ImageLoadFunctions.h"
#include "forms/WDialogs.h"
#include "model/CONotificationCenter.h"
#include "theme/NotificationBar.h"
#include "theme/ThemePalette.h"

#include "ccrecords.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Lists the handler that the constructor names, as text, when it registers with the notification
// center; the two names have to agree.
DEVERIR_NOTIFICATION_TABLE(TAIAssistantQueryDesignForm_TableView, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TAIAssistantQueryDesignForm_TableView, OnCMOptionsChanged))

namespace {

// A plain child widget lets its parent's background show through, so auto fill has to be on for
// the bound Window colour to be painted.
QWidget* NewFillSection(QWidget* parent)
{
  auto* panel = new QWidget(parent);
  panel->setAutoFillBackground(true);
  BindThemeColor(panel, QPalette::Window, TThemeColor::AIQueryPanel);
  return panel;
}

// The caller decides whether the icon starts visible: the information icon does, while the
// warnings start hidden until UpdateWarnings judges them.
QLabel* NewFillImage(QWidget* parent, int index, bool shown)
{
  auto* image = new QLabel(parent);
  image->setFixedSize(ScaleValue(parent, 16), ScaleValue(parent, 16));
  image->setPixmap(TNotificationBar::CollectionImage(index, parent));
  image->setVisible(shown);
  return image;
}

QToolButton* NewAddButton(QWidget* parent)
{
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setFixedSize(ScaleValue(parent, 23), ScaleValue(parent, 22));
  LoadImageFromResourceName(parent, button, DarkResourceName(u"BB2_ADD"_s, IsDarkTheme()), false, true);
  return button;
}

// Gives an empty list when there is no query handle, so callers can pass the dirty object's handle
// without checking it first.
QStringList FillMiscTexts(TDeverirHandle query, int32_t list)
{
  QStringList texts;
  if (!query)
    return texts;
  STMiscAIQuerySuggestionParams params{};
  TStringItems items;
  CCDeverir->obtainMiscList(query, list, &params, false, false, &items);
  for (const TStringItem& item : items)
    texts.append(item.Text);
  return texts;
}

// A list of texts of the core library, as a variant.
TDeverirHandle TextListVariant(const QStringList& texts)
{
  const TDeverirHandle list = CCDeverir->variantListCreate();
  for (const QString& text : texts)
    CCDeverir->variantListAdd(list, CCDeverir->variantCreateString(text), -1);
  return CCDeverir->variantCreateList(list);
}

// A null list counts as size 0, so the result is empty and the library is not asked for an item.
QStringList TextsOfList(TDeverirHandle list)
{
  QStringList texts;
  for (int64_t index = 0, count = list ? CCDeverir->variantListSize(list) : 0; index < count; ++index)
    texts.append(CCDeverir->variantAsString(CCDeverir->variantListGet(list, index)));
  return texts;
}

} // namespace

// Compares without regard to case and gives the first match, or -1. With the list "id", "Name" the
// name "NAME" gives 1. Callers test for >= 0 before they remove by the index.
qsizetype IndexOfField(const QStringList& list, const QString& name)
{
  for (qsizetype i = 0; i < list.size(); ++i)
    if (list.at(i).compare(name, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

// Members are initialised in the order in which the class declares them, not in the order written
// here, so each panel must be declared before the controls that take it as their parent.
TAIAssistantQueryDesignForm_TableView::TAIAssistantQueryDesignForm_TableView(QWidget* owner)
    : TAIAssistantQueryDesignForm(owner), plTitle(NewFillSection(this)), laTitle(new QLabel(plTitle)),
      plSource(NewFillSection(this)), laSource(new QLabel(plSource)),
      imgSourceInfo(NewFillImage(plSource, int(ImageIndex16x16::OV_Information), true)),
      btSource(new QPushButton(plSource)), plSourceBubble(NewFillSection(plSource)),
      btAddSource(NewAddButton(plSourceBubble)), plRecords(NewFillSection(this)),
      rbUpdateRecords(new QRadioButton(plRecords)), rbInsertRecords(new QRadioButton(plRecords)),
      laRecords(new QLabel(plRecords)),
      imgRecordsWarning(NewFillImage(plRecords, int(ImageIndex16x16::OV_Warning), false)),
      cbRecords(new QComboBox(plRecords)), edCustom(new QLineEdit(plRecords)),
      edInsertRecords(new QLineEdit(plRecords)), btSyncRecords(new QToolButton(plRecords)),
      plClient(NewFillSection(this)), laInstructions(new QLabel(plClient)),
      imgInstructionsWarning(NewFillImage(plClient, int(ImageIndex16x16::OV_Warning), false)),
      plRequest(new QWidget(plClient)), plTarget(NewFillSection(this)), laTarget(new QLabel(plTarget)),
      ImgTargetWarning(NewFillImage(plTarget, int(ImageIndex16x16::OV_Warning), false)),
      btTarget(new QPushButton(plTarget)), plTargetBubble(NewFillSection(plTarget)),
      btAddTarget(NewAddButton(plTargetBubble))
{
  FUseCase = TCMAIAssistantQueryUseCase::AIAssistantQueryUseCaseTableView;
  resize(ScaleValue(this, 600), ScaleValue(this, 400));
  auto* column = new QVBoxLayout(this);
  // The side margins of 16 on each side are what SetupControls subtracts as 32 to get the inner
  // width; change both together.
  column->setContentsMargins(ScaleValue(this, 16), ScaleValue(this, 8), ScaleValue(this, 16), ScaleValue(this, 16));
  column->setSpacing(0);
  column->addWidget(plTitle);
  column->addWidget(plSource);
  column->addWidget(plRecords);
  // The stretch of 1 gives the instructions section the height that the other sections, which
  // SetupControls fixes, leave over.
  column->addWidget(plClient, 1);
  column->addWidget(plTarget);
  QFont titleFont = laTitle->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 15 / 12);
  laTitle->setFont(titleFont);
  // setParent hides a widget even if it was visible before, which is why the reparented controls
  // are shown again explicitly, as is meRequest further down.
  cbConfig->setParent(plTitle);
  btExpandCollapse->setParent(plTitle);
  cbConfig->show();
  btExpandCollapse->show();
  plRequest->setAutoFillBackground(true);
  BindThemeColor(plRequest, QPalette::Window, TThemeColor::AIQueryFrame);
  meRequest->setParent(plRequest);
  meRequest->setFrameShape(QFrame::NoFrame);
  meRequest->setPlaceholderText(Translate(u"You can give instructions to the AI Assistant..."_s));
  auto* frame = new QVBoxLayout(plRequest);
  // The one pixel margin lets the frame colour of plRequest show around the memo, which has no
  // frame of its own; without it the border would vanish.
  frame->setContentsMargins(1, 1, 1, 1);
  frame->addWidget(meRequest);
  meRequest->show();
  // Each item carries its records type as data. RecordsType reads that data and not the position,
  // so items can be inserted or moved without changing their meaning.
  cbRecords->addItem(Translate(u"All records in current page"_s), int(artAll));
  cbRecords->addItem(Translate(u"Current selected records"_s), int(artSelection));
  cbRecords->addItem(Translate(u"Custom Records in Current Page"_s), int(artCustom));
  cbRecords->setCurrentIndex(0);
  plSourceBubble->hide();
  plTargetBubble->hide();
  rbUpdateRecords->setChecked(true);
  btSyncRecords->setAutoRaise(true);
  btSyncRecords->setToolTip(Translate(u"Sync with selected records"_s));
  btSyncRecords->setFixedSize(ScaleValue(this, 23), ScaleValue(this, 22));
  LoadImageFromResourceName(this, btSyncRecords, u"TB_Sync_Record"_s, true, true);
  edCustom->setPlaceholderText(Translate(u"e.g. 1-5, 8, 11-13"_s));
  imgSourceInfo->setToolTip(Translate(u"Data from these fields will be sent to AI as reference"_s));
  imgInstructionsWarning->setToolTip(Translate(u"Instruction is required."_s));
  // The filter lets eventFilter show a warning's tooltip as soon as the pointer enters the icon.
  for (QLabel* image : {imgRecordsWarning, imgInstructionsWarning, ImgTargetWarning})
    image->installEventFilter(this);
  SetCaptions();
  ClearAskTexts();
  // These signals (clicked, activated, textEdited) fire on user input and not on setChecked,
  // setCurrentIndex or setText. Code that sets the controls itself therefore has to call the
  // matching change method by hand, as UpdateSelectedColsRows and AfterObjectRelatedProperties do.
  connect(rbUpdateRecords, &QRadioButton::clicked, this, &TAIAssistantQueryDesignForm_TableView::RecordsModeClick);
  connect(rbInsertRecords, &QRadioButton::clicked, this, &TAIAssistantQueryDesignForm_TableView::RecordsModeClick);
  connect(cbRecords, &QComboBox::activated, this, &TAIAssistantQueryDesignForm_TableView::cbRecordsChange);
  connect(edCustom, &QLineEdit::textEdited, this, &TAIAssistantQueryDesignForm_TableView::edCustomChange);
  connect(edInsertRecords, &QLineEdit::textEdited, this, &TAIAssistantQueryDesignForm_TableView::edInsertRecordsChange);
  connect(btSyncRecords, &QToolButton::clicked, this, &TAIAssistantQueryDesignForm_TableView::btSyncRecordsClick);
  connect(btSource, &QPushButton::clicked, this, [this] { OpenFieldPicker(btSource, false); });
  connect(btAddSource, &QToolButton::clicked, this, [this] { OpenFieldPicker(btAddSource, false); });
  connect(btTarget, &QPushButton::clicked, this, [this] { OpenFieldPicker(btTarget, true); });
  connect(btAddTarget, &QToolButton::clicked, this, [this] { OpenFieldPicker(btAddTarget, true); });
  LayoutRecordsControls(false);
  if (CONotificationCenter)
    CONotificationCenter->addObserver(this, this, u"OnCMOptionsChanged"_s, u"CMOptionsChanged"_s, 0, nullptr);
}

// Stops the notifications before the bubbles go. Deleting a bubble also takes it out of its parent
// panel, so the panel's own destruction doesn't delete it a second time.
TAIAssistantQueryDesignForm_TableView::~TAIAssistantQueryDesignForm_TableView()
{
  if (CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
  ClearFieldBubbles(FTargetButtonList);
  ClearFieldBubbles(FAttachButtonList);
}

void TAIAssistantQueryDesignForm_TableView::SetCaptions()
{
  laTitle->setText(Translate(u"Fill with AI"_s));
  laSource->setText(Translate(u"Referenced Fields"_s) + u':');
  btSource->setText(Translate(u"Choose Referenced Fields"_s));
  laRecords->setText(Translate(u"Number of Records"_s) + u':');
  laInstructions->setText(Translate(u"Instructions"_s) + u':');
  laTarget->setText(Translate(u"Destination Fields"_s) + u':');
  btTarget->setText(Translate(u"Choose Destination Fields"_s));
  rbUpdateRecords->setText(Translate(u"Update records"_s));
  rbInsertRecords->setText(Translate(u"Insert records"_s));
}

// A combo box without a current item counts as all records. That can happen when findData finds no
// item for a type and its -1 is passed on to setCurrentIndex.
TAITableViewRecordsType TAIAssistantQueryDesignForm_TableView::RecordsType() const
{
  return cbRecords->currentIndex() < 0 ? artAll : TAITableViewRecordsType(cbRecords->currentData().toInt());
}

// Gives 0 when there is no user info or no dataset, so callers need no check of their own.
int32_t TAIAssistantQueryDesignForm_TableView::DatasetRowCount() const
{
  return FUserInfo_TableView && FUserInfo_TableView->CMDataset
           ? CCDeverir->obtainNumberOfRows(FUserInfo_TableView->CMDataset)
           : 0;
}

// --- records ------------------------------------------------------------------------------------

QLineEdit* TAIAssistantQueryDesignForm_TableView::JudgedRecordsEdit() const
{
  // isVisibleTo asks whether the edit would show if plRecords did, so the answer also holds while
  // the page itself is hidden. The result is null when the records need no text, as with all
  // records in update mode.
  if (edCustom->isVisibleTo(plRecords))
    return edCustom;
  if (edInsertRecords->isVisibleTo(plRecords))
    return edInsertRecords;
  return nullptr;
}

bool TAIAssistantQueryDesignForm_TableView::ValidateRecords() const
{
  // The insert edit is judged without a row count, while a range typed for an update is judged
  // against the rows the dataset has. With the custom edit hidden, all records are meant and there
  // is no text to check.
  if (rbInsertRecords->isChecked())
    return ValidateRecordsText(edInsertRecords->text(), 0, true);
  if (!edCustom->isVisibleTo(plRecords))
    return true;
  return ValidateRecordsText(edCustom->text(), DatasetRowCount(), false);
}

// At least one destination field is required, and each caption must match a dataset column
// exactly, case included. Without a dataset the column list stays empty, so a chosen field fails
// the test too. With columns "id" and "name", the bubbles "id" and "Name" make the result false.
bool TAIAssistantQueryDesignForm_TableView::ValidateTargetFields() const
{
  if (FTargetButtonList.isEmpty())
    return false;
  QStringList columns;
  if (FUserInfo_TableView && FUserInfo_TableView->CMDataset)
    for (int32_t i = 0, count = CCDeverir->obtainNumberOfColumns(FUserInfo_TableView->CMDataset); i < count; ++i)
      columns.append(CCDeverir->obtainFieldNameAtIndex(FUserInfo_TableView->CMDataset, i));
  return std::all_of(FTargetButtonList.begin(), FTargetButtonList.end(),
                     [&columns](const TAIAssistantChatAttachmentBubble* bubble) {
                       return columns.contains(bubble->Caption(), Qt::CaseSensitive);
                     });
}

// A new action isn't blamed for what the user has not filled in yet: an empty field warns there
// only once its icon carries the "asked" property, whereas an existing action warns at once.
// Record text that is present but invalid warns in both cases. For example, a new page with empty
// instructions shows no icon until the first attempt to ask, and shows it from then on while the
// text stays empty.
void TAIAssistantQueryDesignForm_TableView::UpdateWarnings()
{
  const bool fresh = GetIsNewDesignForm();
  const auto asked = [](const QLabel* image) { return image->property("asked").toBool(); };
  if (const QLineEdit* judged = JudgedRecordsEdit(); !judged || !FUserInfo_TableView)
    imgRecordsWarning->hide();
  else if (!judged->text().isEmpty())
    imgRecordsWarning->setVisible(!ValidateRecords());
  else
    imgRecordsWarning->setVisible(!fresh || asked(imgRecordsWarning));
  imgRecordsWarning->setToolTip(RecordsType() == artCustom && !rbInsertRecords->isChecked()
                                  ? Translate(u"Invalid Range"_s)
                                  : Translate(u"Invalid Value"_s));
  imgInstructionsWarning->setVisible(meRequest->toPlainText().isEmpty() && (!fresh || asked(imgInstructionsWarning)));
  ImgTargetWarning->setVisible((!fresh || asked(ImgTargetWarning)) && !ValidateTargetFields());
  ImgTargetWarning->setToolTip(FTargetButtonList.isEmpty() ? Translate(u"Destination field is required."_s)
                                                           : Translate(u"Invalid Fields"_s));
}

void TAIAssistantQueryDesignForm_TableView::ControlChange()
{
  // Loading sets many controls in a row; judging and marking the page as changed at each step
  // would act on half loaded values.
  if (FLoading)
    return;
  TAIAssistantQueryDesignForm::ControlChange();
  // After a first attempt to ask, a field that now holds something is marked, so that emptying it
  // again brings its warning back even on a new action.
  if (FAskedOnce) {
    if (const QLineEdit* judged = JudgedRecordsEdit(); judged && !judged->text().isEmpty())
      imgRecordsWarning->setProperty("asked", true);
    if (!meRequest->toPlainText().isEmpty())
      imgInstructionsWarning->setProperty("asked", true);
    if (!FTargetButtonList.isEmpty())
      ImgTargetWarning->setProperty("asked", true);
  }
  UpdateWarnings();
}

// Marks each icon as asked first, so that empty fields count even on a new action, and then takes
// the icons as the verdict. Because of this, a new required field needs its own icon in
// UpdateWarnings as well as a test here.
bool TAIAssistantQueryDesignForm_TableView::CheckAllowAskAI()
{
  FAskedOnce = true;
  for (QLabel* image : {imgRecordsWarning, imgInstructionsWarning, ImgTargetWarning})
    image->setProperty("asked", true);
  UpdateWarnings();
  if (imgRecordsWarning->isVisibleTo(plRecords) || imgInstructionsWarning->isVisibleTo(plClient) ||
      ImgTargetWarning->isVisibleTo(plTarget)) {
    WShowWarning(Translate(u"Some required information is missing."_s));
    return false;
  }
  return true;
}

// Shows the controls that fit the chosen mode and places them from left to right; their vertical
// positions are kept, since SetupControls sets those. With focus set, the control the user will
// most likely type in next takes the focus, provided it is visible and enabled.
void TAIAssistantQueryDesignForm_TableView::LayoutRecordsControls(bool focus)
{
  const int g4 = ScaleValue(this, 4), g8 = ScaleValue(this, 8);
  const auto take = [focus](QWidget* control) {
    if (focus && control->isVisibleTo(control->window()) && control->isEnabled())
      control->setFocus();
  };
  if (rbInsertRecords->isChecked()) {
    for (QWidget* hidden :
         {static_cast<QWidget*>(cbRecords), static_cast<QWidget*>(edCustom), static_cast<QWidget*>(btSyncRecords)})
      hidden->hide();
    laRecords->show();
    edInsertRecords->show();
    edInsertRecords->setEnabled(true);
    // right() is the last pixel inside a widget, so the + 1 gives the first free one; the other
    // positions here are worked out in the same way.
    edInsertRecords->move(laRecords->geometry().right() + 1 + 2 * g8, edInsertRecords->y());
    take(edInsertRecords);
  } else {
    const TAITableViewRecordsType type = RecordsType();
    cbRecords->show();
    cbRecords->move(0, cbRecords->y());
    laRecords->hide();
    edInsertRecords->hide();
    // For selected records the edit shows the rows but can't be typed in; for custom records it
    // can, and for all records it is hidden.
    edCustom->setVisible(type != artAll);
    edCustom->setEnabled(type == artCustom);
    edCustom->move(cbRecords->geometry().right() + 1 + g8, edCustom->y());
    btSyncRecords->setVisible(type == artCustom);
    btSyncRecords->move(edCustom->geometry().right() + 1 + g4, btSyncRecords->y());
    take(type == artCustom ? static_cast<QWidget*>(edCustom) : meRequest);
  }
  // Looks for the rightmost control in use, from right to left, and falls back to the combo box.
  // At a scale of 1 the combo box covers 0 to 239 and the edit starts at 248 and ends at 407. With
  // custom records the sync button covers 412 to 434 and the icon lands at 443; with selected
  // records there is no sync button and it lands at 416.
  QWidget* last = cbRecords;
  for (QWidget* control :
       {static_cast<QWidget*>(btSyncRecords), static_cast<QWidget*>(edCustom), static_cast<QWidget*>(edInsertRecords)})
    if (control->isVisibleTo(plRecords)) {
      last = control;
      break;
    }
  imgRecordsWarning->move(last->geometry().right() + 1 + g8, imgRecordsWarning->y());
}

void TAIAssistantQueryDesignForm_TableView::cbRecordsChange()
{
  // The layout comes first, because ControlChange judges whichever edit is visible by then.
  LayoutRecordsControls(true);
  const TAITableViewRecordsType type = rbInsertRecords->isChecked() ? artAll : RecordsType();
  // This runs during loading too, when ControlChange returns at once, so the user info still gets
  // the records just loaded.
  StoreRecordsInUserInfo();
  ControlChange();
  LoadRequestSuggestions();
  // Asks the host for its current selection. The false sets this apart from the sync button, which
  // passes true in the same place.
  if (type == artSelection && FUserInfo_TableView && FUserInfo_TableView->OnUpdateSelectedColsRows)
    FUserInfo_TableView->OnUpdateSelectedColsRows(this, false);
}

// The user info the popover's pages share carries the records of the page that writes it last:
// the page that asks or saves, or is shown again, puts its own back first.
void TAIAssistantQueryDesignForm_TableView::StoreRecordsInUserInfo()
{
  if (!FUserInfo_TableView)
    return;
  const TAITableViewRecordsType type = rbInsertRecords->isChecked() ? artAll : RecordsType();
  FUserInfo_TableView->IsInsert = rbInsertRecords->isChecked();
  // An empty text in update mode stands for all records, and AfterObjectRelatedProperties reads it
  // back that way. Inserting 50 records gives IsInsert true and "50", updating a custom range
  // gives false and for instance "1-5, 8", and updating all gives false and "".
  FUserInfo_TableView->RowsStr = FUserInfo_TableView->IsInsert ? edInsertRecords->text()
                                 : type == artAll              ? QString()
                                                               : edCustom->text();
}

void TAIAssistantQueryDesignForm_TableView::RecordsModeClick()
{
  LayoutRecordsControls(true);
  cbRecordsChange();
}

// Typing does not write to the user info here; the text is copied there by StoreRecordsInUserInfo,
// which UpdateCustomQuery calls before it builds the query.
void TAIAssistantQueryDesignForm_TableView::edCustomChange()
{
  ControlChange();
}

void TAIAssistantQueryDesignForm_TableView::edInsertRecordsChange()
{
  ControlChange();
}

void TAIAssistantQueryDesignForm_TableView::btSyncRecordsClick()
{
  // Syncing copies the host's selection into the range edit and applies just to custom records,
  // the type for which the button shows.
  if (RecordsType() == artCustom && FUserInfo_TableView && FUserInfo_TableView->OnUpdateSelectedColsRows)
    FUserInfo_TableView->OnUpdateSelectedColsRows(this, true);
}

// Takes over the host's selection. For selected records it replaces the referenced fields with the
// selected ones and normally the row text too; for custom records it leaves the fields alone and
// changes the row text on a manual sync alone. For all records nothing changes.
void TAIAssistantQueryDesignForm_TableView::UpdateSelectedColsRows(const QStringList& fieldList, int32_t startRecord,
                                                                   int32_t endRecord, bool isFullRowSelection,
                                                                   const QList<int32_t>& selectedRows, bool manualSync)
{
  // Each bubble added or removed lays the page out again, so painting is held back until the whole
  // set is in place.
  setUpdatesEnabled(false);
  const TAITableViewRecordsType type = RecordsType();
  if (type == artSelection || type == artCustom) {
    if (type == artSelection) {
      // Unticking everything first makes the result exactly the host's fields and keeps
      // RefFieldCheckChanged from listing a name twice.
      RefFieldCheckAllChanged(false);
      for (const QString& name : fieldList)
        RefFieldCheckChanged(name, true);
    }
    if (manualSync || (type == artSelection && !isFullRowSelection)) {
      // An explicit list of rows goes before the start and end. Without one, records 3 to 7 give
      // "3-7", record 4 alone gives "4", and a start or end below 1 means no usable range, so a
      // dataset of 200 rows gives "1-200".
      if (!selectedRows.isEmpty())
        edCustom->setText(RowsToRangeText(selectedRows));
      else if (startRecord < 1 || endRecord < 1)
        edCustom->setText(u"1-"_s + QString::number(DatasetRowCount()));
      else if (startRecord == endRecord)
        edCustom->setText(QString::number(startRecord));
      else
        edCustom->setText(u"%1-%2"_s.arg(startRecord).arg(endRecord));
      // setText does not emit textEdited, so the change has to be reported by hand or the warning
      // would keep judging the old text.
      edCustomChange();
    }
  }
  setUpdatesEnabled(true);
  update();
}

// --- fields -------------------------------------------------------------------------------------

void TAIAssistantQueryDesignForm_TableView::OpenFieldPicker(QWidget* button, bool target)
{
  if (!FUserInfo_TableView)
    return;
  // An earlier chooser is deleted before a new one is made, so there is one at a time and its
  // callbacks can't act for the wrong list of fields.
  delete FFieldPicker.data();
  FFieldPicker = new TColumnsPopupEditForm(this);
  const QStringList& chosen = target ? FUserInfo_TableView->TargetFieldList : FUserInfo_TableView->RefFieldList;
  QList<QPair<QString, bool>> fields;
  for (const QString& name : FUserInfo_TableView->FieldList)
    fields.append({name, IndexOfField(chosen, name) >= 0});
  // The chooser is filled before its callbacks are set, so ticking the fields that are already
  // chosen can't be reported back as new choices.
  FFieldPicker->PrepareShow(fields);
  if (target) {
    FFieldPicker->OnFieldPickerMenuPopup = [this](QMenu* menu) {
      if (!menu->isEmpty())
        menu->addSeparator();
      menu->addAction(Translate(u"Select Same as Referenced Fields"_s), this,
                      &TAIAssistantQueryDesignForm_TableView::SelectSameAsReferencedFields);
    };
    FFieldPicker->OnFieldPickerCheckChanged = [this](const QString& name, bool checked) {
      TargetFieldCheckChanged(name, checked);
    };
    FFieldPicker->OnFieldPickerCheckAllChanged = [this](bool all) { TargetFieldCheckAllChanged(all); };
  } else {
    FFieldPicker->OnFieldPickerCheckChanged = [this](const QString& name, bool checked) {
      RefFieldCheckChanged(name, checked);
    };
    FFieldPicker->OnFieldPickerCheckAllChanged = [this](bool all) { RefFieldCheckAllChanged(all); };
  }
  // Opens at the lower left corner of the button, in screen coordinates, as the popup is not
  // placed relative to the page.
  const QPoint corner = button->mapToGlobal(QPoint(0, button->height()));
  FFieldPicker->Popup(corner.x(), corner.y());
}

// Keeps the name list and the bubbles in step for one field. A checked name is appended without
// looking whether it is listed already, so callers must report real changes or clear the list
// first, as AfterObjectRelatedProperties does.
void TAIAssistantQueryDesignForm_TableView::TargetFieldCheckChanged(const QString& fieldName, bool checked)
{
  if (!FUserInfo_TableView)
    return;
  if (checked)
    FUserInfo_TableView->TargetFieldList.append(fieldName);
  else if (const qsizetype index = IndexOfField(FUserInfo_TableView->TargetFieldList, fieldName); index >= 0)
    FUserInfo_TableView->TargetFieldList.removeAt(index);
  SetFieldBubble(FTargetButtonList, fieldName, checked);
  ControlChange();
}

// The counterpart for referenced fields, under the same rule: the name is appended unchecked, so a
// field must not be reported twice.
void TAIAssistantQueryDesignForm_TableView::RefFieldCheckChanged(const QString& fieldName, bool checked)
{
  if (!FUserInfo_TableView)
    return;
  if (checked)
    FUserInfo_TableView->RefFieldList.append(fieldName);
  else if (const qsizetype index = IndexOfField(FUserInfo_TableView->RefFieldList, fieldName); index >= 0)
    FUserInfo_TableView->RefFieldList.removeAt(index);
  SetFieldBubble(FAttachButtonList, fieldName, checked);
}

// Rebuilds the list in the order of FieldList instead of the order of ticking. Without known
// fields it returns before clearing, so the present choice is kept.
void TAIAssistantQueryDesignForm_TableView::TargetFieldCheckAllChanged(bool allChecked)
{
  if (!FUserInfo_TableView || FUserInfo_TableView->FieldList.isEmpty())
    return;
  FUserInfo_TableView->TargetFieldList.clear();
  for (const QString& name : std::as_const(FUserInfo_TableView->FieldList)) {
    if (allChecked)
      FUserInfo_TableView->TargetFieldList.append(name);
    SetFieldBubble(FTargetButtonList, name, allChecked);
    ControlChange();
  }
}

void TAIAssistantQueryDesignForm_TableView::RefFieldCheckAllChanged(bool allChecked)
{
  if (!FUserInfo_TableView || FUserInfo_TableView->FieldList.isEmpty())
    return;
  FUserInfo_TableView->RefFieldList.clear();
  for (const QString& name : std::as_const(FUserInfo_TableView->FieldList)) {
    if (allChecked)
      FUserInfo_TableView->RefFieldList.append(name);
    SetFieldBubble(FAttachButtonList, name, allChecked);
  }
}

void TAIAssistantQueryDesignForm_TableView::SelectSameAsReferencedFields()
{
  if (!FUserInfo_TableView || !FFieldPicker)
    return;
  FUserInfo_TableView->TargetFieldList.clear();
  ClearFieldBubbles(FTargetButtonList);
  // Works on a copy of the names, so the loop doesn't depend on the shared list while the chooser
  // and the bubbles are being changed.
  const QStringList references = FUserInfo_TableView->RefFieldList;
  for (const QString& name : references) {
    {
      // The chooser's tick is the list's already: its own report would add the field twice.
      const auto report = std::exchange(FFieldPicker->OnFieldPickerCheckChanged, nullptr);
      FFieldPicker->CheckItem(name);
      FFieldPicker->OnFieldPickerCheckChanged = report;
    }
    FUserInfo_TableView->TargetFieldList.append(name);
    SetFieldBubble(FTargetButtonList, name, true);
  }
  ControlChange();
}

void TAIAssistantQueryDesignForm_TableView::SetFieldBubble(QList<TAIAssistantChatAttachmentBubble*>& list,
                                                           const QString& fieldName, bool visible)
{
  // The caption is the key of a bubble, compared exactly, so a list holds at most one bubble for a
  // field and showing it twice does no more than show the same one.
  const auto found = std::find_if(list.begin(), list.end(), [&fieldName](TAIAssistantChatAttachmentBubble* bubble) {
    return bubble->Caption() == fieldName;
  });
  if (found != list.end()) {
    if (visible) {
      (*found)->show();
      return;
    }
    TAIAssistantChatAttachmentBubble* bubble = *found;
    // The bubble leaves the list before SetupControls runs, so the layout no longer counts it. It
    // is freed with deleteLater because this can run inside the bubble's own DetachClicked signal,
    // where deleting it at once would destroy the sender in the middle of its call.
    list.erase(found);
    bubble->hide();
    bubble->deleteLater();
    SetupControls();
    return;
  }
  if (!visible)
    return;
  // The list is recognised by its address, so callers have to pass FTargetButtonList or
  // FAttachButtonList itself; a copy would be taken for the referenced fields.
  QWidget* panel = &list == &FTargetButtonList ? plTargetBubble : plSourceBubble;
  auto* bubble = new TAIAssistantChatAttachmentBubble(panel);
  bubble->hide();
  STAIChatAttachFormInfo info;
  info.BubbleCaption = fieldName;
  info.FormServiceHandle = reinterpret_cast<void*>(uintptr_t(FCSFormHandle));
  bubble->SetAttachFormInfo(info);
  bubble->SetChecked(true);
  // Remembers which list the bubble belongs to, since AttachButtonDetachClick gets the bubble
  // alone.
  bubble->setProperty("targetList", &list == &FTargetButtonList);
  connect(bubble, &TAIAssistantChatAttachmentBubble::DetachClicked, this,
          [this, bubble] { AttachButtonDetachClick(bubble); });
  bubble->SetupControls();
  bubble->show();
  list.append(bubble);
  // The new bubble changes the height of its section and may replace the Choose button, so the
  // page is laid out again.
  SetupControls();
}

// Deletes the bubbles at once, so it must not be called from a signal of one of them;
// SetFieldBubble handles that case.
void TAIAssistantQueryDesignForm_TableView::ClearFieldBubbles(QList<TAIAssistantChatAttachmentBubble*>& list)
{
  qDeleteAll(list);
  list.clear();
}

// Removes the name from the user info and then the bubble, the same pair of steps as unticking the
// field in the chooser.
void TAIAssistantQueryDesignForm_TableView::AttachButtonDetachClick(TAIAssistantChatAttachmentBubble* bubble)
{
  const bool target = bubble->property("targetList").toBool();
  QList<TAIAssistantChatAttachmentBubble*>& list = target ? FTargetButtonList : FAttachButtonList;
  const QString caption = bubble->Caption();
  if (FUserInfo_TableView) {
    QStringList& names = target ? FUserInfo_TableView->TargetFieldList : FUserInfo_TableView->RefFieldList;
    if (const qsizetype index = names.indexOf(caption); index >= 0)
      names.removeAt(index);
  }
  SetFieldBubble(list, caption, false);
  ControlChange();
}

// Gives the names in the order in which the bubbles were added, which is also the order in which
// they go into the query.
QStringList
TAIAssistantQueryDesignForm_TableView::BubbleCaptions(const QList<TAIAssistantChatAttachmentBubble*>& list) const
{
  QStringList captions;
  for (const TAIAssistantChatAttachmentBubble* bubble : list)
    captions.append(bubble->Caption());
  return captions;
}

// --- the action ---------------------------------------------------------------------------------

void TAIAssistantQueryDesignForm_TableView::UpdateCustomQuery()
{
  // Without a query being edited there is nothing to write to. Otherwise the page's state is
  // gathered first and then set on the query in one edit.
  if (!FDirtyQuery)
    return;
  TDeverirHandle request = 0;
  if (FUserInfo_TableView) {
    // The user info is shared with other pages, so the records and both field lists are taken
    // again from this page's own controls before they are read for the map.
    StoreRecordsInUserInfo();
    FUserInfo_TableView->TargetFieldList = BubbleCaptions(FTargetButtonList);
    FUserInfo_TableView->RefFieldList = BubbleCaptions(FAttachButtonList);
    const TDeverirHandle map = CCDeverir->variantMapCreate();
    CCDeverir->variantMapSet(
      map, u"dataset"_s,
      CCDeverir->variantCreateWeakPointer(reinterpret_cast<void*>(uintptr_t(FUserInfo_TableView->CMDataset))));
    // An empty list of fields leaves its key out. The loading code then finds no list under that
    // key and leaves its fields as they are.
    if (!FUserInfo_TableView->TargetFieldList.isEmpty())
      CCDeverir->variantMapSet(map, u"targetfields"_s, TextListVariant(FUserInfo_TableView->TargetFieldList));
    if (!FUserInfo_TableView->RefFieldList.isEmpty())
      CCDeverir->variantMapSet(map, u"sourcefields"_s, TextListVariant(FUserInfo_TableView->RefFieldList));
    CCDeverir->variantMapSet(map, u"records"_s, CCDeverir->variantCreateString(FUserInfo_TableView->RowsStr));
    CCDeverir->variantMapSet(map, u"insert"_s, CCDeverir->variantCreateBool(FUserInfo_TableView->IsInsert));
    request = CCDeverir->variantCreateMap(map);
  }
  EditDirtyQuery([&](TCMAIAssistantQuery& query) {
    query.SetRequest(meRequest->toPlainText());
    query.SetQueryType(TCMAIAssistantQueryType::AIAssistantQueryTypeCustom);
    query.SetUseCases({FUseCase});
    TCMAIAssistantQueryInputTypeSet inputs;
    inputs.Include(int(TCMAIAssistantQueryInputType::AIAssistantQueryInputTypeTableView));
    query.SetInputTypes(inputs);
    // Without user info there is no map to store, and the query keeps the extra info it has.
    if (request)
      query.SetExtraInfo(request);
  });
}

void TAIAssistantQueryDesignForm_TableView::AfterObjectRelatedProperties()
{
  if (!FDirtyQuery)
    return;
  // Restores FLoading on each way out, including the early return below. Until then ControlChange
  // does nothing, so loading doesn't count as an edit.
  const QScopedValueRollback loading(FLoading, true);
  meRequest->setPlainText(FDirtyQuery->Request());
  // The starting count for inserting; it is replaced below when the stored action inserts, and
  // stays ready for a switch to insert mode when it updates.
  edInsertRecords->setText(u"50"_s);
  const TDeverirHandle map = CCDeverir->variantAsMap(FDirtyQuery->ExtraInfo());
  if (!map)
    return;
  const bool insert = CCDeverir->variantMapGetBool(map, u"insert"_s);
  const QString records = CCDeverir->variantMapGetString(map, u"records"_s);
  // Both calls are needed. The two buttons exclude each other, and Qt ignores unchecking the one
  // that is checked, so for an update it is checking rbUpdateRecords that releases
  // rbInsertRecords.
  rbInsertRecords->setChecked(insert);
  rbUpdateRecords->setChecked(!insert);
  const auto select = [this](TAITableViewRecordsType type) {
    cbRecords->setCurrentIndex(cbRecords->findData(int(type)));
  };
  if (insert)
    edInsertRecords->setText(records);
  else if (!GetIsNewDesignForm()) {
    // A stored action keeps its rows as text alone: "2-4" comes back as custom records and an
    // empty text as all records. An action saved with selected records therefore returns as custom
    // ones with the same rows.
    if (!records.isEmpty())
      edCustom->setText(records);
    select(records.isEmpty() ? artAll : artCustom);
  } else if (FUserInfo_TableView && !FUserInfo_TableView->CustomRowsStr.isEmpty()) {
    // The type has to be in the combo box before it can be selected, or findData would give -1 and
    // RecordsType would fall back to all records.
    if (cbRecords->findData(int(artSelection)) < 0)
      cbRecords->insertItem(1, Translate(u"Current selected records"_s), int(artSelection));
    // A new action starts from the host's selection: whole rows become custom records, whose range
    // can be edited, and a selection of cells becomes selected records.
    select(FUserInfo_TableView->IsFullRowSelection ? artCustom : artSelection);
    edCustom->setText(FUserInfo_TableView->CustomRowsStr);
  } else
    select(records.isEmpty() ? artAll : artCustom);
  LayoutRecordsControls(true);
  // Comes after the texts and the type are set, because it copies them into the user info.
  cbRecordsChange();
  if (const TDeverirHandle targets = CCDeverir->variantMapGetList(map, u"targetfields"_s);
      targets && FUserInfo_TableView) {
    // The list is cleared first because TargetFieldCheckChanged appends each name without
    // checking; the names would be listed twice otherwise. The referenced fields below follow the
    // same pattern.
    FUserInfo_TableView->TargetFieldList.clear();
    for (const QString& name : TextsOfList(targets))
      TargetFieldCheckChanged(name, true);
  }
  if (const TDeverirHandle sources = CCDeverir->variantMapGetList(map, u"sourcefields"_s);
      sources && FUserInfo_TableView) {
    FUserInfo_TableView->RefFieldList.clear();
    for (const QString& name : TextsOfList(sources))
      RefFieldCheckChanged(name, true);
  }
}

void TAIAssistantQueryDesignForm_TableView::PresetInputTypes()
{
  if (!FDirtyQuery || !GetIsNewDesignForm())
    return;
  // Writing first gives the new query its extra info map; without a map the read that follows
  // would stop before it reaches the host's selection.
  UpdateCustomQuery();
  AfterObjectRelatedProperties();
}

void TAIAssistantQueryDesignForm_TableView::PrepareControls()
{
  TAIAssistantQueryDesignForm::PrepareControls();
  if (GetIsNewDesignForm()) {
    PresetInputTypes();
    FCanClose = true;
    // Follows PresetInputTypes, whose layout of the record controls moves the focus to one of
    // them.
    SetDefaultFocus();
  }
  UpdateWarnings();
}

void TAIAssistantQueryDesignForm_TableView::UserInfoChanged()
{
  // The cast gives null for user info of another kind, and the methods that depend on it then
  // return early or use empty values.
  FUserInfo_TableView = dynamic_cast<TAIAssistantQueryUserInfo_TableView*>(FUserInfo);
  // Before the page has been prepared, PrepareControls does this work; afterwards new user info
  // has to be taken up here.
  if (FPrepareShowDone) {
    StoreRecordsInUserInfo();
    LoadConfigs();
    PresetInputTypes();
  }
}

// btSource is visible while no referenced field is chosen, so a new action starts there. Once a
// field is chosen, or for a stored action, the focus goes to the instructions.
void TAIAssistantQueryDesignForm_TableView::SetDefaultFocus()
{
  if (GetIsNewDesignForm() && btSource->isVisibleTo(this) && btSource->isEnabled())
    btSource->setFocus();
  else if (meRequest->isEnabled())
    meRequest->setFocus();
}

QString TAIAssistantQueryDesignForm_TableView::ObtainTitle()
{
  return Translate(u"Here are some instructions you can try:"_s);
}

// The suggestions' texts; ObtainOptionsList2 gets their descriptions from the same query.
QStringList TAIAssistantQueryDesignForm_TableView::ObtainOptionsList()
{
  return FillMiscTexts(GetDirtyObjectHandle(), MiscAIAssistantQueryRequestSuggestion);
}

QStringList TAIAssistantQueryDesignForm_TableView::ObtainOptionsList2()
{
  return FillMiscTexts(GetDirtyObjectHandle(), MiscAIAssistantQueryRequestSuggestionDescription);
}

bool TAIAssistantQueryDesignForm_TableView::eventFilter(QObject* watched, QEvent* event)
{
  // The warnings explain themselves as the pointer enters them.
  if (auto* image = qobject_cast<QLabel*>(watched); image && event->type() == QEvent::Enter)
    QToolTip::showText(image->mapToGlobal(QPoint(image->width() / 2, 0)), image->toolTip(), image);
  else if (image && event->type() == QEvent::Leave)
    QToolTip::hideText();
  // The tooltip code does not consume the event, so the base class still sees it.
  return TAIAssistantQueryDesignForm::eventFilter(watched, event);
}

void TAIAssistantQueryDesignForm_TableView::OnCMOptionsChanged(void*, const QString&, TDeverirHandle, void*, void*)
{
  // The work is queued under the form's ID instead of being done inside the notification. The
  // configurations are loaded first, since SetupControls fits the width of cbConfig to them.
  DeverirThreadCenter->QueueForForm(FormID(), [this] {
    LoadConfigs();
    SetupControls();
  });
}

// --- layout -------------------------------------------------------------------------------------

void TAIAssistantQueryDesignForm_TableView::LayoutBubbles(QWidget* panel,
                                                          const QList<TAIAssistantChatAttachmentBubble*>& bubbles,
                                                          QToolButton* add)
{
  // Places the bubbles in rows, with the add button behind the last one. Take a panel 260 wide,
  // three bubbles of 100 by 22 and a scale of 1: the first two stand at 0 and 108, the third would
  // reach 316 and wraps to the next row, and the button follows it at 108. The panel grows from 30
  // to 60. Its width must be set before the call.
  const int g8 = ScaleValue(this, 8), row = ScaleValue(this, 30);
  int x = 0, y = 0, height = row;
  QList<QWidget*> controls(bubbles.begin(), bubbles.end());
  controls.append(add);
  for (QWidget* control : controls) {
    // Lets the bubble settle its own size first, as its width decides whether the row has to wrap.
    if (auto* bubble = qobject_cast<TAIAssistantChatAttachmentBubble*>(control))
      bubble->SetupControls();
    // With x at 0 nothing wraps, so a bubble wider than the panel takes the row it is on and
    // doesn't leave an empty one above it.
    if (x > 0 && panel->width() < x + control->width()) {
      x = 0;
      y += control->height() + g8;
      height += control->height() + g8;
    }
    control->move(x, y + (row - control->height()) / 2);
    x = control->geometry().right() + 1 + g8;
  }
  panel->setFixedHeight(height);
}

// Lays out the whole page by hand, section by section. In each, the labels are sized first, the
// controls are placed from them, and the section's height is fixed from the lowest control, so
// these steps can't change places.
void TAIAssistantQueryDesignForm_TableView::SetupControls()
{
  const int g4 = ScaleValue(this, 4), g8 = ScaleValue(this, 8);
  const int inner = contentsRect().width() - ScaleValue(this, 32);
  // Title.
  laTitle->adjustSize();
  btExpandCollapse->move(inner - btExpandCollapse->width(), 0);
  btExpandCollapse->SetupControls();
  // The combo box gets the width it wants as far as the title and the expand button leave room,
  // but at least 80. With an inner width of 568, a title of 100 and a button of 24, at most 568 -
  // 100 - 8 - 24 = 436 remain.
  const int configWidth =
    std::min(cbConfig->ObtainFitWidth(), inner - laTitle->width() - g8 - btExpandCollapse->width());
  cbConfig->setFixedWidth(std::max(configWidth, ScaleValue(this, 80)));
  cbConfig->SetDropDownWidth(std::max(ScaleValue(this, 300), cbConfig->width()));
  cbConfig->move(btExpandCollapse->x() - cbConfig->width() - g8, 0);
  btExpandCollapse->move(btExpandCollapse->x(), (cbConfig->height() - btExpandCollapse->height()) / 2);
  laTitle->move(0, (cbConfig->height() - laTitle->height()) / 2);
  plTitle->setFixedHeight(std::max(laTitle->geometry().bottom(), cbConfig->geometry().bottom()) + 1 + 2 * g8);
  // Reference fields.
  laSource->adjustSize();
  laSource->move(0, 0);
  imgSourceInfo->move(laSource->geometry().right() + 1 + g8, 0);
  btSource->setFixedWidth(ScaleValue(this, 180));
  btSource->move(0, laSource->geometry().bottom() + 1 + g4);
  // The Choose button and the bubbles take turns: the button shows while no field is chosen. It is
  // placed even when hidden, because the bubble panel takes its top from it.
  btSource->setVisible(FAttachButtonList.isEmpty());
  plSourceBubble->setFixedWidth(inner);
  plSourceBubble->move(0, btSource->y() - ScaleValue(this, 2));
  LayoutBubbles(plSourceBubble, FAttachButtonList, btAddSource);
  plSourceBubble->setVisible(!FAttachButtonList.isEmpty());
  plSource->setFixedHeight(
    (FAttachButtonList.isEmpty() ? btSource->geometry().bottom() : plSourceBubble->geometry().bottom()) + 1 + 2 * g8);
  // Records.
  rbUpdateRecords->adjustSize();
  rbInsertRecords->adjustSize();
  rbUpdateRecords->move(0, 0);
  rbInsertRecords->move(ScaleValue(this, 140), 0);
  laRecords->adjustSize();
  const int recordsTop = rbUpdateRecords->geometry().bottom() + 1 + g4;
  cbRecords->setFixedWidth(ScaleValue(this, 240));
  edCustom->setFixedWidth(ScaleValue(this, 160));
  edInsertRecords->setFixedWidth(ScaleValue(this, 120));
  // Sets the vertical positions and keeps x, which LayoutRecordsControls works out below from the
  // widths fixed just above.
  for (QWidget* control :
       {static_cast<QWidget*>(cbRecords), static_cast<QWidget*>(edCustom), static_cast<QWidget*>(edInsertRecords)})
    control->move(control->x(), recordsTop);
  laRecords->move(0, recordsTop + (cbRecords->height() - laRecords->height()) / 2);
  btSyncRecords->move(btSyncRecords->x(), recordsTop + (cbRecords->height() - btSyncRecords->height()) / 2);
  imgRecordsWarning->move(imgRecordsWarning->x(), recordsTop + (edCustom->height() - imgRecordsWarning->height()) / 2);
  // Called without focus, since a layout also follows resizing work and new bubbles and must not
  // take the focus from where the user is typing.
  LayoutRecordsControls(false);
  plRecords->setFixedHeight(cbRecords->geometry().bottom() + 1 + 2 * g8);
  // Destination fields.
  laTarget->adjustSize();
  laTarget->move(0, 0);
  ImgTargetWarning->move(laTarget->geometry().right() + 1 + g8, 0);
  btTarget->setFixedWidth(ScaleValue(this, 180));
  btTarget->move(0, laTarget->geometry().bottom() + 1 + g4);
  btTarget->setVisible(FTargetButtonList.isEmpty());
  plTargetBubble->setFixedWidth(inner);
  plTargetBubble->move(0, btTarget->y() - ScaleValue(this, 2));
  LayoutBubbles(plTargetBubble, FTargetButtonList, btAddTarget);
  plTargetBubble->setVisible(!FTargetButtonList.isEmpty());
  plTarget->setFixedHeight(
    (FTargetButtonList.isEmpty() ? btTarget->geometry().bottom() : plTargetBubble->geometry().bottom()) + 1);
  // Instruction: the rest.
  laInstructions->adjustSize();
  laInstructions->move(0, 0);
  imgInstructionsWarning->move(laInstructions->geometry().right() + 1 + g8, 0);
  // Applies the heights just fixed for the other sections at once. Without it plClient would still
  // have its old height when the rest is measured for the instructions.
  layout()->activate();
  const int requestTop = laInstructions->geometry().bottom() + 1 + g4;
  // The memo takes what is left below its label; the lower bound of 0 keeps a very low window from
  // giving it a negative height.
  plRequest->setGeometry(0, requestTop, plClient->width(), std::max(0, plClient->height() - requestTop - g8));
  LayoutRequestSuggestions();
}
