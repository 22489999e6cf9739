#include "helper/credential_store.h"

#include "helper/modules.h"

namespace credential_store {

const Functions *functions()
{
    using Entry = const Functions *(*)();
    static const Functions *loaded = [] {
        const auto entry =
            modules::function<Entry>("credential_store", "vantro_credential_store_functions");
        return entry ? entry() : nullptr;
    }();
    return loaded;
}

} // namespace credential_store
