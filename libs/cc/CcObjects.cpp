// Objects and their properties, over the engine's object store. Handles are unique across
// contexts, so the entries that take the context need it for nothing more.
#include "cc_exports.h"

#include "engine/EngineObjectStore.h"
#include "engine/EngineOptions.h"

#include <QString>

using Engine::TAccessKind;

CC_EXPORT_getOptions { return Engine::ContextOptions(context); }

CC_EXPORT_beginReadWriteAccess { return Engine::BeginAccess(object, TAccessKind::ReadWrite); }
CC_EXPORT_endAccess { Engine::EndAccess(accessor); }

CC_EXPORT_writeBool { Engine::WriteProperty(accessor, property, value != 0, index); }
CC_EXPORT_writeInt { Engine::WriteProperty(accessor, property, value, index); }
CC_EXPORT_writeUInt { Engine::WriteProperty(accessor, property, value, index); }
CC_EXPORT_writeInt64 { Engine::WriteProperty(accessor, property, value, index); }
CC_EXPORT_writeDouble { Engine::WriteProperty(accessor, property, value, index); }

// A nil text is no text: refused like a value of another kind.
CC_EXPORT_writeString
{
  if (value)
    Engine::WriteProperty(accessor, property, QString::fromUtf8(value), index);
}

CC_EXPORT_insertNewObject { return Engine::InsertNewObject(accessor, property, objectType, index); }

// Handles are never reused and a stale one is refused, so a removed object can go at once
// whether or not the caller asks for the garbage list.
CC_EXPORT_removeAllObjects { Engine::RemoveAllObjects(accessor, property); }
