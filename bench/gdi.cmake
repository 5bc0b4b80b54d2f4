veltrasco_benchmark(bench_gdi
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gdi_bench.cpp
  DEPS veltrasco_gdi veltrasco_backend_headless)
