veltrasco_benchmark(bench_scoring
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/scoring_bench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/generated_universe.cpp
  DEPS veltrasco_scoring veltrasco_feedgen veltrasco_database veltrasco_io veltrasco_core)
