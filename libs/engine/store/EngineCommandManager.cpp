/*
 * Turns an argument text into a command and answers questions about it. Each entry point parses
 * the text anew through ParseCommand, which checks the context, splits the text with
 * SplitArgumentText and lets ClassifyCommand name the kind, so no state is kept between calls. The
 * URI tests at the end share their helpers with the classification, so both agree on which URIs
 * belong to this program.
 */
#include "store/EngineCommandManager.h"

#include "store/EngineContext.h"

#include <QLoggingCategory>

using namespace Qt::StringLiterals;

// The category starts at warnings, so the info message of a recorded command appears only when
// logging rules enable it.
Q_LOGGING_CATEGORY(lcCommands, "deverir.engine.commands", QtWarningMsg)

namespace Engine {

namespace {

constexpr char16_t Quote = u'"';
constexpr QStringView OwnUriScheme = u"deverir://";

bool IsBlank(QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; }

// The quoted argument that starts at position, which is left after its closing quote.
QString TakeQuoted(const QString& text, qsizetype& position)
{
  QString argument;
  // Steps over the opening quote, which the caller has already seen.
  ++position;
  while (position < text.size()) {
    const QChar c = text[position++];
    if (c != Quote) {
      argument.append(c);
      continue;
    }
    // A quote ends the argument unless another follows at once. For "a""b" the quote at index 2
    // has a partner at 3, so one quote is kept and reading goes on; the quote at 5 has none, so
    // the result is a"b and position is 6.
    if (position >= text.size() || text[position] != Quote)
      return argument;
    argument.append(c);
    ++position;
  }
  return argument;
}

QString TakeUnquoted(const QString& text, qsizetype& position)
{
  const qsizetype start = position;
  while (position < text.size() && text[position].unicode() > 32)
    ++position;
  return text.mid(start, position - start);
}

bool IsWorkspacePath(const QString& argument)
{
  return argument.endsWith(u".qbi"_s, Qt::CaseInsensitive) || argument.endsWith(u".qcharts"_s, Qt::CaseInsensitive);
}

bool HasOwnScheme(const QString& uri) { return uri.startsWith(OwnUriScheme, Qt::CaseInsensitive); }

// Whether the product of a "deverir://" URI, the part after the scheme up to the first "@", is
// this program's.
bool NamesOwnProduct(const QString& uri)
{
  const QString rest = uri.mid(OwnUriScheme.size());
  const qsizetype at = rest.indexOf(u'@');
  return at >= 0 && rest.left(at).compare(u"bi"_s, Qt::CaseInsensitive) == 0;
}

bool IsOwnObjectUri(const QString& uri) { return HasOwnScheme(uri) && NamesOwnProduct(uri); }

bool IsOption(const QString& argument, const QString& option)
{
  return argument.compare(option, Qt::CaseInsensitive) == 0;
}

// The number of arguments matters: a workspace path counts only when it stands alone, and -uri
// needs exactly one URI after it. A -uri with another program's URI falls through to None, while
// -opentable takes any number of further arguments, even none.
TCommandKind KindOf(const QStringList& arguments)
{
  if (arguments.size() == 1 && IsWorkspacePath(arguments[0]))
    return TCommandKind::OpenWorkspace;
  if (arguments.size() == 2 && IsOption(arguments[0], u"-uri"_s) && IsOwnObjectUri(arguments[1]))
    return TCommandKind::OpenObject;
  if (!arguments.isEmpty() && IsOption(arguments[0], u"-opentable"_s))
    return TCommandKind::OpenTable;
  return TCommandKind::None;
}

QString Describe(const TCommand& command)
{
  QString verb;
  QStringList subjects;
  switch (command.Kind) {
  case TCommandKind::OpenWorkspace:
    verb = u"open workspace"_s;
    subjects = command.Arguments;
    break;
  case TCommandKind::OpenObject:
    verb = u"open object"_s;
    // Drops the option itself, so only what it acts on is described: -opentable t1 becomes open
    // table "t1".
    subjects = command.Arguments.mid(1);
    break;
  case TCommandKind::OpenTable:
    verb = u"open table"_s;
    subjects = command.Arguments.mid(1);
    break;
  case TCommandKind::None:
    break;
  }
  for (const QString& subject : subjects)
    verb += u" \""_s + subject + Quote;
  return verb;
}

} // namespace

QStringList SplitArgumentText(const QString& text)
{
  QStringList arguments;
  qsizetype position = 0;
  const auto skipBlanks = [&] {
    while (position < text.size() && IsBlank(text[position]))
      ++position;
  };
  skipBlanks();
  while (position < text.size()) {
    // Only a quote at the start of an argument is special: a"b" stays one argument with its
    // quotes, while "a"b gives the two arguments a and b, as a closing quote needs no blank after
    // it.
    arguments.append(text[position] == Quote ? TakeQuoted(text, position) : TakeUnquoted(text, position));
    skipBlanks();
  }
  return arguments;
}

TCommand ClassifyCommand(const QStringList& arguments)
{
  TCommand command;
  command.Kind = KindOf(arguments);
  // Arguments stay empty for kind None, so a rejected text leaves nothing behind in the result.
  if (command.Kind != TCommandKind::None)
    command.Arguments = arguments;
  return command;
}

TCommand ParseCommand(TDeverirHandle context, const char* argumentText)
{
  if (ContextObject(context) == 0 || !argumentText)
    return TCommand();
  return ClassifyCommand(SplitArgumentText(QString::fromUtf8(argumentText)));
}

uint8_t CommandManagerIsValidCommand(TDeverirHandle context, const char* arguments)
{
  return ParseCommand(context, arguments).Kind != TCommandKind::None;
}

// Nothing in the classification sets the three run flags, so this and the next two functions
// answer false for valid and invalid commands alike.
uint8_t CommandManagerShouldRunJobInBackground(TDeverirHandle context, const char* arguments)
{
  return ParseCommand(context, arguments).RunsInBackground;
}

uint8_t CommandManagerShouldRunJobInSetupContext(TDeverirHandle context, const char* arguments)
{
  return ParseCommand(context, arguments).RunsInSetupContext;
}

uint8_t CommandManagerShouldRunJobWithNewInstance(TDeverirHandle context, const char* arguments)
{
  return ParseCommand(context, arguments).RunsWithNewInstance;
}

uint8_t CommandManagerExecuteCommand(TDeverirHandle context, const char* arguments)
{
  const TCommand command = ParseCommand(context, arguments);
  if (command.Kind == TCommandKind::None)
    return false;
  qCInfo(lcCommands, "%s: recorded, not carried out", qUtf8Printable(Describe(command)));
  return false;
}

// The URI stays the caller's: nothing in the engine translates one program's URI for another.
uint8_t NeedToRedirectURI(TDeverirHandle context, char** uri)
{
  return ContextObject(context) != 0 && uri && *uri && IsOtherProgramUri(QString::fromUtf8(*uri));
}

bool IsOwnProgramUri(const QString& uri) { return IsOwnObjectUri(uri); }

bool IsOtherProgramUri(const QString& uri) { return HasOwnScheme(uri) && !NamesOwnProduct(uri); }

} // namespace Engine
