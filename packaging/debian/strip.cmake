# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Quorvantel developers

# Run by cpack on the staged files (CPACK_PRE_BUILD_SCRIPTS): strips programs and modules as
# Debian's dh_strip does, also taking away the compiler's .comment and .note sections.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS staged)
    if(IS_SYMLINK "${file}")
        continue()
    endif()
    file(READ "${file}" magic LIMIT 4 HEX)
    if(NOT magic STREQUAL "7f454c46") # not ELF
        continue()
    endif()
    set(options --remove-section=.comment --remove-section=.note)
    if(file MATCHES "\\.so(\\.[0-9.]+)?$")
        list(APPEND options --strip-unneeded)
    endif()
    execute_process(COMMAND ${CPACK_QUORVANTEL_STRIP} ${options} "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
