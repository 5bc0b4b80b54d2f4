veltrasco_benchmark(bench_database
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/database_bench.cpp
  DEPS veltrasco_database veltrasco_views veltrasco_scoring veltrasco_feedgen)
