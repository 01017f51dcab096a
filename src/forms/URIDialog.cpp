/*
 * Lets the user enter a URI and hands it to the core library on a worker thread, closing only when
 * the library reports it as handled. ShowURIDialog fills the form, calls PrepareShow and runs it
 * modally. OK disables the controls, starts the worker and returns at once; the answer is queued
 * back and either accepts the dialog or leaves it usable for another try.
 */
#include "forms/URIDialog.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "forms/EnableDisableBookmark.h"
#include "theme/TextHintMemo.h"
#include "theme/ThemePalette.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// plDialog has to be created before the controls that take it as parent, and plURIMemo before
// meURI; the header's member order ensures this.
TURIDialogForm::TURIDialogForm(QWidget* owner)
    : TBaseForm(owner), plDialog(new QWidget(this)), laDescription(new QLabel(plDialog)),
      btOK(new QPushButton(plDialog)), btCancel(new QPushButton(plDialog)), plURIMemo(new QWidget(plDialog)),
      meURI(new TTextHintMemo(plURIMemo))
{
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  resize(600, 280);
  plDialog->setGeometry(rect());
  plDialog->setAutoFillBackground(true);
  laDescription->move(6, 8);
  btOK->setGeometry(438, 247, 75, 25);
  btOK->setDefault(true);
  btCancel->setGeometry(519, 247, 75, 25);
  plURIMemo->setGeometry(6, 50, 588, 189);
  plURIMemo->setAutoFillBackground(true);
  auto* memoLayout = new QVBoxLayout(plURIMemo);
  memoLayout->setContentsMargins(1, 1, 1, 1);
  memoLayout->addWidget(meURI);
  meURI->setFrameShape(QFrame::NoFrame);
  // A bar only once the text is taller than the box: an empty box shows none.
  meURI->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  meURI->SetTextHint(u"deverir://..."_s);
  meURI->SetForwardEnterKey(true);
  meURI->SetForwardEscapeKey(true);
  connect(meURI, &QPlainTextEdit::textChanged, this, &TURIDialogForm::meURIChange);
  connect(btOK, &QPushButton::clicked, this, &TURIDialogForm::btOKClick);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The box starts empty and has sent no textChanged yet, so the button is set by hand here.
  btOK->setEnabled(false);
  setWindowTitle(Translate(u"URI"_s));
  btOK->setText(Translate(u"OK"_s));
  btCancel->setText(Translate(u"Cancel"_s));
}

void TURIDialogForm::SetURI(const QString& value)
{
  FURI = value;
  meURI->setPlainText(value);
}

// Tests the features one by one instead of walking the set, whose order is not defined. An empty
// set gives an empty list.
QStringList TURIDialogForm::FeatureNames(const TURIFeatures& features)
{
  QStringList names;
  if (features.contains(ufNewPrivateCloud))
    names.append(u"onpremserver"_s);
  return names;
}

// Call it after the description and the URI are set, as it reads both. The cursor goes to the end
// so that typing continues a given URI.
void TURIDialogForm::PrepareShow()
{
  laDescription->setVisible(!laDescription->text().isEmpty());
  laDescription->adjustSize();
  const int top =
    laDescription->isVisible() ? laDescription->geometry().bottom() + 1 + ScaleValue(this, 8) : ScaleValue(this, 8);
  plURIMemo->setGeometry(plURIMemo->x(), top, plURIMemo->width(), btOK->y() - ScaleValue(this, 8) - top);
  meURI->setPlainText(FURI);
  meURI->moveCursor(QTextCursor::End);
  meURI->setFocus();
}

// The memo has no frame and its layout leaves one pixel around it, so the panel's colour shows
// there as the border.
void TURIDialogForm::ApplyTheme()
{
  TBaseForm::ApplyTheme();
  QPalette palette = plURIMemo->palette();
  palette.setColor(QPalette::Window, ThemeQColor(TThemeColor::MemoPanelBorder));
  plURIMemo->setPalette(palette);
}

void TURIDialogForm::meURIChange() { btOK->setEnabled(!meURI->toPlainText().isEmpty()); }

void TURIDialogForm::btOKClick()
{
  if (!btOK->isEnabled())
    return;
  setCursor(Qt::WaitCursor);
  // Shared by both lambdas, so the saved control states live until the answer has been processed.
  auto bookmark = std::make_shared<TEnableDisableBookmark>();
  DisableUI(*bookmark);
  FURI = meURI->toPlainText();
  const QString uri = FURI;
  const QStringList features = FeatureNames(FFilterFeatures);
  // Only the pointer is copied: what it points to has to stay valid until the worker's call
  // returns.
  void* userInfo = FUserInfo;
  const uint32_t formID = FormID();
  DeverirThreadCenter->StartThread([this, uri, features, userInfo, formID, bookmark] {
    const bool handled = CCDeverir->handleURIForFeatures(uri, features, userInfo);
    DeverirThreadCenter->Queue([this, handled, formID, bookmark] {
      // The form may have been freed while the worker ran, so its id is checked before any member
      // is touched.
      if (!IsFormIDAlive(formID))
        return;
      EnableUI(*bookmark);
      unsetCursor();
      if (handled)
        accept();
    });
  });
}

void ShowURIDialog(QWidget* owner, const QString& caption, const QString& description,
                   const TURIFeatures& filterFeatures, const QString& uri)
{
  TURIDialogForm dialog(owner);
  dialog.setWindowTitle(caption);
  dialog.laDescription->setText(description);
  dialog.SetURIFilterFeatures(filterFeatures);
  dialog.SetURI(uri);
  dialog.PrepareShow();
  dialog.exec();
}
