# SPDX-License-Identifier: MIT
# Read by cpack before each package. The packages' one date is
# SOURCE_DATE_EPOCH where the user sets it, and otherwise the date of the
# changelog's last entry: a file of the source itself, which a git clone,
# a checkout another user owns and an unpacked source release all read
# alike. A date that cannot be read stops the packaging.
set(changelog "${CPACK_HELLO_THREAD_PACKAGING}/changelog")
if(DEFINED ENV{SOURCE_DATE_EPOCH})
	if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
		message(FATAL_ERROR "SOURCE_DATE_EPOCH is '$ENV{SOURCE_DATE_EPOCH}', "
			"not a number of seconds since 1970")
	endif()
else()
	if(NOT EXISTS "${changelog}")
		message(FATAL_ERROR "no ${changelog}, whose last entry dates the packages; "
			"set SOURCE_DATE_EPOCH to date them instead")
	endif()
	file(STRINGS "${changelog}" trailer REGEX "^ -- .*>  " LIMIT_COUNT 1)
	string(REGEX REPLACE "^ -- .*>  " "" date "${trailer}")
	if(date STREQUAL "")
		message(FATAL_ERROR "${changelog} has no trailer line ' -- NAME <EMAIL>  DATE' "
			"to date the packages; set SOURCE_DATE_EPOCH to date them instead")
	endif()
	execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C TZ=UTC0 date -d "${date}" +%s
		OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
		ERROR_VARIABLE why ERROR_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
	if(failed OR NOT epoch MATCHES "^[0-9]+$")
		message(FATAL_ERROR "the date of the last entry in ${changelog}, '${date}', "
			"cannot be read: ${why}")
	endif()
	set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
