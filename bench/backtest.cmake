veltrasco_benchmark(bench_backtest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/backtest_bench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/generated_universe.cpp
    ${PROJECT_SOURCE_DIR}/tests/backtest/reference_backtest.cpp
  DEPS veltrasco_backtest veltrasco_scoring veltrasco_feedgen veltrasco_database veltrasco_io veltrasco_core)
