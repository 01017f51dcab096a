// What the project dialogs share: the texts of the rights in a project, a rights box filled with
// the rights a member can be given, the kind of a cloud account, the message of a failed request
// and the dialog's own requests on a worker.
#pragma once

#include "engine/CCDeverirCloud.h"

#include <QString>

#include <functional>

class QComboBox;

// "Can View", "Can Edit", "Can Manage & Edit"; empty for the other rights.
QString CloudProjectRightsToText(TCMCloudProjectRights rights);
// Manage, Write and Read in that order, each holding its rights as data, Write selected.
void FillCloudProjectRightsBox(QComboBox* box);
TCMCloudProjectRights SelectedCloudProjectRights(const QComboBox* box);

// The public cloud takes typed e-mail addresses for new members, a private cloud picks them.
bool IsPublicCloud(TDeverirHandle hCloud);

// The message of the calling thread's last failed cloud request, taken out of the queue.
QString TakeLastCloudError();

// Runs the work on a worker whose cloud requests carry the dialog's identity, so that closing the
// dialog stops its own requests alone (CancelDialogRequests), not the account's other work.
void StartDialogRequest(uint32_t formID, std::function<void()> work);
void CancelDialogRequests(uint32_t formID);
