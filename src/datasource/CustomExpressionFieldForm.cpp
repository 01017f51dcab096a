#include "datasource/CustomExpressionFieldForm.h"

#include "core/Localization.h"
#include "datasource/CustomFieldTree.h"
#include "forms/ImageLoadFunctions.h"
#include "icons/ImageControl.h"
#include "model/CMChartsCustomFields.h"
#include "model/CMObject.h"
#include "theme/ThemePalette.h"
#include "widgets/QueryTextEditor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A preview runs at most once per interval while the author types.
constexpr int PreviewInterval = 200;

// What the editors read and write of the working field, by kind.
struct TBodyValues {
  QString Name;
  QString Body;
  bool SetNull = false;
};

template <class TField>
std::unique_ptr<TField> Bound(TDeverirHandle working)
{
  auto field = std::make_unique<TField>();
  field->setCCHandle(working);
  return field;
}

TBodyValues ReadBody(TCustomFieldKind kind, TDeverirHandle working)
{
  TBodyValues values;
  if (kind == TCustomFieldKind::Concat) {
    const auto bound = Bound<TCMChartsDataSourceCustomConcatField>(working);
    auto& field = *bound;
    const TCMReadAccess access(field);
    values = {field.FieldDisplayName(), field.Body(), field.SetNullIfAllFieldValuesAreNullOrEmpty()};
  } else {
    const auto bound = Bound<TCMChartsDataSourceCustomCalculatedField>(working);
    auto& field = *bound;
    const TCMReadAccess access(field);
    values = {field.FieldDisplayName(), field.Body(), false};
  }
  return values;
}

// Writes the body (and the concatenation's option); the name only when given.
void WriteBody(TCustomFieldKind kind, TDeverirHandle working, const TBodyValues& values, bool withName)
{
  if (kind == TCustomFieldKind::Concat) {
    const auto bound = Bound<TCMChartsDataSourceCustomConcatField>(working);
    auto& field = *bound;
    const TCMReadWriteAccess access(field);
    if (withName)
      field.SetFieldDisplayName(values.Name);
    field.SetBody(values.Body);
    field.SetSetNullIfAllFieldValuesAreNullOrEmpty(values.SetNull);
  } else {
    const auto bound = Bound<TCMChartsDataSourceCustomCalculatedField>(working);
    auto& field = *bound;
    const TCMReadWriteAccess access(field);
    if (withName)
      field.SetFieldDisplayName(values.Name);
    field.SetBody(values.Body);
  }
}

template <class TField>
std::pair<QString, QString> ReadPreviewOf(TDeverirHandle working)
{
  const auto bound = Bound<TField>(working);
    auto& field = *bound;
  const TCMReadAccess access(field);
  return {field.Preview(), field.ErrorForPreview()};
}

std::pair<QString, QString> ReadPreview(TCustomFieldKind kind, TDeverirHandle working)
{
  return kind == TCustomFieldKind::Concat ? ReadPreviewOf<TCMChartsDataSourceCustomConcatField>(working)
                                          : ReadPreviewOf<TCMChartsDataSourceCustomCalculatedField>(working);
}

QString Caption(TCustomFieldKind kind, bool editing)
{
  if (kind == TCustomFieldKind::Concat)
    return editing ? Translate(u"Edit Concatenated Field"_s) : Translate(u"New Concatenated Field"_s);
  return editing ? Translate(u"Edit Calculated Field"_s) : Translate(u"New Calculated Field"_s);
}

} // namespace

TChartsDataSourceCustomExpressionFieldForm::TChartsDataSourceCustomExpressionFieldForm(
  TCustomFieldKind kind, QWidget* owner, const TBodyEditorFactory& bodyEditor,
  std::shared_ptr<TCustomFieldCalls> calls)
    : TBaseForm(owner), FKind(kind), FCalls(calls ? std::move(calls) : std::make_shared<TCustomFieldCalls>())
{
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  FTimer = new QTimer(this);
  FTimer->setObjectName(u"Timer1"_s);
  FTimer->setSingleShot(true);
  FTimer->setInterval(PreviewInterval);
  connect(FTimer, &QTimer::timeout, this, &TChartsDataSourceCustomExpressionFieldForm::UpdatePreview);
  CreateControls(bodyEditor);
  SetLocalization();
  connect(&TThemeNotifier::Instance(), &TThemeNotifier::ThemeChanged, this,
          &TChartsDataSourceCustomExpressionFieldForm::ApplyTheme);
  if (kind == TCustomFieldKind::Concat) {
    resize(GetScaledValue(640), GetScaledValue(520));
    setMinimumSize(GetScaledValue(560), GetScaledValue(440));
  } else {
    resize(GetScaledValue(940), GetScaledValue(800));
    setMinimumSize(GetScaledValue(560), GetScaledValue(600));
  }
}

// The session goes first: it queues the discard of a working field still held.
TChartsDataSourceCustomExpressionFieldForm::~TChartsDataSourceCustomExpressionFieldForm()
{
  FTimer->stop();
  FSession.reset();
}

void TChartsDataSourceCustomExpressionFieldForm::CreateControls(const TBodyEditorFactory& bodyEditor)
{
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* top = new QWidget(this);
  top->setObjectName(u"plTop"_s);
  auto* topLayout = new QHBoxLayout(top);
  topLayout->setContentsMargins(GetScaledValue(16), GetScaledValue(13), GetScaledValue(16), 0);
  auto* nameLabel = new QLabel(top);
  nameLabel->setObjectName(u"laName"_s);
  nameLabel->setMinimumWidth(GetScaledValue(144));
  FName = new QLineEdit(top);
  FName->setObjectName(u"edName"_s);
  nameLabel->setBuddy(FName);
  topLayout->addWidget(nameLabel);
  topLayout->addWidget(FName, 1);
  layout->addWidget(top);

  auto* bodyCaption = new QLabel(this);
  bodyCaption->setObjectName(u"laBody"_s);
  bodyCaption->setContentsMargins(GetScaledValue(16), GetScaledValue(6), 0, GetScaledValue(4));
  layout->addWidget(bodyCaption);
  auto* split = new QSplitter(Qt::Horizontal, this);
  split->setObjectName(u"spRight"_s);
  split->setChildrenCollapsible(false);
  split->setContentsMargins(GetScaledValue(16), 0, GetScaledValue(16), 0);
  auto* body = new QWidget(split);
  body->setObjectName(u"plBodyInner"_s);
  FBody = bodyEditor ? bodyEditor(body) : CreatePlainQueryTextEditor(body);
  FBody->Widget()->setObjectName(u"FEEMemo_Body"_s);
  FFields = new TCustomFieldTree(split);
  FFields->setObjectName(u"plRight"_s);
  FFields->setMinimumWidth(GetScaledValue(160));
  split->addWidget(body);
  split->addWidget(FFields);
  split->setStretchFactor(0, 1);
  split->setSizes({GetScaledValue(400), GetScaledValue(200)});
  layout->addWidget(split, 1);
  connect(FFields, &TCustomFieldTree::InsertIdentifier, this,
          [this](const QString& identifier) { FBody->InsertAtCaret(identifier); });
  connect(FFields, &TCustomFieldTree::SortTypeChanged, this, &TChartsDataSourceCustomExpressionFieldForm::FetchFields);

  if (FKind == TCustomFieldKind::Concat) {
    FSetNull = new QCheckBox(this);
    FSetNull->setObjectName(u"cbSetNullIfAllFieldValuesAreNullOrEmpty"_s);
    FSetNull->setContentsMargins(GetScaledValue(16), GetScaledValue(8), 0, 0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(GetScaledValue(16), GetScaledValue(8), GetScaledValue(16), 0);
    row->addWidget(FSetNull);
    layout->addLayout(row);
    // A change of the option shows its effect at once.
    connect(FSetNull, &QCheckBox::clicked, this, &TChartsDataSourceCustomExpressionFieldForm::UpdatePreview);
  }

  auto* preview = new QWidget(this);
  preview->setObjectName(u"plPreview"_s);
  preview->setFixedHeight(GetScaledValue(106));
  auto* previewLayout = new QGridLayout(preview);
  previewLayout->setContentsMargins(GetScaledValue(16), GetScaledValue(20), GetScaledValue(16), GetScaledValue(8));
  previewLayout->setColumnMinimumWidth(0, GetScaledValue(16));
  previewLayout->setColumnStretch(1, 1);
  FErrorImage = new TImage(preview);
  FErrorImage->setObjectName(u"imError"_s);
  FErrorImage->setFixedSize(GetScaledValue(23), GetScaledValue(25));
  FErrorImage->SetCenter(true);
  TImageLoadFunctions::LoadImageFromResourceName(this, FErrorImage, u"CHARTS_JOIN_DIAGRAM_WARNING"_s, false, true);
  FErrorImage->hide();
  FPreviewCaption = new QLabel(preview);
  FPreviewCaption->setObjectName(u"laPreview"_s);
  FPreviewValue = new QLabel(preview);
  FPreviewValue->setObjectName(u"laPreviewValue"_s);
  FPreviewValue->setWordWrap(true);
  FPreviewValue->setTextInteractionFlags(Qt::TextSelectableByMouse);
  FPreviewValue->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  previewLayout->addWidget(FPreviewCaption, 0, 0, 1, 2);
  previewLayout->addWidget(FErrorImage, 0, 0, Qt::AlignLeft | Qt::AlignTop);
  previewLayout->addWidget(FPreviewValue, 1, 1);
  layout->addWidget(preview);

  const TCustomFieldButtonBar buttonBar = AddCustomFieldButtonBar(this, layout, u"plSeparator2"_s, 41);
  FSeparator = buttonBar.Separator;
  FBottom = buttonBar.Bottom;
  FOK = buttonBar.OK;
  FCancel = buttonBar.Cancel;
  connect(FOK, &QPushButton::clicked, this, &TChartsDataSourceCustomExpressionFieldForm::Commit);
  connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TChartsDataSourceCustomExpressionFieldForm::SetLocalization()
{
  findChild<QLabel*>(u"laName"_s)->setText(Translate(u"Target Field Name"_s) + u':');
  findChild<QLabel*>(u"laBody"_s)->setText(Translate(u"Body"_s));
  FPreviewCaption->setText(Translate(u"Preview"_s));
  FOK->setText(Translate(u"OK"_s));
  FCancel->setText(Translate(u"Cancel"_s));
  if (FSetNull)
    FSetNull->setText(Translate(u"Set null if all field values are null or empty"_s));
}

void TChartsDataSourceCustomExpressionFieldForm::SetEditing(bool enabled)
{
  for (QWidget* control : {static_cast<QWidget*>(FName), FBody->Widget(), static_cast<QWidget*>(FOK),
                           static_cast<QWidget*>(FCancel)})
    control->setEnabled(enabled);
  if (FSetNull)
    FSetNull->setEnabled(enabled);
}

void TChartsDataSourceCustomExpressionFieldForm::PrepareShow(TDeverirHandle workspaceDesignForm,
                                                             TDeverirHandle dataSource, TDeverirHandle field,
                                                             const QString& appendingField,
                                                             const QStringList& dependingFields)
{
  FEditedField = field;
  FFields->SetFormService(workspaceDesignForm);
  FSession = std::make_unique<TCustomFieldSession>(FCalls, workspaceDesignForm, dataSource);
  FPreviewValue->clear();
  SetEditing(false);
  FSession->Open(FormID(), FKind, field, appendingField, dependingFields,
                 [this](TDeverirHandle working) { Load(working); });
}

void TChartsDataSourceCustomExpressionFieldForm::Load(TDeverirHandle working)
{
  SetEditing(true);
  if (working) {
    const TBodyValues values = ReadBody(FKind, working);
    FName->setText(values.Name);
    FBody->SetText(values.Body);
    if (FSetNull)
      FSetNull->setChecked(values.SetNull);
  } else {
    // Without a working field nothing can be previewed or committed.
    FOK->setEnabled(false);
  }
  // Loading wrote the controls; from now on an edit of the body arms the preview.
  FBody->OnTextModified = [this] { BodyModified(); };
  FetchFields();
  UpdatePreview();
  setWindowTitle(Caption(FKind, FEditedField != 0));
  FocusNameEdit();
  emit Loaded();
}

void TChartsDataSourceCustomExpressionFieldForm::FetchFields()
{
  if (!FSession || !FSession->Working())
    return;
  auto fields = std::make_shared<QList<TCustomFieldTreeField>>();
  FSession->Run(
    FormID(),
    [ws = FSession->Workspace(), ds = FSession->DataSource(), sortType = FFields->SortType(),
     fields](TDeverirHandle working) { *fields = ReadCustomFieldTreeFields(ws, ds, working, sortType); },
    [this, fields] {
      FFields->Fill(*fields);
      emit FieldsShown();
    });
}

void TChartsDataSourceCustomExpressionFieldForm::FocusNameEdit()
{
  if (FName->isEnabled()) {
    FName->setFocus();
    FName->selectAll();
  }
}

void TChartsDataSourceCustomExpressionFieldForm::BodyModified()
{
  if (!FTimer->isActive())
    FTimer->start();
}

void TChartsDataSourceCustomExpressionFieldForm::UpdatePreview()
{
  FTimer->stop();
  if (!FSession || !FSession->Working())
    return;
  const TBodyValues values{{}, FBody->Text(), FSetNull && FSetNull->isChecked()};
  auto preview = std::make_shared<TPreview>();
  FSession->Preview(
    FormID(), [kind = FKind, values](TDeverirHandle working) { WriteBody(kind, working, values, false); },
    [kind = FKind, preview](TDeverirHandle working) {
      const auto [value, error] = ReadPreview(kind, working);
      *preview = {value, error};
    },
    [this, preview] { ShowPreview(*preview); });
}

void TChartsDataSourceCustomExpressionFieldForm::ShowPreview(const TPreview& preview)
{
  const bool failed = !preview.Error.isEmpty();
  const QString text = failed ? preview.Error : preview.Value;
  FPreviewCaption->setVisible(!failed);
  FErrorImage->setVisible(failed);
  FPreviewValue->setText(text);
  FPreviewValue->setToolTip(text);
  FErrorImage->setToolTip(text);
  // The text stands beside the icon while it tells an error, under "Preview" otherwise.
  auto* grid = static_cast<QGridLayout*>(FPreviewValue->parentWidget()->layout());
  grid->removeWidget(FPreviewValue);
  grid->addWidget(FPreviewValue, failed ? 0 : 1, 1);
  FPreviewFailed = failed;
  PaintPreviewText();
  emit PreviewShown();
}

void TChartsDataSourceCustomExpressionFieldForm::Commit()
{
  if (!FSession || !FSession->Working())
    return;
  FTimer->stop();
  const TBodyValues values{FName->text(), FBody->Text(), FSetNull && FSetNull->isChecked()};
  SetEditing(false);
  FSession->Commit(
    FormID(), [kind = FKind, values](TDeverirHandle working) { WriteBody(kind, working, values, true); },
    [this](bool taken) {
      SetEditing(true);
      emit CommitAnswered(taken);
      if (taken)
        accept();
    });
}

void TChartsDataSourceCustomExpressionFieldForm::ApplyTheme()
{
  TBaseForm::ApplyTheme();
  SetPanelColor(FBottom, ThemeColor(TThemeColor::Form));
  SetPanelColor(FSeparator, ThemeColor(TThemeColor::Line));
  PaintPreviewText();
}

void TChartsDataSourceCustomExpressionFieldForm::PaintPreviewText()
{
  SetTextColor(FPreviewValue, ThemeColor(FPreviewFailed ? TThemeColor::ControlErrorText : TThemeColor::Text));
}

TChartsDataSourceCustomConcatFieldForm::TChartsDataSourceCustomConcatFieldForm(
  QWidget* owner, const TBodyEditorFactory& bodyEditor, std::shared_ptr<TCustomFieldCalls> calls)
    : TChartsDataSourceCustomExpressionFieldForm(TCustomFieldKind::Concat, owner, bodyEditor, std::move(calls))
{
  setObjectName(u"ChartsDataSourceCustomConcatFieldForm"_s);
}

TChartsDataSourceCustomCalculatedFieldForm::TChartsDataSourceCustomCalculatedFieldForm(
  QWidget* owner, const TBodyEditorFactory& bodyEditor, std::shared_ptr<TCustomFieldCalls> calls)
    : TChartsDataSourceCustomExpressionFieldForm(TCustomFieldKind::Calculated, owner, bodyEditor, std::move(calls))
{
  setObjectName(u"ChartsDataSourceCustomCalculatedFieldForm"_s);
}

void TChartsDataSourceCustomCalculatedFieldForm::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    return;
  }
  TChartsDataSourceCustomExpressionFieldForm::keyPressEvent(event);
}
