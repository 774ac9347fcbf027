# What the built program is made of: hardened as distributions build
# programs, and needing nothing but libc at run time.

setup() {
	load helpers
	[[ $FORMAT == ELF ]] || skip "not an ELF program"
	headers=$(readelf -hlW "$PROGRAM")
	dynamic=$(readelf -dW "$PROGRAM")
	symbols=$(readelf --dyn-syms -W "$PROGRAM")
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

@test "an optimised build has fortified calls and stack protection" {
	[[ $OPTIMISED == 1 ]] || skip "not an optimised build"
	# glibc's headers fortify printf in C++ only for g++.
	if [[ -z $SANITIZED && $COMPILER == GNU ]]; then
		has "$symbols" ' __printf_chk' "printf not fortified"
	fi
	has "$symbols" ' __stack_chk_fail' "no stack protector"
	[[ -n $switches ]] || skip "the compiler records no switches"
	has "$switches" '-fstack-protector-strong' "not built with -fstack-protector-strong"
	has "$switches" '-fstack-clash-protection' "not built with -fstack-clash-protection"
	if [[ $PROCESSOR =~ ^(x86_64|i.86)$ ]]; then
		has "$switches" '-fcf-protection' "not built with -fcf-protection"
	fi
}

@test "the program needs libc alone: no C++ runtime, libm or libgcc_s" {
	[[ -z $SANITIZED ]] || skip "the sanitizers bring their runtimes"
	# On ARM the stack protector's guard lives in glibc's dynamic loader,
	# which is loaded in any case.
	libraries=$(grep -o 'NEEDED.*' <<<"$dynamic" | grep -o '\[.*\]' |
		grep -vx '\[ld-linux[-a-z0-9_]*\.so\.[0-9]\]')
	[[ $libraries =~ ^\[libc\.so\.[0-9]+\]$ ]] ||
		fail "needs more than libc: $libraries"
}
