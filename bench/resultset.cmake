# resultset_bench: the result set as a window over tables of 10,000 to
# 100,000,000 rows: Open to the first rowset, the position index, Last, a
# far move, memory held, and walking row by row.
add_executable(resultset_bench ${CMAKE_CURRENT_LIST_DIR}/resultset_bench.cpp)
target_compile_options(resultset_bench PRIVATE ${MB_WARNINGS})
target_link_libraries(resultset_bench PRIVATE mb_grid)
