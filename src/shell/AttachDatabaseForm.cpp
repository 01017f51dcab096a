/*
 * Collects a database file, a name and an optional password, and on OK either closes or runs the
 * attach on a worker thread. Choosing a file fills the name box, and DatabaseName settles the name
 * to pass on when that box is blank. OK copies the inputs before the worker starts and brings the
 * result back through Synchronize, where FAttaching and the disabled controls are reset. The
 * server has to be set before PrepareShow, which reads it for the window title.
 */
#include "shell/AttachDatabaseForm.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "model/CMServer.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

using namespace Qt::StringLiterals;

TAttachDatabaseForm::TAttachDatabaseForm(QWidget* owner) : TBaseForm(owner)
{
  auto* layout = new QGridLayout(this);
  laFileName = new QLabel(Translate(u"Database File"_s) + u":"_s, this);
  edFileName = new QLineEdit(this);
  btOpenFile = new QPushButton(u"..."_s, this);
  btOpenFile->setFixedWidth(24);
  laDatabaseName = new QLabel(Translate(u"Database Name"_s) + u":"_s, this);
  edDatabaseName = new QLineEdit(this);
  ckEncrypted = new QCheckBox(Translate(u"Encrypted"_s), this);
  laPassword = new QLabel(Translate(u"Password"_s) + u":"_s, this);
  edPassword = new QLineEdit(this);
  edPassword->setEchoMode(QLineEdit::Password);
  laPassword->setEnabled(false);
  edPassword->setEnabled(false);
  btOK = new QPushButton(Translate(u"OK"_s), this);
  btCancel = new QPushButton(Translate(u"Cancel"_s), this);
  btOK->setDefault(true);
  layout->addWidget(laFileName, 0, 0, 1, 2);
  layout->addWidget(edFileName, 1, 0);
  layout->addWidget(btOpenFile, 1, 1);
  layout->addWidget(laDatabaseName, 2, 0, 1, 2);
  layout->addWidget(edDatabaseName, 3, 0);
  layout->addWidget(ckEncrypted, 4, 0);
  layout->addWidget(laPassword, 5, 0);
  layout->addWidget(edPassword, 6, 0);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(btOK);
  buttons->addWidget(btCancel);
  buttons->addStretch();
  layout->addLayout(buttons, 7, 0, 1, 2);
  setWindowTitle(u"AttachDatabase"_s);
  resize(400, 244);
  edFileName->setFocus();

  connect(btOpenFile, &QPushButton::clicked, this, &TAttachDatabaseForm::OpenFileDialog);
  // Unticking only disables the password box and leaves its text in place, so OK has to look at
  // the check box before it uses the password.
  connect(ckEncrypted, &QCheckBox::toggled, this, [this](bool checked) {
    laPassword->setEnabled(checked);
    edPassword->setEnabled(checked);
  });
  connect(btOK, &QPushButton::clicked, this, &TAttachDatabaseForm::OK);
  connect(btCancel, &QPushButton::clicked, this, &TAttachDatabaseForm::reject);
}

void TAttachDatabaseForm::PrepareShow()
{
  if (FCMServer)
    setWindowTitle(FCMServer->FName_Cache + u" - "_s + Translate(u"Attach Database"_s));
}

void TAttachDatabaseForm::OpenFileDialog()
{
  const QString path = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                    Translate(u"SQLite database file (*.db *.sqlite)"_s) + u";;"_s +
                                                      Translate(u"All files (*)"_s));
  if (!path.isEmpty())
    ChooseFile(path);
}

void TAttachDatabaseForm::ChooseFile(const QString& path)
{
  edFileName->setText(path);
  edDatabaseName->setText(QFileInfo(path).completeBaseName());
}

QString TAttachDatabaseForm::DatabaseName() const
{
  if (!edDatabaseName->text().isEmpty())
    return edDatabaseName->text();
  const QString base = QFileInfo(edFileName->text()).completeBaseName();
  return base.isEmpty() ? edFileName->text() : base;
}

void TAttachDatabaseForm::OK()
{
  if (FAttaching)
    return;
  if (!FCMServer || FCMServer->Status() != ssOpened) {
    accept();
    return;
  }
  // The worker gets copies of the inputs, taken here on the main thread, because widgets must not
  // be read from another thread.
  const TDeverirHandle server = FCMServer->FCCHandle;
  const QString file = edFileName->text();
  const QString name = DatabaseName();
  const bool encrypted = ckEncrypted->isChecked();
  const QString password = encrypted ? edPassword->text() : QString();
  const uint32_t formID = FormID();
  // Shared, because the state DisableUI records is needed after OK has returned, when the result
  // arrives.
  auto bookmark = std::make_shared<TEnableDisableBookmark>();
  DisableUI(*bookmark);
  FAttaching = true;
  DeverirThreadCenter->StartThread([this, formID, bookmark, server, file, name, encrypted, password] {
    const bool attached = CCDeverir->attachDatabase(server, file, name, encrypted, password);
    DeverirThreadCenter->Synchronize([this, formID, bookmark, attached] {
      // The form may be gone by the time the worker finishes, and the captured this would then
      // dangle. The id is a plain copied number, so it can be tested before any member is touched.
      if (!IsFormIDAlive(formID))
        return;
      FAttaching = false;
      EnableUI(*bookmark);
      // A failed attach leaves the form open and usable again with its inputs intact.
      if (attached)
        accept();
    });
  });
}
