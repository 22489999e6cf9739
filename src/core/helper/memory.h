#pragma once

namespace memory {

// Sets up the allocator for reads of many records: called first thing in
// main(), before the application object.
void tuneAllocator();

} // namespace memory
