# Run by cpack on the tree it is about to pack (CPACK_PRE_BUILD_SCRIPTS): what
# Debian's tools expect of a package and a plain install does not need. The
# manual pages are gzipped (-n: no name or time in the header, so the same
# tree packs to the same bytes), and the copyright file and the changelog go
# to the package's documentation folder, the changelog gzipped too.
if(NOT CPACK_CADMELON_GZIP)
    message(FATAL_ERROR "gzip was not found when the build folder was made")
endif()
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/man1/*.1")
if(NOT pages)
    message(FATAL_ERROR "no manual page in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(page IN LISTS pages)
    execute_process(COMMAND "${CPACK_CADMELON_GZIP}" -9nf "${page}" RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "gzip of ${page} failed")
    endif()
endforeach()

file(GLOB_RECURSE readme "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/doc/cadmelon/README.md")
list(LENGTH readme found)
if(NOT found EQUAL 1)
    message(FATAL_ERROR "no one documentation folder in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
get_filename_component(doc "${readme}" DIRECTORY)
file(COPY_FILE "${CPACK_CADMELON_PACKAGING}/copyright" "${doc}/copyright")
file(COPY_FILE "${CPACK_CADMELON_PACKAGING}/changelog" "${doc}/changelog")
execute_process(COMMAND "${CPACK_CADMELON_GZIP}" -9nf "${doc}/changelog" RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "gzip of ${doc}/changelog failed")
endif()
file(CHMOD "${doc}/copyright" "${doc}/changelog.gz" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
