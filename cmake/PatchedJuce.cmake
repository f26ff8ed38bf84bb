# JUCE's GUI modules, from a folder of the build's own: juce_gui_basics is a copy with the patches in
# cmake/juce/ applied, the other GUI modules are links to the installed ones. Every target that
# draws includes and compiles from this folder, so none sees the unpatched sources.
# Sets MIRELUND_GUI_MODULES_DIR.

set(MIRELUND_GUI_MODULES_DIR "${CMAKE_CURRENT_BINARY_DIR}/juce-gui-modules")
file(GLOB mirelund_juce_patches "${CMAKE_CURRENT_SOURCE_DIR}/cmake/juce/*.patch")
list(SORT mirelund_juce_patches)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${mirelund_juce_patches})

# Copied and patched again only when JUCE or a patch changed.
set(stamp "JUCE ${JUCE_VERSION} from ${JUCE_MODULES_DIR}")
foreach(patch_file IN LISTS mirelund_juce_patches)
    file(SHA256 "${patch_file}" patch_hash)
    string(APPEND stamp "\n${patch_file} ${patch_hash}")
endforeach()
set(stamp_file "${MIRELUND_GUI_MODULES_DIR}/patched.txt")
set(previous_stamp "")
if(EXISTS "${stamp_file}")
    file(READ "${stamp_file}" previous_stamp)
endif()

if(NOT previous_stamp STREQUAL stamp)
    find_program(MIRELUND_PATCH patch)
    if(NOT MIRELUND_PATCH)
        message(FATAL_ERROR "The patch program is needed to patch JUCE: install the patch package")
    endif()
    file(REMOVE_RECURSE "${MIRELUND_GUI_MODULES_DIR}")
    file(MAKE_DIRECTORY "${MIRELUND_GUI_MODULES_DIR}")
    foreach(module juce_data_structures juce_graphics)
        file(CREATE_LINK "${JUCE_MODULES_DIR}/${module}" "${MIRELUND_GUI_MODULES_DIR}/${module}" SYMBOLIC)
    endforeach()
    file(COPY "${JUCE_MODULES_DIR}/juce_gui_basics" DESTINATION "${MIRELUND_GUI_MODULES_DIR}")

    foreach(patch_file IN LISTS mirelund_juce_patches)
        # Tried first, so a patch that no longer fits changes nothing and says where it failed.
        foreach(mode --dry-run "")
            execute_process(COMMAND "${MIRELUND_PATCH}" ${mode} --batch --forward --no-backup-if-mismatch
                    -p1 -d "${MIRELUND_GUI_MODULES_DIR}" -i "${patch_file}"
                RESULT_VARIABLE patch_result OUTPUT_VARIABLE patch_output ERROR_VARIABLE patch_output)
            if(NOT patch_result EQUAL 0)
                get_filename_component(patch_name "${patch_file}" NAME)
                file(REMOVE_RECURSE "${MIRELUND_GUI_MODULES_DIR}")
                message(FATAL_ERROR "cmake/juce/${patch_name} does not apply to JUCE ${JUCE_VERSION} "
                    "(${JUCE_MODULES_DIR}); it was made for JUCE 7.0.5. Update the patch for this "
                    "JUCE, or drop it if this JUCE has the change.\n${patch_output}")
            endif()
        endforeach()
    endforeach()
    file(WRITE "${stamp_file}" "${stamp}")
endif()
