# import_bench: the CSV import of 1,000,000 records into an encrypted file,
# beside Debian's sqlite3 .import of the same file into a plain one.
add_executable(import_bench ${CMAKE_CURRENT_LIST_DIR}/import_bench.cpp)
target_compile_options(import_bench PRIVATE ${MB_WARNINGS})
target_link_libraries(import_bench PRIVATE mb_importer)
