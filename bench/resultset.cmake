# resultset_bench: the result set on tables of 10,000, 1,000,000 and
# 10,000,000 rows: Open to the first rowset, RecordCount, memory after Last.
add_executable(resultset_bench ${CMAKE_CURRENT_LIST_DIR}/resultset_bench.cpp)
target_compile_options(resultset_bench PRIVATE ${MB_WARNINGS})
target_link_libraries(resultset_bench PRIVATE mb_grid)
