# cipher_bench: throughput of the page ciphers on 4096-byte pages, every
# algorithm on each AES path, against memcpy and openssl's figure.
add_executable(cipher_bench ${CMAKE_CURRENT_LIST_DIR}/cipher_bench.cpp)
target_compile_options(cipher_bench PRIVATE ${MB_WARNINGS})
target_link_libraries(cipher_bench PRIVATE mb_crypto)
