# Applies ORBALUNE_SANITIZE to everything the build compiles, dependencies
# included, so that a fault inside Lua or Box2D caused by our calls is seen.
if(ORBALUNE_SANITIZE)
  set(_san_flags "")
  foreach(s IN LISTS ORBALUNE_SANITIZE)
    list(APPEND _san_flags "-fsanitize=${s}")
  endforeach()
  list(APPEND _san_flags -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_compile_options(${_san_flags})
  add_link_options(${_san_flags})
endif()
