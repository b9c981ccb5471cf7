# AddressSanitizer and UndefinedBehaviorSanitizer over everything we build:
# the sanitizer tree (-DCORVELLA_SANITIZE=ON, run by CI) and the fuzz tree
# (-DCORVELLA_FUZZERS=ON), whose code also carries libFuzzer's coverage hooks
# so that a fuzzer sees every library it reaches.
if(CORVELLA_SANITIZE OR CORVELLA_FUZZERS)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(CORVELLA_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC's flow analysis misreads the instrumented code and reports
  # maybe-uninitialized inside libstdc++ (std::regex), which -Werror turns
  # into a failed build; the normal build keeps the warning.
  add_compile_options(-Wno-maybe-uninitialized)
endif()

if(CORVELLA_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR CMAKE_CXX_COMPILER_VERSION VERSION_LESS 16)
    message(FATAL_ERROR "The fuzzers need clang 16 or later (make fuzz chooses clang++-16); "
                        "this is ${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}")
  endif()
  # libstdc++ 12 offers std::expected only to compilers that announce C++20
  # concepts in full; clang 16 implements what it needs but announces less.
  add_compile_options(-fsanitize=fuzzer-no-link
                      -U__cpp_concepts -D__cpp_concepts=202002L -Wno-macro-redefined)
  # Asio looks for C++20 coroutines in clang through the experimental
  # header of old clangs only; clang 16 has the standard ones.
  add_compile_definitions(ASIO_HAS_CO_AWAIT=1)
endif()
