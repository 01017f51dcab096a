// A saved AI Action: a named request for the AI assistant with its kind, the form of its answer,
// the places that offer it and the inputs the caller gathers before it runs; kept by the core
// library as a file of its AI Actions folder. Also the result object a run yields.
#pragma once

#include "model/CMFile.h"

#include <cstdint>

enum class TCMAIAssistantQueryType : int32_t {
  AIAssistantQueryTypeUnknown = 0,
  AIAssistantQueryTypeExplainSQL = 1,
  AIAssistantQueryTypeBeautifySQL = 2,
  AIAssistantQueryTypeOptimizeSQL = 3,
  AIAssistantQueryTypeConvertSQL = 4,
  AIAssistantQueryTypeFixSQL = 5,
  AIAssistantQueryTypeExplainError = 6,
  AIAssistantQueryTypeObjectCommentGeneration = 7,
  AIAssistantQueryTypeTableView = 8,
  AIAssistantQueryTypeCustom = 9,
};

enum class TCMAIAssistantQueryResultType : int32_t {
  AIAssistantQueryResultTypeUnknown = 0,
  AIAssistantQueryResultTypeText = 1,
  AIAssistantQueryResultTypeCodeBlock = 2,
};

enum class TCMAIAssistantQueryUseCase : int32_t {
  AIAssistantQueryUseCaseUnknown = 0,
  AIAssistantQueryUseCaseSQLEditor = 1,
  AIAssistantQueryUseCaseGeneralDesign = 2,
  AIAssistantQueryUseCaseTableView = 3,
};

enum class TCMAIAssistantQueryInputType : int32_t {
  AIAssistantQueryInputTypeUnknown = 0,
  AIAssistantQueryInputTypeSelectedText = 1,
  AIAssistantQueryInputTypeAllText = 2,
  AIAssistantQueryInputTypeAttachSchemas = 3,
  AIAssistantQueryInputTypeServerVersion = 4,
  AIAssistantQueryInputTypeError = 5,
  AIAssistantQueryInputTypeOriginalDDL = 6,
  AIAssistantQueryInputTypeTableView = 7,
  AIAssistantQueryInputTypeIsNewObject = 8,
};

// Sets of member numbers, bit n = member n; a number that fits the storage but names no member
// keeps its bit.
template <typename TMember, typename TBits>
class TCMAIAssistantQuerySet {
public:
  static constexpr int Storage = int(sizeof(TBits) * 8);
  constexpr TCMAIAssistantQuerySet() = default;
  constexpr explicit TCMAIAssistantQuerySet(TBits bits) : FBits(bits) {}
  constexpr TCMAIAssistantQuerySet(std::initializer_list<TMember> members)
  {
    for (const TMember member : members)
      Include(int(member));
  }
  constexpr bool Contains(int number) const { return number >= 0 && number < Storage && (FBits >> number) & 1u; }
  constexpr bool Contains(TMember member) const { return Contains(int(member)); }
  // Numbers outside the storage are skipped.
  constexpr void Include(int number)
  {
    if (number >= 0 && number < Storage)
      FBits = TBits(FBits | (1u << number));
  }
  constexpr TBits Bits() const { return FBits; }
  constexpr bool operator==(const TCMAIAssistantQuerySet&) const = default;

private:
  TBits FBits = 0;
};

using TCMAIAssistantQueryUseCaseSet = TCMAIAssistantQuerySet<TCMAIAssistantQueryUseCase, uint8_t>;
using TCMAIAssistantQueryInputTypeSet = TCMAIAssistantQuerySet<TCMAIAssistantQueryInputType, uint16_t>;

class TCMAIAssistantQuery : public TCMFile {
public:
#define DEVERIR_PROPERTY_TABLE "properties/files/AIAssistantQuery.tbl"
#include "model/PropertyMembers.inc"

  TCMAIAssistantQuery();

  QString FRequest_Cache;
  bool FPinned_Cache = false;
  TCMAIAssistantQueryType FQueryType_Cache = TCMAIAssistantQueryType::AIAssistantQueryTypeUnknown;
  TCMAIAssistantQueryResultType FResultType_Cache = TCMAIAssistantQueryResultType::AIAssistantQueryResultTypeUnknown;
  TCMAIAssistantQueryUseCaseSet FUseCases_Cache;
  TCMAIAssistantQueryInputTypeSet FInputTypes_Cache;
  // The core library's variant; neither read nor freed here.
  TDeverirHandle FExtraInfo_Cache = 0;

  TCMAIAssistantQueryUseCaseSet UseCases() { return TCMAIAssistantQueryUseCaseSet(uint8_t(ReadSet(pnUseCases, 8))); }
  void SetUseCases(TCMAIAssistantQueryUseCaseSet value) { WriteSet(pnUseCases, value.Bits(), 8); }
  TCMAIAssistantQueryInputTypeSet InputTypes()
  {
    return TCMAIAssistantQueryInputTypeSet(uint16_t(ReadSet(pnInputTypes, 16)));
  }
  void SetInputTypes(TCMAIAssistantQueryInputTypeSet value) { WriteSet(pnInputTypes, value.Bits(), 9); }
  TDeverirHandle ExtraInfo() { return readVariantRef(pnExtraInfo); }
  // The action takes the variant over and releases the one it held.
  void SetExtraInfo(TDeverirHandle value) { writeVariantRef(pnExtraInfo, value); }

  // Everything the lists and popovers read; the caller holds a bracket.
  void fetchProperties() override;

private:
  // A set property's list: the bits of the entries below storage; written in ascending order of
  // the bits below count.
  uint32_t ReadSet(int32_t property, int storage);
  void WriteSet(int32_t property, uint32_t bits, int count);
};

// What a run of a saved action yields: the object it ran on, the action, the chat session that
// holds the request and the answer, and for a table view the rows before and after.
class TCMAIAssistantQueryResult : public TCMObject {
public:
#define DEVERIR_PROPERTY_TABLE "properties/store/AIAssistantQueryResult.tbl"
#include "model/PropertyMembers.inc"
};
