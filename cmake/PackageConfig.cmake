# SPDX-License-Identifier: MIT
# Read by cpack before each package. Packages are reproducible without
# being asked: their time stamps come from SOURCE_DATE_EPOCH, which, unless
# the user sets it, is the last commit's date when building from git and
# the date of the changelog's last entry otherwise.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
	set(epoch "")
	if(EXISTS "${CPACK_HELLO_THREAD_SOURCE}/.git")
		execute_process(COMMAND git -C "${CPACK_HELLO_THREAD_SOURCE}" log -1 --format=%ct
			OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
	endif()
	if(epoch STREQUAL "")
		file(STRINGS "${CPACK_HELLO_THREAD_PACKAGING}/changelog" trailer REGEX "^ -- " LIMIT_COUNT 1)
		string(REGEX REPLACE ".*>  " "" date "${trailer}")
		execute_process(COMMAND date -d "${date}" +%s
			OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
	endif()
	set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
