#include "widgets/UIResponseErrorBar.h"

#include "core/DeverirThreadCenter.h"
#include "engine/CCDeverir.h"
#include "theme/NotificationBar.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TUIResponseErrorBar::TUIResponseErrorBar(QWidget* parent, std::function<TDeverirHandle()> service)
    : QWidget(parent), FService(std::move(service))
{
  setObjectName(u"plNotificationBarError"_s);
  FBar = CreateNotificationBar(this);
  FBar->setObjectName(u"NotificationBarUIResponseError"_s);
  FBar->SetStyle(nbsError);
  FBar->SetShowDismissButton(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FBar);
  hide();
}

void TUIResponseErrorBar::UpdateError(const QString& message, const QString& url, const QString& urlCaption,
                                      const QList<TAction>& actions)
{
  hide();
  FActions = actions;
  QStringList captions;
  for (const TAction& action : FActions)
    captions << action.first;
  FBar->ShowErrorWithActions(message, url, urlCaption, captions,
                             [this](const QString& caption) { ButtonClick(caption); });
  setFixedHeight(FBar->height());
  setVisible(!message.isEmpty());
}

void TUIResponseErrorBar::ButtonClick(const QString& caption)
{
  // Two actions of one caption: the first of them runs.
  TDeverirHandle action = 0;
  for (const TAction& entry : FActions)
    if (entry.first == caption) {
      action = entry.second;
      break;
    }
  // The bar goes when its action starts: a new error that the action leads to may arrive before
  // the action's worker has ended, and must stay.
  hide();
  if (!action || !DeverirThreadCenter)
    return;
  const TDeverirHandle service = FService();
  DeverirThreadCenter->StartThread(
    [service, action] { CCDeverir->chartsWorkspaceFormRunUIResponseAction(service, action); });
}
