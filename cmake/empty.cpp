// The one source of the libraries that only carry precompiled headers (cmake/Precompiled.cmake).
