// Snippets: reusable pieces of script text with placeholders, listed in a project's snippet list.
//
// The user's snippets are JSON files in the data folder
// ($XDG_DATA_HOME/deverir-dravent/snippets/), one per snippet and named after it
// ("<name>.json"), so that a name with a path separator, a NUL character or "..", or an empty one,
// is refused. Files are written whole and atomically. A file that cannot be read is reported
// (file and place) and left as it is: no snippet of that name may be saved over it. Beside them
// the project lists the engine's presets, which are read-only.
//
// The snippet designer edits a snippet through form services of kind FormTypeSnippetForm
// (EngineSnippetForm.h).
//
// Threads: any thread.
#pragma once

#include "cc_engine.h"

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace Engine {

namespace SnippetType {
inline constexpr int32_t Snippet = 827;
inline constexpr int32_t Range = 739;
} // namespace SnippetType

namespace SnippetProp {
inline constexpr int32_t OldName = 0;
inline constexpr int32_t Name = 1;
inline constexpr int32_t DisplayName = 2;
inline constexpr int32_t FileSize = 4;
inline constexpr int32_t CreateTime = 5;
inline constexpr int32_t ModifyTime = 6;
inline constexpr int32_t AccessTime = 7;
inline constexpr int32_t Path = 8;
inline constexpr int32_t IsPreset = 21;
inline constexpr int32_t ConnType = 22;
inline constexpr int32_t Label = 23;
inline constexpr int32_t Comment = 24;
inline constexpr int32_t Text = 25;
inline constexpr int32_t Placeholders = 26;
// The engine's own: what tells one listed snippet from another across fetches (its file's path,
// or the preset's name).
inline constexpr int32_t Key = 1000;
} // namespace SnippetProp

// A placeholder: byte offset and length in the UTF-8 code.
namespace RangeProp {
inline constexpr int32_t Location = 0;
inline constexpr int32_t Length = 1;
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
bool CheckSnippetName(const QString& name, QString& error);

// Lists the presets and the folder's snippets in the project: a snippet still there keeps its
// handle. The files that can be read are listed even when others cannot: false then, with an
// error naming each file that could not be read and where.
bool FetchProjectSnippets(TDeverirHandle project, QString& error);
// Tells the context's observers that the project's snippet list changed ("ProjectObjectListFetched"
// with the snippet type as user information).
void PostSnippetsFetched(TDeverirHandle context, TDeverirHandle project);
// Removes the snippet's file and the snippet; presets are refused.
bool DeleteSnippet(TDeverirHandle context, TDeverirHandle snippet, QString& error);

// A snippet's values as its object holds them, placeholders included.
TSnippetValues ReadSnippetValues(TDeverirHandle snippet);
// The snippet file's text for the values, and the values of a file's text: false with the
// reason (and the byte offset of a syntax error) when the text is no snippet.
QByteArray SnippetFileText(const TSnippetValues& values);
bool ParseSnippetFile(const QByteArray& text, TSnippetValues& values, QString& error);

// Writes the snippet file of a designer's copy and then the listed snippet: target, or a new
// snippet of the project (added) when target is nil. A CC_DESIGN_FORM_SAVE_ code; error says why
// a save failed.
int32_t SaveSnippetCopy(TDeverirHandle dirty, TDeverirHandle project, TDeverirHandle target, TDeverirHandle& added,
                        QString& error);
// Gives a designer's copy the placeholders of the original, which a plain copy leaves with it.
bool TakeSnippetPlaceholders(TDeverirHandle copy, TDeverirHandle original);

} // namespace Engine
