# bb_embed(TARGET FILE SYMBOL): builds FILE's bytes into TARGET as
#   extern const unsigned char SYMBOL[]; extern const std::size_t SYMBOL_size;
# regenerated whenever FILE changes.
function(bb_embed target file symbol)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${symbol}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${out} -DSYMBOL=${symbol} -P ${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake
    DEPENDS ${file} ${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()

# bb_embed_shaders(TARGET NAMESPACE DIR SHADERS a.vert.glsl ... INCLUDES x.glsl ...): builds each
# shader of DIR into TARGET as a NUL-terminated `const char kAVertex[]` in NAMESPACE, with its
# includes expanded (cmake/EmbedShaders.cmake); regenerated whenever one of the files changes.
function(bb_embed_shaders target namespace dir)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "SHADERS;INCLUDES")
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_shaders.cpp)
  set(deps)
  foreach(f IN LISTS arg_SHADERS arg_INCLUDES)
    list(APPEND deps ${dir}/${f})
  endforeach()
  list(JOIN arg_SHADERS "," names)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DDIR=${dir} -DOUT=${out} -DNAMESPACE=${namespace} -DSHADERS=${names}
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedShaders.cmake
    DEPENDS ${deps} ${PROJECT_SOURCE_DIR}/cmake/EmbedShaders.cmake VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
