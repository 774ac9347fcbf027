# SPDX-License-Identifier: MIT
# 32-bit x86, where pthread_t is 32 bits wide; this machine's kernel runs it,
# since qemu-i386 (7.2) spins on this program and never ends.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(cross_triple i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
