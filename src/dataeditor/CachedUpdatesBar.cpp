/*
 * Tells the user how many record changes are waiting and offers to apply or discard them. One
 * function words the counts and another decides on visibility; the bar's update calls both and
 * passes the button clicks on as its own signals. The same two buttons serve commit and rollback
 * when the changes need those.
 */
#include "dataeditor/CachedUpdatesBar.h"

#include "theme/ThemeStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

using namespace Qt::StringLiterals;

QString PendingRecordsText(const TPendingCounts& counts)
{
  const int total = counts.Total();
  if (total <= 0)
    return {};
  // Kinds with no records are left out: two updates and one insert read "3 pending records
  // (Update: 2, Insert: 1)".
  QStringList details;
  if (counts.Updated > 0)
    details.append(u"Update: %1"_s.arg(counts.Updated));
  if (counts.Inserted > 0)
    details.append(u"Insert: %1"_s.arg(counts.Inserted));
  if (counts.Deleted > 0)
    details.append(u"Delete: %1"_s.arg(counts.Deleted));
  const QString head = total == 1 ? u"1 pending record"_s : u"%1 pending records"_s.arg(total);
  return head + u" ("_s + details.join(u", "_s) + u')';
}

std::optional<bool> CachedUpdatesBarShows(const TPendingCounts& counts, bool needCommitRollback, bool autoApplyChanges,
                                          bool replaceAllMode)
{
  const int total = counts.Total();
  if (needCommitRollback)
    return total > 0;
  if (total <= 0)
    return false;
  if (!autoApplyChanges || replaceAllMode || total > 1)
    return true;
  // A single record under automatic applying gives no answer, and the bar then stays as it is,
  // shown or hidden.
  return std::nullopt;
}

TCachedUpdatesBar::TCachedUpdatesBar(QWidget* parent) : QWidget(parent)
{
  setObjectName(u"FPostAllPanel"_s);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::AlternateBase);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 4, 8, 4);
  FMessage = new QLabel(this);
  FApply = new QPushButton(u"Apply"_s, this);
  FDiscard = new QPushButton(u"Discard"_s, this);
  layout->addWidget(FMessage, 1);
  // The program's action buttons, drawn by its style in the theme's colours.
  for (QPushButton* button : {FApply, FDiscard}) {
    MarkActionButton(button);
    layout->addWidget(button);
  }
  connect(FApply, &QPushButton::clicked, this, &TCachedUpdatesBar::ApplyClicked);
  connect(FDiscard, &QPushButton::clicked, this, &TCachedUpdatesBar::DiscardClicked);
  // Hidden explicitly, so that showing the parent does not bring the bar up before there is
  // something pending.
  setVisible(false);
}

void TCachedUpdatesBar::ShowFor(const TPendingCounts& counts, bool needCommitRollback, bool autoApplyChanges,
                                bool replaceAllMode)
{
  // Kept even when the bar stays hidden, since the code below may return early.
  FUnsavedRecords = counts.Total();
  FCommitRollback = needCommitRollback;
  if (const std::optional<bool> shows =
        CachedUpdatesBarShows(counts, needCommitRollback, autoApplyChanges, replaceAllMode))
    setVisible(*shows);
  // Asks whether the bar itself is hidden, not whether it is on screen, so its texts are also set
  // while its parent is not shown yet.
  if (isHidden())
    return;
  FMessage->setText(PendingRecordsText(counts));
  FApply->setText(needCommitRollback ? u"Commit"_s : u"Apply"_s);
  FDiscard->setText(needCommitRollback ? u"Rollback"_s : u"Discard"_s);
}
