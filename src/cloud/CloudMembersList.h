// The member list of the members dialog and the texts typed to add members: the order the dialog
// shows members in, where a member that joins is placed, and how typed e-mail addresses are split
// and checked before anything is sent.
#pragma once

#include "engine/CCDeverirCloud.h"

#include <QList>
#include <QString>
#include <QStringList>

// The owner first, then the signed-in user, then managers, editors and viewers; members without
// an account after all others; within a group by first name, last name and user ID in natural
// order.
void SortCloudProjectMemberInfoList(QList<STCloudProjectMemberInfo>& list, const QString& selfUserUUID);
// Candidates by user ID in natural order.
void SortCloudProjectMemberCandidateInfoList(QList<STCloudProjectMemberCandidateInfo>& list);

// Places a member that joined: the owner in front, members with an account and details after the
// last such member, every other one at the end.
void AddMemberInfo(QList<STCloudProjectMemberInfo>& list, const STCloudProjectMemberInfo& member);

// Splits typed addresses as comma text: commas, blanks, tabs and line breaks separate them,
// a double-quoted item may hold any of them, and a comma at the very end adds an empty item.
QStringList SplitCommaText(const QString& text);
// Whether the text holds an e-mail address somewhere.
bool IsValidEmail(const QString& text);

inline constexpr int MaxMembersAddedAtOnce = 20;
// The reason the typed addresses cannot be sent (the first that is no address, or too many), or
// empty when they can.
QString EnteredUserIDListProblem(const QStringList& userIDs);
