# corvella_add_e2e_test(NAME <name> SCRIPT <python test file>
#                       [DEPENDS <targets...>] [TIMEOUT <seconds>] [ARGS <arguments...>]
#                       [DISPLAYS x11 wayland])
#
# Registers an end-to-end test (CTest label "e2e"): the script runs with the system
# Python inside tests/e2e/harness/run-hermetic, in namespaces of its own, so e2e tests
# can run in parallel. DISPLAYS (default x11) runs it once per desktop: <name> on
# Xvfb, <name>_wayland under the headless Wayland compositor (run-hermetic --wayland). The test finds built programs in its environment:
#   CORVELLA_E2E_EXE             the e2e build of Corvella (target corvella-e2e), when it exists
#   CORVELLA_E2E_BIN_<TARGET>    each DEPENDS target (upper case, other characters "_")
# Screenshots and logs stay in <build>/e2e-artifacts/<name>/.
set(CORVELLA_E2E_DIR ${CMAKE_CURRENT_LIST_DIR})

function(corvella_add_e2e_test)
  cmake_parse_arguments(E "" "NAME;SCRIPT;TIMEOUT" "DEPENDS;ARGS;DISPLAYS" ${ARGN})
  if(NOT E_NAME OR NOT E_SCRIPT)
    message(FATAL_ERROR "corvella_add_e2e_test needs NAME and SCRIPT")
  endif()
  if(NOT E_TIMEOUT)
    set(E_TIMEOUT 110)
  endif()
  if(NOT E_DISPLAYS)
    set(E_DISPLAYS x11)
  endif()
  # The command's own limit leaves the harness time to start its services, take a
  # screenshot and clean up before CTest's limit ends everything.
  math(EXPR command_timeout "${E_TIMEOUT} - 20")
  get_filename_component(script ${E_SCRIPT} ABSOLUTE)

  # Generator expressions: the targets are looked up when the build is generated, so
  # they may be defined anywhere in the tree, before or after the test.
  set(environment
    "$<$<TARGET_EXISTS:corvella-e2e>:CORVELLA_E2E_EXE=$<TARGET_FILE:corvella-e2e>>")
  foreach(target ${E_DEPENDS})
    string(TOUPPER ${target} variable)
    string(MAKE_C_IDENTIFIER ${variable} variable)
    list(APPEND environment "CORVELLA_E2E_BIN_${variable}=$<TARGET_FILE:${target}>")
  endforeach()

  foreach(display ${E_DISPLAYS})
    if(display STREQUAL "x11")
      set(test_name ${E_NAME})
      set(display_option "")
    elseif(display STREQUAL "wayland")
      set(test_name ${E_NAME}_wayland)
      set(display_option --wayland)
    else()
      message(FATAL_ERROR "corvella_add_e2e_test: unknown display ${display}")
    endif()
    add_test(NAME ${test_name}
      COMMAND ${CORVELLA_E2E_DIR}/harness/run-hermetic
              --timeout ${command_timeout} ${display_option}
              --keep-artifacts ${CMAKE_BINARY_DIR}/e2e-artifacts/${test_name}
              -- /usr/bin/python3 ${script} ${E_ARGS})
    # A real window brings a WebKit web process, a network process, a display
    # server and a window manager: each e2e test claims several cores, so that
    # CTest runs only a few at once and the waits inside them stay meaningful on
    # small machines.
    set_tests_properties(${test_name} PROPERTIES
      LABELS e2e
      TIMEOUT ${E_TIMEOUT}
      PROCESSORS 3
      ENVIRONMENT "${environment}")
  endforeach()
endfunction()
