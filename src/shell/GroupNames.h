// The groups of objects whose lists change together: the lists a broadcast of the hidden main
// form names, and that a start page refreshes when its folder shows them.
#pragma once

enum TGroupName { gnRecent, gnCharts, gnCloud, gnProject, gnServer, gnModel, gnSnippet };
