// The hover records of the editor library: what it knows about the place the mouse rests on,
// handed to the program with event 15 and kept alive until the program releases them.
#pragma once

#include "ee.h"

#include <QByteArray>

#include <vector>

namespace Ee {

struct THoverIssue {
  int32_t Level = 2;
  int64_t Start = 0;
  int64_t Length = 0;
  int64_t StatementStart = 0;
  int64_t StatementLength = 0;
  QByteArray Message;
};

struct THoverPathEntry {
  QByteArray Name;
  QByteArray Type;
  TDeverirHandle Ref = 0;
};

struct THoverIdentifier {
  int64_t Start = 0;
  int64_t Length = 0;
  QByteArray Name;
  QByteArray Type;
  QByteArray Comment;
  std::vector<THoverPathEntry> Path;
};

// A new record, issues first; nil when there is nothing to tell. The record stays valid until
// ReleaseHoveredInfo.
const TEEHoveredInfo* MakeHoveredInfo(int64_t textPos, const std::vector<THoverIssue>& issues,
                                      const std::vector<THoverIdentifier>& identifiers);
// Frees a record made here; any other pointer, and one released before, is ignored.
void ReleaseHoveredInfo(const TEEHoveredInfo* info);

// The type text of an identifier of a completion word type ("TABLE ID", "COLUMN ID", …); empty
// for a kind that names no database object.
QByteArray HoverTypeOfWordType(int32_t wordType);

} // namespace Ee
