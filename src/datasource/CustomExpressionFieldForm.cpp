/*
 * Lets the author write the body of a concatenated or calculated field, with a preview of its
 * value and a side pane of things to insert. One form class serves both kinds, and its kind
 * decides which model class the helpers bind to the working field's handle. Opening loads the
 * controls, then fetches the field tree and completion words and starts a preview; each later body
 * edit arms a timer whose end writes the body and reads the preview back. Reads and writes go
 * through the session as callbacks over copied values, and results return through shared objects.
 * The function pane keeps its own cache of functions, which its list, filter, completion words and
 * stars all read.
 */
#include "datasource/CustomExpressionFieldForm.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "datasource/CustomFieldEditing.h"
#include "datasource/CustomFieldTree.h"
#include "datasource/CustomFunctionPane.h"
#include "forms/ImageLoadFunctions.h"
#include "forms/VTFilterFrame.h"
#include "icons/ImageControl.h"
#include "engine/CCDeverir.h"
#include "model/CMChartsCustomFields.h"
#include "model/CMChartsParameter.h"
#include "model/CMObject.h"
#include "theme/ThemePalette.h"
#include "theme/TreeCellButtons.h"
#include "widgets/ChartsObjectInfoFrame.h"
#include "widgets/QueryTextEditor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A preview runs at most once per interval while the author types.
constexpr int PreviewInterval = 200;

// What the editors read and write of the working field, by kind.
struct TBodyValues {
  QString Name;
  QString Body;
  // Used by the concatenation alone; for a calculated field it is read as false and not written
  // back.
  bool SetNull = false;
};

// Wraps a working field's handle in the model class the caller names. Callers declare their access
// object after the returned pointer, so the access is released before the wrapper it refers to is
// destroyed. Keep that order.
template <class TField>
std::unique_ptr<TField> Bound(TDeverirHandle working)
{
  auto field = std::make_unique<TField>();
  field->setCCHandle(working);
  return field;
}

// Copies the values out while a read access is held, so the caller can use them after the access
// has ended. The kind must match the field behind the handle, since it alone picks the model
// class.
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
    // A calculated field has no null option, so the last value is a fixed false.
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
    // A preview passes false here and leaves the name in the working field as it was; a commit
    // passes true and writes the name box's text.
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

// Returns the preview value first and the error text second. Both strings are fetched into the
// pair before the read access ends.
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

// Builds the controls first and captions them afterwards, because the captions are set on labels
// looked up by object name. The kind also decides the size: the calculated field's window is
// larger, having the function pane beside its body.
TChartsDataSourceCustomExpressionFieldForm::TChartsDataSourceCustomExpressionFieldForm(
  TCustomFieldKind kind, QWidget* owner, const TBodyEditorFactory& bodyEditor, std::shared_ptr<TCustomFieldCalls> calls,
  const TParameterPaneFactory& parameterPane)
    : TCustomFieldEditorForm(owner, std::move(calls)), FKind(kind)
{
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  FTimer = new QTimer(this);
  FTimer->setObjectName(u"Timer1"_s);
  // One shot per arming: the timer stays idle after a preview until the next edit of the body
  // starts it again.
  FTimer->setSingleShot(true);
  FTimer->setInterval(PreviewInterval);
  connect(FTimer, &QTimer::timeout, this, &TChartsDataSourceCustomExpressionFieldForm::UpdatePreview);
  CreateControls(bodyEditor, parameterPane);
  SetLocalization();
  if (kind == TCustomFieldKind::Concat) {
    resize(GetScaledValue(640), GetScaledValue(520));
    setMinimumSize(GetScaledValue(560), GetScaledValue(440));
  } else {
    resize(GetScaledValue(940), GetScaledValue(800));
    setMinimumSize(GetScaledValue(560), GetScaledValue(600));
  }
}

// Stops the timer first, so no preview can start while the members are being torn down.
TChartsDataSourceCustomExpressionFieldForm::~TChartsDataSourceCustomExpressionFieldForm() { FTimer->stop(); }

// Lays out, from top to bottom, the name row, the body beside its side pane, the concatenation's
// option, the preview and the button bar. The body editor has to exist before the side pane is
// made, because the parameter pane's factory is handed a reference to it.
void TChartsDataSourceCustomExpressionFieldForm::CreateControls(const TBodyEditorFactory& bodyEditor,
                                                                const TParameterPaneFactory& parameterPane)
{
  auto* layout = NewColumnLayout(this);

  auto* top = NewNamedPanel(this, u"plTop"_s);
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
  auto* body = NewNamedPanel(split, u"plBodyInner"_s);
  // Without a factory the editor is the plain query text editor. The rest of the form reaches
  // either through the same members, so nothing below depends on which one was made.
  FBody = bodyEditor ? bodyEditor(body) : CreatePlainQueryTextEditor(body);
  FBody->Widget()->setObjectName(u"FEEMemo_Body"_s);
  // The concatenated field without parameters shows its field tree alone.
  QWidget* side =
    FKind == TCustomFieldKind::Calculated || parameterPane ? CreateSidePane(split, parameterPane) : nullptr;
  // With a side pane, CreateSidePane has already set FFields; here the tree is made directly.
  // Either way it exists before the connections below use it.
  if (!side) {
    FFields = new TCustomFieldTree(split);
    FFields->setObjectName(u"plRight"_s);
    FFields->setMinimumWidth(GetScaledValue(160));
  }
  // The splitter is already the parent of both widgets, so their places could follow the order of
  // creation. Adding them explicitly puts the body on the left and the pane on the right, which
  // the stretch factor and the sizes below rely on.
  split->addWidget(body);
  split->addWidget(side ? side : FFields);
  split->setStretchFactor(0, 1);
  // Starting widths in a ratio of two to one; with the stretch factor on index 0, extra width goes
  // to the body.
  split->setSizes({GetScaledValue(400), GetScaledValue(200)});
  layout->addWidget(split, 1);
  connect(FFields, &TCustomFieldTree::InsertIdentifier, this,
          [this](const QString& identifier) { FBody->InsertAtCaret(identifier); });
  // Another order shows the fields anew; the completion's words stay as they are.
  connect(FFields, &TCustomFieldTree::SortTypeChanged, this, [this] { FetchFields(false); });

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

  auto* preview = NewNamedPanel(this, u"plPreview"_s);
  // The fixed height keeps the body from changing size when the preview switches between a value
  // and an error.
  preview->setFixedHeight(GetScaledValue(106));
  auto* previewLayout = new QGridLayout(preview);
  previewLayout->setContentsMargins(GetScaledValue(16), GetScaledValue(20), GetScaledValue(16), GetScaledValue(8));
  previewLayout->setColumnMinimumWidth(0, GetScaledValue(16));
  previewLayout->setColumnStretch(1, 1);
  FErrorImage = MakeErrorImage(preview, u"imError"_s);
  FPreviewCaption = new QLabel(preview);
  FPreviewCaption->setObjectName(u"laPreview"_s);
  FPreviewValue = new QLabel(preview);
  FPreviewValue->setObjectName(u"laPreviewValue"_s);
  FPreviewValue->setWordWrap(true);
  FPreviewValue->setTextInteractionFlags(Qt::TextSelectableByMouse);
  FPreviewValue->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The caption and the error icon share the grid's first cell. ShowPreview makes one visible and
  // hides the other, so they do not overlap.
  previewLayout->addWidget(FPreviewCaption, 0, 0, 1, 2);
  previewLayout->addWidget(FErrorImage, 0, 0, Qt::AlignLeft | Qt::AlignTop);
  previewLayout->addWidget(FPreviewValue, 1, 1);
  layout->addWidget(preview);

  AddButtonBar(layout, u"plSeparator2"_s, 41);
}

// Builds a row of tabs over a stack of pages and returns the panel holding both. It sets FFields
// in every case, FFunctions for a calculated field, and FParameters when a factory is given and
// returns a pane.
QWidget* TChartsDataSourceCustomExpressionFieldForm::CreateSidePane(QWidget* parent,
                                                                   const TParameterPaneFactory& parameterPane)
{
  auto* side = NewNamedPanel(parent, u"plRight"_s);
  side->setMinimumWidth(GetScaledValue(160));
  auto* layout = NewColumnLayout(side);
  auto* tabs = NewNamedPanel(side, u"plRightTop"_s);
  auto* tabLayout = NewRowLayout(tabs);
  tabLayout->addStretch(1);
  FSideStack = new QStackedWidget(side);
  // Captures by reference, so it may be called only inside this method. The click handler it
  // connects outlives the method and therefore captures the page pointer by value.
  const auto addPage = [&](QWidget* page, const QString& tabName, const QString& hint) {
    FSideStack->addWidget(page);
    auto* tab = new QToolButton(tabs);
    tab->setObjectName(tabName);
    tab->setText(Translate(hint));
    tab->setToolTip(tab->text());
    tab->setCheckable(true);
    // Auto-exclusive buttons act as one group because they share a parent, the tab row. A click on
    // the current tab therefore cannot leave all tabs unchecked.
    tab->setAutoExclusive(true);
    tab->setAutoRaise(true);
    tabLayout->addWidget(tab);
    FSideTabs.append({tab, page});
    connect(tab, &QToolButton::clicked, this, [this, page] { ShowSidePage(page); });
  };
  // The calculated field's Functions tab comes first, then the Fields and the Parameters tabs.
  if (FKind == TCustomFieldKind::Calculated) {
    FFunctions = new TCustomFunctionPane(FSideStack, FCalls, FormID());
    connect(FFunctions, &TCustomFunctionPane::InsertFunction, this,
            [this](const QString& fullName, const QList<std::pair<qsizetype, qsizetype>>& placeholders) {
              FBody->InsertWithPlaceholders(fullName, placeholders);
            });
    addPage(FFunctions, u"imInformationFunctions"_s, u"Functions"_s);
  }
  FFields = new TCustomFieldTree(FSideStack);
  FFields->setObjectName(u"plFields"_s);
  addPage(FFields, u"imInformationFields"_s, u"Fields"_s);
  // The factory may be absent or may return null; in both cases there is no Parameters tab. The
  // pane receives the body editor itself, so it can work on the text without going through this
  // form.
  FParameters = parameterPane ? parameterPane(FSideStack, *FBody) : nullptr;
  if (FParameters)
    addPage(FParameters, u"imInformationParameters"_s, u"Parameters"_s);
  tabLayout->addStretch(1);
  layout->addWidget(tabs);
  layout->addWidget(FSideStack, 1);
  // A calculated field starts on its functions and a concatenation on its fields. The call also
  // checks the matching tab, which adding the pages does not do.
  ShowSidePage(FFunctions ? static_cast<QWidget*>(FFunctions) : FFields);
  return side;
}

// Where the field tree stands alone there is no stack, and the tree itself counts as the page
// shown.
QWidget* TChartsDataSourceCustomExpressionFieldForm::SidePage() const
{
  return FSideStack ? FSideStack->currentWidget() : FFields;
}

// Searches the recorded pairs of tab and page. Null comes back for a page without a tab, which
// includes the field tree when it stands alone.
QToolButton* TChartsDataSourceCustomExpressionFieldForm::SideTab(QWidget* page) const
{
  for (const auto& [tab, shown] : FSideTabs)
    if (shown == page)
      return tab;
  return nullptr;
}

// Needs the stack, so it may be called only where CreateSidePane has run. Tab states are set from
// the page, which keeps them right when the page is changed by code rather than by a click.
void TChartsDataSourceCustomExpressionFieldForm::ShowSidePage(QWidget* page)
{
  FSideStack->setCurrentWidget(page);
  for (const auto& [tab, shown] : FSideTabs)
    tab->setChecked(shown == page);
}

// Finds the two labels by the object names given in CreateControls. Renaming either there without
// changing it here would make the lookup return null and the call on it crash.
void TChartsDataSourceCustomExpressionFieldForm::SetLocalization()
{
  findChild<QLabel*>(u"laName"_s)->setText(Translate(u"Target Field Name"_s) + u':');
  findChild<QLabel*>(u"laBody"_s)->setText(Translate(u"Body"_s));
  FPreviewCaption->setText(Translate(u"Preview"_s));
  if (FSetNull)
    FSetNull->setText(Translate(u"Set null if all field values are null or empty"_s));
}

// Switches the controls as a group. Opened calls it with true first and then disables OK again if
// there is no working field, so that order matters.
void TChartsDataSourceCustomExpressionFieldForm::SetEditing(bool enabled)
{
  for (QWidget* control : {static_cast<QWidget*>(FName), FBody->Widget(), static_cast<QWidget*>(FOK),
                           static_cast<QWidget*>(FCancel)})
    control->setEnabled(enabled);
  if (FSetNull)
    FSetNull->setEnabled(enabled);
  // The stack's parent is the side panel, so the tab row is switched together with the pages.
  if (FSideStack)
    FSideStack->parentWidget()->setEnabled(enabled);
}

// Records what is edited and hands the opening over to the base class; the controls are filled
// later, in Opened. The preview is cleared at once so that no earlier text shows until then.
void TChartsDataSourceCustomExpressionFieldForm::PrepareShow(TDeverirHandle workspaceDesignForm,
                                                             TDeverirHandle dataSource, TDeverirHandle field,
                                                             const QString& appendingField,
                                                             const QStringList& dependingFields)
{
  // Kept for the window title: zero gives the "New" caption, any other handle the "Edit" one.
  FEditedField = field;
  FFields->SetFormService(workspaceDesignForm);
  FPreviewValue->clear();
  OpenWorkingField(workspaceDesignForm, dataSource, FKind, field, appendingField, dependingFields);
}

// Fills the controls from the working field, or leaves OK disabled when the handle is zero.
// FetchFields and UpdatePreview are called in both cases, because each returns by itself when no
// working field is held.
void TChartsDataSourceCustomExpressionFieldForm::Opened(TDeverirHandle working)
{
  SetEditing(true);
  if (working) {
    const TBodyValues values = ReadBody(FKind, working);
    FName->setText(values.Name);
    FBody->SetText(values.Body);
    if (FSetNull)
      FSetNull->setChecked(values.SetNull);
    if (FFunctions) {
      // Load fills the pane's function cache, and CompletionWords reads that cache; swapped, the
      // editor would be given the words of the previous load, or none.
      FFunctions->Load(FSession->Workspace(), working);
      FBody->SetCompletionWords(TQueryCompletionList::Functions, FFunctions->CompletionWords());
    }
  } else {
    // Without a working field nothing can be previewed or committed.
    FOK->setEnabled(false);
  }
  // Loading wrote the controls; from now on an edit of the body arms the preview.
  FBody->OnTextModified = [this] { BodyModified(); };
  FetchFields(true);
  UpdatePreview();
  // The title depends on the field passed to PrepareShow, not on the working handle, which is set
  // for a new field too.
  setWindowTitle(Caption(FKind, FEditedField != 0));
  EndLoad();
}

namespace {

// The completion's word type of a value type: texts, numbers or dates and times.
int32_t WordTypeOf(TCMChartsFieldType fieldType)
{
  constexpr int32_t TextWord = 21, NumberWord = 22, DateTimeWord = 23;
  // Both tests are range checks on the enumeration, so they depend on the order of its values. A
  // type added between the bounds joins that group, and one outside both ranges counts as text.
  if (fieldType >= ChartsFieldTypeInt && fieldType <= ChartsFieldTypeFloat)
    return NumberWord;
  if (fieldType >= ChartsFieldTypeDate && fieldType <= ChartsFieldTypeDateTimeWithTimeZone)
    return DateTimeWord;
  return TextWord;
}

// One completion word per field: its name, inserting its identifier, under its node's name.
QList<TQueryCompletionWord> FieldCompletionWords(const QList<TCustomFieldTreeField>& fields)
{
  QList<TQueryCompletionWord> words;
  for (const TCustomFieldTreeField& field : fields)
    words.append({WordTypeOf(TCMChartsFieldType(field.FieldType)), field.Name, field.Identifier, {}, field.TableName, {}, {}});
  return words;
}

// One completion word per parameter of the workspace an expression may read: its name, inserting
// its identifier. Worker thread.
QList<TQueryCompletionWord> ParameterCompletionWords(TDeverirHandle workspace)
{
  // When the core library returns no list, the result is empty and the completion simply offers no
  // parameters.
  QList<TQueryCompletionWord> words;
  const auto parameters = CCDeverir->chartsWorkspaceFormObtainParameters(workspace, false, true);
  if (!parameters)
    return words;
  for (const TDeverirHandle handle : *parameters) {
    TCMChartsParameter parameter;
    parameter.setCCHandle(handle);
    QString name;
    TCMChartsFieldType dataType = ChartsFieldTypeDefault;
    {
      // The inner block ends the read access before the identifier is requested from the core
      // library; name and type are copied out for use after it.
      const TCMReadAccess access(parameter);
      name = parameter.GetName();
      dataType = parameter.DataType();
    }
    words.append({WordTypeOf(dataType), name,
                  CCDeverir->chartsWorkspaceFormObtainParameterIdentifier(workspace, name), {}, {}, {}, {}});
  }
  return words;
}

} // namespace

// Reads the fields in the tree's present sort order and fills the tree with them. With completion
// set it also reads the parameters and replaces the editor's word list; a mere change of order
// passes false and skips that work.
void TChartsDataSourceCustomExpressionFieldForm::FetchFields(bool completion)
{
  if (!HoldsWorkingField())
    return;
  // The work fills these lists and the closing callback reads them. Shared ownership keeps them
  // alive until both callbacks are gone, however long after this method returns.
  auto fields = std::make_shared<QList<TCustomFieldTreeField>>();
  auto parameters = std::make_shared<QList<TQueryCompletionWord>>();
  FSession->Run(
    FormID(),
    [ws = FSession->Workspace(), ds = FSession->DataSource(), sortType = FFields->SortType(), fields, parameters,
     completion](TDeverirHandle working) {
      *fields = ReadCustomFieldTreeFields(ws, ds, working, sortType);
      if (completion)
        *parameters = ParameterCompletionWords(ws);
    },
    [this, fields, parameters, completion] {
      FFields->Fill(*fields);
      // The parameters' words come first, then the fields'.
      if (completion)
        FBody->SetCompletionWords(TQueryCompletionList::FieldsAndParameters,
                                  *parameters + FieldCompletionWords(*fields));
      emit FieldsShown();
    });
}

// Starts the timer only when it is idle, so steady typing cannot keep postponing the preview. With
// edits at 0, 50 and 150 ms the preview runs at about 200 ms and takes the text of that moment; an
// edit at 210 ms arms the next one for about 410 ms.
void TChartsDataSourceCustomExpressionFieldForm::BodyModified()
{
  if (!FTimer->isActive())
    FTimer->start();
}

// Writes the current body into the working field, then reads the value and the error and shows
// them. It is reached from the timer, from a click on the null option and from Opened.
void TChartsDataSourceCustomExpressionFieldForm::UpdatePreview()
{
  // A direct call may come while the timer is still running. Stopping it avoids a second preview
  // of the same text.
  FTimer->stop();
  if (!HoldsWorkingField())
    return;
  // The name stays empty because WriteBody is told below not to write it. The option is false
  // where the check box does not exist.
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

// Any error text marks the preview as failed, and the error then replaces the value. An empty
// error with an empty value is a success that shows a blank line under the caption.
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
  // The grid is the layout CreateControls gave this panel, which is what makes the cast valid. The
  // label leaves its old cell before it is placed again: row 0 beside the icon for an error, row 1
  // under the caption for a value.
  grid->removeWidget(FPreviewValue);
  grid->addWidget(FPreviewValue, failed ? 0 : 1, 1);
  // Set before painting, since PaintPreviewText picks the colour from it; ApplyTheme later relies
  // on the stored state too.
  FPreviewFailed = failed;
  PaintPreviewText();
  emit PreviewShown();
}

// Copies the name, body and option from the controls and passes one write to the base class.
// Without a working field it does nothing.
void TChartsDataSourceCustomExpressionFieldForm::Commit()
{
  if (!HoldsWorkingField())
    return;
  // A timer left running could start a preview, and with it another write of the body, after the
  // commit has been handed over.
  FTimer->stop();
  const TBodyValues values{FName->text(), FBody->Text(), FSetNull && FSetNull->isChecked()};
  CommitWith([kind = FKind, values](TDeverirHandle working) { WriteBody(kind, working, values, true); });
}

// The preview's colour depends on the last result as well as the theme, so it is set again after
// the base class has applied the theme.
void TChartsDataSourceCustomExpressionFieldForm::ApplyTheme()
{
  TCustomFieldEditorForm::ApplyTheme();
  PaintPreviewText();
}

void TChartsDataSourceCustomExpressionFieldForm::PaintPreviewText()
{
  SetTextColor(FPreviewValue, ThemeColor(FPreviewFailed ? TThemeColor::ControlErrorText : TThemeColor::Text));
}

TChartsDataSourceCustomConcatFieldForm::TChartsDataSourceCustomConcatFieldForm(
  QWidget* owner, const TBodyEditorFactory& bodyEditor, std::shared_ptr<TCustomFieldCalls> calls,
  const TParameterPaneFactory& parameterPane)
    : TChartsDataSourceCustomExpressionFieldForm(TCustomFieldKind::Concat, owner, bodyEditor, std::move(calls),
                                                 parameterPane)
{
  setObjectName(u"ChartsDataSourceCustomConcatFieldForm"_s);
}

TChartsDataSourceCustomCalculatedFieldForm::TChartsDataSourceCustomCalculatedFieldForm(
  QWidget* owner, const TBodyEditorFactory& bodyEditor, std::shared_ptr<TCustomFieldCalls> calls,
  const TParameterPaneFactory& parameterPane)
    : TChartsDataSourceCustomExpressionFieldForm(TCustomFieldKind::Calculated, owner, bodyEditor, std::move(calls),
                                                 parameterPane)
{
  setObjectName(u"ChartsDataSourceCustomCalculatedFieldForm"_s);
}

// Swallows plain Escape, so pressing it while writing an expression does not reach the base class,
// where a dialog would take it as a cancel. Escape with a modifier and all other keys pass on; the
// concatenated field's editor has no such override.
void TChartsDataSourceCustomCalculatedFieldForm::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    return;
  }
  TChartsDataSourceCustomExpressionFieldForm::keyPressEvent(event);
}

// The calculated field editor's function pane (CustomFunctionPane.h).
namespace {

// Holds the function's position in FAll, not its row. The two differ as soon as a group shows
// fewer functions than "All".
constexpr int FunctionIndexRole = Qt::UserRole + 1;
constexpr int FunctionTypeRole = Qt::UserRole + 2;
constexpr int FunctionDescriptionRole = Qt::UserRole + 3;

// Both names serve as entries of the group box and as the keys that ShowGroup and GroupFunctions
// compare with, so a change of the displayed text changes the key as well.
const QString AllGroup = u"All"_s;
const QString StarredGroup = u"Starred"_s;

// A drag carries the full name as text, which the body editor inserts where it is dropped.
class TFunctionModel final : public QStandardItemModel {
public:
  using QStandardItemModel::QStandardItemModel;
  QStringList mimeTypes() const override { return {u"text/plain"_s}; }
  QMimeData* mimeData(const QModelIndexList& indexes) const override
  {
    // Only the first index is used, so one drag carries one function. With no index, null tells
    // the view there is nothing to drag.
    if (indexes.isEmpty())
      return nullptr;
    auto* data = new QMimeData;
    data->setText(indexes.first().data(Qt::DisplayRole).toString());
    return data;
  }
};

// Two lines per row: the full name with its type in grey after it, then the description in grey.
class TFunctionDelegate final : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Fixes the height at 60 scaled units, whatever the font asks for; paint divides that height
  // between the two lines.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(ScaleValue(option.widget, 60));
    return size;
  }

  // Lets the style draw the row with its text blanked, which keeps the usual background, selection
  // and focus look, then draws both lines itself inside the style's text rectangle.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    plain.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, widget);
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &plain, widget);
    const int h = option.rect.height();
    const QColor ink = option.state & QStyle::State_Selected ? option.palette.color(QPalette::HighlightedText)
                                                               : option.palette.color(QPalette::Text);
    const QColor grey = option.palette.color(QPalette::PlaceholderText);
    const int flags = int(Qt::TextSingleLine) | int(Qt::AlignVCenter) | int(Qt::TextHideMnemonic);
    const QString fullName = index.data(Qt::DisplayRole).toString();
    // For a row 60 high the first line takes 10 to 30 and the second 30 to 50, leaving 10 free
    // above and below.
    const QRect first(text.left(), option.rect.top() + h / 6, text.width(), h / 3);
    const QRect second(text.left(), option.rect.top() + h / 2, text.width(), h / 3);
    painter->save();
    painter->setPen(ink);
    painter->drawText(first, flags, fullName);
    painter->setPen(grey);
    // The offset includes one space and the type is drawn with another before it, so the gap is
    // two spaces wide. The measure uses the same string and font as the name, so the type follows
    // it directly.
    const int after = option.fontMetrics.horizontalAdvance(fullName + u' ');
    painter->drawText(first.adjusted(after, 0, 0, 0), flags, u' ' + index.data(FunctionTypeRole).toString());
    // The description is shortened with an ellipsis to the width of its line; the full text is
    // shown in the info frame once the row is selected.
    painter->drawText(second, flags,
                      option.fontMetrics.elidedText(index.data(FunctionDescriptionRole).toString(), Qt::ElideRight,
                                                    second.width()));
    painter->restore();
  }
};

// Draws onto a transparent image at the widget's scale, so the row's background shows around the
// star.
QPixmap StarPicture(QWidget* source, bool starred)
{
  QImage image(ScaleValue(source, 16), ScaleValue(source, 16), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  LoadImageFromResourceName(source, &image, starred ? u"OBJECT_STARRED"_s : u"OBJECT_UNSTARRED"_s, true, false);
  return QPixmap::fromImage(image);
}

} // namespace

// Builds the group box, the filtered list of functions and the info frame below it, all empty
// until Load. The owner's form ID is kept because the answers to star requests check it before
// they touch the pane.
TCustomFunctionPane::TCustomFunctionPane(QWidget* parent, std::shared_ptr<TCustomFieldCalls> calls,
                                         uint32_t ownerFormID)
    : QWidget(parent), FCalls(std::move(calls)), FOwnerFormID(ownerFormID)
{
  setObjectName(u"plFunctions"_s);
  auto* layout = NewColumnLayout(this);
  auto* top = NewNamedPanel(this, u"plFunctionsTop"_s);
  top->setFixedHeight(ScaleValue(this, 41));
  auto* topLayout = new QHBoxLayout(top);
  topLayout->setContentsMargins(ScaleValue(this, 10), ScaleValue(this, 8), ScaleValue(this, 10), ScaleValue(this, 8));
  FGroups = new QComboBox(top);
  FGroups->setObjectName(u"cbFunctionGroup"_s);
  // The box spans the pane, however narrow the user leaves it, rather than run past its edge.
  FGroups->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  FGroups->setMinimumContentsLength(8);
  topLayout->addWidget(FGroups, 1);
  layout->addWidget(top);
  // Any change of the current text rebuilds the list. Load has to silence this while it refills
  // the box.
  connect(FGroups, &QComboBox::currentTextChanged, this, &TCustomFunctionPane::ShowGroup);

  auto* split = new QSplitter(Qt::Vertical, this);
  split->setChildrenCollapsible(false);
  FTree = new TVTFilterFrame(split);
  FTree->setObjectName(u"vtFunctions"_s);
  FModel = new TFunctionModel(FTree);
  QTreeView* tree = FTree->VTree;
  tree->setModel(FModel);
  tree->setHeaderHidden(true);
  tree->setRootIsDecorated(false);
  tree->setIndentation(ScaleValue(this, 18));
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree->setDragEnabled(true);
  tree->setDragDropMode(QAbstractItemView::DragOnly);
  tree->setItemDelegate(new TFunctionDelegate(tree));
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  // An empty filter shows every row. Otherwise a function stays when its short name or its
  // description contains the text, ignoring case; its type and its parameters are not searched.
  FTree->OnTextFilterQueryVisible = [this](TVTFilterFrame*, const QModelIndex& node, const QString& filterTextUpper) {
    if (filterTextUpper.isEmpty())
      return tvfVisible;
    const TFunction* function = FunctionOf(node);
    const bool found = function && (function->FName_Cache.contains(filterTextUpper, Qt::CaseInsensitive) ||
                                     function->Description_Cache.contains(filterTextUpper, Qt::CaseInsensitive));
    return found ? tvfVisible : tvfNotVisible;
  };
  // The widget context limits Ctrl+F to the moments when the list has the focus, leaving the key
  // free for other controls such as the body editor.
  auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), tree, nullptr, nullptr, Qt::WidgetShortcut);
  connect(find, &QShortcut::activated, FTree, &TVTFilterFrame::ShowTextFilter);
  connect(tree, &QTreeView::doubleClicked, this, &TCustomFunctionPane::InsertRow);
  // Setting a model gives the view a new selection model, so this connection has to come after
  // setModel.
  connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this, &TCustomFunctionPane::SelectionChanged);

  // The star: on a starred row always, on another only under the mouse.
  FButtons = new TTreeCellButtons(tree);
  FButtons->OnlyHotNodeShowCustomButton = false;
  // Asked per row: a row without a function gets no star, a starred one shows it constantly, and
  // another shows it while the mouse is over it so that it can be clicked.
  FButtons->OnCustomButtonShow = [this](const QModelIndex& node) {
    return FunctionOf(node) && (IsStarred(node) || FButtons->HotNode() == node);
  };
  FButtons->OnCustomButtonObtainIcon = [this](const QModelIndex& node, bool, bool) {
    return StarPicture(this, IsStarred(node));
  };
  FButtons->OnCustomButtonAdjustPosition = [this](const QModelIndex&, const QRect& content, int& x, int& y) {
    x = content.right() - ScaleValue(this, 12);
    y = content.top() + ScaleValue(this, 12);
  };
  connect(FButtons, &TTreeCellButtons::CustomButtonClick, this, &TCustomFunctionPane::ToggleStar);

  auto* menu = new QMenu(this);
  menu->setObjectName(u"PopupFunction"_s);
  FUnstarAll = menu->addAction(Translate(u"Unstar All"_s), this, &TCustomFunctionPane::UnstarAll);
  FUnstarAll->setObjectName(u"acUnstarAll"_s);
  connect(tree, &QWidget::customContextMenuRequested, this,
          [menu, tree](const QPoint& pos) { menu->popup(tree->viewport()->mapToGlobal(pos)); });

  auto* bottom = NewNamedPanel(split, u"plFunctionBottom"_s);
  auto* bottomLayout = new QVBoxLayout(bottom);
  bottomLayout->setContentsMargins(0, 0, 0, 0);
  FInfo = new TChartsObjectInfoFrame(bottom);
  FInfo->SetParentFormID(ownerFormID);
  FInfo->SetResizeInfo(true);
  FInfo->PrepareShow();
  FInfo->MarginPanel()->setFixedHeight(ScaleValue(this, 10));
  bottomLayout->addWidget(FInfo);
  // The order of these two calls puts the list on top and the info frame below, matching the
  // stretch factor and sizes that follow.
  split->addWidget(FTree);
  split->addWidget(bottom);
  split->setStretchFactor(0, 1);
  split->setSizes({ScaleValue(this, 300), ScaleValue(this, 200)});
  layout->addWidget(split, 1);
}

TCustomFunctionPane::~TCustomFunctionPane() = default;

// Replaces the cached functions with those the working field offers and shows the "All" group. A
// zero handle leaves the cache empty, so the box holds just "All" and "Starred".
void TCustomFunctionPane::Load(TDeverirHandle workspaceDesignForm, TDeverirHandle working)
{
  FWorkspace = workspaceDesignForm;
  // Destroys the functions of the previous load. The group lists hold bare pointers to them and so
  // must be cleared along with them.
  FAll.clear();
  FGroupLists.clear();
  TCMChartsDataSourceCustomCalculatedField field;
  field.setCCHandle(working);
  // The handles are gathered under the field's access, which ends before each function is read
  // under an access of its own.
  QList<TDeverirHandle> handles;
  if (working) {
    const TCMReadAccess access(field);
    for (uint32_t i = 0, n = field.AvailableFunctionsCount(); i < n; ++i)
      handles << field.GetAvailableFunction(i);
  }
  for (qsizetype i = 0; i < handles.size(); ++i) {
    auto function = std::make_unique<TFunction>();
    function->setCCHandle(handles[i]);
    {
      const TCMReadAccess access(*function);
      function->fetchProperties();
    }
    function->FunctionIndex = int32_t(i);
    // FAll owns the function through a unique pointer. The bare pointer kept here survives both
    // the move into FAll and later growth of that vector, as the object itself does not move.
    FGroupLists[function->FunctionType_Cache].append(function.get());
    FAll.push_back(std::move(function));
  }
  // Clearing and refilling the box would each signal a new current text and rebuild the list
  // midway. The signals are blocked, and the list is shown once, by the explicit call at the end.
  const QSignalBlocker blocker(FGroups);
  FGroups->clear();
  FGroups->addItems(QStringList{AllGroup, StarredGroup} + FGroupLists.keys());
  FGroups->setCurrentIndex(0);
  ShowGroup(AllGroup);
}

// Gives the full names of a group's functions in their order in "All". The membership test repeats
// the one in ShowGroup, so a change to one belongs in both. "Starred" is matched by the star
// alone, never by a function type of that name.
QStringList TCustomFunctionPane::GroupFunctions(const QString& group) const
{
  QStringList names;
  for (const auto& function : FAll)
    if (group == AllGroup || (group == StarredGroup && function->IsStarred_Cache) ||
        (group != StarredGroup && function->FunctionType_Cache == group))
      names << function->FullName_Cache;
  return names;
}

// Rebuilds the rows from the cache without asking the core library. Selecting the first row at the
// end triggers SelectionChanged, which fills the info frame.
void TCustomFunctionPane::ShowGroup(const QString& group)
{
  FModel->clear();
  // Emptied by hand because clearing the model resets the selection without a change signal, and a
  // group with no members selects nothing afterwards.
  FInfo->SetEmptyObject();
  // The functions keep their place in "All" in every group, "Starred" too.
  for (qsizetype i = 0; i < qsizetype(FAll.size()); ++i) {
    TFunction* function = FAll[size_t(i)].get();
    const bool member = group == AllGroup || (group == StarredGroup && function->IsStarred_Cache) ||
                        (group != StarredGroup && function->FunctionType_Cache == group);
    if (!member)
      continue;
    auto* item = new QStandardItem(function->FullName_Cache);
    // The position in FAll ties the row back to its function; FunctionOf reads it from here.
    item->setData(QVariant::fromValue<qsizetype>(i), FunctionIndexRole);
    item->setData(function->FunctionType_Cache, FunctionTypeRole);
    item->setData(function->Description_Cache, FunctionDescriptionRole);
    item->setDragEnabled(true);
    FModel->appendRow(item);
  }
  if (FModel->rowCount() > 0)
    FTree->VTree->setCurrentIndex(FModel->index(0, 0));
}

// Turns a row into its cached function, or null for an invalid index, one of another model, or a
// position outside FAll. The model test matters because a missing value reads as 0, which would
// otherwise pass for the first function. The pointer is good until the next Load.
TCustomFunctionPane::TFunction* TCustomFunctionPane::FunctionOf(const QModelIndex& row) const
{
  if (!row.isValid())
    return nullptr;
  const qsizetype at = row.siblingAtColumn(0).data(FunctionIndexRole).value<qsizetype>();
  return row.model() == FModel && at >= 0 && at < qsizetype(FAll.size()) ? FAll[size_t(at)].get() : nullptr;
}

bool TCustomFunctionPane::IsStarred(const QModelIndex& row) const
{
  const TFunction* function = FunctionOf(row);
  return function && function->IsStarred_Cache;
}

// Describes the current row's function in the info frame. If there is no such function the frame
// keeps its content, so code that empties the list has to empty the frame too.
void TCustomFunctionPane::SelectionChanged()
{
  TFunction* function = FunctionOf(FTree->VTree->currentIndex());
  if (!function)
    return;
  // The description, each parameter with its own, and the example.
  TCMInfoLines lines;
  AddInfoLine(lines, Translate(u"Description"_s), function->Description_Cache, 0);
  const QStringList parameters = function->ParameterDescriptions_Cache;
  if (!parameters.isEmpty())
    AddInfoLine(lines, Translate(u"Parameters"_s), parameters.join(u'\n').replace(u":  ="_s, u": "_s), 0);
  AddInfoLine(lines, Translate(u"Example"_s), function->Example_Cache, 0);
  FInfo->SetObject(function->FullName_Cache, {}, function->FunctionType_Cache, lines);
  FInfo->MarginPanel()->show();
}

namespace {

// The arguments of a function's full name as character offsets and lengths; the core library
// gives UTF-8 offsets, the editor counts characters.
QList<std::pair<qsizetype, qsizetype>> ArgumentPlaceholders(TCMChartsDataSourceCustomCalculatedFieldFunction& function)
{
  // Cuts the UTF-8 text at each offset and counts the characters of the decoded part. In
  // "Größe(x)" the x lies at byte 8, as ö and ß take two bytes each; the 8 bytes before it decode
  // to 6 characters, giving the pair 6, 1. For plain ASCII names both counts agree.
  const QByteArray code = function.FullName_Cache.toUtf8();
  QList<std::pair<qsizetype, qsizetype>> placeholders;
  for (const TCMSnippetRange& range : function.CachedPlaceholderRanges()) {
    const qsizetype start = QString::fromUtf8(code.left(range.Location)).size();
    placeholders.append({start, QString::fromUtf8(code.mid(range.Location, range.Length)).size()});
  }
  return placeholders;
}

} // namespace

// A double click sends the full name with its argument ranges, so the body editor can mark the
// arguments as placeholders. Rows without a function send nothing.
void TCustomFunctionPane::InsertRow(const QModelIndex& row)
{
  if (TFunction* function = FunctionOf(row))
    emit InsertFunction(function->FullName_Cache, ArgumentPlaceholders(*function));
}

// Covers every cached function whatever group is shown. The short name is the word offered, while
// the full name is the text with the placeholder ranges, which are offsets into that full name.
QList<TQueryCompletionWord> TCustomFunctionPane::CompletionWords() const
{
  // The editor library's word type of a function.
  constexpr int32_t FunctionWordType = 16;
  QList<TQueryCompletionWord> words;
  for (const auto& function : FAll)
    words.append({FunctionWordType, function->FName_Cache, function->FullName_Cache, function->ParamString_Cache,
                  function->FunctionType_Cache, function->Description_Cache, ArgumentPlaceholders(*function)});
  return words;
}

// Asks the core library on a worker thread to change the star and updates the cache after it
// agrees. A refusal leaves the star as it was; StarAnswered reports either outcome.
void TCustomFunctionPane::ToggleStar(const QModelIndex& row)
{
  TFunction* function = FunctionOf(row);
  if (!function)
    return;
  const uint32_t formID = FOwnerFormID;
  // Name and wanted state are copied before the thread starts, so the worker does not read the
  // cached function. Its pointer is merely carried along for the answer, and FAll keeps the object
  // until the next Load.
  const QString fullName = function->FullName_Cache;
  const bool star = !function->IsStarred_Cache;
  DeverirThreadCenter->StartThread([this, formID, calls = FCalls, ws = FWorkspace, fullName, star, function] {
    const bool taken = calls->StarFunction(ws, fullName, star);
    DeverirThreadCenter->Queue([this, formID, taken, function] {
      // The form may have been closed while the request ran, and the pane goes with it. The check
      // uses the captured ID and comes before any member is touched.
      if (!IsFormIDAlive(formID))
        return;
      if (taken)
        StarTaken(function);
      emit StarAnswered(taken);
    });
  });
}

// Flips the cached star and brings the list in line with it. Outside the "Starred" group, or when
// the function has no row there, a repaint is enough, since the star button reads the cached flag.
void TCustomFunctionPane::StarTaken(TFunction* function)
{
  function->IsStarred_Cache = !function->IsStarred_Cache;
  // Stays at -1 when the function has no row, which can happen if the group was changed while the
  // request ran.
  int at = -1;
  for (int row = 0; row < FModel->rowCount() && at < 0; ++row)
    if (FunctionOf(FModel->index(row, 0)) == function)
      at = row;
  if (FGroups->currentText() != StarredGroup || function->IsStarred_Cache || at < 0) {
    FTree->VTree->viewport()->update();
    return;
  }
  // An unstarred row leaves the "Starred" list; the row after it (else before it) is selected.
  if (at + 1 < FModel->rowCount())
    FTree->VTree->setCurrentIndex(FModel->index(at + 1, 0));
  else if (at > 0)
    FTree->VTree->setCurrentIndex(FModel->index(at - 1, 0));
  // Removed after the selection has moved, so the neighbour is found by its old row number. With
  // rows 0 to 2 and row 1 leaving, row 2 is selected and then becomes row 1.
  FModel->removeRow(at);
  // With no row left SelectionChanged finds no function and would leave the last description
  // standing.
  if (FModel->rowCount() == 0)
    FInfo->SetEmptyObject();
}

// Clears all stars through one request on a worker thread. When no function is starred it returns
// at once, and no UnstarAllAnswered follows.
void TCustomFunctionPane::UnstarAll()
{
  if (GroupFunctions(StarredGroup).isEmpty())
    return;
  const uint32_t formID = FOwnerFormID;
  DeverirThreadCenter->StartThread([this, formID, calls = FCalls, ws = FWorkspace] {
    const bool taken = calls->UnstarAllFunctions(ws);
    DeverirThreadCenter->Queue([this, formID, taken] {
      if (!IsFormIDAlive(formID))
        return;
      if (taken) {
        // The flags change only after the core library has agreed. In the "Starred" group the
        // rebuild then leaves an empty list; elsewhere the rows stay and only their stars need
        // repainting.
        for (const auto& function : FAll)
          function->IsStarred_Cache = false;
        if (FGroups->currentText() == StarredGroup)
          ShowGroup(StarredGroup);
        else
          FTree->VTree->viewport()->update();
      }
      emit UnstarAllAnswered(taken);
    });
  });
}
