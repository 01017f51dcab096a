// Start-up allocates a few megabytes at once (the splash picture, window backing stores, the
// widgets of the first window), and the kernel gives that memory one 4 KiB page per fault. Where
// page faults are dear (virtual machines), those faults are a large share of the time to the
// first window.
#pragma once

// Called first thing in main(), before any window: lets the kernel back the program's heap with
// 2 MiB pages (one fault each) and lets allocations up to the size of a large picture come from
// that heap instead of a mapping of their own. Without large-page support this changes nothing.
void PrepareLargePageHeap();
