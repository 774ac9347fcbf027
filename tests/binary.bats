# SPDX-License-Identifier: MIT
# What the built program is made of: hardened as distributions build
# programs, and needing nothing but libc at run time, or nothing at all
# when it is static.

setup() {
	load helpers
	[[ $FORMAT == ELF ]] || skip "not an ELF program"
	headers=$(readelf -hlW "$PROGRAM")
	dynamic=$(readelf -dW "$PROGRAM")
	symbols=$(readelf -sW "$PROGRAM")
	switches=$(readelf -p .GCC.command.line "$PROGRAM" 2>/dev/null || true)
}

has() {
	[[ $1 =~ $2 ]] || fail "$3"
}

@test "an optimised build is PIE, full RELRO, with a non-executable stack" {
	[[ $OPTIMISED == 1 ]] || skip "not an optimised build"
	has "$headers" 'Type: +DYN' "not position-independent"
	has "$dynamic" 'FLAGS_1\).*PIE' "not marked PIE"
	has "$headers" 'GNU_RELRO' "no RELRO segment"
	has "$dynamic" 'BIND_NOW|FLAGS_1\).* NOW' "symbols not bound at load (no BIND_NOW)"
	has "$headers" 'GNU_STACK( +[^ ]+){5} +RW ' "stack not marked RW only"
}

@test "an optimised build has stack protection, and fortified calls where libc has them" {
	[[ $OPTIMISED == 1 ]] || skip "not an optimised build"
	# glibc's headers fortify printf in C++ only for g++; musl has no
	# fortified functions at all.
	if [[ $FORTIFIED == 1 && -z $SANITIZED && $COMPILER == GNU ]]; then
		has "$symbols" ' __printf_chk' "printf not fortified"
	elif [[ $FORTIFIED != 1 ]]; then
		echo "# this C library has no _FORTIFY_SOURCE" >&3
	fi
	has "$symbols" ' __stack_chk_fail' "no stack protector"
	[[ -n $switches ]] || skip "the compiler records no switches"
	has "$switches" '-fstack-protector-strong' "not built with -fstack-protector-strong"
	has "$switches" '-fstack-clash-protection' "not built with -fstack-clash-protection"
	if [[ $PROCESSOR =~ ^(x86_64|i.86)$ ]]; then
		has "$switches" '-fcf-protection' "not built with -fcf-protection"
	else
		echo "# $PROCESSOR lacks -fcf-protection, which only x86 has" >&3
	fi
}

@test "a dynamic program needs libc alone: no C++ runtime, libm or libgcc_s" {
	[[ $LINKAGE == dynamic ]] || skip "a static program"
	[[ -z $SANITIZED ]] || skip "the sanitizers bring their runtimes"
	# On ARM the stack protector's guard lives in glibc's dynamic loader,
	# which is loaded in any case.
	libraries=$(grep -o 'NEEDED.*' <<<"$dynamic" | grep -o '\[.*\]' |
		grep -vx '\[ld-linux[-a-z0-9_]*\.so\.[0-9]\]')
	[[ $libraries =~ ^\[libc\.so\.[0-9]+\]$ ]] ||
		fail "needs more than libc: $libraries"
}

@test "a static program has no loader and needs no library" {
	[[ $LINKAGE == static ]] || skip "a dynamic program"
	[[ ! $headers =~ INTERP ]] || fail "asks for a loader: $headers"
	[[ ! $dynamic =~ NEEDED ]] || fail "needs a library: $dynamic"
}

@test "a static program runs in an empty root" {
	[[ $LINKAGE == static ]] || skip "a dynamic program needs its loader and libc"
	[[ $(id -u) -eq 0 ]] || skip "chroot needs root"
	mkdir "$BATS_TEST_TMPDIR/root"
	cp "$PROGRAM" "$BATS_TEST_TMPDIR/root/hello-thread"
	to_pipe chroot "$BATS_TEST_TMPDIR/root" /hello-thread
	assert_greeting "in an empty root"
}
