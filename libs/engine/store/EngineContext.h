// The engine context of an application.
#pragma once

#include "PropertyNumbers.h"
#include "cc_engine.h"

namespace Engine {

// The properties of a context object. The local project with the user's connections hangs below
// it; the second context object, an owned context object of its own, stands for the program's
// own product line beside the application's context.
namespace ContextProp {
#define DEVERIR_PROPERTY_TABLE "properties/store/Context.tbl"
#include "PropertyConstants.inc"
} // namespace ContextProp

// A context handle over a context object that the caller made; the context object's lists that
// upper wings keep are filled first (AddContextInitializer).
TDeverirHandle AddContext(TDeverirHandle object);
// Runs initialize on the object of every context made from now on, before its handle is handed
// out. For the wings above the store, which own some of a context's lists (the cloud accounts).
void AddContextInitializer(void (*initialize)(TDeverirHandle contextObject));
// Runs finalize on the object of every context that is dropped, before the object goes. For the
// wings above the store that keep objects of a context outside its lists (the AI Actions' results).
void AddContextFinalizer(void (*finalize)(TDeverirHandle contextObject));
// Destroys the context object of a live context and takes the context out of the table, then
// releases what its removals left behind.
void DropContext(TDeverirHandle context);
// The context object of a context handle; nil for a handle that is not a live context.
TDeverirHandle ContextObject(TDeverirHandle context);
// The project of the user's saved connections ("My Connections"); nil without a live context.
TDeverirHandle ContextLocalProjectOf(TDeverirHandle context);

} // namespace Engine
