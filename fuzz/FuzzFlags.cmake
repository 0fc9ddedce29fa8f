# Included by the top level before any target when DTELEMETRY_FUZZ is on, so
# that the libraries the fuzzers link are instrumented too: edge coverage for
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer, every report fatal,
# and libstdc++'s own checks, which catch an index past a std::array inside an
# object where AddressSanitizer sees no bad address.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "DTELEMETRY_FUZZ needs clang and libFuzzer: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
                    -D_GLIBCXX_ASSERTIONS)
add_link_options(-fsanitize=address,undefined)
