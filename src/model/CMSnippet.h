// A snippet: a reusable piece of script text with placeholders, kept as a file (preset snippets
// come with the program) and synchronised with the cloud in a cloud project.
#pragma once

#include "PropertyNumbers.h"
#include "engine/CCConnType.h"
#include "model/CMFile.h"
#include "model/CMFileProperties.h"

#include <QList>

// A placeholder of a snippet: byte offset and length in the snippet's UTF-8 code.
struct TCMSnippetRange {
  int64_t Location = 0;
  int64_t Length = 0;
  bool operator==(const TCMSnippetRange&) const = default;
};

class TCMSnippet : public TCMFile, public TCMFileProperties {
public:
#define DEVERIR_PROPERTY_TABLE "properties/files/Snippet.tbl"
#include "model/PropertyMembers.inc"

  TCMSnippet();

  bool FSnippetIsPreset_Cache = false;
  TCCConnType FSnippetConnType_Cache = ccUnknown;
  QString FSnippetLabel_Cache;
  QString FComment_Cache;
  QString FText_Cache;
  // The placeholders' handles as the last fetch found them.
  QList<TDeverirHandle> FPlaceholders_Cache;

  uint32_t PlaceholdersCount() { return GetPlaceholdersCount(); }

  virtual uint32_t GetPlaceholdersCount();
  virtual TDeverirHandle getPlaceholderAtIndex(int64_t index);

  // The placeholders' ranges: of the handles the last fetch found, or (inside a bracket the caller
  // holds) of the placeholders the snippet holds now. Each range is read in a bracket of its own.
  QList<TCMSnippetRange> CachedPlaceholderRanges();
  QList<TCMSnippetRange> ReadPlaceholderRanges();
  // Replaces the placeholders (the removed ones go to the garbage list); the caller holds a
  // read-write bracket.
  void WritePlaceholderRanges(const QList<TCMSnippetRange>& ranges);

  // Everything but the display name and the virtual group; the caller holds a bracket.
  void fetchProperties() override;
};
