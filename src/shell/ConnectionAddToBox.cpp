#include "shell/ConnectionAddToBox.h"

#include "core/DeverirThreadCenter.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "model/SignedInClouds.h"
#include "shell/VexmoreMainForm.h"

#include <QPointer>
#include <QStandardItemModel>

using namespace Qt::StringLiterals;

namespace {

enum TAddToRole { CloudRole = Qt::UserRole + 1, ProjectRole, PublicRole };

// The signed-in accounts of the program's context, in its list's order.
QList<TSignedInCloud> ProgramSignedInClouds()
{
  TVexmoreMainForm* mainForm = VexmoreMainForm();
  return mainForm ? SignedInClouds(mainForm->CMContext()) : QList<TSignedInCloud>();
}

} // namespace

struct TConnectionAddToBox::TAccount {
  TSignedInCloud Cloud;
  QList<TCloudProjectInfo> Projects;
};

TConnectionAddToBox::TConnectionAddToBox(QWidget* parent) : QComboBox(parent) { setObjectName(u"cbAddTo"_s); }

bool TConnectionAddToBox::AnyCloudSignedIn() { return !ProgramSignedInClouds().isEmpty(); }

void TConnectionAddToBox::Fill()
{
  clear();
  addItem(Translate(u"Workspace Connections"_s));
  setCurrentIndex(0);
  const QList<TSignedInCloud> clouds = ProgramSignedInClouds();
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
    if (account.Projects.isEmpty())
      continue;
    auto* header = new QStandardItem(account.Cloud.Name);
    header->setFlags(Qt::NoItemFlags);
    QFont bold = font();
    bold.setBold(true);
    header->setFont(bold);
    items->appendRow(header);
    for (const TCloudProjectInfo& project : account.Projects) {
      auto* item = new QStandardItem(u"    "_s + project.name);
      item->setData(QVariant::fromValue<qulonglong>(account.Cloud.Handle), CloudRole);
      item->setData(project.projectUUID, ProjectRole);
      item->setData(account.Cloud.Public, PublicRole);
      item->setToolTip(project.name);
      items->appendRow(item);
    }
  }
  emit ProjectsListed();
}

std::optional<TConnectionAddToBox::TCloudTarget> TConnectionAddToBox::CloudTarget() const
{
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
