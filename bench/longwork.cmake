add_executable(longwork_bench ${CMAKE_CURRENT_LIST_DIR}/longwork_bench.cpp)
target_compile_options(longwork_bench PRIVATE ${MB_WARNINGS})
target_link_libraries(longwork_bench PRIVATE mb_dbaccess)
