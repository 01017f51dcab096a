// The hover records of an editor: the parser's issues at the mouse's place with the statement
// that holds them, and the identifier under the mouse as the completion lists know it.
#include "EEEditor.h"

#include "EESqlText.h"

#include <QMouseEvent>

#include <algorithm>

namespace Ee {

namespace {

// The statement, between semicolons outside strings and comments, that holds position.
TRange StatementAround(const QByteArray& text, int64_t position, bool hashComments)
{
  // start is the first byte after the last semicolon passed, and offset is the end of the token
  // being looked at. Both are byte offsets in the whole text.
  int64_t start = 0;
  int64_t offset = 0;
  for (const TSqlToken& token : TokenizeSql(text, hashComments)) {
    offset += token.Text.size();
    if (token.Kind != TSqlTokenKind::Symbol || token.Text != ";")
      continue;
    // The semicolon belongs to the statement it ends. In "a; b;" position 1 gives start 0 and
    // length 2, while position 2 gives start 2 and length 3.
    if (position < offset)
      return {start, offset - start};
    start = offset;
  }
  // The last statement needs no semicolon. A position past the end of the text lands here too.
  return {start, int64_t(text.size()) - start};
}

bool SameName(const QByteArray& a, const QByteArray& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A token of a statement that is not blank or a comment, with its offset in the text.
struct TPlacedToken {
  TSqlToken Token;
  int64_t Offset = 0;
};

std::vector<TPlacedToken> MeaningfulTokens(const QByteArray& text, TRange range, bool hashComments)
{
  std::vector<TPlacedToken> tokens;
  int64_t offset = range.Start;
  // Tokens carry no offsets, so they are summed from the range's start. This holds as long as the
  // token texts joined together give back the tokenized text, blanks and comments included.
  for (const TSqlToken& token : TokenizeSql(text.mid(range.Start, range.Length), hashComments)) {
    if (token.Kind != TSqlTokenKind::Space && token.Kind != TSqlTokenKind::LineComment &&
        token.Kind != TSqlTokenKind::BlockComment)
      tokens.push_back({token, offset});
    offset += token.Text.size();
  }
  return tokens;
}

bool IsNameToken(const TSqlToken& token)
{
  // A quoted token counts as a name even when it spells a keyword.
  return token.Kind == TSqlTokenKind::Quoted || (token.Kind == TSqlTokenKind::Word && !IsSqlKeyword(token.Text));
}

bool IsWord(const TSqlToken& token, const char* word)
{
  return token.Kind == TSqlTokenKind::Word && SameName(token.Text, word);
}

QByteArray NameOf(const TSqlToken& token)
{
  // One quote character is cut from each end, so a quoted and an unquoted spelling of a name
  // compare as equal.
  return token.Kind == TSqlTokenKind::Quoted ? token.Text.mid(1, token.Text.size() - 2) : token.Text;
}

// Whether the name at index is declared there: "… AS name", "table name" (an alias without AS)
// or "name AS (" (a common table expression).
bool DeclaresName(const std::vector<TPlacedToken>& tokens, size_t index)
{
  const auto at = [&](size_t i) -> const TSqlToken* { return i < tokens.size() ? &tokens[i].Token : nullptr; };
  // This form is tested before the index 0 check because it looks only forward, so it also works
  // for a statement's first token.
  if (index + 2 < tokens.size() && IsWord(*at(index + 1), "AS") && at(index + 2)->Text == "(")
    return true;
  if (index == 0)
    return false;
  const TSqlToken& before = *at(index - 1);
  if (IsWord(before, "AS"))
    return true;
  // "table alias" and "schema.table alias", not the "owner" of "owner.name".
  const TSqlToken* after = at(index + 1);
  // In "orders o" the name o is declared because the token before it is a name. In "sales.orders"
  // the name orders is not, because a dot stands before it.
  return IsNameToken(before) && !(after && after->Text == ".");
}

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
    // An issue of length 0 still covers one byte: with start 10 it is found at position 10 and not
    // at 11.
    if (position < issue.Start || position >= issue.Start + std::max<int64_t>(issue.Length, 1))
      continue;
    // The text is fetched at the first issue that matches, so a place without issues costs no copy
    // of the document.
    if (text.isNull())
      text = Bytes(0, Length());
    THoverIssue item = issue;
    // The statement is looked up from the issue's start, not from the mouse, so the record does
    // not depend on where within the issue the mouse rests.
    const TRange statement = StatementAround(text, issue.Start, UsesMySqlQuoting(FLanguage));
    item.StatementStart = statement.Start;
    item.StatementLength = statement.Length;
    found.push_back(std::move(item));
  }
  return found;
}

std::vector<THoverIdentifier> TEditor::IdentifiersAt(int64_t position) const
{
  // The last argument, 1, makes Scintilla count word characters alone, so start equals end when
  // position touches no word.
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
      // An unqualified word matches whatever its owner is. After "sales." an entry must also have
      // sales as its ParentInfo.
      if (type.isEmpty() || !SameName(keyword.Name, word) || (!owner.isEmpty() && !SameName(keyword.ParentInfo, owner)))
        continue;
      THoverIdentifier identifier;
      identifier.Start = start;
      identifier.Length = end - start;
      identifier.Name = keyword.Name;
      identifier.Type = type;
      identifier.Comment = keyword.Comment;
      // The path runs from the owner to the object itself. Without a known owner it has one entry.
      if (!keyword.ParentInfo.isEmpty())
        identifier.Path.push_back({keyword.ParentInfo, OwnerTypeOf(keyword.WordType), 0});
      identifier.Path.push_back({keyword.Name, type, 0});
      // The first match ends the search. The map is ordered by list identifier, so the lower
      // identifier wins when two lists hold the same name.
      return {identifier};
    }
  }
  return {};
}

} // namespace Ee

namespace Ee {

bool TEditor::JumpToDeclaration(int64_t position)
{
  if (!FSci || !IsSqlLanguage(FLanguage))
    return false;
  const QByteArray text = Bytes(0, Length());
  const bool hashComments = UsesMySqlQuoting(FLanguage);
  const std::vector<TPlacedToken> tokens =
    MeaningfulTokens(text, StatementAround(text, position, hashComments), hashComments);
  // A position on a blank, on a comment or outside the statement falls into no token, and the jump
  // is refused.
  const auto clicked = std::find_if(tokens.begin(), tokens.end(), [&](const TPlacedToken& placed) {
    return position >= placed.Offset && position < placed.Offset + placed.Token.Text.size();
  });
  if (clicked == tokens.end() || !IsNameToken(clicked->Token))
    return false;
  const QByteArray name = NameOf(clicked->Token);
  // The scan starts at the beginning of the statement, so the earliest declaration wins. The
  // clicked token may itself be that declaration.
  for (size_t index = 0; index < tokens.size(); ++index) {
    const TPlacedToken& placed = tokens[index];
    if (!IsNameToken(placed.Token) || !SameName(NameOf(placed.Token), name) || !DeclaresName(tokens, index))
      continue;
    // The selection covers the token as written, including the quotes of a quoted name.
    FSci->Send(QsciScintillaBase::SCI_SETSEL, placed.Offset, placed.Offset + placed.Token.Text.size());
    FSci->Send(QsciScintillaBase::SCI_SCROLLCARET);
    return true;
  }
  return false;
}

THoverIdentifier TEditor::ClickableIdentifierAt(int64_t position) const
{
  std::vector<THoverIdentifier> known = IdentifiersAt(position);
  if (!known.empty())
    return known.front();
  THoverIdentifier plain;
  const int64_t start = FSci->Send(QsciScintillaBase::SCI_WORDSTARTPOSITION, position, 1);
  const int64_t end = FSci->Send(QsciScintillaBase::SCI_WORDENDPOSITION, position, 1);
  if (end <= start)
    return plain;
  const QByteArray word = Bytes(start, end - start);
  // A quoted name is a name whatever its letters spell.
  const QByteArray before = start > 0 ? Bytes(start - 1, 1) : QByteArray();
  const bool quoted = before == "\"" || before == "`";
  // A number is made of word characters too, so a leading digit rules it out. The word is not
  // empty here, because end is greater than start.
  if ((!quoted && IsSqlKeyword(word)) || (word.front() >= '0' && word.front() <= '9'))
    return plain;
  plain.Start = start;
  plain.Length = end - start;
  plain.Name = word;
  plain.Path.push_back({word, QByteArray(), 0});
  return plain;
}

bool TEditor::PointerEvent(QEvent* event)
{
  const bool move = event->type() == QEvent::MouseMove;
  const bool press = event->type() == QEvent::MouseButtonPress;
  if (!FSci || (!move && !press))
    return false;
  const auto* mouse = static_cast<QMouseEvent*>(event);
  const bool ctrl = mouse->modifiers() & Qt::ControlModifier;
  const QPoint point = mouse->position().toPoint();
  // Without Ctrl the position stays -1 and no identifier is looked up. With Ctrl, Scintilla also
  // answers -1 for a point that is not close to text.
  const int64_t position = ctrl ? FSci->Send(QsciScintillaBase::SCI_POSITIONFROMPOINTCLOSE, point.x(), point.y()) : -1;
  const THoverIdentifier identifier = position >= 0 ? ClickableIdentifierAt(position) : THoverIdentifier();
  const bool overIdentifier = !identifier.Name.isEmpty();
  if (move) {
    // Event 16 is sent when the state changes, not at each mouse move. FHandShown holds the state
    // last reported.
    if (overIdentifier != FHandShown) {
      FHandShown = overIdentifier;
      const uint8_t hand = overIdentifier ? 1 : 0;
      Deliver(16, &hand);
    }
    // A move is not taken, so the widget goes on handling it.
    return false;
  }
  if (mouse->button() != Qt::LeftButton || !overIdentifier)
    return false;
  const TEEHoveredInfo* info = MakeHoveredInfo(position, {}, {identifier});
  // The identifier record belongs to info, which is released right after the delivery. A handler
  // that needs it later must copy it.
  if (info && info->count > 0)
    Deliver(17, info->infos[0].identifier);
  ReleaseHoveredInfo(info);
  return true;
}

} // namespace Ee
