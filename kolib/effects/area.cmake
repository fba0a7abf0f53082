# Image effects: the kernels' parallel runs over channels, rows and columns
# use oneTBB (task groups and parallel loops).
find_package(TBB REQUIRED)
target_link_libraries(kolib_impl PUBLIC TBB::tbb)
target_link_libraries(KoLib PRIVATE TBB::tbb)
