// Copying or moving a snippet into a project of a signed-in cloud account, for the snippet panel:
// the projects each account's service lists (fetched on a worker whenever the panel asks, and
// offered from the last answer), the "Copy Snippet To" and "Move Snippet To" submenus built from
// them, and a result bar per copy at the bottom of the list, stacked newest lowest, each showing
// its loading text for at least half a second and hiding itself five seconds after its result.
//
// Main thread; the copy runs on a worker that only calls the core library, and its result is
// dropped when the owner form is gone.
#pragma once

#include "engine/CCDeverir.h"

#include "DeverirAbi.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QMenu;
class QWidget;
class TBufferNotificationBar;
class TCMContext;

// The context whose cloud accounts the copies go to: the program's, which the main form hands in
// while it lives (nil before and after).
void SetSnippetCloudContext(TCMContext* context);
TCMContext* SnippetCloudContext();

class TSnippetCloudCopies : public QObject {
  Q_OBJECT
public:
  // The bars stand in panel, across its width.
  TSnippetCloudCopies(QWidget* panel, QObject* parent);

  // Whether an account of the context is signed in and its session not expired.
  static bool AnySignedIn(TCMContext* context);
  // Asks the signed-in accounts of the context for their projects again.
  void FetchProjects(TCMContext* context);
  // Fills the submenu: "My Connections" when localProject is given (a snippet of another
  // project), then a header per account with projects, then its projects but the snippet's own
  // (ownProjectUuid). Enabled when it has entries.
  void FillMenu(QMenu* menu, bool isMove, TDeverirHandle snippet, const QString& snippetName,
                TDeverirHandle localProject, const QString& ownProjectUuid, uint32_t ownerFormID);
  // The copy (or move) of the snippet into the cloud project, with its bar.
  void CopyToProject(TDeverirHandle snippet, const QString& snippetName, TDeverirHandle cloud,
                     const TCloudProjectInfo& project, bool isMove, uint32_t ownerFormID);
  // The copy (or move) of the snippet back among the user's own snippets, with its bar.
  void CopyToLocalProject(TDeverirHandle snippet, const QString& snippetName, TDeverirHandle localProject,
                          bool isMove, uint32_t ownerFormID);
  const QList<QPointer<TBufferNotificationBar>>& Bars() const { return FBars; }

signals:
  void ProjectsFetched();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct TAccount {
    TDeverirHandle Cloud = 0;
    QString Name;
    QList<TCloudProjectInfo> Projects;
  };
  // Shows the loading bar, runs copy on a worker and tells its result in the bar.
  void StartCopy(const std::function<bool()>& copy, const QString& snippetName, const QString& projectName,
                 bool isMove, uint32_t ownerFormID);
  void LayoutBars();

  QWidget* FPanel;
  QList<TAccount> FAccounts;
  QList<QPointer<TBufferNotificationBar>> FBars;
};
