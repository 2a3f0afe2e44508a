# cmake -DIN=sw.js -DOUT=site/sw.js -DSITE=site -P version-sw.cmake: writes the service worker with
# @BB_CACHE_VERSION@ replaced by a hash of the page's files.
set(all "")
foreach(f index.html bounce-brawl.js bounce-brawl.wasm manifest.webmanifest)
  if(NOT EXISTS "${SITE}/${f}")
    message(FATAL_ERROR "${SITE}/${f} is missing; the page is incomplete")
  endif()
  file(SHA256 "${SITE}/${f}" h)
  string(APPEND all "${h}")
endforeach()
string(SHA256 version "${all}")
string(SUBSTRING "${version}" 0 16 BB_CACHE_VERSION)
configure_file("${IN}" "${OUT}" @ONLY)
