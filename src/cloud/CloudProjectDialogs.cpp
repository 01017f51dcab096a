/*
 * Runs each cloud dialog modally: create, prepare under a wait cursor, execute, destroy.
 * Preparation sits in an inner block whose end restores the cursor before exec starts.
 */
#include "cloud/CloudProjectDialogs.h"

#include "cloud/CloudMembersForm.h"
#include "cloud/CloudMessageForm.h"
#include "cloud/CloudProjectForm.h"

#include <QApplication>
#include <QCursor>

namespace {

// The hourglass while a dialog is made and prepared.
class TWaitCursor {
public:
  // Qt stacks override cursors, so each set needs exactly one restore; the destructor gives it
  // however the scope is left.
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  // A copy would restore the cursor a second time.
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

} // namespace

std::optional<TCloudProjectInfo> ExecCloudNewProjectDialog(QWidget* owner, TDeverirHandle hCloud)
{
  TDeverirSyncManageProjectForm* form = nullptr;
  {
    const TWaitCursor wait;
    form = new TDeverirSyncManageProjectForm(owner);
    form->PrepareShow(hCloud);
  }
  const bool created = form->exec() == QDialog::Accepted;
  // NewProject returns a reference into the form, so the project is copied out before the form is
  // deleted.
  std::optional<TCloudProjectInfo> project = created ? form->NewProject() : std::nullopt;
  delete form;
  return project;
}

void ExecCloudProjectMembersDialog(QWidget* owner, TDeverirHandle hCloud, const TCloudProjectInfo& project,
                                   bool addAfterLoading)
{
  TDeverirSyncManageProjectMembersForm* form = nullptr;
  {
    const TWaitCursor wait;
    form = new TDeverirSyncManageProjectMembersForm(owner);
    form->PrepareShow(hCloud, project);
    // The mode is set after PrepareShow, still before exec.
    if (addAfterLoading)
      form->SetMode(fmLoadingThenAdd);
  }
  form->exec();
  delete form;
}

void ExecCloudMessageWindow(QWidget* owner, TDeverirHandle hCloud, const QString& displayName, TCloudMessageKind kind)
{
  TCloudMessageForm form(owner);
  if (kind == TCloudMessageKind::ConflictFiles)
    form.PrepareShowConflictDetails(hCloud, displayName);
  else
    form.PrepareShowPendingResult(hCloud, displayName);
  form.exec();
}
