# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Quorvantel developers

# quorvantel_maintainer_scripts(PACKAGE SYSTEM_UNITS unit... USER_UNITS unit...)
# Writes the postinst, prerm and postrm of PACKAGE for its systemd units into the build tree and
# lists them in QUORVANTEL_MAINTAINER_SCRIPTS_<PACKAGE>, for CPACK_DEBIAN_..._PACKAGE_CONTROL_EXTRA.
function(quorvantel_maintainer_scripts package)
    cmake_parse_arguments(ARG "" "" "SYSTEM_UNITS;USER_UNITS" ${ARGN})
    string(JOIN " " QUORVANTEL_SYSTEM_UNITS ${ARG_SYSTEM_UNITS})
    string(JOIN " " QUORVANTEL_USER_UNITS ${ARG_USER_UNITS})
    set(scripts)
    foreach(script postinst prerm postrm)
        set(output ${PROJECT_BINARY_DIR}/packaging/debian/${package}/${script})
        configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${script}.in ${output} @ONLY
            FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                             WORLD_EXECUTE)
        list(APPEND scripts ${output})
    endforeach()
    set(QUORVANTEL_MAINTAINER_SCRIPTS_${package} ${scripts} PARENT_SCOPE)
endfunction()
