/*
 * Fetches the network module's function table by module name and symbol name.
 */
#include "helper/http_transport.h"

#include "helper/modules.h"

namespace http_transport {

const Functions *functions()
{
    return modules::table<Functions>("network", "vantro_network_functions");
}

} // namespace http_transport
