if(CORVELLA_SANITIZE)
  # GCC's flow analysis misreads the instrumented code and reports
  # maybe-uninitialized inside libstdc++ (std::regex), which -Werror turns
  # into a failed build; the normal build keeps the warning.
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined -Wno-maybe-uninitialized)
  add_link_options(-fsanitize=address,undefined)
endif()
