// Qt's raster engine splits a large fill, scaling or conversion of a picture across the global
// thread pool and waits until every part is done. On the way to the first window that starts a
// thread per part for the splash emblem and the start page's pictures, and the start waits for
// each thread to be created and woken, where the pictures themselves take a fraction of that.
#pragma once

// Until the first window shows, the global pool keeps a single thread.
void LimitImageThreadsForStartUp();

// The pool gets back the threads it had; nothing happens without a limit in place.
void EndImageThreadLimit();
