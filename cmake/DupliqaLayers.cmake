# The layers see only downwards. All sources live below src/, but no target is given src/ as an
# include folder: each layer gets an include root of its own in the build tree, holding links to
# its own folders and nothing else, and a target sees its own root and, through its links, the
# roots of the layers under it. So "engine/..." from the platform or "shell/..." from the scan
# window names a file that is not there, and the wrong-way include fails to compile.

set(DUPLIQA_INCLUDE_ROOTS "${PROJECT_BINARY_DIR}/include-roots")

# dupliqa_include_root(<name> FOLDERS <folder>... [EXCLUDE <folder>...])
# Makes the root <name> with a link for every folder (a path below src/, such as "platform/ui").
# An excluded folder lies inside one of the others: that one becomes a real folder of links to its
# entries, all but the excluded one. Sets DUPLIQA_<NAME>_ROOT (upper case, "-" as "_").
function(dupliqa_include_root name)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "FOLDERS;EXCLUDE")
    set(root "${DUPLIQA_INCLUDE_ROOTS}/${name}")
    foreach(folder IN LISTS ARG_FOLDERS)
        set(source "${PROJECT_SOURCE_DIR}/src/${folder}")
        set(excluded)
        foreach(exclude IN LISTS ARG_EXCLUDE)
            if(exclude MATCHES "^${folder}/")
                list(APPEND excluded "${PROJECT_SOURCE_DIR}/src/${exclude}")
            endif()
        endforeach()
        if(excluded)
            file(MAKE_DIRECTORY "${root}/${folder}")
            file(GLOB entries LIST_DIRECTORIES true "${source}/*")
            foreach(entry IN LISTS entries)
                if(NOT entry IN_LIST excluded)
                    get_filename_component(entryName "${entry}" NAME)
                    _dupliqa_link("${entry}" "${root}/${folder}/${entryName}")
                endif()
            endforeach()
            # Links left from entries that have gone since.
            file(GLOB links "${root}/${folder}/*")
            foreach(link IN LISTS links)
                if(IS_SYMLINK "${link}" AND NOT EXISTS "${link}")
                    file(REMOVE "${link}")
                endif()
            endforeach()
        else()
            get_filename_component(parent "${root}/${folder}" DIRECTORY)
            file(MAKE_DIRECTORY "${parent}")
            _dupliqa_link("${source}" "${root}/${folder}")
        endif()
    endforeach()
    string(TOUPPER "${name}" variable)
    string(REPLACE "-" "_" variable "${variable}")
    set(DUPLIQA_${variable}_ROOT "${root}" PARENT_SCOPE)
endfunction()

function(_dupliqa_link target link)
    if(IS_SYMLINK "${link}")
        file(READ_SYMLINK "${link}" current)
        if(current STREQUAL target)
            return()
        endif()
        file(REMOVE "${link}")
    endif()
    file(CREATE_LINK "${target}" "${link}" SYMBOLIC)
endfunction()

# dupliqa_add_layer_checks(<check>...) where each check is "<test name>|<target>|<header>|<outcome>",
# outcome "compiles" or "missing". Registers one CTest test per check: a one-line source including
# the header is compiled (syntax only) with the target's own include folders, and the test passes
# when it compiles, or when it fails because that header is not found, as the outcome says.
function(dupliqa_add_layer_checks)
    foreach(check IN LISTS ARGN)
        string(REPLACE "|" ";" fields "${check}")
        list(GET fields 0 testName)
        list(GET fields 1 target)
        list(GET fields 2 header)
        list(GET fields 3 outcome)
        set(flags "${CMAKE_CURRENT_BINARY_DIR}/layer-checks/${testName}.flags")
        # The target's include folders with those of everything it links, as its own sources get them.
        set(includes "$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>")
        file(GENERATE OUTPUT "${flags}" CONTENT "$<$<BOOL:${includes}>:\"-I$<JOIN:${includes},\"\n\"-I>\">\n")
        add_test(NAME "${testName}"
                 COMMAND ${CMAKE_COMMAND} -DCOMPILER=${CMAKE_CXX_COMPILER} -DFLAGS=${flags} -DHEADER=${header}
                         -DOUTCOME=${outcome} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/layer-checks/${testName}
                         -P ${PROJECT_SOURCE_DIR}/cmake/DupliqaLayerCheck.cmake)
    endforeach()
endfunction()
