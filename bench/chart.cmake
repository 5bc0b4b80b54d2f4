veltrasco_benchmark(bench_chart
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/chart_bench.cpp
  DEPS veltrasco_views_panels veltrasco_ui)
