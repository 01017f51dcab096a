// What the start page says of a jump (a recent, favourite, continue or start-up entry): the name
// of the form it opens again, in the user's language.
#include "model/EngineJumpDescriptions.h"

#include "store/EngineCallbacks.h"
#include "model/EngineChartsWorkspace.h"
#include "store/EngineContext.h"
#include "store/EngineObjectStore.h"
#include "store/EngineObjectTypes.h"
#include "store/EngineTexts.h"
#include "cc_engine.h"

#include <map>
#include <mutex>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// The object types of the jump lists.
constexpr int32_t FirstJumpType = 544;
constexpr int32_t LastJumpType = 548;

// The forms this program opens, by TCMFormType.
QString FormDescription(int32_t formType)
{
  static const std::map<int32_t, QString> descriptions{
    {3, u"Aggregation Pipeline"_s}, {9, u"Charts Workspace"_s},  {46, u"Design"_s},
    {65, u"Import Wizard"_s},       {120, u"Snippet"_s},         {131, u"Table Viewer"_s},
    {135, u"Query Viewer"_s}};
  const auto found = descriptions.find(formType);
  return found == descriptions.end() ? QString() : LocaliseText(found->second);
}

} // namespace

void RegisterJumpTypes()
{
  static std::once_flag once;
  std::call_once(once, [] {
    using K = TPropertyKind;
    for (int32_t type = FirstJumpType; type <= LastJumpType; ++type)
      RegisterObjectType(type, {{JumpProp::Name, {K::Text}},
                                {JumpProp::ShouldSelectHolder, {K::Bool}},
                                {JumpProp::HolderPath, {K::Handle}},
                                {JumpProp::FormType, {K::Int32}},
                                {JumpProp::SerializedObjectType, {K::Int32}},
                                {JumpProp::FormLevel, {K::Int32}},
                                {JumpProp::JumpFollowUpInfo, {K::Handle}}});
  });
}

void JumpObtainFormLocalizedDescription(TDeverirHandle context, TDeverirHandle hCMJump, char** result)
{
  const int32_t type = ObjectTypeOf(hCMJump);
  const bool isJump = ContextObject(context) && type >= FirstJumpType && type <= LastJumpType;
  const QString text = isJump ? FormDescription(ReadPlain<int32_t>(hCMJump, JumpProp::FormType).value_or(-1)) : QString();
  if (result)
    *result = text.isEmpty() ? nullptr : DuplicateText(text.toUtf8());
}

} // namespace Engine
