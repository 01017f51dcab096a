#include "shell/ConnectionDialogs.h"

#include "shell/ConnectionForm.h"

#include "engine/LibCC.h"

#include <memory>

TConnectionDialogRequest ConnectionDialogRequestOf(TDeverirHandle server, TConnectionDialogMode mode)
{
  TConnectionDialogRequest request;
  request.Mode = mode;
  request.Server = server;
  if (server) {
    request.ConnType = ConnFormKindOfObjectType(LibCC::getObjectType(server));
    request.ServiceProvider = LibCC::getServiceProvider(server);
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
  if (!form || form->exec() != QDialog::Accepted)
    return 0;
  return form->SavedServerHandle();
}
