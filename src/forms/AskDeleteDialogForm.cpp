/*
 * Asks for confirmation before database objects are deleted, emptied, truncated or purged. The
 * caller sets the operation, the object list and whether a tick is demanded, then calls
 * PrepareShow. That lays the dialog out by hand from tests over the objects, disables the
 * interface and starts a worker, which requests option lists where needed and then has the main
 * thread enable the dialog again. The caller reads the chosen options through IsDropCascade and
 * FKeyChecks, which take a hidden combo box to mean that the option does not apply.
 */
#include "forms/AskDeleteDialogForm.h"

#include "core/DeverirThreadCenter.h"
#include "core/Localization.h"
#include "engine/LibCC.h"
#include "forms/ImageLoadFunctions.h"
#include "forms/MainThreadSteps.h"
#include "forms/WDialogs.h"
#include "icons/ImageControl.h"
#include "model/CMBase.h"
#include "model/DeverirRoutinesLibCC.h"
#include "theme/ThemedButton.h"
#include "theme/ThemedControls.h"

#include <algorithm>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// The kinds whose drop may cascade whatever their service provider.
const std::set<TCMObjectType>& CascadeTypes()
{
  using enum TCMObjectType;
  // Built once, on the first call. Package_PGSQL and Role_PGSQL are left out on purpose, since
  // IsCascadeKind decides those by service provider before it looks here.
  static const std::set<TCMObjectType> types{
    Aggregate_PGSQL,
    Cast_PGSQL,
    Conversion_PGSQL,
    Domain_PGSQL,
    Function_PGSQL,
    Index_PGSQL,
    Language_PGSQL,
    Operator_PGSQL,
    OperatorClass_PGSQL,
    Sequence_PGSQL,
    TableNormal_PGSQL,
    TableForeign_PGSQL,
    TablePartitioned_PGSQL,
    TableRedshiftExternal_PGSQL,
    Trigger_PGSQL,
    TypeBase_PGSQL,
    TypeComposite_PGSQL,
    TypeEnum_PGSQL,
    TypePseudo_PGSQL,
    TypeRange_PGSQL,
    View_PGSQL,
    Schema_DAMENG,
    Table_SNOWFLAKE,
    TableHybrid_SNOWFLAKE,
    TableDynamic_SNOWFLAKE,
    User_ORA,
  };
  return types;
}

// The kind is tested first, so the provider is asked only of roles.
bool IsRedshiftRole(TCMBase* object)
{
  return object->GetObjectType() == TCMObjectType::Role_PGSQL &&
         object->GetServiceProvider() == ServiceProviderRedshift;
}

// The combo box takes the core library's list in place of its own choices, first one chosen.
void ReplaceChoices(TComboBox* combo, const TStringItems& items)
{
  // Each item's number is stored as the combo box's data, which is what IsDropCascade and
  // FKeyChecks read back. An empty list leaves no selection, and both then return their fallback,
  // false and the default.
  combo->clear();
  for (const TStringItem& item : items)
    combo->addItem(item.Text, qlonglong(item.Object));
  combo->setCurrentIndex(items.isEmpty() ? -1 : 0);
}

// Returns null for an object without a schema handle, so callers must test the result.
TCMBase* SchemaOf(TCMBase* object)
{
  const TDeverirHandle schema = object->GetCCSchema();
  return schema ? ObtainCMBase(schema, false) : nullptr;
}

// This is the first column past the control, not the last one inside it as with QRect::right(). A
// control at 16 with width 32 gives 48, so adding a gap to it leaves exactly that gap.
int Right(const QWidget* control) { return control->x() + control->width(); }

int Bottom(const QWidget* control) { return control->y() + control->height(); }

} // namespace

TAskDeleteDialogForm::TAskDeleteDialogForm(QWidget* owner) : TBaseForm(owner)
{
  const auto S = [this](int v) { return GetScaledValue(v); };
  // This title is replaced in PrepareShow, as are the positions and the dialog's size in Layout.
  setWindowTitle(u"AskDeleteDialogForm"_s);
  QFont font(u"Segoe UI"_s);
  font.setPixelSize(S(12));
  setFont(font);
  resize(S(400), S(200));
  imgIcon = new TImage(this);
  imgIcon->setGeometry(S(16), S(8), S(32), S(32));
  laMessage = new TLabel(this);
  laMessage->setObjectName(u"laMessage"_s);
  // Object names become part of the message, so plain text keeps a name with markup characters in
  // it from being rendered as rich text.
  laMessage->setTextFormat(Qt::PlainText);
  laDropCascade = new TLabel(this);
  cbDropCascade = new TComboBox(this);
  cbDropCascade->setObjectName(u"cbDropCascade"_s);
  laFKeyChecks = new TLabel(this);
  cbFKeyChecks = new TComboBox(this);
  cbFKeyChecks->setObjectName(u"cbFKeyChecks"_s);
  ckConfirm = new TCheckBox(this);
  ckConfirm->setObjectName(u"ckConfirm"_s);
  btOK = new TButton(this);
  btOK->setObjectName(u"btOK"_s);
  btCancel = new TButton(this);
  btCancel->setObjectName(u"btCancel"_s);
  btCancel->setText(Translate(u"Cancel"_s));
  // Layout only moves the combo boxes, so the size set here is the one they keep.
  for (TComboBox* combo : {cbDropCascade, cbFKeyChecks})
    combo->resize(S(150), combo->sizeHint().height());
  connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ckConfirm, &QCheckBox::toggled, this, &TAskDeleteDialogForm::UpdateOKButton);
  // Here 0 means no cascade and 1 means cascade. For Redshift roles the list is replaced by the
  // core library's, where 0 means cascade; IsDropCascade handles both.
  cbDropCascade->addItem(Translate(u"Disable"_s), 0);
  cbDropCascade->addItem(Translate(u"Enable"_s), 1);
  cbDropCascade->setCurrentIndex(0);
}

QString TAskDeleteDialogForm::TitleOf(TAskDeleteType type)
{
  switch (type) {
  case adtDeleteObject:
  case adtDeleteObjectBody:
    return Translate(u"Confirm Delete"_s);
  case adtEmptyTable:
    return Translate(u"Confirm Empty"_s);
  case adtTruncateTable:
    return Translate(u"Confirm Truncate"_s);
  default:
    return Translate(u"Warning"_s);
  }
}

QString TAskDeleteDialogForm::OKCaptionOf(TAskDeleteType type)
{
  switch (type) {
  case adtEmptyTable:
    return Translate(u"Empty"_s);
  case adtTruncateTable:
    return Translate(u"Truncate"_s);
  default:
    return Translate(u"Delete"_s);
  }
}

// An empty selection has no message. The purge texts ignore both the count and the name.
QString TAskDeleteDialogForm::MessageOf(TAskDeleteType type, int count, const QString& name)
{
  if (count == 0)
    return {};
  // Translation comes before the value is put in, so translated texts must keep the %1 mark. With
  // count 3 the mark becomes 3 in the plural text; with count 1 and the name orders it becomes
  // orders in the quoted one.
  const auto pick = [&](const QString& several, const QString& one) {
    return count > 1 ? Translate(several).arg(count) : Translate(one).arg(name);
  };
  switch (type) {
  case adtDeleteObject:
    return pick(u"Are you sure you want to delete the %1 selected items?"_s,
                u"Are you sure you want to delete \"%1\"?"_s);
  case adtDeleteObjectBody:
    return pick(u"Are you sure you want to delete the body from %1 selected items?"_s,
                u"Are you sure you want to delete the body from \"%1\"?"_s);
  case adtEmptyTable:
    return pick(u"Are you sure you want to empty the %1 selected tables?"_s,
                u"Are you sure you want to empty \"%1\"?"_s);
  case adtTruncateTable:
    return pick(u"Are you sure you want to truncate the %1 selected tables?"_s,
                u"Are you sure you want to truncate \"%1\"?"_s);
  case adtPurgeDBARecycleBin:
    return Translate(u"Are you sure? This will remove all objects from the recycle bin of every user"_s);
  case adtPurgeRecycleBin:
    return Translate(u"Are you sure? This will remove all objects from the recycle bin"_s);
  case adtPurgeRecycleBinObject:
    return {};
  }
  return {};
}

bool TAskDeleteDialogForm::IsSystemSchemaObject() const
{
  if (FAskDeleteType != adtDeleteObject)
    return false;
  // One object in a system schema is enough, and Layout then hides both options for the whole
  // list.
  return std::any_of(FCMBaseList.begin(), FCMBaseList.end(), [](TCMBase* object) {
    TCMBase* schema = SchemaOf(object);
    if (!schema)
      return false;
    // MySQL and MariaDB names are compared in lower case and Oracle names in upper case, so the
    // spelling in the cache does not matter. PostgreSQL schemas carry their own flag for this.
    switch (object->GetConnType()) {
    case ccMYSQL:
    case ccMARIADB: {
      const QString name = schema->FName_Cache.toLower();
      return name == u"mysql"_s || name == u"information_schema"_s || name == u"performance_schema"_s;
    }
    case ccPGSQL:
      return schema->GetIsSystemItem_Cache();
    case ccORA: {
      const QString name = schema->FName_Cache.toUpper();
      return name == u"SYS"_s || name == u"SYSTEM"_s;
    }
    default:
      return false;
    }
  });
}

bool TAskDeleteDialogForm::IsCascadeKind(TCMObjectType type, int32_t serviceProvider)
{
  // Packages and roles depend on the provider; for the other kinds the argument is ignored and the
  // fixed set decides.
  switch (type) {
  case TCMObjectType::Package_PGSQL:
    return serviceProvider == ServiceProviderKingbaseES || serviceProvider == ServiceProviderIvorySQL ||
           serviceProvider == ServiceProviderHighGo;
  case TCMObjectType::Role_PGSQL:
    return serviceProvider == ServiceProviderRedshift;
  default:
    return CascadeTypes().contains(type);
  }
}

bool TAskDeleteDialogForm::IsCascadeObject() const
{
  return FAskDeleteType == adtDeleteObject && std::any_of(FCMBaseList.begin(), FCMBaseList.end(), [](TCMBase* object) {
           const TCMObjectType type = object->GetObjectType();
           // The service provider is asked only of the kinds it decides for.
           const bool byProvider = type == TCMObjectType::Package_PGSQL || type == TCMObjectType::Role_PGSQL;
           // The 0 is only a filler for kinds whose branch does not read the provider.
           return IsCascadeKind(type, byProvider ? object->GetServiceProvider() : 0);
         });
}

bool TAskDeleteDialogForm::IsRestrictObject() const
{
  // One Redshift role switches the whole dialog: PrepareShow fetches the library's drop choices,
  // and IsDropCascade reads the value the other way round.
  return FAskDeleteType == adtDeleteObject && std::any_of(FCMBaseList.begin(), FCMBaseList.end(), IsRedshiftRole);
}

bool TAskDeleteDialogForm::IsForeignKeyObject() const
{
  // Unlike the cascade option, this one also applies to emptying and truncating.
  if (FAskDeleteType != adtDeleteObject && FAskDeleteType != adtEmptyTable && FAskDeleteType != adtTruncateTable)
    return false;
  return std::any_of(FCMBaseList.begin(), FCMBaseList.end(), [](TCMBase* object) {
    const TCMObjectType type = object->GetObjectType();
    return type == TCMObjectType::Table_MYSQL || type == TCMObjectType::Table_MARIADB;
  });
}

bool TAskDeleteDialogForm::IsDropCascade() const
{
  // isHidden reports what Layout set for the combo box itself, so the answer still holds after the
  // dialog has closed, when isVisible would be false for each control.
  if (cbDropCascade->isHidden() || cbDropCascade->count() == 0)
    return false;
  const int value = cbDropCascade->currentData().toInt();
  // Value 0 gives true when a Redshift role is in the list and false otherwise; value 1 gives the
  // reverse.
  return IsRestrictObject() ? value == 0 : value != 0;
}

TCMForeignKeyChecksType TAskDeleteDialogForm::FKeyChecks() const
{
  // The combo box starts empty and is filled by the worker's list, so no selection counts as the
  // default too.
  if (cbFKeyChecks->isHidden() || cbFKeyChecks->currentIndex() < 0)
    return ForeignKeyChecksTypeDefault;
  return TCMForeignKeyChecksType(cbFKeyChecks->currentData().toInt());
}

void TAskDeleteDialogForm::Layout()
{
  const auto S = [this](int v) { return GetScaledValue(v); };
  imgIcon->setGeometry(S(16), S(8), S(32), S(32));
  TImageLoadFunctions::LoadStockIcon(this, imgIcon, StockIconWarning, false);
  // The name is needed only for a single object; several are counted in the message.
  const QString name = FCMBaseList.size() == 1 ? FCMBaseList.first()->FName_Cache : QString();
  laMessage->setText(MessageOf(FAskDeleteType, int(FCMBaseList.size()), name));
  laMessage->adjustSize();
  laMessage->move(Right(imgIcon) + S(8), S(16));
  // W is the right edge of the widest row so far and Y the top of the next one. The rows below
  // advance both, and the dialog's final size comes from them. A message ending at 32 puts the
  // next row at 40 at scale 1; a combo box 24 high there moves Y on to 72.
  int W = Right(laMessage), Y = Bottom(laMessage) + S(8);

  const bool systemSchema = IsSystemSchemaObject();
  const auto placePair = [&](bool shown, TLabel* label, TComboBox* combo, const QString& caption) {
    label->setVisible(shown);
    combo->setVisible(shown);
    if (!shown)
      return;
    label->setText(caption + u":"_s);
    label->adjustSize();
    label->move(laMessage->x(), Y + S(4));
    combo->move(Right(label) + S(16), Y);
    W = std::max(W, Right(combo));
    Y = Bottom(combo) + S(8);
    // The first option shown takes the initial focus, so the order of the two calls below matters.
    if (!FDefaultActiveControl)
      FDefaultActiveControl = combo;
  };
  placePair(!systemSchema && IsCascadeObject(), laDropCascade, cbDropCascade, Translate(u"Drop with CASCADE"_s));
  placePair(!systemSchema && IsForeignKeyObject(), laFKeyChecks, cbFKeyChecks, Translate(u"Foreign Key Checks"_s));

  ckConfirm->setVisible(FUseSafeConfirm);
  if (FUseSafeConfirm) {
    ckConfirm->setText(Translate(u"I understand that this action is permanent and cannot be undone"_s));
    // The style's own measure of the box, its gap and the caption, so no word of it is cut.
    const QSize hint = ckConfirm->sizeHint();
    ckConfirm->setGeometry(laMessage->x(), Y + S(16), hint.width(), std::max(S(17), hint.height()));
    W = std::max(W, Right(ckConfirm));
    // A box narrower than the widest row is stretched to that row's right edge.
    if (Right(ckConfirm) < W)
      ckConfirm->resize(W - ckConfirm->x(), ckConfirm->height());
    Y = Bottom(ckConfirm) + S(8);
    if (!FDefaultActiveControl)
      FDefaultActiveControl = ckConfirm;
  } else {
    Y += S(8);
  }
  const int clientWidth = W + S(16);
  btOK->setText(OKCaptionOf(FAskDeleteType));
  btOK->resize(S(75), S(25));
  btCancel->resize(S(75), S(25));
  // Centres the two buttons and their gap as one group. At a width of 400 and scale 1, OK starts
  // at (400 - 75 - 75 - 8) / 2 = 121 and Cancel at 204, ending at 279 with 121 left over.
  btOK->move((clientWidth - btOK->width() - btCancel->width() - S(8)) / 2, Y + S(8));
  btCancel->move(Right(btOK) + S(8), btOK->y());
  // When no tick is demanded OK is enabled at once, so the focus goes to Cancel even if an option
  // was picked above.
  if (!FDefaultActiveControl || !FUseSafeConfirm)
    FDefaultActiveControl = btCancel;
  setFixedSize(clientWidth, Bottom(btOK) + S(16));
  // Showing or hiding the tick box does not emit toggled, so the OK button is brought up to date
  // here.
  UpdateOKButton();
}

// isHidden is needed here because Layout runs before the dialog is shown: isVisible would still be
// false then, and OK would start enabled without the tick.
void TAskDeleteDialogForm::UpdateOKButton() { btOK->setEnabled(ckConfirm->isHidden() || ckConfirm->isChecked()); }

void TAskDeleteDialogForm::PrepareShow()
{
  if (FCMBaseList.isEmpty())
    return;
  Layout();
  // While the lists are being fetched the title reads, for example, "Preparing - Confirm Delete".
  FStatusCap = Translate(u"Preparing"_s) + u" - "_s;
  const QString title = TitleOf(FAskDeleteType);
  setWindowTitle(FStatusCap + title);
  DisableUIOwn();
  const uint32_t tmpFormID = FormID();
  // Both tests walk the object list, so they run here on the main thread and the worker receives
  // only their results.
  const bool restrict = IsRestrictObject();
  const bool foreignKey = IsForeignKeyObject();
  DeverirThreadCenter->StartThread([this, tmpFormID, title, restrict, foreignKey] {
    // The completions run on the main thread, and only while the dialog lives.
    if (restrict)
      ObtainMiscListForThread(0, MiscRedshiftRoleDropType_PGSQL, nullptr, false, false, tmpFormID,
                              [this](bool, const TStringItems& items) { ReplaceChoices(cbDropCascade, items); });
    if (foreignKey)
      ObtainMiscListForThread(0, MiscForeignKeyChecksType, nullptr, false, false, tmpFormID,
                              [this](bool, const TStringItems& items) { ReplaceChoices(cbFKeyChecks, items); });
    // This step runs even when no list was requested, since it is what ends the disabled state. It
    // borrows the worker's variables by reference, so it must finish before the worker's function
    // returns.
    SynchronizeStepInMainThread([&] {
      // The user may have closed the dialog meanwhile, so the id is tested before a member is
      // touched.
      if (!IsFormIDAlive(tmpFormID))
        return;
      FStatusCap.clear();
      setWindowTitle(title);
      EnableUIOwn();
      // Comes after EnableUIOwn because Qt gives no focus to a disabled control.
      if (FDefaultActiveControl)
        FDefaultActiveControl->setFocus();
    });
  });
}
