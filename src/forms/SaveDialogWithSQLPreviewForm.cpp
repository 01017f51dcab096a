/*
 * Asks for confirmation before a save, showing the script of the pending changes and, for a new
 * object, a name field. The constructor builds the controls; SetupControls then fills in texts,
 * creates the view and sets the state from FAsNew, FAskNameTitle, FAskNameMessage and
 * FParentBaseForm, so these must be set before it. Each name change goes through RefreshSQL, which
 * fetches the script again and updates btOK. OKClick keeps the name and the preview option before
 * it accepts; cancelling changes neither.
 */
#include "forms/SaveDialogWithSQLPreviewForm.h"

#include "core/ColorRoutines.h"
#include "core/DeverirOptions.h"
#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "forms/LibccBaseForm.h"
#include "forms/SQLPreviewView.h"
#include "platform/DeverirRegistry.h"
#include "theme/ThemedButton.h"
#include "theme/ThemedControls.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

TPanel* ColouredPanel(QWidget* parent, const char* name)
{
  auto* panel = new TPanel(parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFrameShape(QFrame::NoFrame);
  panel->setAutoFillBackground(true);
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, ColorRefToQColor(ThemeColor(TThemeColor::SQLPreviewPanel)));
  panel->setPalette(palette);
  return panel;
}

// The option is stored only while it differs from its default.
void StoreShowSQLPreviewOnSave()
{
  if (DeverirOptions.ShowSQLPreviewOnSave != DeverirOptionDefaults.ShowSQLPreviewOnSave) {
    StoreOption(&DeverirOptions.ShowSQLPreviewOnSave);
    return;
  }
  // At the default the stored value is deleted; otherwise an earlier choice would stay in the
  // registry.
  TDeverirRegistry reg;
  if (reg.OpenKey(ProductKey, false))
    reg.DeleteValue(u"ShowSQLPreviewOnSave"_s);
}

} // namespace

TSaveDialogWithSQLPreviewForm::TSaveDialogWithSQLPreviewForm(QWidget* owner) : TBaseForm(owner)
{
  const auto S = [this](int v) { return GetScaledValue(v); };
  QFont font(u"Segoe UI"_s);
  font.setPixelSize(S(12));
  setFont(font);
  setMinimumSize(S(600), S(500));
  resize(S(600), S(500));
  FOriginalClientHeight = height();

  plClient = ColouredPanel(this, "plClient");
  auto* formLayout = new QVBoxLayout(this);
  formLayout->setContentsMargins(0, 0, 0, 0);
  formLayout->addWidget(plClient);
  auto* clientLayout = NewColumnLayout(plClient);
  plClientTop = ColouredPanel(plClient, "plClientTop");
  plClientTop->setFixedHeight(S(84));
  plClientSQLPreView = ColouredPanel(plClient, "plClientSQLPreView");
  plClientBottom = ColouredPanel(plClient, "plClientBottom");
  plClientBottom->setFixedHeight(S(70));
  clientLayout->addWidget(plClientTop);
  clientLayout->addWidget(plClientSQLPreView, 1);
  clientLayout->addWidget(plClientBottom);

  auto* previewLayout = NewColumnLayout(plClientSQLPreView);
  plClientSQLPreViewTop = ColouredPanel(plClientSQLPreView, "plClientSQLPreViewTop");
  plClientSQLPreViewTop->setFixedHeight(S(32));
  plClientSQLPreViewTopRight = ColouredPanel(plClientSQLPreViewTop, "plClientSQLPreViewTopRight");
  plClientSQLPreViewClient = ColouredPanel(plClientSQLPreView, "plClientSQLPreViewClient");
  previewLayout->addWidget(plClientSQLPreViewTop);
  previewLayout->addWidget(plClientSQLPreViewClient, 1);
  auto* previewClientLayout = new QVBoxLayout(plClientSQLPreViewClient);
  previewClientLayout->setContentsMargins(S(16), 0, S(16), 0);

  // The name edit and the buttons follow the dialog's width: the edit spans it, the buttons keep
  // to its right edge.
  laObjectName = new TLabel(plClientTop);
  laObjectName->setObjectName(u"laObjectName"_s);
  laObjectName->setFixedHeight(S(24));
  edObjectName = new TEdit(plClientTop);
  edObjectName->setObjectName(u"edObjectName"_s);
  auto* topLayout = new QVBoxLayout(plClientTop);
  topLayout->setContentsMargins(S(16), S(8), S(16), 0);
  topLayout->setSpacing(S(4));
  topLayout->addWidget(laObjectName);
  topLayout->addWidget(edObjectName);
  topLayout->addStretch(1);
  // btOK is made further down and RefreshSQL uses it, so the constructor must not set a name
  // before that.
  connect(edObjectName, &QLineEdit::textChanged, this, &TSaveDialogWithSQLPreviewForm::RefreshSQL);
  laSQLPreview = new TLabel(plClientSQLPreViewTop);
  laSQLPreview->setObjectName(u"laSQLPreview"_s);
  auto* previewTopLayout = new QHBoxLayout(plClientSQLPreViewTop);
  previewTopLayout->setContentsMargins(S(16), 0, S(16), 0);
  previewTopLayout->addWidget(laSQLPreview, 1);
  previewTopLayout->addWidget(plClientSQLPreViewTopRight);
  ckPreviewOption = new TCheckBox(plClientBottom);
  ckPreviewOption->setObjectName(u"ckPreviewOption"_s);
  ckPreviewOption->setFixedHeight(S(24));

  btCancel = new TButton(plClientBottom);
  btCancel->setObjectName(u"btCancel"_s);
  btOK = new TButton(plClientBottom);
  btOK->setObjectName(u"btOK"_s);
  for (TButton* button : {btOK, btCancel})
    button->setFixedSize(S(75), S(25));
  auto* bottomLayout = new QVBoxLayout(plClientBottom);
  bottomLayout->setContentsMargins(S(16), S(10), S(4), 0);
  bottomLayout->setSpacing(S(4));
  bottomLayout->addWidget(ckPreviewOption);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(S(8));
  buttons->addStretch(1);
  buttons->addWidget(btOK);
  buttons->addWidget(btCancel);
  bottomLayout->addLayout(buttons);
  bottomLayout->addStretch(1);
  btOK->setDefault(true);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btOK, &QPushButton::clicked, this, &TSaveDialogWithSQLPreviewForm::OKClick);
  // btCancel is created before btOK, so the default tab order would reach Cancel first; this puts
  // name, option, Save and Cancel in turn.
  setTabOrder(edObjectName, ckPreviewOption);
  setTabOrder(ckPreviewOption, btOK);
  setTabOrder(btOK, btCancel);
  edObjectName->setFocus();
}

// A changed text emits textChanged and so runs RefreshSQL; before SetupControls there is no view
// yet and only btOK is updated.
void TSaveDialogWithSQLPreviewForm::SetObjectName(const QString& name) { edObjectName->setText(name); }

void TSaveDialogWithSQLPreviewForm::FocusObjectName() { edObjectName->setFocus(); }

// May run again: the texts and states are set anew, but the view is kept, along with the
// connection kind it was made for.
void TSaveDialogWithSQLPreviewForm::SetupControls()
{
  setWindowTitle(FAsNew ? FAskNameTitle : Translate(u"Save"_s));
  laObjectName->setText(FAskNameMessage);
  laSQLPreview->setText(Translate(u"SQL Preview"_s) + u":"_s);
  btCancel->setText(Translate(u"Cancel"_s));
  btOK->setText(Translate(u"Save"_s));

  const TCCConnType connType = FParentBaseForm ? FParentBaseForm->CCConnType() : ccUnknown;
  // The view goes into the preview panel's layout, once.
  if (!FEESQLPreview)
    FEESQLPreview = CreateSQLPreviewView(plClientSQLPreViewClient, connType);
  if (FEESQLPreview) {
    FEESQLPreview->Widget()->setObjectName(u"SQLPreview"_s);
    // Tab skips the script, so the keyboard goes between the name, the option and the buttons,
    // while a click can still focus the view.
    FEESQLPreview->Widget()->setFocusPolicy(Qt::ClickFocus);
  }
  // Needed although name changes refresh too: the view may be new and the name may never have
  // changed.
  RefreshSQL();

  ckPreviewOption->setText(connType == ccMONGODB ? Translate(u"Don't show script preview again"_s)
                                                 : Translate(u"Don't show SQL preview again"_s));
  // The box tells the option as it stands: a preview shown with the option off (a definition
  // the user did not write) leaves the option off unless the user unticks it.
  ckPreviewOption->setChecked(!DeverirOptions.ShowSQLPreviewOnSave);
  plClientTop->setVisible(FAsNew);
  // The name edit is hidden with its panel when an existing object is saved, so the focus goes to
  // Save.
  if (FAsNew)
    edObjectName->setFocus();
  else
    btOK->setFocus();
}

// With FAsNew and the name t1 the script is asked for under t1; with an empty name it falls back
// to preview type 2, and without FAsNew type 0 is asked for. btOK is updated even without a view
// or a form: only a new object with an empty name disables it.
void TSaveDialogWithSQLPreviewForm::RefreshSQL()
{
  const QString name = edObjectName->text();
  if (FEESQLPreview && FParentBaseForm) {
    const TDeverirHandle service = FParentBaseForm->CSFormHandle();
    QByteArray script;
    if (FAsNew && !name.isEmpty())
      script = CCDeverir->designFormObtainSQL(service, true, name);
    else
      script = CCDeverir->designFormObtainSQLForPreviewType(service, FAsNew ? 2 : 0);
    FEESQLPreview->SetScript(QString::fromUtf8(script));
  }
  btOK->setEnabled(!FAsNew || !name.isEmpty());
}

void TSaveDialogWithSQLPreviewForm::OKClick()
{
  FEnteredObjectName = edObjectName->text();
  // The box is worded as a refusal, so a ticked box turns the option off. accept comes last, when
  // the name and the option can already be read.
  DeverirOptions.ShowSQLPreviewOnSave = !ckPreviewOption->isChecked();
  StoreShowSQLPreviewOnSave();
  accept();
}

void TSaveDialogWithSQLPreviewForm::keyPressEvent(QKeyEvent* event)
{
  // Enter goes through btOK, so it obeys the same condition as the mouse. With Save disabled the
  // key is still taken, so that the base class cannot act on it.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (btOK->isEnabled())
      btOK->click();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    reject();
    event->accept();
    return;
  }
  TBaseForm::keyPressEvent(event);
}
