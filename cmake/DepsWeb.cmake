# The web build (configured through emcmake by `make web`): Bullet, Recast, SDL2 and FreeType come from the
# cache scripts/deps-web builds with emcc, the header-only libraries from the same Debian headers as
# the desktop, OpenGL ES 3 (WebGL 2) from emscripten itself. Tests and benchmarks stay desktop-only.
set(BB_WEB_PREFIX "" CACHE PATH "libraries built by scripts/deps-web (scripts/deps-web --print-prefix)")
if(NOT EXISTS "${BB_WEB_PREFIX}/.stamp")
  message(FATAL_ERROR "BB_WEB_PREFIX='${BB_WEB_PREFIX}' holds no libraries built by scripts/deps-web; "
                      "run `make web`, or scripts/deps-web and pass -DBB_WEB_PREFIX=$(scripts/deps-web --print-prefix)")
endif()
set(BB_TESTS OFF)
set(BB_BENCH OFF)
# libc++ here has only <experimental/coroutine>, which clang marks deprecated (platform/Coroutine.h).
add_compile_options(-Wno-deprecated-experimental-coroutine)

set(_inc "${BB_WEB_PREFIX}/include")
set(_lib "${BB_WEB_PREFIX}/lib")
function(bb_web_library name includes)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${includes}"
                                           INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${includes}")
  foreach(lib ${ARGN})
    if(NOT EXISTS "${_lib}/lib${lib}.a")
      message(FATAL_ERROR "${_lib}/lib${lib}.a is missing; run scripts/deps-web again")
    endif()
    set_property(TARGET ${name} APPEND PROPERTY INTERFACE_LINK_LIBRARIES "${_lib}/lib${lib}.a")
  endforeach()
endfunction()

bb_web_library(glm::glm "${_inc}")
bb_web_library(nlohmann_json::nlohmann_json "${_inc}")
bb_web_library(PkgConfig::BULLET "${_inc}/bullet" BulletDynamics BulletCollision LinearMath)
bb_web_library(bb_recast "${_inc}/recastnavigation" DetourCrowd Detour Recast)
bb_web_library(bb_stb "${_inc}/stb")
bb_web_library(PkgConfig::FREETYPE "${_inc}/freetype2" freetype)
if(BB_WINDOW)
  bb_web_library(SDL2::SDL2 "${_inc}/SDL2" SDL2)
  add_library(bb_gl INTERFACE)  # emscripten links WebGL by itself (web/CMakeLists.txt)
endif()
