# Every third-party library comes from a Debian package (tools/install-deps.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(glm REQUIRED)
find_package(SDL2 REQUIRED)
find_package(OpenAL REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(TINYGLTF REQUIRED IMPORTED_TARGET tinygltf)

find_path(RECAST_INCLUDE_DIR recastnavigation/Recast.h REQUIRED)
find_library(RECAST_LIB Recast REQUIRED)
find_library(DETOUR_LIB Detour REQUIRED)
find_library(DETOURCROWD_LIB DetourCrowd REQUIRED)
add_library(recastnav INTERFACE)
target_include_directories(recastnav INTERFACE ${RECAST_INCLUDE_DIR}/recastnavigation)
target_link_libraries(recastnav INTERFACE ${DETOURCROWD_LIB} ${DETOUR_LIB} ${RECAST_LIB})

# Tests and benchmarks may reach past the engine to the libraries themselves
# (a raw query to compare with, a picture to decode); the engine links them
# PRIVATE, so those targets name them here.
add_library(longshot_third_party INTERFACE)
target_link_libraries(longshot_third_party INTERFACE
  SDL2::SDL2 PkgConfig::EPOXY PkgConfig::BULLET PkgConfig::STB recastnav OpenAL::OpenAL SQLite::SQLite3
  nlohmann_json::nlohmann_json glm::glm)

if(LONGSHOT_TESTS)
  find_package(GTest REQUIRED)
endif()
if(LONGSHOT_BENCH)
  find_package(benchmark REQUIRED)
endif()
