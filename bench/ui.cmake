veltrasco_benchmark(bench_ui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_bench.cpp
  DEPS veltrasco_ui)
