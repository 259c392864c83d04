#pragma once

namespace enginetest {

// Counts calls of the global operator new made on the calling thread between Begin and End.
// ThreadSanitizer brings its own operator new, so there the counter is not available.
bool AllocationCountingAvailable();
void BeginCountingAllocations();
long EndCountingAllocations();

} // namespace enginetest
