#include "shell/ConnectionDialogs.h"

#include "shell/ConnectionForm.h"

#include "engine/CCDeverir.h"
#include "model/CMBase.h"
#include "model/CMVirtualGroup.h"

#include <QPointer>
#include <QVBoxLayout>

#include <memory>
#include <utility>

TConnectionDialogRequest ConnectionDialogRequestOf(TDeverirHandle server, TConnectionDialogMode mode)
{
  TConnectionDialogRequest request;
  request.Mode = mode;
  request.Server = server;
  if (server) {
    request.ConnType = ConnFormKindOfObjectType(TCCDeverir::getObjectType(server));
    request.ServiceProvider = TCCDeverir::getServiceProvider(server);
  }
  return request;
}

TConnectionForm* CreateConnectionDialog(QWidget* owner, const TConnectionDialogRequest& given, bool embedded)
{
  TConnectionDialogRequest request = given;
  if (request.Mode != TConnectionDialogMode::New) {
    const TConnectionDialogRequest ofServer = ConnectionDialogRequestOf(request.Server, request.Mode);
    request.ConnType = ofServer.ConnType;
    request.ServiceProvider = ofServer.ServiceProvider;
  }
  if (!IsConnFormKind(request.ConnType) || (request.Mode != TConnectionDialogMode::New && !request.Server))
    return nullptr;
  auto* form = new TConnectionForm(owner);
  if (embedded) {
    form->setWindowFlags(Qt::Widget);
    form->setMinimumSize(0, 0);
    form->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  form->SetVirtualGroup(request.VirtualGroup);
  if (request.Mode == TConnectionDialogMode::New) {
    form->URI = request.Uri;
    form->URIIsDeverir = request.UriIsDeverir;
    form->PrepareShowLibCC(request.ConnType, request.ServiceProvider, 0, request.Project, false);
  } else
    form->PrepareShowLibCC(request.ConnType, request.ServiceProvider, request.Server, 0,
                           request.Mode == TConnectionDialogMode::Duplicate);
  return form;
}

TDeverirHandle ExecConnectionDialog(QWidget* owner, const TConnectionDialogRequest& request)
{
  const std::unique_ptr<TConnectionForm> form(CreateConnectionDialog(owner, request, false));
  if (!form)
    return 0;
  const bool saved = form->exec() == QDialog::Accepted;
  // The window system may hand the activation to any other window of the program once the dialog
  // is gone: the window it was opened from comes back to the front, as the user left it.
  if (QWidget* window = owner ? owner->window() : nullptr; window && window->isVisible()) {
    window->raise();
    window->activateWindow();
  }
  return saved ? form->SavedServerHandle() : 0;
}

TConnectionDialogRequest ConnectionDialogRequestOfSetup(const TConnectionEditorSetup& setup)
{
  TConnectionDialogRequest request;
  if (setup.Object) {
    request = ConnectionDialogRequestOf(setup.Object, setup.IsDuplicate ? TConnectionDialogMode::Duplicate
                                                                        : TConnectionDialogMode::Edit);
  } else {
    request.ConnType = setup.ConnType;
    request.ServiceProvider = setup.ServiceProvider;
    request.Project = setup.Parent;
    request.Uri = setup.URI;
    request.UriIsDeverir = setup.URIIsDeverir;
  }
  // The registry keeps the group's wrapper alive as long as the program runs.
  request.VirtualGroup =
    setup.VirtualGroup ? dynamic_cast<TCMVirtualGroup*>(ObtainCMBase(setup.VirtualGroup, true)) : nullptr;
  return request;
}

namespace {

// The connection dialog as an editor: its OK, Cancel, Back and load-settings buttons become the
// editor's signals. The dialog is made again when the connection it edits changed beneath it.
class TConnectionDialogEditor final : public TConnectionEditor {
public:
  TConnectionDialogEditor(QWidget* parent, TConnectionEditorSetup setup)
      : TConnectionEditor(parent), FSetup(std::move(setup))
  {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
  }

  // Makes the dialog for the setup; false when the dialog cannot serve it.
  bool OpenDialog();

  TCCConnType ConnType() const override { return FSetup.ConnType; }
  int32_t ServiceProvider() const override { return FSetup.ServiceProvider; }
  void UpdateServiceProvider(int32_t provider) override
  {
    FSetup.ServiceProvider = provider;
    if (FDialog)
      FDialog->UpdateServiceProvider(provider);
  }
  TDeverirHandle ServerHandle() const override { return FDialog ? FDialog->SavedServerHandle() : 0; }
  void Reprepare() override;
  void Cancel() override
  {
    if (FDialog)
      FDialog->reject();
  }

private:
  void DropDialog();

  TConnectionEditorSetup FSetup;
  QPointer<TConnectionForm> FDialog;
};

bool TConnectionDialogEditor::OpenDialog()
{
  TConnectionForm* dialog = CreateConnectionDialog(this, ConnectionDialogRequestOfSetup(FSetup), true);
  if (!dialog)
    return false;
  FDialog = dialog;
  if (FSetup.CanSave) {
    // The save writes the dirty copy into the connection set up for editing, so that is the one
    // the host is asked about.
    dialog->CanSaveEvent = [canSave = FSetup.CanSave, edited = FSetup.IsDuplicate ? TDeverirHandle(0) : FSetup.Object](
                             TConnectionForm&, TDeverirHandle dirty) { return canSave(edited ? edited : dirty); };
  }
  dialog->AfterCancelEvent = [this](TConnectionForm&) { emit Cancelled(); };
  if (FSetup.ShowBack)
    dialog->SetBackEvent([this](TConnectionForm&) { emit BackRequested(); });
  if (FSetup.ShowLoadSettings)
    dialog->SetLoadSettingsEvent([this](TConnectionForm&) { emit LoadSettingsRequested(); });
  connect(dialog, &TConnectionForm::SaveFinished, this, [this](bool saved) {
    if (saved)
      emit Saved();
  });
  connect(dialog, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
  setWindowTitle(dialog->windowTitle());
  layout()->addWidget(dialog);
  dialog->show();
  return true;
}

void TConnectionDialogEditor::DropDialog()
{
  if (!FDialog)
    return;
  FDialog->disconnect(this);
  FDialog->AfterCancelEvent = nullptr;
  FDialog->hide();
  FDialog->deleteLater();
  FDialog = nullptr;
}

// The connection's settings were replaced beneath the dialog: a new dialog reads them.
void TConnectionDialogEditor::Reprepare()
{
  DropDialog();
  OpenDialog();
}

} // namespace

TConnectionEditor* TConnectionDialogEditorFactory::CreateEditor(QWidget* parent, const TConnectionEditorSetup& setup)
{
  auto* editor = new TConnectionDialogEditor(parent, setup);
  if (!editor->OpenDialog()) {
    delete editor;
    return nullptr;
  }
  return editor;
}
