veltrasco_benchmark(bench_settings
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_bench.cpp
  DEPS veltrasco_io veltrasco_platform veltrasco_core)
