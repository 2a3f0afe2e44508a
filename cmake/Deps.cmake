# Every library comes from Debian's packages (scripts/deps); nothing is downloaded at build time.
if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/DepsWeb.cmake)
  return()
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
find_package(nlohmann_json 3 REQUIRED)
find_package(glm REQUIRED)

find_path(RECAST_INCLUDE_DIR DetourCrowd.h PATH_SUFFIXES recastnavigation REQUIRED)
foreach(lib Recast Detour DetourCrowd)
  find_library(${lib}_LIBRARY ${lib} REQUIRED)
endforeach()
add_library(bb_recast INTERFACE)
target_include_directories(bb_recast SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(bb_recast INTERFACE ${DetourCrowd_LIBRARY} ${Detour_LIBRARY} ${Recast_LIBRARY})

find_path(STB_INCLUDE_DIR stb_image_write.h PATH_SUFFIXES stb REQUIRED)
add_library(bb_stb INTERFACE)
target_include_directories(bb_stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})

if(BB_WINDOW)
  find_package(SDL2 REQUIRED)
  pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
  add_library(bb_gl INTERFACE)  # OpenGL through epoxy; the web build's comes from emscripten
  target_link_libraries(bb_gl INTERFACE PkgConfig::EPOXY)
endif()
if(BB_WINDOW OR BB_FUZZ)
  pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
  pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
endif()
if(BB_TESTS)
  find_package(GTest REQUIRED)
endif()
if(BB_BENCH)
  find_package(benchmark REQUIRED)
endif()

# One translation unit per eight test files: their shared headers and templates are compiled once per
# batch instead of once per file. Off, each file compiles alone (a check that it includes what it uses).
option(BB_UNITY_TESTS "Compile each test program's files in batches" ON)

# Test programs are debugged, not timed (the benchmarks in bench/ keep the build's optimisation, and
# so do the libraries under test): GCC's -Og compiles their own code in about 60% of the time -O2
# takes. Every program that reuses the tests' precompiled header carries these options too.
set(BB_TEST_OPTIONS "$<$<AND:$<CXX_COMPILER_ID:GNU>,$<CONFIG:RelWithDebInfo,Release,MinSizeRel>>:-Og>")

# bb_test(NAME src... LIBS lib...): one GoogleTest executable, each test registered with CTest.
# Its files are compiled together, so names at file scope (in anonymous namespaces too) must not
# collide across the files of one program.
# Names carry no printed parameter values (a struct prints as its raw bytes, padding and all, which
# change from run to run); a table names its cases with a name generator instead.
function(bb_test name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${BB_UNITY_TESTS})
  target_compile_options(${name} PRIVATE ${BB_TEST_OPTIONS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} bb_test_support GTest::gtest GTest::gtest_main GTest::gmock)
  # The untranslated texts whatever the machine's locale: a test that wants a language names it.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "BB_BIN=${CMAKE_BINARY_DIR}/app/bounce-brawl;LC_ALL=C.UTF-8;LANGUAGE=")
endfunction()
