# SPDX-License-Identifier: MIT
# source_date_epoch(VAR CHANGELOG): VAR gets the source's one date, in
# seconds since 1970: SOURCE_DATE_EPOCH where the user sets it, otherwise
# the date of CHANGELOG's newest entry, its first trailer. A file of the
# source, so that a git clone, a checkout another user owns and an unpacked
# source release all read it alike. A date that cannot be read stops CMake
# and says why. Read at configure time for the manual page, and by cpack
# for the packages.
function(source_date_epoch var changelog)
	if(DEFINED ENV{SOURCE_DATE_EPOCH})
		if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
			message(FATAL_ERROR "SOURCE_DATE_EPOCH is '$ENV{SOURCE_DATE_EPOCH}', "
				"not a number of seconds since 1970")
		endif()
		set(${var} "$ENV{SOURCE_DATE_EPOCH}" PARENT_SCOPE)
		return()
	endif()
	if(NOT EXISTS "${changelog}")
		message(FATAL_ERROR "no ${changelog}, whose newest entry dates the source; "
			"set SOURCE_DATE_EPOCH to date it instead")
	endif()
	file(STRINGS "${changelog}" trailer REGEX "^ -- .*>  " LIMIT_COUNT 1)
	string(REGEX REPLACE "^ -- .*>  " "" date "${trailer}")
	if(date STREQUAL "")
		message(FATAL_ERROR "${changelog} has no trailer line ' -- NAME <EMAIL>  DATE' "
			"to date the source; set SOURCE_DATE_EPOCH to date it instead")
	endif()
	execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C TZ=UTC0 date -d "${date}" +%s
		OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
		ERROR_VARIABLE why ERROR_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
	if(failed OR NOT epoch MATCHES "^[0-9]+$")
		message(FATAL_ERROR "the date of the newest entry in ${changelog}, '${date}', "
			"cannot be read: ${why}")
	endif()
	set(${var} "${epoch}" PARENT_SCOPE)
endfunction()

# source_date(VAR FORMAT CHANGELOG): that date as string(TIMESTAMP) formats
# it, in UTC.
function(source_date var format changelog)
	source_date_epoch(epoch "${changelog}")
	set(given "$ENV{SOURCE_DATE_EPOCH}")
	set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
	string(TIMESTAMP date "${format}" UTC)
	set(ENV{SOURCE_DATE_EPOCH} "${given}")
	if(given STREQUAL "")
		unset(ENV{SOURCE_DATE_EPOCH})
	endif()
	set(${var} "${date}" PARENT_SCOPE)
endfunction()
