#include "helper/http_transport.h"

#include "helper/modules.h"

namespace http_transport {

const Functions *functions()
{
    using Entry = const Functions *(*)();
    static const Functions *loaded = [] {
        const auto entry = modules::function<Entry>("network", "vantro_network_functions");
        return entry ? entry() : nullptr;
    }();
    return loaded;
}

} // namespace http_transport
