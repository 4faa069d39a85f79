# The browser build's dependencies, under the same target names that find_package and
# pkg-config give the desktop build, so every folder's CMakeLists reads the same for both.
#
# MORSELA_WEB_DEPS: the prefix scripts/web.sh installed Bullet into, built with emscripten from
# Debian's source package. Header-only libraries (nlohmann/json, GLM, stb) are Debian's own
# headers, reached through links in the build folder: the whole of /usr/include would bring in
# glibc's headers over emscripten's libc.
if(NOT MORSELA_WEB_DEPS OR NOT EXISTS "${MORSELA_WEB_DEPS}/include/bullet/btBulletDynamicsCommon.h")
  message(FATAL_ERROR "MORSELA_WEB_DEPS must name the Bullet prefix scripts/web.sh builds (got '${MORSELA_WEB_DEPS}')")
endif()

set(web_include "${CMAKE_BINARY_DIR}/web-include")
file(MAKE_DIRECTORY "${web_include}")
foreach(header_dir nlohmann glm stb)
  if(NOT EXISTS "${web_include}/${header_dir}")
    file(CREATE_LINK "/usr/include/${header_dir}" "${web_include}/${header_dir}" SYMBOLIC)
  endif()
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${web_include}")
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE "${web_include}")
# Debian's libstb carries the implementations on the desktop; the web build compiles them in
# platform/ui/draw/StbWeb.cpp.
add_library(stb INTERFACE IMPORTED)
target_include_directories(stb SYSTEM INTERFACE "${web_include}")

add_library(PkgConfig::BULLET INTERFACE IMPORTED)
target_include_directories(PkgConfig::BULLET SYSTEM INTERFACE "${MORSELA_WEB_DEPS}/include/bullet")
target_link_libraries(PkgConfig::BULLET INTERFACE
  "${MORSELA_WEB_DEPS}/lib/libBulletDynamics.a" "${MORSELA_WEB_DEPS}/lib/libBulletCollision.a"
  "${MORSELA_WEB_DEPS}/lib/libLinearMath.a")

# GL comes from emscripten's WebGL 2 layer (platform/render/Gl.h includes GLES3/gl3.h).
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
target_link_options(PkgConfig::EPOXY INTERFACE "SHELL:-s MIN_WEBGL_VERSION=2" "SHELL:-s MAX_WEBGL_VERSION=2")
# OpenAL on Web Audio, from emscripten.
add_library(OpenAL::OpenAL INTERFACE IMPORTED)
target_link_options(OpenAL::OpenAL INTERFACE "-lopenal")

# Scene files and sound recipes report bad data through exceptions they catch themselves.
add_compile_options("SHELL:-s DISABLE_EXCEPTION_CATCHING=0")
add_link_options("SHELL:-s DISABLE_EXCEPTION_CATCHING=0")
add_compile_options(-Wno-deprecated-experimental-coroutine)
