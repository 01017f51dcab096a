/*
 * Offers the places a new connection can be saved to and turns the chosen row back into a target.
 * Fill shows the saved connections at once and has a worker fetch each account's projects;
 * AddProjects then appends them on the main thread and emits ProjectsListed. What a row stands for
 * is kept in its item data roles, which OnActivated and CloudTarget read back, so no separate list
 * has to match the rows.
 */
#include "shell/ConnectionAddToBox.h"

#include "cloud/CloudProjectForm.h"
#include "core/DeverirThreadCenter.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "model/SignedInClouds.h"
#include "shell/VexmoreMainForm.h"

#include <QApplication>
#include <QPointer>
#include <QStandardItemModel>

using namespace Qt::StringLiterals;

namespace {

// A row is told apart by the roles it has: a project has ProjectRole, the row that makes a project
// has NewProjectRole, and the first row and the headers have neither.
enum TAddToRole { CloudRole = Qt::UserRole + 1, ProjectRole, PublicRole, NewProjectRole };

// The signed-in accounts of the program's context, in its list's order.
QList<TSignedInCloud> ProgramSignedInClouds()
{
  TVexmoreMainForm* mainForm = VexmoreMainForm();
  return mainForm ? SignedInClouds(mainForm->CMContext()) : QList<TSignedInCloud>();
}

QStandardItem* ProjectItem(const TSignedInCloud& cloud, const TCloudProjectInfo& project)
{
  auto* item = new QStandardItem(u"    "_s + project.name);
  item->setData(QVariant::fromValue<qulonglong>(cloud.Handle), CloudRole);
  item->setData(project.projectUUID, ProjectRole);
  item->setData(cloud.Public, PublicRole);
  // CloudTarget takes the project's name from the tooltip, because the item's text starts with the
  // indent.
  item->setToolTip(project.name);
  return item;
}

QStandardItem* NewProjectItem(const TSignedInCloud& cloud)
{
  auto* item = new QStandardItem(u"    "_s + Translate(u"New Project"_s) + u"..."_s);
  item->setData(QVariant::fromValue<qulonglong>(cloud.Handle), CloudRole);
  item->setData(cloud.Public, PublicRole);
  item->setData(true, NewProjectRole);
  return item;
}

} // namespace

struct TConnectionAddToBox::TAccount {
  TSignedInCloud Cloud;
  QList<TCloudProjectInfo> Projects;
};

TConnectionAddToBox::TConnectionAddToBox(QWidget* parent) : QComboBox(parent)
{
  setObjectName(u"cbAddTo"_s);
  connect(this, &QComboBox::activated, this, &TConnectionAddToBox::OnActivated);
}

bool TConnectionAddToBox::AnyCloudSignedIn() { return !ProgramSignedInClouds().isEmpty(); }

void TConnectionAddToBox::Fill()
{
  clear();
  addItem(Translate(u"Workspace Connections"_s));
  setCurrentIndex(0);
  const QList<TSignedInCloud> clouds = ProgramSignedInClouds();
  // Turns null when the box is destroyed. The worker only passes it on; it is tested and used in
  // the queued step on the main thread.
  const QPointer<TConnectionAddToBox> box(this);
  DeverirThreadCenter->StartThread([box, clouds] {
    QList<TAccount> accounts;
    for (const TSignedInCloud& cloud : clouds) {
      TAccount account{cloud, {}};
      // An account whose projects cannot be listed offers none; the saved connections remain.
      if (!CCDeverir->deverirSyncFetchProjects(cloud.Handle, account.Projects))
        CCDeverir->qwsDiscardErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket());
      accounts.append(account);
    }
    DeverirThreadCenter->Queue([box, accounts] {
      if (box)
        box->AddProjects(accounts);
    });
  });
}

void TConnectionAddToBox::AddProjects(const QList<TAccount>& accounts)
{
  auto* items = qobject_cast<QStandardItemModel*>(model());
  for (const TAccount& account : accounts) {
    auto* header = new QStandardItem(account.Cloud.Name);
    // Without flags a header can be neither selected nor activated.
    header->setFlags(Qt::NoItemFlags);
    QFont bold = font();
    bold.setBold(true);
    header->setFont(bold);
    items->appendRow(header);
    for (const TCloudProjectInfo& project : account.Projects)
      items->appendRow(ProjectItem(account.Cloud, project));
    items->appendRow(NewProjectItem(account.Cloud));
  }
  emit ProjectsListed();
}

void TConnectionAddToBox::OnActivated(int index)
{
  // The activated signal comes from the user's pick alone, so the setCurrentIndex calls below do
  // not run this again.
  if (!itemData(index, NewProjectRole).toBool())
    return;
  const TSignedInCloud cloud{TDeverirHandle(itemData(index, CloudRole).toULongLong()), QString(), QString(),
                             itemData(index, PublicRole).toBool()};
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TDeverirSyncManageProjectForm dialog(window());
  dialog.PrepareShow(cloud.Handle);
  // Restored before exec, or the dialog would run under the wait cursor.
  QApplication::restoreOverrideCursor();
  if (dialog.exec() != QDialog::Accepted || !dialog.NewProject()) {
    setCurrentIndex(0);
    return;
  }
  // The project made stands last among its account's projects, chosen.
  qobject_cast<QStandardItemModel*>(model())->insertRow(index, ProjectItem(cloud, *dialog.NewProject()));
  // The insertion pushes the "New Project" row down by one and the selection with it. With that
  // row at index 4, the project takes 4 and the selection would stay on 5.
  setCurrentIndex(index);
}

std::optional<TConnectionAddToBox::TCloudTarget> TConnectionAddToBox::CloudTarget() const
{
  // Only project rows hold this role, so every other row, and an empty box, gives no target.
  const QString project = currentData(ProjectRole).toString();
  if (project.isEmpty())
    return std::nullopt;
  return TCloudTarget{TDeverirHandle(currentData(CloudRole).toULongLong()), project,
                      itemData(currentIndex(), Qt::ToolTipRole).toString(), currentData(PublicRole).toBool()};
}

QString TConnectionAddToBox::SavePasswordRemark() const
{
  const std::optional<TCloudTarget> target = CloudTarget();
  if (!target)
    return QString();
  return u"* "_s + (target->PublicCloud ? Translate(u"All passwords will not be saved to Deverir Cloud."_s)
                                        : Translate(u"All passwords will not be saved to cloud service."_s));
}
