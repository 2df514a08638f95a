# One static library per folder of src/, named after the folder. A layer names
# the layers below it that it uses; every layer is collected into liborbalune.so.
#
#   orbalune_layer(io DEPENDS lang math LIBS ZLIB::ZLIB)
function(orbalune_layer name)
  cmake_parse_arguments(L "" "" "DEPENDS;LIBS" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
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
