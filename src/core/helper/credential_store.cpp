/*
 * Looks up the module's table of functions by its module name and exported symbol.
 */
#include "helper/credential_store.h"

#include "helper/modules.h"

namespace credential_store {

const Functions *functions()
{
    return modules::table<Functions>("credential_store", "vantro_credential_store_functions");
}

} // namespace credential_store
