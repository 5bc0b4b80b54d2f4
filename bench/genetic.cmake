veltrasco_benchmark(bench_genetic
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/genetic_bench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/generated_universe.cpp
    ${PROJECT_SOURCE_DIR}/tests/genetic/reference_search.cpp
  DEPS veltrasco_genetic veltrasco_scoring veltrasco_feedgen veltrasco_database veltrasco_io veltrasco_core)
