// Records that both the core library and the editor library read: the identifiers the core
// library's identifier cache delivers, the parser's suggestion lists and its syntax issues.
// Texts are NUL-terminated UTF-8; positions and lengths are byte offsets into the script.
#pragma once

#include "DeverirAbi.h"

// Kinds of completion entry (word types): the image and the rank of an entry follow its kind.
enum TCompletionWordType : int32_t {
  cwtKeyword = 1,
  cwtFunction = 2,
  cwtSchema = 3,
  cwtCatalog = 4,
  cwtTable = 6,
  cwtView = 7,
  cwtField = 8,
  cwtSnippet = 9,
  cwtParameter = 10,
  cwtScriptVariable = 20,
};

// Receives one identifier of the identifier cache: its kind, name and the names of its parent
// and grandparent (empty where there is none). userInfo is the caller's, handed back untouched.
typedef void (*TIdentifierCallback)(void* userInfo, int32_t wordType, const char* name, const char* parentName,
                                    const char* grandParentName);

typedef struct TCompletionSuggestion {
  int32_t wordType;
  int32_t reserved;
  const char* name;       // shown and matched
  const char* insertText; // inserted for the typed part (a quoted name where the name needs it)
  const char* parentName; // the owner shown beside the name: the table of a column, the schema of a table
} TCompletionSuggestion;
static_assert(sizeof(TCompletionSuggestion) == 32, "TCompletionSuggestion layout");

// The suggestions for one caret position; prefixStart and prefixLength give the part of the word
// typed so far, which an accepted entry replaces.
typedef struct TCompletionSuggestionList {
  int64_t count;
  const TCompletionSuggestion* items;
  int64_t prefixStart;
  int64_t prefixLength;
} TCompletionSuggestionList;
static_assert(sizeof(TCompletionSuggestionList) == 32, "TCompletionSuggestionList layout");

typedef struct TParseIssue {
  int64_t position;
  int64_t length;
  const char* message;
} TParseIssue;
static_assert(sizeof(TParseIssue) == 24, "TParseIssue layout");

// The readable head of a parse result: the syntax issues of the whole script in text order.
typedef struct TParseResultView {
  int64_t issueCount;
  const TParseIssue* issues;
} TParseResultView;
static_assert(sizeof(TParseResultView) == 16, "TParseResultView layout");
