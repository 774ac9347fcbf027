# SPDX-License-Identifier: MIT
# Run by cpack on its staging tree, for each package: shapes the tree as
# the package's distribution asks. The install tree keeps it plain.
set(tree "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
set(doc "${tree}/${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/${CPACK_PACKAGE_NAME}")

# gzip -9n: best compression, and no name or time stamp inside.
function(compress file)
	execute_process(COMMAND gzip -9n "${file}" COMMAND_ERROR_IS_FATAL ANY)
endfunction()

if(CPACK_GENERATOR MATCHES "^(DEB|RPM)$")
	file(GLOB_RECURSE pages "${tree}/*")
	list(FILTER pages INCLUDE REGEX "/man/man[1-9]/[^/]+\\.[1-9]$")
	foreach(page IN LISTS pages)
		compress("${page}")
	endforeach()
endif()

# Stripped of symbols and of what Debian's own packaging strips, and of the
# switches the build tree's program records for its tests.
file(GLOB programs "${tree}/${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_HELLO_THREAD_BINDIR}/hello-thread*")
foreach(program IN LISTS programs)
	execute_process(COMMAND ${CPACK_HELLO_THREAD_STRIP} --strip-all --remove-section=.comment
		--remove-section=.note --remove-section=.GCC.command.line "${program}"
		COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# The licence in the form Debian reads, and the changelog a native package
# carries.
if(CPACK_GENERATOR STREQUAL "DEB")
	file(REMOVE "${doc}/LICENSE")
	file(COPY_FILE "${CPACK_HELLO_THREAD_PACKAGING}/copyright" "${doc}/copyright")
	# Signed by the maintainer the control file names.
	file(READ "${CPACK_HELLO_THREAD_PACKAGING}/changelog" changelog)
	string(REGEX REPLACE "\n -- [^\n]*>  " "\n -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  "
		changelog "${changelog}")
	file(WRITE "${doc}/changelog" "${changelog}")
	compress("${doc}/changelog")
endif()

# Every mode set here, not left to the builder's umask: folders and the
# program rwxr-xr-x, the rest rw-r--r--.
file(CHMOD_RECURSE "${tree}"
	FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
	DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
		GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
if(programs)
	file(CHMOD ${programs} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
		GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()

# Every file as old as the source: rpmbuild only clamps what is newer than
# SOURCE_DATE_EPOCH, and a file older than it would carry its own time.
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${tree}/*")
execute_process(COMMAND touch --no-dereference --date=@$ENV{SOURCE_DATE_EPOCH} "${tree}" ${staged}
	COMMAND_ERROR_IS_FATAL ANY)

