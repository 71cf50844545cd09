# sortfilter_bench: marrowbase-cli page (a table sorted by a column title and
# narrowed by the filter row) beside Debian's sqlite3 running the same
# ORDER BY / WHERE, in the same run, on tables of 1,000,000 to 100,000,000
# rows.
add_executable(sortfilter_bench ${CMAKE_CURRENT_LIST_DIR}/sortfilter_bench.cpp)
target_compile_options(sortfilter_bench PRIVATE ${MB_WARNINGS})
target_link_libraries(sortfilter_bench PRIVATE mb_cli_lib)
