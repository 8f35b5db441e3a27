# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Quorvantel developers

# Read by cpack before it makes a package (CPACK_PROJECT_CONFIG_FILE).
if(CPACK_GENERATOR STREQUAL "DEB")
    if(NOT CPACK_QUORVANTEL_DEBIAN_PACKAGE)
        message(FATAL_ERROR "A Debian package needs a build configured with -DQUORVANTEL_DEBIAN_PACKAGE=ON "
                            "and -DCMAKE_INSTALL_PREFIX=/usr: run scripts/package.sh")
    endif()
    # Every time in the package is the last commit's (or, without git, the Debian changelog's), so
    # that two builds of one commit give the same package. A time given by the caller wins.
    if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
        execute_process(COMMAND git -C ${CPACK_QUORVANTEL_SOURCE_DIR} log -1 --format=%ct
            OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
        if(failed OR NOT epoch)
            execute_process(COMMAND dpkg-parsechangelog
                    -l ${CPACK_QUORVANTEL_SOURCE_DIR}/packaging/debian/changelog -S Timestamp
                OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        endif()
        set(ENV{SOURCE_DATE_EPOCH} ${epoch})
    endif()
endif()
