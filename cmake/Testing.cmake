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

