/*
 * Runs the dialog that edits one snippet through a form service, and holds the tables of database
 * types and labels that the snippet list shares. PrepareShowLibCC binds the service and loads on a
 * worker, PrepareCompleted fills the controls on the main thread, and after that the edit handlers
 * write their values into the working copy behind FCMObject. btSaveClick adds the placeholder
 * ranges and passes on to SaveSnippet, whose worker reports back to SaveCompleted. FLoading keeps
 * the filling of the controls from counting as edits, FBusy refuses closing while a worker runs,
 * and FCanClose tells whether unsaved changes would be lost.
 */
#include "editor/SnippetDesignForm.h"

#include "editor/EEMemo.h"
#include "editor/EditorSetup.h"

#include "core/DeverirOptions.h"
#include "core/DeverirTheme.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "forms/CloudUpgradeOffer.h"
#include "forms/LibccBaseForm.h"
#include "forms/WDialogs.h"
#include "icons/ImageCollections.h"
#include "model/CMBase.h"
#include "model/CMObject.h"
#include "model/CMObjectType.h"
#include "model/CMSnippet.h"
#include "model/CONotificationCenter.h"
#include "model/DeverirRoutinesLibCC.h"
#include "theme/ThemePalette.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

using namespace Qt::StringLiterals;

// PrepareShowLibCC registers the handlers by name, as "On" plus the notification's name, so these
// method names have to keep that form.
DEVERIR_NOTIFICATION_TABLE(TSnippetDesignForm, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TSnippetDesignForm, OnDeverirCloudSaveFileQuotaExceeded),
                           DEVERIR_NOTIFICATION_HANDLER(TSnippetDesignForm, OnDeverirCloudSaveFileConflict))

namespace {

// A function-local static is constructed on first use, so the box can be set whatever order the
// program's other statics start in.
TSnippetConflictBox& ConflictBox()
{
  static TSnippetConflictBox box;
  return box;
}

// The designers that are open, for the dirty-object callback, which may come on any thread.
std::mutex& OpenDesignersLock()
{
  static std::mutex lock;
  return lock;
}

QList<TSnippetDesignForm*>& OpenDesigners()
{
  static QList<TSnippetDesignForm*> designers;
  return designers;
}

// Snippets are stored with these keys. SnippetLabelText compares the stored text with this list,
// so a changed key would leave older snippets with a label that is no longer translated.
const QStringList& BuiltInLabelKeys()
{
  static const QStringList keys{u"General"_s, u"Comment"_s, u"Collection Method"_s, u"Flow Control"_s};
  return keys;
}

// Gives a null pixmap while there is no image collection; the label then shows no picture.
QPixmap SnippetPicture(int index)
{
  return ImageCollection32x32 ? ImageCollection32x32->Icon(index, IsDarkTheme()).pixmap(32, 32) : QPixmap();
}

} // namespace

void SetSnippetConflictBox(TSnippetConflictBox box) { ConflictBox() = std::move(box); }

void ShowSnippetConflictBox(QWidget* owner, TDeverirHandle object)
{
  // Calling an empty std::function throws, so the box is tested first.
  if (ConflictBox())
    ConflictBox()(owner, object);
}

const QList<TSnippetDatabaseType>& SnippetDatabaseTypes()
{
  using namespace ImageIndex32x32;
  // Built on the first call, so "General" keeps the translation of that moment. The rows of the
  // combo box and the lookups by text both come from this list and therefore agree. "General" must
  // stay the first entry, because SnippetImageIndex falls back to the front of the list.
  static const QList<TSnippetDatabaseType> types{
    {Translate(u"General"_s), ccUnknown, CodeMYSQL, OV_32_Snippet_General_User, OV_32_Snippet_General},
    {u"MySQL"_s, ccMYSQL, CodeMYSQL, OV_32_Snippet_MySQL_User, OV_32_Snippet_MySQL},
    {u"PostgreSQL"_s, ccPGSQL, CodePGSQL, OV_32_Snippet_PostgreSQL_User, OV_32_Snippet_PostgreSQL},
    {u"SQL Server"_s, ccMSSQL, CodeMSSQL, OV_32_Snippet_SQLServer_User, OV_32_Snippet_SQLServer},
    {u"Oracle"_s, ccORA, CodeORA, OV_32_Snippet_Oracle_User, OV_32_Snippet_Oracle},
    {u"SQLite"_s, ccSQLITE, CodeSQLITE, OV_32_Snippet_SQLite_User, OV_32_Snippet_SQLite},
    {u"MariaDB"_s, ccMARIADB, CodeMARIADB, OV_32_Snippet_MariaDB_User, OV_32_Snippet_MariaDB},
    {u"MongoDB"_s, ccMONGODB, CodeMONGODB, OV_32_Snippet_MongoDB_User, OV_32_Snippet_MongoDB},
    {u"Redis"_s, ccREDIS, CodeREDIS, OV_32_Snippet_Redis_User, OV_32_Snippet_Redis},
    {u"Snowflake"_s, ccSNOWFLAKE, CodeSNOWFLAKE, OV_32_Snippet_Snowflake_User, OV_32_Snippet_Snowflake},
    {u"Dameng"_s, ccDAMENG, CodeDAMENG, OV_32_Snippet_Dameng_User, OV_32_Snippet_Dameng},
  };
  return types;
}

int SnippetImageIndex(TCCConnType connType, bool preset)
{
  const QList<TSnippetDatabaseType>& types = SnippetDatabaseTypes();
  const auto found =
    std::find_if(types.begin(), types.end(), [&](const auto& type) { return type.ConnType == connType; });
  const TSnippetDatabaseType& type = found == types.end() ? types.front() : *found;
  return preset ? type.PresetImage : type.UserImage;
}

QString SnippetLabelText(const QString& stored)
{
  return BuiltInLabelKeys().contains(stored) ? Translate(stored) : stored;
}

QString SnippetLabelKey(const QString& shown)
{
  // Turns a shown text back into its key: the translation of "Comment" is stored as "Comment",
  // whether it was picked or typed, while a label such as "Reports" matches no key and is stored
  // unchanged.
  for (const QString& key : BuiltInLabelKeys())
    if (Translate(key) == shown)
      return key;
  return shown;
}

TSnippetDesignForm::TSnippetDesignForm(QWidget* owner) : TBaseForm(owner)
{
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  {
    // The dialog is listed before it has a form service. DirtyObjectChange finds it by
    // FCSFormHandle, which stays 0 until PrepareShowLibCC runs.
    const std::lock_guard lock(OpenDesignersLock());
    OpenDesigners().append(this);
  }
  BuildControls();
  SetLocalization();
}

TSnippetDesignForm::~TSnippetDesignForm()
{
  // No handler may run on a dialog that is half gone.
  if (CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
  {
    // The dialog leaves the list before its form service is closed below, so a working copy
    // reported during the closing finds no designer to queue for.
    const std::lock_guard lock(OpenDesignersLock());
    OpenDesigners().removeAll(this);
  }
  // The handle is 0 when the dialog was never prepared, and then there is no service to close.
  if (FCSFormHandle && DeverirThreadCenter)
    CloseDeleteFormServiceAsync(FCSFormHandle);
}

void TSnippetDesignForm::BuildControls()
{
  resize(384, 561);
  imgIcon = new QLabel(this);
  imgIcon->setGeometry(8, 8, 32, 32);
  edSnippetName = new QLineEdit(this);
  edSnippetName->setGeometry(46, 13, 330, 23);
  shSeparator = new QFrame(this);
  shSeparator->setGeometry(8, 48, 368, 2);
  shSeparator->setAutoFillBackground(true);
  laDatabaseType = new QLabel(this);
  laDatabaseType->move(8, 62);
  cbDatabaseType = new QComboBox(this);
  cbDatabaseType->setGeometry(152, 59, 224, 23);
  laLabel = new QLabel(this);
  laLabel->move(8, 89);
  cbLabel = new QComboBox(this);
  cbLabel->setEditable(true);
  cbLabel->setGeometry(152, 86, 224, 23);
  laRemarks = new QLabel(this);
  laRemarks->move(8, 116);
  plRemarks = new QFrame(this);
  plRemarks->setGeometry(8, 135, 368, 100);
  laCode = new QLabel(this);
  laCode->move(8, 241);
  plCode = new QFrame(this);
  plCode->setGeometry(8, 260, 368, 236);
  // The memo sits inside a margin of one pixel, so the frame's own background shows around it as a
  // border; ApplyTheme sets its colour.
  for (QFrame* border : {plRemarks, plCode}) {
    border->setAutoFillBackground(true);
    border->setLayout(new QVBoxLayout);
    border->layout()->setContentsMargins(1, 1, 1, 1);
  }
  btAddPlaceholder = new QToolButton(this);
  btAddPlaceholder->setGeometry(8, 502, 24, 22);
  btAddPlaceholder->setText(u"{+}"_s);
  btRemovePlaceholder = new QToolButton(this);
  btRemovePlaceholder->setGeometry(38, 502, 23, 22);
  btRemovePlaceholder->setText(u"{−}"_s);
  for (QToolButton* button : {btAddPlaceholder, btRemovePlaceholder})
    button->setAutoRaise(true);
  btSave = new QPushButton(this);
  btSave->setGeometry(220, 528, 75, 25);
  btCancel = new QPushButton(this);
  btCancel->setGeometry(301, 528, 75, 25);
  // The smallest height is the one at which the code panel would be as low as the remarks panel:
  // 561 + 100 - 236 = 425 pixels.
  setMinimumSize(width(), height() + plRemarks->height() - plCode->height());

  FEEMemo_Remarks = new TEEMemo;
  FEEMemo_Remarks->InitEditor(plRemarks);
  FEEMemo_Code = new TEEMemo;
  FEEMemo_Code->InitEditor(plCode);

  connect(edSnippetName, &QLineEdit::textChanged, this, &TSnippetDesignForm::edSnippetNameChange);
  connect(cbDatabaseType, &QComboBox::currentIndexChanged, this, &TSnippetDesignForm::cbDatabaseTypeChange);
  connect(cbLabel, &QComboBox::currentTextChanged, this, &TSnippetDesignForm::cbLabelChange);
  // Both memos share one handler; the lambdas tell it which memo changed and which property of the
  // snippet takes the text.
  connect(FEEMemo_Remarks, &TEEMemo::TextModified, this,
          [this](int64_t, int64_t length) { MemoTextModified(FEEMemo_Remarks, TCMSnippet::pnComment, length); });
  connect(FEEMemo_Code, &TEEMemo::TextModified, this,
          [this](int64_t, int64_t length) { MemoTextModified(FEEMemo_Code, TCMSnippet::pnText, length); });
  // The two buttons change placeholders in the memo alone. The working copy gets the ranges when
  // btSaveClick reads them back.
  connect(btAddPlaceholder, &QToolButton::clicked, this, [this] {
    FEEMemo_Code->SetPlaceholder(FEEMemo_Code->GetSelectionStart(0), FEEMemo_Code->GetSelectionLength(0));
  });
  connect(btRemovePlaceholder, &QToolButton::clicked, this, [this] {
    FEEMemo_Code->RemovePlaceholder(FEEMemo_Code->GetSelectionStart(0), FEEMemo_Code->GetSelectionLength(0));
  });
  connect(btSave, &QPushButton::clicked, this, &TSnippetDesignForm::btSaveClick);
  connect(btCancel, &QPushButton::clicked, this, &TSnippetDesignForm::reject);
}

void TSnippetDesignForm::SetLocalization()
{
  laDatabaseType->setText(Translate(u"Database Type"_s) + u':');
  laLabel->setText(Translate(u"Label"_s) + u':');
  laRemarks->setText(Translate(u"Remarks"_s) + u':');
  laCode->setText(Translate(u"Code"_s) + u':');
  // The labels were only moved into place, without a size, so they are fitted to the translated
  // text here.
  for (QLabel* label : {laDatabaseType, laLabel, laRemarks, laCode})
    label->adjustSize();
  btAddPlaceholder->setToolTip(Translate(u"Set selected text as placeholder"_s));
  btRemovePlaceholder->setToolTip(Translate(u"Remove placeholder"_s));
  btSave->setText(rsSave);
  btCancel->setText(rsCancel);
}

void TSnippetDesignForm::ApplyTheme()
{
  TBaseForm::ApplyTheme();
  const QColor separator = ThemeQColor(TThemeColor::PanelSeparator);
  const QColor border = ThemeQColor(TThemeColor::MemoPanelBorder);
  const std::pair<QFrame*, QColor> colours[] = {{shSeparator, separator}, {plRemarks, border}, {plCode, border}};
  // Only the Window role is changed, in a copy of each frame's palette; the frames fill their
  // background with it.
  for (const auto& [frame, color] : colours) {
    QPalette framePalette = frame->palette();
    framePalette.setColor(QPalette::Window, color);
    frame->setPalette(framePalette);
  }
}

void TSnippetDesignForm::PrepareShowLibCC(TDeverirHandle objectHandle, TDeverirHandle parentHandle, bool isDuplicate)
{
  FIsDuplicate = isDuplicate;
  // Without a parent, the form service is bound to the snippet's own holder. A new snippet has no
  // holder to ask, so its caller has to pass the parent.
  if (!parentHandle && objectHandle)
    parentHandle = TCCDeverir::getHolder(objectHandle);
  FCMObject = std::make_unique<TCMSnippet>();
  FCSFormHandle = CCDeverir->createFormService(FormTypeSnippetForm);
  CCDeverir->setFormServiceUsingHolder(FCSFormHandle, parentHandle);
  // Set before the working copy is prepared, so that a copy reported during the preparation
  // already reaches DirtyObjectChange.
  CCDeverir->designFormSetDirtyObjectUpdatedCallback(FCSFormHandle, &TSnippetDesignForm::DirtyObjectChange);
  if (!objectHandle)
    CCDeverir->designFormPrepareNewObject(FCSFormHandle, parentHandle, int32_t(TCMObjectType::Snippet));
  else if (isDuplicate)
    CCDeverir->designFormPrepareDuplicateObject(FCSFormHandle, objectHandle);
  else
    CCDeverir->designFormPrepareExistingObject(FCSFormHandle, objectHandle);
  // A duplicate is a snippet of its own: a conflict reported for the original must not close this
  // dialog, and with 0 here no subject matches.
  FEditedObject = isDuplicate ? 0 : objectHandle;
  if (CONotificationCenter)
    for (const QString& name : {u"DeverirCloudSaveFileQuotaExceeded"_s, u"DeverirCloudSaveFileConflict"_s})
      CONotificationCenter->addObserver(this, this, u"On"_s + name, name, 0, nullptr);
  PrepareControls();
  UpdateTitleCaption();
  FStatusCap = PreparingStatusCap();
  RefreshCaption();
  // From here until PrepareCompleted the dialog refuses to close and to save.
  SetBusy(true);
  const uint32_t formID = FormID();
  const TDeverirHandle service = FCSFormHandle;
  DeverirThreadCenter->StartThread([this, formID, service, objectHandle, isDuplicate] {
    CCDeverir->openFormService(service);
    // A duplicate starts from a copy of the original as well.
    if (objectHandle) {
      CCDeverir->designFormFetch(service);
      // The registered wrapper of the snippet is fetched besides the working copy, because
      // PrepareCompleted reads its cached preset flag and connection type.
      if (auto* registered =
            dynamic_cast<TCMSnippet*>(ObtainCMBase(objectHandle, true, TCMBaseClass::Of<TCMSnippet>()))) {
        TCMReadAccess access(*registered);
        registered->fetchProperties();
      }
    }
    DeverirThreadCenter->Synchronize([this, formID, objectHandle, isDuplicate] {
      // The dialog may be gone by the time the worker is done, so the id is checked before any
      // member is touched.
      if (IsFormIDAlive(formID))
        PrepareCompleted(objectHandle, isDuplicate);
    });
  });
  if (const QScreen* monitor = screen())
    move(monitor->geometry().center() - rect().center());
}

void TSnippetDesignForm::PrepareCompleted(TDeverirHandle objectHandle, bool isDuplicate)
{
  // The working copy exists only after the service was opened and fetched, so the wrapper gets its
  // handle here and not in PrepareShowLibCC.
  FCMObject->setCCHandle(CCDeverir->designFormGetDirtyObjectRef(FCSFormHandle));
  // A new snippet starts with the connection type of the place it was opened from. This comes
  // before the controls are loaded, so the combo box, the icon and the code language show it.
  if (!objectHandle && FCMObject->CCHandle()) {
    TCMReadWriteAccess access(*FCMObject);
    FCMObject->SetSnippetConnType(FConnType);
  }
  SetBusy(false);
  LoadSnippetToControls();
  FCanClose = true;
  UpdateTitleCaption();
  FStatusCap.clear();
  RefreshCaption();
  edSnippetName->setFocus();
  // The initial code goes in after loading, which would otherwise overwrite it. It is written into
  // the working copy as well and counted as a change, so closing the dialog asks before the text
  // is dropped.
  if (FInitialCode && FCMObject->CCHandle()) {
    FEEMemo_Code->SetText(FInitialCode->toUtf8());
    {
      TCMReadWriteAccess access(*FCMObject);
      FCMObject->SetText(*FInitialCode);
    }
    ControlChanged();
  }
  // Only an existing snippet can be a read-only preset; the duplicate of a preset stays editable.
  // This step follows RefreshCaption, which rebuilds the title and would remove the "Read Only"
  // suffix.
  if (objectHandle && !isDuplicate)
    if (auto* registered = dynamic_cast<TCMSnippet*>(ObtainCMBase(objectHandle, false));
        registered && registered->FSnippetIsPreset_Cache) {
      SetReadOnlyMode();
      imgIcon->setPixmap(SnippetPicture(SnippetImageIndex(registered->FSnippetConnType_Cache, true)));
      imgIcon->setProperty("imageIndex", SnippetImageIndex(registered->FSnippetConnType_Cache, true));
    }
  emit Prepared();
}

void TSnippetDesignForm::PrepareControls()
{
  imgIcon->setPixmap(SnippetPicture(ImageIndex32x32::OV_32_Snippet_General_User));
  // The image index is kept as a property next to the pixmap, which cannot tell which image it
  // came from; the two are set together wherever the icon changes.
  imgIcon->setProperty("imageIndex", int(ImageIndex32x32::OV_32_Snippet_General_User));
  // Clearing and filling the box would otherwise call cbDatabaseTypeChange for rows the user never
  // chose.
  const QSignalBlocker blocker(cbDatabaseType);
  cbDatabaseType->clear();
  // MongoDB and Redis take neither "General" nor other types when the filter is on. Filtered for
  // ccMYSQL the box offers General, MySQL and MariaDB; for ccMARIADB General and MariaDB; for
  // ccREDIS only Redis. Without the filter all eleven entries are offered.
  const bool exclusive = FConnType == ccMONGODB || FConnType == ccREDIS;
  for (const TSnippetDatabaseType& type : SnippetDatabaseTypes()) {
    bool offered = !FFilterConnType || FConnType == type.ConnType;
    if (type.ConnType == ccUnknown)
      offered = !FFilterConnType || !exclusive;
    else if (type.ConnType == ccMARIADB)
      offered = !FFilterConnType || FConnType == ccMYSQL || FConnType == ccMARIADB;
    if (offered)
      cbDatabaseType->addItem(type.Text);
  }
  // The shared editor options are applied first, so that the settings below have the last word.
  ApplyEditorOptions(FEEMemo_Remarks, ccUnknown);
  FEEMemo_Remarks->SetShowLineNumber(false);
  FEEMemo_Remarks->SetUseFolding(false);
  FEEMemo_Remarks->SetUseBraceHighlight(false);
  FEEMemo_Remarks->SetUseSyntaxHighlight(false);
  FEEMemo_Remarks->SetTabWidth(DeverirOptions.EditorTabStops);
  FEEMemo_Remarks->SetLanguage(CodeNone);
  ApplyEditorOptions(FEEMemo_Code, ccUnknown);
  FEEMemo_Code->SetShowLineNumber(false);
  FEEMemo_Code->SetUseFolding(false);
}

void TSnippetDesignForm::UpdateTitleCaption()
{
  // A duplicate counts as new here without asking the form service, and the handle is tested
  // because the service may not exist yet.
  const bool isNew = FIsDuplicate || (FCSFormHandle && CCDeverir->designFormIsNew(FCSFormHandle));
  FTitleCap = Translate(isNew ? u"New Snippet"_s : u"Edit Snippet"_s);
}

void TSnippetDesignForm::RefreshCaption()
{
  // The title is put together from three parts: an unsaved snippet reads "* Edit Snippet", with
  // the status text between the star and the title while a worker runs.
  FSaveCap = FCanClose ? QString() : u"* "_s;
  setWindowTitle(FSaveCap + FStatusCap + FTitleCap);
}

void TSnippetDesignForm::LoadSnippetToControls()
{
  if (!FCMObject->CCHandle())
    return;
  // Setting the texts fires the same signals as typing. With the flag up, the edit handlers return
  // before they open a read-write access inside the read access held below.
  FLoading = true;
  QList<TCMSnippetRange> placeholders;
  {
    TCMReadAccess access(*FCMObject);
    edSnippetName->setText(FCMObject->Name());
    const TCCConnType connType = FCMObject->SnippetConnType();
    const QList<TSnippetDatabaseType>& types = SnippetDatabaseTypes();
    const auto type =
      std::find_if(types.begin(), types.end(), [&](const auto& candidate) { return candidate.ConnType == connType; });
    {
      const QSignalBlocker blocker(cbDatabaseType);
      // A type missing from the list or left out by the filter gives -1. The box then shows no
      // text, cbDatabaseTypeChange finds no row for it, and the stored type stays as it is.
      cbDatabaseType->setCurrentIndex(type == types.end() ? -1 : cbDatabaseType->findText(type->Text));
    }
    cbLabel->setCurrentText(SnippetLabelText(FCMObject->SnippetLabel()));
    FEEMemo_Remarks->SetText(FCMObject->Comment().toUtf8());
    FEEMemo_Code->SetText(FCMObject->Text().toUtf8());
    placeholders = FCMObject->ReadPlaceholderRanges();
  }
  // The signal was blocked above, so the handler is called by hand for its visible part, the code
  // language and the icon; FLoading keeps it from writing the type back.
  cbDatabaseTypeChange();
  // Placeholders are positions in the code, so they can be set only after the text is in the memo.
  for (const TCMSnippetRange& placeholder : placeholders)
    FEEMemo_Code->SetPlaceholder(placeholder.Location, placeholder.Length);
  FLoading = false;
}

void TSnippetDesignForm::ControlChanged()
{
  if (FLoading)
    return;
  FCanClose = false;
  RefreshCaption();
}

void TSnippetDesignForm::edSnippetNameChange()
{
  // The controls also change before PrepareShowLibCC has made the wrapper, or when no working copy
  // came back; there is nothing to write to then.
  if (FLoading || !FCMObject || !FCMObject->CCHandle())
    return;
  {
    TCMReadWriteAccess access(*FCMObject);
    FCMObject->SetStringProperty(TCMSnippet::pnName, edSnippetName->text());
  }
  ControlChanged();
}

void TSnippetDesignForm::cbDatabaseTypeChange()
{
  const QList<TSnippetDatabaseType>& types = SnippetDatabaseTypes();
  const QString chosen = cbDatabaseType->currentText();
  // The row is looked up by its text, because a filtered box has fewer rows than the list and
  // their indexes do not match.
  const auto type = std::find_if(types.begin(), types.end(), [&](const auto& row) { return row.Text == chosen; });
  if (type != types.end() && FCMObject && FCMObject->CCHandle()) {
    if (!FLoading) {
      TCMReadWriteAccess access(*FCMObject);
      FCMObject->SetSnippetConnType(type->ConnType);
    }
    FEEMemo_Code->SetLanguage(TEECodeLanguage(type->Language));
    imgIcon->setPixmap(SnippetPicture(type->UserImage));
    imgIcon->setProperty("imageIndex", type->UserImage);
  }
  ControlChanged();
}

void TSnippetDesignForm::cbLabelChange()
{
  if (FLoading || !FCMObject || !FCMObject->CCHandle())
    return;
  {
    TCMReadWriteAccess access(*FCMObject);
    // The box shows translated built-in labels, so the shown text is turned back into its stored
    // key first.
    FCMObject->SetSnippetLabel(SnippetLabelKey(cbLabel->currentText()));
  }
  ControlChanged();
}

void TSnippetDesignForm::MemoTextModified(TEEMemo* memo, int32_t property, int64_t length)
{
  if (length < 1 || FLoading || !FCMObject || !FCMObject->CCHandle())
    return;
  QString text;
  // The text is copied into a QString inside the callback; the buffer is not used after it.
  memo->ExecuteWithDirectBuffer([&](const char* buffer) { text = QString::fromUtf8(buffer); });
  {
    TCMReadWriteAccess access(*FCMObject);
    FCMObject->SetStringProperty(property, text);
  }
  ControlChanged();
}

void TSnippetDesignForm::SetReadOnlyMode()
{
  FReadOnly = true;
  for (QWidget* control :
       QList<QWidget*>{edSnippetName, cbDatabaseType, cbLabel, btAddPlaceholder, btRemovePlaceholder})
    control->setEnabled(false);
  FEEMemo_Remarks->SetReadOnly(true);
  FEEMemo_Code->SetReadOnly(true);
  btSave->hide();
  btCancel->setText(rsOK);
  setWindowTitle(windowTitle() + u" ("_s + Translate(u"Read Only"_s) + u')');
}

void TSnippetDesignForm::btSaveClick()
{
  if (FBusy || FReadOnly || !FCMObject || !FCMObject->CCHandle())
    return;
  QList<TCMSnippetRange> ranges;
  // The memo holds the placeholders as they stand after all edits, so the ranges are taken from it
  // just before saving.
  for (const TEEPlaceholder& placeholder : FEEMemo_Code->GetPlaceholders())
    ranges.append({placeholder.StartPos, placeholder.Length});
  {
    TCMReadWriteAccess access(*FCMObject);
    FCMObject->WritePlaceholderRanges(ranges);
  }
  SaveSnippet();
}

void TSnippetDesignForm::SaveSnippet()
{
  // The service is told to save as a new object both for a duplicate and for a snippet it reports
  // as new.
  const bool saveAs = FIsDuplicate || CCDeverir->designFormIsNew(FCSFormHandle);
  // Recorded before the worker starts, because a quota refusal may arrive from another thread
  // while the save runs and is matched with this cloud.
  FSavingToCloud = FCMObject->GetCCCloud();
  FStatusCap = SavingStatusCap();
  RefreshCaption();
  SetBusy(true);
  const uint32_t formID = FormID();
  const TDeverirHandle service = FCSFormHandle;
  DeverirThreadCenter->StartThread([this, formID, service, saveAs] {
    const int32_t result = CCDeverir->designFormSave(service, saveAs);
    DeverirThreadCenter->Synchronize([this, formID, result] {
      if (IsFormIDAlive(formID))
        SaveCompleted(result);
    });
  });
}

void TSnippetDesignForm::SaveCompleted(int32_t result)
{
  FSavingToCloud = 0;
  // Only a successful save makes the dialog closable. After a failure FCanClose keeps its value,
  // so the star returns to the title and closing asks again.
  if (result == CC_DESIGN_FORM_SAVE_OK) {
    FCanClose = true;
    FIsDuplicate = false;
  }
  UpdateTitleCaption();
  FStatusCap.clear();
  RefreshCaption();
  SetBusy(false);
  // A refusal the core library explained has been shown already; any other failure is told here.
  if (result != CC_DESIGN_FORM_SAVE_OK && result != CC_DESIGN_FORM_SAVE_FAILED)
    WShowError(Translate(u"The snippet could not be saved."_s));
  emit SaveFinished(result);
  // Called on QDialog directly, so the closing does not pass through reject and its question.
  if (result == CC_DESIGN_FORM_SAVE_OK)
    QDialog::done(QDialog::Accepted);
}

void TSnippetDesignForm::SetBusy(bool busy)
{
  // A repeated value is ignored, so each DisableUIOwn is answered by one EnableUIOwn.
  if (FBusy == busy)
    return;
  FBusy = busy;
  if (busy)
    DisableUIOwn();
  else
    EnableUIOwn();
}

bool TSnippetDesignForm::FormCloseQuery()
{
  if (FBusy)
    return false;
  if (FCanClose)
    return true;
  switch (WAskSaveChanges(Translate(u"Do you want to save your changes to the snippet?"_s))) {
  case mrYes:
    // The save runs in the background, so the dialog stays open for now; SaveCompleted closes it
    // when the save succeeds and leaves it open when it fails.
    btSaveClick();
    return false;
  case mrNo:
    // Any further query on the way out now answers yes without asking again.
    FCanClose = true;
    return true;
  default:
    return false;
  }
}

void TSnippetDesignForm::closeEvent(QCloseEvent* event)
{
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  TBaseForm::closeEvent(event);
}

void TSnippetDesignForm::reject()
{
  if (FormCloseQuery())
    QDialog::reject();
}

void TSnippetDesignForm::DirtyObjectChange(TDeverirHandle formServiceHandle, TDeverirHandle newDirtyObjectHandle)
{
  // The callback gets no pointer to a dialog, so the designer is found by its form service handle;
  // one that has already been closed is not found and the report is dropped.
  TSnippetDesignForm* designer = nullptr;
  {
    const std::lock_guard lock(OpenDesignersLock());
    for (TSnippetDesignForm* open : OpenDesigners())
      if (open->FCSFormHandle == formServiceHandle)
        designer = open;
  }
  if (!designer || !DeverirThreadCenter)
    return;
  const uint32_t formID = designer->FormID();
  DeverirThreadCenter->Queue([designer, formID, newDirtyObjectHandle] {
    // Runs on the main thread, where the wrapper is used; the id check comes before the pointer is
    // followed.
    if (IsFormIDAlive(formID) && designer->FCMObject)
      designer->FCMObject->setCCHandle(newDirtyObjectHandle);
  });
}

void TSnippetDesignForm::OnDeverirCloudSaveFileQuotaExceeded(void*, const QString&, TDeverirHandle subject,
                                                             void* ccUserInfo, void*)
{
  // Only the refusal of this dialog's own save: other dialogs save to the same cloud.
  if (!subject || subject != FSavingToCloud || !DeverirThreadCenter)
    return;
  // The message is copied before queuing, because the raw pointer may not outlive this call.
  const QString message = ccUserInfo ? QString::fromUtf8(static_cast<const char*>(ccUserInfo)) : QString();
  // The dialog stays as it is whatever the user answers.
  const uint32_t formID = FormID();
  DeverirThreadCenter->Queue([formID, subject, message] {
    if (IsFormIDAlive(formID))
      OfferCloudUpgrade(formID, subject, message);
  });
}

void TSnippetDesignForm::OnDeverirCloudSaveFileConflict(void*, const QString&, TDeverirHandle subject, void*, void*)
{
  if (!subject || subject != FEditedObject || !DeverirThreadCenter)
    return;
  const uint32_t formID = FormID();
  DeverirThreadCenter->Queue([this, formID, subject] {
    if (!IsFormIDAlive(formID))
      return;
    // The fetch takes a worker of its own, to keep the main thread free, and the result is queued
    // back for the box. The form id is checked again there, since the dialog may have closed
    // meanwhile.
    DeverirThreadCenter->StartThread([this, formID, subject] {
      if (TCMBase* wrapper = ObtainCMBase(subject, true)) {
        const TCMReadAccess access(*wrapper);
        wrapper->fetchProperties();
      }
      DeverirThreadCenter->Queue([this, formID, subject] {
        if (IsFormIDAlive(formID))
          ResolveConflict(subject);
      });
    });
  });
}

// Whatever the user chooses in the box (or leaves for later), the snippet's version here is what
// the dialog saved: it closes as saved.
void TSnippetDesignForm::ResolveConflict(TDeverirHandle object)
{
  ShowSnippetConflictBox(this, object);
  // Marked as saved and no longer busy before closing, so that neither state can hold the dialog
  // open.
  FCanClose = true;
  RefreshCaption();
  SetBusy(false);
  QDialog::done(QDialog::Accepted);
}
