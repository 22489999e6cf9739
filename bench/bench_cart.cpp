// Cart benchmarks come with the product state.
void registerCartBenchmarks() {}
