// A host of the manage-connections window for the tests: it records what the window asked of it
// (dialogs opened, questions, errors) and answers as the test set it.
#pragma once

#include "shell/ManageConnectionsHost.h"

#include <QStringList>

#include <functional>

// Each override opens nothing: it appends to one of three lists and returns at once, some with an
// answer from the fields below. A test sets those fields before it drives the window and reads the
// lists afterwards; order is kept within a list, not between lists.
class TRecordingManageHost : public TManageConnectionsHost {
public:
  TDeverirHandle NewConnection(QWidget*, TDeverirHandle project, TDeverirHandle group) override
  {
    // Keeps only whether each handle was nonzero: project 7 with group 0 gives "new 1 0".
    Calls.append(QStringLiteral("new %1 %2").arg(project != 0).arg(group != 0));
    // Calling an empty std::function throws, so an unset answer gives 0 instead.
    return NewAnswer ? NewAnswer() : 0;
  }
  bool EditConnection(QWidget*, TDeverirHandle server) override
  {
    Calls.append(QStringLiteral("edit %1").arg(server));
    return false;
  }
  TDeverirHandle DuplicateConnection(QWidget*, TDeverirHandle server, TDeverirHandle) override
  {
    Calls.append(QStringLiteral("duplicate %1").arg(server));
    return 0;
  }
  bool ConfirmDelete(QWidget*, const QString& question) override
  {
    Questions.append(question);
    return ConfirmAnswer;
  }
  void ShowError(QWidget*, const QString& message) override { Errors.append(message); }
  bool NewProject(QWidget*, TDeverirHandle cloud) override
  {
    Calls.append(QStringLiteral("new project %1").arg(cloud != 0));
    return NewProjectAnswer ? NewProjectAnswer(cloud) : false;
  }
  bool ConfirmCopy(QWidget*, const QString& question, bool& includeSubObjects) override
  {
    Questions.append(question);
    // Written even when the answer is false.
    includeSubObjects = IncludeAnswer;
    return ConfirmAnswer;
  }

  std::function<TDeverirHandle()> NewAnswer;
  std::function<bool(TDeverirHandle cloud)> NewProjectAnswer;
  // Shared by ConfirmDelete and ConfirmCopy, so both refuse until a test sets it.
  bool ConfirmAnswer = false;
  bool IncludeAnswer = true;
  QStringList Calls, Questions, Errors;
};
