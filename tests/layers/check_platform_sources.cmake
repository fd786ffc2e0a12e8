# cmake -DSOURCE_DIR=<repo> -P check_platform_sources.cmake
# Fails when a platform folder (src/linux, src/win, src/web) includes a header of another
# platform's folder, or when the host core (src/host), which every platform shares, includes a
# platform's folder, the POSIX file code (src/files), or a system header of one platform.
set(platforms linux win web)
set(platform_system_headers
    "windows\\.h" "[a-z]+api\\.h" "wincodec\\.h" "objbase\\.h" "SDL[A-Za-z_]*\\.h" "X11/"
    "emscripten" "unistd\\.h" "poll\\.h" "signal\\.h" "fcntl\\.h" "pthread\\.h" "sys/"
    "dlfcn\\.h" "png\\.h")
list(JOIN platform_system_headers "|" system_pattern)
set(faults "")

function(scan folder pattern)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/src/${folder}/*.h ${SOURCE_DIR}/src/${folder}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${lines})
      if(line MATCHES "${pattern}")
        string(APPEND faults "${source}: ${line}\n")
      endif()
    endforeach()
  endforeach()
  set(faults "${faults}" PARENT_SCOPE)
endfunction()

foreach(platform ${platforms})
  set(others ${platforms})
  list(REMOVE_ITEM others ${platform})
  list(JOIN others "|" other_pattern)
  scan(${platform} "#[ \t]*include[ \t]*[\"<](\\.\\./)*(${other_pattern})/")
endforeach()
list(JOIN platforms "|" platform_pattern)
scan(host "#[ \t]*include[ \t]*([\"<](\\.\\./)*(${platform_pattern}|files)/|<(${system_pattern}))")

if(faults)
  message(FATAL_ERROR "a platform's header where it does not belong:\n${faults}")
endif()
