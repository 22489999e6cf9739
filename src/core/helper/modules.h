#pragma once

#include <QFunctionPointer>

// Parts of Vantro that are loaded when first needed rather than at every
// start: each is a module, libvantro_<name>.so, beside the program. A program
// of the build folder (the tests and benchmarks in its sub-folders) also
// finds them at the top of that folder. Nothing else is searched: not the
// current folder, not LD_LIBRARY_PATH.
namespace modules {

// The named function of the module, which is loaded on first use and stays
// loaded; null, with a warning, when either cannot be found (a missing module
// is looked for and reported once). Safe to call from any thread.
QFunctionPointer resolve(const char *module, const char *function);

template<typename Function>
Function function(const char *module, const char *name)
{
    return reinterpret_cast<Function>(resolve(module, name));
}

// The table of functions a module hands out through its entry function
// (`const Table *entry()`), looked up once; null when it cannot be loaded.
template<typename Table>
const Table *table(const char *module, const char *entry)
{
    using Entry = const Table *(*)();
    static const Table *loaded = [module, entry] {
        const auto get = function<Entry>(module, entry);
        return get ? get() : nullptr;
    }();
    return loaded;
}

} // namespace modules
