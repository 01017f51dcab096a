// Lists of choices of an object or of a group, each item handed to the program's callback
// before the entry returns. A list the engine does not serve adds nothing and answers false.
// The engine shows no errors of its own, so muteError changes nothing here.
#include "cc.h"
#include "cc_exports.h"

#include "engine/EngineMiscLists.h"

namespace {

uint8_t PourMiscList(Engine::TMiscListFamily family, int32_t number, TDeverirHandle object, const void* miscParams,
                     uint8_t refresh, void* list, TCCAddItemCallback addItem)
{
  const std::optional<Engine::TMiscItems> items =
    Engine::ObtainMiscList(family, number, object, miscParams, refresh != 0);
  if (!items)
    return 0;
  if (addItem)
    for (const auto& [text, data] : *items)
      addItem(list, text.toUtf8().constData(), data);
  return 1;
}

} // namespace

CC_EXPORT_obtainMiscList
{
  return PourMiscList(Engine::TMiscListFamily::List, miscEnum, hCMBase, miscParams, refresh, list, addItem);
}

CC_EXPORT_obtainMiscListForEnumGroup
{
  return PourMiscList(Engine::TMiscListFamily::Group, miscEnumGroup, hCMBase, miscParams, refresh, list, addItem);
}
