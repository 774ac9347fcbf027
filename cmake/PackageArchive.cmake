# SPDX-License-Identifier: MIT
# Run by cpack once it has made the packages: remakes what its archives
# take from whoever builds them, so that their bytes depend on the source
# alone. CPack's tarball and zip take each file's owner from the staging
# tree, their order from the folder, and the zip its times in the local
# time zone; the .deb's outer members take their mode from the umask.
# The staging tree's modes and times are set already (PackageTree.cmake).

# run COMMAND...: COMMAND, which must succeed.
macro(run)
	execute_process(COMMAND ${ARGN} COMMAND_ERROR_IS_FATAL ANY)
endmacro()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
	get_filename_component(dir "${package}" DIRECTORY)
	if(package MATCHES "\\.deb$")
		# ar's deterministic mode: owner 0, mode 0644, in dpkg's order.
		set(members "${dir}/members")
		file(REMOVE_RECURSE "${members}")
		file(MAKE_DIRECTORY "${members}")
		run(${CPACK_HELLO_THREAD_AR} x "${package}" WORKING_DIRECTORY "${members}")
		run(${CPACK_HELLO_THREAD_AR} t "${package}" OUTPUT_VARIABLE order)
		string(REPLACE "\n" ";" order "${order}")
		file(REMOVE "${package}")
		run(${CPACK_HELLO_THREAD_AR} rcD "${package}" ${order} WORKING_DIRECTORY "${members}")
		file(REMOVE_RECURSE "${members}")
	elseif(package MATCHES "^(.*/)?([^/]+)\\.(tar\\.gz|zip)$")
		# The staging folder beside the archive is its one top folder.
		set(top "${CMAKE_MATCH_2}")
		file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${dir}" "${dir}/${top}/*")
		list(SORT entries)
		set(list "${dir}/${top}.entries")
		list(JOIN entries "\n" text)
		file(WRITE "${list}" "${top}\n${text}\n")
		file(REMOVE "${package}")
		if(CMAKE_MATCH_3 STREQUAL "zip")
			# No owner or Unix times (-X), and DOS times in UTC.
			run(${CMAKE_COMMAND} -E env TZ=UTC0 zip -X -q -9 -@ "${package}"
				INPUT_FILE "${list}" WORKING_DIRECTORY "${dir}")
		else()
			run(tar --create --format=gnu --no-recursion --verbatim-files-from
				--files-from=${list} --owner=0 --group=0 --numeric-owner
				--file=${dir}/${top}.tar WORKING_DIRECTORY "${dir}")
			run(gzip -9n "${dir}/${top}.tar")
		endif()
		file(REMOVE "${list}")
	endif()
endforeach()
