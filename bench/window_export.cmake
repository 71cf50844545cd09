# window_export_bench: "导出当前数据" from the real window (offscreen) beside
# marrowbase-cli's export of the same rows, in the same run.
if(TARGET mb_app)
  add_executable(window_export_bench ${CMAKE_CURRENT_LIST_DIR}/window_export_bench.cpp)
  target_compile_options(window_export_bench PRIVATE ${MB_WARNINGS})
  target_link_libraries(window_export_bench PRIVATE mb_app)
  add_dependencies(window_export_bench marrowbase-cli)
  target_compile_definitions(window_export_bench PRIVATE MB_CLI="$<TARGET_FILE:marrowbase-cli>")
endif()
