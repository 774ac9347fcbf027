# Run by cpack on its staging tree: gzip the manual pages of a .deb, as
# Debian's policy asks (best compression, no name or time stamp inside).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
	return()
endif()
file(GLOB_RECURSE files "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(FILTER files INCLUDE REGEX "/man/man[1-9]/[^/]+\\.[1-9]$")
foreach(page IN LISTS files)
	execute_process(COMMAND gzip -9n "${page}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
