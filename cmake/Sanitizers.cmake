# VYR_SANITIZE applies one sanitizer set to every target of the build.
if(VYR_SANITIZE)
  string(REPLACE ";" "," _vyr_san "${VYR_SANITIZE}")
  add_compile_options(-fsanitize=${_vyr_san} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${_vyr_san})
endif()
