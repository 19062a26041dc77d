# The 3D view's programs share GLSL through chunks. A line
#     #include "name"
# in a program's vertex or fragment stage stands for the same stage's section of the chunk
# name.glsl; a chunk is marked into sections like a program ("#vertex___", "#fragment___"), and
# its text before the first marker describes it without being copied. GLSL has no include of its
# own and JUCE compiles a program's text as it stands, so the chunks are put in when CMake runs:
# the combined texts are what the plug-in embeds, and a change to a program or a chunk runs CMake
# again.

# The section of `text` after the line holding `marker` up to the next marker line, without
# its last line break; empty when `text` holds no `marker`.
function(_orvane_shader_section text marker result)
    set(section "")
    string(FIND "${text}" "${marker}" start)
    if(NOT start EQUAL -1)
        string(SUBSTRING "${text}" ${start} -1 section)
        string(FIND "${section}" "\n" lineEnd)
        if(lineEnd EQUAL -1)
            set(section "")
        else()
            math(EXPR lineEnd "${lineEnd} + 1")
            string(SUBSTRING "${section}" ${lineEnd} -1 section)
        endif()
        foreach(next "#vertex___" "#fragment___")
            string(FIND "${section}" "${next}" nextAt)
            if(NOT nextAt EQUAL -1)
                string(SUBSTRING "${section}" 0 ${nextAt} section)
            endif()
        endforeach()
        string(REGEX REPLACE "\n+$" "" section "${section}")
    endif()
    set(${result} "${section}" PARENT_SCOPE)
endfunction()

# `stageText` with every include line replaced by the `marker` section of its chunk.
function(_orvane_put_in_chunks stageText marker chunkDir program result)
    string(REGEX MATCHALL "#include \"[A-Za-z0-9_]+\"" includes "${stageText}")
    list(REMOVE_DUPLICATES includes)
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "#include \"([A-Za-z0-9_]+)\"" "\\1" name "${line}")
        set(chunk ${chunkDir}/${name}.glsl)
        if(NOT EXISTS ${chunk})
            message(FATAL_ERROR "${program}: no shader chunk ${chunk}")
        endif()
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${chunk})
        file(READ ${chunk} chunkText)
        _orvane_shader_section("${chunkText}" "${marker}" section)
        if(section STREQUAL "")
            message(FATAL_ERROR "${program}: the chunk ${chunk} has no ${marker} section")
        endif()
        string(REPLACE "${line}" "${section}" stageText "${stageText}")
    endforeach()
    set(${result} "${stageText}" PARENT_SCOPE)
endfunction()

# Writes `program` with its chunks put in to `outputDir`, under the same file name, and appends
# the written path to the list `paths`. A file already holding that text is left untouched, so
# that nothing is rebuilt for a run of CMake that changed nothing.
function(orvane_put_in_shader_chunks program chunkDir outputDir paths)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${program})
    file(READ ${program} text)
    string(FIND "${text}" "#vertex___" vertexAt)
    string(FIND "${text}" "#fragment___" fragmentAt)
    if(vertexAt EQUAL -1 OR fragmentAt LESS vertexAt)
        message(FATAL_ERROR "${program}: a vertex stage, then a fragment stage, is expected")
    endif()
    string(SUBSTRING "${text}" 0 ${fragmentAt} vertexStage)
    string(SUBSTRING "${text}" ${fragmentAt} -1 fragmentStage)
    _orvane_put_in_chunks("${vertexStage}" "#vertex___" ${chunkDir} ${program} vertexStage)
    _orvane_put_in_chunks("${fragmentStage}" "#fragment___" ${chunkDir} ${program} fragmentStage)

    get_filename_component(name ${program} NAME)
    set(output ${outputDir}/${name})
    set(combined "${vertexStage}${fragmentStage}")
    set(written "")
    if(EXISTS ${output})
        file(READ ${output} written)
    endif()
    if(NOT written STREQUAL combined)
        file(WRITE ${output} "${combined}")
    endif()
    set(${paths} ${${paths}} ${output} PARENT_SCOPE)
endfunction()
