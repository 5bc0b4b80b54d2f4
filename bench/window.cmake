veltrasco_benchmark(bench_window
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_bench.cpp
  DEPS veltrasco_window veltrasco_backend_headless veltrasco_resources)
