// The keys under which the core library serves the lists of the AI Action designers, shared by the
// program, which asks for them, and the engine, which answers. The lists are asked of the edited
// action (the form service's dirty object).
#pragma once

#include <cstdint>

// The inputs an action of the action's place may attach: each item's value is the input kind
// (TCMAIAssistantQueryInputType).
inline constexpr int32_t MiscAIAssistantQueryAttachType = 698;
// Instructions a user may start from, and the request text that belongs to each, index by index.
inline constexpr int32_t MiscAIAssistantQueryRequestSuggestion = 699;
inline constexpr int32_t MiscAIAssistantQueryRequestSuggestionDescription = 700;

// The form services that edit saved AI Actions (TCMFormType).
inline constexpr int32_t FormTypeAIAssistantQueryForm = 4;
