# The web build (emcmake cmake, emscripten): the libraries come from the prefix that
# scripts/web-deps builds from Debian's sources, named as the native build names them. The
# page is single-threaded (no pthreads: ordinary static hosting sends no cross-origin
# isolation headers), so Threads is an empty target, and there is no cpp-httplib or
# fontconfig: remote settings use the browser's fetch, the font ships in the page's data.
set(TW_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(TW_BUILD_BENCH OFF CACHE BOOL "" FORCE)

find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(box2d 2.4 REQUIRED CONFIG)
find_package(SQLite3 REQUIRED)
find_package(PNG REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(CLI11 REQUIRED)

foreach(lib SDL2 SDL2_ttf SDL2_mixer)
  if(NOT TARGET ${lib}::${lib})
    add_library(${lib}::${lib} INTERFACE IMPORTED)
    target_link_libraries(${lib}::${lib} INTERFACE ${lib}::${lib}-static)
  endif()
endforeach()
add_library(Threads::Threads INTERFACE IMPORTED)
add_library(PkgConfig::HTTPLIB INTERFACE IMPORTED)
add_library(Fontconfig::Fontconfig INTERFACE IMPORTED)
