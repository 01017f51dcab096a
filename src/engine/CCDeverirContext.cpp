// The facade's members that make and release the engine context, load and release the
// database clients, register the program's callbacks and run a block on the context, and build
// pointer vectors. They take no facade: start-up calls them before one exists and after it has
// gone, so they are the family's static members.
#include "engine/CCDeverirContext.h"

#include "engine/LibCC.h"

void TCCDeverirContextFamily::registerCloudHttpTransport(TCCCloudHttpTransport transport)
{
  LibCC::registerCloudHttpTransport(transport);
}
