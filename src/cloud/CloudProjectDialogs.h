// The cloud project dialogs as the cloud manager, the start page and the connection dialogs open
// them: a new project of a cloud account, the members of one of its projects, and the cloud
// message window of an account. Each shows a modal window over owner and returns when it closes.
// Main thread only.
#pragma once

#include "engine/CCDeverirCloud.h"

#include <QString>

#include <optional>

class QWidget;

// The new-project dialog for the cloud object; the project the service created, or nothing when
// the user cancelled.
std::optional<TCloudProjectInfo> ExecCloudNewProjectDialog(QWidget* owner, TDeverirHandle hCloud);

// The members dialog of the cloud object's project. With addAfterLoading the add flow opens once
// the members are listed (when the signed-in user may add members).
void ExecCloudProjectMembersDialog(QWidget* owner, TDeverirHandle hCloud, const TCloudProjectInfo& project,
                                   bool addAfterLoading = false);

enum class TCloudMessageKind { ConflictFiles, LastUploadResult };

// The read-only message window of the cloud object: the objects its uploads left in conflict
// (fetched from the service while the window shows) or what its last upload did. displayName
// names the account in the title.
void ExecCloudMessageWindow(QWidget* owner, TDeverirHandle hCloud, const QString& displayName, TCloudMessageKind kind);
