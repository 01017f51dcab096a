// The hover records of an editor: the parser's issues at the mouse's place with the statement
// that holds them, and the identifier under the mouse as the completion lists know it.
#include "EEEditor.h"

#include "EESqlText.h"

#include <algorithm>

namespace Ee {

namespace {

// The statement, between semicolons outside strings and comments, that holds position.
TRange StatementAround(const QByteArray& text, int64_t position, bool hashComments)
{
  int64_t start = 0;
  int64_t offset = 0;
  for (const TSqlToken& token : TokenizeSql(text, hashComments)) {
    offset += token.Text.size();
    if (token.Kind != TSqlTokenKind::Symbol || token.Text != ";")
      continue;
    if (position < offset)
      return {start, offset - start};
    start = offset;
  }
  return {start, int64_t(text.size()) - start};
}

bool SameName(const QByteArray& a, const QByteArray& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QByteArray OwnerTypeOf(int32_t wordType)
{
  // A column belongs to a table, a table or view to a schema.
  return wordType == cwtField ? QByteArray("TABLE ID") : QByteArray("SCHEMA ID");
}

} // namespace

void TEditor::HoverAt(int64_t position)
{
  if (!FSci)
    return;
  const std::vector<THoverIssue> issues = IssuesAt(position);
  const std::vector<THoverIdentifier> identifiers = IdentifiersAt(position);
  if (const TEEHoveredInfo* info = MakeHoveredInfo(position, issues, identifiers))
    Deliver(15, info);
}

std::vector<THoverIssue> TEditor::IssuesAt(int64_t position) const
{
  std::vector<THoverIssue> found;
  QByteArray text;
  for (const THoverIssue& issue : FIssues) {
    if (position < issue.Start || position >= issue.Start + std::max<int64_t>(issue.Length, 1))
      continue;
    if (text.isNull())
      text = Bytes(0, Length());
    THoverIssue item = issue;
    const TRange statement = StatementAround(text, issue.Start, UsesMySqlQuoting(FLanguage));
    item.StatementStart = statement.Start;
    item.StatementLength = statement.Length;
    found.push_back(std::move(item));
  }
  return found;
}

std::vector<THoverIdentifier> TEditor::IdentifiersAt(int64_t position) const
{
  const int64_t start = FSci->Send(QsciScintillaBase::SCI_WORDSTARTPOSITION, position, 1);
  const int64_t end = FSci->Send(QsciScintillaBase::SCI_WORDENDPOSITION, position, 1);
  if (end <= start)
    return {};
  const QByteArray word = Bytes(start, end - start);
  // A qualified name (owner.name) narrows the search to the owner's members.
  const QByteArray owner = IdentifierParent(Bytes(0, end), start, 1);
  for (const auto& [listID, keywords] : FDynamicLists) {
    for (const TKeyword& keyword : keywords) {
      const QByteArray type = HoverTypeOfWordType(keyword.WordType);
      if (type.isEmpty() || !SameName(keyword.Name, word) || (!owner.isEmpty() && !SameName(keyword.ParentInfo, owner)))
        continue;
      THoverIdentifier identifier;
      identifier.Start = start;
      identifier.Length = end - start;
      identifier.Name = keyword.Name;
      identifier.Type = type;
      identifier.Comment = keyword.Comment;
      if (!keyword.ParentInfo.isEmpty())
        identifier.Path.push_back({keyword.ParentInfo, OwnerTypeOf(keyword.WordType), 0});
      identifier.Path.push_back({keyword.Name, type, 0});
      return {identifier};
    }
  }
  return {};
}

} // namespace Ee
