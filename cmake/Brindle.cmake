# Shared settings for every target of our own code.

set(BRINDLE_ROOT ${CMAKE_SOURCE_DIR})
# Each target's own include directory: a folder in the build tree holding one link named after
# the target's source folder, so that code names headers by their layer
# ("engine/scene/SceneObject.h") and sees only the headers of the targets it links.
set(BRINDLE_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)

# Warnings are errors only where we ask for it (scripts/test does): a user's build never fails on
# a compiler's opinion, and a newer compiler's new warnings stay warnings for them.
function(brindle_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wold-style-cast -Wcast-align -Woverloaded-virtual)
  # GCC 12's flow warnings misfire inside libstdc++'s own string and vector copies once inlining
  # goes deep (-O3): the sizes they report are impossible. They say nothing about our code there.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict -Wno-stringop-overflow>)
  endif()
  if(BRINDLE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# The sanitizer build instruments everything we compile, tests and tools included.
if(BRINDLE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# brindle_include_dir(TARGET DIR [INTERFACE|PUBLIC]): gives TARGET the include directory that
# shows the source folder DIR (relative to the repository root) under its own name, and nothing
# else of the repository.
function(brindle_include_dir target dir scope)
  string(REPLACE "/" "_" key ${dir})
  set(base ${BRINDLE_INCLUDE_ROOT}/${key})
  get_filename_component(parent ${base}/${dir} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  # Made anew when it points elsewhere (a build folder configured from another checkout).
  set(points_at "")
  if(IS_SYMLINK ${base}/${dir})
    file(READ_SYMLINK ${base}/${dir} points_at)
  endif()
  if(NOT points_at STREQUAL ${BRINDLE_ROOT}/${dir})
    file(REMOVE ${base}/${dir})
    file(CREATE_LINK ${BRINDLE_ROOT}/${dir} ${base}/${dir} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${base})
endfunction()

# brindle_library(NAME DIR [DEPS ...] [PRIVATE DEPS ...] [EXCLUDE SUBDIR ...]
#                 [EXCLUDE_FILES FILE ...]): one static library per source folder, its sources
# found in that folder and its subfolders, except the subfolders named after EXCLUDE (libraries
# of their own) and the files named after EXCLUDE_FILES (an executable's main). DEPS are the
# targets whose headers this one's headers include; PRIVATE ones are used by its sources only.
function(brindle_library name dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "EXCLUDE;EXCLUDE_FILES;PRIVATE")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${BRINDLE_ROOT}/${dir}/*.cpp)
  foreach(excluded ${arg_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${BRINDLE_ROOT}/${dir}/${excluded}/")
  endforeach()
  foreach(excluded ${arg_EXCLUDE_FILES})
    list(REMOVE_ITEM sources ${BRINDLE_ROOT}/${dir}/${excluded})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    brindle_include_dir(${name} ${dir} PUBLIC)
    target_link_libraries(${name} PUBLIC ${arg_UNPARSED_ARGUMENTS} PRIVATE ${arg_PRIVATE})
    brindle_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    brindle_include_dir(${name} ${dir} INTERFACE)
    target_link_libraries(${name} INTERFACE ${arg_UNPARSED_ARGUMENTS})
  endif()
endfunction()

function(brindle_executable name)
  add_executable(${name} ${ARGN})
  brindle_warnings(${name})
endfunction()
