# Precompiled library headers: glm, the standard library and GoogleTest are parsed once per build
# instead of once per file. Two headers are built (cmake/pch/common.h for the game, cmake/pch/test.h
# for the tests) and every C++ library and program reuses one of them. The game's own headers stay
# out, so touching one rebuilds only the files that include it. A target whose compile flags differ
# from the shared header's (compiler defines, say) falls back to parsing the headers itself, which
# gives the same program, only slower.
option(BB_PCH "Precompile the common library headers" ON)

# Call once every target is defined.
function(bb_precompile_all)
  if(NOT BB_PCH OR EMSCRIPTEN)
    return()
  endif()
  add_library(bb_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  target_link_libraries(bb_pch PRIVATE glm::glm)
  target_precompile_headers(bb_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/common.h)
  if(BB_TESTS)
    add_library(bb_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
    target_link_libraries(bb_test_pch PRIVATE glm::glm GTest::gtest GTest::gmock)
    target_compile_options(bb_test_pch PRIVATE ${BB_TEST_OPTIONS})
    target_precompile_headers(bb_test_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/test.h)
  endif()
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t ${targets})
      get_target_property(type ${t} TYPE)
      if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" OR t MATCHES "^fuzz_")
        continue()
      endif()
      get_target_property(libs ${t} LINK_LIBRARIES)
      if(BB_TESTS AND "GTest::gtest" IN_LIST libs)
        target_precompile_headers(${t} REUSE_FROM bb_test_pch)
      else()
        target_precompile_headers(${t} REUSE_FROM bb_pch)
      endif()
    endforeach()
  endwhile()
endfunction()
