# window_memory_bench: the whole program's memory with the real window
# (offscreen) over a large table or result, step by step.
if(TARGET mb_app)
  add_executable(window_memory_bench ${CMAKE_CURRENT_LIST_DIR}/window_memory_bench.cpp)
  target_compile_options(window_memory_bench PRIVATE ${MB_WARNINGS})
  target_link_libraries(window_memory_bench PRIVATE mb_app)
endif()
