veltrasco_benchmark(bench_startup
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup_bench.cpp
  DEPS veltrasco_scoring veltrasco_database veltrasco_io veltrasco_platform veltrasco_core)
target_compile_definitions(bench_startup PRIVATE
  VELTRASCO_PROGRAM="$<TARGET_FILE:veltrasco>" VELTRASCO_FEED_TOOL="$<TARGET_FILE:veltrasco-feed>")
add_dependencies(bench_startup veltrasco veltrasco-feed)
