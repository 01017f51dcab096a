#include "engine/CCDeverir.h"

#include "engine/LibCC.h"

TCCDeverir* CCDeverir = nullptr;

TDeverirHandle TCCDeverir::getContext()
{
  return LibCC::getContext(FCCHandle);
}
