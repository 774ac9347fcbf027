# SPDX-License-Identifier: MIT
# Read by cpack before each package: the packages are dated by the
# source's one date (SourceDate.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/SourceDate.cmake)
source_date_epoch(epoch "${CPACK_HELLO_THREAD_PACKAGING}/changelog")
set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
