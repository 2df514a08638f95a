# A shared library of every library layer linked whole (each layer's objects
# all kept, so every JNI entry point and every static registration is in it),
# plus the given sources. Layers named in EXCLUDE are left out: a test build
# leaves out the game, whose start-up functions it supplies itself.
#
#   orbalune_whole_library(orbalune SOURCES BuildInfo.cpp BuildInfo.h)
#   orbalune_whole_library(orbalune_testapp EXCLUDE orbalune SOURCES TestApp.cpp)
#
# Call it after every layer exists (after src/ has been added).
function(orbalune_whole_library target)
  cmake_parse_arguments(W "" "" "EXCLUDE;SOURCES" ${ARGN})
  get_property(_layers GLOBAL PROPERTY ORBALUNE_LAYERS)
  foreach(layer IN LISTS W_EXCLUDE)
    list(REMOVE_ITEM _layers orbalune_${layer})
  endforeach()
  add_library(${target} SHARED ${W_SOURCES})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  # (plain linker flags: the layers also reach the link as each other's
  # dependencies, which CMake's WHOLE_ARCHIVE feature does not allow)
  target_link_libraries(${target} PRIVATE -Wl,--whole-archive ${_layers} -Wl,--no-whole-archive)
  # Java reaches the library only through its native methods; nothing else
  # is exported.
  target_link_options(${target} PRIVATE "-Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/jni-exports.map")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/jni-exports.map")
  if(NOT ORBALUNE_SANITIZE)
    # (a sanitized build leaves the sanitizer runtime to the executable)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()
