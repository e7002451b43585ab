# Shared compile settings for every target of ours: warnings on, treated as errors in CI.
function(dupliqa_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
    if(DEFINED ENV{CI})
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# Collects the sources of one layer: every .cpp/.h below the given folders.
# New files are picked up at the next build without touching a CMakeLists.
function(dupliqa_collect_sources out)
    set(files)
    foreach(dir IN LISTS ARGN)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
             "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h")
        list(APPEND files ${found})
    endforeach()
    if(NOT files)
        # A layer that has no code yet still makes a (empty) library.
        set(files "${CMAKE_CURRENT_BINARY_DIR}/${out}-empty.cpp")
        file(WRITE "${files}" "")
        set_source_files_properties("${files}" PROPERTIES SKIP_AUTOGEN ON)
    endif()
    set(${out} ${files} PARENT_SCOPE)
endfunction()
