#include "helper/memory.h"

#ifdef VANTRO_MIMALLOC
#include <mimalloc.h>
#endif

namespace memory {

void tuneAllocator()
{
#ifdef VANTRO_MIMALLOC
    // A year of invoices read into maps is tens of megabytes of small blocks,
    // taken and given back on every report. On 2 MiB pages (the kernel's
    // transparent huge pages, asked for with madvise) the kernel takes one
    // fault where it took five hundred, which was most of such a read's time.
    mi_option_enable(mi_option_large_os_pages);
#endif
}

} // namespace memory
