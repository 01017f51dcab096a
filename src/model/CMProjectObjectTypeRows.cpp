/*
 * Maps the object types of projects, queries, jumps, snippets and groups to their wrapper classes,
 * and adds or removes these rows in the shared type table. Registering and unregistering pass the
 * same rows.
 */
#include "model/CMProjectObjectTypeRows.h"

#include "model/CMAIAssistantQuery.h"
#include "model/CMContext.h"
#include "model/CMJump.h"
#include "model/CMProject.h"
#include "model/CMSnippet.h"
#include "model/CMVirtualGroup.h"

std::span<const TCMObjectTypeRow> ProjectObjectTypeRows()
{
  // Static, because the returned span points into this array and must stay valid after the call.
  // The five jump types share one wrapper class.
  static const TCMObjectTypeRow rows[] = {
    {TCMObjectType::AIAssistantQuery, TCMBaseClass::Of<TCMAIAssistantQuery>()},
    {TCMObjectType::Context, TCMBaseClass::Of<TCMContext>()},
    {TCMObjectType::Project, TCMBaseClass::Of<TCMProject>()},
    {TCMObjectType::Jump, TCMBaseClass::Of<TCMJump>()},
    {TCMObjectType::JumpContinue, TCMBaseClass::Of<TCMJump>()},
    {TCMObjectType::JumpFavourite, TCMBaseClass::Of<TCMJump>()},
    {TCMObjectType::JumpRecent, TCMBaseClass::Of<TCMJump>()},
    {TCMObjectType::JumpStartup, TCMBaseClass::Of<TCMJump>()},
    {TCMObjectType::Snippet, TCMBaseClass::Of<TCMSnippet>()},
    {TCMObjectType::VirtualGroup, TCMBaseClass::Of<TCMVirtualGroup>()},
  };
  return rows;
}

void RegisterProjectObjectTypeRows() { RegisterCMObjectTypeRows(ProjectObjectTypeRows()); }

void UnregisterProjectObjectTypeRows() { UnregisterCMObjectTypeRows(ProjectObjectTypeRows()); }
