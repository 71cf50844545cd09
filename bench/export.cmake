# export_bench: ExportDBGrid into .xls and .xlsx files of 60,000 and
# 1,000,000 rows of 10 fields: cells per second and memory held.
add_executable(export_bench ${CMAKE_CURRENT_LIST_DIR}/export_bench.cpp)
target_compile_options(export_bench PRIVATE ${MB_WARNINGS})
target_link_libraries(export_bench PRIVATE mb_export)
