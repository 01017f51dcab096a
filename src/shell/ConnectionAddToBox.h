// The connection dialog's "Add To" choice for a new or duplicated connection: the saved
// connections ("Workspace Connections") first, then a header per signed-in cloud account and under
// it that account's projects as its service lists them, fetched on a worker each time the box is
// filled, and at the end of each account's projects "New Project...", which opens the new-project
// dialog of that account and chooses the project made (or the saved connections again when the
// user cancels). A cloud project chosen gets a copy of the connection's settings instead of the
// saved connections; its passwords stay here, as the remark under the box says.
//
// Main thread; the fetch's result is dropped when the box is gone.
#pragma once

#include "DeverirAbi.h"

#include <QComboBox>
#include <QString>

#include <optional>

class TConnectionAddToBox : public QComboBox {
  Q_OBJECT
public:
  struct TCloudTarget {
    TDeverirHandle Cloud = 0;
    QString ProjectUUID;
    QString ProjectName;
    bool PublicCloud = false;
  };

  explicit TConnectionAddToBox(QWidget* parent = nullptr);

  // Whether a cloud account of the program's context is signed in and its session not expired.
  static bool AnyCloudSignedIn();
  // The saved connections, chosen, and the signed-in accounts' projects once their service listed them.
  void Fill();
  // The cloud project chosen; none for the saved connections.
  std::optional<TCloudTarget> CloudTarget() const;
  // What the remark under the box says for the choice: empty for the saved connections.
  QString SavePasswordRemark() const;

signals:
  // The projects of every signed-in account are in the box (or their fetch failed).
  void ProjectsListed();

private:
  struct TAccount;
  void AddProjects(const QList<TAccount>& accounts);
  void OnActivated(int index);
};
