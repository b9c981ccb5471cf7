# corvella_add_test(NAME <name> LABEL <unit|component|e2e|wpt>
#                   SOURCES <files...> [LIBS <targets...>])
# Builds one GoogleTest program and registers its tests with CTest under the
# given label, one CTest test per GoogleTest case.
include(GoogleTest)
find_package(GTest REQUIRED)

function(corvella_add_test)
  cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock
                        GTest::gtest_main corvella_warnings)
  gtest_discover_tests(${T_NAME}
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT}
    DISCOVERY_TIMEOUT 60)
endfunction()

# corvella_add_fuzzer(NAME <name> SOURCE <file> LIBS <targets...>)
# A libFuzzer target, built only with -DCORVELLA_FUZZERS=ON and clang; run it
# as build-fuzz/<folder>/<name> -max_total_time=600 corpus/.
function(corvella_add_fuzzer)
  cmake_parse_arguments(F "" "NAME;SOURCE" "LIBS" ${ARGN})
  if(NOT CORVELLA_FUZZERS)
    return()
  endif()
  add_executable(${F_NAME} ${F_SOURCE})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS} corvella_warnings)
endfunction()
