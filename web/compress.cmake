# Precompressed copies of the page's files (.br and .gz beside each), made once per build so the
# server only picks one: a phone downloads about a third of the bytes. PNGs are compressed already.
#   cmake -DSITE=dir -P compress.cmake
file(GLOB files LIST_DIRECTORIES false "${SITE}/*")
foreach(f IN LISTS files)
  if(f MATCHES "\\.(br|gz|png)$")
    continue()
  endif()
  execute_process(COMMAND gzip -9 -n -k -f "${f}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${f}")
  endif()
  execute_process(COMMAND brotli -q 11 -k -f "${f}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "brotli failed on ${f} (install brotli: scripts/deps web)")
  endif()
endforeach()
