// Snippets: reusable pieces of script text with placeholders, listed in a project's snippet list.
//
// The user's snippets are JSON files in the data folder
// ($XDG_DATA_HOME/deverir-dravent/snippets/), one per snippet and named after it
// ("<name>.json"), so that a name with a path separator, a NUL character or "..", or an empty one,
// is refused. Files are written whole and atomically. A file that cannot be read is reported
// (file and place) and left as it is: no snippet of that name may be saved over it. Beside them
// the project lists the engine's presets, which are read-only.
//
// A cloud project's own snippets are kept apart, in a folder of the project's
// (snippets/cloud/<project UUID>/), so that no other project lists them and none is written over
// a snippet of the user's of the same name; the project's sync lists them, the folder read leaves
// them as they are.
//
// The snippet designer edits a snippet through form services of kind FormTypeSnippetForm
// (EngineSnippetForm.h).
//
// Threads: any thread.
#pragma once

#include "ObjectTypes.h"
#include "PropertyNumbers.h"
#include "cc_engine.h"

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace Engine {

namespace SnippetProp {
#define DEVERIR_PROPERTY_TABLE "properties/files/FileProperties.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/files/Snippet.tbl"
#include "PropertyConstants.inc"
// A cloud snippet's revision on its service, which its file was made from.
inline constexpr int32_t CloudRevision = Key + 1;
} // namespace SnippetProp

// A placeholder: byte offset and length in the UTF-8 code.
namespace RangeProp {
#define DEVERIR_PROPERTY_TABLE "properties/files/Range.tbl"
#include "PropertyConstants.inc"
} // namespace RangeProp

inline constexpr int32_t FormTypeSnippetForm = 120;

// What a snippet holds, apart from where it is kept.
struct TSnippetValues {
  QString Name;
  int32_t ConnType = 0;
  QString Label;
  QString Remarks;
  QString Code;
  std::vector<std::pair<int64_t, int64_t>> Placeholders; // location, length
  bool IsPreset = false;
  bool operator==(const TSnippetValues&) const = default;
};

// The snippet and range types; RegisterServerTypes calls it before it registers the project.
void RegisterSnippetTypes();

// The folder of the user's snippets (not made).
QString SnippetFolder();
// False with the reason when the name cannot be a snippet's.
[[nodiscard]] bool CheckSnippetName(const QString& name, QString& error);

// Lists the presets and the folder's snippets in the project: a snippet still there keeps its
// handle. The files that can be read are listed even when others cannot: false then, with an
// error naming each file that could not be read and where.
[[nodiscard]] bool FetchProjectSnippets(TDeverirHandle project, QString& error);
// Tells the context's observers that the project's snippet list changed ("ProjectObjectListFetched"
// with the snippet type as user information).
void PostSnippetsFetched(TDeverirHandle context, TDeverirHandle project);
// Removes the snippet's file and the snippet; presets are refused.
[[nodiscard]] bool DeleteSnippet(TDeverirHandle context, TDeverirHandle snippet, QString& error);

// A snippet's values as its object holds them, placeholders included.
TSnippetValues ReadSnippetValues(TDeverirHandle snippet);
// The snippet file's text for the values, and the values of a file's text: false with the
// reason (and the byte offset of a syntax error) when the text is no snippet.
QByteArray SnippetFileText(const TSnippetValues& values);
[[nodiscard]] bool ParseSnippetFile(const QByteArray& text, TSnippetValues& values, QString& error);

// Writes the snippet file of a designer's copy and then the listed snippet: target, or a new
// snippet of the project (added) when target is nil. A CC_DESIGN_FORM_SAVE_ code; error says why
// a save failed.
int32_t SaveSnippetCopy(TDeverirHandle dirty, TDeverirHandle project, TDeverirHandle target, TDeverirHandle& added,
                        QString& error);
// SaveSnippetCopy with the values given (their name names the file).
int32_t SaveSnippetValues(TSnippetValues values, TDeverirHandle project, TDeverirHandle target, TDeverirHandle& added,
                          QString& error);
// SaveSnippetValues for the snippet the cloud service keeps in the project under that UUID, at that
// revision and in step with it: the project's snippet of that UUID takes the values, or a new one
// is listed with its cloud marks at once (saved), so that a sync and a save bringing the same new
// snippet keep one.
int32_t SaveCloudSnippetValues(TSnippetValues values, TDeverirHandle project, const QString& objectUuid,
                               int32_t revision, TDeverirHandle& saved, QString& error);
// Gives a designer's copy the placeholders of the original, which a plain copy leaves with it.
bool TakeSnippetPlaceholders(TDeverirHandle copy, TDeverirHandle original);

} // namespace Engine
