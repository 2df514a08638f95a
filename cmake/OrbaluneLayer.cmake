# One static library per namespace folder of src/. A layer names the layers
# below it that it uses; every layer is collected into liborbalune.so.
#
#   orbalune_layer(io DEPENDS lang math LIBS ZLIB::ZLIB)
#
# A folder may declare a second, lower layer from an explicit list of its
# files (SOURCES); the folder's own layer then leaves them out (EXCLUDE):
#
#   orbalune_layer(gr_formats SOURCES SurfaceFormat.cpp SurfaceFormat.h DEPENDS lang)
#   orbalune_layer(gr EXCLUDE SurfaceFormat.cpp SurfaceFormat.h DEPENDS gr_formats img)
function(orbalune_layer name)
  cmake_parse_arguments(L "" "" "DEPENDS;LIBS;SOURCES;EXCLUDE" ${ARGN})
  if(L_SOURCES)
    set(_srcs "")
    foreach(f IN LISTS L_SOURCES)
      list(APPEND _srcs "${CMAKE_CURRENT_SOURCE_DIR}/${f}")
    endforeach()
  else()
    file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
         "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    foreach(f IN LISTS L_EXCLUDE)
      list(REMOVE_ITEM _srcs "${CMAKE_CURRENT_SOURCE_DIR}/${f}")
    endforeach()
  endif()
  add_library(orbalune_${name} STATIC ${_srcs})
  target_include_directories(orbalune_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_compile_options(orbalune_${name} PRIVATE -Wall -Wextra)
  foreach(dep IN LISTS L_DEPENDS)
    target_link_libraries(orbalune_${name} PUBLIC orbalune_${dep})
  endforeach()
  if(L_LIBS)
    target_link_libraries(orbalune_${name} PUBLIC ${L_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY ORBALUNE_LAYERS orbalune_${name})
endfunction()
