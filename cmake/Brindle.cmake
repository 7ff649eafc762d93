# Shared settings for every target of our own code.

set(BRINDLE_ROOT ${CMAKE_SOURCE_DIR})

function(brindle_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wold-style-cast -Wcast-align -Woverloaded-virtual -Werror)
endfunction()

# The sanitizer build instruments everything we compile, tests and tools included.
if(BRINDLE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# brindle_library(NAME DIR [DEPS ...] [EXCLUDE SUBDIR ...]): one static library per source folder,
# its sources found in that folder and its subfolders, except the subfolders named after EXCLUDE
# (which are libraries of their own). Include paths start at the repository root, so code names
# headers by their layer ("engine/scene/SceneObject.h").
function(brindle_library name dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "EXCLUDE")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${BRINDLE_ROOT}/${dir}/*.cpp)
  foreach(excluded ${arg_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${BRINDLE_ROOT}/${dir}/${excluded}/")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${BRINDLE_ROOT})
    target_link_libraries(${name} PUBLIC ${arg_UNPARSED_ARGUMENTS})
    brindle_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${BRINDLE_ROOT})
    target_link_libraries(${name} INTERFACE ${arg_UNPARSED_ARGUMENTS})
  endif()
endfunction()

function(brindle_executable name)
  add_executable(${name} ${ARGN})
  brindle_warnings(${name})
endfunction()
